/*
 * Writes the label only on enable, so a quality change made while it is visible appears at the
 * next enable.
 */
#include "core/GraphicQuality.h"

#include <fmt/format.h>

#include "engine/Node.h"
#include "engine/QualitySettings.h"
#include "engine/ui/Text.h"

namespace vorn {

void GraphicQuality::OnEnable() {
    Text* t = GetComponent<Text>();
    if (!t) return;
    t->text = isShown ? fmt::format("Quality level : {}", QualitySettings::GetQualityLevel()) : "";
}

}  // namespace vorn
