#include "platform/vehicle/VehicleRoadHint.h"

#include "engine/Engine.h"

namespace vorn {

VehicleRoadHint& VehicleRoadHint::Get() {
    if (Engine* engine = Engine::Current()) return engine->Service<VehicleRoadHint>();
    // No engine, no road: a blank hint, and what is put in it is dropped by the next call.
    static VehicleRoadHint none;
    none = VehicleRoadHint{};
    return none;
}

}  // namespace vorn
