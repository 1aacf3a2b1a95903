#include "platform/vehicle/VehicleRoadHint.h"

namespace vorn {

VehicleRoadHint& VehicleRoadHint::Get() {
    static VehicleRoadHint hint;
    return hint;
}

}  // namespace vorn
