/*
 * Turns the shop's state into visible labels, buttons and dialogs by switching scene nodes on and
 * off and writing their texts. Handles that lead nowhere are skipped, so a scene may leave
 * controls out. Nothing is remembered between calls except the running money flash, so the order
 * of calls decides what stays visible.
 */
#include "garage/GarageGUIController.h"

#include "engine/Node.h"
#include "engine/ui/Text.h"

namespace vorn {
namespace {
void Show(const Handle<Node>& h, bool shown) {
    if (Node* n = h.Get()) n->SetActive(shown);
}
Text* TextOn(const Handle<Node>& h) {
    Node* n = h.Get();
    if (!n) return nullptr;
    if (auto* t = n->GetComponent<Text>()) return t;
    return n->GetComponentInChildren<Text>(true);
}
}  // namespace

// Hides selectLbl in both cases, so CarSelected has to come after it: CarLocked(false) then
// CarSelected(true) ends with the label shown, the reverse order with the button shown.
void GarageGUIController::CarLocked(bool locked) {
    Show(selectBtn, !locked);
    Show(selectLbl, false);
    Show(priceLbl, locked);
    Show(buyBtn, locked);
    Show(lockIcon, locked);
}

void GarageGUIController::SetPrice(int price) {
    if (Text* t = TextOn(priceLbl)) t->text = prefacePrice + std::to_string(price);
}

void GarageGUIController::CarSelected(bool selected) {
    Show(selectBtn, !selected);
    Show(selectLbl, selected);
}

void GarageGUIController::ShowDialogNoVideo() {
    Show(dialogNoVideo, true);
}

void GarageGUIController::ShowDialogFreeCoins() {
    Show(dialogFreeCoins, true);
}

void GarageGUIController::ShowMoney(const std::string& text) {
    if (Text* t = moneyTxt.Get()) t->text = text;
}

void GarageGUIController::ShowMoney(const std::string& text, Color flash) {
    Text* t = moneyTxt.Get();
    if (!t) return;
    // A flash that is still running owns the colour to go back to.
    Color back = t->color;
    // If a white text is flashing red when another flash starts, its colour at that moment is red;
    // flashBack still holds white, so the second flash ends in white too.
    if (flashing.IsRunning()) {
        StopRoutine(flashing);
        back = flashBack;
    }
    flashBack = back;
    t->text = text;
    t->color = flash;
    flashing = StartRoutine(Flash(back));
}

Routine GarageGUIController::Flash(Color back) {
    co_await WaitSeconds(1.f);
    if (Text* t = moneyTxt.Get()) t->color = back;
}

void GarageGUIController::DisabledAll() {
    for (auto* h : {&selectBtn, &selectLbl, &priceLbl, &buyBtn, &lockIcon}) Show(*h, false);
}

void GarageGUIController::ShowPartPrice(const std::string& price) {
    Show(partPriceLbl, true);
    if (Text* t = TextOn(partPriceLbl)) t->text = prefacePrice + price;
    Show(partBuyBtn, true);
    Show(partInstalledLbl, false);
}

void GarageGUIController::ShowInstalled() {
    Show(partPriceLbl, false);
    Show(partBuyBtn, false);
    Show(partInstalledLbl, true);
}

void GarageGUIController::ShowMessage(const std::string& msg) {
    if (Text* t = message.Get()) t->text = msg;
}

}  // namespace vorn
