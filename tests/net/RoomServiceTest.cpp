// The room service end to end: a real server and real clients over loopback.
#include <gtest/gtest.h>

#include <random>

#include "NetTestSupport.h"

namespace vorn::testing {
namespace {

// Checks what players see of one another and of the server: joins by filter, merged properties,
// object streams, refusals, limits and disconnects. A test makes a request on one client, then
// pumps until an event recorded by that client or another shows the result. Events are strings
// such as "props:1", where the number is the actor; actors are numbered in the order they enter a
// room, so the order of the InRoom calls matters. To show that something does not happen, a test
// pumps for a fixed time and then compares counts or values. Counter feeds the streams with rising
// numbers, which makes a lost, repeated or stale state visible.
std::vector<uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

// Adds nothing to NetFixture, but is the base from which OverLimitMessages and RateLimited are
// derived.
class RoomService : public NetFixture {};

TEST_F(RoomService, TwoClientsFindEachOtherThroughRandomJoinAndSeeProperties) {
    TestClient& a = Connected("Ann");
    // The properties are set before Ann is in a room, so Bob can see them later only if they are
    // carried into the room she creates.
    a->SetLocalPlayerProperties(
        {{"nickname", std::string("Ann")}, {"player_car", std::string("car_2")}});
    a->JoinRandomRoom(FreeRideFilter(), 5, MatchmakingMode::RANDOM_MATCHING, TEST_LOBBY);
    // The failed join shows that no matching room exists yet, so the room Bob finds afterwards has
    // to be Ann's.
    ASSERT_TRUE(PumpUntil([&] { return a.rec.Has("joinRandomFailed:NO_MATCHING_ROOM"); }));
    a->CreateRoom("", FreeRideOptions(5), TEST_LOBBY);
    ASSERT_TRUE(PumpUntil([&] { return a->InRoom(); }));
    const std::string roomName = a->CurrentRoom()->name;
    EXPECT_FALSE(roomName.empty()) << "the server names rooms created without a name";

    TestClient& b = Connected("Bob");
    b->SetLocalPlayerProperties({{"nickname", std::string("Bob")}});
    b->JoinRandomRoom(FreeRideFilter(), 5, MatchmakingMode::RANDOM_MATCHING, TEST_LOBBY);
    // Bob's join and Ann's notice of it reach two different clients, in either order, so both are
    // waited for.
    ASSERT_TRUE(PumpUntil([&] { return b->InRoom() && a.rec.Has("entered:2"); }));

    EXPECT_EQ(b->CurrentRoom()->name, roomName);
    EXPECT_EQ(b->CurrentRoom()->PlayerCount(), 2u);
    EXPECT_EQ(a.rec.lastEntered->name, "Bob");
    // This pointer is kept and read again after the update below, so it also checks that a change
    // reaches the player object already handed out.
    auto annSeenByBob = b->CurrentRoom()->GetPlayer(1);
    ASSERT_TRUE(annSeenByBob);
    EXPECT_EQ(*FindString(annSeenByBob->properties, "nickname"), "Ann");
    EXPECT_EQ(*FindString(annSeenByBob->properties, "player_car"), "car_2");
    EXPECT_EQ(*FindString(a->CurrentRoom()->GetPlayer(2)->properties, "nickname"), "Bob");
    // std::get throws if the variant holds another type, so this checks that the number is still
    // an int32_t after its trip through the server.
    EXPECT_EQ(std::get<int32_t>(b->CurrentRoom()->CustomProperties().at("room_type")), 1);

    // Later changes are merged and seen by the others.
    a->SetLocalPlayerProperties(
        {{"player_car", std::string("car_5")}, {"nickname", std::monostate{}}});
    // A std::monostate value removes its key: after the merge player_car is car_5 and nickname can
    // no longer be found.
    ASSERT_TRUE(PumpUntil([&] { return b.rec.Has("props:1"); }));
    EXPECT_EQ(*FindString(annSeenByBob->properties, "player_car"), "car_5");
    EXPECT_EQ(FindString(annSeenByBob->properties, "nickname"), nullptr);
    EXPECT_TRUE(log->Contains("joined room '" + roomName + "' as actor 2"));
}

TEST_F(RoomService, TuningStateOfSeveralHundredKilobytesArrivesWhole) {
    // The fixed seed gives the same text on each run. Varied text, unlike one repeated letter,
    // shows up pieces that were swapped or doubled.
    std::mt19937 rng(7);
    std::string tuning(300 * 1024, ' ');
    for (char& c : tuning)
        c = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[rng() % 64];
    Properties pieces;
    // 300 * 1024 is 307200 characters, which makes 1204 full pieces of 255 and a last one of 180,
    // so 1205 properties.
    for (size_t i = 0; i * 255 < tuning.size(); ++i) {
        pieces["tuning_state_part" + std::to_string(i)] = tuning.substr(i * 255, 255);
    }
    ASSERT_GT(pieces.size(), 1000u);

    TestClient& a = InRoom("Ann");
    TestClient& b = InRoom("Bob");
    a->SetLocalPlayerProperties(pieces);
    ASSERT_TRUE(PumpUntil([&] { return b.rec.Has("props:1"); }));
    // A late joiner gets it with the room.
    TestClient& c = InRoom("Cy");
    // The two viewers got the data in different ways: b as an update while in the room, c as part
    // of the room on joining.
    for (TestClient* viewer : {&b, &c}) {
        auto ann = (*viewer)->CurrentRoom()->GetPlayer(1);
        ASSERT_TRUE(ann);
        std::string joined;
        for (size_t i = 0;; ++i) {
            auto* piece = FindString(ann->properties, "tuning_state_part" + std::to_string(i));
            // Pieces are fetched by number and the loop stops at the first one missing, so a gap
            // leaves the text short and the comparison below fails.
            if (!piece) break;
            joined += *piece;
        }
        EXPECT_EQ(joined, tuning);
    }
    EXPECT_TRUE(a->IsConnected());
}

TEST_F(RoomService, RandomJoinMatchesLobbyVisiblePropertiesLobbyAndSize) {
    // The owner stays in this room during all the cases, so a failed join means that the filter
    // did not match, not that the room was gone.
    TestClient& owner = Connected("owner");
    RoomOptions options = FreeRideOptions(5, "town");
    options.customProperties["secret"] = std::string("x");  // not lobby-visible
    owner->CreateRoom("", options, TEST_LOBBY);
    ASSERT_TRUE(PumpUntil([&] { return owner->InRoom(); }));

    struct Case {
        const char* name;
        Properties expected;
        // Zero asks for a room of any size. The room here is made for 5, so 5 and 0 can match and
        // 4 cannot.
        uint8_t maxPlayers;
        LobbyDescriptor lobby;
        bool joins;
    };
    // The first three cases match and each later one differs in a single respect. An int64_t 1 is
    // not equal to an int32_t 1, because variants holding different types never compare equal.
    std::vector<Case> cases = {
        {"equal properties and size", FreeRideFilter("town"), 5, TEST_LOBBY, true},
        {"any size", FreeRideFilter("town"), 0, TEST_LOBBY, true},
        {"subset of the properties", {{"room_type", int32_t(1)}}, 0, TEST_LOBBY, true},
        {"other map", FreeRideFilter("harbour"), 0, TEST_LOBBY, false},
        {"other type", {{"room_type", int32_t(2)}}, 0, TEST_LOBBY, false},
        {"same number as another type", {{"room_type", int64_t(1)}}, 0, TEST_LOBBY, false},
        {"property not shown in the lobby", {{"secret", std::string("x")}}, 0, TEST_LOBBY, false},
        {"other size", FreeRideFilter("town"), 4, TEST_LOBBY, false},
        {"other lobby", FreeRideFilter("town"), 5, {"", LobbyKind::DEFAULT}, false},
    };
    TestClient& seeker = Connected("seeker");
    for (const auto& c : cases) {
        // Without this, a failure recorded for an earlier case would end the wait below at once.
        seeker.rec.events.clear();
        seeker->JoinRandomRoom(c.expected, c.maxPlayers, MatchmakingMode::FILL_ROOM, c.lobby);
        ASSERT_TRUE(PumpUntil([&] {
            return seeker->InRoom() || seeker.rec.Has("joinRandomFailed:NO_MATCHING_ROOM");
        })) << c.name;
        EXPECT_EQ(seeker->InRoom(), c.joins) << c.name;
        // A seeker that got in has to be back in the lobby before the next case. The wait for
        // "connected" works because the events were cleared after the first connection.
        if (seeker->InRoom()) {
            seeker->LeaveRoom();
            ASSERT_TRUE(PumpUntil([&] { return seeker.rec.Has("connected"); })) << c.name;
        }
    }
}

TEST_F(RoomService, FullRoomTakesNoOneAndZeroMeansNoLimit) {
    // These two clients fill the room of two, which the ROOM_FULL answer below depends on.
    TestClient& a = InRoom("a", 2);
    InRoom("b", 2);
    TestClient& c = Connected("c");
    // A random join passes over the full room and reports no match, while a join by name gets the
    // real reason.
    c->JoinRandomRoom(FreeRideFilter(), 2, MatchmakingMode::FILL_ROOM, TEST_LOBBY);
    ASSERT_TRUE(PumpUntil([&] { return c.rec.Has("joinRandomFailed:NO_MATCHING_ROOM"); }));
    c->JoinRoom(a->CurrentRoom()->name);
    ASSERT_TRUE(PumpUntil([&] { return c.rec.Has("joinFailed:ROOM_FULL"); }));

    std::vector<TestClient*> crowd;
    // Seven clients, more than the 5 used elsewhere, have to end up in one room. The stored
    // pointers need InRoom to return references that stay valid while further clients are added.
    for (int i = 0; i < 7; ++i) crowd.push_back(&InRoom("crowd" + std::to_string(i), 0, "plaza"));
    for (TestClient* m : crowd)
        EXPECT_EQ((*m)->CurrentRoom()->name, (*crowd[0])->CurrentRoom()->name);
    EXPECT_EQ((*crowd[0])->CurrentRoom()->MaxPlayers(), 0);
    // The count is waited for, because the first member hears of the last arrival some time after
    // that client is in.
    EXPECT_TRUE(PumpUntil([&] { return (*crowd[0])->CurrentRoom()->PlayerCount() == 7; }));
}

TEST_F(RoomService, CreatingARoomUnderATakenNameFails) {
    TestClient& a = Connected("a");
    a->CreateRoom("garage-meet", FreeRideOptions(5), TEST_LOBBY);
    ASSERT_TRUE(PumpUntil([&] { return a->InRoom(); }));
    EXPECT_EQ(a->CurrentRoom()->name, "garage-meet");
    TestClient& b = Connected("b");
    b->CreateRoom("garage-meet", FreeRideOptions(5), TEST_LOBBY);
    ASSERT_TRUE(PumpUntil([&] { return b.rec.Has("createFailed:ROOM_NAME_TAKEN"); }));
    // A refused name costs the client only this request: it stays connected and can try another.
    EXPECT_TRUE(b->IsConnected());
    EXPECT_FALSE(b->InRoom());
}

TEST_F(RoomService, OtherGameVersionIsRefusedWithAClearReason) {
    TestClient& old = NewClient("old", "0.9");
    ASSERT_TRUE(PumpUntil([&] { return old.rec.Has("disconnected:VERSION_MISMATCH"); }));
    // The whole list is compared, so it also shows that the client was never reported as connected
    // and that the failure comes before the disconnect.
    EXPECT_EQ(old.rec.events, (std::vector<std::string>{"failed:VERSION_MISMATCH",
                                                        "disconnected:VERSION_MISMATCH"}));
    // The reason has to name both versions, the client's 0.9 and the server's 1.0, so that a
    // player can tell which side is out of date.
    EXPECT_NE(old.rec.failReason.find("'0.9'"), std::string::npos) << old.rec.failReason;
    EXPECT_NE(old.rec.failReason.find("'1.0'"), std::string::npos) << old.rec.failReason;
    EXPECT_EQ(old->State(), ClientState::DISCONNECTED);
    // A client of the right version still gets in.
    EXPECT_TRUE(Connected("new")->IsConnected());
}

TEST_F(RoomService, ConnectingToNothingFailsWithACause) {
    // The number is kept and set again after the reset, so the client dials the port the server
    // had a moment ago.
    uint16_t unused = port;
    host.reset();  // nothing listens there now
    port = unused;
    TestClient& c = NewClient("lonely");
    // No server is there to send a reason, so the client has to end the attempt itself and supply
    // CONNECT_FAILED.
    ASSERT_TRUE(PumpUntil([&] { return c->State() == ClientState::DISCONNECTED; }, 4.0));
    EXPECT_EQ(c.rec.events,
              (std::vector<std::string>{"failed:CONNECT_FAILED", "disconnected:CONNECT_FAILED"}));
}

TEST_F(RoomService, LeavingReturnsToTheLobbyAndRemovesTheLeaversObjects) {
    TestClient& a = InRoom("a");
    TestClient& b = InRoom("b");
    b->Instantiate("b_car", {1, 0, 0}, QuatIdentity());
    ASSERT_TRUE(PumpUntil([&] { return a.rec.Has("created:b_car"); }));
    // Clearing here makes the list below start with the leaving, and makes "connected" mean the
    // return to the lobby instead of the first connection.
    b.rec.events.clear();
    b->LeaveRoom(true);
    ASSERT_TRUE(PumpUntil([&] { return b.rec.Has("connected") && a.rec.Has("playerLeft:2"); }));
    EXPECT_EQ(b.rec.events, (std::vector<std::string>{"left", "connected"}));
    EXPECT_FALSE(b->InRoom());
    EXPECT_TRUE(b->Objects().empty());
    // The object goes before its owner does. If "removed:b_car" were missing, find would return
    // end(), which is not less than any position, and the check would fail.
    EXPECT_LT(std::find(a.rec.events.begin(), a.rec.events.end(), "removed:b_car"),
              std::find(a.rec.events.begin(), a.rec.events.end(), "playerLeft:2"));
    EXPECT_TRUE(a->Objects().empty());
    // Back in the lobby, it can go to another room.
    b->JoinRandomOrCreateRoom(FreeRideFilter("harbour"), 5, MatchmakingMode::FILL_ROOM,
                              FreeRideOptions(5, "harbour"), TEST_LOBBY);
    // The only other room is for another map, so the random join finds nothing and a new room is
    // created.
    ASSERT_TRUE(PumpUntil([&] { return b->InRoom(); }));
    EXPECT_NE(b->CurrentRoom()->name, a->CurrentRoom()->name);
}

// A source of numbered states: each call adds one and appends the number as 4 bytes. Counting up
// before writing makes the first state 1 and leaves value equal to the last number written.
struct Counter {
    uint32_t value = 0;
    // The returned function points back at this Counter, which therefore has to stay in place as
    // long as the writer may be called.
    NetClient::StateWriter Writer() {
        return [this](std::vector<uint8_t>& out) {
            ++value;
            out.insert(out.end(), reinterpret_cast<uint8_t*>(&value),
                       reinterpret_cast<uint8_t*>(&value) + 4);
            return true;
        };
    }
};

// Reads back what Counter wrote, in the same byte order. A state of any other size gives 0, which
// stands apart from the numbers of a Counter, since those start at 1.
uint32_t ValueOf(const std::vector<uint8_t>& state) {
    uint32_t v = 0;
    if (state.size() == 4) std::memcpy(&v, state.data(), 4);
    return v;
}

TEST_F(RoomService, OwnerStreamReachesOthersAtTheSendRateAndNotItself) {
    TestClient& a = InRoom("a");
    TestClient& b = InRoom("b");
    TestClient& c = InRoom("c");
    Counter counter;
    ObjectId car = a->Instantiate("car", {}, QuatIdentity());
    a->SetStateWriter(car, counter.Writer());
    // Measuring starts once both viewers have a first state, so the set-up time does not count
    // towards the rate.
    ASSERT_TRUE(PumpUntil([&] { return b.rec.StateCount(car) > 0 && c.rec.StateCount(car) > 0; }));
    size_t before = b.rec.StateCount(car);
    PumpFor(1.0);
    size_t perSecond = b.rec.StateCount(car) - before;
    // About 20 states a second are expected; the margin of 5 either way absorbs timing jitter.
    EXPECT_GE(perSecond, 15u);
    EXPECT_LE(perSecond, 25u);
    EXPECT_EQ(a.rec.StateCount(car), 0u);
    // In order and nothing lost on loopback.
    const auto& seen = b.rec.states[car];
    // Each number has to be exactly one above the one before: 4 then 6 means a loss, 4 then 4 a
    // repeat, and 5 then 4 a wrong order.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(ValueOf(seen[i]), ValueOf(seen[i - 1]) + 1);
    EXPECT_EQ(b->FindObject(car)->owner, 1u);
    EXPECT_FALSE(b->FindObject(car)->isMine);
}

TEST_F(RoomService, LateJoinerGetsTheRoomsObjectsWithTheirLatestState) {
    TestClient& a = InRoom("a");
    TestClient& b = InRoom("b");
    Counter counter;
    ObjectId car = a->Instantiate("car", {5, 6, 7}, QuatIdentity(), 0);
    a->SetStateWriter(car, counter.Writer());
    ASSERT_TRUE(PumpUntil([&] { return b.rec.StateCount(car) >= 3; }));
    a->SetStateWriter(car, nullptr);  // stop streaming so "latest" is fixed
    // States still on their way get time to reach the server, so that the last number written is
    // also the latest one it holds.
    PumpFor(0.2);
    TestClient& late = InRoom("late");
    // Exactly one state is expected, because a late joiner is given the latest and not the
    // history.
    ASSERT_TRUE(PumpUntil([&] { return late.rec.StateCount(car) == 1; }));
    auto joined = std::find(late.rec.events.begin(), late.rec.events.end(), "joined");
    auto created = std::find(late.rec.events.begin(), late.rec.events.end(), "created:car");
    EXPECT_LT(joined, created) << "the room is joined before its objects appear";
    EXPECT_EQ(late.rec.created[car].position, Vec3(5, 6, 7));
    // counter.value is the last number written, so an older state kept by the server would show up
    // as a smaller one.
    EXPECT_EQ(ValueOf(late.rec.states[car][0]), counter.value);
}

TEST_F(RoomService, StatesOfAGroupReachOnlyItsMembers) {
    TestClient& a = InRoom("a");
    TestClient& b = InRoom("b");
    Counter counter;
    ObjectId prop = a->Instantiate("crane", {}, QuatIdentity(), 3);
    a->SetStateWriter(prop, counter.Writer());
    // The creation reaches b although it is not in group 3: groups hold back the states, not the
    // object itself.
    ASSERT_TRUE(PumpUntil([&] { return b.rec.Has("created:crane"); }));
    PumpFor(0.3);
    EXPECT_EQ(b.rec.StateCount(prop), 0u) << "group 3 was not joined";
    // The first list names groups to join and the second groups to leave, as the call below shows
    // with the two swapped.
    b->SetInterestGroups({3}, {});
    ASSERT_TRUE(PumpUntil([&] { return b.rec.StateCount(prop) >= 3; }));
    b->SetInterestGroups({}, {3});
    // The request to leave needs time to take effect, and states already sent may still arrive.
    // Counting before that would make the exact comparison below fail now and then.
    PumpFor(0.1);
    size_t after = b.rec.StateCount(prop);
    PumpFor(0.3);
    EXPECT_EQ(b.rec.StateCount(prop), after);
}

TEST_F(RoomService, WritingAnotherPlayersPropertiesIsRefused) {
    TestClient& a = InRoom("a");
    TestClient& b = InRoom("b");
    TestClient& c = InRoom("c");
    a->SetLocalPlayerProperties({{"nickname", std::string("Ann")}});
    // Ann's own change has to be in place at c first, or the later check for "Ann" could not tell
    // a refused write from a late one.
    ASSERT_TRUE(PumpUntil([&] { return c.rec.Has("props:1"); }));
    auto annAsSeenByB = b->CurrentRoom()->GetPlayer(1);
    // True says only that the request was made. The refusal comes from the server and arrives
    // later as an event.
    ASSERT_TRUE(annAsSeenByB->SetCustomProperties({{"nickname", std::string("hacked")}}));
    ASSERT_TRUE(
        PumpUntil([&] { return b.rec.Has("refused:SET_PLAYER_PROPERTIES:NOT_YOUR_PLAYER"); }));
    // A wrongly accepted write would need a moment to reach the others, so the checks wait for it.
    PumpFor(0.2);
    EXPECT_EQ(*FindString(c->CurrentRoom()->GetPlayer(1)->properties, "nickname"), "Ann");
    EXPECT_EQ(*FindString(a->LocalPlayer()->properties, "nickname"), "Ann");
    // Actor 2 is b, so this also rules out that the write was applied to the sender's own player
    // instead.
    EXPECT_EQ(a.rec.Count("props:2"), 0);
    EXPECT_TRUE(b->InRoom()) << "a refusal does not drop the peer";
    EXPECT_TRUE(log->Contains("Refused SET_PLAYER_PROPERTIES"));
}

TEST_F(RoomService, WritingAnotherOwnersStreamOrObjectIsRefused) {
    TestClient& a = InRoom("a");
    TestClient& b = InRoom("b");
    TestClient& c = InRoom("c");
    Counter counter;
    ObjectId car = a->Instantiate("car", {}, QuatIdentity());
    a->SetStateWriter(car, counter.Writer());
    // b has to know the car before it can try to write to it, and c has to be receiving, so that a
    // break in the stream would be noticed.
    ASSERT_TRUE(PumpUntil([&] { return c.rec.StateCount(car) > 0 && b->FindObject(car); }));

    const auto forged = Bytes("FAKE");
    b->QueueState(car, forged);
    ASSERT_TRUE(PumpUntil([&] { return b.rec.Has("refused:WRITE_STATE:NOT_YOUR_OBJECT"); }));
    b->Destroy(car);
    ASSERT_TRUE(PumpUntil([&] { return b.rec.Has("refused:DESTROY:NOT_YOUR_OBJECT"); }));
    // An object id in someone else's range is refused and taken back.
    ObjectId stolen = MakeObjectId(1, 999);
    b->SendRaw(Protocol::Encode(
                   ClientMessage{msg::Instantiate{stolen, "fake_car", {}, QuatIdentity(), 0}}),
               true);
    ASSERT_TRUE(PumpUntil([&] { return b.rec.Has("refused:INSTANTIATE:NOT_YOUR_OBJECT"); }));
    PumpFor(0.3);
    // The text is 4 bytes long, like a Counter state, so size would not give it away and the bytes
    // themselves are compared.
    for (const auto& s : c.rec.states[car]) EXPECT_NE(s, forged);
    EXPECT_TRUE(c->FindObject(car)) << "the car survives a foreign destroy";
    EXPECT_FALSE(c->FindObject(stolen));
    EXPECT_FALSE(c.rec.Has("created:fake_car"));
    size_t before = c.rec.StateCount(car);
    PumpFor(0.3);
    EXPECT_GT(c.rec.StateCount(car), before) << "the owner's stream carries on";
}

// Two rooms streaming; a client of the first sends bytes that are no message.
TEST_F(RoomService, GarbageDropsTheSenderAndNobodyElseNotices) {
    TestClient& a = InRoom("a", 5, "town");
    TestClient& vandal = InRoom("vandal", 5, "town");
    TestClient& c = InRoom("c", 5, "harbour");
    TestClient& d = InRoom("d", 5, "harbour");
    // Each room streams from its own Counter, so trouble in the town room can be told apart from
    // trouble in the harbour room.
    Counter ca, cc;
    ObjectId carA = a->Instantiate("car", {}, QuatIdentity());
    a->SetStateWriter(carA, ca.Writer());
    ObjectId carC = c->Instantiate("car", {}, QuatIdentity());
    c->SetStateWriter(carC, cc.Writer());
    ASSERT_TRUE(
        PumpUntil([&] { return vandal.rec.StateCount(carA) > 0 && d.rec.StateCount(carC) > 0; }));

    std::mt19937 rng(3);
    std::vector<uint8_t> garbage(200);
    for (auto& byte : garbage) byte = uint8_t(rng());
    garbage[0] = 0xEE;  // no such message
    vandal->SendRaw(garbage, true);
    // The sender learns of its drop and the room of the departure separately, so both are waited
    // for.
    ASSERT_TRUE(PumpUntil(
        [&] { return vandal->State() == ClientState::DISCONNECTED && a.rec.Has("playerLeft:2"); }));
    EXPECT_EQ(vandal.rec.failCause, DisconnectCause::PROTOCOL_VIOLATION);
    EXPECT_NE(vandal.rec.failReason.find("malformed"), std::string::npos) << vandal.rec.failReason;
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Dropping player #2 'vandal'"));

    size_t beforeD = d.rec.StateCount(carC), beforeC = c.rec.StateCount(carA);
    (void)beforeC;
    PumpFor(0.5);
    // Half a second at about 20 states a second brings some 10; asking for more than 5 leaves room
    // for a slow machine.
    EXPECT_GT(d.rec.StateCount(carC), beforeD + 5);
    EXPECT_TRUE(a->InRoom() && c->InRoom() && d->InRoom());
    // The server's own count agrees: the harbour room keeps both players and the town room only
    // its first.
    EXPECT_EQ(host->Server().RoomPlayerCount(c->CurrentRoom()->name), 2);
    EXPECT_EQ(host->Server().RoomPlayerCount(a->CurrentRoom()->name), 1);
}

// Changes nothing in the set-up, so these messages are judged by the same limits as the
// RoomService tests.
class OverLimitMessages : public RoomService {};

TEST_F(OverLimitMessages, DropTheSenderWithTheCause) {
    struct Case {
        const char* name;
        // A function instead of ready bytes, so each large message is built only when its turn
        // comes.
        std::function<std::vector<uint8_t>()> message;
        DisconnectCause cause;
    };
    std::vector<Case> cases = {
        {"properties over a megabyte",
         [] {
             Properties p;
             // 4200 values of 255 bytes come to 1071000 bytes before any key is counted, just over
             // the 1048576 of a megabyte.
             for (int i = 0; i < 4200; ++i)
                 p["tuning_state_part" + std::to_string(i)] = std::string(255, 'x');
             return Protocol::Encode(ClientMessage{msg::SetPlayerProperties{0, p}});
         },
         DisconnectCause::LIMIT_EXCEEDED},
        {"too many properties",
         [] {
             Properties p;
             // Keys of at most 5 letters with a bool each stay far below a megabyte in total, so
             // here it is the number of properties that breaks the limit.
             for (int i = 0; i < 9000; ++i) p["k" + std::to_string(i)] = true;
             return Protocol::Encode(ClientMessage{msg::SetPlayerProperties{0, p}});
         },
         DisconnectCause::LIMIT_EXCEEDED},
        {"key too long",
         [] {
             return Protocol::Encode(
                 ClientMessage{msg::SetPlayerProperties{0, {{std::string(100, 'k'), true}}}});
         },
         DisconnectCause::LIMIT_EXCEEDED},
        {"state too large",
         [] {
             static std::vector<uint8_t> big(2000, 1);
             return Protocol::Encode(
                 ClientMessage{msg::ClientStates{{{MakeObjectId(1, 1), 1, big}}}});
         },
         DisconnectCause::LIMIT_EXCEEDED},
        {"room with too many properties",
         [] {
             RoomOptions o;
             for (int i = 0; i < 100; ++i) o.customProperties["p" + std::to_string(i)] = int32_t(i);
             return Protocol::Encode(ClientMessage{msg::CreateRoom{{}, "", o}});
         },
         DisconnectCause::LIMIT_EXCEEDED},
        {"a second hello",
         [] {
             // The client has already said hello in order to get into a room. The message itself
             // is well formed but comes at the wrong time, hence the other cause.
             return Protocol::Encode(ClientMessage{msg::Hello{net::PROTOCOL_VERSION, "1.0", "x"}});
         },
         DisconnectCause::PROTOCOL_VIOLATION},
        {"name too long",
         [] { return Protocol::Encode(ClientMessage{msg::SetName{std::string(200, 'n')}}); },
         DisconnectCause::LIMIT_EXCEEDED},
        {"message over the size limit",
         [] {
             Properties p;
             // 7000 values of 255 bytes make 1785000 bytes, well above the first case, to exceed
             // the size allowed for a whole message.
             for (int i = 0; i < 7000; ++i) p["p" + std::to_string(i)] = std::string(255, 'x');
             return Protocol::Encode(ClientMessage{msg::SetRoomProperties{p}});
         },
         DisconnectCause::LIMIT_EXCEEDED},
    };
    TestClient& bystander = InRoom("bystander");
    for (const auto& c : cases) {
        // Each message costs its sender the connection, so every case needs a new client.
        TestClient& bad = InRoom("bad");
        bad->SendRaw(c.message(), true);
        ASSERT_TRUE(PumpUntil([&] { return bad->State() == ClientState::DISCONNECTED; })) << c.name;
        EXPECT_EQ(bad.rec.failCause, c.cause) << c.name << ": " << bad.rec.failReason;
        EXPECT_TRUE(bystander->InRoom()) << c.name;
    }
    // The count returns to 1 only when the bystander has seen the last dropped client leave.
    EXPECT_TRUE(PumpUntil([&] { return bystander->CurrentRoom()->PlayerCount() == 1; }));
}

// Lowers the message limits so that a flood is reached with few messages: 100 at once, then 50 a
// second.
class RateLimited : public RoomService {
    void Configure(ServerHostConfig& config) override {
        config.server.limits.messagesPerSecond = 50;
        config.server.limits.messageBurst = 100;
    }
};

TEST_F(RateLimited, FloodingDropsTheSenderButASteadyStreamIsFine) {
    TestClient& steady = InRoom("steady");
    Counter counter;
    ObjectId car = steady->Instantiate("car", {}, QuatIdentity());
    steady->SetStateWriter(car, counter.Writer());
    TestClient& flood = InRoom("flood");
    // Despite its name this holds a SetName message. It is valid at any number of repeats, so only
    // the rate can be what drops the sender.
    auto hello = Protocol::Encode(ClientMessage{msg::SetName{"f"}});
    // 300 messages at once exceed the burst by 200, which would take 4 seconds to regain at 50 a
    // second.
    for (int i = 0; i < 300; ++i) flood->SendRaw(hello, true);
    ASSERT_TRUE(PumpUntil([&] { return flood->State() == ClientState::DISCONNECTED; }));
    EXPECT_EQ(flood.rec.failCause, DisconnectCause::RATE_LIMITED);
    PumpFor(1.5);
    EXPECT_TRUE(steady->InRoom()) << "20 states a second stay under the limit";
}

TEST_F(RoomService, KilledClientDisappearsFromItsRoom) {
    TestClient& a = InRoom("a");
    TestClient& killed = InRoom("killed");
    killed->Instantiate("car", {}, QuatIdentity());
    ASSERT_TRUE(PumpUntil([&] { return a.rec.Has("created:car"); }));
    killed->Abandon();  // no goodbye, like a process that was killed
    // The server learns of this only when the connection times out, so the wait is given a longer
    // limit.
    ASSERT_TRUE(PumpUntil([&] { return a.rec.Has("playerLeft:2"); }, 5.0));
    EXPECT_TRUE(a.rec.Has("removed:car"));
    EXPECT_EQ(a->CurrentRoom()->PlayerCount(), 1u);
    // The session is gone from the server as well, not only from the room.
    EXPECT_EQ(host->Server().SessionCount(), 1u);
    EXPECT_TRUE(log->Contains("(timed out)"));
}

TEST_F(RoomService, ServerShutdownReachesClientsAsACause) {
    TestClient& a = InRoom("a");
    host->Shutdown();
    ASSERT_TRUE(PumpUntil([&] { return a->State() == ClientState::DISCONNECTED; }));
    // The cause shows that the client was told of the shutdown and did not merely lose the
    // connection.
    EXPECT_EQ(a.rec.failCause, DisconnectCause::SERVER_SHUTDOWN);
}

TEST_F(RoomService, RequestedDisconnectIsNotAFailure) {
    TestClient& a = InRoom("a");
    TestClient& b = InRoom("b");
    b->Disconnect();
    ASSERT_TRUE(PumpUntil(
        [&] { return b->State() == ClientState::DISCONNECTED && a.rec.Has("playerLeft:2"); }));
    EXPECT_EQ(b.rec.events.back(), "disconnected:CLIENT_REQUESTED");
    // A failure event is kept for disconnects the client did not ask for, so a game can show an
    // error only for those.
    EXPECT_FALSE(b.rec.Has("failed:CLIENT_REQUESTED"));
}

TEST_F(RoomService, PeerTextCannotForgeLogLines) {
    // The line break would start what looks like a line from the server, and the escape sequence
    // would clear a terminal. Each control character becomes one '?', and the printable rest
    // stays.
    TestClient& c = InRoom("x\n[info] Room server stopped\x1b[2J");
    c->SendRaw(Protocol::Encode(ClientMessage{msg::SetName{std::string(100, '\n')}}), true);
    ASSERT_TRUE(PumpUntil([&] { return c->State() == ClientState::DISCONNECTED; }));
    ASSERT_TRUE(log->Contains("'x?[info] Room server stopped?[2J' joined room"));
    // Every captured line is checked, so what was logged about the second name, made only of line
    // breaks, is covered too.
    for (const auto& line : log->Lines()) {
        EXPECT_EQ(line.text.find_first_of("\n\x1b"), std::string::npos) << line.text;
    }
}

TEST_F(RoomService, RoomListShowsOnlyLobbyVisibleProperties) {
    TestClient& a = Connected("a");
    RoomOptions o = FreeRideOptions(5);
    o.customProperties["secret"] = std::string("x");
    a->CreateRoom("listed", o, TEST_LOBBY);
    ASSERT_TRUE(PumpUntil([&] { return a->InRoom(); }));
    struct ListRecorder : NetListener {
        std::vector<msg::RoomInfo> rooms;
        // Tells an empty list that has arrived from no list yet.
        bool got = false;
        void OnRoomList(const std::vector<msg::RoomInfo>& r) override { rooms = r, got = true; }
    } lister;
    TestClient& b = Connected("b");
    b->AddListener(&lister);
    b->RequestRoomList(TEST_LOBBY);
    ASSERT_TRUE(PumpUntil([&] { return lister.got; }));
    // The listener lives on this function's stack while the client belongs to the fixture, so it
    // is taken off before it goes out of scope.
    b->RemoveListener(&lister);
    ASSERT_EQ(lister.rooms.size(), 1u);
    EXPECT_EQ(lister.rooms[0].name, "listed");
    EXPECT_EQ(lister.rooms[0].playerCount, 1u);
    // The whole set is compared, so "secret", or any other property not meant for the lobby, would
    // make it differ.
    EXPECT_EQ(lister.rooms[0].lobbyProperties, FreeRideFilter());
}

}  // namespace
}  // namespace vorn::testing
