#pragma once
// Pixel and texture-space rectangles. Origin at the bottom-left, as texture rows are stored.

namespace vorn {

struct RectInt {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RectInt&) const = default;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

}  // namespace vorn
