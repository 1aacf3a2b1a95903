#pragma once
// Endless animations that can be played and paused: a value swings from `from` to `to` and back
// (or starts over) every `duration` seconds, on game time (stops while the game is paused) or
// on real time when `useRealTime`. Pausing keeps the look of that moment; Play goes on from it.
//
//   TweenScale  the node's local scale
//   TweenColor  the colour of an interface graphic (the one on the node unless `target` is set)
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace vorn {

class Graphic;

enum class TweenLoop { PingPong = 0, Restart = 1 };

class Tween : public Behaviour<Tween> {
public:
    float duration = 0.5f;  // seconds from `from` to `to`
    TweenLoop loop = TweenLoop::PingPong;
    bool useRealTime = false;
    bool playOnStart = true;

    void Start() override;
    void Update() override;

    void Play() { playing = true; }
    void Pause() { playing = false; }
    bool IsPlaying() const { return playing; }
    // 0..1 of the way from `from` to `to` (before easing).
    float Position() const;
    // Back to `from`, keeping the playing state.
    void Rewind();

protected:
    // Puts the value at eased position t (0 = from, 1 = to).
    virtual void Apply(float t) {}

private:
    bool playing = false;
    bool started = false;
    double phase = 0;  // durations elapsed
};

class TweenScale : public Behaviour<TweenScale, Tween> {
public:
    Vec3 from{1.f};
    Vec3 to{1.1f};

protected:
    void Apply(float t) override;
};

class TweenColor : public Behaviour<TweenColor, Tween> {
public:
    Handle<Graphic> target;
    Color from = Color::White();
    Color to = Color::White();

protected:
    void Apply(float t) override;
};

}  // namespace vorn
