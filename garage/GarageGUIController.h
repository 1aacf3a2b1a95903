/*
 * Declares a component whose visible controls are set by whichever call came last, with one timed
 * routine for the money text's colour flash.
 */
#pragma once
// The garage's shop indications: price, buy and installed labels, lock icon, money and message.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace vorn {

class Text;

class GarageGUIController : public Behaviour<GarageGUIController> {
public:
    Handle<Node> selectBtn, selectLbl, priceLbl, buyBtn, lockIcon;
    Handle<Node> dialogBuying, dialogBuyingPart, dialogNoMoney, dialogFreeCoins, dialogShowVideo,
        dialogTimeRemain, dialogNoConnection, dialogNoVideo;
    Handle<Node> partPriceLbl, partBuyBtn, partInstalledLbl;
    Handle<Text> message;
    Handle<Text> moneyTxt;
    // Put before car and part prices alike: a price of 250 reads "price : 250".
    std::string prefacePrice = "price : ";

    void CarLocked(bool locked);
    void SetPrice(int price);
    void CarSelected(bool selected);
    void ShowDialogNoVideo();
    void ShowDialogFreeCoins();
    void ShowMoney(const std::string& text);
    void ShowMoney(const std::string& text, Color flash);
    void DisabledAll();
    void ShowPartPrice(const std::string& price);
    void ShowInstalled();
    void ShowMessage(const std::string& msg);

private:
    Routine Flash(Color back);
    RoutineHandle flashing;
    // The colour to restore after the flash; meaningful only while flashing runs, and carried over
    // when one flash replaces another.
    Color flashBack = Color::White();
};

}  // namespace vorn
