#pragma once
// A level button with its lock: locked levels open once the level named by openingLevelName is
// complete (preference integer "<openingLevelName>Complete" = 1). Its direct children named
// "Lock" show while it is locked, and its button takes presses only while it is open.
#include <string>

#include "engine/Component.h"

namespace vorn {

class Level : public Behaviour<Level> {
public:
    static constexpr const char* LOCK_NODE_NAME = "Lock";
    static constexpr const char* COMPLETE_SUFFIX = "Complete";

    std::string levelName;
    bool isLocked = false;
    std::string openingLevelName;

    void Start() override;
    // Tells the scene's main controller (tag "MAIN") that this level was chosen.
    void OnBtnLevel();

    static const OperationTable& Operations();
};

}  // namespace vorn
