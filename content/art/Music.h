#pragma once
// Background music, synthesised on first use: a few calm loops in the game's night-drive mood.
// Each loop is a whole number of bars, so it repeats without a seam.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace vorn {

class Music {
public:
    static constexpr int RATE = 22050;  // music needs no more, and it keeps the loops small
    // "Music/loop_0", "Music/loop_1", "Music/loop_2".
    static std::vector<std::shared_ptr<AudioClip>> Loops();
    static void Register();
};

}  // namespace vorn
