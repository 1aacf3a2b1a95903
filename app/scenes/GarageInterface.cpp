#include "app/scenes/GarageInterface.h"

#include <string>

#include "app/SceneKit.h"
#include "content/art/InterfaceArt.h"
#include "core/BackButton.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "garage/ColorButton.h"
#include "garage/DialogHolder.h"
#include "garage/GarageController2.h"

namespace vorn {

using art::InterfaceArt;

namespace {

constexpr int COLOR_SLOTS = 8;

Text* Heading(Node* panel, const char* text, float y, int size = 30) {
    Text* t =
        kit::MakeText(panel, "Title", text, Vec2(0.5f, 1.f), Vec2(0.f, y), Vec2(560.f, 46.f), size);
    t->fontStyle = FontStyle::Bold;
    return t;
}

// Hides the dialog when its button is pressed (after the button's bound calls).
void Closes(Button* button, Node* dialog) {
    button->onClick.AddListener([d = Handle<Node>(dialog)] {
        if (Node* n = d.Get()) n->SetActive(false);
    });
}

// A dialog with a message and one button that drops the previewed colour and closes it.
Node* MessageDialog(Node* canvas, Node* controller, const char* name, const char* title,
                    const char* message) {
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
    auto* holder = modal->AddComponent<DialogHolder>();
    holder->image = Handle<Image>(Swatch(panel, 40.f));
    kit::MakeText(panel, "Message", "Watch a short video to unlock it.", Vec2(0.5f),
                  Vec2(0.f, -40.f), Vec2(520.f, 40.f), 22, kit::kMuted);
    Button* watch =
        kit::MakeButton(panel, "BtnWatchVideo", "Watch", Vec2(0.5f, 0.f), Vec2(-125.f, 34.f),
                        Vec2(220.f, 64.f), kit::ButtonStyle::Primary, InterfaceArt::ICON_PLAY);
    kit::Bind(watch, modal, "OnPositiveButtonClick");
    Closes(watch, modal);
    Button* close = kit::MakeButton(panel, "BtnCloseVideo", "Not now", Vec2(0.5f, 0.f),
                                    Vec2(125.f, 34.f), Vec2(220.f, 64.f));
    kit::Bind(close, controller, "OnCloseDialog");
    Closes(close, modal);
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
    lock->raycastTarget = false;
    Text* time = kit::MakeText(n, "Time", "", Vec2(0.5f, 0.f), Vec2(0.f, -20.f), Vec2(90.f, 20.f),
                               14, kit::kMuted);
    time->raycastTarget = false;
    time->horizontalOverflow = HorizontalWrapMode::Overflow;
    slot->button = Handle<Button>(button);
    slot->image = Handle<Image>(swatch);
    slot->lockObject = Handle<Node>(lock->node());
    slot->timeText = Handle<Text>(time);
    return slot;
}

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
    field->onValueChanged.AddPersistentListener(c, "OnCarNumberChanged");
    field->onEndEdit.AddPersistentListener(c, "OnCarNumberSaved");
    garage.numberField = Handle<InputField>(field);

    Button* paint = kit::MakeButton(panel, "BtnPaint", "Paint", Vec2(0.5f, 0.f), Vec2(0.f, 16.f),
                                    Vec2(310.f, 56.f));
    kit::Bind(paint, c, "OnStartPainting");
    garage.paintButtons.emplace_back(paint->node());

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

}  // namespace vorn
