#pragma once
// Puts an advert on screen for the networks. One advert at a time: a second request while one
// shows is refused. By default the advert is the full-screen AdOverlay; tests and tools may put a
// hook in its place. The hook and the advert on screen belong to the running engine (a service of
// it), so a new engine starts with neither.
#include <cstdint>
#include <functional>
#include <string>

namespace vorn {

enum class AdFormat { Interstitial, RewardedVideo };
// Completed: ran to its end. ClosedEarly: the player closed it before the end.
enum class AdOutcome { Completed, ClosedEarly };

struct AdPresentation {
    std::string network;  // name shown on the advert
    AdFormat format = AdFormat::Interstitial;
    float seconds = 5.f;
    uint32_t pictureSeed = 0;  // picks the generated picture
};

class AdPresenter {
public:
    using Finish = std::function<void(AdOutcome)>;
    // Returns whether it took the advert; when it did, it calls finish exactly once later.
    using Hook = std::function<bool(const AdPresentation&, Finish)>;

    // False when an advert is already on screen or nothing can show one.
    static bool Present(const AdPresentation& presentation, Finish finish);
    static bool IsShowing();
    static void SetHook(Hook hook);  // empty: back to the overlay
    // Forgets the advert on screen without reporting it (the overlay going away).
    static void Reset();
};

}  // namespace vorn
