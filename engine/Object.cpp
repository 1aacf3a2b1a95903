/*
 * Tracks handles copied on this thread while a CloneScope is current, so that Remap can redirect
 * them to the cloned objects; scopes nest through previous.
 */
#include "engine/Object.h"

namespace vorn {
namespace {
thread_local CloneScope* g_cloneScope = nullptr;
}

HandleBase::HandleBase(const HandleBase& other) : ptr(other.ptr) {
    if (g_cloneScope) g_cloneScope->Record(this);
}

// Drops handles that die early, such as temporaries, so Remap never touches a dead address.
HandleBase::~HandleBase() {
    if (g_cloneScope) g_cloneScope->Forget(this);
}

CloneScope::CloneScope() : previous(g_cloneScope) {
    g_cloneScope = this;
}
CloneScope::~CloneScope() {
    g_cloneScope = previous;
}
CloneScope* CloneScope::Current() {
    return g_cloneScope;
}

void CloneScope::Map(const Object* original, std::shared_ptr<Object> copy) {
    map[original] = std::move(copy);
}

void CloneScope::Remap() {
    for (HandleBase* h : handles) {
        auto target = h->ptr.lock();
        if (!target) continue;
        auto it = map.find(target.get());
        // Targets outside the cloned tree have no entry and stay unchanged.
        if (it != map.end()) h->ptr = it->second;
    }
    handles.clear();
}

}  // namespace vorn
