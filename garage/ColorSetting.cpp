/*
 * Lets the player pick one car's paint and stores the choice and the opened locks in Prefs.
 * OnEnable restores both, SetColor paints and stores an entry or opens a dialog for one closed by
 * advert or time, and OpenedRewardColor later opens the entry that colorNum still points at.
 */
#include "garage/ColorSetting.h"

#include <fmt/format.h>

#include "core/Constants.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "garage/GarageDialogs.h"

namespace vorn {
namespace {

// T need not be a component class: dynamic_cast tests each component in order and the first match
// wins. A null node gives null, so a lookup result can be passed straight in.
template <typename T>
T* FindInterface(Node* node) {
    if (!node) return nullptr;
    for (auto& c : node->Components())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

// A PrefsError is logged and swallowed, so the colour already on the car stays even if it could
// not be stored.
void StoreInt(const std::string& key, int value) {
    try {
        Prefs::SetInt(key, value);
    } catch (const PrefsError& e) {
        Log::Error("Cannot store {}: {}", key, e.what());
    }
}

}  // namespace

std::string ColorSetting::ColorPrefKey() const {
    return fmt::format("{}{}", Constants::CAR_COLOR_PREF, carNum);
}

// The underscore keeps keys apart: car 1 entry 12 ends in 1_12, car 11 entry 2 in 11_2.
std::string ColorSetting::ColorStateKey(int entry) const {
    return fmt::format("{}{}_{}", Constants::COLOR_STATE_PREF, carNum, entry);
}

ColorSetting::CarColorClass* ColorSetting::Entry(int index) {
    if (index < 0 || index >= int(carColorEntity.size())) return nullptr;
    return &carColorEntity[size_t(index)];
}

void ColorSetting::OnEnable() {
    colorNum = Prefs::GetInt(ColorPrefKey(), 0);
    // A stored number outside the list leaves carMaterial and carColor unchanged.
    if (auto* e = Entry(colorNum)) {
        carMaterial = e->carMaterials;
        carColor = e->carColors;
    }
    PaintCar();
    SetColorButtons();
    for (int i = 0; i < int(carColorEntity.size()); ++i) {
        auto& e = carColorEntity[size_t(i)];
        // -1 means nothing is stored; the entry then keeps its own colorState.
        int stored = Prefs::GetInt(ColorStateKey(i), -1);
        if (e.color_lock) e.color_lock->SetActive(stored != 0);
        if (stored >= 0) e.colorState = ColorState(stored);
    }
}

void ColorSetting::PaintCar() {
    // carMaterial and carColor, not the entry at colorNum: choosing a locked entry moves
    // colorNum but must leave the paint as it was.
    for (auto& part : colorableParts) {
        if (!part) continue;
        auto* renderer = part->GetComponent<MeshRenderer>();
        if (!renderer) continue;
        // Swapped first, so the colours below land on the new material.
        if (carMaterial) renderer->SetSharedMaterial(carMaterial);
        auto m = renderer->material();
        if (!m) continue;
        m->SetColor("_RedColor", carColor);
        m->SetColor("_BlueColor", carColor);
        m->SetColor("_GreenColor", carColor);
        m->SetColor("_AlphaColor", carColor);
        if (cubemap) m->SetTexture("_Cubemap", cubemap);
    }
}

void ColorSetting::SetColorButtons() {
    for (auto& e : carColorEntity) {
        if (!e.colorBtns) continue;
        if (auto* image = e.colorBtns->GetComponent<Image>())
            image->color = Color(e.carColors.r, e.carColors.g, e.carColors.b, btnOpacity);
    }
}

void ColorSetting::SetColor(int num) {
    colorNum = num;
    auto* e = Entry(num);
    if (!e) return;
    if (e->colorState == ColorState::ClosedByAds || e->colorState == ColorState::ClosedByTime) {
        auto* dialogs = FindInterface<GarageDialogs>(Node::FindWithTag(Constants::MAIN_TAG));
        if (!dialogs) {
            Log::Warning("{} : no garage controller to show the colour dialog", node()->name);
        } else if (e->colorState == ColorState::ClosedByAds) {
            dialogs->ShowVideoDialog();
        } else {
            dialogs->ShowTimeRemainDialog();
        }
        return;
    }
    carMaterial = e->carMaterials;
    carColor = e->carColors;
    PaintCar();
    StoreInt(ColorPrefKey(), colorNum);
}

// Needs colorNum set beforehand, by SetColor or OpenedTimeColor. The car is not repainted here;
// that takes another SetColor.
void ColorSetting::OpenedRewardColor() {
    StoreInt(ColorStateKey(colorNum), 0);
    if (auto* e = Entry(colorNum)) {
        if (e->color_lock) e->color_lock->SetActive(false);
        e->colorState = ColorState::Opened;
    }
}

void ColorSetting::OpenedTimeColor() {
    auto* source = FindInterface<TimedColorSource>(node());
    if (!source) {
        Log::Warning("{} : no daily bonus to take the colour number from", node()->name);
        return;
    }
    colorNum = source->TimedColorNumber();
    OpenedRewardColor();
}

}  // namespace vorn
