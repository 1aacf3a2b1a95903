#pragma once
// Each time it is shown the image on its node takes one of `images` at random (a different
// hint or backdrop each visit). With no pictures the image keeps its own.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class Image;
class Sprite;

class RandomImage : public Behaviour<RandomImage> {
public:
    Handle<Image> image;  // the image on its node when unset
    std::vector<std::shared_ptr<Sprite>> images;

    void OnEnable() override;
};

}  // namespace vorn
