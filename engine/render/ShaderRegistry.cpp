/*
 * Keeps one process-wide table of shader definitions by name, filled through a single path that
 * both registration calls share. Registering trims surplus skippable textures, then stores the
 * definition and raises the version that caches compare; lookups hand out pointers into the table.
 * No lock guards the table.
 */
#include "engine/render/ShaderRegistry.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/Log.h"

namespace vorn {
namespace {

struct Store {
    // Definitions stay where they are until replaced, so pointers handed out stay valid.
    std::map<std::string, std::unique_ptr<ShaderDefinition>, std::less<>> byName;
    // Starts at 1, so a cache that begins at 0 sees a difference on its first comparison.
    uint64_t version = 1;
};

Store& TheStore() {
    static Store s;
    return s;
}

void Put(ShaderDefinition d, bool replace) {
    Store& s = TheStore();
    int skippable =
        int(std::count_if(d.textures.begin(), d.textures.end(),
                          [](const ShaderTextureProperty& t) { return !t.unsetDefine.empty(); }));
    if (skippable > ShaderDefinition::MAX_SKIPPABLE_TEXTURES) {
        Log::Error(
            "Shader \"{}\" declares {} skippable textures, more than {}; the rest are always "
            "sampled",
            d.name, skippable, ShaderDefinition::MAX_SKIPPABLE_TEXTURES);
        // The first four in declaration order keep their macro: with six skippable textures, the
        // fifth and sixth have theirs cleared.
        int kept = 0;
        for (auto& t : d.textures)
            if (!t.unsetDefine.empty() && ++kept > ShaderDefinition::MAX_SKIPPABLE_TEXTURES)
                t.unsetDefine.clear();
    }
    auto it = s.byName.find(d.name);
    // An ignored default leaves the version alone, so compiled programs are not dropped for
    // nothing.
    if (it != s.byName.end() && !replace) return;
    // Copied first because d, name included, is moved from in the next statement.
    std::string name = d.name;
    s.byName[name] = std::make_unique<ShaderDefinition>(std::move(d));
    ++s.version;
}

}  // namespace

void ShaderRegistry::Register(ShaderDefinition definition) {
    Put(std::move(definition), true);
}

void ShaderRegistry::RegisterDefault(ShaderDefinition definition) {
    Put(std::move(definition), false);
}

const ShaderDefinition* ShaderRegistry::Find(std::string_view name) {
    Store& s = TheStore();
    auto it = s.byName.find(name);
    return it == s.byName.end() ? nullptr : it->second.get();
}

int ShaderRegistry::QueueOf(std::string_view name) {
    const ShaderDefinition* d = Find(name);
    return d ? d->queue : 2000;
}

std::vector<std::string> ShaderRegistry::MaterialShaderNames() {
    std::vector<std::string> names;
    for (auto& [name, d] : TheStore().byName)
        if (d->forMaterials) names.push_back(name);
    return names;
}

uint64_t ShaderRegistry::version() {
    return TheStore().version;
}

}  // namespace vorn
