#pragma once
// A material: the name of the shader that draws it and the shader's properties by name
// (colours, floats, textures). Materials are shared objects held by shared_ptr: every renderer
// that references one shows its changes (see MeshRenderer for per-renderer copies).
//
// A new material holds the main colour "_Color" = white. Reading a property that was never set
// gives transparent black, 0, or null.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "engine/render/Texture.h"

namespace vorn {

class Material {
public:
    static constexpr const char* MAIN_COLOR = "_Color";
    static constexpr const char* MAIN_TEXTURE = "_MainTex";

    explicit Material(std::string shaderName = "Vorn/Lit", std::string materialName = "");
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    static std::shared_ptr<Material> Create(std::string shaderName, std::string materialName = "") {
        return std::make_shared<Material>(std::move(shaderName), std::move(materialName));
    }
    // A copy with its own properties, named "<name> (Instance)".
    static std::shared_ptr<Material> Instantiate(const Material& original);

    std::string name;
    std::string shader;
    int renderQueue = -1;  // -1: the shader's own queue

    Color color() const { return GetColor(MAIN_COLOR); }
    void SetColor(const Color& c) { SetColor(MAIN_COLOR, c); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture(MAIN_TEXTURE); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture(MAIN_TEXTURE, std::move(t)); }

    void SetColor(std::string_view property, const Color& c);
    Color GetColor(std::string_view property) const;
    bool HasColor(std::string_view property) const;

    void SetFloat(std::string_view property, float v);
    float GetFloat(std::string_view property) const;
    bool HasFloat(std::string_view property) const;

    void SetTexture(std::string_view property, std::shared_ptr<Texture> t);
    std::shared_ptr<Texture> GetTexture(std::string_view property) const;
    bool HasTexture(std::string_view property) const;

    bool HasProperty(std::string_view property) const;

    // Takes every property value of other (colours, floats, textures, queue); the shader and
    // name stay. Properties only this material has are kept.
    void CopyPropertiesFromMaterial(const Material& other);

    const std::map<std::string, Color, std::less<>>& colors() const { return colorProps; }
    const std::map<std::string, float, std::less<>>& floats() const { return floatProps; }
    const std::map<std::string, std::shared_ptr<Texture>, std::less<>>& textures() const {
        return textureProps;
    }

    // Changes on every property change; unique across materials (one process-wide counter).
    uint64_t version() const { return ver; }

private:
    void Touch();
    std::map<std::string, Color, std::less<>> colorProps;
    std::map<std::string, float, std::less<>> floatProps;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textureProps;
    uint64_t ver = 0;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace vorn
