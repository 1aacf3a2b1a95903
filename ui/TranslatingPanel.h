#pragma once
// A panel that slides down into its place when shown and back up when hidden, at `speed`
// canvas units a second. Positions are offsets from where the layout put the panel, so
// (0, 60, 0) is 60 units above its place.
#include "engine/Component.h"
#include "engine/Math.h"

namespace vorn {

class TranslatingPanel : public Behaviour<TranslatingPanel> {
public:
    bool movingImmediatly = false;
    float delayBeforeHide = 0.f;
    float speed = 100.f;
    Vec3 start{0.f, 60.f, 0.f};
    Vec3 end{0.f, 0.f, 0.f};
    bool isMoving = false;
    float startTime = 0.f;
    float journeyLength = 0.f;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void Show(bool show);
    // The panel's offset from its place.
    Vec3 Offset() const;

    static const OperationTable& Operations();

private:
    Routine HideLater();
    void SetOffset(const Vec3& offset);
    Vec3 home{0.f};
};

}  // namespace vorn
