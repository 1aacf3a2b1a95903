/*
 * Reads the settings of three advert networks from JSON on top of their built-in defaults. Load
 * fetches the asset, FromJson picks out the sections, and each section goes through the shared
 * Read plus small typed readers for its own fields. The readers follow one rule: a missing key
 * leaves the default silently, a bad value is logged and leaves it too, so one mistake does not
 * spoil the other fields. MakeRandom and RollFill then work from the seed and fill that were read.
 */
#include "platform/ads/AdNetworkSettings.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace vorn {
namespace {

constexpr float MAX_SECONDS = 24.f * 3600.f;

void ReadSeconds(const nlohmann::json& json, const char* section, const char* key, float& out) {
    auto it = json.find(key);
    if (it == json.end()) return;
    // The type test must come first, because get<double> throws on a value that is not a number.
    // Both ends are allowed: 0 and 86400 pass, while 86401 is refused and out keeps its value.
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0 ||
        it->get<double>() > MAX_SECONDS) {
        Log::Error("AdNetworks: {}.{} must be seconds between 0 and {}; keeping {}", section, key,
                   MAX_SECONDS, out);
        return;
    }
    out = it->get<float>();
}

void ReadString(const nlohmann::json& json, const char* section, const char* key,
                std::string& out) {
    auto it = json.find(key);
    if (it == json.end()) return;
    if (!it->is_string()) {
        Log::Error("AdNetworks: {}.{} must be a text", section, key);
        return;
    }
    out = it->get<std::string>();
}

void ReadStrings(const nlohmann::json& json, const char* section, const char* key,
                 std::vector<std::string>& out) {
    auto it = json.find(key);
    if (it == json.end()) return;
    if (!it->is_array()) {
        Log::Error("AdNetworks: {}.{} must be a list of texts", section, key);
        return;
    }
    // All or nothing: the texts are gathered in a separate list, so one wrong entry leaves out
    // untouched rather than half filled. An empty list is valid and clears the defaults.
    std::vector<std::string> values;
    for (auto& v : *it) {
        if (!v.is_string()) {
            Log::Error("AdNetworks: {}.{} holds a value that is not a text", section, key);
            return;
        }
        values.push_back(v.get<std::string>());
    }
    out = std::move(values);
}

void ReadBool(const nlohmann::json& json, const char* section, const char* key, bool& out) {
    auto it = json.find(key);
    if (it == json.end()) return;
    if (!it->is_boolean()) {
        Log::Error("AdNetworks: {}.{} must be true or false", section, key);
        return;
    }
    out = it->get<bool>();
}

void ReadInt(const nlohmann::json& json, const char* section, const char* key, int& out) {
    auto it = json.find(key);
    if (it == json.end()) return;
    // 2.0 is refused, as the parser stores it as floating point. The range is checked in 64 bits
    // before narrowing to int, so 4294967297 is refused instead of turning into 1.
    if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > 1'000'000) {
        Log::Error("AdNetworks: {}.{} must be a whole number between 0 and 1000000", section, key);
        return;
    }
    out = int(it->get<int64_t>());
}

// The pointer leads into json and is valid only while that document lives unchanged. Null covers
// both a missing section, which is silent, and one of the wrong type, which is logged.
const nlohmann::json* Section(const nlohmann::json& json, const char* name) {
    auto it = json.find(name);
    if (it == json.end()) return nullptr;
    if (!it->is_object()) {
        Log::Error("AdNetworks: {} must be an object", name);
        return nullptr;
    }
    return &*it;
}

}  // namespace

void AdNetworkSettings::Read(const nlohmann::json& json, const char* section) {
    if (auto it = json.find("fill"); it != json.end()) {
        if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() >= 0 &&
            it->get<double>() <= 1)
            fill = it->get<float>();
        else
            Log::Error("AdNetworks: {}.fill must be between 0 and 1; keeping {}", section, fill);
    }
    ReadSeconds(json, section, "initSeconds", initSeconds);
    ReadSeconds(json, section, "loadSeconds", loadSeconds);
    ReadSeconds(json, section, "validSeconds", validSeconds);
    ReadSeconds(json, section, "retrySeconds", retrySeconds);
    ReadSeconds(json, section, "videoSeconds", videoSeconds);
    ReadSeconds(json, section, "interstitialSeconds", interstitialSeconds);
    ReadSeconds(json, section, "callbackSeconds", callbackSeconds);
    if (auto it = json.find("seed"); it != json.end()) {
        // The parser stores whole numbers without a minus sign as unsigned, so 7 passes while -7
        // and 7.0 are refused.
        if (it->is_number_unsigned() && it->get<uint64_t>() <= UINT32_MAX)
            seed = uint32_t(it->get<uint64_t>());
        else
            Log::Error("AdNetworks: {}.seed must be a whole number from 0 to {}", section,
                       UINT32_MAX);
    }
}

std::mt19937 AdNetworkSettings::MakeRandom() const {
    // A nonzero seed starts the same sequence on each call, so a caller must keep the generator to
    // move on through it.
    if (seed != 0) return std::mt19937(seed);
    std::random_device device;
    return std::mt19937(device());
}

bool AdNetworkSettings::RollFill(std::mt19937& random) const {
    // The two ends are settled without drawing, so they leave the generator where it was. In
    // between, a fill of 0.25 succeeds for a draw of 0.2 and fails for one of 0.25.
    if (fill >= 1.f) return true;
    if (fill <= 0.f) return false;
    return std::uniform_real_distribution<float>(0.f, 1.f)(random) < fill;
}

// Starts from a config full of defaults, so a missing section keeps its own while the others are
// still read.
AdNetworksConfig AdNetworksConfig::FromJson(const nlohmann::json& json) {
    AdNetworksConfig config;
    if (!json.is_object()) {
        Log::Error("AdNetworks: the asset must be an object; using defaults");
        return config;
    }
    if (auto* s = Section(json, "placement")) {
        config.placement.network.Read(*s, "placement");
        ReadBool(*s, "placement", "initializeOnStart", config.placement.initializeOnStart);
        ReadString(*s, "placement", "projectId", config.placement.projectId);
        ReadStrings(*s, "placement", "placements", config.placement.placements);
        ReadString(*s, "placement", "defaultPlacement", config.placement.defaultPlacement);
    }
    if (auto* s = Section(json, "zone")) {
        config.zone.network.Read(*s, "zone");
        ReadStrings(*s, "zone", "rewardZones", config.zone.rewardZones);
        ReadString(*s, "zone", "rewardName", config.zone.rewardName);
        ReadInt(*s, "zone", "rewardAmount", config.zone.rewardAmount);
    }
    if (auto* s = Section(json, "location")) {
        config.location.network.Read(*s, "location");
        ReadString(*s, "location", "appId", config.location.appId);
        ReadInt(*s, "location", "rewardAmount", config.location.rewardAmount);
        ReadBool(*s, "location", "autoCache", config.location.autoCache);
    }
    return config;
}

AdNetworksConfig AdNetworksConfig::Load() {
    auto json = Resources::LoadJson("AdNetworks");
    if (!json) {
        Log::Error("AdNetworks: asset not found; advert networks use their defaults");
        return {};
    }
    return FromJson(*json);
}

}  // namespace vorn
