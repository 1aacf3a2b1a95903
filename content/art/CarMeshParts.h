#pragma once
// What the car mesh builders (CarBodyMeshes, CarTrimMeshes, CarWheelMeshes, CarExtraMeshes)
// share among themselves; not for use outside them.
#include "content/art/CarMeshes.h"

namespace vorn::art::carmesh {

constexpr float PI = 3.14159265f;

struct Cabin {
    Vec3 brl, brr, bfl, bfr, trl, trr, tfl, tfr;
};

// The cabin's eight corners: its base at the waist and its roof.
Cabin CabinCorners(const CarBodySpec& s);

}  // namespace vorn::art::carmesh
