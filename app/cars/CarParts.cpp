#include "app/cars/CarParts.h"

#include <vector>

#include "app/cars/CarDesign.h"
#include "engine/render/MeshRenderer.h"
#include "garage/CarPainter.h"
#include "garage/PaintObject.h"

namespace vorn::cars {
namespace {

// The garage hides painting surfaces outside painting and shows their display copies; the copy
// draws the same mesh with the same materials and is painted (colour, decals) with the body.
void AddDisplayCopies(Node& car) {
    auto* painter = car.GetComponent<CarPainter>();
    for (PaintObject* surface : car.GetComponentsInChildren<PaintObject>(true)) {
        if (surface->ignorePainting) continue;
        Node* source = surface->node();
        auto* renderer = source->GetComponent<MeshRenderer>();
        if (!renderer || !source->parent()) continue;
        Node* display = Node::Create(source->name + " Display", source->parent());
        display->localPosition = source->localPosition;
        display->localRotation = source->localRotation;
        display->localScale = source->localScale;
        auto* copy = display->AddComponent<MeshRenderer>();
        copy->mesh = renderer->mesh;
        copy->SetSharedMaterials(renderer->sharedMaterials());
        display->AddComponent<PaintObject>()->ignorePainting = true;
        if (painter) painter->renderers.emplace_back(copy);
    }
}

}  // namespace

void AddCarParts(Node& car, const Design& design, bool forGame) {
    if (!forGame) AddDisplayCopies(car);
}

}  // namespace vorn::cars
