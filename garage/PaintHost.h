#pragma once
// What the garage needs of the painting engine: whose body the strokes go on. The painting
// engine implements it; the garage only starts and stops painting.
namespace vorn {

class Node;

class PaintHost {
public:
    virtual ~PaintHost() = default;
    virtual void SetTarget(Node* car) = 0;  // nullptr: none
    virtual Node* Target() const = 0;
};

}  // namespace vorn
