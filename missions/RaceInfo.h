#pragma once
// A race entrance in the free-ride level: a trigger volume with a small sign (name, laps,
// preview) that tells its subscribers which race it is when the player's car drives in or out.
#include <memory>
#include <string>

#include "core/VornScene.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace vorn {

class Image;
class Sprite;
class Text;

class RaceInfo : public Behaviour<RaceInfo> {
public:
    using OnRaceEnterDelegate = Event<RaceInfo*>;
    using OnRaceExitDelegate = Event<RaceInfo*>;

    VornScene loadingScene = VornScene::LEVEL_1;
    bool isMultiplayer = false;
    std::shared_ptr<Sprite> previewSprite;
    std::string raceName = "Race";
    int laps = 3;
    Handle<Text> nameText, lapsText;
    Handle<Image> previewImage;
    float blockTime = 60.f;
    Handle<Node> spawnPoint;
    OnRaceEnterDelegate onRaceEnter;
    OnRaceExitDelegate onRaceExit;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace vorn
