/*
 * Keeps one creation hook as a service of the engine; Instantiate forwards to it and yields null
 * without an engine or a hook.
 */
#include "platform/net/INetworked.h"

#include "engine/Engine.h"

namespace vorn {
namespace {

struct InstantiatorHook {
    // Only compared, never dereferenced.
    const void* owner = nullptr;
    NetworkInstantiator::Function function;
};

InstantiatorHook* Find() {
    Engine* engine = Engine::Current();
    return engine ? engine->services().Find<InstantiatorHook>() : nullptr;
}

}  // namespace

void NetworkInstantiator::Install(const void* owner, Function function) {
    auto& hook = Engine::Get().Service<InstantiatorHook>();
    hook.owner = owner;
    hook.function = std::move(function);
}

void NetworkInstantiator::Uninstall(const void* owner) {
    // If A installs and then B, a late Uninstall from A finds B as owner and leaves the newer hook
    // alone.
    if (InstantiatorHook* hook = Find(); hook && hook->owner == owner) {
        hook->owner = nullptr;
        // Also releases whatever the function captured.
        hook->function = nullptr;
    }
}

bool NetworkInstantiator::Installed() {
    InstantiatorHook* hook = Find();
    return hook && hook->function;
}

Node* NetworkInstantiator::Instantiate(std::string_view prefabName, const Vec3& position,
                                       const Quat& rotation, uint8_t group) {
    InstantiatorHook* hook = Find();
    if (!hook || !hook->function) return nullptr;
    return hook->function(prefabName, position, rotation, group);
}

}  // namespace vorn
