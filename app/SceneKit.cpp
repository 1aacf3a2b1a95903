/*
 * Builds interface nodes and their components so that scenes compose screens from ready parts.
 * MakeRect and MakeFill make the bare node; the widget builders stack images, a text and a control
 * on it, wire the control's handles and return the component or node for the caller to go on with.
 * Sprites come through Art, which gives null for no path, and several builders fall back to plain
 * colour then. Decorative pictures inside the controls give up pointer hits, so that the graphic
 * under them takes the click. One process-wide flag, developer mode, is kept here as well.
 */
#include "app/SceneKit.h"

#include "content/art/InterfaceArt.h"
#include "content/art/Music.h"
#include "content/art/Sounds.h"
#include "core/StaticSoundManager.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusRing.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace vorn::kit {

// The layout is written in units of a 1280 by 720 reference, which Expand scales to the real
// window; sortingOrder decides which canvas draws over which.
Node* MakeCanvas(std::string_view name, int sortingOrder) {
    Node* n = Node::Create(name);
    n->layer = 5;  // interface layer
    auto* rt = n->AddComponent<RectTransform>();
    rt->Stretch();
    auto* canvas = n->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    canvas->scaleMode = CanvasScaleMode::Expand;  // no overlaps at any window shape
    canvas->referenceResolution = Vec2(1280.f, 720.f);
    return n;
}

// The rect has a fixed size hung on one anchor point of the parent, with its pivot at that same
// point: anchor (0.5, 1) and position (0, -56) put its top edge 56 units below the parent's.
Node* MakeRect(Node* parent, std::string_view name, Vec2 anchor, Vec2 position, Vec2 size) {
    Node* n = Node::Create(name, parent);
    n->layer = 5;
    n->AddComponent<RectTransform>()->Place(anchor, position, size);
    return n;
}

Node* MakeFill(Node* parent, std::string_view name) {
    Node* n = Node::Create(name, parent);
    n->layer = 5;
    n->AddComponent<RectTransform>()->Stretch();
    return n;
}

Image* MakeImage(Node* parent, std::string_view name, Vec2 anchor, Vec2 position, Vec2 size,
                 Color color) {
    Node* n = MakeRect(parent, name, anchor, position, size);
    auto* img = n->AddComponent<Image>();
    img->color = color;
    return img;
}

Text* MakeText(Node* parent, std::string_view name, std::string_view text, Vec2 anchor,
               Vec2 position, Vec2 size, int fontSize, Color color) {
    Node* n = MakeRect(parent, name, anchor, position, size);
    auto* t = n->AddComponent<Text>();
    t->text = std::string(text);
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = TextAnchor::MiddleCenter;
    return t;
}

using art::InterfaceArt;

std::shared_ptr<Sprite> Art(const char* path) {
    // A button without an icon passes null, which is not an error. Otherwise the first call
    // registers the art itself, so builders work even when RegisterGameContent has not run.
    if (!path) return nullptr;
    static bool registered = false;
    if (!registered) {
        InterfaceArt::Register();
        registered = true;
    }
    return Resources::Load<Sprite>(path);
}

namespace {

Color StyleColor(ButtonStyle style) {
    switch (style) {
        case ButtonStyle::Primary:
            return kAccent;
        case ButtonStyle::Danger:
            return kDanger;
        default:
            return kRaised;
    }
}

// Hover brightens, press darkens; the keyboard's selection brightens most so it reads at a glance.
void StyleTransitions(Button* b) {
    // These are tints on the graphic's own colour, so white leaves it as it was made: with the
    // pressed tint a channel of 0.5 becomes 0.39.
    b->colors.normalColor = Color::White();
    b->colors.highlightedColor = Color(1.12f, 1.12f, 1.12f, 1.f);
    b->colors.selectedColor = Color(1.3f, 1.3f, 1.3f, 1.f);
    b->colors.pressedColor = Color(0.78f, 0.78f, 0.78f, 1.f);
    b->colors.disabledColor = Color(0.6f, 0.6f, 0.6f, 0.55f);
    b->colors.fadeDuration = 0.08f;
}

Image* SlicedImage(Node* n, const char* sprite, Vec4 border, Color color) {
    auto* img = n->AddComponent<Image>();
    img->sprite = Art(sprite);
    img->color = color;
    // Without a sprite the image stays a plain coloured rectangle; slicing it would have no
    // picture to cut.
    if (img->sprite) {
        img->type = ImageType::Sliced;
        img->border = border;
        // The art is drawn at twice the size it shows, so corners stay smooth on big screens.
        img->pixelsPerUnitMultiplier = 2.f;
    }
    return img;
}

}  // namespace

// Sizes follow from the height. A 220 by 64 button with an icon gets a 32 unit icon 35.2 from the
// left, and a label 220 - 35.2 - 24 = 160.8 wide, moved right by 17.6, which leaves 12 units at
// the right edge. Without an icon the label is centred and 196 wide.
Button* MakeButton(Node* parent, std::string_view name, std::string_view label, Vec2 anchor,
                   Vec2 position, Vec2 size, ButtonStyle style, const char* icon) {
    Node* n = MakeRect(parent, name, anchor, position, size);
    Image* bg =
        SlicedImage(n, InterfaceArt::BUTTON, InterfaceArt::BUTTON_BORDER, StyleColor(style));
    auto* b = n->AddComponent<Button>();
    b->targetGraphic = Handle<Graphic>(bg);
    StyleTransitions(b);
    const Color ink = style == ButtonStyle::Primary ? kInk : kPaper;
    float textLeft = 0.f;
    if (auto sprite = Art(icon)) {
        const float s = size.y * 0.5f;
        Image* ic = MakeImage(n, "Icon", Vec2(0.f, 0.5f), Vec2(size.y * 0.55f, 0.f), Vec2(s), ink);
        ic->sprite = sprite;
        ic->raycastTarget = false;
        textLeft = size.y * 0.55f;
    }
    Text* t = MakeText(n, "Label", label, Vec2(0.5f), Vec2(textLeft * 0.5f, 0.f),
                       Vec2(size.x - textLeft - 24.f, size.y), int(size.y * 0.36f), ink);
    t->fontStyle = FontStyle::Bold;
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 12;
    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    return b;
}

Button* MakeIconButton(Node* parent, std::string_view name, const char* icon,
                       std::string_view caption, Vec2 anchor, Vec2 position, float diameter,
                       ButtonStyle style) {
    Node* n = MakeRect(parent, name, anchor, position, Vec2(diameter));
    auto* bg = n->AddComponent<Image>();
    bg->sprite = Art(InterfaceArt::CIRCLE);
    bg->color = StyleColor(style);
    auto* b = n->AddComponent<Button>();
    b->targetGraphic = Handle<Graphic>(bg);
    StyleTransitions(b);
    Image* ic = MakeImage(n, "Icon", Vec2(0.5f), Vec2(0.f), Vec2(diameter * 0.5f),
                          style == ButtonStyle::Primary ? kInk : kPaper);
    ic->sprite = Art(icon);
    ic->raycastTarget = false;
    // The caption is 28 high with its bottom edge 30 below the circle's, so it hangs 2 units under
    // the circle and outside the node's own rect; leave room for it in the layout.
    if (!caption.empty()) {
        Text* t = MakeText(n, "Caption", caption, Vec2(0.5f, 0.f), Vec2(0.f, -30.f),
                           Vec2(diameter * 2.f, 28.f), 17, kMuted);
        t->horizontalOverflow = HorizontalWrapMode::Overflow;
    }
    return b;
}

// The listener is a node and an operation name, so a misspelt name or a renamed handler gets past
// the compiler.
void Bind(Button* button, Node* target, std::string_view operation, std::any argument) {
    button->onClick.AddPersistentListener(target, std::string(operation), std::move(argument));
}

Node* MakePanel(Node* parent, std::string_view name, Vec2 anchor, Vec2 position, Vec2 size) {
    Node* n = MakeRect(parent, name, anchor, position, size);
    SlicedImage(n, InterfaceArt::PANEL, InterfaceArt::PANEL_BORDER, kPanel);
    return n;
}

// Returned active. Dialog parts go in as children, and a dialog that should wait for its cue is
// deactivated by the caller, as AddStoreNotice does.
Node* MakeModal(Node* canvas, std::string_view name) {
    Node* n = MakeFill(canvas, name);
    auto* shade = n->AddComponent<Image>();
    shade->color = kShade;  // also takes every pointer hit behind the dialog
    return n;
}

Toggle* MakeToggle(Node* parent, std::string_view name, std::string_view label, Vec2 anchor,
                   Vec2 position, float width, bool isOn) {
    Node* n = MakeRect(parent, name, anchor, position, Vec2(width, 56.f));
    auto* hit = n->AddComponent<Image>();
    hit->color = Color::Clear();  // the whole row takes the click
    Text* t =
        MakeText(n, "Label", label, Vec2(0.f, 0.5f), Vec2(0.f), Vec2(width - 110.f, 56.f), 24);
    t->node()->GetComponent<RectTransform>()->pivot = Vec2(0.f, 0.5f);
    t->alignment = TextAnchor::MiddleLeft;
    Node* track = MakeRect(n, "Track", Vec2(1.f, 0.5f), Vec2(-48.f, 0.f), Vec2(92.f, 44.f));
    Image* trackImg = SlicedImage(track, InterfaceArt::PILL, InterfaceArt::PILL_BORDER, kRaised);
    trackImg->raycastTarget = false;
    // The off knob comes first so that, while on, the accent track with its knob on the right
    // draws over it: one knob either way.
    Image* knobOff =
        MakeImage(track, "KnobOff", Vec2(0.f, 0.5f), Vec2(22.f, 0.f), Vec2(34.f), kMuted);
    knobOff->sprite = Art(InterfaceArt::CIRCLE);
    knobOff->raycastTarget = false;
    Node* on = MakeRect(track, "On", Vec2(0.5f), Vec2(0.f), Vec2(92.f, 44.f));
    Image* onImg = SlicedImage(on, InterfaceArt::PILL, InterfaceArt::PILL_BORDER, kAccent);
    onImg->raycastTarget = false;
    Image* knobOn = MakeImage(on, "Knob", Vec2(1.f, 0.5f), Vec2(-22.f, 0.f), Vec2(34.f), kPaper);
    knobOn->sprite = Art(InterfaceArt::CIRCLE);
    knobOn->raycastTarget = false;
    auto* toggle = n->AddComponent<Toggle>();
    toggle->isOn = isOn;
    toggle->graphic = Handle<Graphic>(onImg);
    toggle->targetGraphic = Handle<Graphic>(trackImg);
    return toggle;
}

Node* MakeEventSystem(Node* firstSelected) {
    Node* n = Node::Create("EventSystem");
    auto* click = n->AddComponent<AudioSource>();
    click->clip = Sounds::Click();
    // Without this the click would sound once as the scene opens; ignoring the listener's pause
    // keeps clicks audible while other sound is paused.
    click->playOnAwake = false;
    click->ignoreListenerPause = true;
    click->volume = 0.6f;
    auto* es = n->AddComponent<EventSystem>();
    es->firstSelectedGameObject = Handle<Node>(firstSelected);
    es->clickSound = Handle<AudioSource>(click);
    auto* ring = Node::Create("FocusRingCanvas", n)->AddComponent<FocusRing>();
    ring->ringSprite = Art(InterfaceArt::FOCUS_RING);
    ring->ringBorder = InterfaceArt::FOCUS_RING_BORDER;
    ring->roundRingSprite = Art(InterfaceArt::FOCUS_RING_ROUND);
    return n;
}

Image* MakeBackground(Node* parent, const char* sprite) {
    Node* n = MakeFill(parent, "Background");
    auto* img = n->AddComponent<Image>();
    img->sprite = Art(sprite);
    img->color = img->sprite ? Color::White() : kInk;
    img->coverAspect = true;  // never stretched, whatever the window's shape
    img->raycastTarget = false;
    return img;
}

}  // namespace vorn::kit

namespace vorn::kit {

Slider* MakeSlider(Node* parent, std::string_view name, std::string_view label, Vec2 anchor,
                   Vec2 position, float width, float value) {
    Node* n = MakeRect(parent, name, anchor, position, Vec2(width, 56.f));
    auto* hit = n->AddComponent<Image>();
    hit->color = Color::Clear();  // the whole row takes the pointer
    const float trackWidth = 220.f;
    // A row 600 wide gives the label 600 - 220 - 20 = 360 units; the track starts at 372, so 12
    // units stay free between them.
    Text* t = MakeText(n, "Label", label, Vec2(0.f, 0.5f), Vec2(0.f),
                       Vec2(width - trackWidth - 20.f, 56.f), 24);
    t->node()->GetComponent<RectTransform>()->pivot = Vec2(0.f, 0.5f);
    t->alignment = TextAnchor::MiddleLeft;
    // The pivot sits at the anchor: the track's right edge is 8 units in from the row's.
    Node* track = MakeRect(n, "Track", Vec2(1.f, 0.5f), Vec2(-8.f, 0.f), Vec2(trackWidth, 12.f));
    SlicedImage(track, InterfaceArt::PILL, InterfaceArt::PILL_BORDER, kRaised)->raycastTarget =
        false;
    Node* fill = MakeRect(track, "Fill", Vec2(0.f), Vec2(0.f), Vec2(0.f));
    auto* fillRt = fill->GetComponent<RectTransform>();
    // The fill is sized by anchors alone, with no extra size: a value of 0.25 makes it a quarter
    // of the 220 unit track, 55 units. The value goes in as a fraction, so it has to lie between 0
    // and 1.
    fillRt->anchorMin = Vec2(0.f, 0.f);
    fillRt->anchorMax = Vec2(value, 1.f);
    fillRt->sizeDelta = Vec2(0.f);
    SlicedImage(fill, InterfaceArt::PILL, InterfaceArt::PILL_BORDER, kAccent)->raycastTarget =
        false;
    Node* handle = MakeRect(track, "Handle", Vec2(value, 0.5f), Vec2(0.f), Vec2(30.f));
    Image* knob = handle->AddComponent<Image>();
    knob->sprite = Art(InterfaceArt::CIRCLE);
    knob->color = kPaper;
    knob->raycastTarget = false;
    auto* slider = n->AddComponent<Slider>();
    slider->fillRect = Handle<RectTransform>(fillRt);
    slider->handleRect = Handle<RectTransform>(handle->GetComponent<RectTransform>());
    slider->targetGraphic = Handle<Graphic>(knob);
    // Comes after the rects are assigned, so the slider can move them, and raises no change event
    // while the screen is being built.
    slider->SetValueWithoutNotify(value);
    return slider;
}

// Looks below root, not at root itself; null comes back for a null root or no match. With several
// nodes of one name the first in Visit's order wins.
Node* FindBelow(Node* root, std::string_view name) {
    Node* found = nullptr;
    if (!root) return nullptr;
    root->Visit([&](const Node& n) {
        // Testing found again keeps the first match even if Visit goes on to other nodes after a
        // false. The const_cast is sound because root itself came in as a mutable node.
        if (!found && &n != root && n.name == name) found = const_cast<Node*>(&n);
        return !found;
    });
    return found;
}

Node* MakeMusic() {
    Node* n = Node::Create("Music");
    auto* source = n->AddComponent<AudioSource>();
    // The source makes no sound by itself: it gets no clip here, and StaticSoundManager is handed
    // the loops.
    source->playOnAwake = false;
    source->loop = true;
    source->bus = AudioBus::Music;
    auto* music = n->AddComponent<StaticSoundManager>();
    music->musicLoop = Music::Loops();
    return n;
}

namespace {
// Shared by the whole process and off until set. RunGame sets it before the first scene is loaded,
// so screens built from then on see the final value.
bool developerMode = false;
}

bool DeveloperMode() {
    return developerMode;
}

void SetDeveloperMode(bool on) {
    developerMode = on;
}

}  // namespace vorn::kit
