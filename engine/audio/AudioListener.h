#pragma once
// The ears of the scene, and the global sound switches: pause (every source except those that
// ignore it holds its place) and master volume.
#include "engine/Component.h"

namespace vorn {

class AudioListener : public Behaviour<AudioListener> {
public:
    static bool pause();
    static void SetPause(bool paused);
    static float volume();
    static void SetVolume(float volume);  // clamped to 0..1
};

}  // namespace vorn
