#pragma once
// The drivable parts of a car model: body, collision shapes and the vehicle controller with
// the figures of the car's class.
#include <string>

#include "content/art/CarMeshes.h"
#include "engine/Node.h"

namespace vorn {

void AddDrivingModel(Node& car, const std::string& carClass, const art::CarBodySpec& body);

}  // namespace vorn
