#pragma once
// The paint workshop screen: the category list, then the brushes of the open category with the
// painting controls. Brushes past a category's free part show a lock; pressing one offers the
// unlock dialog (a rewarded advert), whose success unlocks it and refreshes the buttons.
// While the screen is shown the garage's orbit camera neither turns by itself nor follows drags:
// drags paint.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Operations.h"
#include "engine/ui/Canvas.h"
#include "garage/ColorButton.h"
#include "garage/DialogHolder.h"
#include "interactive/MouseOrbitImproved.h"
#include "paint/BrushButton.h"
#include "paint/BrushPaint.h"
#include "paint/PaintSettings.h"

namespace vorn {

class PaintController : public Behaviour<PaintController> {
public:
    Handle<BrushPaint> painter;
    Handle<Node> paintButton;
    Handle<Node> paintView;
    Handle<Node> categoriesView;
    Handle<Node> categoriesContainer;
    Handle<Node> buttonsContainer;
    Handle<DialogHolder> dialog;
    std::vector<Handle<BrushButton>> brushButtons;
    std::vector<Handle<ColorButton>> colorButtons;
    Handle<Canvas> canvas;
    bool isCategoryActive = false;
    std::vector<std::shared_ptr<BrushCategory>> categories;
    Handle<MouseOrbitImproved> orbit;

    void OnEnable() override;
    void OnDisable() override;

    void ActivateCategory(const std::shared_ptr<BrushCategory>& category);
    void UpdateCategory(const std::shared_ptr<BrushCategory>& category);
    void DeactivateCategory();
    void OnBackPressed() { DeactivateCategory(); }
    void UpdateGuiAndProjector();

    // The open category (null in the list).
    const std::shared_ptr<BrushCategory>& OpenCategory() const { return open; }

    static const OperationTable& Operations();

private:
    std::shared_ptr<BrushCategory> open;
    bool orbitTouch = true, orbitAutoRotate = true, gesturesWereOn = true;
};

}  // namespace vorn
