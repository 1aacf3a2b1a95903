#include "driving/GuiController3.h"

#include <fmt/format.h>

#include "driving/ControlTypeEnum.h"
#include "driving/GameController3.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/render/Sprite.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "platform/net/Network.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {
namespace {

void Show(const Handle<Node>& node, bool visible) {
    if (Node* n = node.Get()) n->SetActive(visible);
}

}  // namespace

// Null while there is no level controller or it has no car; OnGui then leaves the buttons and gear
// text as they were.
VehicleController* GuiController3::carController() const {
    GameController3* level = levelController.Get();
    return level ? level->carController.Get() : nullptr;
}

void GuiController3::Start() {
    if (!levelController)
        levelController = Handle<GameController3>(GetComponent<GameController3>());
    // Online the level shows the choice once the car has joined.
    GameController3* level = levelController.Get();
    Show(selectControlGui, !(level && level->IsMultiplayer()));
    Show(sirenBtn, false);
}

void GuiController3::OnGui() {
    if (VehicleController* vc = carController()) {
        const IndicatorState s = vc->indicator;
        if (Image* b = frontLightBtn.Get())
            b->color = vc->highBeam ? frontLightBtnColor : inactiveBtnColor;
        if (Image* b = emergencyBtn.Get())
            b->color = s == IndicatorState::All ? emergencyBtnColor : inactiveBtnColor;
        if (Image* b = leftLightBtn.Get())
            b->color = s == IndicatorState::Left ? turnLightBtnColor : inactiveBtnColor;
        if (Image* b = rightLightBtn.Get())
            b->color = s == IndicatorState::Right ? turnLightBtnColor : inactiveBtnColor;
        if (!vc->autoReverse)
            if (Image* b = btnGears.Get())  // the way the box is in, also while standing
                b->sprite = vc->gear() < 0 ? reverseGearSprite : driveGearSprite;
        if (Text* t = gearText.Get()) {
            const int g = vc->gear();
            t->text = g < 0 ? "R" : g == 0 ? "N" : std::to_string(g);
        }
    }
    if (Text* t = playersCountText.Get()) {
        // Only an online level asks the network, so single-player never starts a client.
        GameController3* level = levelController.Get();
        NetClient* client = level && level->IsMultiplayer() ? &Network::Client() : nullptr;
        if (client && client->IsConnected() && client->InRoom() && client->CurrentRoom()) {
            const int others = int(client->CurrentRoom()->PlayerCount()) - 1;
            try {
                t->text = fmt::format(fmt::runtime(playersTextFormat), others);
            } catch (const fmt::format_error&) {
                t->text = std::to_string(others);
            }
        } else {
            t->text.clear();
        }
    }
}

void GuiController3::Pause(bool pause) {
    Show(pauseGui, pause);
    Show(btnPause, !pause);
    // Arrow keys drive the car; they move the selection only in the pause menu.
    if (EventSystem* events = EventSystem::current()) {
        events->sendNavigationEvents = pause;
        // Dropping the selection on resume leaves no menu item selected during driving.
        if (!pause) events->SetSelectedGameObject(nullptr);
    }
}

void GuiController3::ShowPopup(const std::string& message) {
    Node* p = popup.Get();
    if (!p) return;
    // The message line, not the popup's title (the first text of a titled panel).
    Text* text = nullptr;
    for (Text* t : p->GetComponentsInChildren<Text>(true))
        if (t->node()->name == "Message") {
            text = t;
            break;
        }
    if (!text) text = p->GetComponentInChildren<Text>(true);
    if (text) text->text = message;
    p->SetActive(true);
}

void GuiController3::ShowSteeringFor(int controlType) {
    Show(arrowsGui, controlType == int(ControlTypeEnum::Arrows));
    // The two checks are independent: tilt (0) matches neither and hides both.
    Show(steeringWheelGui, controlType == int(ControlTypeEnum::SteeringWheel));
}

const OperationTable& GuiController3::Operations() {
    static const OperationTable table{
        Bind("ShowPopup", &GuiController3::ShowPopup),
    };
    return table;
}

}  // namespace vorn
