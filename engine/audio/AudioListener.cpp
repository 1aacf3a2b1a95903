/*
 * Holds the pause flag and master volume as process-wide state, independent of any listener
 * instance.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

namespace vorn {
namespace {
bool g_paused = false;
float g_volume = 1.f;
}  // namespace

bool AudioListener::pause() {
    return g_paused;
}
void AudioListener::SetPause(bool paused) {
    g_paused = paused;
}
float AudioListener::volume() {
    return g_volume;
}
void AudioListener::SetVolume(float v) {
    // NaN and infinities give full volume, since clamping would pass NaN on.
    g_volume = std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 1.f;
}

}  // namespace vorn
