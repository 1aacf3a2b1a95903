#pragma once
// The placement-based video service: initialise once, then every placement of the project keeps
// an advert loaded (reloading after each show, expiry or a load without fill). Show reports
// Finished when the video ran to its end, Skipped when closed early, Failed when nothing could
// show. Results arrive on a later frame, on the main thread.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "platform/ads/AdDispatcher.h"
#include "platform/ads/AdNetworkSettings.h"

namespace vorn {

enum class ShowResult { Failed, Skipped, Finished };

class PlacementVideoService {
public:
    static constexpr const char* NAME = "PlacementAds";

    // The running engine's service (engine/Services.h), made from the "AdNetworks" asset on first
    // use. Needs a running engine.
    static PlacementVideoService& Get();
    // Replaces the engine's service with a fresh one (tests, or the app after loading other
    // settings).
    static void Reset(const PlacementServiceSettings& settings);

    void Initialize(std::string_view projectId, bool testMode);
    bool IsInitialized() const { return initialized; }
    bool IsInitializing() const { return initializing; }
    bool IsTestMode() const { return testMode; }

    // No placement id: the project's default placement.
    bool IsReady(const std::optional<std::string>& placementId = std::nullopt) const;
    void Show(const std::optional<std::string>& placementId = std::nullopt,
              std::function<void(ShowResult)> resultCallback = {});

    const PlacementServiceSettings& settings() const { return config; }

    explicit PlacementVideoService(const PlacementServiceSettings& settings);

private:
    struct Placement {
        bool ready = false;
        bool loading = false;
        uint64_t generation = 0;  // bumps on every load so stale expiries are ignored
    };

    void Load(const std::string& id, double delay);
    void Report(std::function<void(ShowResult)>& callback, ShowResult result);
    Placement* Find(const std::optional<std::string>& placementId);
    const Placement* Find(const std::optional<std::string>& placementId) const;

    PlacementServiceSettings config;
    std::mt19937 random;
    std::map<std::string, Placement> placements;
    bool initialized = false;
    bool initializing = false;
    bool testMode = false;
    uint32_t shows = 0;
    AliveToken alive;
};

}  // namespace vorn
