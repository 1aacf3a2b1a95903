/*
 * Filters plate text and hands text, sprite and colours to whichever display elements are set;
 * SetText stores its string as given, without running PlateText.
 */
#include "garage/CarNumber.h"

namespace vorn {

std::string CarNumber::PlateText(std::string_view text) {
    std::string out;
    for (char c : text) {
        // The limit counts kept characters, so dropped ones take no room: "ab_1" becomes "AB1".
        if (out.size() >= MAX_PLATE_CHARS) break;
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ' ') out += c;
    }
    return out;
}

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
