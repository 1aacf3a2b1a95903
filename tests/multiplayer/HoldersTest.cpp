/*
 * Checks the holders that give typed access to player and room property tables, and the helpers
 * that build room options. The tables are filled in memory or belong to a client that never
 * connects, so no server is needed. Setters stage a value in the holder, getters read the
 * published table, and Save carries the staged values over. Long tuning text is stored as numbered
 * pieces, which the reader joins again from piece 0 onwards.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "multiplayer/Matchmaker.h"
#include "multiplayer/PlayerHolder.h"
#include "multiplayer/RoomHolder.h"
#include "platform/net/NetClient.h"

namespace vorn {
namespace {

std::shared_ptr<NetPlayer> PlayerWith(Properties props) {
    // A player without a client, which is enough for a holder that only reads.
    auto p = std::make_shared<NetPlayer>();
    p->properties = std::move(props);
    return p;
}

std::string Repeat(const std::string& piece, size_t times) {
    std::string s;
    // Repeats a whole string; the std::string fill constructor repeats a single byte and could not
    // build runs of a two-byte character.
    for (size_t i = 0; i < times; ++i) s += piece;
    return s;
}

TEST(PlayerHolder, TuningStateSplitsIntoPiecesOfAtMost255Characters) {
    struct Case {
        std::string text;
        std::vector<size_t> pieceBytes;
    };
    // Sizes on both sides of each cut: 255 fits in one piece, 256 spills one character, and 510
    // fills two pieces without an empty third. Empty text yields no piece at all.
    std::vector<Case> cases = {
        {"", {}},
        {"a", {1}},
        {std::string(255, 'a'), {255}},
        {std::string(256, 'a'), {255, 1}},
        {std::string(510, 'a'), {255, 255}},
        {std::string(511, 'a'), {255, 255, 1}},
        // Characters, not bytes: a two-byte character is never cut in half.
        {Repeat("\xC3\xA9", 255), {510}},
        {Repeat("\xC3\xA9", 256), {510, 2}},
    };
    for (const auto& c : cases) {
        PlayerHolder h;
        h.SetTuningState(c.text);
        Properties pieces = h.SaveTuningState();
        // Stops the case here on a wrong count, before the pieces are looked up by number.
        ASSERT_EQ(pieces.size(), c.pieceBytes.size()) << c.text.size() << " bytes";
        std::string joined;
        for (size_t i = 0; i < c.pieceBytes.size(); ++i) {
            const std::string* piece = FindString(pieces, "tuning_state_part" + std::to_string(i));
            ASSERT_NE(piece, nullptr);
            EXPECT_EQ(piece->size(), c.pieceBytes[i]);
            joined += *piece;
        }
        EXPECT_EQ(joined, c.text);
        // Reads the pieces back as another player would, so that splitting and joining are checked
        // against each other.
        EXPECT_EQ(PlayerHolder::With(PlayerWith(pieces)).TuningState(), c.text);
    }
}

TEST(PlayerHolder, TuningStateReadStopsAtTheFirstMissingPiece) {
    // Reading begins at part 0, so a lone part 1 gives nothing.
    EXPECT_EQ(
        PlayerHolder::With(PlayerWith({{"tuning_state_part1", std::string("b")}})).GetTuningState(),
        "");
    auto gap = PlayerWith(
        {{"tuning_state_part0", std::string("a")}, {"tuning_state_part2", std::string("c")}});
    // Part 1 is absent, so part 2 is ignored; joining across the gap would give "ac", a text
    // nobody sent.
    EXPECT_EQ(PlayerHolder::With(gap).GetTuningState(), "a");
}

TEST(PlayerHolder, AbsentPropertiesReadAsDefaults) {
    auto holder = PlayerHolder::With(PlayerWith({}));
    EXPECT_EQ(holder.Nickname(), "Driver!");
    EXPECT_EQ(holder.CarNumber(), "PLAYER");
    EXPECT_EQ(holder.CarColor(), -1);
    EXPECT_EQ(holder.Car(), "");
    EXPECT_EQ(holder.TuningState(), "");
    // The plain fields are filled by With and must carry the same defaults as the getters.
    EXPECT_EQ(holder.nickname, "Driver!");
    EXPECT_EQ(holder.carColorIndex, -1);
    // A value of another type counts as absent.
    auto wrongTypes = PlayerHolder::With(
        PlayerWith({{"nickname", int32_t(3)}, {"car_color", std::string("red")}}));
    EXPECT_EQ(wrongTypes.Nickname(), "Driver!");
    EXPECT_EQ(wrongTypes.CarColor(), -1);
}

TEST(PlayerHolder, PeerTextForLabelsAndLogsIsPrintable) {
    struct Case {
        std::string sent, shown;
    };
    std::vector<Case> cases = {
        {"Ann\n[error] forged line", "Ann?[error] forged line"},
        {"\x1b[2Jclear", "?[2Jclear"},
        {"tab\there\x7f", "tab?here?"},
        {"Zoë", "Zoë"},
    };
    // Each control character becomes one question mark and the rest stays, so text from another
    // player cannot break a log line or steer a terminal. Letters outside ASCII pass unchanged.
    for (const auto& c : cases) {
        auto holder =
            PlayerHolder::With(PlayerWith({{"nickname", c.sent}, {"car_number", c.sent}}));
        EXPECT_EQ(holder.Nickname(), c.shown);
        EXPECT_EQ(holder.nickname, c.shown);
        EXPECT_EQ(holder.CarNumber(), c.shown);
    }
}

TEST(PlayerHolder, PublishedValuesAreReadWhileStagedOnesWaitForSave) {
    NetClient client;  // never connected: the local player's table still merges
    // Assigned straight to the table, these values count as already published.
    client.LocalPlayer()->properties = {{"player_car", std::string("sedan")},
                                        {"car_color", int32_t(4)},
                                        {"car_number", std::string("AB 123")}};
    auto holder = PlayerHolder::With(client.LocalPlayer());
    EXPECT_EQ(holder.carId, "sedan");
    EXPECT_EQ(holder.carColorIndex, 4);
    holder.SetCar("pickup");
    holder.SetNickname("Ann");
    // The getters still read the published table: the old car, and the default nickname since none
    // was published.
    EXPECT_EQ(holder.Car(), "sedan");
    EXPECT_EQ(holder.Nickname(), "Driver!");
    // Save merges into the table, so keys it does not write, such as the car number, keep their
    // values.
    holder.Save();
    EXPECT_EQ(holder.Car(), "pickup");
    EXPECT_EQ(holder.Nickname(), "Ann");
    EXPECT_EQ(holder.CarNumber(), "AB 123") << "Save publishes only car, nickname and tuning state";
}

TEST(PlayerHolder, GeneratePropertiesHoldsCarNicknameAndPieces) {
    PlayerHolder h;
    h.SetCar("sedan");
    h.SetNickname("Ann");
    h.SetCarColor(3);
    h.SetCarNumber("X");
    h.SetTuningState(std::string(300, 't'));
    Properties p = h.GenerateProperties();
    // Car, nickname and two tuning pieces make four. Colour and number were set on the holder but
    // are left out. The 300 characters split into 255 and 45.
    EXPECT_EQ(p.size(), 4u);
    EXPECT_EQ(*FindString(p, "player_car"), "sedan");
    EXPECT_EQ(*FindString(p, "nickname"), "Ann");
    EXPECT_EQ(FindString(p, "tuning_state_part0")->size(), 255u);
    EXPECT_EQ(FindString(p, "tuning_state_part1")->size(), 45u);
}

TEST(PlayerHolder, ShorterTuningStateReplacesALongerOneWhole) {
    NetClient client;
    auto holder = PlayerHolder::With(client.LocalPlayer());
    // 700 characters need three pieces of 255, 255 and 190, while the 300 saved next need only
    // parts 0 and 1.
    holder.SetTuningState(std::string(700, 'a'));
    holder.Save();
    ASSERT_EQ(holder.TuningState(), std::string(700, 'a'));
    holder.SetTuningState(std::string(300, 'b'));
    holder.Save();
    EXPECT_EQ(holder.TuningState(), std::string(300, 'b'));
    // Save has to remove the surplus key. A merge alone would keep the old part 2, and the reader
    // would append it to the new text.
    EXPECT_EQ(client.LocalPlayer()->properties.count("tuning_state_part2"), 0u);
    holder.SetTuningState("");
    holder.Save();
    EXPECT_EQ(holder.TuningState(), "");
    // Even part 0 has to go for an empty text, or a reader would still find the start of the old
    // one.
    EXPECT_EQ(client.LocalPlayer()->properties.count("tuning_state_part0"), 0u);
}

std::shared_ptr<NetRoom> RoomWith(Properties props, uint8_t maxPlayers, int players) {
    auto room = std::make_shared<NetRoom>();
    room->name = "r1";
    room->options.customProperties = std::move(props);
    room->options.maxPlayers = maxPlayers;
    // Player numbers start at 1, and only the number of entries matters to the tests here.
    for (int i = 1; i <= players; ++i) room->players[uint32_t(i)] = std::make_shared<NetPlayer>();
    return room;
}

TEST(RoomHolder, AbsentPropertiesReadAsUndefined) {
    auto holder = RoomHolder::With(RoomWith({}, 5, 1));
    EXPECT_EQ(holder.Type(), RoomType::UNDEFINED);
    EXPECT_EQ(holder.Map(), "map_undefined");
    auto set = RoomHolder::With(
        RoomWith(Matchmaker::GenerateRoomProperties(RoomType::LAP_RACE, "harbour"), 5, 1));
    EXPECT_EQ(set.Type(), RoomType::LAP_RACE);
    // The field is loaded by With and has to agree with the getter.
    EXPECT_EQ(set.type, RoomType::LAP_RACE);
    EXPECT_EQ(set.Map(), "harbour");
    EXPECT_EQ(set.ToString(), "Room r1 type LAP_RACE map harbour");
}

TEST(RoomHolder, FullOnlyWithALimitThatIsReached) {
    struct Case {
        uint8_t max;
        int players;
        bool full;
    };
    // A limit of 0 means no limit, so even 30 players do not fill the room; otherwise reaching the
    // limit counts as full.
    for (const auto& c : std::vector<Case>{
             {0, 1, false}, {0, 30, false}, {5, 5, true}, {5, 4, false}, {1, 1, true}}) {
        EXPECT_EQ(RoomHolder::With(RoomWith({}, c.max, c.players)).Full(), c.full)
            << int(c.max) << "/" << c.players;
    }
    // A holder without a room must answer false instead of reaching through a null room.
    EXPECT_FALSE(RoomHolder{}.Full());
}

TEST(Matchmaker, RoomOptionsShowTypeAndMapInTheLobby) {
    Properties props = Matchmaker::GenerateRoomProperties(RoomType::FREE_RIDE, "Level1");
    // The type is stored as a 32-bit number, not as its name, so the stored value type is part of
    // what is compared.
    EXPECT_EQ(props, (Properties{{"room_type", int32_t(1)}, {"room_map", std::string("Level1")}}));
    RoomOptions o = Matchmaker::GenerateRoomOptions(RoomType::SPRINT_RACE, "m", 0);
    EXPECT_EQ(o.customProperties, Matchmaker::GenerateRoomProperties(RoomType::SPRINT_RACE, "m"));
    // Names the custom properties that the lobby may show; the values themselves stay in
    // customProperties.
    EXPECT_EQ(o.lobbyProperties, (std::vector<std::string>{"room_type", "room_map"}));
    EXPECT_EQ(o.maxPlayers, Matchmaker::MAX_PLAYERS_NO_LIMIT);
    EXPECT_EQ(Matchmaker::Lobby(), (LobbyDescriptor{"", LobbyKind::ASYNC_RANDOM_LOBBY}));
    EXPECT_EQ(RoomTypeName(RoomType::TIME_TRIAL), "TIME_TRIAL");
    // A number outside the enum is printed as digits, so an unknown type still gives readable
    // text.
    EXPECT_EQ(RoomTypeName(static_cast<RoomType>(42)), "42");
}

}  // namespace
}  // namespace vorn
