#pragma once
// The made-up advert pictures: a sky gradient, a sun, a road and a car shape in colours picked
// by a seed, so every advert looks different but the same seed always draws the same picture.
#include <cstdint>
#include <memory>

#include "engine/render/Texture2D.h"

namespace vorn {

class AdPicture {
public:
    static constexpr int WIDTH = 320;
    static constexpr int HEIGHT = 180;
    static std::shared_ptr<Texture2D> Generate(uint32_t seed, int width = WIDTH,
                                               int height = HEIGHT);
};

}  // namespace vorn
