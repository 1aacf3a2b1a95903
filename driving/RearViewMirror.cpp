#include "driving/RearViewMirror.h"

#include "core/Constants.h"
#include "core/PlayerCar.h"
#include "engine/Node.h"
#include "engine/QualitySettings.h"
#include "engine/render/Camera.h"
#include "engine/render/ColorCorrection.h"
#include "platform/vehicle/VehicleCamera.h"

namespace vorn {

void RearViewMirror::LateUpdate() {
    Camera* cam = GetComponent<Camera>();
    Node* car = FindPlayerCar();
    const VehicleCamera* main = mainCamera.Get();
    // The quality level decides whether there is a mirror and how much its picture may cost.
    const QualityTier& quality = QualitySettings::Current();
    showing = quality.mirror && cam && car && (!main || main->mode != CameraMode::Orbit);
    if (cam) {
        cam->drawInterval = quality.mirrorInterval;
        cam->drawResolution = quality.mirrorResolution;
        cam->drawShadows = quality.mirrorShadows;
    }
    if (cam && cam->enabled() != showing) cam->SetEnabled(showing);
    if (Node* f = frame.Get(); f && f->activeSelf() != showing) f->SetActive(showing);
    if (!showing) return;
    gameObject().SetPosition(car->TransformPoint(offset));
    gameObject().SetRotation(car->rotation() * glm::angleAxis(glm::radians(180.f), Vec3(0, 1, 0)));
    const ColorCorrection* source = colorSource.Get();
    if (auto* own = GetComponent<ColorCorrection>(); own && source)
        own->saturation = source->saturation;
}

}  // namespace vorn
