// Two game clients and the real vorn-server process on loopback: both end up in the same room
// and each reads the other's nickname, car and whole tuning state.
#include <gtest/gtest.h>

#include <random>

#include "MatchmakerTestSupport.h"
#include "multiplayer/Matchmaker.h"
#include "net/ServerProcess.h"

namespace vorn::testing {
namespace {

#if defined(VORN_SERVER_EXE)

using E = MatchmakerEventType;

// A tuning state as the garage writes it, with two decal pictures in Base64.
std::string TuningStateWithDecals(unsigned seed, size_t decalBytes) {
    // The standard fixes the output of mt19937 for a given seed, so a state is the same in each
    // run. The two players use different seeds, so one state cannot pass for the other.
    std::mt19937 rng(seed);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    auto decal = [&] {
        std::string s(decalBytes, 'A');
        for (char& c : s) c = alphabet[rng() % 64];
        return s + "==";
    };
    // The size is in Base64 characters per picture, not decoded bytes. With 150 * 1024, each
    // picture is 153,600 characters plus "==", so the whole state is over 300,000 characters long.
    return "3|PLAYER " + std::to_string(seed) + "|0|0.4637681|[True-" + decal() + "_" + decal() +
           "]";
}

class TwoPlayers : public MatchmakerFixture {};

TEST_F(TwoPlayers, MeetInOneRoomAndReadEachOthersCarAndTuning) {
    ServerProcess server(VORN_SERVER_EXE);
    ASSERT_NE(server.port, 0) << server.Output();
    UseServer(server.port);

    struct Player {
        RecordingMatchmaker* mm;
        std::string nickname, car, tuning;
    };
    // A braced list is evaluated from left to right, so Ann gets the game's own client and Bob a
    // separate one.
    std::vector<Player> players = {
        {NewMatchmaker("ann"), "Ann", "sedan", TuningStateWithDecals(1, 150 * 1024)},
        {NewMatchmaker("bob"), "Bob", "pickup", TuningStateWithDecals(2, 120 * 1024)}};
    for (auto& p : players) p.mm->Connect(MultiplayerSettings::Instance().version);
    // The failed join is the awaited outcome here, not an error: the server has just started and
    // has no room yet. Both clients must have got this far before the first one makes a room.
    ASSERT_TRUE(RunUntil([&] {
        return players[0].mm->Saw(E::FAIL_TO_JOIN_ROOM) && players[1].mm->Saw(E::FAIL_TO_JOIN_ROOM);
    })) << server.Output();

    // What the level does once the nickname is in.
    for (auto& p : players) {
        auto holder = PlayerHolder::With(ClientOf(p.mm).LocalPlayer());
        holder.SetNickname(p.nickname);
        holder.SetCar(p.car);
        holder.SetTuningState(p.tuning);
        // The properties are set and saved before the race is joined, so the other side finds them
        // with the player.
        holder.Save();
        p.mm->JoinRace(RoomType::FREE_RIDE, "Level1",
                       MultiplayerSettings::Instance().maxPlayersInRoom);
        // Waiting inside the loop makes the joins follow each other, so Ann's room exists by the
        // time Bob looks for one.
        ASSERT_TRUE(RunUntil([&] { return p.mm->Saw(E::ROOM_JOINED); }))
            << p.nickname << server.Output();
    }
    // Bob's own event says nothing about Ann's client, which hears of him separately; her copy of
    // the room is read only after it counts two players.
    ASSERT_TRUE(
        RunUntil([&] { return ClientOf(players[0].mm).CurrentRoom()->PlayerCount() == 2; }));

    auto roomA = ClientOf(players[0].mm).CurrentRoom();
    auto roomB = ClientOf(players[1].mm).CurrentRoom();
    EXPECT_EQ(roomA->name, roomB->name);
    for (int me = 0; me < 2; ++me) {
        const Player& other = players[1 - me];
        auto room = ClientOf(players[me].mm).CurrentRoom();
        uint32_t otherActor = ClientOf(other.mm).LocalPlayer()->actorNumber;
        auto seen = PlayerHolder::With(room->GetPlayer(otherActor));
        EXPECT_EQ(seen.Nickname(), other.nickname);
        EXPECT_EQ(seen.Car(), other.car);
        EXPECT_EQ(seen.TuningState().size(), other.tuning.size());
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both huge strings.
        EXPECT_TRUE(seen.TuningState() == other.tuning)
            << other.nickname << "'s tuning state differs";
    }
    EXPECT_EQ(server.Stop(SIGTERM), 0);
    EXPECT_EQ(server.Output().find("Dropping"), std::string::npos) << server.Output();
}

#endif

}  // namespace
}  // namespace vorn::testing
