/*
 * Recolours one mesh, looking up its renderer again when the handle is empty.
 */
#include "paint/PaintRenderer.h"

namespace vorn {

void PaintRenderer::SetColor(const Color& color) {
    if (!selfRenderer) selfRenderer = GetComponent<MeshRenderer>();
    if (!selfRenderer) return;
    if (auto m = selfRenderer->material()) m->SetColor("_MaskColor", color);
}

}  // namespace vorn
