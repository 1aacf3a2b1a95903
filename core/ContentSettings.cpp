/*
 * Reads the car catalogue from JSON on first use and keeps it as one shared instance. A document
 * of the wrong shape gives no catalogue at all, while a bad entry is skipped and a bad field takes
 * its default, so one mistake doesn't cost the other cars.
 */
#include "core/ContentSettings.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace vorn {
namespace {

LockType ParseLockType(const nlohmann::json& v) {
    // Integers are taken as the enum's own values; names must match in exact case, and anything
    // else means no lock.
    if (v.is_number_integer()) return LockType(v.get<int>());
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == "MONEY") return LockType::MONEY;
        if (s == "ACHIEVEMENT") return LockType::ACHIEVEMENT;
        if (s == "AD") return LockType::AD;
    }
    return LockType::NONE;
}

NodeTemplate LoadTemplate(const nlohmann::json& entry, const char* field, const std::string& id) {
    auto it = entry.find(field);
    // A car may leave a template out, so that is silent; a path that finds nothing is logged.
    // Either way the car stays in the catalogue with a null template.
    if (it == entry.end() || !it->is_string()) return nullptr;
    auto path = it->get<std::string>();
    auto model = Resources::Load<Node>(path);
    if (!model) Log::Error("Car {}: no template registered under {}", id, path);
    return model;
}

template <typename T>
T Field(const nlohmann::json& entry, const char* name, T fallback) {
    auto it = entry.find(name);
    if (it == entry.end()) return fallback;
    if constexpr (std::is_same_v<T, bool>) {
        return it->is_boolean() ? it->get<bool>() : fallback;
    } else if constexpr (std::is_arithmetic_v<T>) {
        // Accepts both kinds of number, so 120.7 for an int32_t field becomes 120.
        return it->is_number() ? it->get<T>() : fallback;
    } else {
        return it->is_string() ? it->get<T>() : fallback;
    }
}

}  // namespace

std::shared_ptr<ContentSettings> ContentSettings::FromJson(const nlohmann::json& document) {
    if (!document.is_object()) return nullptr;
    auto list = document.find("cars");
    if (list == document.end() || !list->is_array()) return nullptr;
    auto settings = std::make_shared<ContentSettings>();
    for (const auto& entry : *list) {
        // The presence test must come first: indexing a const JSON object with a missing key is
        // undefined.
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string()) {
            Log::Error("{}: skipping a car entry without an id", SETTINGS_FILE);
            continue;
        }
        // Shared ownership lets CarState hand its holders an owning pointer, so a car in use
        // outlives the catalogue.
        auto car = std::make_shared<CarState>();
        car->id = entry["id"].get<std::string>();
        car->unlockByTimeIgnoreLockType = Field(entry, "unlockByTimeIgnoreLockType", false);
        car->unlockHours = Field(entry, "unlockHours", 0.f);
        car->networkModelName = Field(entry, "networkModelName", std::string());
        car->lockType =
            entry.contains("lockType") ? ParseLockType(entry["lockType"]) : LockType::NONE;
        car->enginePower = Field(entry, "enginePower", int32_t(0));
        car->gameModel = LoadTemplate(entry, "gameModel", car->id);
        car->garageModel = LoadTemplate(entry, "garageModel", car->id);
        settings->cars.push_back(std::move(car));
    }
    return settings;
}

ContentSettings* ContentSettings::Instance() {
    if (!instance) {
        auto document = Resources::LoadJson(SETTINGS_FILE);
        // Failures aren't remembered, so the next call tries to load again.
        if (!document) return nullptr;
        instance = FromJson(*document);
        if (!instance) Log::Error("{} is not a car catalogue", SETTINGS_FILE);
    }
    return instance.get();
}

void ContentSettings::ResetInstance() {
    // Pointers returned earlier by Instance must not be used after this.
    instance.reset();
}

CarState* ContentSettings::FindCarById(std::string_view id) const {
    if (id.empty()) return nullptr;
    // With duplicate ids the first entry in the document wins.
    for (const auto& car : cars)
        if (car && car->id == id) return car.get();
    return nullptr;
}

}  // namespace vorn
