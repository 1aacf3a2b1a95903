#pragma once
// A networked object of the current room: created by its owner on every device, with a state
// stream the owner writes and everyone else reads.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "platform/net/NetTypes.h"

namespace vorn {

struct NetObject {
    ObjectId id = 0;
    uint32_t owner = 0;  // actor number of the creator
    std::string prefab;  // the name it was created under
    Vec3 position{0.f};  // where it was created
    Quat rotation = QuatIdentity();
    uint8_t group = 0;  // interest group; 0 reaches everyone
    bool isMine = false;
    bool hasState = false;
    uint32_t lastSeq = 0;
    std::vector<uint8_t> latestState;
};

}  // namespace vorn
