/*
 * Forwards property updates only while this is still the client's current room.
 */
#include "platform/net/NetRoom.h"

#include "platform/net/NetClient.h"

namespace vorn {

bool NetRoom::SetCustomProperties(const Properties& update) {
    return client && client->CurrentRoom().get() == this && client->SetRoomProperties(update);
}

}  // namespace vorn
