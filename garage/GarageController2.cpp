#include "garage/GarageController2.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/CarState.h"
#include "core/CarStateHolder.h"
#include "core/Constants.h"
#include "core/ContentSettings.h"
#include "core/PlayerInfo.h"
#include "core/SceneLoader.h"
#include "core/Ticks.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "garage/CarShowcase.h"
#include "garage/CarTuningController.h"
#include "garage/DialogHolder.h"
#include "garage/PaintHost.h"
#include "garage/PaintObject.h"
#include "monetisation/AdsManagerV2.h"
#include "platform/analytics/Analytics.h"
#include "platform/browser/Browser.h"
#include "platform/net/ConnectivityProbe.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {
namespace {

// An unset or dead handle is skipped, so callers need no check of their own.
void SetShown(const Handle<Node>& h, bool shown) {
    if (Node* n = h.Get()) n->SetActive(shown);
}

// False as well when the node itself is on but a parent is hidden.
bool Shown(const Handle<Node>& h) {
    Node* n = h.Get();
    return n && n->activeInHierarchy();
}

void SetText(const Handle<Text>& h, std::string text) {
    if (Text* t = h.Get()) t->text = std::move(text);
}

// Remaining times never show below zero: a lock that ran out reads 0:00:00 until the next pass.
int64_t NonNegative(int64_t t) {
    return std::max<int64_t>(t, 0);
}

// An entry without a sprite changes only the tint; the image keeps the sprite it has.
void ShowSwatch(Image* image, const ColorState& cc) {
    if (!image) return;
    if (cc.sprite) image->sprite = cc.sprite;
    image->color = cc.color;
}

}  // namespace

// Hours are neither padded nor wrapped into days: 1 h 5 min 9 s gives 1:05:09 and 26 h gives
// 26:00:00.
std::string GarageController2::CarCountdownText(int64_t ticks) {
    const int64_t t = NonNegative(ticks);
    return fmt::format("Time to unlock\n{}:{:02}:{:02}", t / DateTime::TicksPerHour,
                       (t % DateTime::TicksPerHour) / DateTime::TicksPerMinute,
                       (t % DateTime::TicksPerMinute) / DateTime::TicksPerSecond);
}

// Pads the hours too, so 1 h 5 min 9 s reads 01:05:09.
std::string GarageController2::HoursMinutesSeconds(int64_t ticks) {
    const int64_t t = NonNegative(ticks);
    return fmt::format("{:02}:{:02}:{:02}", t / DateTime::TicksPerHour,
                       (t % DateTime::TicksPerHour) / DateTime::TicksPerMinute,
                       (t % DateTime::TicksPerMinute) / DateTime::TicksPerSecond);
}

// Minutes carry the hours: 75 min 9 s reads 75:09.
std::string GarageController2::MinutesSeconds(int64_t ticks) {
    const int64_t t = NonNegative(ticks);
    return fmt::format("{:02}:{:02}", t / DateTime::TicksPerMinute,
                       (t % DateTime::TicksPerMinute) / DateTime::TicksPerSecond);
}

std::string GarageController2::DeviceInfoText(const DeviceFacts& f) {
    auto b = [](bool v) { return v ? "True" : "False"; };
    std::string text = fmt::format(
        "type: {0}\nversion: {1}\nRenderTextures support: {2}\nMulti thread: {3}\nShader level: "
        "{4}\nCopy textures: {5}\nRender target count: {6}\nShadows: {7}\nDrawcall instancing: "
        "{8}\nGraphics device vendor: {9}",
        f.type, f.version, b(f.renderTextures), b(f.multiThreaded), f.shaderLevel, f.copyTextures,
        f.renderTargets, b(f.shadows), b(f.instancing), f.vendor);
    text += fmt::format("\nRenderer: {}\nResolution: {}x{}", f.renderer, f.width, f.height);
    if (!f.quality.empty()) text += "\nQuality: " + f.quality;
    if (!f.build.empty()) text += "\nBuild: " + f.build;
    return text;
}

void GarageController2::OnEnable() {
    // The callback captures a bare this, so the subscription must not outlast the component's
    // enabled time; OnDisable resets it.
    rewardFail = AdsManagerV2::onRewardWatchFail.Subscribe([this] { OnRewardFailed(); });
}

void GarageController2::OnDisable() {
    rewardFail.Reset();
}

void GarageController2::Start() {
    contentSettings = ContentSettings::Instance();
    buttons.clear();
    if (Node* container = colorButtons.Get())
        for (int i = 0; i < container->childCount(); ++i)
            if (auto* b = container->GetChild(i)->GetComponent<ColorButton>())
                buttons.emplace_back(b);
    LoadCars();
    if (Node* n = dialogTimeRemain.Get()) timedDialog = n->GetComponent<TimeDialogHolder>();
    if (Node* n = dialogShowVideo.Get()) videoDialog = n->GetComponent<DialogHolder>();
    // A video that could not even start fails like one that broke off: the same dialogs tell why.
    if (DialogHolder* d = videoDialog.Get())
        d->onVideoUnavailable.AddListener([self = Handle<GarageController2>(this)] {
            if (GarageController2* g = self.Get()) g->OnRewardFailed();
        });
    // The menu stores the first launch; a store that never saw it (the garage opened first)
    // starts the waiting times now rather than treating them as long over.
    if (PlayerInfo::FirstLaunchDate() == 0) PlayerInfo::SetFirstLaunchDate(DateTime::UtcNowTicks());
    firstLaunchDate = PlayerInfo::FirstLaunchDate();

    currentCarIndex = 0;
    if (contentSettings && !contentSettings->cars.empty()) {
        const auto& cars = contentSettings->cars;
        const std::string stored = PlayerInfo::CurrentCar().value_or("");
        auto it = std::find_if(cars.begin(), cars.end(),
                               [&](const auto& c) { return c && c->id == stored; });
        if (it == cars.end()) {
            it = cars.begin();
            PlayerInfo::SetCurrentCar((*it)->id);
        }
        currentCarIndex = int(it - cars.begin());
    } else {
        Log::Error("GarageController2: the catalogue has no car to show");
    }
    UpdateCurrentCar();

    SetShown(mainCanvas, true);
    SetShown(paintCanvas, false);
    painting = false;

    const DeviceFacts facts = deviceFacts ? deviceFacts() : DeviceFacts{};
    const bool bad = std::find(badGraphicDeviceTypes.begin(), badGraphicDeviceTypes.end(),
                               facts.type) != badGraphicDeviceTypes.end();
    for (auto& b : paintButtons) SetShown(b, !bad);
    SetText(updateText, showDebugInfo ? DeviceInfoText(facts) : "");
}

void GarageController2::LoadCars() {
    Node* container = carContainer.Get();
    if (!contentSettings || !container) return;
    const Vec3 base = container->position() + Vec3(0.f, standHeight, 0.f);
    for (const auto& car : contentSettings->cars) {
        Node* model =
            car ? car->InstantiateGarageModel(base, container->rotation(), container) : nullptr;
        if (!model) {
            // Keep child i = catalogue car i: an empty stand-in for a car without a model.
            model = Node::Create(car ? car->id : "missing", container);
        }
        // Models start hidden. UpdateCurrentCar shows the chosen one, and Next and Previous hide
        // the one being left.
        model->SetActive(false);
    }
}

// Gives null without a catalogue, for an index outside it and for an empty catalogue entry, so
// callers must test the result. The catalogue keeps ownership.
CarState* GarageController2::CurrentState() const {
    if (!contentSettings) return nullptr;
    if (currentCarIndex < 0 || currentCarIndex >= int(contentSettings->cars.size())) return nullptr;
    return contentSettings->cars[size_t(currentCarIndex)].get();
}

// The old car is hidden first, while currentCar still refers to it. The new id must be stored
// before UpdateCurrentCar, which reads it back from PlayerInfo to find the reward states and the
// car's texts.
void GarageController2::Next() {
    if (Node* shown = currentCar.Get()) shown->SetActive(false);
    ++currentCarIndex;
    if (CarState* s = CurrentState()) PlayerInfo::SetCurrentCar(s->id);
    UpdateCurrentCar();
}

void GarageController2::Previous() {
    if (Node* shown = currentCar.Get()) shown->SetActive(false);
    --currentCarIndex;
    if (CarState* s = CurrentState()) PlayerInfo::SetCurrentCar(s->id);
    UpdateCurrentCar();
}

// Splits the car's PaintObjects into two groups of which one is shown at a time: those with
// ignorePainting in the normal view, the others while painting. The search passes true to take in
// inactive nodes, since the group to be shown next is the one now hidden.
void GarageController2::ShowPaintSurfaces(bool paintingSurfaces) {
    Node* car = currentCar.Get();
    if (!car) return;
    for (PaintObject* p : car->GetComponentsInChildren<PaintObject>(true))
        p->node()->SetActive(paintingSurfaces ? !p->ignorePainting : p->ignorePainting);
}

// Rebuilds everything that depends on the car shown. It is called after a car change and also
// after a colour was applied or a preview dropped, so it must stand being run again for the same
// car. An index without a child leaves currentCar and tuningController null, and the steps that
// need them are skipped.
void GarageController2::UpdateCurrentCar() {
    Node* container = carContainer.Get();
    Node* car = nullptr;
    if (container && currentCarIndex >= 0 && currentCarIndex < container->childCount())
        car = container->GetChild(currentCarIndex);
    currentCar = Handle<Node>(car);
    if (car) car->SetActive(true);
    ShowPaintSurfaces(false);

    currentCarId = PlayerInfo::CurrentCar().value_or("");
    CarTuningController* tuning =
        car ? car->GetComponentInChildren<CarTuningController>() : nullptr;
    tuningController = Handle<CarTuningController>(tuning);
    if (tuning) {
        // The colours' reward state belongs to the car now shown; models were made before.
        for (int i = 0; i < int(tuning->colors.size()); ++i) tuning->colors[size_t(i)].Init(i);
        for (int i = 0; i < int(tuning->wheelColors.size()); ++i)
            tuning->wheelColors[size_t(i)].Init(i);
    }
    // Filled without notification, so that showing another car does not count as an edit of its
    // plate.
    if (InputField* field = numberField.Get())
        field->SetTextWithoutNotify(tuning ? tuning->Number : "");
    UpdateButtons();
    // Our colour panel stays open beside the car, so its swatches follow the car shown.
    UpdateColors(paintType);
    // Must come after UpdateButtons, whose Stop ends all routines: that call removes the refresh
    // of the previous car, and this line starts the one for the car now shown.
    StartRoutine(ColorRefresh());

    CarState* state = contentSettings ? contentSettings->FindCarById(currentCarId) : nullptr;
    if (state) {
        SetText(powerText, std::to_string(state->enginePower));
        // The speed is read from the game model, not from the garage model. The fraction is cut
        // off, so 212.9 shows as 212, and a car without a vehicle controller shows no speed.
        const VehicleController* vc =
            state->gameModel ? state->gameModel->GetComponentInChildren<VehicleController>(true)
                             : nullptr;
        SetText(maxSpeedText, vc ? std::to_string(int(vc->maxSpeed())) : "");
        std::string name = state->id;
        // Only the first letter changes. The cast is needed because toupper is undefined for
        // negative char values, which bytes outside ASCII can be.
        if (!name.empty()) name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
        SetText(carNameText, name);
    }
    if (car)
        if (Camera* cam = frameCamera.Get()) CarShowcase::FrameCar(*cam, *car, 1.15f);
    // Comes last, so listeners find the index, the handles and the texts already set for the new
    // car.
    onCarShown.Invoke();
}

// Ends the car countdown, the colour refresh and the connection check alike. The handles are
// cleared with them, so a later advert failure can start a new check.
void GarageController2::Stop() {
    StopAllRoutines();
    countdown = {};
    probe = {};
}

void GarageController2::UpdateButtons() {
    Node* container = carContainer.Get();
    const int count = container ? container->childCount() : 0;
    // With five children, index 4 hides btnNext and index 0 hides btnPrevious. Next and Previous
    // rely on this to stay within the list, as they move the index without a test of their own.
    SetShown(btnNext, currentCarIndex < count - 1);
    SetShown(btnPrevious, currentCarIndex > 0);

    Node* car = currentCar.Get();
    CarStateHolder* holder = car ? car->GetComponentInChildren<CarStateHolder>(true) : nullptr;
    std::shared_ptr<const CarState> state = holder ? holder->state : nullptr;
    // A car without a holder or state counts as locked. An admin gets the available buttons for it
    // all the same.
    const bool available = state && state->Available();
    const bool admin = PlayerInfo::IsAdmin();
    SetShown(availableCarButtons, available || admin);
    SetShown(lockObject, !available && !admin);

    // Stopping first leaves at most one car countdown running, however often the buttons are
    // updated.
    Stop();
    if (!state || available || !state->unlockByTimeIgnoreLockType || admin)
        SetText(carLockTimerText, "");
    else
        countdown = StartRoutine(CarCountdown(state));

    // Set without notification, so that moving the slider to the car's own tint is not taken for a
    // player's change.
    if (Slider* slider = toneSlider.Get())
        if (CarTuningController* t = tuningController.Get())
            slider->SetValueWithoutNotify(t->ToneValue);
}

Routine GarageController2::CarCountdown(std::shared_ptr<const CarState> state) {
    while (true) {
        if (state->Available() && state->unlockByTimeIgnoreLockType) {
            // Shown again as a car that opened: its drive and shop controls, and the colour
            // locks keep counting (a colour's wait may end with the car's).
            UpdateCurrentCar();
            co_return;
        }
        const int64_t t =
            AddTicks(firstLaunchDate, TicksOf(state->unlockHours, DateTime::TicksPerHour)) -
            DateTime::UtcNowTicks();
        SetText(carLockTimerText, CarCountdownText(t));
        co_await WaitSeconds(3.f * std::max(Time::deltaTime, 1e-3f));
    }
}

// Pairs slot i with entry i of the chosen list. With 12 slots and 8 colours, slots 8 to 11 are
// hidden and cleared; entries beyond the last slot are not shown. The type is remembered so that
// UpdateCurrentCar can reopen the same list for another car.
void GarageController2::UpdateColors(PaintType type) {
    paintType = type;
    CarTuningController* t = tuningController.Get();
    std::vector<ColorState>* list =
        t ? (type == PaintType::WHEEL ? &t->wheelColors : &t->colors) : nullptr;
    const bool admin = PlayerInfo::IsAdmin();
    for (int i = 0; i < int(buttons.size()); ++i) {
        ColorButton* slot = buttons[size_t(i)].Get();
        if (!slot) continue;
        Button* button = slot->button.Get();
        if (!list || i >= int(list->size())) {
            if (button) button->node()->SetActive(false);
            slot->ClearColorEntity();
            continue;
        }
        if (button) button->node()->SetActive(true);
        ColorState& cc = (*list)[size_t(i)];
        ShowSwatch(slot->image.Get(), cc);
        if (button) {
            // Slots are refilled for each car and after each unlock. Without this, listeners would
            // pile up and one click would also run those of earlier lists.
            button->onClick.RemoveAllListeners();
            // The listener lives in the button, so it holds a handle and does nothing once the
            // controller is gone.
            Handle<GarageController2> self(this);
            button->onClick.AddListener([self, type, i] {
                if (GarageController2* g = self.Get()) {
                    if (type == PaintType::WHEEL)
                        g->OnWheelColorButtonClick(i);
                    else
                        g->OnColorButtonClick(i);
                }
            });
        }
        // A rewarded advert colour, or any colour for an admin, has its lock removed in the entry
        // itself and not just in the icon, so IsAvailable agrees from here on.
        if ((cc.lockType == ColorLockType::ByAd && PlayerInfo::IsRewardRecieved(currentCarId, i)) ||
            admin) {
            cc.lockType = ColorLockType::None;
            slot->SetLocked(false);
        } else {
            // A first guess from the lock type alone. UpdateColorButtons below corrects it for the
            // visible slots, for example for a Timed colour that is still within its unlocked
            // minutes.
            slot->SetLocked(cc.lockType != ColorLockType::None);
        }
        // Has to be set before UpdateColorButtons, which reads the entry back from the slot.
        slot->SetColorEntity(t, type, i);
    }
    UpdateColorButtons();
}

// The meaning depends on the lock: for Timed it is how long the colour stays open, for ByTime how
// long it stays closed. A Timed colour with 30 minutes, paid for 10 minutes ago, gives 20 minutes.
// The index selects the stored reward time and matters only for Timed. The result turns negative
// once the time is over; the text methods clamp it.
int64_t GarageController2::GetRemainingTime(const ColorState* state, int index) const {
    if (!state) return 0;
    const int64_t now = DateTime::UtcNowTicks();
    switch (state->lockType) {
        case ColorLockType::Timed:
            return AddTicks(PlayerInfo::GetLastTimedRewardTime(currentCarId, index),
                            TicksOf(state->unlockedMinutes, DateTime::TicksPerMinute)) -
                   now;
        case ColorLockType::ByTime:
            return AddTicks(firstLaunchDate, TicksOf(state->lockHours, DateTime::TicksPerHour)) -
                   now;
        default:
            return 0;
    }
}

void GarageController2::UpdateColorButtons() {
    for (int i = 0; i < int(buttons.size()); ++i) {
        ColorButton* slot = buttons[size_t(i)].Get();
        if (!slot) continue;
        Button* button = slot->button.Get();
        // Slots without an entry were hidden by UpdateColors and drop out here, as do all of them
        // while their panel is hidden.
        if (!button || !button->node()->activeInHierarchy() || !button->enabled()) continue;
        ColorState* cc = slot->colorEntity();
        if (!cc) continue;
        const int64_t t = GetRemainingTime(cc, i);
        if (cc->IsAvailable()) {
            slot->SetLocked(false);
            // An open Timed colour shows the minutes it has left; other open colours show no time.
            SetText(slot->timeText, cc->lockType == ColorLockType::Timed ? MinutesSeconds(t) : "");
        } else {
            slot->SetLocked(true);
            SetText(slot->timeText,
                    cc->lockType == ColorLockType::ByTime ? HoursMinutesSeconds(t) : "");
        }
    }
    if (Shown(dialogTimeRemain)) UpdateTimeRemainDialog();
}

// Without a state the dialog stays on the entry it was last given, which is how the refresh
// routine updates an open dialog.
void GarageController2::UpdateTimeRemainDialog(ColorState* state) {
    TimeDialogHolder* dialog = timedDialog.Get();
    if (!dialog) return;
    if (state) dialog->colorState = state;
    if (!dialog->colorState) return;
    // Index 0 will do here because ClickColor opens this dialog for ByTime entries, whose time
    // does not depend on the index.
    const int64_t t = GetRemainingTime(dialog->colorState, 0);
    if (Image* image = dialog->image.Get()) image->color = dialog->colorState->color;
    SetText(dialog->timeRemainingText, HoursMinutesSeconds(t));
}

// Has no end of its own; it runs until Stop.
Routine GarageController2::ColorRefresh() {
    while (true) {
        UpdateColorButtons();
        co_await WaitSeconds(3.f * std::max(Time::deltaTime, 1e-3f));
    }
}

void GarageController2::OnColorButtonClick(int index) {
    ClickColor(PaintType::CHASIS, index);
}

void GarageController2::OnWheelColorButtonClick(int index) {
    ClickColor(PaintType::WHEEL, index);
}

void GarageController2::ClickColor(PaintType type, int index) {
    SetShown(dialogTimeRemain, false);
    SetShown(dialogNoConnection, false);
    SetShown(dialogNoVideo, false);
    if (index < 0 || index >= int(buttons.size()) || !buttons[size_t(index)]) return;
    ColorState* cc = buttons[size_t(index)]->colorEntity();
    CarTuningController* t = tuningController.Get();
    if (!cc || !t) return;
    if (type == PaintType::WHEEL)
        t->SetWheelColor(index);
    else
        t->SetCarColor(index);
    if (cc->IsAvailable()) {
        t->Apply();
        UpdateCurrentCar();
        if (type == PaintType::CHASIS) onBodyColorApplied.Invoke(index);
        return;
    }
    switch (cc->lockType) {
        case ColorLockType::ByAd:
        case ColorLockType::Timed: {
            DialogHolder* dialog = videoDialog.Get();
            if (!dialog) break;
            ShowSwatch(dialog->image.Get(), *cc);
            Handle<GarageController2> self(this);
            Handle<CarTuningController> tuning(t);
            dialog->Show([self, tuning, type, index] {
                GarageController2* g = self.Get();
                CarTuningController* tc = tuning.Get();
                if (!g || !tc) return;
                auto& list = type == PaintType::WHEEL ? tc->wheelColors : tc->colors;
                if (index >= int(list.size())) return;
                ColorState& paid = list[size_t(index)];
                paid.MakeAvailable();
                if (type == PaintType::WHEEL)
                    tc->SetWheelColor(index);
                else
                    tc->SetCarColor(index);
                tc->Apply();
                g->UpdateColors(type);
                if (type == PaintType::CHASIS) {
                    Analytics::Report("Unlock car color",
                                      {{"material", paid.material ? paid.material->name : ""}});
                    g->onBodyColorApplied.Invoke(index);
                }
            });
            break;
        }
        case ColorLockType::ByTime:
            SetShown(dialogTimeRemain, true);
            UpdateTimeRemainDialog(cc);
            break;
        default:
            break;
    }
}

void GarageController2::SetToneValue(float value) {
    if (CarTuningController* t = tuningController.Get()) t->SetTone(value);
}

void GarageController2::OnCarNumberChanged(const std::string& text) {
    if (CarTuningController* t = tuningController.Get()) t->SetNumber(text);
}

// The text is not needed: OnCarNumberChanged has already handed it to the tuning controller, so
// what is left is to apply it.
void GarageController2::OnCarNumberSaved(const std::string&) {
    ApplyLook();
}

void GarageController2::OnApplyTuningState() {
    ApplyLook();
}

void GarageController2::ApplyLook() {
    CarTuningController* t = tuningController.Get();
    if (!t) return;
    // A locked colour may be previewed, never stored: keeping the plate or the tint must not
    // hand it out for free.
    auto locked = [](const std::vector<ColorState>& list, int i) {
        // An index outside the list, such as -1, does not count as locked and is left alone.
        return i >= 0 && i < int(list.size()) && !list[size_t(i)].IsAvailable();
    };
    // If locked colour 5 is being previewed and lastColorIndex is 2, the car goes back to 2 before
    // Apply runs. Body and wheels are tested separately, so one can fall back while the other is
    // kept.
    if (locked(t->colors, t->ColorIndex)) t->SetCarColor(t->lastColorIndex);
    if (locked(t->wheelColors, t->WheelColor)) t->SetWheelColor(t->lastWheelColor);
    t->Apply();
}

// Reset has to come first, because UpdateCurrentCar copies the plate and the tint from the tuning
// controller into the screen.
void GarageController2::OnCloseDialog() {
    if (CarTuningController* t = tuningController.Get()) t->Reset();
    UpdateCurrentCar();
}

void GarageController2::OnApplyWatchingRewardVideo() {
    if (AdsManagerV2* ads = AdsManagerV2::Instance()) ads->ShowRewardedVideo(AdsType::USE_ORDER);
}

void GarageController2::OnOpenPaintMenu() {
    StartRoutine(ColorRefresh());
}

void GarageController2::OnStartChasisPaint() {
    UpdateColors(PaintType::CHASIS);
    StartRoutine(ColorRefresh());
}

void GarageController2::OnStartWheelPaint() {
    UpdateColors(PaintType::WHEEL);
    StartRoutine(ColorRefresh());
}

// colorNum counts within the list the slots now show, body or wheels. A slot that has no entry
// still loses its lock icon.
void GarageController2::OpenedTimeColor(int colorNum) {
    if (colorNum < 0 || colorNum >= int(buttons.size())) return;
    if (ColorButton* slot = buttons[size_t(colorNum)].Get()) {
        slot->SetLocked(false);
        if (ColorState* cc = slot->colorEntity()) cc->lockType = ColorLockType::None;
    }
    SetShown(dialogTimeRemain, false);
}

// Shown without a callback, which also drops the one left by an earlier colour click.
void GarageController2::ShowVideoDialog() {
    if (DialogHolder* d = videoDialog.Get()) d->Show();
}

void GarageController2::ShowTimeRemainDialog() {
    SetShown(dialogTimeRemain, true);
    UpdateTimeRemainDialog();
}

// The surfaces are switched before the painter gets its target, so it receives the car with its
// paintable parts already on.
void GarageController2::OnStartPainting() {
    SetShown(mainCanvas, false);
    SetShown(paintCanvas, true);
    painting = true;
    ShowPaintSurfaces(true);
    if (painter) painter->SetTarget(currentCar.Get());
}

void GarageController2::OnFinishPainting() {
    SetShown(mainCanvas, true);
    SetShown(paintCanvas, false);
    painting = false;
    if (CarTuningController* t = tuningController.Get()) t->Reset();
    ShowPaintSurfaces(false);
    if (painter) painter->SetTarget(nullptr);
    Stop();
}

// The decals must be read and applied before OnFinishPainting, because that calls Reset on the
// same tuning controller. OnCleanPainting keeps the same order.
void GarageController2::OnApplyPainting() {
    if (CarTuningController* t = tuningController.Get()) {
        t->ReadDecalState();
        t->Apply();
    }
    OnFinishPainting();
}

void GarageController2::OnCleanPainting() {
    if (CarTuningController* t = tuningController.Get()) {
        t->ClearDecals();
        t->Apply();
    }
    OnFinishPainting();
}

void GarageController2::OnSelectLevelButtonClick() {
    SceneLoader::LoadScene(VornScene::SELECT_LEVEL, true, true);
}

void GarageController2::OnBtnExit() {
    SceneManager::LoadScene(Constants::MENU_SCENE);
}

void GarageController2::OnRateButtonClick() {
    Browser::OpenURL(AdsManagerV2::Settings().AppMarketURL());
}

void GarageController2::OnRewardFailed() {
    if (!IsRunning()) return;
    // Further failures during a running check are dropped, so one check leads to one message.
    if (probe.IsRunning()) return;
    probe = StartRoutine(ConnectionCheck());
}

// Tells a missing video from a missing connection: if the address answers, the fault lies with the
// video, otherwise with the network. With no address set, nothing can be tested and the video
// message is shown at once. The probe is polled once a frame, so the garage keeps running
// meanwhile.
Routine GarageController2::ConnectionCheck() {
    if (connectionCheckAddress.empty()) {
        SetShown(dialogNoVideo, true);
        co_return;
    }
    ConnectivityProbe check(connectionCheckAddress, connectionCheckSeconds);
    ConnectivityProbe::Result result;
    while ((result = check.Poll(Time::realtimeSinceStartup())) ==
           ConnectivityProbe::Result::Pending)
        co_await NextFrame();
    SetShown(result == ConnectivityProbe::Result::Reachable ? dialogNoVideo : dialogNoConnection,
             true);
}

// The names are plain strings, so renaming a method does not change them. The table is built on
// the first call and shared by later ones.
const OperationTable& GarageController2::Operations() {
    using G = GarageController2;
    static const OperationTable table{
        Bind("Next", &G::Next),
        Bind("Previous", &G::Previous),
        Bind<int>("OnColorButtonClick", &G::OnColorButtonClick),
        Bind<int>("OnWheelColorButtonClick", &G::OnWheelColorButtonClick),
        Bind<float>("SetToneValue", &G::SetToneValue),
        Bind<const std::string&>("OnCarNumberChanged", &G::OnCarNumberChanged),
        Bind<const std::string&>("OnCarNumberSaved", &G::OnCarNumberSaved),
        Bind("OnApplyTuningState", &G::OnApplyTuningState),
        Bind("OnCloseDialog", &G::OnCloseDialog),
        Bind("OnApplyWatchingRewardVideo", &G::OnApplyWatchingRewardVideo),
        Bind("OnOpenPaintMenu", &G::OnOpenPaintMenu),
        Bind("OnStartChasisPaint", &G::OnStartChasisPaint),
        Bind("OnStartWheelPaint", &G::OnStartWheelPaint),
        Bind<int>("OpenedTimeColor", &G::OpenedTimeColor),
        Bind("OnStartPainting", &G::OnStartPainting),
        Bind("OnFinishPainting", &G::OnFinishPainting),
        Bind("OnApplyPainting", &G::OnApplyPainting),
        Bind("OnCleanPainting", &G::OnCleanPainting),
        Bind("OnSelectLevelButtonClick", &G::OnSelectLevelButtonClick),
        Bind("OnBtnExit", &G::OnBtnExit),
        Bind("OnRateButtonClick", &G::OnRateButtonClick),
    };
    return table;
}

}  // namespace vorn
