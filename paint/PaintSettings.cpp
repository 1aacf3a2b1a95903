/*
 * Turns a JSON catalogue of brush pictures into categories and decides which brushes may be used.
 * Instance loads the asset through FromJson, which resolves the pictures by way of Picture, and
 * the result lives in an engine service. Unlocks are kept apart from the catalogue, in Prefs, and
 * KeyOf builds the one key that both IsBrushAvailable and UnlockBrush use.
 */
#include "paint/PaintSettings.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "core/HashedKey.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"

namespace vorn {
namespace {

// tried is kept apart from settings so that a failed load is remembered too and is neither
// repeated nor logged on each call.
struct Loaded {
    bool tried = false;
    std::shared_ptr<PaintSettings> settings;
};

std::shared_ptr<Texture2D> Picture(const nlohmann::json& v, const std::string& where) {
    if (!v.is_string()) {
        Log::Error("{}: {} is not a picture path", PaintSettings::SETTINGS_FILE, where);
        return nullptr;
    }
    auto t = Resources::Load<Texture2D>(v.get<std::string>());
    if (!t)
        Log::Error("{}: no brush picture under {} ({})", PaintSettings::SETTINGS_FILE,
                   v.get<std::string>(), where);
    return t;
}

}  // namespace

// Saved unlocks hang on both the id and the index: brush 3 of flames is stored under the hash of
// brush_flames_3, so after a change of id or of brush order they no longer match.
std::string BrushCategory::KeyOf(const std::string& categoryId, int index) {
    return HashedKey::Of(fmt::format("brush_{}_{}", categoryId, index));
}

// With lockedFrom 2, brushes 0 and 1 are free and brush 2 needs a stored 1; with lockedFrom 0 even
// the first brush needs one.
bool BrushCategory::IsBrushAvailable(int index) const {
    if (Prefs::GetInt(KeyOf(id, index), 0) == 1) return true;
    return lockedFrom == -1 || index < lockedFrom;
}

void BrushCategory::UnlockBrush(int index) const {
    Prefs::SetInt(KeyOf(id, index), 1);
}

PaintSettings* PaintSettings::Instance() {
    auto& loaded = Engine::Get().Service<Loaded>();
    if (!loaded.tried) {
        loaded.tried = true;
        if (auto doc = Resources::LoadJson(SETTINGS_FILE)) loaded.settings = FromJson(*doc);
        if (!loaded.settings) Log::Error("{}: no brush catalogue", SETTINGS_FILE);
    }
    return loaded.settings.get();
}

std::shared_ptr<PaintSettings> PaintSettings::FromJson(const nlohmann::json& document) {
    if (!document.is_object()) return nullptr;
    auto list = document.find("categories");
    if (list == document.end() || !list->is_array()) return nullptr;
    auto settings = std::make_shared<PaintSettings>();
    for (const auto& entry : *list) {
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string() ||
            entry["id"].get<std::string>().empty()) {
            Log::Error("{}: skipping a category without an id", SETTINGS_FILE);
            continue;
        }
        auto c = std::make_shared<BrushCategory>();
        c->id = entry["id"].get<std::string>();
        c->name = entry.contains("name") && entry["name"].is_string()
                      ? entry["name"].get<std::string>()
                      : c->id;
        if (entry.contains("icon")) c->icon = Picture(entry["icon"], c->id + " icon");
        // Values below -1 become -1, so -5 frees the whole category just as a missing or
        // fractional value does.
        if (auto lf = entry.find("lockedFrom"); lf != entry.end() && lf->is_number_integer())
            c->lockedFrom = std::max(-1, lf->get<int>());
        if (auto b = entry.find("brushes"); b != entry.end() && b->is_array())
            for (const auto& path : *b)
                if (auto t = Picture(path, c->id)) c->brushes.push_back(std::move(t));
        settings->categories.push_back(std::move(c));
    }
    return settings;
}

}  // namespace vorn
