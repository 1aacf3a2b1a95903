/*
 * Builds the advert settings from a JSON asset and answers questions that depend on the chosen
 * store. The first call of Instance loads the asset through FromJson and keeps the result in one
 * shared pointer, which later calls reuse. FromJson starts from the defaults and overwrites a
 * field only when its value passes the checks, so one bad entry costs only itself. The adverts
 * switch takes another path: it lives in the preference store, and a change is announced through
 * an event.
 */
#include "monetisation/AdsSettingsV2.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/HashedKey.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"

namespace vorn {
namespace {

// Null means not loaded yet; Instance then fills it.
std::shared_ptr<AdsSettingsV2> g_instance;

// Accepts a name or a whole number in the range 0 to count - 1. With count 4, 3 is taken, while 4,
// -1 and 2.0 give nullopt. The range check matters because the cast to Enum checks nothing, so
// count must grow with the enum.
template <typename Enum>
std::optional<Enum> ReadEnum(const nlohmann::json& value, int count,
                             std::optional<Enum> (*parse)(std::string_view)) {
    if (value.is_string()) return parse(value.get<std::string>());
    if (value.is_number_integer()) {
        auto n = value.get<int64_t>();
        if (n >= 0 && n < count) return Enum(n);
    }
    return std::nullopt;
}

// A missing key silently leaves out as it was; a value of another type, null included, is logged
// and also leaves it.
void ReadText(const nlohmann::json& json, const char* key, std::string& out) {
    auto it = json.find(key);
    if (it == json.end()) return;
    if (it->is_string())
        out = it->get<std::string>();
    else
        Log::Error("AdsSettings: {} must be a text", key);
}

void ReadBool(const nlohmann::json& json, const char* key, bool& out) {
    auto it = json.find(key);
    if (it == json.end()) return;
    if (it->is_boolean())
        out = it->get<bool>();
    else
        Log::Error("AdsSettings: {} must be true or false", key);
}

// The three texts are read independently, so a zone with only appId keeps the other two at their
// earlier values.
void ReadZone(const nlohmann::json& json, const char* key, ZoneAdsConfig& out) {
    auto it = json.find(key);
    if (it == json.end()) return;
    if (!it->is_object()) {
        Log::Error("AdsSettings: {} must be an object with appId, zone and rewardZone", key);
        return;
    }
    ReadText(*it, "appId", out.appId);
    ReadText(*it, "zone", out.zone);
    ReadText(*it, "rewardZone", out.rewardZone);
}

}  // namespace

Event<bool> AdsSettingsV2::onAdsEnabledChanged;

AdsSettingsV2 AdsSettingsV2::FromJson(const nlohmann::json& json) {
    AdsSettingsV2 s;
    if (!json.is_object()) {
        Log::Error("AdsSettings: the asset must be an object; using defaults");
        return s;
    }
    if (auto it = json.find("AdsShowOrder"); it != json.end()) {
        if (!it->is_array()) {
            Log::Error("AdsSettings: AdsShowOrder must be a list; keeping the default order");
        } else {
            // Collected apart from s.AdsShowOrder so that the defaults survive until at least one
            // entry is valid. For example ["ZoneAds", 9, 2] logs the 9 and gives ZoneAds,
            // LocationAds; order and duplicates are kept.
            std::vector<AdsType> order;
            for (auto& v : *it) {
                if (auto t = ReadEnum<AdsType>(v, 4, ParseAdsType))
                    order.push_back(*t);
                else
                    Log::Error("AdsSettings: AdsShowOrder holds an unknown advert type {}",
                               v.dump());
            }
            if (order.empty())
                Log::Error(
                    "AdsSettings: AdsShowOrder must not be empty; keeping the default order");
            else
                s.AdsShowOrder = std::move(order);
        }
    }
    if (auto it = json.find("market"); it != json.end()) {
        if (auto m = ReadEnum<AdsMarket>(*it, 3, ParseAdsMarket))
            s.market = *m;
        else
            Log::Error("AdsSettings: unknown market {}; keeping StoreA", it->dump());
    }
    ReadText(json, "pubLinkA", s.pubLinkA);
    ReadText(json, "pubLinkB", s.pubLinkB);
    ReadText(json, "pubLinkC", s.pubLinkC);
    ReadText(json, "appLinkA", s.appLinkA);
    ReadText(json, "appLinkB", s.appLinkB);
    ReadText(json, "appLinkC", s.appLinkC);
    ReadZone(json, "storeAConfig", s.storeAConfig);
    ReadZone(json, "storeBConfig", s.storeBConfig);
    ReadZone(json, "storeCConfig", s.storeCConfig);
    ReadBool(json, "usePlatformAdsProject", s.usePlatformAdsProject);
    ReadText(json, "placementAdsProjectId", s.placementAdsProjectId);
    ReadBool(json, "placementAdsTestMode", s.placementAdsTestMode);
    ReadText(json, "placementAdsZone", s.placementAdsZone);
    if (auto it = json.find("delayBetweenAds"); it != json.end()) {
        // The type test has to come first, since get<double> throws on a value that is not a
        // number.
        if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() >= 0)
            s.delayBetweenAds = it->get<float>();
        else
            Log::Error("AdsSettings: delayBetweenAds must be seconds of 0 or more; keeping 0");
    }
    ReadBool(json, "loggingEnabled", s.loggingEnabled);
    return s;
}

// Does not touch the shared instance and never returns null, which lets Instance dereference the
// result unchecked. A missing asset yields defaults that are then kept, so the lookup is not
// repeated on each call.
std::shared_ptr<AdsSettingsV2> AdsSettingsV2::Load() {
    auto json = Resources::LoadJson(RESOURCE);
    if (!json) {
        Log::Error("AdsSettings: asset \"{}\" not found; using defaults", RESOURCE);
        return std::make_shared<AdsSettingsV2>();
    }
    return std::make_shared<AdsSettingsV2>(FromJson(*json));
}

const AdsSettingsV2& AdsSettingsV2::Instance() {
    if (!g_instance) g_instance = Load();
    return *g_instance;
}

// References handed out by Instance earlier dangle after this unless someone else still owns the
// old settings.
void AdsSettingsV2::SetInstance(std::shared_ptr<AdsSettingsV2> settings) {
    g_instance = std::move(settings);
}

std::string AdsSettingsV2::DeveloperURL() const {
    switch (market) {
        case AdsMarket::StoreA:
            return pubLinkA;
        case AdsMarket::StoreB:
            return pubLinkB;
        case AdsMarket::StoreC:
            return pubLinkC;
    }
    // Reached only by a value outside the enum, which ReadEnum does not let through from the
    // asset.
    return {};
}

std::string AdsSettingsV2::AppMarketURL() const {
    switch (market) {
        case AdsMarket::StoreA:
            return appLinkA;
        case AdsMarket::StoreB:
            return appLinkB;
        case AdsMarket::StoreC:
            return appLinkC;
    }
    return {};
}

bool AdsSettingsV2::IsMarketUsingPlacementAds() const {
    return market == AdsMarket::StoreA || market == AdsMarket::StoreC;
}

// usePlatformAdsProject is true by default, so placementAdsZone takes effect only once the asset
// turns that flag off.
std::optional<std::string> AdsSettingsV2::PlacementAdsZone() const {
    if (usePlatformAdsProject) return std::nullopt;
    return placementAdsZone;
}

// The reference points into this object and lives no longer than it does. StoreA leaves the switch
// by break and shares the final return with values outside the enum.
const ZoneAdsConfig& AdsSettingsV2::ZoneConfigForMarket() const {
    switch (market) {
        case AdsMarket::StoreC:
            return storeCConfig;
        case AdsMarket::StoreB:
            return storeBConfig;
        case AdsMarket::StoreA:
            break;
    }
    return storeAConfig;
}

bool AdsSettingsV2::AdsEnabled() {
    return Prefs::GetInt(HashedKey::Of(ADS_ENABLED_TAG), 1) == 1;
}

void AdsSettingsV2::SetAdsEnabled(bool enabled) {
    try {
        Prefs::SetInt(HashedKey::Of(ADS_ENABLED_TAG), enabled ? 1 : 0);
    } catch (const PrefsError& e) {
        Log::Error("AdsSettings: cannot store the adverts switch: {}", e.what());
        // Returning here keeps listeners from hearing a value that was not stored.
        return;
    }
    onAdsEnabledChanged.Invoke(enabled);
}

}  // namespace vorn
