#include "garage/CarNumber.h"

namespace vorn {

void CarNumber::SetText(const std::string& text) {
    if (numberText) numberText->text = text;
}

void CarNumber::SetTextColor(const Color& color) {
    if (numberText) numberText->color = color;
}

void CarNumber::SetBackground(std::shared_ptr<Sprite> sprite) {
    if (numberBackground) numberBackground->sprite = std::move(sprite);
}

void CarNumber::SetBackgroundColor(const Color& color) {
    if (numberBackground) numberBackground->color = color;
}

}  // namespace vorn
