#pragma once
// The name board above a car: the owner's nickname on a plate that turns to the camera. Shown
// while the component is enabled; the level disables it on the player's own car.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class SpriteRenderer;

class ProfileHolder : public Behaviour<ProfileHolder> {
public:
    static constexpr size_t MAX_NICKNAME_CHARACTERS = 24;

    Handle<Node> billboardCanvas;           // the board
    Handle<SpriteRenderer> nicknameSprite;  // the board's picture of the nickname
    Handle<Node> lookAt;                    // turns towards this (the camera); none: stays put
    int pixelSize = 40;

    // Draws the nickname (cut to MAX_NICKNAME_CHARACTERS) onto the board.
    void SetNickname(const std::string& nickname);
    const std::string& nickname() const { return text; }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    std::string text;
};

}  // namespace vorn
