/*
 * Keeps one handling preset per running engine and converts presets to and from their names. The
 * state is a service of the engine, created by the first write, while reads only look it up.
 * Setting by name searches the preset list and then goes through the setter that takes the enum.
 */
#include "platform/vehicle/VehicleHandling.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace vorn {
namespace {
// The running engine's preset: it lasts across scene changes, and a new engine starts standard.
struct PresetState {
    HandlingPreset preset = HandlingPreset::STANDARD;
};

// Lookup by name searches this list, so a new preset needs an entry here as well as a case in
// Name.
constexpr HandlingPreset kAll[] = {HandlingPreset::STANDARD, HandlingPreset::SPORT,
                                   HandlingPreset::DRIFT, HandlingPreset::ARCADE};
}  // namespace

HandlingPreset VehicleHandling::GlobalPreset() {
    Engine* engine = Engine::Current();
    PresetState* state = engine ? engine->services().Find<PresetState>() : nullptr;
    return state ? state->preset : HandlingPreset::STANDARD;
}
void VehicleHandling::SetGlobalPreset(HandlingPreset preset) {
    if (Engine* engine = Engine::Current())
        engine->Service<PresetState>().preset = preset;
    else
        Log::Error("VehicleHandling: preset {} not kept: no engine running", Name(preset));
}

bool VehicleHandling::SetGlobalPreset(std::string_view name) {
    // The match is exact and case-sensitive: "SPORT" is found, "sport" ends in the warning.
    for (HandlingPreset p : kAll)
        if (name == Name(p)) {
            SetGlobalPreset(p);
            return true;
        }
    Log::Warning("VehicleHandling: unknown handling preset \"{}\"", name);
    return false;
}

const char* VehicleHandling::Name(HandlingPreset preset) {
    switch (preset) {
        case HandlingPreset::STANDARD:
            return "STANDARD";
        case HandlingPreset::SPORT:
            return "SPORT";
        case HandlingPreset::DRIFT:
            return "DRIFT";
        case HandlingPreset::ARCADE:
            return "ARCADE";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "STANDARD";
}

std::span<const HandlingPreset> VehicleHandling::All() {
    return kAll;
}

}  // namespace vorn
