#pragma once
// The device facts the garage's information text shows, read from the running backend.
#include "garage/GarageController2.h"

namespace vorn {

// A headless run (or a build without the desktop) reports the default, device-less facts.
DeviceFacts ReadDeviceFacts();

// "0.1.0 abc1234 Release": the version, the revision the build was configured at, build type.
std::string BuildIdentity();

}  // namespace vorn
