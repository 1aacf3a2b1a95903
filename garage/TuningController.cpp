#include "garage/TuningController.h"

#include <fmt/format.h>

#include "core/PlayerMoney.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "garage/ColorSetting.h"
#include "garage/GarageGUIController.h"
#include "platform/analytics/Analytics.h"

namespace vorn {
namespace {

void SendPart(CommonPart* part, bool selected) {
    if (part) part->node()->SendMessage("OnBtnPart", selected);
}

}  // namespace

void TuningController::Awake() {
    installedPartsInt.assign(std::string(DEFAULT_INSTALLED).size(), 0);
    if (!isGarage) return;
    categoriesCell.clear();
    partsCell.clear();
    if (Node* bar = categoriesPanel.Get())
        for (int i = 0; i < bar->childCount(); ++i) categoriesCell.emplace_back(bar->GetChild(i));
    if (Node* bar = partsPanel.Get())
        for (int i = 0; i < bar->childCount(); ++i) {
            partsCell.emplace_back(bar->GetChild(i));
            bar->GetChild(i)->SetActive(false);
        }
    if (!garageGuiCtrl) garageGuiCtrl = Node::FindObjectOfType<GarageGUIController>();
}

void TuningController::Start() {
    if (!isGarage) StartRoutine(GameStart());
}

Routine TuningController::GameStart() {
    co_await WaitSeconds(std::max(Time::deltaTime, 1e-3f));
    SetCurrentCarGame();
}

void TuningController::ShowBars(bool shown) {
    for (auto* h : {&categoriesPanel, &partsPanel, &colorPanel})
        if (Node* n = h->Get()) n->SetActive(shown);
}

void TuningController::TakeCategories(Node& tuningNode) {
    usedCarPartCategories.clear();
    for (CarPartCategory* c : tuningNode.GetComponentsInChildren<CarPartCategory>())
        usedCarPartCategories.emplace_back(c);
    colorSetting = Handle<ColorSetting>(tuningNode.GetComponentInChildren<ColorSetting>());
}

void TuningController::SetCurrentCarGarage(Node* car) {
    if (!car) return;
    // Must come before the new car's index is taken: SaveConfig builds its keys from carIndex,
    // which still belongs to the previous car here. After a locked car initComplete is false, so
    // nothing is saved.
    if (initComplete) SaveConfig();
    currentCar = Handle<Node>(car);
    usedCarPartCategories.clear();
    initComplete = false;
    // With -1 no category counts as open, so the first OnBtnCategory(0) in LoadConfig is not
    // dropped as a repeat of the last car's category.
    prevCategoryIndex = curCategoryIndex = -1;
    prevPartIndex = curPartIndex = -1;
    auto* locked = car->GetComponent<CarLocked>();
    for (int i = 0; i < car->childCount(); ++i) {
        Node* child = car->GetChild(i);
        // Needs both the tuning child and an unlocked CarLocked; otherwise the bars end up hidden
        // and no parts are loaded.
        if (child->tag == TUNING_TAG && locked && !locked->carLocked) {
            ShowBars(true);
            TakeCategories(*child);
            carIndex = locked->carIndex;
            LoadConfig();
            return;
        }
        ShowBars(false);
    }
    ShowBars(false);
}

void TuningController::SetCurrentCarGame() {
    Node* car = Node::FindWithTag("Player");
    currentCar = Handle<Node>(car);
    if (!car) return;
    for (int i = 0; i < car->childCount(); ++i) {
        Node* child = car->GetChild(i);
        if (child->tag != TUNING_TAG) continue;
        TakeCategories(*child);
        if (auto* locked = car->GetComponent<CarLocked>()) carIndex = locked->carIndex;
        if (Prefs::HasKey(CarPartCategory::SELECTED_CAR_INDEX_KEY))
            carIndex = Prefs::GetInt(CarPartCategory::SELECTED_CAR_INDEX_KEY);
        LoadConfig();
        return;
    }
}

void TuningController::LoadConfig() {
    const std::string key = fmt::format("{}{}", CarPartCategory::INSTALLED_PARTS_KEY, carIndex);
    installedPartsStr = Prefs::GetString(key, DEFAULT_INSTALLED);
    bool digits = !installedPartsStr.empty();
    for (char ch : installedPartsStr) digits &= ch >= '0' && ch <= '9';
    if (!digits) {
        // Nothing sensible can be read from it: the stock parts, and the text is rewritten on
        // the next save.
        Log::Error("{}: stored parts \"{}\" are not digits; the stock parts are shown", key,
                   installedPartsStr);
        installedPartsStr = DEFAULT_INSTALLED;
    }
    installedPartsInt.assign(std::max(installedPartsStr.size(), installedPartsInt.size()), 0);
    for (size_t i = 0; i < installedPartsStr.size(); ++i)
        installedPartsInt[i] = installedPartsStr[i] - '0';
    // The colour stored with the parts belongs to this car; without one it stays the stock 0
    // until a colour is chosen (never the previous car's).
    carColorInt = std::max(
        0, Prefs::GetInt(fmt::format("{}{}", CarPartCategory::CAR_COLOR_KEY, carIndex), 0));
    const int categories = int(usedCarPartCategories.size());
    for (int i = 0; i < int(installedPartsStr.size()); ++i) {
        if (i >= categories) break;
        OnBtnCategory(i);
        OnBtnPart(installedPartsInt[size_t(i)]);
    }
    initComplete = true;
    OnBtnCategory(0);
}

// Matches the value of carPartCategoryName, not the place in the list, so the order of the car's
// children does not matter. Null when nothing matches.
CarPartCategory* TuningController::FindCategoryByIndex(int index) const {
    for (const auto& c : usedCarPartCategories)
        if (c && int(c->carPartCategoryName) == index) return c.Get();
    return nullptr;
}

void TuningController::TintCell(const Handle<Node>& cell, Color c) {
    if (Node* n = cell.Get())
        if (auto* image = n->GetComponent<Image>()) image->color = c;
}

void TuningController::SetBadge(const Handle<Node>& cell, bool shown) {
    Node* n = cell.Get();
    if (n && n->childCount() > 0) n->GetChild(0)->SetActive(shown);
}

void TuningController::OnBtnCategory(int num) {
    prevCategoryIndex = curCategoryIndex;
    curCategoryIndex = num;
    if (num == prevCategoryIndex) return;
    if (isGarage) {
        for (auto& cell : partsCell)
            if (Node* n = cell.Get()) n->SetActive(false);
        // Leaving a category undoes a preview. With part 1 installed and locked part 3 tried on,
        // installedPartsInt holds 3; here part 3 is switched off, part 1 on, and the entry goes
        // back to 1.
        if (CarPartCategory* prev = FindCategoryByIndex(prevCategoryIndex)) {
            for (auto& p : prev->parts) {
                if (!p) continue;
                const bool installed = p->carPartIndex == prev->installedPartIndex;
                if (installed && prevCategoryIndex >= 0 &&
                    prevCategoryIndex < int(installedPartsInt.size()))
                    installedPartsInt[size_t(prevCategoryIndex)] = p->carPartIndex;
                SendPart(p.Get(), installed);
            }
        }
        if (CarPartCategory* cat = FindCategoryByIndex(num)) {
            for (int i = 0; i < cat->partCount() && i < int(partsCell.size()); ++i) {
                CommonPart* p = cat->parts[size_t(i)].Get();
                Node* cell = partsCell[size_t(i)].Get();
                if (!p || !cell) continue;
                cell->SetActive(true);
                if (auto* image = cell->GetComponent<Image>(); image && p->carPartIcon)
                    image->sprite = p->carPartIcon;
                if (auto* label = cell->GetComponentInChildren<Text>(true)) label->text = p->label;
                SetBadge(partsCell[size_t(i)], !p->unlocked);
                TintCell(partsCell[size_t(i)],
                         p->unlocked && p->selected ? colorSelectedUnlocked : colorNormal);
            }
            OnBtnPart(cat->installedPartIndex);
        }
        for (const auto& c : usedCarPartCategories) {
            if (!c) continue;
            const int v = int(c->carPartCategoryName);
            if (v < int(categoriesCell.size())) TintCell(categoriesCell[size_t(v)], colorNormal);
        }
        if (initComplete && curCategoryIndex >= 0 && curCategoryIndex < int(categoriesCell.size()))
            TintCell(categoriesCell[size_t(curCategoryIndex)], colorSelectedUnlocked);
    }
    // Set last because the OnBtnPart call above can clear it. The next pick then runs even with an
    // unchanged number: for stored "11", part 1 of category 1 would otherwise look like a repeat
    // of part 1 of category 0.
    changedCategory = true;
}

void TuningController::OnBtnPart(int num) {
    prevPartIndex = curPartIndex;
    curPartIndex = num;
    if (num == prevPartIndex && !changedCategory) return;
    // A locked part is recorded as well while it is only tried on; leaving the category,
    // RevertPreview or SaveConfigByExit puts the installed number back.
    if (initComplete && curCategoryIndex >= 0 && curCategoryIndex < int(installedPartsInt.size()))
        installedPartsInt[size_t(curCategoryIndex)] = num;
    if (CarPartCategory* cat = FindCategoryByIndex(curCategoryIndex)) {
        if (curPartIndex >= cat->partCount() || curPartIndex < 0) curPartIndex = 0;
        GarageGUIController* gui = garageGuiCtrl.Get();
        // Each part gets the message, so the former choice is switched off as the new one goes on.
        // Outside the garage that is all: cells, price and installedPartIndex are left alone.
        for (int i = 0; i < cat->partCount(); ++i) {
            CommonPart* p = cat->parts[size_t(i)].Get();
            if (!p) continue;
            const bool chosen = p->carPartIndex == curPartIndex;
            SendPart(p, chosen);
            if (!isGarage) continue;
            Handle<Node> cell = i < int(partsCell.size()) ? partsCell[size_t(i)] : Handle<Node>();
            if (!chosen) {
                TintCell(cell, colorNormal);
            } else if (p->unlocked) {
                if (gui) gui->ShowInstalled();
                // Reached only for an unlocked part. A locked one is shown with its price, and
                // this index remains the one its preview is undone to.
                cat->installedPartIndex = num;
                TintCell(cell, colorSelectedUnlocked);
            } else {
                currentPartPrice = p->price;
                if (gui) gui->ShowPartPrice(std::to_string(p->price));
                TintCell(cell, colorSelectedLocked);
            }
        }
    }
    changedCategory = false;
}

void TuningController::OnBtnColor(int num) {
    if (ColorSetting* cs = colorSetting.Get()) cs->SetColor(num);
    for (const auto& c : usedCarPartCategories)
        if (c)
            for (auto& p : c->parts)
                if (p) p->node()->SendMessage("PaintPart");
    carColorInt = num;
}

bool TuningController::PlayerBuyPart() {
    CarPartCategory* cat = FindCategoryByIndex(curCategoryIndex);
    if (!cat) return false;
    CommonPart* part = cat->PartByIndex(curPartIndex);
    // Turning away an unlocked part before Spend keeps a second press from charging again.
    if (!part || part->unlocked) return false;
    PlayerMoney* money = wallet.Get();
    // Payment comes before anything is unlocked, so a refusal leaves the part locked and the
    // choice unchanged. A missing wallet is treated as too little money.
    if (!money || !money->Spend(part->price)) {
        onNotEnoughMoney.Invoke(part->price);
        return false;
    }
    cat->UnlockedPart(curPartIndex);
    part->unlocked = true;
    if (curPartIndex < int(partsCell.size())) {
        SetBadge(partsCell[size_t(curPartIndex)], false);
        TintCell(partsCell[size_t(curPartIndex)], colorSelectedUnlocked);
    }
    if (GarageGUIController* gui = garageGuiCtrl.Get()) gui->ShowInstalled();
    if (curCategoryIndex >= 0 && curCategoryIndex < int(installedPartsInt.size()))
        installedPartsInt[size_t(curCategoryIndex)] = curPartIndex;
    // Bought is installed: it stays on the car after leaving the garage.
    SaveConfig();
    Analytics::Report("Buy car part", {{"category", CategoryLabel(cat->carPartCategoryName)},
                                       {"part", part->label},
                                       {"price", std::to_string(part->price)}});
    onPartBought.Invoke(curCategoryIndex, curPartIndex);
    return true;
}

void TuningController::SaveConfig() {
    std::string text;
    // The loaded text's length sets how many categories are written, or the default's length when
    // that text is empty. The format has one character per category, so values are clamped: 0, 3,
    // 12 become "039", where a two-digit 12 would shift whatever follows.
    const size_t n = installedPartsStr.empty() ? std::string(DEFAULT_INSTALLED).size()
                                               : installedPartsStr.size();
    for (size_t i = 0; i < n && i < installedPartsInt.size(); ++i)
        text += char('0' + std::clamp(installedPartsInt[i], 0, 9));
    installedPartsStr = text;
    Prefs::SetString(fmt::format("{}{}", CarPartCategory::INSTALLED_PARTS_KEY, carIndex), text);
    Prefs::SetInt(fmt::format("{}{}", CarPartCategory::CAR_COLOR_KEY, carIndex), carColorInt);
}

void TuningController::SaveConfigByExit() {
    // Saves what is installed, not what is tried on: with part 1 installed and locked part 3
    // showing, the entry returns to 1 first. An index without a matching part leaves the entry as
    // it is.
    if (CarPartCategory* cat = FindCategoryByIndex(curCategoryIndex))
        if (cat->PartByIndex(cat->installedPartIndex) && curCategoryIndex >= 0 &&
            curCategoryIndex < int(installedPartsInt.size()))
            installedPartsInt[size_t(curCategoryIndex)] = cat->installedPartIndex;
    SaveConfig();
}

void TuningController::RevertPreview() {
    CarPartCategory* cat = FindCategoryByIndex(curCategoryIndex);
    if (!cat) return;
    // Goes through OnBtnPart so that the parts, cell tints, labels and recorded entry change
    // together.
    OnBtnPart(cat->installedPartIndex);
}

const OperationTable& TuningController::Operations() {
    using T = TuningController;
    // Built on the first call and kept for later ones. PlayerBuyPart is bound through a lambda
    // that drops its bool, so a caller by name learns of too little money through
    // onNotEnoughMoney.
    static const OperationTable table{
        Bind("OnBtnCategory", &T::OnBtnCategory),
        Bind("OnBtnPart", &T::OnBtnPart),
        Bind("OnBtnColor", &T::OnBtnColor),
        Bind(
            "PlayerBuyPart", +[](T& self) { self.PlayerBuyPart(); }),
        Bind("SaveConfig", &T::SaveConfig),
        Bind("SaveConfigByExit", &T::SaveConfigByExit),
        Bind("RevertPreview", &T::RevertPreview),
    };
    return table;
}

}  // namespace vorn
