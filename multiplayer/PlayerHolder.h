#pragma once
// Reads and writes a player's custom properties: car, nickname and the car's tuning state, which
// is published in pieces of at most 255 characters ("tuning_state_part0", "..._part1", ...).
//
// Reads (Car(), Nickname(), ...) always show the player's current, published properties;
// setters only stage a value for the next Save().
#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/NetPlayer.h"
#include "platform/net/Properties.h"

namespace vorn {

class PlayerHolder {
public:
    static constexpr size_t TUNING_PIECE_CHARACTERS = 255;

    std::shared_ptr<NetPlayer> Player;
    // Staged for Save().
    std::string carId = "";
    int32_t carColorIndex = -1;
    std::string nickname = "Driver!";
    std::string carNumber = "PLAYER";
    std::string tuningState = "";

    // A holder whose staged values start as the player's current ones.
    static PlayerHolder With(std::shared_ptr<NetPlayer> player);

    std::string Car() const;  // "player_car", "" when absent
    void SetCar(std::string value) { carId = std::move(value); }
    int32_t CarColor() const;  // "car_color", -1 when absent
    void SetCarColor(int32_t value) { carColorIndex = value; }
    std::string Nickname() const;  // "nickname", "Driver!" when absent
    void SetNickname(std::string value) { nickname = std::move(value); }
    std::string CarNumber() const;  // "car_number", "PLAYER" when absent
    void SetCarNumber(std::string value) { carNumber = std::move(value); }
    std::string TuningState() const { return GetTuningState(); }
    void SetTuningState(std::string value) { tuningState = std::move(value); }

    // Publishes GenerateProperties(), merged into the player's properties. Pieces left over
    // from a longer tuning state published before are removed, or they would be read back
    // as part of this one.
    PlayerHolder& Save();
    // {"player_car", "nickname"} and every tuning-state piece.
    Properties GenerateProperties() const;
    // The staged tuning state as pieces; none for an empty text.
    Properties SaveTuningState() const;
    // The player's pieces joined, from part 0 up to the first one missing.
    std::string GetTuningState() const;

    static std::string TuningPieceKey(size_t index);

private:
    const Properties* Props() const { return Player ? &Player->properties : nullptr; }
};

}  // namespace vorn
