/*
 * Sends per-pass, per-material and per-light values to shader programs, and changes blending,
 * depth writes and culling only when they differ from the last setting. For a draw, Use comes
 * first, because uniforms go to the bound program; SetMaterialUniforms and SetLocalLights then
 * fill in that draw's values. What a program already holds is remembered on the program itself, by
 * pass stamp and by material version, so repeated draws skip work. Instanced draws take their
 * matrices from a buffer that is uploaded first and then bound per batch at an offset.
 */
#include "engine/desktop/GlState.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "engine/Time.h"
#include "engine/desktop/GpuCache.h"
#include "engine/render/Material.h"

namespace vorn {

// The function pointer is tested as well, since the destructor can run when the GL functions were
// never loaded. Clearing the id makes a second call harmless.
void InstanceBuffer::Release() {
    if (vbo && gl::DeleteBuffers) gl::DeleteBuffers(1, &vbo);
    vbo = 0;
    capacity = 0;
}

// The store never shrinks: after a pass of 100 matrices (6400 bytes), a pass of 40 still allocates
// 6400 and writes 2560. An empty list leaves the old contents in place, so nothing may be drawn
// from the buffer then.
void InstanceBuffer::Upload(const std::vector<Mat4>& matrices) {
    if (matrices.empty()) return;
    if (!vbo) gl::GenBuffers(1, &vbo);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    const size_t bytes = matrices.size() * sizeof(Mat4);
    // A fresh store each pass, so the driver never waits for draws still reading the old one.
    capacity = std::max(capacity, bytes);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    gl::BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), matrices.data());
    gl::BindBuffer(GL_ARRAY_BUFFER, 0);
}

// Must follow Upload, because the pointers refer to the buffer bound here. The vertex array stays
// bound on return, ready for the draw call.
void InstanceBuffer::Bind(GLuint vao, uint32_t first) {
    gl::BindVertexArray(vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    // A matrix attribute takes four slots, one per column. With first = 3, column 2 goes to
    // attribute 6 at byte 3 * 64 + 2 * 16 = 224. These pointers are stored in the mesh's vertex
    // array, so each batch has to set them again.
    for (GLuint c = 0; c < 4; ++c) {
        gl::EnableVertexAttribArray(4 + c);
        gl::VertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                                (void*)(uintptr_t(first) * sizeof(Mat4) + c * sizeof(Vec4)));
        // A divisor of 1 advances the matrix once per instance instead of once per vertex.
        gl::VertexAttribDivisor(4 + c, 1);
    }
    gl::BindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlState::Apply(BlendMode b, bool write, CullMode c) {
    if (blend != int(b)) {
        blend = int(b);
        if (b == BlendMode::Opaque) {
            gl::Disable(GL_BLEND);
        } else {
            gl::Enable(GL_BLEND);
            // Alpha has its own factors so that coverage adds up in the target: 0.5 drawn over 0.5
            // gives 0.5 + 0.5 * 0.5 = 0.75, where the colour factors would give 0.5. Modes other
            // than Opaque and Alpha are additive.
            if (b == BlendMode::Alpha)
                gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                      GL_ONE_MINUS_SRC_ALPHA);
            else
                gl::BlendFunc(GL_ONE, GL_ONE);
        }
    }
    // The -1 left by Invalidate equals neither 0 nor 1, so the next call sets the mask whatever is
    // asked.
    if (depthWrite != int(write)) {
        depthWrite = int(write);
        gl::DepthMask(write ? GL_TRUE : GL_FALSE);
    }
    if (cull != int(c)) {
        cull = int(c);
        if (c == CullMode::Off) {
            gl::Disable(GL_CULL_FACE);
        } else {
            gl::Enable(GL_CULL_FACE);
            gl::CullFace(GL_BACK);
        }
    }
}

// Each pass needs a stamp of its own: with a repeated stamp a program would keep the previous
// pass's camera and lighting.
void GlState::Use(const ShaderProgram& p, const PassState& pass) {
    gl::UseProgram(p.id);
    if (p.passStamp != pass.stamp) SetFrameUniforms(p, pass);
}

void GlState::SetFrameUniforms(const ShaderProgram& p, const PassState& pass) {
    p.passStamp = pass.stamp;
    // Forgetting the material makes the first draw with this program in each pass send its colours
    // and floats again.
    p.lastMaterial = nullptr;
    // A negative location means the program does not read that uniform, so one list serves every
    // program.
    auto set3 = [&](const char* n, const Vec3& v) {
        if (GLint l = p.Uniform(n); l >= 0) gl::Uniform3f(l, v.x, v.y, v.z);
    };
    if (GLint l = p.Uniform("u_ViewProj"); l >= 0)
        gl::UniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(pass.viewProj));
    if (GLint l = p.Uniform("u_ShadowMatrix"); l >= 0)
        gl::UniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(pass.shadowMatrix));
    set3("u_CameraPos", pass.cameraPos);
    set3("u_AmbientSky", scene.ambientSky);
    set3("u_AmbientGround", scene.ambientGround);
    set3("u_SunDir", scene.sunDir);
    set3("u_SunColor", scene.sunColor);
    set3("u_FogColor", scene.fogColor);
    set3("u_ReflectionTint", pass.reflectionTint);
    if (GLint l = p.Uniform("u_Fog"); l >= 0)
        gl::Uniform4f(l, scene.fog.x, scene.fog.y, scene.fog.z, scene.fog.w);
    if (GLint l = p.Uniform("u_ShadowStrength"); l >= 0) gl::Uniform1f(l, pass.shadowStrength);
    if (GLint l = p.Uniform("u_ShadowNormalOffset"); l >= 0)
        gl::Uniform1f(l, pass.shadowNormalOffset);
    if (GLint l = p.Uniform("u_ShadowTexel"); l >= 0)
        gl::Uniform2f(l, pass.shadowTexel, pass.shadowTexel);
    if (GLint l = p.Uniform("u_Time"); l >= 0) gl::Uniform1f(l, float(Time::time));
}

// A null material gives every property the shader's default. Colours and floats may be skipped for
// a repeated material, samplers may not.
void GlState::SetMaterialUniforms(const ShaderProgram& p, const Material* m,
                                  const std::shared_ptr<Texture>& mainTexOverride) {
    // Values stay in a program between draws: the same material (unchanged) needs nothing.
    // Textures are bound per unit, which other programs share, so those are always bound.
    const bool same =
        m && !mainTexOverride && p.lastMaterial == m && p.lastMaterialVersion == m->version();
    for (const ShaderUniform& u : p.materialUniforms) {
        switch (u.type) {
            case GL_FLOAT_VEC4:
            case GL_FLOAT_VEC3: {
                if (same) break;
                Vec4 v = u.defaultValue;
                if (m && m->HasColor(u.name)) {
                    Color c = m->GetColor(u.name);
                    v = Vec4(c.r, c.g, c.b, c.a);
                }
                // A three-component uniform simply drops the alpha.
                if (u.type == GL_FLOAT_VEC4)
                    gl::Uniform4f(u.location, v.x, v.y, v.z, v.w);
                else
                    gl::Uniform3f(u.location, v.x, v.y, v.z);
                break;
            }
            case GL_FLOAT:
                if (same) break;
                gl::Uniform1f(u.location,
                              m && m->HasFloat(u.name) ? m->GetFloat(u.name) : u.defaultValue.x);
                break;
            case GL_SAMPLER_2D: {
                std::shared_ptr<Texture> tex;
                if (mainTexOverride && u.name == Material::MAIN_TEXTURE)
                    tex = mainTexOverride;
                else if (m)
                    tex = m->GetTexture(u.name);
                // Looked up before the unit is selected, because an upload inside Texture leaves
                // the scratch unit active. Swapping the two lines would bind the texture to the
                // wrong unit. An id of 0 falls back to the shader's default texture.
                GLuint id = gpu.Texture(tex);
                gl::ActiveTexture(GLenum(GL_TEXTURE0 + u.unit));
                gl::BindTexture(GL_TEXTURE_2D, id ? id : gpu.Default(u.defaultTexture));
                break;
            }
            default:
                break;
        }
    }
    // Back to unit 0, so that a later bind does not replace the texture of the last sampler set
    // here.
    gl::ActiveTexture(GL_TEXTURE0);
    // After an override no material is remembered, so the next draw with this program sends its
    // values in full.
    p.lastMaterial = mainTexOverride ? nullptr : m;
    p.lastMaterialVersion = m ? m->version() : 0;
}

// Expects n to be at most MAX_LOCAL_LIGHTS, and the first n picks to be valid indices into the
// scene's local lights.
void GlState::SetLocalLights(const ShaderProgram& p, int n, const LightPicks& picks) {
    // The program's variant fixes how many lights it reads.
    if (n == 0 || p.lightPosLoc < 0) return;
    std::array<Vec4, MAX_LOCAL_LIGHTS> pos{}, dir{}, col{};
    for (int i = 0; i < n; ++i) {
        const LocalLight& l = scene.localLights[size_t(picks[size_t(i)])];
        // The spare fourth components carry the falloff terms. A range of 10 is stored as 1 / 100
        // = 0.01, which lets a shader scale squared distance without a square root; the range must
        // not be zero.
        pos[size_t(i)] = Vec4(l.position, 1.f / (l.range * l.range));
        dir[size_t(i)] = Vec4(l.direction, l.cosOuter);
        col[size_t(i)] = Vec4(l.color.r, l.color.g, l.color.b, l.invCosSpan);
    }
    gl::Uniform4fv(p.lightPosLoc, n, glm::value_ptr(pos[0]));
    gl::Uniform4fv(p.lightDirLoc, n, glm::value_ptr(dir[0]));
    gl::Uniform4fv(p.lightColorLoc, n, glm::value_ptr(col[0]));
}

}  // namespace vorn
