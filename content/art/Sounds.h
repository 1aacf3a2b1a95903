#pragma once
// The game's sounds, synthesised on first use (we ship no sound files). Loops (horn, engine,
// siren) hold a whole number of cycles of every tone in them, so they repeat without a click.
//
// Register() also makes them loadable by path: Resources::Load<AudioClip>("Sounds/click").
#include <memory>

#include "engine/audio/AudioClip.h"

namespace vorn {

class Sounds {
public:
    static constexpr int RATE = 44100;

    static std::shared_ptr<AudioClip> Click();       // interface press, 40 ms
    static std::shared_ptr<AudioClip> Horn();        // two-tone car horn, loops while held
    static std::shared_ptr<AudioClip> EngineLoop();  // idle engine, loop; pitch follows the revs
    static std::shared_ptr<AudioClip> TyreSkid();    // sliding tyres, 0.5 s loop
    static std::shared_ptr<AudioClip> Siren();       // police wail, 2 s loop
    static std::shared_ptr<AudioClip> Coin();        // pickup / reward chime

    // "Sounds/click", "Sounds/horn", "Sounds/engine_loop", "Sounds/tyre_skid", "Sounds/siren",
    // "Sounds/coin".
    static void Register();
};

}  // namespace vorn
