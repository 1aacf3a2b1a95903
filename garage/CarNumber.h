#pragma once
// The number plate display of a car model. Both elements are optional.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace vorn {

class CarNumber : public Behaviour<CarNumber> {
public:
    Handle<Text> numberText;
    Handle<Image> numberBackground;

    void SetText(const std::string& text);
    void SetTextColor(const Color& color);
    void SetBackground(std::shared_ptr<Sprite> sprite);
    void SetBackgroundColor(const Color& color);
};

}  // namespace vorn
