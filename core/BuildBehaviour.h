#pragma once
// The build's identity. BuildBehaviour, when created, copies its settings into the static
// Build values (read anywhere: logs, the online handshake, support mails) and logs the version.
#include <cstdint>
#include <string>

#include "engine/Component.h"

namespace vorn {

struct Build {
    static inline std::string BundleName = "org.vorn.game";
    static inline std::string Version = "1.0";
    static inline int32_t Code = 1;
};

class BuildBehaviour : public Behaviour<BuildBehaviour> {
public:
    std::string bundleName = "org.vorn.game";
    std::string buildVersion = "1.0";
    int32_t code = 1;

    void Awake() override;
};

}  // namespace vorn
