#pragma once
// A per-car colour chooser with its own stored choice and lock states (category tuning).
//
// Stored: "CarColor" + carNum = the chosen entry; "ColorState_" + carNum + "_" + i = the lock
// state of entry i once known (0 = opened).
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/Material.h"

namespace vorn {

class ColorSetting : public Behaviour<ColorSetting> {
public:
    enum class ColorState : int {
        Opened = 0,
        ClosedByAds = 1,
        ClosedByTime = 2,
        ClosedByMoney = 3
    };

    struct CarColorClass {
        Color carColors = Color::White();
        MaterialPtr carMaterials;
        Handle<Node> colorBtns;  // the entry's button; its image takes the colour
        ColorState colorState = ColorState::Opened;
        Handle<Node> color_lock;  // lock icon
    };

    int carNum = 0;
    std::shared_ptr<Texture> cubemap;
    std::vector<Handle<Node>> colorableParts;
    std::vector<CarColorClass> carColorEntity;
    float btnOpacity = 1.f;
    int colorNum = 0;
    Color carColor = Color::White();
    MaterialPtr carMaterial;

    void OnEnable() override;

    void SetColor(int num);
    void PaintCar();
    void SetColorButtons();
    void OpenedRewardColor();
    // The colour number comes from the daily bonus on this object.
    void OpenedTimeColor();

    std::string ColorPrefKey() const;
    std::string ColorStateKey(int entry) const;

private:
    CarColorClass* Entry(int index);
};

}  // namespace vorn
