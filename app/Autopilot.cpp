#include "app/Autopilot.h"

#include "core/Constants.h"
#include "core/PlayerCar.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {

void Autopilot::Install() {
    Engine::Get().AddFrameService("Autopilot", [] {
        Node* car = FindPlayerCar();
        if (!car || car->GetComponent<AiDriver>() || !car->GetComponent<VehicleController>())
            return;
        auto* driver = car->AddComponent<AiDriver>();
        driver->targetSpeed = 45.f;
        Log::Info("Autopilot drives \"{}\"", car->name);
    });
}

}  // namespace vorn
