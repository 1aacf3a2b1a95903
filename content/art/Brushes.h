#pragma once
// The paint workshop's brush images, drawn by code: white shapes on transparent with a soft
// rim (the painter tints them and the rim is the stamp's soft edge). Register() makes each one
// loadable as a Texture2D under "Brushes/<category>/<index>"; the catalogue ("Content/Paint")
// names them by those paths.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"

namespace vorn::art {

class Brushes {
public:
    static constexpr int SIZE = 128;

    struct Category {
        std::string id;
        int count;
    };
    // Every category with its number of brushes, in catalogue order.
    static const std::vector<Category>& Categories();
    static std::string PathOf(const std::string& category, int index);
    // Null for an unknown category or index.
    static std::shared_ptr<Texture2D> Make(const std::string& category, int index);
    static void Register();
};

}  // namespace vorn::art
