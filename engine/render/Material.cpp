/*
 * Keeps a material's colours, floats and textures in three maps keyed by property name. Setters
 * store through Put and then call Touch, which draws a new number from a process-wide counter, so
 * a changed version tells a reader that its cached copy is out of date. The getters only look up
 * and never add an entry.
 */
#include "engine/render/Material.h"

#include <atomic>

namespace vorn {
namespace {
// Atomic, so materials made or changed on different threads still draw different numbers. Touch
// increments before reading, so the first version handed out is 1.
std::atomic<uint64_t> g_materialVersion{0};

template <typename Map, typename V>
void Put(Map& m, std::string_view key, V&& v) {
    auto it = m.find(key);
    if (it == m.end())
        m.emplace(std::string(key), std::forward<V>(v));
    else
        it->second = std::forward<V>(v);
}
}  // namespace

Material::Material(std::string shaderName, std::string materialName)
    : name(std::move(materialName)), shader(std::move(shaderName)) {
    colorProps.emplace(MAIN_COLOR, Color::White());
    Touch();
}

// Written out so that the copy draws its own version; a copied one would make two materials look
// like the same state. The texture map copies pointers, so both materials share the textures
// themselves.
Material::Material(const Material& other)
    : name(other.name),
      shader(other.shader),
      renderQueue(other.renderQueue),
      colorProps(other.colorProps),
      floatProps(other.floatProps),
      textureProps(other.textureProps) {
    Touch();
}

std::shared_ptr<Material> Material::Instantiate(const Material& original) {
    auto m = std::make_shared<Material>(original);
    m->name = original.name + " (Instance)";
    return m;
}

void Material::Touch() {
    ver = ++g_materialVersion;
}

void Material::SetColor(std::string_view property, const Color& c) {
    Put(colorProps, property, c);
    Touch();
}

Color Material::GetColor(std::string_view property) const {
    auto it = colorProps.find(property);
    return it == colorProps.end() ? Color::Clear() : it->second;
}

bool Material::HasColor(std::string_view property) const {
    return colorProps.contains(property);
}

void Material::SetFloat(std::string_view property, float v) {
    Put(floatProps, property, v);
    Touch();
}

float Material::GetFloat(std::string_view property) const {
    auto it = floatProps.find(property);
    return it == floatProps.end() ? 0.f : it->second;
}

bool Material::HasFloat(std::string_view property) const {
    return floatProps.contains(property);
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture> t) {
    Put(textureProps, property, std::move(t));
    Touch();
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
    auto it = textureProps.find(property);
    return it == textureProps.end() ? nullptr : it->second;
}

bool Material::HasTexture(std::string_view property) const {
    // True for a property set to a null texture as well, which GetTexture alone cannot tell from
    // one never set.
    return textureProps.contains(property);
}

bool Material::HasProperty(std::string_view property) const {
    return HasColor(property) || HasFloat(property) || HasTexture(property);
}

void Material::CopyPropertiesFromMaterial(const Material& other) {
    // Copying from itself would change nothing, so the version stays too.
    if (&other == this) return;
    for (auto& [k, v] : other.colorProps) colorProps[k] = v;
    for (auto& [k, v] : other.floatProps) floatProps[k] = v;
    for (auto& [k, v] : other.textureProps) textureProps[k] = v;
    renderQueue = other.renderQueue;
    Touch();
}

}  // namespace vorn
