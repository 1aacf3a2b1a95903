/*
 * Keeps the lock state of a category's parts: Awake collects the parts, reads the flag string
 * stored for this car and category, mends it if needed and sets each part's unlocked flag.
 * UnlockedPart later changes one flag and writes the whole string back. Flags go by position in
 * the parts list, while PartByIndex searches by carPartIndex.
 */
#include "garage/CarPartCategory.h"

#include <fmt/format.h>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/Prefs.h"

namespace vorn {

const char* CategoryLabel(CarPartCategories c) {
    switch (c) {
        case CarPartCategories::BumperFront:
            return "Front";
        case CarPartCategories::BumperRear:
            return "Rear";
        case CarPartCategories::Porog:
            return "Sills";
        case CarPartCategories::Spoyler:
            return "Spoiler";
        case CarPartCategories::RearLights:
            return "Tail lights";
        case CarPartCategories::HeadLights:
            return "Head lights";
        case CarPartCategories::LowRide:
            return "Ride height";
        case CarPartCategories::Tinting:
            return "Tint";
        case CarPartCategories::Wheels:
            return "Wheels";
    }
    // Reached by a value outside the enumerators.
    return "?";
}

const OperationTable& CommonPart::Operations() {
    static const OperationTable table{Bind("OnBtnPart", &CommonPart::OnBtnPart)};
    return table;
}

// Car 1 with category value 2 gives "LockedParts12".
std::string CarPartCategory::LockedPartsKey() const {
    return fmt::format("{}{}{}", LOCKED_PARTS_KEY, carIndex, int(carPartCategoryName));
}

void CarPartCategory::Awake() {
    parts.clear();
    for (CommonPart* p : node()->GetComponentsInChildren<CommonPart>()) parts.emplace_back(p);
    Node* tuning = node()->parent();
    Node* car = tuning ? tuning->parent() : nullptr;
    CarLocked* locked = car ? car->GetComponent<CarLocked>() : nullptr;
    // Without a CarLocked two levels up, the parts are collected but their unlocked flags stay as
    // they were.
    if (!locked) return;
    // Must come before LockedPartsKey, which builds the key from carIndex.
    carIndex = locked->carIndex;
    const std::string key = LockedPartsKey();
    std::string flags = Prefs::GetString(key, partsUnlockedDefaultValue);
    // Flags shorter than the parts, or with other characters, come from a damaged store: the
    // missing ones count as locked and the first part (the stock one) stays open.
    bool damaged = flags.size() < parts.size();
    for (char ch : flags) damaged |= ch != '0' && ch != '1';
    if (damaged) {
        Log::Error("{}: stored parts flags \"{}\" cannot be read; locked parts stay locked", key,
                   flags);
        std::string repaired;
        // With three parts and stored "0x" this gives "000", and the first flag is then opened:
        // "100". The repaired string is not stored here.
        for (size_t i = 0; i < std::max(flags.size(), parts.size()); ++i)
            repaired += i < flags.size() && flags[i] == '1' ? '1' : '0';
        if (!repaired.empty()) repaired[0] = '1';
        flags = repaired;
    }
    partsUnlockedArray.clear();
    for (char ch : flags) partsUnlockedArray.emplace_back(1, ch);
    for (size_t i = 0; i < parts.size(); ++i)
        if (CommonPart* p = parts[i].Get())
            p->unlocked = i < partsUnlockedArray.size() && IsUnlockedPart(partsUnlockedArray[i]);
}

void CarPartCategory::UnlockedPart(int num) {
    if (num < 0) return;
    // New positions start locked: with only "1" held, unlocking position 2 stores "101".
    if (size_t(num) >= partsUnlockedArray.size()) partsUnlockedArray.resize(size_t(num) + 1, "0");
    partsUnlockedArray[size_t(num)] = "1";
    std::string joined;
    for (const auto& f : partsUnlockedArray) joined += f;
    Prefs::SetString(LockedPartsKey(), joined);
    installedPartIndex = num;
}

// With duplicate indices the first part in list order wins; empty handles are skipped.
CommonPart* CarPartCategory::PartByIndex(int index) const {
    for (const auto& p : parts)
        if (p && p->carPartIndex == index) return p.Get();
    return nullptr;
}

}  // namespace vorn
