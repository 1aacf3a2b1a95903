/*
 * Sends a player's property updates through its client, by one call for the local player and
 * another for others; without a client they fail.
 */
#include "platform/net/NetPlayer.h"

#include <fmt/format.h>

#include "platform/net/NetClient.h"

namespace vorn {

bool NetPlayer::SetCustomProperties(const Properties& update) {
    if (!client) return false;
    if (isLocal) return client->SetLocalPlayerProperties(update);
    return client->SetPlayerPropertiesOf(actorNumber, update);
}

std::string NetPlayer::DisplayName() const {
    if (name.empty()) return fmt::format("#{}", actorNumber);
    return fmt::format("#{} '{}'", actorNumber, name);
}

}  // namespace vorn
