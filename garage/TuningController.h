#pragma once
// The parts shop: a category bar and a parts bar in the garage; tapping a part previews it, a
// bought part is installed; each car stores its installed and unlocked parts. In a level the
// same controller (isGarage off) puts the stored parts back on the player's car.
//
// Buying takes the price from the wallet; a price the wallet cannot pay is refused and nothing
// is unlocked.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "garage/CarPartCategory.h"

namespace vorn {

class GarageGUIController;
class ColorSetting;
class PlayerMoney;

class TuningController : public Behaviour<TuningController> {
public:
    static constexpr const char* TUNING_TAG = "Tuning";
    static constexpr const char* DEFAULT_INSTALLED = "000000000";

    Handle<Node> categoriesPanel, partsPanel, colorPanel;
    bool isGarage = true;
    std::vector<Handle<CarPartCategory>> usedCarPartCategories;
    Handle<ColorSetting> colorSetting;
    std::vector<Handle<Node>> partsCell, categoriesCell;
    int prevCategoryIndex = -1, curCategoryIndex = -1;
    int prevPartIndex = -1, curPartIndex = -1;
    Handle<Node> currentCar;
    bool changedCategory = false;
    std::string installedPartsStr;
    std::vector<int> installedPartsInt;
    int carColorInt = 0;
    int carIndex = 0;
    bool initComplete = false;
    int currentPartPrice = 0;
    Handle<GarageGUIController> garageGuiCtrl;
    Color colorNormal = Color::White();
    Color colorSelectedLocked{1.f, 0.5f, 0.25f, 1.f};
    Color colorSelectedUnlocked{0.25f, 0.5f, 1.f, 1.f};
    // The wallet the shop is paid from (the garage's).
    Handle<PlayerMoney> wallet;

    void Awake() override;
    void Start() override;

    void SetCurrentCarGarage(Node* car);
    void SetCurrentCarGame();
    void OnBtnCategory(int num);
    void OnBtnPart(int num);
    void OnBtnColor(int num);
    // False (nothing bought) without a previewed locked part or without the money for it.
    bool PlayerBuyPart();
    int GetCurrentPartPrice() const { return currentPartPrice; }
    void SaveConfig();
    void SaveConfigByExit();
    void LoadConfig();
    CarPartCategory* FindCategoryByIndex(int index) const;
    // Puts the installed part of the open category back in place of an unbought preview.
    void RevertPreview();

    // Raised with the category and part bought.
    Event<int, int> onPartBought;
    // Raised when a purchase is refused for want of money.
    Event<int> onNotEnoughMoney;

    static const OperationTable& Operations();

private:
    void TakeCategories(Node& tuningNode);
    void ShowBars(bool shown);
    void TintCell(const Handle<Node>& cell, Color c);
    void SetBadge(const Handle<Node>& cell, bool shown);
    Routine GameStart();
};

}  // namespace vorn
