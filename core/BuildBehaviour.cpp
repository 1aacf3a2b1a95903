/*
 * Replaces Build's default identity during Awake; code that reads it earlier gets the defaults.
 */
#include "core/BuildBehaviour.h"

#include "engine/Log.h"

namespace vorn {

void BuildBehaviour::Awake() {
    Build::BundleName = bundleName;
    Build::Version = buildVersion;
    Build::Code = code;
    Log::Info("Build {} version {} ({})", Build::BundleName, Build::Version, Build::Code);
}

}  // namespace vorn
