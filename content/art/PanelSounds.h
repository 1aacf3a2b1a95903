#pragma once
// Sounds of a car's opening panels, synthesised on first use like the rest of our sounds: a
// door's latch and swing, its closing thud, and the lighter pop and heavier slam of a hood or
// boot lid. Mono, Sounds::RATE, each well under a second.
#include <memory>

#include "engine/audio/AudioClip.h"

namespace vorn {

class PanelSounds {
public:
    static std::shared_ptr<AudioClip> DoorOpen();   // latch click, then a short hinge creak
    static std::shared_ptr<AudioClip> DoorClose();  // low thud with the latch catching
    static std::shared_ptr<AudioClip> LidOpen();    // catch pop and the struts' hiss
    static std::shared_ptr<AudioClip> LidClose();   // heavier, longer slam
};

}  // namespace vorn
