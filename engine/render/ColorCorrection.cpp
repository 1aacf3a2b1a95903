/*
 * Picks the colour effect a camera's picture needs, or null when drawing it would make no visible
 * difference.
 */
#include "engine/render/ColorCorrection.h"

#include "engine/Node.h"
#include "engine/render/Camera.h"

namespace vorn {

const ColorCorrection* ColorCorrection::Active(const Camera& camera) {
    if (!camera.node()) return nullptr;
    const auto* cc = camera.node()->GetComponent<ColorCorrection>();
    // Written as a negated less-than so a NaN saturation also counts as no effect.
    if (!cc || !cc->IsRunning() || !(cc->saturation < 0.999f)) return nullptr;
    return cc;
}

}  // namespace vorn
