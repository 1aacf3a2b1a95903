/*
 * Writes a paint colour into the property the material's shader uses, then copies the painted
 * material's properties into each renderer's own material at materialIndex. An entry with a
 * material goes through that material, one without it falls to the plain colour overload, and both
 * end in SetMaterialColor. Empty renderer handles and slots are skipped.
 */
#include "garage/CarPainter.h"

#include <array>
#include <string_view>

namespace vorn {

void CarPainter::SetMaterialColor(Material& material, const Color& color) {
    const std::string& shader = material.shader;
    static constexpr std::array<std::string_view, 4> MASK_SHADERS = {
        "Vorn/Mask Specular A", "Vorn/Mask Metallic A", "Vorn/Mask Specular B",
        "Custom/Mask Specular"};
    for (auto name : MASK_SHADERS) {
        if (shader == name) {
            material.SetColor("_MaskColor", color);
            return;
        }
    }
    if (shader == "ColorMask/Lit" || shader == "ColorMask/Lit Specular") {
        material.SetColor("_RedColor", color);
        material.SetColor("_BlueColor", color);
        material.SetColor("_GreenColor", color);
        material.SetColor("_AlphaColor", color);
        return;
    }
    material.SetColor(color);
}

void CarPainter::SetColor(const ColorState& colorState) {
    if (!colorState.material) {
        SetColor(colorState.color);
        return;
    }
    // Without useClone the entry's own material is recoloured and keeps the colour after this
    // call.
    MaterialPtr paint =
        useClone ? Material::Instantiate(*colorState.material) : colorState.material;
    SetMaterialColor(*paint, colorState.color);
    for (auto& r : renderers) {
        if (!r) continue;
        if (auto own = r->GetMaterial(materialIndex)) own->CopyPropertiesFromMaterial(*paint);
    }
}

void CarPainter::SetColor(const Color& color) {
    for (auto& r : renderers) {
        if (!r) continue;
        // Without useClone the shared material takes the colour first, then the renderer's own
        // material follows it.
        MaterialPtr m =
            useClone ? r->GetMaterial(materialIndex) : r->GetSharedMaterial(materialIndex);
        if (!m) continue;
        SetMaterialColor(*m, color);
        if (auto own = r->GetMaterial(materialIndex)) own->CopyPropertiesFromMaterial(*m);
    }
}

}  // namespace vorn
