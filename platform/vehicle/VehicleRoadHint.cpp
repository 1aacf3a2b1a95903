#include "platform/vehicle/VehicleRoadHint.h"

#include "engine/Engine.h"

namespace vorn {

VehicleRoadHint& VehicleRoadHint::Get() {
    return Engine::Get().Service<VehicleRoadHint>();
}

}  // namespace vorn
