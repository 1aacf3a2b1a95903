// The matchmaker's flows against a room server running in this process, pumped by the frame loop.
#include <gtest/gtest.h>

#include "MatchmakerTestSupport.h"
#include "multiplayer/Matchmaker.h"
#include "platform/net/ServerHost.h"

namespace vorn::testing {
namespace {

using E = MatchmakerEventType;

class MatchmakerFlow : public MatchmakerFixture {
protected:
    void SetUp() override {
        MatchmakerFixture::SetUp();
        ServerHostConfig config;
        config.bindAddress = "127.0.0.1";
        // Port 0 lets the system pick a free port, so tests do not collide; the real number is
        // known only after Start.
        config.port = 0;
        config.summarySeconds = 0;
        config.peerTimeoutMs = 1000;
        host = std::make_unique<ServerHost>(config);
        ASSERT_TRUE(host->Start());
        // Client and server share one thread of control: the server makes progress only while a
        // test steps frames. The null check matters because TearDown drops the host while this
        // service is still registered.
        engine->AddFrameService("test room server", [this] {
            if (host) host->Poll(0);
        });
        // Must come after Start, as the port is not known earlier.
        UseServer(host->Port());
    }
    void TearDown() override {
        // The server goes first, while the engine that polls it still exists.
        host.reset();
        MatchmakerFixture::TearDown();
    }

    // Connected, past the first FAIL_TO_JOIN_ROOM, as the level sees it before the nickname.
    RecordingMatchmaker* Connected(const std::string& name) {
        auto* mm = NewMatchmaker(name);
        mm->Connect("1.0");
        // A first connection has no stored join request, so it ends in this event. Waiting for it
        // marks the point where the matchmaker is idle in the lobby.
        EXPECT_TRUE(RunUntil([&] { return mm->Saw(E::FAIL_TO_JOIN_ROOM); })) << name;
        // Without clearing, later waits could be satisfied by events from the connection itself.
        mm->events.clear();
        mm->args.clear();
        return mm;
    }

    // Two callers with the same map end up in the same room, since the second finds the one the
    // first created. The recorded events are kept, so a test that compares them exactly has to
    // clear them first.
    RecordingMatchmaker* InRace(const std::string& name, const std::string& map = "Level1") {
        auto* mm = Connected(name);
        mm->JoinRace(RoomType::FREE_RIDE, map, 5);
        EXPECT_TRUE(RunUntil([&] { return mm->Saw(E::ROOM_JOINED); })) << name;
        return mm;
    }

    // Finds the first line with exactly this text. An absent line gives SIZE_MAX, which sorts
    // after every real index, so a less-than check proves the order only if the later line is
    // known to be present.
    size_t LogIndex(const std::string& text) const {
        const auto& lines = log->Lines();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].text == text) return i;
        }
        return SIZE_MAX;
    }

    size_t LastLogIndex(const std::string& text) const {
        const auto& lines = log->Lines();
        // Counts down by testing before decrementing, so the unsigned index does not wrap below
        // zero and an empty log skips the loop.
        for (size_t i = lines.size(); i-- > 0;) {
            if (lines[i].text == text) return i;
        }
        return SIZE_MAX;
    }

    std::unique_ptr<ServerHost> host;
};

TEST_F(MatchmakerFlow, ConnectingWithNothingPendingReportsConnectedThenFailToJoin) {
    auto* mm = NewMatchmaker("level");
    mm->Connect("1.0");
    ASSERT_TRUE(RunUntil([&] { return mm->Saw(E::FAIL_TO_JOIN_ROOM); }));
    // The whole list is compared, so an additional event would fail the test too.
    EXPECT_EQ(mm->events, (std::vector<E>{E::CONNECTED, E::FAIL_TO_JOIN_ROOM}));
    EXPECT_LT(LogIndex("Connected to master"),
              LogIndex("Failed to join room. Empty temp state! Exit matchmaker."));
    // Once connected there is a local player, but a room exists only after joining one.
    EXPECT_TRUE(Matchmaker::Player().has_value());
    EXPECT_FALSE(Matchmaker::Room().has_value());
}

TEST_F(MatchmakerFlow, FirstPlayerCreatesTheRoomAndTheSecondFindsItAndSeesTheFirst) {
    auto* ann = Connected("ann");
    auto player = Matchmaker::Player();
    ASSERT_TRUE(player);
    player->SetNickname("Ann");
    player->SetCar("sedan");
    // The prefix has 23 characters, so the text is 623 long and crosses the server in three pieces
    // of 255, 255 and 113.
    player->SetTuningState("3|PLAYER|0|0.5|[False-]" + std::string(600, 'x'));
    // Saved before joining, so the room receives the complete player table.
    player->Save();
    ann->JoinRace(RoomType::FREE_RIDE, "Level1", 5);
    ASSERT_TRUE(RunUntil([&] { return ann->Saw(E::ROOM_JOINED); }));
    EXPECT_EQ(ann->events, (std::vector<E>{E::ROOM_JOINED}));
    // No room exists yet: the random join fails, and the matchmaker creates a room from the
    // request it stored.
    size_t joining = LogIndex("Joining race FREE_RIDE map Level1");
    size_t failed = LogIndex("Failed to join room. FREE_RIDE map Level1");
    size_t creating = LogIndex("Creating race FREE_RIDE map Level1");
    size_t joined = LogIndex("Room joined");
    EXPECT_LT(joining, failed);
    EXPECT_LT(failed, creating);
    EXPECT_LT(creating, joined);
    // Completes the chain above: if the last index is real, the three smaller ones are real as
    // well.
    EXPECT_NE(joined, SIZE_MAX);
    // The stored request is cleared after joining. Left in place, it would be taken up again on
    // the next return to the lobby.
    EXPECT_EQ(ann->tempRoomType, RoomType::UNDEFINED);
    EXPECT_EQ(ann->tempRoomMap, "map_undefined");
    auto room = Matchmaker::Room();
    ASSERT_TRUE(room);
    EXPECT_EQ(room->Type(), RoomType::FREE_RIDE);
    EXPECT_EQ(room->Map(), "Level1");
    EXPECT_EQ(room->NetworkRoom->MaxPlayers(), 5);

    auto* bob = Connected("bob");
    // The static accessor cannot be told which matchmaker is meant, so Bob's holder is built from
    // his own client.
    PlayerHolder bobHolder = PlayerHolder::With(ClientOf(bob).LocalPlayer());
    bobHolder.SetNickname("Bob");
    bobHolder.SetCar("pickup");
    bobHolder.SetTuningState("1|BOB|2|1|[False-]");
    bobHolder.Save();
    bob->JoinRace(RoomType::FREE_RIDE, "Level1", 5);
    // Waits for both sides, because the join reaches Bob and Ann as separate events.
    ASSERT_TRUE(
        RunUntil([&] { return bob->Saw(E::ROOM_JOINED) && ann->Saw(E::PLAYER_CONNECTED); }));
    EXPECT_EQ(ClientOf(bob).CurrentRoom()->name, room->NetworkRoom->name);

    // The joined player comes with the event.
    auto joinedPlayer = std::any_cast<std::shared_ptr<NetPlayer>>(ann->args.back());
    auto bobSeenByAnn = PlayerHolder::With(joinedPlayer);
    EXPECT_EQ(bobSeenByAnn.Nickname(), "Bob");
    EXPECT_EQ(bobSeenByAnn.Car(), "pickup");
    EXPECT_EQ(bobSeenByAnn.TuningState(), "1|BOB|2|1|[False-]");
    // The creator of the room has number 1 and the second player number 2, which the log line
    // below confirms.
    auto annSeenByBob = PlayerHolder::With(ClientOf(bob).CurrentRoom()->GetPlayer(1));
    EXPECT_EQ(annSeenByBob.Nickname(), "Ann");
    EXPECT_EQ(annSeenByBob.Car(), "sedan");
    // Compared with the text staged in Ann's holder, so all three pieces must have arrived and
    // been joined in order.
    EXPECT_EQ(annSeenByBob.TuningState(), player->tuningState);
    EXPECT_TRUE(log->Contains("Player connected #2"));
}

// Both search in the same frame, so both random joins find nothing; the room created for one
// of them must take the other in rather than a second room being made.
TEST_F(MatchmakerFlow, TwoPlayersSearchingAtOnceMeetInOneRoom) {
    auto* ann = Connected("ann");
    auto* bob = Connected("bob");
    log->Clear();
    ann->JoinRace(RoomType::FREE_RIDE, "Level1", 5);
    bob->JoinRace(RoomType::FREE_RIDE, "Level1", 5);
    ASSERT_TRUE(RunUntil([&] { return ann->Saw(E::ROOM_JOINED) && bob->Saw(E::ROOM_JOINED); }));
    ASSERT_EQ(log->Count("Failed to join room. FREE_RIDE map Level1"), 2)
        << "both searches should have missed before either room existed";
    EXPECT_EQ(host->Server().RoomCount(), 1u);
    EXPECT_EQ(ClientOf(ann).CurrentRoom()->name, ClientOf(bob).CurrentRoom()->name);
    ASSERT_TRUE(RunUntil([&] { return ClientOf(ann).CurrentRoom()->PlayerCount() == 2; }));
    EXPECT_EQ(ann->tempRoomType, RoomType::UNDEFINED);
    EXPECT_EQ(bob->tempRoomType, RoomType::UNDEFINED);
}

TEST_F(MatchmakerFlow, JoiningARaceFromARoomSwitchesRooms) {
    auto* ann = InRace("ann");
    auto* bob = InRace("bob");
    ASSERT_TRUE(RunUntil([&] { return ann->Saw(E::PLAYER_CONNECTED); }));
    std::string firstRoom = ClientOf(ann).CurrentRoom()->name;
    ann->events.clear();
    bob->events.clear();
    // The log already holds connection and join lines from the setup; clearing it makes the order
    // and count below describe the switch alone.
    log->Clear();

    ann->JoinRace(RoomType::FREE_RIDE, "Level2", 5);
    ASSERT_EQ(ann->events, (std::vector<E>{E::SWITCH_ROOM_STARTED}))
        << "raised at once, before leaving";
    // The request is kept while the old room is left, since it is needed once the lobby is reached
    // again.
    EXPECT_EQ(ann->tempRoomMap, "Level2");
    ASSERT_TRUE(
        RunUntil([&] { return ann->Saw(E::ROOM_JOINED) && bob->Saw(E::PLAYER_DISCONNECTED); }));
    // Unlike a first connection, no FAIL_TO_JOIN_ROOM follows CONNECTED, because a stored request
    // is waiting.
    EXPECT_EQ(ann->events, (std::vector<E>{E::SWITCH_ROOM_STARTED, E::CONNECTED, E::ROOM_JOINED}));
    EXPECT_LT(LogIndex("Left room"), LogIndex("Connected to master"));
    // Once at the call, once again from the stored request when back in the lobby.
    EXPECT_EQ(log->Count("Joining race FREE_RIDE map Level2"), 2);
    // The same text is logged twice, so the last index is needed to show that the second attempt
    // follows the reconnection.
    EXPECT_LT(LogIndex("Connected to master"), LastLogIndex("Joining race FREE_RIDE map Level2"));
    EXPECT_NE(ClientOf(ann).CurrentRoom()->name, firstRoom);
    EXPECT_EQ(Matchmaker::Room()->Map(), "Level2");
    EXPECT_TRUE(log->Contains("Player disconnected #1"));
    EXPECT_EQ(ClientOf(bob).CurrentRoom()->PlayerCount(), 1u);
}

TEST_F(MatchmakerFlow, JoinFreeRideAsksForTwentyPlayersWithoutAMap) {
    auto* mm = Connected("solo");
    mm->JoinFreeRide("Level9");
    ASSERT_TRUE(RunUntil([&] { return mm->Saw(E::ROOM_JOINED); }));
    auto room = Matchmaker::Room();
    // The map passed in is not used for the request: the room reports the undefined map, not
    // Level9.
    EXPECT_EQ(room->Map(), "map_undefined");
    EXPECT_EQ(room->NetworkRoom->MaxPlayers(), 20);
    EXPECT_TRUE(log->Contains("Joining race FREE_RIDE map map_undefined"));
}

TEST_F(MatchmakerFlow, OtherGameVersionIsLostConnectionWithItsCause) {
    auto* mm = NewMatchmaker("old");
    // The other tests connect with "1.0"; this version differs, so the server turns the client
    // away.
    mm->Connect("0.9");
    ASSERT_TRUE(RunUntil([&] { return mm->Saw(E::DISCONNECTED); }));
    ASSERT_EQ(mm->events, (std::vector<E>{E::CONNECTION_LOST, E::DISCONNECTED}));
    // The first argument belongs to CONNECTION_LOST, which carries the cause and is raised before
    // DISCONNECTED.
    EXPECT_EQ(std::any_cast<DisconnectCause>(mm->args[0]), DisconnectCause::VERSION_MISMATCH);
    EXPECT_LT(LogIndex("Connection fail"), LogIndex("Disconnected"));
}

TEST_F(MatchmakerFlow, NoServerIsLostConnection) {
    // Replaces the address chosen in SetUp, and has to do so before the matchmaker is created and
    // connects.
    UseServer(1);  // nothing listens on port 1 of loopback
    auto* mm = NewMatchmaker("lonely");
    mm->Connect("1.0");
    // No server answers, so the client has to give up by itself; the explicit limit allows time
    // for that.
    ASSERT_TRUE(RunUntil([&] { return mm->Saw(E::DISCONNECTED); }, 8.0));
    EXPECT_EQ(std::any_cast<DisconnectCause>(mm->args[0]), DisconnectCause::CONNECT_FAILED);
}

TEST_F(MatchmakerFlow, DisconnectIsReportedAsDisconnectedOnly) {
    auto* mm = InRace("leaver");
    // Removes the join events, so the exact comparison covers the disconnect alone.
    mm->events.clear();
    mm->Disconnect();
    ASSERT_TRUE(RunUntil([&] { return mm->Saw(E::DISCONNECTED); }));
    // A disconnect that was asked for raises no CONNECTION_LOST, which is how listeners can tell
    // it from a failure.
    EXPECT_EQ(mm->events, (std::vector<E>{E::DISCONNECTED}));
    EXPECT_TRUE(log->Contains("Disconnected"));
    EXPECT_FALSE(Matchmaker::Player().has_value());
}

TEST_F(MatchmakerFlow, FailedRandomJoinOrCreationWithoutRequestEndsMatchmaking) {
    auto* mm = NewMatchmaker("unit");
    // The callbacks are called directly and no request is stored. The failed join therefore ends
    // matchmaking instead of going on to create a room.
    mm->OnJoinRandomFailed(ErrorCode::NO_MATCHING_ROOM, "none");
    mm->OnCreateRoomFailed(ErrorCode::ROOM_NAME_TAKEN, "taken");
    EXPECT_EQ(mm->events, (std::vector<E>{E::FAIL_TO_JOIN_ROOM, E::FAIL_TO_CREATE_ROOM}));
    EXPECT_TRUE(log->Contains(LogLevel::Warning,
                              "Failed to join room. Empty temp state! Exit matchmaker."));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Failed to create room. Exit matchmaker."));
}

TEST_F(MatchmakerFlow, RoomPropertiesSavedByAHolderReachTheOthers) {
    auto* ann = InRace("ann");
    auto* bob = InRace("bob");
    auto holder = Matchmaker::Room();
    ASSERT_TRUE(holder);
    holder->SetType(RoomType::PURSUIT);
    holder->SetMap("Level3");
    // Setters change the holder alone; the getter still reads the published room table.
    EXPECT_EQ(holder->Type(), RoomType::FREE_RIDE) << "staged until saved";
    holder->Save();
    // The change has to travel through the server, so frames must run before Bob's copy shows it.
    ASSERT_TRUE(RunUntil(
        [&] { return RoomHolder::With(ClientOf(bob).CurrentRoom()).Type() == RoomType::PURSUIT; }));
    // Only the type was waited for, so the map must have arrived together with it.
    EXPECT_EQ(RoomHolder::With(ClientOf(bob).CurrentRoom()).Map(), "Level3");
    (void)ann;
}

}  // namespace
}  // namespace vorn::testing
