#pragma once
// The parts shop's body-kit pieces, made by code like the cars. Each is built around its mount
// point: x across the car, y up, z towards the car's front; sizes in metres.
#include <memory>

#include "engine/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"

namespace vorn::art {

class TuningPartMeshes {
public:
    // Under the front bumper: a thin lip, or a deeper splitter on two struts.
    static std::shared_ptr<Mesh> FrontLip(float width);
    static std::shared_ptr<Mesh> Splitter(float width);
    // Under the rear bumper: a diffuser with fins.
    static std::shared_ptr<Mesh> Diffuser(float width);
    // Both sills in one mesh, `halfWidth` out from the centre, `length` long.
    static std::shared_ptr<Mesh> SideSkirts(float halfWidth, float length);
    // On the boot lid: a low lip, or a wing on two uprights with end plates.
    static std::shared_ptr<Mesh> Ducktail(float span);
    static std::shared_ptr<Mesh> Wing(float span);
    // A lens picture: the lamp meshes map every lens to the picture's centre, so it is one
    // colour that the lens material multiplies (white: the stock lens). One per colour.
    static std::shared_ptr<Texture2D> LensPicture(const Color& color);
};

}  // namespace vorn::art
