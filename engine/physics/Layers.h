#pragma once
// Engine layer numbers the whole game agrees on (Node::layer, collision matrix, cast masks).
#include <cstdint>

namespace vorn {
namespace Layers {
constexpr int Default = 0, Water = 4, Road = 8, Building = 9, Car = 10, Player = 11, Traffic = 12,
              Trigger = 13, Prop = 14;
constexpr uint32_t Mask(int layer) {
    return 1u << layer;
}
}  // namespace Layers
}  // namespace vorn
