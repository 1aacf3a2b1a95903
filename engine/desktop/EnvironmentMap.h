#pragma once
// The GPU copy of the scene's environment cube map (RenderSettings::customReflection), bound on
// its own texture unit for every camera pass. A scene without one reflects a plain sky made
// once here; its colours follow the scene's ambient light through the reflection tint.
#include <cstdint>
#include <memory>

#include "engine/Math.h"
#include "engine/desktop/GlFunctions.h"

namespace vorn {

class Cubemap;
class RenderSettings;

class EnvironmentMap {
public:
    // Past the units materials take (they count up from 1).
    static constexpr int UNIT = 13;

    ~EnvironmentMap() { Release(); }
    void Release();
    // Uploads the scene's cube map when it changed and binds it on UNIT. Returns the tint the
    // shaders multiply reflections by.
    Vec3 Bind(const RenderSettings& env, const Vec3& ambientSky);

private:
    GLuint texture = 0;
    const Cubemap* uploadedSource = nullptr;
    uint64_t uploadedVersion = 0;
    std::weak_ptr<Cubemap> source;
    std::shared_ptr<Cubemap> fallback;
};

}  // namespace vorn
