/*
 * Keeps one GL cube texture in step with the cube map the scene reflects, and works out the tint
 * that goes with it. Bind picks the scene's map or a built-in sky, uploads the six faces only when
 * the source or its version differs from the last upload, and leaves the texture bound on UNIT.
 * Release forgets both the texture and the upload record, so a later Bind starts afresh.
 */
#include "engine/desktop/EnvironmentMap.h"

#include <algorithm>

#include "engine/render/Cubemap.h"
#include "engine/render/RenderSettings.h"

namespace vorn {

void EnvironmentMap::Release() {
    // The pointer test lets the destructor run even when the GL entry points were never loaded.
    if (texture && gl::DeleteTextures) gl::DeleteTextures(1, &texture);
    texture = 0;
    uploadedSource = nullptr;
    uploadedVersion = 0;
}

Vec3 EnvironmentMap::Bind(const RenderSettings& env, const Vec3& ambientSky) {
    const Cubemap* cube = env.customReflection.get();
    Vec3 tint(std::max(env.reflectionIntensity, 0.f));
    if (!cube) {
        // A neutral sky, tinted by the ambient light so it darkens and warms with the scene.
        if (!fallback)
            fallback =
                Cubemap::Sky(Color(0.62f, 0.74f, 0.95f, 1.f), Color(0.95f, 0.96f, 0.97f, 1.f),
                             Color(0.3f, 0.3f, 0.32f, 1.f), 16);
        cube = fallback.get();
        // An ambient channel of 0.5 at intensity 1 gives a tint of 0.8.
        tint *= ambientSky * 1.6f;
    }
    gl::ActiveTexture(GLenum(GL_TEXTURE0 + UNIT));
    if (!texture) {
        gl::GenTextures(1, &texture);
        gl::Enable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
        uploadedSource = nullptr;
    }
    gl::BindTexture(GL_TEXTURE_CUBE_MAP, texture);
    // An address alone does not identify a map, since a new one may be allocated where a freed one
    // was; the weak pointer must still be alive too. The fallback is owned here and leaves source
    // empty, so it is exempt from that test.
    const bool sameSource = cube == uploadedSource && (cube == fallback.get() || !source.expired());
    if (!sameSource || cube->version() != uploadedVersion) {
        const int n = cube->faceSize();
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        for (int f = 0; f < Cubemap::FACES; ++f)
            gl::TexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), 0, GL_RGBA8, n, n, 0,
                           GL_RGBA, GL_UNSIGNED_BYTE, cube->Face(f).data());
        gl::GenerateMipmap(GL_TEXTURE_CUBE_MAP);
        gl::TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        gl::TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
            gl::TexParameteri(GL_TEXTURE_CUBE_MAP, wrap, GL_CLAMP_TO_EDGE);
        uploadedSource = cube;
        uploadedVersion = cube->version();
        source = cube == fallback.get() ? std::weak_ptr<Cubemap>() : env.customReflection;
    }
    gl::ActiveTexture(GL_TEXTURE0);
    return tint;
}

}  // namespace vorn
