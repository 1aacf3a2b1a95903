#include "platform/vehicle/VehicleHandling.h"

#include "engine/Log.h"

namespace vorn {
namespace {
HandlingPreset g_preset = HandlingPreset::STANDARD;
constexpr HandlingPreset kAll[] = {HandlingPreset::STANDARD, HandlingPreset::SPORT,
                                   HandlingPreset::DRIFT, HandlingPreset::ARCADE};
}  // namespace

HandlingPreset VehicleHandling::GlobalPreset() {
    return g_preset;
}
void VehicleHandling::SetGlobalPreset(HandlingPreset preset) {
    g_preset = preset;
}

bool VehicleHandling::SetGlobalPreset(std::string_view name) {
    for (HandlingPreset p : kAll)
        if (name == Name(p)) {
            g_preset = p;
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
    return "STANDARD";
}

std::span<const HandlingPreset> VehicleHandling::All() {
    return kAll;
}

}  // namespace vorn
