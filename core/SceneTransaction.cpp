/*
 * Stores typed values by key for the whole process; they stay until removed, popped, cleared or
 * overwritten.
 */
#include "core/SceneTransaction.h"

namespace vorn {

SceneTransaction& SceneTransaction::Instance() {
    static SceneTransaction instance;
    return instance;
}

const std::string* SceneTransaction::GetString(std::string_view key) const {
    auto it = data.find(key);
    // The pointer form of any_cast gives null for another type instead of throwing.
    return it == data.end() ? nullptr : std::any_cast<std::string>(&it->second);
}

bool SceneTransaction::Remove(std::string_view key) {
    auto it = data.find(key);
    if (it == data.end()) return false;
    data.erase(it);
    return true;
}

}  // namespace vorn
