/*
 * Checks how the multiplayer settings are loaded, read from JSON and overridden at run time. The
 * settings live in one shared instance, so the fixture resets it before and after each test;
 * otherwise a server set by one test would still be there in the next. Parsing is tried on
 * separate values that leave that instance alone, and the captured log shows whether a field was
 * refused.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "multiplayer/MultiplayerSettings.h"

namespace vorn {
namespace {

class MultiplayerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { MultiplayerSettings::ResetInstance(); }
    void TearDown() override { MultiplayerSettings::ResetInstance(); }
    LogCapture log;
};

TEST_F(MultiplayerSettingsTest, ShippedAssetPointsAtTheLocalServer) {
    auto& s = MultiplayerSettings::Instance();
    EXPECT_EQ(s.version, "1.0");
    EXPECT_EQ(s.maxPlayersInRoom, 5);
    EXPECT_EQ(s.ServerEndpoint(), (Endpoint{"127.0.0.1", 27450}));
    EXPECT_EQ(&s, &MultiplayerSettings::Instance()) << "loaded once and kept";
}

TEST_F(MultiplayerSettingsTest, UnusableFieldsKeepTheirDefaults) {
    struct Case {
        const char* json;
        std::string version;
        int maxPlayers;
        std::string server;
        bool warns;
    };
    // Absence is not an error: the empty object takes the defaults in silence. A field that is
    // there but unusable must warn, such as a number for the version, a count of 300 or -1, or
    // port 99999, which is above 65535.
    std::vector<Case> cases = {
        {R"({"version": "2.1", "maxPlayersInRoom": 8, "server": "10.0.0.2:9000"})", "2.1", 8,
         "10.0.0.2:9000", false},
        {R"({})", "1.0", 5, "127.0.0.1:27450", false},
        {R"({"version": 3})", "1.0", 5, "127.0.0.1:27450", true},
        {R"({"version": ""})", "1.0", 5, "127.0.0.1:27450", true},
        {R"({"maxPlayersInRoom": 300})", "1.0", 5, "127.0.0.1:27450", true},
        {R"({"maxPlayersInRoom": -1})", "1.0", 5, "127.0.0.1:27450", true},
        {R"({"maxPlayersInRoom": "5"})", "1.0", 5, "127.0.0.1:27450", true},
        {R"({"server": "host:99999"})", "1.0", 5, "127.0.0.1:27450", true},
        {R"({"server": "evil host; rm"})", "1.0", 5, "127.0.0.1:27450", true},
        {R"([1, 2])", "1.0", 5, "127.0.0.1:27450", true},
    };
    for (const auto& c : cases) {
        // The capture lasts for the whole test, so without this a warning from one row would count
        // against the next quiet one.
        log.Clear();
        auto s = MultiplayerSettings::FromJson(nlohmann::json::parse(c.json));
        EXPECT_EQ(s.version, c.version) << c.json;
        EXPECT_EQ(s.maxPlayersInRoom, c.maxPlayers) << c.json;
        EXPECT_EQ(s.server, c.server) << c.json;
        EXPECT_EQ(!log.Lines().empty(), c.warns) << c.json;
    }
}

TEST_F(MultiplayerSettingsTest, ServerCanBeOverriddenWithAValidAddressOnly) {
    EXPECT_TRUE(MultiplayerSettings::SetServer("192.168.1.20:28000"));
    EXPECT_EQ(MultiplayerSettings::Instance().ServerEndpoint(), (Endpoint{"192.168.1.20", 28000}));
    EXPECT_TRUE(MultiplayerSettings::SetServer("game.local"));
    // An address without a port gets 27450, the port of the default server.
    EXPECT_EQ(MultiplayerSettings::Instance().ServerEndpoint(), (Endpoint{"game.local", 27450}));
    EXPECT_FALSE(MultiplayerSettings::SetServer("game.local:http"));
    // The refused address leaves the last accepted one in force; it does not fall back to the
    // default.
    EXPECT_EQ(MultiplayerSettings::Instance().ServerEndpoint(), (Endpoint{"game.local", 27450}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'game.local:http' is not a server address"));
}

}  // namespace
}  // namespace vorn
