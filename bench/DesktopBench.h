#pragma once
// What the benchmarks that open a real window share: a hidden 1280 x 720 window without vsync
// or a frame cap (offscreen where there is no display), the label naming the GL driver and its
// thread count, and the end of a frame that waits until the driver has drawn it.
#include <cstdlib>
#include <string>

#include "engine/desktop/DesktopBackend.h"
#include "engine/desktop/GlFunctions.h"

namespace vorn::bench {

inline DesktopConfig HiddenWindow(bool dynamicResolution = false) {
    DesktopConfig c;
    c.dynamicResolution = dynamicResolution;
    c.width = 1280;
    c.height = 720;
    c.hidden = true;
    c.vsync = false;
    c.maxFps = -1;
    c.allowOffscreen = true;
    return c;
}

inline std::string DriverLabel(DesktopBackend& b) {
    const char* threads = std::getenv("LP_NUM_THREADS");
    return b.glRenderer() + ", " + b.videoDriver() +
           ", LP_NUM_THREADS=" + (threads ? threads : "all");
}

// Waits for the frame's drawing: a frame counts once the driver has drawn it.
inline void FinishFrame() {
    gl::Finish();
}

}  // namespace vorn::bench
