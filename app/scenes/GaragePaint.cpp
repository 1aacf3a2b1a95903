#include "app/scenes/GaragePaint.h"

#include <string>
#include <vector>

#include "app/SceneKit.h"
#include "content/art/InterfaceArt.h"
#include "core/BackButton.h"
#include "engine/Node.h"
#include "engine/render/Material.h"
#include "engine/render/Projector.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "garage/CarTuningController.h"
#include "garage/ColorButton.h"
#include "garage/DialogHolder.h"
#include "garage/GarageController2.h"
#include "interactive/MouseOrbitImproved.h"
#include "paint/BrushButton.h"
#include "paint/BrushPaint.h"
#include "paint/PaintButton.h"
#include "paint/PaintCameraController.h"
#include "paint/PaintController.h"

namespace vorn {

using art::InterfaceArt;

void PaintBodyColours::OnEnable() {
    Refresh();
}

void PaintBodyColours::Refresh() {
    GarageController2* g = garage.Get();
    CarTuningController* t = g ? g->tuningController.Get() : nullptr;
    size_t shown = 0;
    if (t)
        for (int i = 0; i < int(t->colors.size()) && shown < slots.size(); ++i) {
            // Locked colours stay in the garage's own list, where their lock can be lifted:
            // painting applies the tuning as it stands, so a locked one must not be offered.
            const ColorState& cs = t->colors[size_t(i)];
            if (!cs.IsAvailable()) continue;
            PaintButton* b = slots[shown++].Get();
            if (!b) continue;
            b->color = cs.color;
            b->index = i;
            if (auto* swatch = b->GetComponent<Image>()) swatch->color = cs.color;
            b->node()->SetActive(true);
        }
    for (size_t k = shown; k < slots.size(); ++k)
        if (PaintButton* b = slots[k].Get()) b->node()->SetActive(false);
}

namespace {

constexpr int CATEGORY_SLOTS = 8;
constexpr int BRUSH_SLOTS = 24;
constexpr int BODY_COLOUR_SLOTS = 6;

Text* Heading(Node* panel, const char* text, float y, float width) {
    Text* t =
        kit::MakeText(panel, "Title", text, Vec2(0.5f, 1.f), Vec2(0.f, y), Vec2(width, 40.f), 26);
    t->fontStyle = FontStyle::Bold;
    return t;
}

// The badge hangs on the tile's upper right corner, pushed out by 4 units each way. It ignores the
// pointer, so a press on the lock still reaches the tile's button below.
Image* LockBadge(Node* parent) {
    Image* lock =
        kit::MakeImage(parent, "Lock", Vec2(1.f, 1.f), Vec2(4.f, 4.f), Vec2(26.f), kit::kPaper);
    lock->sprite = kit::Art(InterfaceArt::ICON_LOCK);
    lock->raycastTarget = false;
    return lock;
}

// A square tile with a picture, for categories (with a name under it) and brushes.
Button* Tile(Node* parent, const std::string& name, Vec2 at, float size, Image*& picture) {
    Node* n = kit::MakeRect(parent, name, Vec2(0.f, 1.f), at, Vec2(size));
    Image* back = n->AddComponent<Image>();
    back->sprite = kit::Art(InterfaceArt::BUTTON);
    back->type = ImageType::Sliced;
    back->border = InterfaceArt::BUTTON_BORDER * 0.5f;
    back->color = kit::kRaised;
    auto* button = n->AddComponent<Button>();
    button->targetGraphic = Handle<Graphic>(back);
    // Goes back to the caller through the reference parameter, so the button and its picture can
    // both be put in the slot component. The picture takes 68 percent of the tile: 44.88 units in
    // a 66 unit brush tile.
    picture = kit::MakeImage(n, "Picture", Vec2(0.5f), Vec2(0.f, 4.f), Vec2(size * 0.68f),
                             Color::White());
    picture->raycastTarget = false;
    return button;
}

// Makes the first page of the workshop and records it in the PaintController twice: the panel as
// the view to show or hide, the grid as the container of the slots. The caller needs the returned
// panel to attach the back key to it.
Node* CategoriesView(Node* canvas, Node* controller, PaintController& pc) {
    Node* panel = kit::MakePanel(canvas, "CategoriesView", Vec2(1.f, 0.5f), Vec2(-24.f, 20.f),
                                 Vec2(340.f, 560.f));
    Heading(panel, "Paint workshop", -34.f, 320.f);
    kit::MakeText(panel, "Hint", "Choose a kind of brush", Vec2(0.5f, 1.f), Vec2(0.f, -70.f),
                  Vec2(320.f, 28.f), 18, kit::kMuted);
    Node* grid =
        kit::MakeRect(panel, "Categories", Vec2(0.f, 1.f), Vec2(20.f, -100.f), Vec2(300.f, 440.f));
    for (int i = 0; i < CATEGORY_SLOTS; ++i) {
        Image* picture = nullptr;
        // Column is i % 2 and row is i / 2, counted downwards from the upper left. Slot 5 is
        // column 1, row 2, so it lands at (150, -220).
        Button* b = Tile(grid, "Category" + std::to_string(i),
                         Vec2(150.f * float(i % 2), -110.f * float(i / 2)), 140.f, picture);
        // Tile makes a 140 square, which would overlap the next row at a pitch of 110. Cutting the
        // height to 100 leaves a gap of 10.
        b->node()->GetComponent<RectTransform>()->sizeDelta = Vec2(140.f, 100.f);
        // Tile sized the picture at 95.2 for a square. It shrinks to 56 and moves up by 12 so that
        // the name fits under it in the lower tile.
        picture->node()->GetComponent<RectTransform>()->sizeDelta = Vec2(56.f);
        picture->node()->GetComponent<RectTransform>()->anchoredPosition = Vec2(0.f, 12.f);
        auto* slot = b->node()->AddComponent<ColorButton>();
        slot->button = Handle<Button>(b);
        slot->image = Handle<Image>(picture);
        slot->lockObject = Handle<Node>(LockBadge(b->node())->node());
        Text* label = kit::MakeText(b->node(), "Name", "", Vec2(0.5f, 0.f), Vec2(0.f, 8.f),
                                    Vec2(136.f, 24.f), 16);
        label->raycastTarget = false;
        // The category's name uses the slot's timeText field, so code that fills these slots must
        // write the name there.
        slot->timeText = Handle<Text>(label);
    }
    pc.categoriesView = Handle<Node>(panel);
    pc.categoriesContainer = Handle<Node>(grid);
    (void)controller;
    return panel;
}

// The node passed as controllerNode is the paint canvas, which carries the PaintController, and
// not the garage's controller node. DeactivateCategory is therefore looked up beside the
// PaintController.
Node* BrushesPanel(Node* paintView, Node* controllerNode, PaintController& pc) {
    Node* panel =
        kit::MakePanel(paintView, "Brushes", Vec2(0.f, 0.5f), Vec2(24.f, 20.f), Vec2(316.f, 600.f));
    // The heading moves 50 to the right of the centre because the Kinds button takes the panel's
    // left corner, from 14 to 124.
    Heading(panel, "Brushes", -32.f, 300.f)
        ->node()
        ->GetComponent<RectTransform>()
        ->anchoredPosition = Vec2(50.f, -32.f);
    Button* back =
        kit::MakeButton(panel, "BtnCategories", "Kinds", Vec2(0.f, 1.f), Vec2(14.f, -14.f),
                        Vec2(110.f, 44.f), kit::ButtonStyle::Secondary, InterfaceArt::ICON_BACK);
    kit::Bind(back, controllerNode, "DeactivateCategory");
    // Sits on the paint view, while the category panel has a BackButton of its own tied to Cancel.
    // Going back from the brushes thus returns to the kinds first instead of leaving the workshop.
    paintView->AddComponent<BackButton>()->button = Handle<Button>(back);
    Node* grid =
        kit::MakeRect(panel, "BrushButtons", Vec2(0.f, 1.f), Vec2(14.f, -72.f), Vec2(290.f, 520.f));
    for (int i = 0; i < BRUSH_SLOTS; ++i) {
        Image* picture = nullptr;
        // A pitch of 73 leaves 7 units between tiles of 66. Slot 23 is column 3, row 5, at (219,
        // -365), and its right edge at 285 stays inside the 290 wide grid.
        Button* b = Tile(grid, "Brush" + std::to_string(i),
                         Vec2(73.f * float(i % 4), -73.f * float(i / 4)), 66.f, picture);
        auto* bb = b->node()->AddComponent<BrushButton>();
        bb->button = Handle<Button>(b);
        bb->image = Handle<Image>(picture);
        bb->lockObject = Handle<Node>(LockBadge(b->node())->node());
        Text* t = kit::MakeText(b->node(), "Time", "", Vec2(0.5f, 0.f), Vec2(0.f, 2.f),
                                Vec2(64.f, 16.f), 12, kit::kMuted);
        t->raycastTarget = false;
        bb->timeText = Handle<Text>(t);
    }
    // The container is the grid itself, whose direct children are the brush slots in index order.
    pc.buttonsContainer = Handle<Node>(grid);
    return panel;
}

// Under the brushes: the body colours the player may switch to while painting.
void BodyColoursRow(Node* brushesPanel, GarageController2& garage) {
    Node* row = kit::MakeRect(brushesPanel, "BodyColours", Vec2(0.f, 0.f), Vec2(14.f, 14.f),
                              Vec2(290.f, 60.f));
    kit::MakeText(row, "Label", "Body", Vec2(0.f, 0.5f), Vec2(0.f, 0.f), Vec2(56.f, 30.f), 18,
                  kit::kMuted);
    auto* colours = row->AddComponent<PaintBodyColours>();
    colours->garage = Handle<GarageController2>(&garage);
    for (int i = 0; i < BODY_COLOUR_SLOTS; ++i) {
        Node* n = kit::MakeRect(row, "BodyColour" + std::to_string(i), Vec2(0.f, 0.5f),
                                Vec2(60.f + 38.f * float(i), 0.f), Vec2(34.f));
        Image* swatch = n->AddComponent<Image>();
        swatch->sprite = kit::Art(InterfaceArt::CIRCLE);
        auto* b = n->AddComponent<Button>();
        b->targetGraphic = Handle<Graphic>(swatch);
        auto* paint = n->AddComponent<PaintButton>();
        kit::Bind(b, n, "DoPaint");
        colours->slots.push_back(Handle<PaintButton>(paint));
    }
}

// Sliders, toggles and the flip, undo and redo buttons call methods of the paint camera node by
// name, so renaming one of those methods means changing its string here. The painter must already
// be on that node.
void ToolsPanel(Node* paintView, Node* paintCamera, Node* viewCamera, BrushPaint& painter) {
    Node* panel =
        kit::MakePanel(paintView, "Tools", Vec2(1.f, 0.5f), Vec2(-24.f, 20.f), Vec2(340.f, 600.f));
    Heading(panel, "Brush", -32.f, 320.f);
    Slider* size =
        kit::MakeSlider(panel, "BrushSize", "Size", Vec2(0.f, 1.f), Vec2(10.f, -60.f), 320.f, 1.f);
    // The range is set before the value, and the listener is added last, so that giving the slider
    // its starting value of 1 does not call SetBrushSize while the screen is being built.
    size->minValue = 0.25f;
    size->maxValue = 3.f;
    size->SetValue(1.f);
    size->onValueChanged.AddPersistentListener(paintCamera, "SetBrushSize");
    Slider* roll =
        kit::MakeSlider(panel, "BrushRoll", "Turn", Vec2(0.f, 1.f), Vec2(10.f, -116.f), 320.f, 0.f);
    roll->onValueChanged.AddPersistentListener(paintCamera, "SetRotationFactor");

    // Inks: two rows of round swatches.
    Node* inks =
        kit::MakeRect(panel, "Inks", Vec2(0.f, 1.f), Vec2(22.f, -184.f), Vec2(300.f, 120.f));
    int i = 0;
    // Five swatches to a row: ink 7 is column 2, row 1, at (120, -58). Two rows hold ten inks; an
    // eleventh would start 300 below the panel's top and run into the Erase toggle at 306.
    for (const Color& ink : art::palette::kBrushInks) {
        Node* n = kit::MakeRect(inks, "Ink" + std::to_string(i), Vec2(0.f, 1.f),
                                Vec2(60.f * float(i % 5), -58.f * float(i / 5)), Vec2(48.f));
        Image* swatch = n->AddComponent<Image>();
        swatch->sprite = kit::Art(InterfaceArt::CIRCLE);
        swatch->color = ink;
        auto* b = n->AddComponent<Button>();
        b->targetGraphic = Handle<Graphic>(swatch);
        // The colour is copied into the listener, so each swatch keeps its own after the loop
        // moves on. The painter is held by handle and looked up at each click, so a click after it
        // is gone does nothing.
        b->onClick.AddListener([p = Handle<BrushPaint>(&painter), ink] {
            if (BrushPaint* bp = p.Get()) bp->SetBrushColor(ink);
        });
        ++i;
    }

    Toggle* erase = kit::MakeToggle(panel, "Erase", "Erase (E)", Vec2(0.f, 1.f), Vec2(10.f, -306.f),
                                    320.f, false);
    erase->onValueChanged.AddPersistentListener(paintCamera, "SetErase");
    Toggle* random = kit::MakeToggle(panel, "RandomAngle", "Random angle (R)", Vec2(0.f, 1.f),
                                     Vec2(10.f, -356.f), 320.f, false);
    random->onValueChanged.AddPersistentListener(paintCamera, "SetRandomRotation");
    Toggle* mirror = kit::MakeToggle(panel, "MirrorSides", "Both sides", Vec2(0.f, 1.f),
                                     Vec2(10.f, -406.f), 320.f, false);
    mirror->onValueChanged.AddPersistentListener(paintCamera, "SetMirrorStroke");

    Button* flip = kit::MakeButton(panel, "BtnFlip", "Flip", Vec2(0.f, 1.f), Vec2(14.f, -466.f),
                                   Vec2(96.f, 48.f));
    kit::Bind(flip, paintCamera, "Invert");
    Button* undo = kit::MakeButton(panel, "BtnUndo", "Undo", Vec2(0.f, 1.f), Vec2(120.f, -466.f),
                                   Vec2(96.f, 48.f));
    kit::Bind(undo, paintCamera, "Undo");
    Button* redo = kit::MakeButton(panel, "BtnRedo", "Redo", Vec2(0.f, 1.f), Vec2(226.f, -466.f),
                                   Vec2(96.f, 48.f));
    kit::Bind(redo, paintCamera, "Redo");

    // Views of the car: the orbit camera turns to the preset angle.
    auto* views = panel->AddComponent<PaintCameraController>();
    // Each preset is a pair of degrees: the turn round the car, then the height angle. Front and
    // back are half a turn apart, and 12 lies inside the orbit's limits of 4 to 55 set by the
    // garage scene.
    views->front = Vec2(180.f, 12.f);
    views->back = Vec2(0.f, 12.f);
    views->left = Vec2(90.f, 12.f);
    views->right = Vec2(-90.f, 12.f);
    // The preset views only pick an angle; this listener hands it to the orbit camera. Without an
    // orbit on the view camera no listener is added.
    if (auto* orbit = viewCamera->GetComponent<MouseOrbitImproved>())
        views->onCameraChanged.AddListener([o = Handle<MouseOrbitImproved>(orbit)](Vec2 angle) {
            if (MouseOrbitImproved* ob = o.Get()) ob->SetAngle(angle);
        });
    // These lower case words are the argument that OnCameraChange receives, so they are not
    // display text. They must stay in the same order as the labels, which the player reads and
    // which end the node names, as in BtnViewFront.
    const char* names[] = {"front", "back", "left", "right"};
    const char* labels[] = {"Front", "Back", "Left", "Right"};
    for (int k = 0; k < 4; ++k) {
        Button* v =
            kit::MakeButton(panel, std::string("BtnView") + labels[k], labels[k], Vec2(0.f, 1.f),
                            Vec2(14.f + 79.f * float(k), -530.f), Vec2(74.f, 44.f));
        // Bound to the tools panel because the PaintCameraController was added there and not to a
        // camera.
        kit::Bind(v, panel, "OnCameraChange", std::string(names[k]));
    }
}

// The holder sits on the modal, not on the inner panel, so Watch can find OnPositiveButtonClick on
// that node. The PaintController gets the holder, through which it reaches the dialog.
Node* BrushDialog(Node* canvas, PaintController& pc) {
    Node* modal = kit::MakeModal(canvas, "DialogBrush");
    Node* panel = kit::MakePanel(modal, "Panel", Vec2(0.5f), Vec2(0.f), Vec2(600.f, 360.f));
    Heading(panel, "Unlock this brush", -42.f, 560.f);
    auto* holder = modal->AddComponent<DialogHolder>();
    Image* picture =
        kit::MakeImage(panel, "Picture", Vec2(0.5f), Vec2(0.f, 40.f), Vec2(110.f), Color::White());
    picture->raycastTarget = false;
    holder->image = Handle<Image>(picture);
    kit::MakeText(panel, "Message", "Watch a short video to keep it for good.", Vec2(0.5f),
                  Vec2(0.f, -44.f), Vec2(540.f, 40.f), 22, kit::kMuted);
    Button* watch =
        kit::MakeButton(panel, "BtnWatchBrushVideo", "Watch", Vec2(0.5f, 0.f), Vec2(-125.f, 34.f),
                        Vec2(220.f, 64.f), kit::ButtonStyle::Primary, InterfaceArt::ICON_PLAY);
    kit::Bind(watch, modal, "OnPositiveButtonClick");
    Button* close = kit::MakeButton(panel, "BtnCloseBrushVideo", "Not now", Vec2(0.5f, 0.f),
                                    Vec2(125.f, 34.f), Vec2(220.f, 64.f));
    close->onClick.AddListener([h = Handle<DialogHolder>(holder)] {
        if (DialogHolder* d = h.Get()) d->Hide();
    });
    // The back key stands for Not now, so leaving the dialog that way cannot start a video.
    modal->AddComponent<BackButton>()->button = Handle<Button>(close);
    // Hidden only after its parts are wired, ready to be shown later through the holder.
    modal->SetActive(false);
    pc.dialog = Handle<DialogHolder>(holder);
    return modal;
}

}  // namespace

void BuildPaintWorkshop(Node* paintCanvas, Node* paintCamera, Node* viewCamera,
                        Node* controllerNode, GarageController2& garage) {
    // The painter looks through the garage's camera: strokes follow the pointer's ray.
    paintCamera->SetParent(viewCamera, false);
    paintCamera->localPosition = Vec3(0.f);
    paintCamera->localRotation = Quat(1.f, 0.f, 0.f, 0.f);
    Node* brushNode = Node::Create("Brush", paintCamera);
    Node* previewNode = Node::Create("Preview", brushNode);
    auto* preview = previewNode->AddComponent<Projector>();
    preview->orthographic = true;
    preview->orthographicSize = 0.2f;
    preview->nearClipPlane = 0.1f;
    preview->farClipPlane = 40.f;
    preview->material = Material::Create("Vorn/Projector", "Brush Preview");
    preview->SetEnabled(false);

    auto* painter = paintCamera->AddComponent<BrushPaint>();
    painter->Brush = Handle<Node>(brushNode);
    painter->textureName = "_AlbedoTex";  // the car paint's decal layer
    painter->SetEnabled(false);
    garage.painter = painter;

    // The workshop's controller sits on the paint canvas, so it runs while the screen shows.
    auto* pc = paintCanvas->AddComponent<PaintController>();
    pc->painter = Handle<BrushPaint>(painter);
    if (auto* orbit = viewCamera->GetComponent<MouseOrbitImproved>())
        pc->orbit = Handle<MouseOrbitImproved>(orbit);

    Node* categories = CategoriesView(paintCanvas, controllerNode, *pc);
    Node* paintView = kit::MakeFill(paintCanvas, "PaintView");
    pc->paintView = Handle<Node>(paintView);
    BodyColoursRow(BrushesPanel(paintView, paintCanvas, *pc), garage);
    ToolsPanel(paintView, paintCamera, viewCamera, *painter);

    // Leaving the workshop: apply keeps the paint, clean takes every decal off, cancel drops
    // what was painted since the workshop opened.
    Node* actions =
        kit::MakePanel(paintCanvas, "Actions", Vec2(0.5f, 0.f), Vec2(0.f, 14.f), Vec2(560.f, 86.f));
    Button* apply =
        kit::MakeButton(actions, "BtnApplyPaint", "Apply", Vec2(0.f, 0.5f), Vec2(14.f, 0.f),
                        Vec2(170.f, 60.f), kit::ButtonStyle::Primary, InterfaceArt::ICON_CHECK);
    kit::Bind(apply, controllerNode, "OnApplyPainting");
    pc->paintButton = Handle<Node>(apply->node());
    Button* clean = kit::MakeButton(actions, "BtnCleanPaint", "Clean", Vec2(0.5f, 0.5f),
                                    Vec2(0.f, 0.f), Vec2(170.f, 60.f), kit::ButtonStyle::Danger);
    kit::Bind(clean, controllerNode, "OnCleanPainting");
    Button* cancel =
        kit::MakeButton(actions, "BtnCancelPaint", "Cancel", Vec2(1.f, 0.5f), Vec2(-14.f, 0.f),
                        Vec2(170.f, 60.f), kit::ButtonStyle::Secondary, InterfaceArt::ICON_CLOSE);
    kit::Bind(cancel, controllerNode, "OnFinishPainting");
    categories->AddComponent<BackButton>()->button = Handle<Button>(cancel);

    BrushDialog(paintCanvas, *pc);
}

}  // namespace vorn
