#include "app/CarTraceFields.h"

#include <fmt/format.h>

#include "app/Trace.h"
#include "core/PlayerCar.h"
#include "driving/DrownController.h"
#include "driving/Gasoline.h"
#include "driving/Siren.h"
#include "engine/Node.h"
#include "platform/vehicle/VehicleController.h"
#include "world/DayTimeCycle.h"

namespace vorn {

const char* IndicatorName(IndicatorState s) {
    switch (s) {
        case IndicatorState::Left:
            return "left";
        case IndicatorState::Right:
            return "right";
        case IndicatorState::All:
            return "hazard";
        default:
            return "off";
    }
}

void AddCarTraceFields() {
    Trace::AddField("fuel", []() -> std::string {
        Node* car = FindPlayerCar();
        auto* tank = car ? car->GetComponent<Gasoline>() : nullptr;
        if (!tank) return "";
        if (!tank->IsRunning()) return "off";
        return fmt::format("{:.1f}", tank->gasoline);
    });
    Trace::AddField("lights", []() -> std::string {
        Node* car = FindPlayerCar();
        auto* vc = car ? car->GetComponent<VehicleController>() : nullptr;
        if (!vc) return "";
        // What the lamps show, not the switches: the high beam alone lights the head lamps.
        return fmt::format("head:{},high:{},ind:{}", vc->headLampsLit() ? "on" : "off",
                           vc->highBeam ? "on" : "off", IndicatorName(vc->indicator));
    });
    Trace::AddField("siren", []() -> std::string {
        Node* car = FindPlayerCar();
        auto* siren = car ? car->GetComponent<Siren>() : nullptr;
        if (!siren) return "";
        return siren->Active() ? "flashing" : siren->Mounted() ? "on" : "off";
    });
    Trace::AddField("water", []() -> std::string {
        auto* water = Node::FindObjectOfType<DrownController>();
        return water ? DrownController::StateName(water->state()) : "";
    });
    Trace::AddField("sun", []() -> std::string {
        auto* cycle = Node::FindObjectOfType<DayTimeCycle>();
        return cycle ? fmt::format("{:.2f}", cycle->sunHeight()) : "";
    });
}

}  // namespace vorn
