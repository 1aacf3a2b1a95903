#pragma once
// The car's horn: sounds while the horn button is held; a siren swaps its clip for a while.
#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class AudioClip;
class AudioSource;

class Horn : public Behaviour<Horn> {
public:
    std::shared_ptr<AudioClip> defaultHorn;
    Handle<AudioSource> source;

    bool IsPlaying() const;

    void OnEnable() override;
    void PlayHorn();
    void StopHorn();
    void SetCustomHorn(std::shared_ptr<AudioClip> clip);
    void Reset();
};

}  // namespace vorn
