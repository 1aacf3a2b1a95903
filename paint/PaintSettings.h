#pragma once
// The brush catalogue, a data asset loaded on first use from "Content/Paint":
//   { "categories": [ { "name": "Flames", "id": "flames", "icon": "Brushes/flames/0",
//                       "lockedFrom": 2, "brushes": ["Brushes/flames/0", ...] } ] }
// Pictures name Texture2D resources (content/art/Brushes.h makes them). Brushes with an index
// below lockedFrom are free (-1: the whole category); the rest unlock for good, one by one,
// stored under the hashed key of "brush_{id}_{index}" (only the value 1 counts).
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"

namespace vorn {

class BrushCategory {
public:
    static constexpr const char* BRUSH_KEY_FORMAT = "brush_{0}_{1}";

    std::string name;
    std::string id;
    std::shared_ptr<Texture2D> icon;
    int lockedFrom = -1;
    std::vector<std::shared_ptr<Texture2D>> brushes;

    bool IsBrushAvailable(int index) const;
    void UnlockBrush(int index) const;
    static std::string KeyOf(const std::string& categoryId, int index);
};

class PaintSettings {
public:
    static constexpr const char* SETTINGS_FILE = "Content/Paint";

    std::vector<std::shared_ptr<BrushCategory>> categories;

    // Loaded on first use and kept for the engine's life; null (logged) when the asset is
    // missing or is not a catalogue.
    static PaintSettings* Instance();
    // Null when the document is not a catalogue; bad entries are skipped (logged).
    static std::shared_ptr<PaintSettings> FromJson(const nlohmann::json& document);
};

}  // namespace vorn
