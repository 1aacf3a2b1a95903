#pragma once
// The category tuning of a car model: a child tagged "Tuning" holds one CarPartCategory per
// category and, below each, one node per option (a part) carrying a CommonPart. Parts hear two
// messages: "OnBtnPart" (true: the part became its category's choice, false: it stopped being
// it) and "PaintPart" (the body colour changed).
//
// Stored per car number: "InstalledParts<car>" (one digit per category value) and
// "LockedParts<car><category>" (one character per part position, "1" = unlocked).
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/render/Sprite.h"

namespace vorn {

enum class CarPartCategories : int {
    BumperFront = 0,
    BumperRear = 1,
    Porog = 2,
    Spoyler = 3,
    RearLights = 4,
    HeadLights = 5,
    LowRide = 6,
    Tinting = 7,
    Wheels = 8,
};

const char* CategoryLabel(CarPartCategories category);

// On the car model's root.
class CarLocked : public Behaviour<CarLocked> {
public:
    bool carLocked = false;
    int carPrice = 0;
    int carIndex = 0;
};

class CommonPart : public Behaviour<CommonPart> {
public:
    CarPartCategories carPartCategoryName = CarPartCategories::BumperFront;
    int carPartIndex = 0;
    std::shared_ptr<Sprite> carPartIcon;
    std::string label;  // shown on the part's cell
    bool unlocked = false;
    int price = 0;
    bool selected = false;

    void OnBtnPart(bool value) { selected = value; }
    static const OperationTable& Operations();
};

class CarPartCategory : public Behaviour<CarPartCategory> {
public:
    static constexpr const char* INSTALLED_PARTS_KEY = "InstalledParts";
    static constexpr const char* LOCKED_PARTS_KEY = "LockedParts";
    static constexpr const char* CAR_COLOR_KEY = "CarColor";
    static constexpr const char* SELECTED_CAR_INDEX_KEY = "SelectedCarIndex";

    CarPartCategories carPartCategoryName = CarPartCategories::BumperFront;
    std::shared_ptr<Sprite> carPartCategoryIcon;
    std::vector<Handle<CommonPart>> parts;
    int installedPartIndex = 0;
    std::string partsUnlockedDefaultValue = "100000000";
    std::vector<std::string> partsUnlockedArray;
    int carIndex = 0;

    void Awake() override;

    static bool IsUnlockedPart(const std::string& flag) { return flag == "1"; }
    // Unlocks part position num and stores the flags.
    void UnlockedPart(int num);
    std::string LockedPartsKey() const;
    // The part with this carPartIndex, or null.
    CommonPart* PartByIndex(int index) const;
    int partCount() const { return int(parts.size()); }
};

}  // namespace vorn
