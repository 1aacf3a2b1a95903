#pragma once
// The room server's internal records, shared by its source files (sessions and rates, matching,
// objects and ticks). Not part of the server's interface.
#include <bitset>
#include <string>
#include <vector>

#include "platform/net/RoomServer.h"

namespace vorn {

struct RoomServer::NetObj {
    ObjectId id = 0;
    uint32_t owner = 0;
    std::string prefab;
    Vec3 position{0.f};
    Quat rotation = QuatIdentity();
    uint8_t group = 0;
    uint32_t latestSeq = 0;
    bool hasLatest = false;
    std::vector<uint8_t> latest;
    uint8_t pendingCount = 0;
};

struct RoomServer::Pending {
    ObjectId id;
    uint32_t owner;
    uint32_t offset;
    uint32_t length;
    uint8_t group;
    bool live;
};

struct RoomServer::Room {
    std::string name;
    LobbyDescriptor lobby;
    RoomOptions options;            // customProperties holds the current room properties
    std::vector<Session*> players;  // join order
    uint32_t nextActor = 1;
    std::unordered_map<ObjectId, NetObj> objects;
    std::vector<ObjectId> objectOrder;  // creation order, replayed to late joiners
    std::vector<uint8_t> pendingBytes;  // encoded state entries gathered since the last tick
    std::vector<Pending> pending;
    double nextTick = 0;
    uint64_t serial = 0;
    bool Full() const { return options.maxPlayers != 0 && players.size() >= options.maxPlayers; }
};

struct RoomServer::Session {
    PeerId peer = 0;
    std::string address;  // ip:port
    std::string host;     // ip, for the per-address cap
    double connectedAt = 0;
    std::string name;
    bool greeted = false;
    bool dropped = false;
    Properties properties;
    size_t propertyBytes = 0;
    Room* room = nullptr;
    uint32_t actor = 0;
    std::bitset<256> groups;
    std::bitset<256> snapshotGroups;  // groups joined since the last tick: send their latest states
    double messageTokens = 0;
    double byteTokens = 0;
    double lastRefill = 0;
    double listTokens = 0;
    double lastListRefill = 0;
    int refusals = 0;
    bool dropLater = false;  // queued in deferredDrops
    // The object this player last streamed, found without a lookup for its next state (a
    // player streams one car, every message). Cleared when the object goes or the player leaves.
    ObjectId streamedId = 0;
    NetObj* streamed = nullptr;
};

}  // namespace vorn
