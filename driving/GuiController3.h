#pragma once
// The level's on-screen controls: the pause button and menu, the reset and siren buttons, the
// light buttons that show the car's lamp state by colour, the gear button, the popup and the
// dialogs. On the level controller's node.
#include <memory>
#include <string>

#include "driving/Dashboard.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace vorn {

class GameController3;
class HoldButton;
class Image;
class Sprite;
class SteeringWheel;
class Text;
class VehicleController;

class GuiController3 : public Behaviour<GuiController3> {
public:
    Handle<Node> btnPause;
    Handle<Node> pauseGui;
    Handle<Node> resetBtn;
    Handle<Node> sirenBtn;
    Handle<Image> emergencyBtn;
    Handle<Image> leftLightBtn;
    Handle<Image> rightLightBtn;
    Handle<Image> frontLightBtn;
    Color emergencyBtnColor{0.98f, 0.62f, 0.16f, 1.f};
    Color turnLightBtnColor{0.36f, 0.86f, 0.42f, 1.f};
    Color frontLightBtnColor{0.45f, 0.72f, 1.f, 1.f};
    Color inactiveBtnColor{0.23f, 0.27f, 0.35f, 1.f};
    Handle<Image> btnGears;
    Handle<Node> gearsButton;  // shown with the manual gearbox; btnGears' own node when unset
    std::shared_ptr<Sprite> driveGearSprite;
    std::shared_ptr<Sprite> reverseGearSprite;
    Handle<Node> popup;
    Handle<Node> cameraTPSFreeHelp;
    std::string playersTextFormat = "players around : {0}";
    Handle<Text> playersCountText;
    Handle<Node> selectControlGui;
    Handle<Node> refuelWithCansDialog;
    Handle<Node> noConnectionDialog;
    Handle<Node> noVideoDialog;
    Handle<Node> helpWhenFuelEnded;
    Handle<Node> gasIndicator;  // the fuel bar, scaled across by the level
    Handle<Image> gasLevel;     // the fuel gauge, coloured normal or low
    Handle<GameController3> levelController;

    // Touch controls, shown by control type: arrows for Arrows, the wheel for SteeringWheel.
    Handle<Node> arrowsGui;
    Handle<HoldButton> leftArrow;
    Handle<HoldButton> rightArrow;
    Handle<HoldButton> throttlePedal;
    Handle<HoldButton> brakePedal;
    Handle<Node> steeringWheelGui;
    Handle<SteeringWheel> steeringWheel;
    Handle<Text> gearText;  // "R", "N", "1".. beside the speedometer
    // The level's gauges, handed to the Dashboard of the car the level creates.
    DeviceConfig tahometerGauge;
    DeviceConfig speedometerGauge;

    VehicleController* carController() const;

    void Start() override;
    void OnGui() override;

    // Shows the pause menu and hides the pause button, or the reverse.
    void Pause(bool pause);
    void ShowPopup(const std::string& message);
    // Which touch steering shows for a control type (0 tilt, 1 arrows, 2 wheel).
    void ShowSteeringFor(int controlType);

    static const OperationTable& Operations();
};

}  // namespace vorn
