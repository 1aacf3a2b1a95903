#pragma once
// Remembers which version of the game ran last: before its first frame it reads the stored
// "VersionCode" into `oldVersionCode` and stores `newVersionCode`, so an update can tell what
// it is updating from. Patch is where such a fix-up would go; this version needs none.
#include <cstdint>

#include "engine/Component.h"

namespace vorn {

class Patches : public Behaviour<Patches> {
public:
    static constexpr const char* VERSION_CODE_KEY = "VersionCode";

    int32_t newVersionCode = 1;
    int32_t oldVersionCode = 0;

    void Start() override;
    void LoadVersionCode();
    void SaveVersionCode();
    void Patch() {}

    static const OperationTable& Operations();
};

}  // namespace vorn
