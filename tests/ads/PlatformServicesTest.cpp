/*
 * Checks that state held by the platform services (browser opener, handling preset, advert on
 * screen, pending callbacks) ends with the engine it was set in. The parameterised test changes a
 * service under one engine and reads it back under the next. The remaining tests cover a callback
 * left waiting when its engine goes, and calls made with no engine at all.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/ads/AdDispatcher.h"
#include "platform/ads/AdPresenter.h"
#include "platform/browser/Browser.h"
#include "platform/vehicle/VehicleHandling.h"

namespace vorn {
namespace {

// What one engine sets up must not reach the next one: each case changes a platform service in a
// first engine and reads it back in a second.
struct CarriedState {
    const char* name;
    // Runs while the first engine is alive; `stillChanged` is called under both engines and must
    // not alter the state it reads.
    std::function<void()> change;
    std::function<bool()> stillChanged;
};

class PlatformStateLivesWithItsEngine : public ::testing::TestWithParam<CarriedState> {};

TEST_P(PlatformStateLivesWithItsEngine, NextEngineStartsClean) {
    const CarriedState& c = GetParam();
    {
        Engine first;
        c.change();
        // Without this check, a change that never took effect would pass the second half of the
        // test for the wrong reason.
        ASSERT_TRUE(c.stillChanged()) << "the change did not take in its own engine";
    }
    // The inner block has already destroyed the first engine here, so the two never exist
    // together.
    Engine second;
    EXPECT_FALSE(c.stillChanged());
}

bool OpenerAnswers() {
    // Under the second engine the address is expected to be refused, and the capture takes the
    // message that the refusal logs.
    LogCapture quiet;
    return Browser::OpenURL("https://example.com/check");
}

INSTANTIATE_TEST_SUITE_P(
    Services, PlatformStateLivesWithItsEngine,
    ::testing::Values(
        CarriedState{"BrowserOpener",
                     [] { Browser::SetOpener([](const std::string&) { return true; }); },
                     OpenerAnswers},
        CarriedState{"HandlingPreset",
                     [] { VehicleHandling::SetGlobalPreset(HandlingPreset::DRIFT); },
                     [] { return VehicleHandling::GlobalPreset() == HandlingPreset::DRIFT; }},
        CarriedState{"AdvertOnScreen",
                     [] {
                         AdPresenter::SetHook([](const AdPresentation&, AdPresenter::Finish) {
                             return true;  // keeps the advert on screen
                         });
                         // The hook drops its finish callback without calling it, so nothing ends
                         // this advert and IsShowing stays true until the engine goes.
                         AdPresenter::Present({}, [](AdOutcome) {});
                     },
                     [] { return AdPresenter::IsShowing(); }},
        CarriedState{"PendingNetworkCallback",
                     [] {
                         // Static, because the callback is tied to this token and PendingCount is
                         // read only after the lambda has returned.
                         static AliveToken owner;
                         AdDispatcher::Schedule(owner, 60, [] {});
                     },
                     [] { return AdDispatcher::PendingCount() > 0; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformServices, CallbackPendingWhenItsEngineGoesNeverRuns) {
    // The callback shares ownership of the counter, so the counter stays valid for as long as
    // anything still holds the callback.
    auto ran = std::make_shared<int>(0);
    AliveToken owner;
    {
        Engine engine;
        AdDispatcher::Schedule(owner, 0.5, [ran] { ++*ran; });
        // A single frame leaves the half-second wait unfinished when the engine is destroyed.
        engine.Frame();
    }
    Engine next;
    for (int i = 0; i < 120; ++i) next.Frame();
    EXPECT_EQ(*ran, 0);
    EXPECT_EQ(AdDispatcher::PendingCount(), 0);
}

TEST(PlatformServices, WithoutAnEngineNothingIsKeptAndTheRefusalIsLogged) {
    LogCapture log;
    Browser::SetOpener([](const std::string&) { return true; });
    VehicleHandling::SetGlobalPreset(HandlingPreset::SPORT);
    // Reading the preset without an engine gives STANDARD, not the SPORT just requested, so
    // callers get a usable value instead of a failure.
    EXPECT_EQ(VehicleHandling::GlobalPreset(), HandlingPreset::STANDARD);
    EXPECT_FALSE(Browser::OpenURL("https://example.com"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no engine running"));
}

}  // namespace
}  // namespace vorn
