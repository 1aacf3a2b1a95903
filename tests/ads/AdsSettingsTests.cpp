/*
 * Checks how advert settings are read from JSON, with bad values logged and replaced by defaults,
 * and how the small components that depend on those settings behave. The plain tests look at
 * settings objects alone. The component tests run in the AdsTest fixture, whose SetUp installs
 * `settings` as the shared instance, so a change made through that pointer is what the components
 * read. The on/off switch for adverts is static and shared by NoAdsSwitch, AdsEnabledToggle and
 * the manager, so tests that depend on its starting value set it first.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AdsTestSupport.h"
#include "core/HashedKey.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "monetisation/AdsEnabledToggle.h"
#include "monetisation/AdsTester.h"
#include "monetisation/AdsV2Helper.h"
#include "monetisation/MarketObject.h"
#include "monetisation/NoAdsSwitch.h"
#include "platform/browser/Browser.h"

namespace vorn::testing {
namespace {

TEST(AdsSettingsV2Test, ReadsEveryFieldOfTheAsset) {
    // The order list mixes names with a number on purpose: 1 is read as ZoneAds. Renumbering
    // AdsType would therefore change what existing assets mean, even if every name stayed the
    // same.
    auto s = AdsSettingsV2::FromJson(nlohmann::json::parse(R"({
        "AdsShowOrder": ["LocationAds", 1, "USE_ORDER"],
        "market": "StoreC",
        "pubLinkC": "https://c.example/pub", "appLinkC": "https://c.example/app",
        "storeCConfig": {"appId": "app", "zone": "z", "rewardZone": "r"},
        "usePlatformAdsProject": false, "placementAdsProjectId": "p",
        "placementAdsTestMode": true, "placementAdsZone": "rv",
        "delayBetweenAds": 45.5, "loggingEnabled": true
    })"));
    EXPECT_EQ(s.AdsShowOrder,
              (std::vector<AdsType>{AdsType::LocationAds, AdsType::ZoneAds, AdsType::USE_ORDER}));
    EXPECT_EQ(s.market, AdsMarket::StoreC);
    // With StoreC chosen, both links and the zone config must come from the C fields. The A and B
    // fields are absent from this JSON, so picking the wrong set could not give these values.
    EXPECT_EQ(s.DeveloperURL(), "https://c.example/pub");
    EXPECT_EQ(s.AppMarketURL(), "https://c.example/app");
    EXPECT_EQ(s.ZoneConfigForMarket().rewardZone, "r");
    EXPECT_TRUE(s.IsMarketUsingPlacementAds());
    EXPECT_EQ(s.PlacementAdsZone(), std::optional<std::string>("rv"));
    EXPECT_TRUE(s.placementAdsTestMode);
    EXPECT_FLOAT_EQ(s.delayBetweenAds, 45.5f);
    EXPECT_TRUE(s.loggingEnabled);
}

TEST(AdsSettingsV2Test, DefaultsMatchTheGame) {
    AdsSettingsV2 s;
    EXPECT_EQ(s.AdsShowOrder, (std::vector<AdsType>{AdsType::PlacementAds, AdsType::ZoneAds,
                                                    AdsType::LocationAds}));
    EXPECT_EQ(s.market, AdsMarket::StoreA);
    EXPECT_TRUE(s.usePlatformAdsProject);
    EXPECT_EQ(s.PlacementAdsZone(), std::nullopt);  // the service's default placement
    // The field keeps its name even though the accessor gives nothing for these defaults, so code
    // that asks for a placement has to use PlacementAdsZone() and not the field.
    EXPECT_EQ(s.placementAdsZone, "rewardedVideo");
    EXPECT_FLOAT_EQ(s.delayBetweenAds, 0.f);
    EXPECT_FALSE(s.loggingEnabled);
    s.market = AdsMarket::StoreB;
    EXPECT_FALSE(s.IsMarketUsingPlacementAds());
}

struct BadCase {
    const char* name;
    const char* json;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// BadCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class AdsSettingsBadValueTest : public ::testing::TestWithParam<BadCase> {};

// Each case spoils one field, or the whole document, and the same four fields are compared every
// time. That also shows that one bad value leaves its neighbours alone.
TEST_P(AdsSettingsBadValueTest, IsLoggedAndLeavesTheDefault) {
    LogCapture log;
    auto s = AdsSettingsV2::FromJson(nlohmann::json::parse(GetParam().json));
    AdsSettingsV2 defaults;
    EXPECT_EQ(s.AdsShowOrder, defaults.AdsShowOrder);
    EXPECT_EQ(s.market, defaults.market);
    EXPECT_FLOAT_EQ(s.delayBetweenAds, defaults.delayBetweenAds);
    EXPECT_EQ(s.pubLinkA, defaults.pubLinkA);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "AdsSettings"));
}

// An order list whose entries are all unknown, such as "Banner" and 9, counts as bad just like an
// empty one and brings back the default order. The case names become part of the test names, so
// they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Values, AdsSettingsBadValueTest,
    ::testing::Values(BadCase{"EmptyOrder", R"({"AdsShowOrder": []})"},
                      BadCase{"OnlyUnknownTypes", R"({"AdsShowOrder": ["Banner", 9]})"},
                      BadCase{"OrderNotAList", R"({"AdsShowOrder": "ZoneAds"})"},
                      BadCase{"UnknownMarket", R"({"market": 7})"},
                      BadCase{"NegativeDelay", R"({"delayBetweenAds": -5})"},
                      BadCase{"LinkNotText", R"({"pubLinkA": 12})"},
                      BadCase{"NotAnObject", R"([1, 2])"}),
    [](const auto& info) { return std::string(info.param.name); });

// A bad field falls back to its default, so the loaded object could look fine with a broken asset.
// The absence of an error in the log is what shows that the asset was read as written.
TEST(AdsSettingsV2Test, ShippedAssetLoadsWithoutErrors) {
    LogCapture log;
    auto s = AdsSettingsV2::Load();
    EXPECT_FALSE(log.Contains(LogLevel::Error, "AdsSettings"));
    EXPECT_FALSE(s->ZoneConfigForMarket().appId.empty());
    // Links that the browser's address check refuses would leave the store and publisher buttons
    // doing nothing.
    EXPECT_TRUE(Browser::IsAllowedURL(s->AppMarketURL()));
    EXPECT_TRUE(Browser::IsAllowedURL(s->DeveloperURL()));
}

class AdsComponentsTest : public AdsTest {};

TEST_F(AdsComponentsTest, NoAdsSwitchShowsItsNodeOnlyWithAdvertsOn) {
    AdsSettingsV2::SetAdsEnabled(false);
    Node* hidden = Node::Create("RemoveAds");
    hidden->AddComponent<NoAdsSwitch>();
    EXPECT_FALSE(hidden->activeSelf());

    AdsSettingsV2::SetAdsEnabled(true);
    Node* shown = Node::Create("RemoveAds2");
    shown->AddComponent<NoAdsSwitch>();
    EXPECT_TRUE(shown->activeSelf());
    // The component switched its own node off and still reacts, so its subscription has to last
    // while the node is inactive. Unsubscribing on disable would leave the node hidden for good.
    EXPECT_TRUE(hidden->activeSelf());  // follows the switch

    AdsEnabledToggle toggle;
    toggle.OnToggleAdsEnabled(false);
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_FALSE(AdsEnabledToggle::IsOn());
}

TEST_F(AdsComponentsTest, NoAdsSwitchStopsListeningWhenDestroyed) {
    Node* n = Node::Create("RemoveAds");
    n->AddComponent<NoAdsSwitch>();
    Node::Destroy(n);
    // The component's clean-up is given one frame to run before the listeners are counted.
    Frames(1);
    EXPECT_EQ(AdsSettingsV2::onAdsEnabledChanged.GetListenerCount(), 0);
    AdsSettingsV2::SetAdsEnabled(false);  // must not touch the destroyed node
}

TEST_F(AdsComponentsTest, TogglingAdvertsOffStopsInterstitialsButNotRewardedVideos) {
    AdsManagerV2* m = ReadyManager();
    AdsEnabledToggle toggle;
    toggle.OnToggleAdsEnabled(false);
    // ShowAd answers true although nothing reaches the screen, so its result does not tell a
    // caller that an advert was seen.
    EXPECT_TRUE(m->ShowAd(AdsType::LocationAds));
    EXPECT_TRUE(screen.shown.empty());
    EXPECT_TRUE(m->ShowRewardedVideo(AdsType::LocationAds));
    EXPECT_EQ(screen.Networks(), (std::vector<std::string>{"LocationAds"}));
    toggle.OnToggleAdsEnabled(true);
    Seconds(0.1);
    EXPECT_TRUE(m->ShowAd(AdsType::LocationAds));
    // The two are the rewarded video shown while adverts were off and the interstitial shown after
    // they came back on.
    EXPECT_EQ(screen.shown.size(), 2u);
}

struct MarketCase {
    const char* name;
    std::vector<AdsMarket> available;
    bool visible;
};

void PrintTo(const MarketCase& c, std::ostream* os) {
    *os << c.name;
}

// AdsTest already brings in ::testing::Test, so the parameter comes through WithParamInterface.
// TestWithParam would add a second Test base and make the class ambiguous.
class MarketObjectTest : public AdsTest, public ::testing::WithParamInterface<MarketCase> {};

TEST_P(MarketObjectTest, ShowsOnlyForListedStores) {
    settings->market = AdsMarket::StoreB;
    Node* n = Node::Create("StoreBadge");
    // The store list is filled in while the node is inactive, because the component makes its
    // choice on activation. On an active node it would decide with the list still empty.
    n->SetActive(false);
    n->AddComponent<MarketObject>()->availableMarkets = GetParam().available;
    n->SetActive(true);
    EXPECT_EQ(n->activeSelf(), GetParam().visible);
}

// An empty list means no store at all, not every store. With StoreB as the market, only the list
// that names StoreB keeps the node active.
INSTANTIATE_TEST_SUITE_P(
    Lists, MarketObjectTest,
    ::testing::Values(MarketCase{"Empty", {}, false},
                      MarketCase{"OtherStores", {AdsMarket::StoreA, AdsMarket::StoreC}, false},
                      MarketCase{"Listed", {AdsMarket::StoreA, AdsMarket::StoreB}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsComponentsTest, HelperOpensTheStoreAndPublisherPagesOfTheBuild) {
    BrowserRecorder browser;
    settings->market = AdsMarket::StoreC;
    auto* helper = Node::Create("Links")->AddComponent<AdsV2Helper>();
    helper->OpenMarketPage();
    helper->OpenDeveloperPage();
    // The link is changed after the helper was created, so the helper has to read the settings at
    // the moment of the call. The file address is then refused, which is why only two addresses
    // are recorded for three calls.
    settings->appLinkC = "file:///home";
    helper->OpenMarketPage();
    EXPECT_EQ(browser.opened,
              (std::vector<std::string>{"https://c.example/app", "https://c.example/pub"}));
}

TEST_F(AdsComponentsTest, OptionsToggleShowsAndStoresTheSwitch) {
    AdsSettingsV2::SetAdsEnabled(false);
    Node* n = Node::Create("AdsToggle");
    // Both components are added before the node wakes, so AdsEnabledToggle finds the Toggle beside
    // it and can set it from the stored switch.
    n->SetActive(false);
    auto* toggle = n->AddComponent<Toggle>();
    n->AddComponent<AdsEnabledToggle>();
    n->SetActive(true);
    EXPECT_FALSE(toggle->isOn);  // the stored value, not the scene's default

    ASSERT_TRUE(toggle->Press());
    EXPECT_TRUE(AdsSettingsV2::AdsEnabled());
    // The fallback of -1 tells a missing key from a stored 0. The first press takes the switch
    // from off to on and stores 1, and the second stores 0.
    EXPECT_EQ(Prefs::GetInt(HashedKey::Of("ads_enabled"), -1), 1);
    ASSERT_TRUE(toggle->Press());
    EXPECT_EQ(Prefs::GetInt(HashedKey::Of("ads_enabled"), -1), 0);
}

TEST_F(AdsComponentsTest, ToggleBoundByNameStoresTheSwitch) {
    Node* target = Node::Create("Options");
    target->AddComponent<AdsEnabledToggle>();
    Node* n = Node::Create("AdsToggle");
    auto* toggle = n->AddComponent<Toggle>();
    // The method is bound by its name as text, so renaming OnToggleAdsEnabled would still compile
    // and only fail when the event is raised.
    toggle->onValueChanged.AddPersistentListener(target, "OnToggleAdsEnabled");
    toggle->SetIsOn(false);
    EXPECT_FALSE(AdsSettingsV2::AdsEnabled());
}

TEST_F(AdsComponentsTest, TestButtonsBoundByNameShowEachNetwork) {
    ReadyManager();
    std::vector<std::string> shown;
    for (AdsType t : {AdsType::PlacementAds, AdsType::ZoneAds, AdsType::LocationAds}) {
        Node* n = Node::Create("BtnTest");
        n->AddComponent<AdsTester>()->type = t;
        auto* button = n->AddComponent<Button>();
        // Tester and button sit on the same node, and the button reaches ShowAdsReward by name.
        // The type set on each tester decides which network is asked.
        button->onClick.AddPersistentListener(n, "ShowAdsReward");
        ASSERT_TRUE(button->Press());
        Seconds(0.5);
    }
    EXPECT_EQ(screen.Networks(),
              (std::vector<std::string>{"PlacementAds", "ZoneAds", "LocationAds"}));
}

}  // namespace
}  // namespace vorn::testing
