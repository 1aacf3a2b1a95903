#pragma once
// The vehicle physics controller's global handling preset: how every car of the next level
// drives. The level selection picks it by name; the driving model reads it when a car is made.
// It belongs to the running engine (a service of it): scene changes keep it, a new engine starts
// with STANDARD.
#include <span>
#include <string>
#include <string_view>

namespace vorn {

enum class HandlingPreset { STANDARD = 0, SPORT = 1, DRIFT = 2, ARCADE = 3 };

class VehicleHandling {
public:
    static HandlingPreset GlobalPreset();
    static void SetGlobalPreset(HandlingPreset preset);
    // Sets the preset named ("SPORT"); false (logged, preset unchanged) for an unknown name.
    static bool SetGlobalPreset(std::string_view name);
    static const char* Name(HandlingPreset preset);
    static std::span<const HandlingPreset> All();
};

}  // namespace vorn
