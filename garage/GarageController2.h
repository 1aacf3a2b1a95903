#pragma once
// The garage: a display model of every catalogue car, one shown at a time with next and
// previous, its lock overlay and countdown, and its look dressed through its
// CarTuningController: body and wheel colours with their unlock flows (advert, waiting time,
// time-limited advert), window tint and number plate. It also switches into painting and back.
//
// Every public operation is bound by name to a control of the garage's interface.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/render/Camera.h"
#include "garage/ColorButton.h"
#include "garage/GarageDialogs.h"

namespace vorn {

class Text;
class Slider;
class InputField;
class Camera;
class CarState;
class ContentSettings;
class CarTuningController;
class DialogHolder;
class TimeDialogHolder;
class PaintHost;

// What the device-information text shows (with showDebugInfo). The scene fills it from the
// running backend; a headless run reports no device.
struct DeviceFacts {
    std::string type = "Null";     // graphics interface kind
    std::string version = "none";  // its version text (GL_VERSION)
    bool renderTextures = false;
    bool multiThreaded = false;  // drawing on its own thread
    int shaderLevel = 0;         // GLSL version times ten, e.g. 330
    std::string copyTextures = "None";
    int renderTargets = 0;  // simultaneous colour targets
    bool shadows = false;
    bool instancing = false;
    std::string vendor = "none";
    // Ours beyond the list above: what a bug report needs.
    std::string renderer = "none";  // GL_RENDERER
    int width = 0, height = 0;      // drawable size in pixels
    std::string quality;            // the quality level's name
    std::string build;              // version, revision and build type
};

class GarageController2 : public Behaviour<GarageController2>, public GarageDialogs {
public:
    Handle<Node> dialogNoConnection;
    Handle<Node> dialogNoVideo;
    Handle<Node> dialogShowVideo;   // carries a DialogHolder
    Handle<Node> dialogTimeRemain;  // carries a TimeDialogHolder
    Handle<Node> btnNext, btnPrevious;
    Handle<Node> colorButtons;  // children in order, each with a ColorButton
    Handle<Node> availableCarButtons;
    Handle<Node> lockObject;
    Handle<Text> carLockTimerText;
    Handle<Slider> toneSlider;
    Handle<Node> mainCanvas, paintCanvas;
    Handle<Node> carContainer;
    Handle<InputField> numberField;  // optional
    PaintHost* painter = nullptr;
    Handle<Text> powerText, maxSpeedText;
    Handle<Text> updateText;
    bool showDebugInfo = false;
    // Reads the device's facts when the text is shown; unset: a headless device.
    std::function<DeviceFacts()> deviceFacts;
    std::vector<Handle<Node>> paintButtons;
    std::vector<std::string> badGraphicDeviceTypes;
    // Optional extras of our garage: the car's name, and a camera framed on each car shown.
    Handle<Text> carNameText;
    Handle<Camera> frameCamera;
    float standHeight = 0.f;
    // Where the probe after a failed advert looks; empty: no probe, the no-video dialog.
    std::string connectionCheckAddress;
    double connectionCheckSeconds = 2.0;

    // Runtime state.
    int currentCarIndex = 0;
    std::string currentCarId;
    Handle<Node> currentCar;
    Handle<CarTuningController> tuningController;
    std::vector<Handle<ColorButton>> buttons;
    int64_t firstLaunchDate = 0;
    PaintType paintType = PaintType::CHASIS;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void Next();
    void Previous();
    void OnColorButtonClick(int index);
    void OnWheelColorButtonClick(int index);
    void SetToneValue(float value);
    void OnCarNumberChanged(const std::string& text);
    void OnCarNumberSaved(const std::string& text);
    void OnApplyTuningState();
    void OnCloseDialog();
    void OnApplyWatchingRewardVideo();
    void OnOpenPaintMenu();
    void OnStartChasisPaint();
    void OnStartWheelPaint();
    void OpenedTimeColor(int colorNum);
    void OnStartPainting();
    void OnFinishPainting();
    void OnApplyPainting();
    void OnCleanPainting();
    void OnSelectLevelButtonClick();
    void OnBtnExit();
    void OnRateButtonClick();

    // GarageDialogs
    void ShowVideoDialog() override;
    void ShowTimeRemainDialog() override;

    void UpdateCurrentCar();
    void UpdateButtons();
    void UpdateColors(PaintType type);
    void UpdateColorButtons();
    void UpdateTimeRemainDialog(ColorState* state = nullptr);
    int64_t GetRemainingTime(const ColorState* state, int index) const;
    bool IsPainting() const { return painting; }
    // Whether a car countdown runs now (tests).
    bool CountdownRunning() const { return countdown.IsRunning(); }

    // "Time to unlock\n{0}:{1:00}:{2:00}" and the two colour-button forms.
    static std::string CarCountdownText(int64_t ticks);
    static std::string HoursMinutesSeconds(int64_t ticks);
    static std::string MinutesSeconds(int64_t ticks);
    // The graphics-device facts shown with showDebugInfo: the ten lines "type: ..." to
    // "Graphics device vendor: ...", then renderer, resolution, quality and build.
    static std::string DeviceInfoText(const DeviceFacts& facts);

    static const OperationTable& Operations();

    // Notified after the shown car changes (the parts shop, the orbit camera, the thumbs).
    Event<> onCarShown;
    // Raised with the colour number when a body colour is put on the car for good (an open
    // colour tapped, or a locked one once unlocked), not for a preview.
    Event<int> onBodyColorApplied;

private:
    void LoadCars();
    void ClickColor(PaintType type, int index);
    void ApplyLook();
    void ShowPaintSurfaces(bool paintingSurfaces);
    void Stop();
    void OnRewardFailed();
    Routine CarCountdown(std::shared_ptr<const CarState> state);
    Routine ColorRefresh();
    Routine ConnectionCheck();
    CarState* CurrentState() const;

    ContentSettings* contentSettings = nullptr;
    Handle<TimeDialogHolder> timedDialog;
    Handle<DialogHolder> videoDialog;
    Subscription rewardFail;
    RoutineHandle countdown;
    RoutineHandle probe;
    bool painting = false;
};

}  // namespace vorn
