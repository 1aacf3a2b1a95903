/*
 * Checks the wire format by sending sample messages through Encode and back, then by feeding the
 * decoders cut, padded and hand-built bytes that they must turn into an error. The sample lists
 * serve both the round trips and the truncation test, so a message type added there is covered by
 * both. Hand-built cases write raw fields with ByteWriter, which ties them to the layout: a type
 * byte first, then counts, lengths and tags. The last tests cover the rules for merging and
 * matching properties and for parsing endpoints.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/net/ByteWriter.h"
#include "platform/net/Endpoint.h"
#include "platform/net/Protocol.h"

namespace vorn {
namespace {

// The lengths differ, 3 and 1, so a batch holding both shows whether each entry keeps its own
// length.
const uint8_t STATE_A[] = {1, 2, 3};
const uint8_t STATE_B[] = {9};

// Covers string, int32, int64, float, double, bool and null, plus an empty string. The null must
// survive the trip as a value, because MergeProperties reads it as a removal.
Properties SampleProperties() {
    return {{"nickname", std::string("Ann")},
            {"room_type", int32_t(3)},
            {"score", int64_t(-5)},
            {"speed", 1.5f},
            {"mass", 2.25},
            {"ready", true},
            {"gone", std::monostate{}},
            {"empty", std::string()}};
}

// Add a sample here for each new client message; the round-trip and truncation tests only see what
// this list holds.
std::vector<ClientMessage> SampleClientMessages() {
    RoomOptions options{5, true, false, SampleProperties(), {"room_type", "room_map"}};
    return {
        msg::Hello{net::PROTOCOL_VERSION, "1.0", "Ann"},
        msg::SetName{"Bob"},
        msg::SetPlayerProperties{7, SampleProperties()},
        msg::SetRoomProperties{{{"room_map", std::string("town")}}},
        msg::JoinRandomRoom{{"main", LobbyKind::ASYNC_RANDOM_LOBBY},
                            SampleProperties(),
                            5,
                            MatchmakingMode::RANDOM_MATCHING},
        msg::CreateRoom{{"", LobbyKind::DEFAULT}, "", options},
        msg::JoinRoom{"room-1"},
        msg::JoinRandomOrCreate{{{}, {{"room_type", int32_t(1)}}, 0, MatchmakingMode::FILL_ROOM},
                                options},
        msg::LeaveRoom{true},
        msg::RoomListRequest{{"x", LobbyKind::DEFAULT}, 40},
        msg::Instantiate{MakeObjectId(3, 1), "car", {1, 2, 3}, Quat(0.5f, 0.5f, 0.5f, 0.5f), 4},
        msg::Destroy{MakeObjectId(3, 1)},
        msg::SetInterestGroups{{1, 2}, {3}},
        msg::ClientStates{{{MakeObjectId(1, 1), 10, STATE_A}, {MakeObjectId(1, 2), 11, STATE_B}}},
    };
}

std::vector<ServerMessage> SampleServerMessages() {
    // The first three fields, 0, false and true, differ from the 5, true and false of the client
    // samples, so both values of each flag make the trip.
    RoomOptions options{0, false, true, SampleProperties(), {"room_type"}};
    return {
        msg::Welcome{net::PROTOCOL_VERSION, "vorn"},
        msg::Refused{NetOperation::WRITE_STATE, ErrorCode::NOT_YOUR_OBJECT, "not yours"},
        msg::OperationFailed{NetOperation::JOIN_RANDOM_ROOM, ErrorCode::NO_MATCHING_ROOM, "none"},
        msg::RoomJoined{"room-1", 2, options},
        msg::RoomReady{},
        msg::PlayerEntered{3, "Cy", SampleProperties(), true},
        msg::PlayerLeft{3},
        msg::PlayerProperties{3, SampleProperties()},
        msg::RoomProperties{SampleProperties()},
        msg::ObjectCreated{MakeObjectId(2, 5), "car", {4, 5, 6}, QuatIdentity(), 0, 77, {1, 2}},
        msg::ObjectRemoved{MakeObjectId(2, 5)},
        msg::ServerStates{{{MakeObjectId(2, 5), 78, STATE_A}}},
        msg::LeftRoom{},
        msg::RoomList{
            {{"room-1", 3, 5, true, {{"room_type", int32_t(1)}}}, {"room-2", 1, 0, false, {}}},
            40,
            97},
        msg::PlayerRenamed{3, "Cyd"},
        msg::Disconnecting{DisconnectCause::VERSION_MISMATCH, "old"},
    };
}

bool SameStates(const std::vector<StateEntry>& a, const std::vector<StateEntry>& b) {
    // Equal sizes are needed before `b` is indexed with positions from `a`. The four-iterator
    // std::equal below likewise copes with data of different lengths.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].seq != b[i].seq ||
            !std::equal(a[i].data.begin(), a[i].data.end(), b[i].data.begin(), b[i].data.end()))
            return false;
    }
    return true;
}

template <typename Variant>
bool SameMessage(const Variant& a, const Variant& b) {
    // Must come first: std::get<T>(b) throws when `b` holds another alternative than `a`.
    if (a.index() != b.index()) return false;
    return std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b);
            // State batches are compared by the content of each entry, since the decoded bytes lie
            // in other storage than the sample arrays. The branch not taken is not compiled for
            // that type.
            if constexpr (std::is_same_v<T, msg::ClientStates> ||
                          std::is_same_v<T, msg::ServerStates>) {
                return SameStates(x.entries, y.entries);
            } else {
                return x == y;
            }
        },
        a);
}

TEST(Protocol, EveryClientMessageSurvivesEncodeAndDecode) {
    for (const auto& m : SampleClientMessages()) {
        auto bytes = Protocol::Encode(m);
        auto decoded = Protocol::DecodeClient(bytes);
        // Stops at the first failed decode, as there is then no message worth comparing. The first
        // byte is the message type and names the sample that failed.
        ASSERT_TRUE(decoded.ok) << "type " << int(bytes[0]) << ": " << decoded.error;
        EXPECT_TRUE(SameMessage(m, decoded.message)) << "type " << int(bytes[0]);
    }
}

TEST(Protocol, EveryServerMessageSurvivesEncodeAndDecode) {
    for (const auto& m : SampleServerMessages()) {
        auto bytes = Protocol::Encode(m);
        auto decoded = Protocol::DecodeServer(bytes);
        ASSERT_TRUE(decoded.ok) << "type " << int(bytes[0]) << ": " << decoded.error;
        EXPECT_TRUE(SameMessage(m, decoded.message)) << "type " << int(bytes[0]);
    }
}

// Cutting a message anywhere, or adding a byte, must give an error, never a message.
TEST(Protocol, TruncatedOrPaddedMessagesAreRejected) {
    for (const auto& m : SampleClientMessages()) {
        auto bytes = Protocol::Encode(m);
        // Tries every shorter length, from an empty buffer to one byte missing, so a cut in the
        // middle of a number, a length or a string is covered too.
        for (size_t n = 0; n < bytes.size(); ++n) {
            auto d = Protocol::DecodeClient(std::span(bytes.data(), n));
            EXPECT_FALSE(d.ok) << "type " << int(bytes[0]) << " cut to " << n;
        }
        bytes.push_back(0);
        auto d = Protocol::DecodeClient(bytes);
        EXPECT_FALSE(d.ok);
        // The wording matters: "trailing" shows that the message itself was read to its end and
        // only the extra byte was refused.
        EXPECT_NE(d.error.find("trailing"), std::string::npos) << d.error;
    }
    for (const auto& m : SampleServerMessages()) {
        auto bytes = Protocol::Encode(m);
        // Starts at 1, so the empty buffer is not tried on the server side.
        for (size_t n = 1; n < bytes.size(); ++n) {
            EXPECT_FALSE(Protocol::DecodeServer(std::span(bytes.data(), n)).ok)
                << "type " << int(bytes[0]);
        }
        bytes.push_back(0);
        EXPECT_FALSE(Protocol::DecodeServer(bytes).ok);
    }
}

// Lets a test write fields one by one, including counts and lengths that do not agree with what
// follows.
std::vector<uint8_t> Build(const std::function<void(ByteWriter&)>& f) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    f(w);
    return out;
}

TEST(Protocol, HostileFieldsAreRejectedWithAReason) {
    using msg::Type;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // Text that must occur somewhere in the decoder's error, not the full error.
        const char* reason;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Case> cases = {
        {"empty", {}, "empty"},
        {"unknown type", {200}, "unknown client message type"},
        {"property count beyond the message", Build([](ByteWriter& w) {
             w.U8(uint8_t(Type::SET_ROOM_PROPERTIES));
             // Announces 60000 properties with a single byte behind the count. The expected reason
             // names the count, so it has to be refused as such and not by running out of data at
             // some later entry.
             w.U16(60000);
             w.U8(1);
         }),
         "property count"},
        {"string length beyond the message", Build([](ByteWriter& w) {
             w.U8(uint8_t(Type::SET_ROOM_PROPERTIES));
             w.U16(1);
             w.Str8("k");
             // Tag 6 is a string with a four-byte length. The length claims 4294967280 bytes and
             // none follow, so it must be compared with what is left before anything is read.
             w.U8(6);
             w.U32(0xFFFFFFF0u);
         }),
         "truncated"},
        {"unknown property type", Build([](ByteWriter& w) {
             w.U8(uint8_t(Type::SET_ROOM_PROPERTIES));
             w.U16(1);
             w.Str8("k");
             w.U8(42);
         }),
         "unknown property type"},
        {"bool that is not 0 or 1", Build([](ByteWriter& w) {
             w.U8(uint8_t(Type::SET_ROOM_PROPERTIES));
             w.U16(1);
             w.Str8("k");
             // Tag 1 is a bool with one value byte; 7 must be refused and not taken as true.
             w.U8(1);
             w.U8(7);
         }),
         "not 0 or 1"},
        {"empty key", Build([](ByteWriter& w) {
             w.U8(uint8_t(Type::SET_ROOM_PROPERTIES));
             w.U16(1);
             // The value after the empty key is well formed, so the key alone is at fault.
             w.Str8("");
             w.U8(6);
             w.Str32("abc");
         }),
         "empty property key"},
        {"duplicate key", Build([](ByteWriter& w) {
             w.U8(uint8_t(Type::SET_ROOM_PROPERTIES));
             w.U16(2);
             w.Str8("k");
             // Tag 0 is null and has no value bytes, so the second key follows directly. Even two
             // equal nulls under one key are refused.
             w.U8(0);
             w.Str8("k");
             w.U8(0);
         }),
         "duplicate"},
        {"pose that is not a number", Build([&](ByteWriter& w) {
             w.U8(uint8_t(Type::INSTANTIATE));
             w.U64(1);
             w.Str8("car");
             // Seven floats make up a three-part position and a four-part rotation. Only the
             // fourth is not a number, so checking just the first three would miss it.
             for (int i = 0; i < 7; ++i) w.F32(i == 3 ? nan : 0.f);
             w.U8(0);
         }),
         "not finite"},
        {"unknown lobby kind", Build([](ByteWriter& w) {
             w.U8(uint8_t(Type::ROOM_LIST_REQUEST));
             w.Str8("");
             w.U8(9);
         }),
         "lobby kind"},
        {"state count beyond the message", Build([](ByteWriter& w) {
             w.U8(uint8_t(Type::CLIENT_STATES));
             // Announces 5000 states with eight bytes behind the count, less than even one entry's
             // id, sequence number and length need.
             w.U16(5000);
             w.U64(1);
         }),
         "state count"},
        {"state data beyond the message", Build([](ByteWriter& w) {
             w.U8(uint8_t(Type::CLIENT_STATES));
             w.U16(1);
             w.U64(1);
             w.U32(1);
             // The count of 1 is plausible here and the entry's header is complete; only its data,
             // 900 bytes announced and none present, is missing. The error is therefore
             // "truncated" and not the state count.
             w.U16(900);
         }),
         "truncated"},
        {"server message sent by a client", Protocol::Encode(ServerMessage{msg::LeftRoom{}}),
         "unknown client"},
    };
    for (const auto& c : cases) {
        auto d = Protocol::DecodeClient(c.bytes);
        EXPECT_FALSE(d.ok) << c.name;
        // Without this check a case could pass by being refused for some other mistake in its
        // bytes.
        EXPECT_NE(d.error.find(c.reason), std::string::npos) << c.name << ": " << d.error;
    }
}

TEST(Protocol, StateBatchBuiltEntryByEntryDecodes) {
    std::vector<uint8_t> out;
    Protocol::BeginStates(out, msg::Type::SERVER_STATES);
    Protocol::AppendState(out, 5, 1, STATE_A);
    Protocol::AppendState(out, 6, 2, STATE_B);
    // The number of entries is given only once they are written, so a sender can append without
    // knowing the total beforehand. It has to equal the AppendState calls made, two here.
    Protocol::FinishStates(out, 0, 2);
    auto d = Protocol::DecodeServer(out);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_TRUE(SameStates(std::get<msg::ServerStates>(d.message).entries,
                           {{5, 1, STATE_A}, {6, 2, STATE_B}}));
}

TEST(Properties, NullRemovesAndOtherValuesReplace) {
    Properties p{{"a", int32_t(1)}, {"b", std::string("x")}};
    // The null takes "a" out instead of storing a null, "b" changes from x to y, and "c", unknown
    // before, is added.
    MergeProperties(p, {{"a", std::monostate{}}, {"b", std::string("y")}, {"c", true}});
    EXPECT_EQ(p, (Properties{{"b", std::string("y")}, {"c", true}}));
}

TEST(Properties, MatchNeedsEqualValueOfTheSameType) {
    Properties room{{"room_type", int32_t(1)}, {"room_map", std::string("town")}};
    EXPECT_TRUE(PropertiesMatch(room, {{"room_type", int32_t(1)}}));
    // An empty filter asks for nothing, so the room matches; likewise the room's extra "room_map"
    // did no harm above.
    EXPECT_TRUE(PropertiesMatch(room, {}));
    // Same number, other type: an int64_t 1 does not equal the room's int32_t 1.
    EXPECT_FALSE(PropertiesMatch(room, {{"room_type", int64_t(1)}}));
    EXPECT_FALSE(PropertiesMatch(room, {{"room_type", int32_t(2)}}));
    EXPECT_FALSE(PropertiesMatch(room, {{"other", int32_t(1)}}));
}

TEST(Endpoint, ParsesHostAndPortOrRejects) {
    struct Case {
        const char* text;
        std::optional<Endpoint> expected;
    };
    // The default port of 1000 applies only when there is no colon, so "localhost" gets it and
    // "host:" is refused. Spaces around the text are dropped, spaces inside the host are not
    // accepted. Ports run from 1 to 65535, which puts 0 and 65536 just outside, and "12a" shows
    // that digits followed by something else do not count as 12.
    std::vector<Case> cases = {
        {"127.0.0.1:27450", Endpoint{"127.0.0.1", 27450}},
        {"localhost", Endpoint{"localhost", 1000}},
        {" game.example.org:9 ", Endpoint{"game.example.org", 9}},
        {"", std::nullopt},
        {":80", std::nullopt},
        {"host:", std::nullopt},
        {"host:0", std::nullopt},
        {"host:65536", std::nullopt},
        {"host:12a", std::nullopt},
        {"bad host:80", std::nullopt},
        {"a;rm -rf:80", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Endpoint::Parse(c.text, 1000), c.expected) << c.text;
}

}  // namespace
}  // namespace vorn
