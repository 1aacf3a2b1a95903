/*
 * Counts live EnetLibrary objects under a mutex, so the first starts ENet and the last shuts it
 * down.
 */
#include "platform/net/EnetLibrary.h"

#include <enet/enet.h>

#include <mutex>

#include "engine/Log.h"

namespace vorn {

namespace {
std::mutex mutex;
int users = 0;
bool initialised = false;
}  // namespace

EnetLibrary::EnetLibrary() {
    std::lock_guard lock(mutex);
    if (users == 0) {
        initialised = enet_initialize() == 0;
        if (!initialised) Log::Error("Network: ENet failed to initialise");
    }
    // Counted even after a failed start, since the destructor decrements either way.
    users++;
    ok = initialised;
}

EnetLibrary::~EnetLibrary() {
    std::lock_guard lock(mutex);
    if (--users == 0 && initialised) {
        enet_deinitialize();
        initialised = false;
    }
}

}  // namespace vorn
