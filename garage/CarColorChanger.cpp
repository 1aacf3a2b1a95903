#include "garage/CarColorChanger.h"

#include "garage/CarPainter.h"

namespace vorn {

void CarColorChanger::Awake() {
    meshRenderer = GetComponent<MeshRenderer>();
}

void CarColorChanger::SetColor(const Color& color) {
    // A randomiser above may run before this object was created; take the renderer now then.
    if (!meshRenderer) meshRenderer = GetComponent<MeshRenderer>();
    if (!meshRenderer) return;
    if (auto m = meshRenderer->material()) CarPainter::SetMaterialColor(*m, color);
}

}  // namespace vorn
