#pragma once
// Process-wide dictionary that hands choices from one scene to the next (game type, start
// point). Values keep their exact type: reading a key as another type gives the default.
#include <any>
#include <map>
#include <string>
#include <string_view>

namespace vorn {

class SceneTransaction {
public:
    static constexpr const char* GAME_TYPE_TAG = "game_type";
    static constexpr const char* SPAWN_POSITION_TAG = "spawn_pos";

    static SceneTransaction& Instance();

    std::map<std::string, std::any, std::less<>> data;

    bool ContainsKey(std::string_view key) const { return data.find(key) != data.end(); }
    template <typename T>
    void Put(std::string_view key, T value) {
        data.insert_or_assign(std::string(key), std::any(std::move(value)));
    }
    template <typename T>
    T Get(std::string_view key, T defaultValue) const {
        auto it = data.find(key);
        if (it == data.end()) return defaultValue;
        if (auto* v = std::any_cast<T>(&it->second)) return *v;
        return defaultValue;
    }
    template <typename T>
    T Pop(std::string_view key, T defaultValue) {
        T v = Get<T>(key, std::move(defaultValue));
        Remove(key);
        return v;
    }
    int GetInt(std::string_view key, int defaultValue = -1) const {
        return Get<int>(key, defaultValue);
    }
    float GetFloat(std::string_view key, float defaultValue = -1.f) const {
        return Get<float>(key, defaultValue);
    }
    // A missing text reads as the default, null by default.
    const std::string* GetString(std::string_view key) const;
    std::string GetString(std::string_view key, std::string defaultValue) const {
        return Get<std::string>(key, std::move(defaultValue));
    }
    bool Remove(std::string_view key);
    void Clear() { data.clear(); }
};

}  // namespace vorn
