#pragma once
// How the local advert networks behave: whether they have adverts to give (fill), how long loads
// take, how long a loaded advert stays valid and how long a video runs. Read from the
// "AdNetworks" data asset; tests build them by hand with a fixed seed.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <random>
#include <string>
#include <vector>

namespace vorn {

struct AdNetworkSettings {
    float fill = 1.f;                 // chance (0..1) that a load finds an advert
    float initSeconds = 1.f;          // time to initialise or configure
    float loadSeconds = 2.f;          // time for one advert load
    float validSeconds = 1800.f;      // a loaded advert expires after this long
    float retrySeconds = 30.f;        // wait before a network reloads by itself after no fill
    float videoSeconds = 15.f;        // length of a video (every placement of the video service)
    float interstitialSeconds = 5.f;  // length of an interstitial of the other two networks
    float callbackSeconds = 0.1f;     // delay of result callbacks after the event
    uint32_t seed = 0;                // 0: a random seed per run

    // Fields present in json replace the defaults; bad values are logged and left at default.
    void Read(const nlohmann::json& json, const char* section);
    std::mt19937 MakeRandom() const;
    bool RollFill(std::mt19937& random) const;
};

struct PlacementServiceSettings {
    AdNetworkSettings network;
    // The platform's project settings initialise the service at start, as on the phone.
    bool initializeOnStart = true;
    std::string projectId = "local-placement-project";
    std::vector<std::string> placements{"video", "rewardedVideo"};
    std::string defaultPlacement = "video";
};

struct ZoneNetworkSettings {
    AdNetworkSettings network;
    // Zones whose videos grant a reward (the account's reward set-up on the network's side).
    std::vector<std::string> rewardZones;
    std::string rewardName = "reward";
    int rewardAmount = 1;
};

struct LocationNetworkSettings {
    AdNetworkSettings network;
    std::string appId = "local-location-app";
    int rewardAmount = 1;
    bool autoCache = true;  // load the next advert at a location once one has shown
};

struct AdNetworksConfig {
    PlacementServiceSettings placement;
    ZoneNetworkSettings zone;
    LocationNetworkSettings location;

    // The "AdNetworks" data asset; defaults (and a logged error) when it is missing or malformed.
    static AdNetworksConfig Load();
    static AdNetworksConfig FromJson(const nlohmann::json& json);
};

}  // namespace vorn
