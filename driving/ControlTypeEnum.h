#pragma once
// How the player steers: tilting the device, arrow buttons (or keys), or the on-screen wheel.
namespace vorn {

enum class ControlTypeEnum { Accelerometr = 0, Arrows = 1, SteeringWheel = 2 };

}  // namespace vorn
