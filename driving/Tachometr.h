#pragma once
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class Node;
class SpriteRenderer;

// A needle for an engine speed that code sets: here the player's car's engine, when it has one.
class Tachometr : public Behaviour<Tachometr> {
public:
    float CurrentRPM = 0.f;
    float topRPM = 8000.f;
    int minAnglePointer = -90;
    int maxAnglePointer = 180;
    Handle<SpriteRenderer> image;
    Handle<Node> car;
    // Reads the car's engine each frame; off: CurrentRPM is whatever code sets.
    bool followCarEngine = true;

    void Start() override;
    void Update() override;
};

}  // namespace vorn
