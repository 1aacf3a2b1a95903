/*
 * Runs one trip online, driven by matchmaker events. Start() connects; the first FAIL_TO_JOIN_ROOM
 * leads to Publish(), which saves the local player's properties and then asks for a free-ride
 * room. ROOM_JOINED and PLAYER_CONNECTED pass the players to Report(), which logs them and
 * remembers their nicknames.
 */
#include "multiplayer/OnlineCheck.h"

#include "core/ContentSettings.h"
#include "core/PlayerInfo.h"
#include "core/Utilities.h"
#include "engine/Log.h"
#include "garage/CarTuningController.h"
#include "multiplayer/MultiplayerSettings.h"
#include "multiplayer/PlayerHolder.h"
#include "platform/net/LogText.h"

namespace vorn {

void OnlineCheck::Start() {
    Log::Info("Online check: {} connecting to {}", nickname,
              MultiplayerSettings::Instance().server);
    Connect(MultiplayerSettings::Instance().version);
}

void OnlineCheck::Publish() {
    // Set before JoinRace(), so a later FAIL_TO_JOIN_ROOM does not publish and join again.
    published = true;
    const CarState* car = nullptr;
    if (ContentSettings* catalogue = ContentSettings::Instance()) {
        auto current = PlayerInfo::CurrentCar();
        // With no current car, or one the catalogue does not know, the first car in the catalogue
        // stands in. With an empty catalogue `car` stays null, and the holder keeps the car and
        // tuning state that With() read from the player.
        car = catalogue->FindCarById(current ? *current : std::string());
        if (!car && !catalogue->cars.empty()) car = catalogue->cars.front().get();
    }
    auto holder = PlayerHolder::With(Client().LocalPlayer());
    holder.SetNickname(nickname);
    if (car) {
        holder.SetCar(car->id);
        holder.SetTuningState(CarTuningController::TuningStateOf(*car));
    }
    holder.Save();
    JoinRace(RoomType::FREE_RIDE, mapId, MultiplayerSettings::Instance().maxPlayersInRoom);
}

void OnlineCheck::Report(const std::shared_ptr<NetPlayer>& player) {
    // The local player can be in the room's player list too, and must not count as someone seen.
    if (!player || player == Client().LocalPlayer()) return;
    auto other = PlayerHolder::With(player);
    // Joined from its pieces once, so the length and the MD5 describe the same text. Comparing the
    // sum with the sender's text shows whether it arrived whole, without logging it.
    std::string tuning = other.TuningState();
    net::LogPeerText(LogLevel::Info,
                     "Online check: {} sees {} driving {} with a tuning state of {} characters "
                     "(md5 {})",
                     nickname, other.Nickname(), other.Car(), tuning.size(),
                     Utilities::Md5Sum(tuning));
    seen.insert(other.Nickname());
}

void OnlineCheck::OnMatchmakerEvent(MatchmakerEventType e, const std::any& arg) {
    switch (e) {
        case MatchmakerEventType::FAIL_TO_JOIN_ROOM:
            // Connected with nothing asked yet: the matchmaker is back in the lobby.
            if (!published) Publish();
            break;
        case MatchmakerEventType::ROOM_JOINED: {
            joined = true;
            auto room = Client().CurrentRoom();
            net::LogPeerText(LogLevel::Info, "Online check: {} joined room {} ({} players)",
                             nickname, room ? room->name : "?", room ? room->PlayerCount() : 0);
            // Covers the players listed at the time of joining; later arrivals come through
            // PLAYER_CONNECTED.
            if (room)
                for (auto& [actor, p] : room->players) Report(p);
            break;
        }
        case MatchmakerEventType::PLAYER_CONNECTED:
            // The pointer form of any_cast gives null for an argument of another type, where the
            // value form would throw.
            if (auto* p = std::any_cast<std::shared_ptr<NetPlayer>>(&arg)) Report(*p);
            break;
        case MatchmakerEventType::CONNECTION_LOST:
            Log::Error("Online check: {} lost the connection to {}", nickname,
                       MultiplayerSettings::Instance().server);
            break;
        default:
            break;
    }
}

}  // namespace vorn
