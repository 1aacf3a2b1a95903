#pragma once
// The catalogue's car models, built by code and registered as node templates under
// "Cars/<Name>/Garage" and "Cars/<Name>/Game" (the paths Content/Content.json names).
#include <string>
#include <vector>

#include "engine/Node.h"

namespace vorn {

struct CarTemplateInfo {
    std::string carId;
    std::string garagePath;
    std::string gamePath;
};

class CarTemplates {
public:
    // Registers every car's factories with Resources. Safe to call more than once.
    static void Register();
    static const std::vector<CarTemplateInfo>& All();
    // Builds one model directly (forGame: the drivable variant). Null for an unknown id.
    static NodeTemplate Build(const std::string& carId, bool forGame);
};

}  // namespace vorn
