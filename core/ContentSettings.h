#pragma once
// The car catalogue, a data asset loaded once from "Content/Content".
//
// Asset form:
//   { "cars": [ { "id": "sedan", "unlockByTimeIgnoreLockType": false, "unlockHours": 0,
//                 "gameModel": "Cars/Sedan/Game", "garageModel": "Cars/Sedan/Garage",
//                 "networkModelName": "SedanNetwork", "lockType": "MONEY", "enginePower": 110 } ] }
// Models name node templates registered with Resources. lockType is a name or its number.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <vector>

#include "core/CarState.h"

namespace vorn {

class ContentSettings {
public:
    static constexpr const char* SETTINGS_FILE = "Content/Content";

    std::vector<std::shared_ptr<CarState>> cars;

    // Loaded on first use; null while the resource is missing or is not a catalogue.
    static ContentSettings* Instance();
    // Drops the loaded catalogue so the next Instance() reads it again (tests, tools).
    static void ResetInstance();
    // Null when the document is not a catalogue. Entries without an id are skipped (logged).
    static std::shared_ptr<ContentSettings> FromJson(const nlohmann::json& document);

    // First entry with exactly this id; null for an empty or unknown id.
    CarState* FindCarById(std::string_view id) const;

private:
    static inline std::shared_ptr<ContentSettings> instance;
};

}  // namespace vorn
