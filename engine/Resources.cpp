/*
 * Keeps two separate stores in one lazily created state: parsed JSON by path, and assets or their
 * factories by path and then by type. LoadJson fills the first from files below the content
 * folder. Fetch serves the second, running a factory only when no asset of that type is cached
 * yet.
 */
#include "engine/Resources.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Log.h"

namespace vorn {
namespace {

struct Slot {
    std::map<std::type_index, std::any> assets;
    std::map<std::type_index, std::function<std::any()>> factories;
};

struct State {
    std::filesystem::path contentDir;
    std::map<std::string, Slot, std::less<>> slots;
    std::map<std::string, nlohmann::json, std::less<>> json;
};

State& S() {
    static State s;
    // Checked on each access, so setting an empty folder brings back the default: VORN_CONTENT_DIR
    // from the environment if it is not empty, else the compiled-in value.
    if (s.contentDir.empty()) {
        const char* env = std::getenv("VORN_CONTENT_DIR");
        s.contentDir = env && *env ? env : VORN_CONTENT_DIR;
    }
    return s;
}

}  // namespace

void Resources::SetContentDir(const std::filesystem::path& dir) {
    S().contentDir = dir;
    S().json.clear();
}

std::filesystem::path Resources::ContentDir() {
    return S().contentDir;
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view path) {
    auto& s = S();
    // Only successful parses are cached, so a failed path is read and logged again on the next
    // call. The key is the path as given: "A" and "A.json" share a file but get separate entries.
    if (auto it = s.json.find(path); it != s.json.end()) return it->second;
    // Resource paths are names inside the content folder, never arbitrary file paths.
    if (path.empty() || path.find("..") != std::string_view::npos || path.front() == '/') {
        Log::Error("Resource path \"{}\" is not a content path", path);
        return std::nullopt;
    }
    std::filesystem::path file = s.contentDir / std::string(path);
    // Appends rather than replaces, so "a.b" becomes "a.b.json".
    if (file.extension() != ".json") file += ".json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("Resource \"{}\" not found ({})", path, file.string());
        return std::nullopt;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    // The false argument turns off parse exceptions; bad input comes back as a discarded value
    // instead.
    auto parsed = nlohmann::json::parse(buf.str(), nullptr, false);
    if (parsed.is_discarded()) {
        Log::Error("Resource \"{}\" is not valid JSON ({})", path, file.string());
        return std::nullopt;
    }
    s.json.emplace(std::string(path), parsed);
    return parsed;
}

void Resources::Store(std::string_view path, std::type_index type, std::any asset) {
    auto& slots = S().slots;
    auto it = slots.find(path);
    if (it == slots.end()) it = slots.emplace(std::string(path), Slot{}).first;
    it->second.assets[type] = std::move(asset);
}

void Resources::StoreFactory(std::string_view path, std::type_index type,
                             std::function<std::any()> f) {
    auto& slots = S().slots;
    auto it = slots.find(path);
    if (it == slots.end()) it = slots.emplace(std::string(path), Slot{}).first;
    it->second.factories[type] = std::move(f);
    // Without this, Fetch would go on returning the asset cached before the new factory was
    // registered.
    it->second.assets.erase(type);
}

std::any* Resources::Fetch(std::string_view path, std::type_index type) {
    auto& slots = S().slots;
    auto it = slots.find(path);
    if (it == slots.end()) return nullptr;
    auto& slot = it->second;
    if (auto a = slot.assets.find(type); a != slot.assets.end()) return &a->second;
    auto f = slot.factories.find(type);
    if (f == slot.factories.end()) return nullptr;
    // The factory may register other paths while it runs: inserting into a std::map leaves the
    // slot reference valid.
    auto made = f->second();
    return &(slot.assets[type] = std::move(made));
}

bool Resources::Has(std::string_view path) {
    auto& slots = S().slots;
    return slots.find(path) != slots.end();
}

void Resources::ClearCache() {
    auto& s = S();
    s.json.clear();
    // Slots without a factory keep their assets, since nothing could make them again.
    for (auto& [p, slot] : s.slots)
        if (!slot.factories.empty()) slot.assets.clear();
}

}  // namespace vorn
