#pragma once
// What a car model needs beyond its body for the garage: a display copy of every painting
// surface (shown outside painting, so the surface itself can be swapped in while painting), and
// the tuning parts the shop sells.
#include "engine/Node.h"

namespace vorn::cars {

struct Design;

// Called once at the end of building a model (forGame: the drivable variant).
void AddCarParts(Node& car, const Design& design, bool forGame);

}  // namespace vorn::cars
