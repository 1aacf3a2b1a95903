// The parts shop of the real garage scene, headless: previews, buying from the wallet, what is
// stored per car, damaged stored values, and the parts coming back on the car in a level.
#include <gtest/gtest.h>

#include "app/Game.h"
#include "app/cars/CarTemplates.h"
#include "core/ContentSettings.h"
#include "core/PlayerInfo.h"
#include "core/PlayerMoney.h"
#include "core/SceneTransaction.h"
#include "core/VornScene.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "garage/CarPartCategory.h"
#include "garage/GarageController2.h"
#include "garage/TuningController.h"
#include "support/GameFixture.h"

namespace vorn {
namespace {

// The expected strings place this category at digit 3, counting from 0, of the nine-digit
// InstalledParts value, and as the last digit of the key LockedParts03.
constexpr int SPOILER = int(CarPartCategories::Spoyler);

class PartsShop : public testing::GameScenesFixture {
protected:
    void SetUp() override {
        GameScenesFixture::SetUp();
        PlayerInfo::SetCurrentCar("sedan");
    }
    void Open(int money = 0) {
        if (money) {
            auto* w = Node::Create("Seed")->AddComponent<PlayerMoney>();
            w->money = money;
            w->SaveMoney();
        }
        SceneManager::LoadScene(int(VornScene::GARAGE));
        ASSERT_TRUE(engine->RunUntil(
            [] { return SceneManager::ActiveSceneIndex() == int(VornScene::GARAGE); }, 300));
        Frames(2);
        shop = Node::FindObjectOfType<TuningController>();
        garage = Node::FindObjectOfType<GarageController2>();
        ASSERT_TRUE(shop && garage);
        ASSERT_TRUE(UI::Press("BtnParts"));
        Frames(1);
    }
    void Tap(const std::string& button) {
        ASSERT_TRUE(UI::Press(button)) << button;
        Frames(1);
    }
    Node* Piece(const char* name) const {
        return garage->currentCar->Find(std::string("Kit/") + name);
    }
    bool Fitted(const char* name) const {
        Node* n = Piece(name);
        return n && n->activeSelf();
    }
    static int Balance() { return Prefs::GetInt(PlayerMoney::MONEY_KEY, 0); }

    TuningController* shop = nullptr;
    GarageController2* garage = nullptr;
};

// With nothing stored, part 0 is open and installed, and the other two spoilers are locked.
TEST_F(PartsShop, FirstVisitHasOnlyTheStockPartsOpenAndInstalled) {
    Open();
    EXPECT_EQ(shop->carIndex, 0);
    CarPartCategory* spoilers = shop->FindCategoryByIndex(SPOILER);
    ASSERT_NE(spoilers, nullptr);
    ASSERT_EQ(spoilers->partCount(), 3);
    EXPECT_TRUE(spoilers->parts[0]->unlocked);
    EXPECT_FALSE(spoilers->parts[1]->unlocked);
    EXPECT_FALSE(spoilers->parts[2]->unlocked);
    for (int c = 0; c <= int(CarPartCategories::LowRide); ++c)
        EXPECT_EQ(shop->FindCategoryByIndex(c)->installedPartIndex, 0) << c;
}

// A preview puts the piece on the car without installing it, so changing category has to bring
// back the installed part.
TEST_F(PartsShop, ALockedPartIsPreviewedWithItsPriceAndGoesAwayWithTheCategory) {
    Open();
    Tap("CategorySpoiler");
    Tap("Part2");
    EXPECT_TRUE(Fitted("Wing"));
    EXPECT_EQ(UI::Find("PartPrice")->GetComponent<Text>()->text, "900");
    EXPECT_TRUE(UI::Find("BtnBuyPart")->activeInHierarchy());
    EXPECT_EQ(shop->partsCell[2]->GetComponent<Image>()->color, shop->colorSelectedLocked);
    Tap("CategoryFront");
    EXPECT_FALSE(Fitted("Wing"));
    // Leaving the car stores the installed parts, never the preview.
    shop->SaveConfigByExit();
    // One digit per category, all stock. Had the preview leaked into the save, digit 3 would be 2.
    EXPECT_EQ(Prefs::GetString("InstalledParts0"), "000000000");
}

// The wing costs 900, so 1000 leaves 100, and both the unlock and the installation must reach
// Prefs.
TEST_F(PartsShop, BuyingPaysFromTheWalletAndInstallsThePart) {
    Open(1000);
    Tap("CategorySpoiler");
    Tap("Part2");
    Tap("BtnBuyPart");
    EXPECT_EQ(Balance(), 100);
    // One flag per part, 1 meaning open: part 0 was open from the start, part 1 is still locked
    // and part 2 was just bought. The string is nine flags long although the category has three
    // parts.
    EXPECT_EQ(Prefs::GetString("LockedParts03"), "101000000");
    EXPECT_EQ(Prefs::GetString("InstalledParts0"), "000200000");
    EXPECT_TRUE(UI::Find("PartInstalled")->activeInHierarchy());
    EXPECT_EQ(UI::Find("MoneyText")->GetComponent<Text>()->text, "100");
    // A category switch keeps it now: it is the installed part.
    Tap("CategoryFront");
    EXPECT_TRUE(Fitted("Wing"));
}

// 899 is one short of the price of 900, the nearest balance that must fail. A refusal leaves the
// balance, the stored flags and the part in memory as they were.
TEST_F(PartsShop, APartTheWalletCannotPayIsRefused) {
    Open(899);
    Tap("CategorySpoiler");
    Tap("Part2");
    Tap("BtnBuyPart");
    EXPECT_EQ(Balance(), 899);
    EXPECT_FALSE(Prefs::HasKey("LockedParts03"));
    EXPECT_FALSE(shop->FindCategoryByIndex(SPOILER)->parts[2]->unlocked);
    EXPECT_TRUE(UI::Find("DialogNoMoney")->activeInHierarchy());
}

// Needs a wallet component but no garage scene, so it stays on the plain engine fixture.
class WalletSpend : public testing::EngineFixture {};

// Tries both sides of the limit: with 50 in the wallet, 51 is refused and exactly 50 goes through,
// leaving 0.
TEST_F(WalletSpend, ANegativePriceOrOneAboveTheBalanceIsRefused) {
    auto* w = Node::Create("wallet")->AddComponent<PlayerMoney>();
    w->money = 50;
    w->SaveMoney();
    EXPECT_FALSE(w->Spend(-10));
    EXPECT_TRUE(log->Contains("refused a negative price"));
    EXPECT_FALSE(w->Spend(51));
    EXPECT_TRUE(w->Spend(50));
    EXPECT_EQ(w->GetMoney(), 0);
    // The digest follows: a fresh wallet reads the same balance back.
    auto* again = Node::Create("again")->AddComponent<PlayerMoney>();
    again->LoadMoney();
    EXPECT_EQ(again->GetMoney(), 0);
    EXPECT_FALSE(again->Spend(1));
}

// The two values recover differently. The installed parts are dropped as a whole: digit 3 of
// "00x2" is a 2, which would fit the wing, yet it stays off. The flags are read one by one, so the
// third still opens its part.
TEST_F(PartsShop, DamagedStoredPartsAreLoggedAndTreatedAsStockAndLocked) {
    Prefs::SetString("InstalledParts0", "00x2");
    Prefs::SetString("LockedParts03", "1?1");
    Open();
    EXPECT_TRUE(log->Contains("InstalledParts0: stored parts \"00x2\" are not digits"));
    EXPECT_TRUE(log->Contains("LockedParts03: stored parts flags \"1?1\" cannot be read"));
    CarPartCategory* spoilers = shop->FindCategoryByIndex(SPOILER);
    EXPECT_TRUE(spoilers->parts[0]->unlocked);
    EXPECT_FALSE(spoilers->parts[1]->unlocked);  // the unreadable flag stays locked
    EXPECT_TRUE(spoilers->parts[2]->unlocked);
    EXPECT_FALSE(Fitted("Wing"));
}

TEST_F(PartsShop, ANumberPastTheCategoryPreviewsItsFirstPart) {
    Open();
    Tap("CategorySpoiler");
    // The spoilers are numbered 0 to 2, so 7 is out of range. The preview index falls back to 0
    // while the installed index keeps the 7.
    shop->OnBtnPart(7);
    EXPECT_EQ(shop->curPartIndex, 0);
    // Part 0 is open, so the category takes the number it was given.
    EXPECT_EQ(shop->FindCategoryByIndex(SPOILER)->installedPartIndex, 7);
    EXPECT_FALSE(Fitted("Wing"));
}

// Going back to a part must switch the existing piece on again instead of adding a second one.
TEST_F(PartsShop, ShowingAPartTwiceMakesItOnce) {
    Open();
    Tap("CategorySpoiler");
    Tap("Part2");
    Tap("Part0");
    Tap("Part2");
    // Counts the children by name, since a lookup by path returns one node and would not show a
    // duplicate.
    int wings = 0;
    for (Node* n : {garage->currentCar->Find("Kit")})
        for (int i = 0; i < n->childCount(); ++i) wings += n->GetChild(i)->name == "Wing";
    EXPECT_EQ(wings, 1);
}

TEST_F(PartsShop, TheLevelPutsTheInstalledPartsBackOnThePlayersCar) {
    // The 2 at digit 3 is the wing, and the 2 at digit 6 goes with the lowered body.
    Prefs::SetString("InstalledParts0", "000200200");
    ContentSettings* catalogue = ContentSettings::Instance();
    CarState* sedan = catalogue->FindCarById("sedan");
    ASSERT_NE(sedan, nullptr);
    Node* car = sedan->InstantiateGameModel(Vec3(0.f), Quat(1, 0, 0, 0));
    ASSERT_NE(car, nullptr);
    car->tag = "Player";
    // Read before the controller exists, because replaying the stored parts moves the body.
    const float bodyY = car->Find("Body")->localPosition.y;
    // The flag is set before the first frame runs, so the controller starts in its level role.
    Node::Create("PartsTuning")->AddComponent<TuningController>()->isGarage = false;
    Frames(3);
    Node* wing = car->Find("Kit/Wing");
    ASSERT_NE(wing, nullptr);
    EXPECT_TRUE(wing->activeSelf());
    // Slammed: the body sits 8 cm lower; a second replay does not lower it again.
    EXPECT_NEAR(car->Find("Body")->localPosition.y, bodyY - 0.08f, 1e-4f);
    // If the drop were taken from the current height, this second load would leave the body 16 cm
    // down.
    Node::FindObjectOfType<TuningController>()->LoadConfig();
    EXPECT_NEAR(car->Find("Body")->localPosition.y, bodyY - 0.08f, 1e-4f);
}

}  // namespace
}  // namespace vorn
