#include "app/Autopilot.h"

#include "core/Constants.h"
#include "core/PlayerCar.h"
#include "driving/ToggleControls.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/physics/Layers.h"
#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {

void Autopilot::Install() {
    Engine::Get().AddFrameService("Autopilot", [] {
        // Nobody is there to press Drive: take the steering choice as it stands, so the dialog
        // does not stay over the drive. Online it shows only after the join, hence every frame.
        if (auto* choice = Node::FindObjectOfType<ToggleControls>()) {
            choice->OnBtnOkSelectedControls();
            choice->node()->SetActive(false);
            Log::Info("Autopilot: steering choice {} taken without the dialog",
                      choice->ControlType());
        }
        Node* car = FindPlayerCar();
        if (!car || car->GetComponent<AiDriver>() || !car->GetComponent<VehicleController>())
            return;
        auto* driver = car->AddComponent<AiDriver>();
        driver->targetSpeed = 45.f;
        // Its turns at junctions come from the game's random source, so --seed picks the tour.
        driver->seed = uint32_t(Random::Range(1, 1 << 30));
        // Past slow traffic and the mission cars parked by their markers, as a player would.
        driver->overtakes = true;
        driver->overtakeLayers = Layers::Mask(Layers::Traffic) | Layers::Mask(Layers::Car);
        Log::Info("Autopilot drives \"{}\"", car->name);
    });
}

}  // namespace vorn
