#include "engine/desktop/ShaderLibrary.h"

#include <array>

#include "engine/Log.h"
#include "engine/desktop/BuiltinShaders.h"
#include "engine/desktop/EnvironmentMap.h"
#include "engine/render/Material.h"

namespace vorn {
namespace {

const Vec4 kWhite{1.f};

// Returns 0 after logging the error, so callers test the id instead of asking GL again.
GLuint CompileStage(GLenum stage, const std::string& source, const char* programName) {
    GLuint s = gl::CreateShader(stage);
    const char* src = source.c_str();
    gl::ShaderSource(s, 1, &src, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::array<char, 4096> log{};
        gl::GetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
        Log::Error("Shader {} ({}) does not compile: {}", programName,
                   stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data());
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// GL silently ignores uniform calls at location -1, so callers need no check for a uniform the
// linker removed. Array names are stored without their brackets.
GLint ShaderProgram::Uniform(std::string_view uniformName) const {
    auto it = engineUniforms.find(std::string(uniformName));
    return it == engineUniforms.end() ? -1 : it->second;
}

ShaderLibrary::~ShaderLibrary() {
    Release();
}

void ShaderLibrary::Release() {
    // With no GL functions loaded, the deletions are skipped but the records are still cleared.
    if (gl::DeleteProgram)
        for (auto& [name, e] : entries)
            for (auto& [variant, p] : e->programs)
                if (p->id) gl::DeleteProgram(p->id);
    entries.clear();
    ++gen;
}

bool ShaderLibrary::Build() {
    Release();
    RegisterBuiltinShaders();
    // Read after the built-in shaders are registered; otherwise the next Refresh could take their
    // registration for a change and discard everything.
    registryVersion = ShaderRegistry::version();
    // Compiled now so that a broken engine shader fails Build rather than a later draw.
    for (const char* name : {"Vorn/Interface", "Vorn/ShadowCaster", "Vorn/Sky"})
        if (!Find(name)) return false;
    return true;
}

void ShaderLibrary::Refresh() {
    // A shader registered (or replaced) since the programs were made: start over, keeping the
    // one-time warnings already given.
    if (registryVersion == ShaderRegistry::version()) return;
    // Names are copied because Release destroys the entries that hold them.
    std::unordered_set<std::string> warned;
    for (auto& [name, e] : entries)
        if (e->warned) warned.insert(name);
    Release();
    registryVersion = ShaderRegistry::version();
    for (const std::string& name : warned) Entry(name).warned = true;
}

size_t ShaderLibrary::programCount() const {
    size_t n = 0;
    for (auto& [name, e] : entries) n += e->programs.size();
    return n;
}

// Unknown names get a record too, with a null definition, so the registry is asked once per name.
// Records sit behind unique_ptr, so references to them survive growth of the map.
ShaderEntry& ShaderLibrary::Entry(std::string_view shaderName) {
    std::string key(shaderName);
    if (auto it = entries.find(key); it != entries.end()) return *it->second;
    auto e = std::make_unique<ShaderEntry>();
    e->name = key;
    e->definition = ShaderRegistry::Find(shaderName);
    if (e->definition) {
        e->queue = e->definition->queue;
        // The order of this list gives the unset-texture bits their meaning; Compile walks the
        // same textures in the same order.
        for (const ShaderTextureProperty& t : e->definition->textures)
            if (!t.unsetDefine.empty()) e->skippableTextures.push_back(t.name);
    } else if (shaderName != FALLBACK) {
        // Drawn as the fallback, so its variants follow the fallback's textures.
        const ShaderEntry& fallback = Entry(FALLBACK);
        // This goes only one level deep, because the condition above excludes the fallback's own
        // name.
        e->skippableTextures = fallback.skippableTextures;
    }
    ShaderEntry& raw = *e;
    entries[key] = std::move(e);
    return raw;
}

// Bit i stands for the i-th skippable texture. If only the second of three is missing, the result
// is the single bit at VARIANT_UNSET_TEXTURE_SHIFT + 1.
unsigned ShaderLibrary::UnsetTextureBits(const ShaderEntry& entry, const Material& material) {
    unsigned bits = 0;
    for (size_t i = 0; i < entry.skippableTextures.size(); ++i)
        if (!material.GetTexture(entry.skippableTextures[i]))
            bits |= 1u << (VARIANT_UNSET_TEXTURE_SHIFT + i);
    return bits;
}

const ShaderProgram* ShaderLibrary::Compile(ShaderEntry& entry, unsigned variant) {
    if (!entry.definition) return nullptr;
    const ShaderDefinition& def = *entry.definition;
    // Variants only mean something to programs that light.
    if (!def.lit) variant &= VARIANT_UNSET_TEXTURE_MASK | VARIANT_INSTANCED;
    if (!(variant & VARIANT_LOCAL_LIGHTS)) variant &= ~unsigned(VARIANT_LIGHT_COUNT_MASK);
    if (!def.vertexLighting || !def.vertex.empty()) variant &= ~unsigned(VARIANT_VERTEX_LIT);
    variant &= ~(VARIANT_UNSET_TEXTURE_MASK &
                 ~(((1u << entry.skippableTextures.size()) - 1) << VARIANT_UNSET_TEXTURE_SHIFT));
    if (auto it = entry.programs.find(variant); it != entry.programs.end()) return it->second.get();
    if (entry.failed.count(variant)) return nullptr;

    std::string header = "#version 330 core\n" + def.defines;
    if (variant & VARIANT_INSTANCED) header += "#define INSTANCED\n";
    if (variant & VARIANT_SHADOWS) header += "#define SHADOWS\n";
    if (variant & VARIANT_VERTEX_LIT) header += "#define VERTEX_LIT\n";
    if (variant & VARIANT_LOCAL_LIGHTS)
        header += "#define LOCAL_LIGHTS\n#define LIGHT_COUNT " +
                  std::to_string(
                      ((variant & VARIANT_LIGHT_COUNT_MASK) >> VARIANT_LIGHT_COUNT_SHIFT) + 1) +
                  "\n";
    size_t bit = 0;
    for (const ShaderTextureProperty& t : def.textures) {
        if (t.unsetDefine.empty()) continue;
        if (variant & (1u << (VARIANT_UNSET_TEXTURE_SHIFT + bit)))
            header += "#define " + t.unsetDefine + "\n";
        ++bit;
    }
    switch (variant & VARIANT_FOG_MASK) {
        case VARIANT_FOG_LINEAR:
            header += "#define FOG_LINEAR\n";
            break;
        case VARIANT_FOG_EXP:
            header += "#define FOG_EXP\n";
            break;
        case VARIANT_FOG_EXP2:
            header += "#define FOG_EXP2\n";
            break;
        default:
            break;
    }
    const char* name = def.name.c_str();
    GLuint vs =
        CompileStage(GL_VERTEX_SHADER,
                     header + (def.vertex.empty() ? MeshVertexSource() : def.vertex.c_str()), name);
    GLuint fs = CompileStage(
        GL_FRAGMENT_SHADER, header + (def.lit ? LightingLibrarySource() : "") + def.fragment, name);
    if (!vs || !fs) {
        if (vs) gl::DeleteShader(vs);
        if (fs) gl::DeleteShader(fs);
        entry.failed.insert(variant);
        return nullptr;
    }
    GLuint id = gl::CreateProgram();
    gl::AttachShader(id, vs);
    gl::AttachShader(id, fs);
    gl::LinkProgram(id);
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    GLint ok = 0;
    gl::GetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::array<char, 4096> log{};
        gl::GetProgramInfoLog(id, GLsizei(log.size()), nullptr, log.data());
        Log::Error("Shader {} does not link: {}", def.name, log.data());
        gl::DeleteProgram(id);
        entry.failed.insert(variant);
        return nullptr;
    }
    auto p = std::make_unique<ShaderProgram>();
    p->name = def.name;
    p->variant = variant;
    p->id = id;
    p->queue = def.queue;
    p->blend = def.blend;
    p->cull = def.cull;
    p->depthWrite = def.depthWrite;
    p->lit = def.lit;
    p->instancing = def.vertex.empty() || def.instancedVertex;

    GLint previous = 0;
    gl::GetIntegerv(GL_CURRENT_PROGRAM, &previous);
    gl::UseProgram(id);
    GLint count = 0;
    gl::GetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
    int nextUnit = 1;  // unit 0 holds the shadow map
    for (GLint i = 0; i < count; ++i) {
        std::array<char, 128> nameBuf{};
        GLint size = 0;
        GLenum type = 0;
        gl::GetActiveUniform(id, GLuint(i), GLsizei(nameBuf.size()), nullptr, &size, &type,
                             nameBuf.data());
        std::string uname = nameBuf.data();
        if (auto bracket = uname.find('['); bracket != std::string::npos) uname.resize(bracket);
        GLint loc = gl::GetUniformLocation(id, uname.c_str());
        if (uname.starts_with("_")) {
            ShaderUniform u;
            u.name = uname;
            u.location = loc;
            u.type = type;
            bool known = false;
            for (auto& [propName, value] : def.defaults)
                if (uname == propName) {
                    u.defaultValue = value;
                    known = true;
                }
            if (!known && (type == GL_FLOAT_VEC4 || type == GL_FLOAT_VEC3)) u.defaultValue = kWhite;
            if (type == GL_SAMPLER_2D) {
                for (auto& t : def.textures)
                    if (uname == t.name) u.defaultTexture = t.fallback;
                u.unit = nextUnit++;
                gl::Uniform1i(loc, u.unit);
            }
            p->materialUniforms.push_back(std::move(u));
        } else {
            p->engineUniforms[uname] = loc;
            if (uname == "u_Model") p->modelLoc = loc;
            if (uname == "u_NormalMat") p->normalLoc = loc;
            if (uname == "u_LightPos") p->lightPosLoc = loc;
            if (uname == "u_LightDir") p->lightDirLoc = loc;
            if (uname == "u_LightColor") p->lightColorLoc = loc;
            if (uname == "u_ShadowMap") gl::Uniform1i(loc, 0);
            if (uname == "u_Environment") gl::Uniform1i(loc, EnvironmentMap::UNIT);
            if (uname == "u_Texture") gl::Uniform1i(loc, 1);
        }
    }
    gl::UseProgram(GLuint(previous));
    const ShaderProgram* raw = p.get();
    entry.programs[variant] = std::move(p);
    return raw;
}

// Null means the name is unknown or the variant failed to build; no fallback is tried here.
const ShaderProgram* ShaderLibrary::Find(std::string_view shaderName, unsigned variant) {
    return Compile(Entry(shaderName), variant);
}

const ShaderProgram& ShaderLibrary::Get(ShaderEntry& entry, unsigned variant) {
    // Shaders not meant for materials are treated like unknown ones, even if they would compile.
    const bool usable = entry.definition && entry.definition->forMaterials;
    if (usable)
        if (const ShaderProgram* p = Compile(entry, variant)) return *p;
    if (!entry.warned) {
        entry.warned = true;
        if (usable)
            Log::Warning("Shader \"{}\" does not compile; drawing with {}", entry.name, FALLBACK);
        else
            Log::Warning("Shader \"{}\" is unknown; drawing with {}", entry.name, FALLBACK);
    }
    ShaderEntry& fallback = Entry(FALLBACK);
    // The fallback's texture bits mean its own textures; a failed shader's bits may not.
    unsigned bits = entry.definition ? 0u : (variant & VARIANT_UNSET_TEXTURE_MASK);
    // When the fallback itself was requested, there is nothing further to fall back to.
    if (&fallback != &entry)
        if (const ShaderProgram* p =
                Compile(fallback, (variant & ~VARIANT_UNSET_TEXTURE_MASK) | bits))
            return *p;
    static const ShaderProgram none;  // id 0: the renderer skips draws with it
    return none;
}

}  // namespace vorn
