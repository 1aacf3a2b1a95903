#pragma once
// The number plate display of a car model. Both elements are optional.
#include <memory>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace vorn {

class CarNumber : public Behaviour<CarNumber> {
public:
    Handle<Text> numberText;
    Handle<Image> numberBackground;

    // What a plate can carry: upper-case Latin letters, digits, spaces and dashes, at most
    // MAX_PLATE_CHARS. Lower-case letters are raised, anything else (other characters, bytes
    // that are not text) is left out, and the rest is cut at the plate's end.
    static constexpr size_t MAX_PLATE_CHARS = 9;
    static std::string PlateText(std::string_view text);

    void SetText(const std::string& text);
    void SetTextColor(const Color& color);
    void SetBackground(std::shared_ptr<Sprite> sprite);
    void SetBackgroundColor(const Color& color);
};

}  // namespace vorn
