/*
 * Moves a player's custom properties into staged fields and back. With() fills the fields from
 * what is published, setters change them, and Save() builds a property map and hands it to the
 * player. The tuning state is cut into numbered pieces on the way out and joined on the way in by
 * counting up from 0 until a key is missing, so the numbers must have no gaps.
 */
#include "multiplayer/PlayerHolder.h"

#include <fmt/format.h>

#include "engine/Log.h"
#include "multiplayer/Matchmaker.h"
#include "platform/net/LogText.h"

namespace vorn {

namespace {

// Length in bytes of the UTF-8 character starting at s[i]; a broken sequence counts as one
// byte, so any text splits without losing a byte.
size_t CharacterBytes(const std::string& s, size_t i) {
    auto lead = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 0xE2 >> 4 is 0xE, so 3 bytes. A stray
    // continuation byte such as 0x82 matches no pattern and counts as 1.
    size_t n = lead < 0x80           ? 1
               : (lead >> 5) == 0x6  ? 2
               : (lead >> 4) == 0xE  ? 3
               : (lead >> 3) == 0x1E ? 4
                                     : 1;
    // A character cut off by the end of the text is taken byte by byte, which keeps the caller's
    // substr() within bounds.
    if (i + n > s.size()) return 1;
    for (size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    }
    return n;
}

std::string StringOr(const Properties* props, std::string_view key, const char* fallback) {
    if (props) {
        if (const std::string* s = FindString(*props, key)) return *s;
    }
    return fallback;
}

}  // namespace

std::string PlayerHolder::TuningPieceKey(size_t index) {
    return fmt::format("{0}_part{1}", Matchmaker::PLAYER_TUNING_STATE_PROPERTY, index);
}

PlayerHolder PlayerHolder::With(std::shared_ptr<NetPlayer> player) {
    PlayerHolder h;
    // Must come first, since the reads below go through Player. With a null player they yield
    // their fallbacks.
    h.Player = std::move(player);
    h.carId = h.Car();
    h.carColorIndex = h.CarColor();
    h.nickname = h.Nickname();
    h.carNumber = h.CarNumber();
    h.tuningState = h.GetTuningState();
    return h;
}

std::string PlayerHolder::Car() const {
    return StringOr(Props(), Matchmaker::PLAYER_CAR_PROPERTY, "");
}

int32_t PlayerHolder::CarColor() const {
    int32_t value = -1;
    if (Props()) TryGetInt(*Props(), Matchmaker::PLAYER_CAR_COLOR_PROPERTY, value);
    return value;
}

// Shown on labels and written to logs: what a peer sent goes through the printable filter.
std::string PlayerHolder::Nickname() const {
    return net::Printable(StringOr(Props(), Matchmaker::PLAYER_NICKNAME_PROPERTY, "Driver!"));
}

std::string PlayerHolder::CarNumber() const {
    return net::Printable(StringOr(Props(), Matchmaker::PLAYER_CARNUMBER_PROPERTY, "PLAYER"));
}

Properties PlayerHolder::SaveTuningState() const {
    Properties pieces;
    size_t index = 0;
    // Counts characters but cuts at byte offsets, so no valid UTF-8 character is split between
    // pieces. 600 ASCII characters give pieces of 255, 255 and 90; 255 two-byte characters make
    // one piece of 510 bytes.
    for (size_t start = 0; start < tuningState.size(); ++index) {
        size_t end = start;
        for (size_t chars = 0; chars < TUNING_PIECE_CHARACTERS && end < tuningState.size();
             ++chars) {
            // CharacterBytes() returns at least 1, so `end` moves on every pass and both loops
            // finish.
            end += CharacterBytes(tuningState, end);
        }
        pieces[TuningPieceKey(index)] = tuningState.substr(start, end - start);
        start = end;
    }
    return pieces;
}

Properties PlayerHolder::GenerateProperties() const {
    Properties props{{Matchmaker::PLAYER_CAR_PROPERTY, carId},
                     {Matchmaker::PLAYER_NICKNAME_PROPERTY, nickname}};
    props.merge(SaveTuningState());
    return props;
}

std::string PlayerHolder::GetTuningState() const {
    std::string joined;
    if (!Props()) return joined;
    for (size_t i = 0;; ++i) {
        const std::string* piece = FindString(*Props(), TuningPieceKey(i));
        if (!piece) break;
        joined += *piece;
    }
    return joined;
}

PlayerHolder& PlayerHolder::Save() {
    if (!Player) {
        Log::Warning("PlayerHolder: no player to save properties for");
        return *this;
    }
    Properties props = GenerateProperties();
    // Starts just past the new pieces and marks old ones until a key is missing. Going from 1200
    // ASCII characters (5 pieces) to 600 (3 pieces) puts an empty value under parts 3 and 4.
    for (size_t i = SaveTuningState().size(); FindString(Player->properties, TuningPieceKey(i));
         ++i) {
        props[TuningPieceKey(i)] = std::monostate{};
    }
    Player->SetCustomProperties(props);
    return *this;
}

}  // namespace vorn
