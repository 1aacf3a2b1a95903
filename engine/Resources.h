#pragma once
// Game resources by path.
//   Data assets: JSON files below the content folder, "Content/Content" ->
//   content/Content/Content.json (a path may also name "<path>.json" directly). Parsed once and
//   cached. Generated assets: meshes, textures, sounds and node templates that code makes. A
//   producer registers a factory under a path; the first Load of that path runs it and caches the
//   result.
#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>  // callers of LoadJson include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

namespace vorn {

class Resources {
public:
    static void SetContentDir(const std::filesystem::path& dir);
    static std::filesystem::path ContentDir();

    // nullopt (and a logged error) when the file is missing or is not valid JSON.
    static std::optional<nlohmann::json> LoadJson(std::string_view path);

    template <typename T>
    static void Register(std::string_view path, std::shared_ptr<T> asset) {
        Store(path, typeid(T), std::any(std::move(asset)));
    }
    template <typename T>
    static void RegisterFactory(std::string_view path, std::function<std::shared_ptr<T>()> make) {
        StoreFactory(path, typeid(T), [make = std::move(make)] { return std::any(make()); });
    }
    // Null when nothing of that type is registered under the path.
    template <typename T>
    static std::shared_ptr<T> Load(std::string_view path) {
        std::any* a = Fetch(path, typeid(T));
        if (!a) return nullptr;
        auto* p = std::any_cast<std::shared_ptr<T>>(a);
        return p ? *p : nullptr;
    }
    static bool Has(std::string_view path);
    // Drops cached assets (not factories); tests call it between cases.
    static void ClearCache();

private:
    static void Store(std::string_view path, std::type_index type, std::any asset);
    static void StoreFactory(std::string_view path, std::type_index type,
                             std::function<std::any()> f);
    static std::any* Fetch(std::string_view path, std::type_index type);
};

}  // namespace vorn
