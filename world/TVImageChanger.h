#pragma once
// Street screens that show pictures one after another: each picture fades in, holds and fades
// out, then another one, chosen at random among the others, fades in. A screen is an interface
// image with its canvas group, or a mesh in the town whose own material shows the picture
// (_MainTex) at the screen's brightness (_Color), or both.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace vorn {

class CanvasGroup;
class Image;
class MeshRenderer;
class Sprite;

enum class TVStage { FADE_IN = 0, HOLD = 1, FADE_OUT = 2 };

struct TVHolder {
    Handle<Image> image;
    Handle<CanvasGroup> group;
    Handle<MeshRenderer> screen;
    float opacity = 0.f;  // 0..1; the group's alpha when there is a group
};

class TVImageChanger : public Behaviour<TVImageChanger> {
public:
    std::vector<TVHolder> televisors;
    std::vector<std::shared_ptr<Sprite>> sprites;
    float fadeSeconds = 0.5f;
    float holdSeconds = 1.f;
    int spriteNumber = 0;
    std::shared_ptr<Sprite> targetSprite;
    TVStage stage = TVStage::FADE_IN;

    void Start() override;
    void Update() override;

private:
    void Apply(float dt);
    void PickNext();
    Routine Stages();
};

}  // namespace vorn
