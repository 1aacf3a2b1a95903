#include "app/scenes/GarageInterface.h"

#include <cctype>
#include <string>
#include <string_view>

#include "app/SceneKit.h"
#include "content/art/InterfaceArt.h"
#include "core/BackButton.h"
#include "core/PlayerMoney.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UI.h"
#include "garage/CarNumber.h"
#include "garage/CarPartCategory.h"
#include "garage/CarTuningController.h"
#include "garage/ColorButton.h"
#include "garage/DialogHolder.h"
#include "garage/GarageController2.h"
#include "garage/GarageGUIController.h"
#include "garage/TuningController.h"
#include "interactive/InteractiveCanvas.h"
#include "interactive/InteractiveThumb.h"
#include "monetisation/AppRater.h"
#include "monetisation/DailyBonus.h"
#include "ui/GUIGroup.h"

namespace vorn {

using art::InterfaceArt;

namespace {

// ColorSlot lays these out four to a line, and the row is 190 high: a ninth slot would start at -8
// - 92 * 2 = -192, below its edge.
constexpr int COLOR_SLOTS = 8;

// Returns the text so that a caller can adjust it: the box is 560 wide, which BuildPartsShop
// narrows for its slimmer panel.
Text* Heading(Node* panel, const char* text, float y, int size = 30) {
    Text* t =
        kit::MakeText(panel, "Title", text, Vec2(0.5f, 1.f), Vec2(0.f, y), Vec2(560.f, 46.f), size);
    t->fontStyle = FontStyle::Bold;
    return t;
}

// Hides the dialog when its button is pressed (after the button's bound calls).
void Closes(Button* button, Node* dialog) {
    // The listener outlives this call, so it holds a handle, not a raw pointer; if the dialog is
    // gone by then, Get() gives null and the press does nothing.
    button->onClick.AddListener([d = Handle<Node>(dialog)] {
        if (Node* n = d.Get()) n->SetActive(false);
    });
}

// A dialog with a message and one button that drops the previewed colour and closes it.
Node* MessageDialog(Node* canvas, Node* controller, const char* name, const char* title,
                    const char* message) {
    // The dialog is built complete, then switched off and returned, so it stays out of sight until
    // someone activates the returned node, as the onNotEnoughMoney listener does for
    // DialogNoMoney.
    Node* modal = kit::MakeModal(canvas, name);
    Node* panel = kit::MakePanel(modal, "Panel", Vec2(0.5f), Vec2(0.f), Vec2(600.f, 290.f));
    Heading(panel, title, -42.f);
    kit::MakeText(panel, "Message", message, Vec2(0.5f), Vec2(0.f, 10.f), Vec2(520.f, 90.f), 22,
                  kit::kMuted);
    Button* ok = kit::MakeButton(panel, "BtnOk", "OK", Vec2(0.5f, 0.f), Vec2(0.f, 34.f),
                                 Vec2(220.f, 64.f), kit::ButtonStyle::Primary);
    kit::Bind(ok, controller, "OnCloseDialog");
    Closes(ok, modal);
    modal->AddComponent<BackButton>()->button = Handle<Button>(ok);
    modal->SetActive(false);
    return modal;
}

// White is the neutral tint, so the circle shows as drawn until another colour is set; VideoDialog
// and TimeDialog hand the image to their holder component.
Image* Swatch(Node* parent, float y) {
    Image* swatch =
        kit::MakeImage(parent, "Swatch", Vec2(0.5f), Vec2(0.f, y), Vec2(96.f), Color::White());
    swatch->sprite = kit::Art(InterfaceArt::CIRCLE);
    swatch->raycastTarget = false;
    return swatch;
}

Node* VideoDialog(Node* canvas, Node* controller) {
    Node* modal = kit::MakeModal(canvas, "DialogShowVideo");
    Node* panel = kit::MakePanel(modal, "Panel", Vec2(0.5f), Vec2(0.f), Vec2(600.f, 360.f));
    Heading(panel, "Unlock this colour", -42.f);
    // The holder has to sit on the modal itself, because Watch below binds OnPositiveButtonClick
    // to that node.
    auto* holder = modal->AddComponent<DialogHolder>();
    holder->image = Handle<Image>(Swatch(panel, 40.f));
    kit::MakeText(panel, "Message", "Watch a short video to unlock it.", Vec2(0.5f),
                  Vec2(0.f, -40.f), Vec2(520.f, 40.f), 22, kit::kMuted);
    Button* watch =
        kit::MakeButton(panel, "BtnWatchVideo", "Watch", Vec2(0.5f, 0.f), Vec2(-125.f, 34.f),
                        Vec2(220.f, 64.f), kit::ButtonStyle::Primary, InterfaceArt::ICON_PLAY);
    // Unlike Not now, Watch does not call OnCloseDialog on the controller, so closing the dialog
    // this way does not drop the previewed colour.
    kit::Bind(watch, modal, "OnPositiveButtonClick");
    Closes(watch, modal);
    Button* close = kit::MakeButton(panel, "BtnCloseVideo", "Not now", Vec2(0.5f, 0.f),
                                    Vec2(125.f, 34.f), Vec2(220.f, 64.f));
    kit::Bind(close, controller, "OnCloseDialog");
    Closes(close, modal);
    // The BackButton gets Not now, not Watch, so going back counts as refusing and cannot start a
    // video.
    modal->AddComponent<BackButton>()->button = Handle<Button>(close);
    modal->SetActive(false);
    return modal;
}

Node* TimeDialog(Node* canvas, Node* controller) {
    Node* modal = kit::MakeModal(canvas, "DialogTimeRemain");
    Node* panel = kit::MakePanel(modal, "Panel", Vec2(0.5f), Vec2(0.f), Vec2(600.f, 360.f));
    Heading(panel, "This colour unlocks in", -42.f);
    auto* holder = modal->AddComponent<TimeDialogHolder>();
    holder->image = Handle<Image>(Swatch(panel, 45.f));
    // Created empty and handed to the holder below; nothing in this function fills in the
    // remaining time.
    Text* remain = kit::MakeText(panel, "TimeRemaining", "", Vec2(0.5f), Vec2(0.f, -40.f),
                                 Vec2(520.f, 48.f), 34, kit::kAccent);
    remain->fontStyle = FontStyle::Bold;
    holder->timeRemainingText = Handle<Text>(remain);
    Button* ok = kit::MakeButton(panel, "BtnCloseTime", "OK", Vec2(0.5f, 0.f), Vec2(0.f, 34.f),
                                 Vec2(220.f, 64.f), kit::ButtonStyle::Primary);
    kit::Bind(ok, controller, "OnCloseDialog");
    Closes(ok, modal);
    modal->AddComponent<BackButton>()->button = Handle<Button>(ok);
    modal->SetActive(false);
    return modal;
}

// One colour slot: a round swatch button with a lock badge and a countdown under it.
ColorButton* ColorSlot(Node* row, int i) {
    const int col = i % 4, line = i / 4;
    Node* n = kit::MakeRect(row, "Color" + std::to_string(i), Vec2(0.f, 1.f),
                            Vec2(14.f + 76.f * float(col), -8.f - 92.f * float(line)), Vec2(64.f));
    auto* slot = n->AddComponent<ColorButton>();
    Image* swatch = n->AddComponent<Image>();
    swatch->sprite = kit::Art(InterfaceArt::CIRCLE);
    auto* button = n->AddComponent<Button>();
    button->targetGraphic = Handle<Graphic>(swatch);
    Image* lock =
        kit::MakeImage(n, "Lock", Vec2(1.f, 1.f), Vec2(6.f, 6.f), Vec2(28.f), kit::kPaper);
    lock->sprite = kit::Art(InterfaceArt::ICON_LOCK);
    // Badge and countdown ignore the pointer; both hang over the slot's edge and would otherwise
    // catch presses meant for what lies under them.
    lock->raycastTarget = false;
    Text* time = kit::MakeText(n, "Time", "", Vec2(0.5f, 0.f), Vec2(0.f, -20.f), Vec2(90.f, 20.f),
                               14, kit::kMuted);
    time->raycastTarget = false;
    time->horizontalOverflow = HorizontalWrapMode::Overflow;
    // The slot is wired last, once the parts it refers to exist. It gets the badge as a node,
    // which can be switched on and off whole, and the others as components.
    slot->button = Handle<Button>(button);
    slot->image = Handle<Image>(swatch);
    slot->lockObject = Handle<Node>(lock->node());
    slot->timeText = Handle<Text>(time);
    return slot;
}

// The plain name goes to the value text; label and unit get a suffix, so a lookup by name finds
// the number. The value is right-aligned in a box ending at 136 + 70 = 206, just before the unit
// at 212, so the digits stay next to the unit whatever their count.
Text* Figure(Node* panel, const char* name, const char* label, const char* unit, float y) {
    Text* l = kit::MakeText(panel, std::string(name) + "Label", label, Vec2(0.f, 1.f),
                            Vec2(18.f, y), Vec2(130.f, 34.f), 20, kit::kMuted);
    l->alignment = TextAnchor::MiddleLeft;
    Text* v = kit::MakeText(panel, name, "", Vec2(0.f, 1.f), Vec2(136.f, y), Vec2(70.f, 34.f), 24);
    v->alignment = TextAnchor::MiddleRight;
    v->fontStyle = FontStyle::Bold;
    Text* u = kit::MakeText(panel, std::string(name) + "Unit", unit, Vec2(0.f, 1.f), Vec2(212.f, y),
                            Vec2(64.f, 34.f), 18, kit::kMuted);
    u->alignment = TextAnchor::MiddleLeft;
    return v;
}

}  // namespace

Node* BuildGarageInterface(Node* c, GarageController2& garage) {
    Node* canvas = kit::MakeCanvas("GarageCanvas");
    // First child: the thumbs over the car draw under every panel.
    kit::MakeFill(canvas, "Thumbs");
    Image* shade = kit::MakeImage(canvas, "TopShade", Vec2(0.5f, 1.f), Vec2(0.f),
                                  Vec2(4000.f, 140.f), Color(0.f, 0.f, 0.f, 0.35f));
    shade->raycastTarget = false;
    Button* back = kit::MakeIconButton(canvas, "BtnBack", InterfaceArt::ICON_BACK, "Menu",
                                       Vec2(0.f, 1.f), Vec2(70.f, -62.f), 72.f);
    kit::Bind(back, c, "OnBtnExit");
    Text* title = kit::MakeText(canvas, "Title", "Garage", Vec2(0.5f, 1.f), Vec2(0.f, -48.f),
                                Vec2(600.f, 50.f), 38);
    title->fontStyle = FontStyle::Bold;
    Text* carName = kit::MakeText(canvas, "CarName", "", Vec2(0.5f, 1.f), Vec2(0.f, -92.f),
                                  Vec2(600.f, 36.f), 24, kit::kAccent);
    garage.carNameText = Handle<Text>(carName);

    // Carousel.
    Button* prev = kit::MakeButton(canvas, "BtnPrevious", "<", Vec2(0.f, 0.5f), Vec2(24.f, 0.f),
                                   Vec2(72.f, 110.f));
    kit::Bind(prev, c, "Previous");
    garage.btnPrevious = Handle<Node>(prev->node());
    Button* next = kit::MakeButton(canvas, "BtnNext", ">", Vec2(1.f, 0.5f), Vec2(-380.f, 0.f),
                                   Vec2(72.f, 110.f));
    kit::Bind(next, c, "Next");
    garage.btnNext = Handle<Node>(next->node());

    // The lock overlay of a car that cannot be driven yet.
    Node* lock = kit::MakePanel(canvas, "LockObject", Vec2(0.5f, 0.f), Vec2(-130.f, 40.f),
                                Vec2(380.f, 120.f));
    Image* lockIcon =
        kit::MakeImage(lock, "Icon", Vec2(0.f, 0.5f), Vec2(56.f, 0.f), Vec2(56.f), kit::kAccent);
    lockIcon->sprite = kit::Art(InterfaceArt::ICON_LOCK);
    Text* lockTitle = kit::MakeText(lock, "Locked", "Locked", Vec2(0.f, 1.f), Vec2(110.f, -14.f),
                                    Vec2(250.f, 36.f), 26);
    lockTitle->fontStyle = FontStyle::Bold;
    lockTitle->alignment = TextAnchor::MiddleLeft;
    Text* timer = kit::MakeText(lock, "CarLockTimer", "", Vec2(0.f, 0.f), Vec2(110.f, 12.f),
                                Vec2(250.f, 60.f), 20, kit::kMuted);
    timer->alignment = TextAnchor::MiddleLeft;
    garage.lockObject = Handle<Node>(lock);
    garage.carLockTimerText = Handle<Text>(timer);

    // Figures of the shown car.
    Node* stats =
        kit::MakePanel(canvas, "Figures", Vec2(0.f, 0.f), Vec2(24.f, 40.f), Vec2(280.f, 104.f));
    garage.powerText = Handle<Text>(Figure(stats, "Power", "Power", "hp", -12.f));
    garage.maxSpeedText = Handle<Text>(Figure(stats, "MaxSpeed", "Top speed", "km/h", -56.f));

    // Dressing the car: colours, tint, plate, painting.
    Node* panel = kit::MakePanel(canvas, "CustomizePanel", Vec2(1.f, 1.f), Vec2(-20.f, -126.f),
                                 Vec2(340.f, 470.f));
    Button* body = kit::MakeButton(panel, "BtnBodyColors", "Body", Vec2(0.f, 1.f),
                                   Vec2(14.f, -14.f), Vec2(150.f, 52.f), kit::ButtonStyle::Primary);
    kit::Bind(body, c, "OnStartChasisPaint");
    Button* wheels = kit::MakeButton(panel, "BtnWheelColors", "Wheels", Vec2(1.f, 1.f),
                                     Vec2(-14.f, -14.f), Vec2(150.f, 52.f));
    kit::Bind(wheels, c, "OnStartWheelPaint");
    Node* row =
        kit::MakeRect(panel, "ColorButtons", Vec2(0.f, 1.f), Vec2(10.f, -76.f), Vec2(320.f, 190.f));
    for (int i = 0; i < COLOR_SLOTS; ++i) ColorSlot(row, i);
    garage.colorButtons = Handle<Node>(row);

    Slider* tone = kit::MakeSlider(panel, "ToneSlider", "Tint", Vec2(0.5f, 1.f), Vec2(0.f, -276.f),
                                   310.f, 0.5f);
    tone->onValueChanged.AddPersistentListener(c, "SetToneValue");
    garage.toneSlider = Handle<Slider>(tone);

    Text* plateLabel = kit::MakeText(panel, "PlateLabel", "Plate", Vec2(0.f, 1.f),
                                     Vec2(14.f, -342.f), Vec2(80.f, 52.f), 24);
    plateLabel->alignment = TextAnchor::MiddleLeft;
    Node* fieldNode =
        kit::MakeRect(panel, "NumberField", Vec2(1.f, 1.f), Vec2(-14.f, -342.f), Vec2(220.f, 52.f));
    Image* fieldBg = fieldNode->AddComponent<Image>();
    fieldBg->color = kit::kRaised;
    Text* fieldText =
        kit::MakeText(fieldNode, "Text", "", Vec2(0.5f), Vec2(0.f), Vec2(200.f, 48.f), 24);
    auto* field = fieldNode->AddComponent<InputField>();
    field->textComponent = Handle<Text>(fieldText);
    field->targetGraphic = Handle<Graphic>(fieldBg);
    field->characterLimit = int(CarNumber::MAX_PLATE_CHARS);
    field->onValueChanged.AddPersistentListener(c, "OnCarNumberChanged");
    field->onEndEdit.AddPersistentListener(c, "OnCarNumberSaved");
    garage.numberField = Handle<InputField>(field);

    Button* paint = kit::MakeButton(panel, "BtnPaint", "Paint", Vec2(0.f, 0.f), Vec2(14.f, 16.f),
                                    Vec2(150.f, 56.f));
    kit::Bind(paint, c, "OnStartPainting");
    garage.paintButtons.emplace_back(paint->node());

    kit::MakeButton(panel, "BtnParts", "Parts", Vec2(1.f, 0.f), Vec2(-14.f, 16.f),
                    Vec2(150.f, 56.f));

    // Drive: only for a car that may be driven. The look on the car is kept first.
    Node* available = kit::MakeRect(canvas, "AvailableCarButtons", Vec2(1.f, 0.f),
                                    Vec2(-20.f, 40.f), Vec2(340.f, 80.f));
    Button* drive =
        kit::MakeButton(available, "BtnDrive", "Drive", Vec2(0.5f), Vec2(0.f), Vec2(340.f, 80.f),
                        kit::ButtonStyle::Primary, InterfaceArt::ICON_FLAG);
    kit::Bind(drive, c, "OnApplyTuningState");
    kit::Bind(drive, c, "OnSelectLevelButtonClick");
    garage.availableCarButtons = Handle<Node>(available);

    Text* info = kit::MakeText(canvas, "DeviceInfo", "", Vec2(0.f, 1.f), Vec2(20.f, -150.f),
                               Vec2(420.f, 300.f), 14, kit::kMuted);
    info->alignment = TextAnchor::UpperLeft;
    info->raycastTarget = false;
    garage.updateText = Handle<Text>(info);

    garage.dialogShowVideo = Handle<Node>(VideoDialog(canvas, c));
    garage.dialogTimeRemain = Handle<Node>(TimeDialog(canvas, c));
    garage.dialogNoVideo = Handle<Node>(MessageDialog(
        canvas, c, "DialogNoVideo", "No video right now", "Please try again in a little while."));
    garage.dialogNoConnection =
        Handle<Node>(MessageDialog(canvas, c, "DialogNoConnection", "No connection",
                                   "Videos need the internet. Check your connection."));
    return canvas;
}

namespace {

constexpr int PART_CELLS = 4;
constexpr int SHOP_COLORS = 8;

// The shop's colour bar: the shown car's body colours, each with its lock badge. The locks
// change from dialogs and timers elsewhere, so it looks again twice a second while shown.
class ShopColorBar : public Behaviour<ShopColorBar> {
public:
    Handle<GarageController2> garage;
    std::vector<Handle<Image>> swatches;
    std::vector<Handle<Node>> badges;
    float every = 0.5f;

    void OnEnable() override { Refresh(); }
    void Update() override {
        wait -= Time::unscaledDeltaTime;
        if (wait > 0.f) return;
        Refresh();
    }
    void Refresh() {
        wait = every;
        GarageController2* g = garage.Get();
        CarTuningController* t = g ? g->tuningController.Get() : nullptr;
        for (size_t i = 0; i < swatches.size(); ++i) {
            Image* swatch = swatches[i].Get();
            if (!swatch) continue;
            const bool known = t && i < t->colors.size();
            swatch->node()->SetActive(known);
            if (!known) continue;
            const ColorState& c = t->colors[i];
            swatch->color = Color(c.color.r, c.color.g, c.color.b, 1.f);
            if (Node* badge = badges[i].Get()) badge->SetActive(!c.IsAvailable());
        }
    }

private:
    float wait = 0.f;
};

// Gives null both when the path leads nowhere and when the node there has no Button, so test the
// result before binding to it.
Button* ButtonAt(Node* canvas, const char* path) {
    Node* n = canvas->Find(path);
    return n ? n->GetComponent<Button>() : nullptr;
}

// "Tail lights" -> "TailLights": a name an input script can click.
std::string ButtonName(std::string_view label) {
    std::string name;
    bool up = true;
    for (char ch : label) {
        if (ch == ' ') {
            up = true;
            continue;
        }
        name += up ? char(std::toupper(static_cast<unsigned char>(ch))) : ch;
        up = false;
    }
    return name;
}

// A part cell: its first child is the lock badge (the shop shows and hides it), then the label.
Node* PartCell(Node* bar, int i, Node* controller) {
    Node* n = kit::MakeRect(bar, "Part" + std::to_string(i), Vec2(0.f, 1.f),
                            Vec2(float(i) * 79.f, 0.f), Vec2(74.f, 64.f));
    Image* bg = n->AddComponent<Image>();
    bg->sprite = kit::Art(InterfaceArt::BUTTON);
    bg->type = ImageType::Sliced;
    bg->border = InterfaceArt::BUTTON_BORDER;
    bg->pixelsPerUnitMultiplier = 2.f;
    bg->color = kit::kRaised;
    auto* b = n->AddComponent<Button>();
    b->targetGraphic = Handle<Graphic>(bg);
    kit::Bind(b, controller, "OnBtnPart", i);
    Image* lock =
        kit::MakeImage(n, "Lock", Vec2(1.f, 1.f), Vec2(4.f, 4.f), Vec2(24.f), kit::kPaper);
    lock->sprite = kit::Art(InterfaceArt::ICON_LOCK);
    lock->raycastTarget = false;
    Text* label =
        kit::MakeText(n, "Label", "", Vec2(0.5f), Vec2(0.f), Vec2(70.f, 60.f), 15, kit::kPaper);
    label->fontStyle = FontStyle::Bold;
    label->raycastTarget = false;
    // One line: "Splitter" and "Ducktail" read better a little wide than broken in two.
    label->horizontalOverflow = HorizontalWrapMode::Overflow;
    label->resizeTextForBestFit = true;
    label->resizeTextMinSize = 10;
    return n;
}

}  // namespace

void BuildPartsShop(Node* canvas, Node* c, GarageController2& garage) {
    Node* shop = kit::MakePanel(canvas, "PartsShop", Vec2(1.f, 1.f), Vec2(-20.f, -126.f),
                                Vec2(340.f, 470.f));
    Heading(shop, "Parts", -10.f, 26)->node()->GetComponent<RectTransform>()->sizeDelta =
        Vec2(300.f, 40.f);

    // Category cells: cell i opens category value i.
    Node* categories =
        kit::MakeRect(shop, "Categories", Vec2(0.f, 1.f), Vec2(14.f, -52.f), Vec2(312.f, 132.f));
    for (int i = 0; i <= int(CarPartCategories::Wheels); ++i) {
        const auto category = CarPartCategories(i);
        Button* b = kit::MakeButton(
            categories, "Category" + ButtonName(CategoryLabel(category)), CategoryLabel(category),
            Vec2(0.f, 1.f), Vec2(float(i % 3) * 105.f, -float(i / 3) * 44.f), Vec2(100.f, 40.f));
        if (Text* label = b->node()->GetComponentInChildren<Text>()) {
            label->fontSize = 17;
            label->resizeTextForBestFit = true;
            label->resizeTextMinSize = 11;
        }
        kit::Bind(b, c, "OnBtnCategory", i);
    }
    Node* partsBar =
        kit::MakeRect(shop, "PartsBar", Vec2(0.f, 1.f), Vec2(14.f, -192.f), Vec2(312.f, 64.f));
    for (int i = 0; i < PART_CELLS; ++i) PartCell(partsBar, i, c);

    // The colour bar: body colours as the colour panel has them, locks and all.
    Node* colorBar =
        kit::MakeRect(shop, "ColorBar", Vec2(0.f, 1.f), Vec2(14.f, -266.f), Vec2(312.f, 40.f));
    auto* bar = colorBar->AddComponent<ShopColorBar>();
    bar->garage = Handle<GarageController2>(&garage);

    Text* price = kit::MakeText(shop, "PartPrice", "", Vec2(0.f, 1.f), Vec2(14.f, -320.f),
                                Vec2(150.f, 56.f), 22, kit::kAccent);
    price->fontStyle = FontStyle::Bold;
    Button* buy =
        kit::MakeButton(shop, "BtnBuyPart", "Buy", Vec2(1.f, 1.f), Vec2(-14.f, -320.f),
                        Vec2(150.f, 56.f), kit::ButtonStyle::Primary, InterfaceArt::ICON_COIN);
    kit::Bind(buy, c, "PlayerBuyPart");
    Text* installed = kit::MakeText(shop, "PartInstalled", "Installed", Vec2(1.f, 1.f),
                                    Vec2(-14.f, -320.f), Vec2(150.f, 56.f), 22, kit::kMuted);
    Text* message = kit::MakeText(shop, "ShopMessage", "", Vec2(0.5f, 1.f), Vec2(0.f, -380.f),
                                  Vec2(310.f, 24.f), 16, kit::kMuted);

    Button* done = kit::MakeButton(shop, "BtnPartsDone", "Done", Vec2(0.5f, 0.f), Vec2(0.f, 16.f),
                                   Vec2(310.f, 56.f));
    kit::Bind(done, c, "RevertPreview");
    kit::Bind(done, c, "SaveConfig");
    // The shop takes the colour panel's place while open.
    Node* colours = canvas->Find("CustomizePanel");
    done->onClick.AddListener([s = Handle<Node>(shop), p = Handle<Node>(colours)] {
        if (Node* n = s.Get()) n->SetActive(false);
        if (Node* n = p.Get()) n->SetActive(true);
    });
    if (Button* open = ButtonAt(canvas, "CustomizePanel/BtnParts"))
        open->onClick.AddListener([s = Handle<Node>(shop), p = Handle<Node>(colours)] {
            if (Node* n = p.Get()) n->SetActive(false);
            if (Node* n = s.Get()) n->SetActive(true);
        });
    shop->AddComponent<BackButton>()->button = Handle<Button>(done);

    // Money in the header, beside the title.
    Image* coin = kit::MakeImage(canvas, "MoneyIcon", Vec2(1.f, 1.f), Vec2(-136.f, -44.f),
                                 Vec2(36.f), kit::kAccent);
    coin->sprite = kit::Art(InterfaceArt::ICON_COIN);
    Text* money = kit::MakeText(canvas, "MoneyText", "0", Vec2(1.f, 1.f), Vec2(-24.f, -40.f),
                                Vec2(100.f, 44.f), 30);
    money->alignment = TextAnchor::MiddleRight;
    money->fontStyle = FontStyle::Bold;

    Node* noMoney = MessageDialog(canvas, c, "DialogNoMoney", "Not enough money",
                                  "Earn more on the road, then come back for it.");

    auto* wallet = c->AddComponent<PlayerMoney>();
    auto* gui = c->AddComponent<GarageGUIController>();
    gui->partPriceLbl = Handle<Node>(price->node());
    gui->partBuyBtn = Handle<Node>(buy->node());
    gui->partInstalledLbl = Handle<Node>(installed->node());
    gui->moneyTxt = Handle<Text>(money);
    gui->message = Handle<Text>(message);
    gui->dialogNoMoney = Handle<Node>(noMoney);
    gui->prefacePrice = "";

    auto* shopCtrl = c->AddComponent<TuningController>();
    shopCtrl->categoriesPanel = Handle<Node>(categories);
    shopCtrl->partsPanel = Handle<Node>(partsBar);
    shopCtrl->isGarage = true;
    shopCtrl->wallet = Handle<PlayerMoney>(wallet);
    shopCtrl->garageGuiCtrl = Handle<GarageGUIController>(gui);
    shopCtrl->colorNormal = kit::kRaised;
    shopCtrl->colorSelectedLocked = kit::kAccent;
    shopCtrl->colorSelectedUnlocked = Color(0.25f, 0.5f, 1.f, 1.f);
    // A tap on the colour bar is a tap on the garage's body colour button.
    auto choose = [g = Handle<GarageController2>(&garage), b = Handle<ShopColorBar>(bar)](int i) {
        GarageController2* gc = g.Get();
        if (!gc) return;
        // The garage's colour buttons must hold body colours for the click to mean one.
        if (gc->paintType != PaintType::CHASIS) gc->OnStartChasisPaint();
        gc->OnColorButtonClick(i);
        if (ShopColorBar* cb = b.Get()) cb->Refresh();
    };
    for (int i = 0; i < SHOP_COLORS; ++i) {
        Node* cell = kit::MakeRect(colorBar, "ShopColor" + std::to_string(i), Vec2(0.f, 0.5f),
                                   Vec2(4.f + float(i) * 39.f, 0.f), Vec2(34.f));
        Image* swatch = cell->AddComponent<Image>();
        swatch->sprite = kit::Art(InterfaceArt::CIRCLE);
        auto* button = cell->AddComponent<Button>();
        button->targetGraphic = Handle<Graphic>(swatch);
        button->onClick.AddListener([choose, i] { choose(i); });
        Image* lock =
            kit::MakeImage(cell, "Lock", Vec2(1.f, 1.f), Vec2(4.f, 4.f), Vec2(16.f), kit::kPaper);
        lock->sprite = kit::Art(InterfaceArt::ICON_LOCK);
        lock->raycastTarget = false;
        bar->swatches.emplace_back(swatch);
        bar->badges.emplace_back(lock->node());
    }
    // Whichever bar chose it, a body colour the garage really put on the car (not a locked
    // one it only previews) is the shop's colour.
    garage.onBodyColorApplied.AddListener([t = Handle<TuningController>(shopCtrl)](int i) {
        if (TuningController* tc = t.Get()) tc->OnBtnColor(i);
    });
    shop->SetActive(false);
    // Leaving the garage keeps the installed parts, never an unbought preview.
    for (const char* way : {"AvailableCarButtons/BtnDrive", "BtnBack"})
        if (Button* b = ButtonAt(canvas, way)) kit::Bind(b, c, "SaveConfigByExit");

    auto showMoney = [g = Handle<GarageGUIController>(gui), w = Handle<PlayerMoney>(wallet)] {
        if (g && w) g.Get()->ShowMoney(std::to_string(w.Get()->GetMoney()));
    };
    shopCtrl->onPartBought.AddListener([showMoney, g = Handle<GarageGUIController>(gui),
                                        w = Handle<PlayerMoney>(wallet)](int, int) {
        if (g && w) g.Get()->ShowMoney(std::to_string(w.Get()->GetMoney()), kit::kAccent);
    });
    shopCtrl->onNotEnoughMoney.AddListener([d = Handle<Node>(noMoney)](int) {
        if (Node* n = d.Get()) n->SetActive(true);
    });
    // Each car shown gets its parts; a car that cannot be driven yet shows no shop.
    garage.onCarShown.AddListener([showMoney, g = Handle<GarageController2>(&garage),
                                   parts = Handle<Node>(canvas->Find("CustomizePanel/BtnParts")),
                                   t = Handle<TuningController>(shopCtrl),
                                   w = Handle<PlayerMoney>(wallet)] {
        GarageController2* gc = g.Get();
        Node* car = gc ? gc->currentCar.Get() : nullptr;
        if (!car || !t) return;
        if (PlayerMoney* m = w.Get()) m->LoadMoney();
        showMoney();
        auto* locked = car->GetComponent<CarLocked>();
        const bool wasLocked = locked && locked->carLocked;
        if (locked)
            locked->carLocked = !(gc->availableCarButtons && gc->availableCarButtons->activeSelf());
        // The same car again (a colour applied refreshes the view): the shop stays where the
        // player is, unless the car just opened.
        TuningController* tc = t.Get();
        if (tc->currentCar.Get() != car || !tc->initComplete ||
            (locked && wasLocked != locked->carLocked))
            tc->SetCurrentCarGarage(car);
        if (Node* btn = parts.Get())
            btn->SetActive(car->GetComponent<CarLocked>() &&
                           !car->GetComponent<CarLocked>()->carLocked);
    });
}

void AddGarageThumbs(Node* canvas, GarageController2& garage) {
    Node* layer = canvas->Find("Thumbs");
    auto* thumbs = canvas->AddComponent<InteractiveCanvas>();
    thumbs->container = Handle<Node>(layer);
    thumbs->minSeparation = 46.f;  // most of a marker's width (58)

    auto element = Node::CreateTemplate("ThumbButton");
    element->layer = 5;
    element->AddComponent<RectTransform>()->Place(Vec2(0.f), Vec2(0.f), Vec2(58.f));
    Image* ring = element->AddComponent<Image>();
    ring->sprite = kit::Art(InterfaceArt::CIRCLE);
    ring->color = kit::kAccent;
    element->AddComponent<Button>()->targetGraphic = Handle<Graphic>(ring);
    element->AddComponent<InteractiveThumbButton>()->image = Handle<Image>(ring);
    Node* dot = Node::Create("Dot", element.get());
    dot->layer = 5;
    dot->AddComponent<RectTransform>()->Place(Vec2(0.5f), Vec2(0.f), Vec2(22.f));
    Image* inner = dot->AddComponent<Image>();
    inner->sprite = kit::Art(InterfaceArt::CIRCLE);
    inner->color = kit::kInk;
    inner->raycastTarget = false;
    thumbs->defaultThumbTemplate = element;

    // The thumb reach (a PlayerBehaviour) shows the shown car's thumbs on the viewer's side;
    // the other cars' elements go with their car.
    garage.onCarShown.AddListener(
        [g = Handle<GarageController2>(&garage), t = Handle<InteractiveCanvas>(thumbs)] {
            GarageController2* gc = g.Get();
            InteractiveCanvas* ic = t.Get();
            if (!gc || !ic) return;
            Node* shown = gc->currentCar.Get();
            for (const auto& child : gc->carContainer->Children())
                if (child.get() != shown)
                    for (InteractiveThumb* thumb :
                         child->GetComponentsInChildren<InteractiveThumb>(true))
                        thumb->Hide();
            ic->SetInteractiveUIVisible(true);
        });
}

void AddGarageSocial(Node* canvas, Node* c) {
    // Header buttons beside the back button.
    Button* rate = kit::MakeIconButton(canvas, "BtnRate", InterfaceArt::ICON_RATE, "Rate",
                                       Vec2(0.f, 1.f), Vec2(170.f, -62.f), 72.f);
    Button* share = kit::MakeIconButton(canvas, "BtnShare", InterfaceArt::ICON_SOCIAL_A, "Share",
                                        Vec2(0.f, 1.f), Vec2(270.f, -62.f), 72.f);
    kit::Bind(share, c, "Share");
    // Under the header buttons, left of the colour panel however long the folder's path is.
    Text* shared = kit::MakeText(canvas, "ShareStatus", "", Vec2(0.f, 1.f), Vec2(24.f, -170.f),
                                 Vec2(876.f, 26.f), 18, kit::kAccent);
    shared->alignment = TextAnchor::MiddleLeft;
    shared->resizeTextForBestFit = true;
    shared->resizeTextMinSize = 11;
    shared->raycastTarget = false;
    c->AddComponent<ScreenshotShare>()->status = Handle<Text>(shared);

    Node* modal = kit::MakeModal(canvas, "RatePrompt");
    auto* group = modal->AddComponent<GUIGroup>();
    group->fadeDuration = 0.15f;
    Node* panel = kit::MakePanel(modal, "Panel", Vec2(0.5f), Vec2(0.f), Vec2(620.f, 340.f));
    Heading(panel, "Enjoying Vorn?", -42.f);
    Node* stars = kit::MakeRect(panel, "Stars", Vec2(0.5f), Vec2(0.f, 20.f), Vec2(400.f, 72.f));
    auto* bar = stars->AddComponent<RatingBar>();
    for (int i = 0; i < 5; ++i) {
        Node* star = kit::MakeRect(stars, "Star" + std::to_string(i + 1), Vec2(0.f, 0.5f),
                                   Vec2(float(i) * 82.f, 0.f), Vec2(72.f));
        Image* off = star->AddComponent<Image>();
        off->sprite = kit::Art(InterfaceArt::ICON_RATE);
        off->color = kit::kRaised;
        Image* on = kit::MakeImage(star, "On", Vec2(0.5f), Vec2(0.f), Vec2(72.f), kit::kAccent);
        on->sprite = kit::Art(InterfaceArt::ICON_RATE);
        on->raycastTarget = false;
        auto* toggle = star->AddComponent<Toggle>();
        toggle->isOn = false;
        toggle->targetGraphic = Handle<Graphic>(off);
        toggle->graphic = Handle<Graphic>(on);
    }
    Button* mail =
        kit::MakeButton(panel, "BtnMailUs", "Tell us why", Vec2(0.5f, 0.f), Vec2(-150.f, 34.f),
                        Vec2(260.f, 64.f), kit::ButtonStyle::Primary);
    Button* store =
        kit::MakeButton(panel, "BtnRateInStore", "Rate in store", Vec2(0.5f, 0.f),
                        Vec2(-150.f, 34.f), Vec2(260.f, 64.f), kit::ButtonStyle::Primary);
    Button* later = kit::MakeButton(panel, "BtnRateLater", "Later", Vec2(0.5f, 0.f),
                                    Vec2(150.f, 34.f), Vec2(260.f, 64.f));
    auto* rater = modal->AddComponent<AppRater>();
    rater->mainUI = Handle<GUIGroup>(group);
    rater->emailButton = Handle<Node>(mail->node());
    rater->rateButton = Handle<Node>(store->node());
    kit::Bind(mail, modal, "SendEmail");
    kit::Bind(store, modal, "OpenMarketPage");
    for (Button* b : {mail, store, later}) kit::Bind(b, modal, "Hide");
    bar->onRatingChanged.AddListener([r = Handle<AppRater>(rater)](int rating) {
        if (AppRater* a = r.Get()) a->OnRatingChanged(rating);
    });
    modal->AddComponent<BackButton>()->button = Handle<Button>(later);
    // A bound operation never reaches the prompt while it is hidden; the rater is called
    // directly.
    rate->onClick.AddListener([r = Handle<AppRater>(rater)] {
        if (AppRater* a = r.Get()) a->Show();
    });
    modal->SetActive(false);

    // The sedan's daily colour: a day after the first visit it opens by itself.
    Text* daily = kit::MakeText(canvas, "DailyBonusText", "", Vec2(0.5f, 1.f), Vec2(0.f, -126.f),
                                Vec2(600.f, 26.f), 18, kit::kMuted);
    daily->raycastTarget = false;
    auto* bonus = c->AddComponent<DailyBonus>();
    bonus->carNum = 0;
    bonus->colorNum = 7;
    bonus->timer = Handle<Text>(daily);
    auto open = [b = Handle<DailyBonus>(bonus), g = Handle<Node>(c)] {
        DailyBonus* db = b.Get();
        auto* gc = g ? g->GetComponent<GarageController2>() : nullptr;
        if (db && gc && db->reached() && gc->currentCarIndex == db->carNum)
            gc->OpenedTimeColor(db->colorNum);
    };
    bonus->onReached.AddListener([open](int) { open(); });
    // The countdown names no car: it shows only beside the car whose colour it is.
    auto showTimer = [b = Handle<DailyBonus>(bonus), g = Handle<Node>(c),
                      t = Handle<Node>(daily->node())] {
        DailyBonus* db = b.Get();
        auto* gc = g ? g->GetComponent<GarageController2>() : nullptr;
        if (Node* n = t.Get()) n->SetActive(db && gc && gc->currentCarIndex == db->carNum);
    };
    if (auto* gc = c->GetComponent<GarageController2>()) {
        gc->onCarShown.AddListener(open);
        gc->onCarShown.AddListener(showTimer);
    }
}

}  // namespace vorn
