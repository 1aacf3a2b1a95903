// The parts shop's wheels, lenses, window film and colour bar in the real garage scene, and
// what the same parts do on the drivable car in a level: lenses on the lamps that switch
// materials, bought pieces on the body's layer and listed for denting.
#include <gtest/gtest.h>

#include <set>

#include "app/Game.h"
#include "app/cars/CarTemplates.h"
#include "core/ContentSettings.h"
#include "core/PlayerInfo.h"
#include "core/PlayerMoney.h"
#include "core/SceneTransaction.h"
#include "core/VornScene.h"
#include "driving/DamageParts.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/physics/Layers.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UI.h"
#include "garage/CarPartBehaviours.h"
#include "garage/CarPartCategory.h"
#include "garage/CarTuningController.h"
#include "garage/GarageController2.h"
#include "garage/TuningController.h"
#include "interactive/MouseOrbitImproved.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleLamps.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

constexpr int WHEELS = int(CarPartCategories::Wheels);
constexpr int HEAD = int(CarPartCategories::HeadLights);

class ShopCategories : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGameContent();
        CarTemplates::Register();
        ContentSettings::ResetInstance();
        Screen::SetSize(1280, 720);
        SceneTransaction::Instance().Clear();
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
    Node* Car() const { return garage->currentCar.Get(); }
    // The wheel nodes of every set (the wheels' mount points) and what hangs below them.
    std::vector<Node*> WheelNodes(Node* car) const {
        std::vector<Node*> out;
        for (auto& set : car->Find("Wheels")->Children())
            for (auto& w : set->Children()) out.push_back(w.get());
        return out;
    }
    static int Balance() { return Prefs::GetInt(PlayerMoney::MONEY_KEY, 0); }
    // A game model of the sedan as the level has it: the player's car on the Player layer.
    Node* PlayerCar() {
        CarState* sedan = ContentSettings::Instance()->FindCarById("sedan");
        Node* car = sedan ? sedan->InstantiateGameModel(Vec3(0.f), Quat(1, 0, 0, 0)) : nullptr;
        if (!car) return nullptr;
        car->tag = "Player";
        car->Visit(
            [](const Node& n) {
                const_cast<Node&>(n).layer = Layers::Player;
                return true;
            },
            true);
        Node::Create("PartsTuning")->AddComponent<TuningController>()->isGarage = false;
        Frames(5);
        return car;
    }

    TuningController* shop = nullptr;
    GarageController2* garage = nullptr;
};

TEST_F(ShopCategories, EveryCarHasEveryCategoryWithAnOpenStockPartThatFitsTheBar) {
    // A player of long standing: every time-locked car has opened.
    PlayerInfo::SetFirstLaunchDate(DateTime::UtcNowTicks() - 1000 * DateTime::TicksPerHour);
    Open();
    std::set<std::string> seen;
    for (size_t car = 0; car < ContentSettings::Instance()->cars.size(); ++car) {
        seen.insert(garage->currentCarId);
        for (int c = 0; c <= WHEELS; ++c) {
            CarPartCategory* category = shop->FindCategoryByIndex(c);
            ASSERT_NE(category, nullptr) << garage->currentCarId << " category " << c;
            ASSERT_GE(category->partCount(), 2) << garage->currentCarId << " category " << c;
            EXPECT_LE(category->partCount(), int(shop->partsCell.size()));
            EXPECT_TRUE(category->parts[0]->unlocked);
            EXPECT_EQ(category->parts[0]->price, 0);
        }
        garage->Next();
        Frames(1);
    }
    EXPECT_EQ(seen.size(), ContentSettings::Instance()->cars.size());
}

TEST_F(ShopCategories, BoughtWheelsHangOnEveryWheelNodeInTheWheelColourAndStockComesBack) {
    Open(1000);
    Tap("CategoryWheels");
    Tap("Part1");
    const std::vector<Node*> mounts = WheelNodes(Car());
    ASSERT_FALSE(mounts.empty());
    auto tuned = [](Node* wheel) -> Node* {
        for (auto& child : wheel->Children())
            if (child->name == "Blade Wheel") return child.get();
        return nullptr;
    };
    for (Node* w : mounts) {
        Node* copy = tuned(w);
        ASSERT_NE(copy, nullptr) << w->name;
        EXPECT_TRUE(copy->activeSelf());
        EXPECT_EQ(copy->layer, w->layer);
        EXPECT_FALSE(w->GetComponent<MeshRenderer>()->enabled()) << "stock rim still drawn";
        // The copy sits where the stock wheel is, turned the same way.
        EXPECT_NEAR(glm::distance(copy->position(), w->position()), 0.f, 1e-4f);
    }
    Tap("BtnBuyPart");
    EXPECT_EQ(Balance(), 350);
    EXPECT_EQ(Prefs::GetString("InstalledParts0"), "000000001");

    // A new wheel colour reaches the bought rims like the stock ones.
    CarTuningController* tuning = garage->tuningController.Get();
    ASSERT_TRUE(tuning->SetWheelColor(2));
    MeshRenderer* stock = mounts[0]->GetComponent<MeshRenderer>();
    MeshRenderer* rim = tuned(mounts[0])->GetComponent<MeshRenderer>();
    EXPECT_EQ(rim->GetMaterial(1)->GetColor("_RedColor"),
              stock->GetMaterial(1)->GetColor("_RedColor"));

    Tap("Part0");
    for (Node* w : mounts) {
        EXPECT_FALSE(tuned(w)->activeSelf());
        EXPECT_TRUE(w->GetComponent<MeshRenderer>()->enabled());
    }
    Tap("Part1");
    for (Node* w : mounts) {
        int copies = 0;
        for (auto& child : w->Children()) copies += child->name == "Blade Wheel";
        EXPECT_EQ(copies, 1) << "shown twice, made once";
    }
}

TEST_F(ShopCategories, LensPreviewPutsItsPictureOnTheLampAndStockPutsThePlainOneBack) {
    Open();
    Tap("CategoryHeadLights");
    CarPartCategory* head = shop->FindCategoryByIndex(HEAD);
    auto picture = [&](int part) {
        return head->parts[size_t(part)]->GetComponent<TexturedPart>()->tuningTexture;
    };
    MeshRenderer* lamp = Car()->Find("HeadLamps")->GetComponent<MeshRenderer>();
    Tap("Part1");
    EXPECT_EQ(lamp->GetMaterial(0)->mainTexture(), picture(1));
    Tap("Part0");
    EXPECT_EQ(lamp->GetMaterial(0)->mainTexture(), picture(0));
    EXPECT_NE(picture(0), picture(1));
}

TEST_F(ShopCategories, WindowFilmColoursTheGlassAndTheTintKeepsItsDarkness) {
    Open();
    CarTuningController* tuning = garage->tuningController.Get();
    tuning->SetTone(0.7f);
    Tap("CategoryTint");
    Tap("Part1");
    const Color film = shop->FindCategoryByIndex(int(CarPartCategories::Tinting))
                           ->parts[1]
                           ->GetComponent<TintPart>()
                           ->film;
    const Color glass =
        Car()->Find("Windows")->GetComponent<MeshRenderer>()->GetMaterial(0)->color();
    EXPECT_NEAR(glass.r, film.r, 1e-5f);
    EXPECT_NEAR(glass.b, film.b, 1e-5f);
    EXPECT_NEAR(glass.a, 0.7f, 1e-5f);
    // The slider moves the darkness and keeps the film.
    garage->SetToneValue(0.3f);
    const Color after =
        Car()->Find("Windows")->GetComponent<MeshRenderer>()->GetMaterial(0)->color();
    EXPECT_NEAR(after.r, film.r, 1e-5f);
    EXPECT_NEAR(after.a, 0.3f, 1e-5f);
}

TEST_F(ShopCategories, TheColourBarStoresTheAppliedColourPerCarNeverALockedOne) {
    Open();
    Tap("ShopColor3");
    EXPECT_EQ(garage->tuningController->ColorIndex, 3);
    EXPECT_EQ(shop->carColorInt, 3);
    // A colour behind an advert opens its dialog and is not the shop's colour.
    Tap("ShopColor4");
    ASSERT_NE(UI::Find("DialogShowVideo"), nullptr);
    EXPECT_TRUE(UI::Find("DialogShowVideo")->activeInHierarchy());
    EXPECT_EQ(shop->carColorInt, 3);
    Tap("BtnCloseVideo");
    Tap("BtnPartsDone");
    EXPECT_EQ(Prefs::GetInt("CarColor0", -1), 3);
    // The next car starts from its own stored colour, not the sedan's.
    garage->Next();
    Frames(1);
    EXPECT_EQ(shop->carIndex, 1);
    EXPECT_EQ(shop->carColorInt, 0);
    garage->Previous();
    Frames(1);
    EXPECT_EQ(Prefs::GetInt("CarColor1", -1), 0);
    EXPECT_EQ(shop->carColorInt, 3);
}

TEST_F(ShopCategories, ApplyingAColourLeavesTheShopAndTheViewWhereThePlayerHadThem) {
    Open();
    Tap("CategoryTailLights");
    auto* orbit = Node::FindObjectOfType<MouseOrbitImproved>();
    ASSERT_NE(orbit, nullptr);
    orbit->distance = orbit->maxDistance;
    Tap("ShopColor3");
    EXPECT_EQ(garage->tuningController->ColorIndex, 3);
    EXPECT_EQ(shop->curCategoryIndex, int(CarPartCategories::RearLights));
    EXPECT_FLOAT_EQ(orbit->distance, orbit->maxDistance);
}

TEST_F(ShopCategories, TheLevelsLampsTakeTheTunedLensLitAndDark) {
    Prefs::SetString("InstalledParts0", "000001000");
    Node* car = PlayerCar();
    ASSERT_NE(car, nullptr);
    auto* lamps = car->GetComponent<VehicleLamps>();
    ASSERT_NE(lamps, nullptr);
    CarPartCategory* head = nullptr;
    for (CarPartCategory* c : car->GetComponentsInChildren<CarPartCategory>())
        if (c->carPartCategoryName == CarPartCategories::HeadLights) head = c;
    ASSERT_NE(head, nullptr);
    auto xenon = head->parts[1]->GetComponent<TexturedPart>()->tuningTexture;
    MeshRenderer* lamp = car->Find("HeadLamps")->GetComponent<MeshRenderer>();
    // Dark by day: the tuned dark lens.
    ASSERT_NE(lamps->headOff, nullptr);
    EXPECT_EQ(lamp->GetSharedMaterial(0), lamps->headOff);
    EXPECT_EQ(lamp->GetSharedMaterial(0)->mainTexture(), xenon);
    // Lit: the tuned lit lens; the rear lamps keep their stock picture.
    car->GetComponent<VehicleController>()->headLights = true;
    Frames(1);
    EXPECT_EQ(lamp->GetSharedMaterial(0), lamps->headOn);
    EXPECT_EQ(lamps->headOn->mainTexture(), xenon);
    CarPartCategory* rear = nullptr;
    for (CarPartCategory* c : car->GetComponentsInChildren<CarPartCategory>())
        if (c->carPartCategoryName == CarPartCategories::RearLights) rear = c;
    ASSERT_NE(rear, nullptr);
    EXPECT_EQ(
        car->Find("TailLamps")->GetComponent<MeshRenderer>()->GetSharedMaterial(0)->mainTexture(),
        rear->parts[0]->GetComponent<TexturedPart>()->tuningTexture);
}

TEST_F(ShopCategories, ABoughtPieceInTheLevelIsOnTheBodysLayerAndListedForDenting) {
    Prefs::SetString("InstalledParts0", "000200002");
    Node* car = PlayerCar();
    ASSERT_NE(car, nullptr);
    Node* wing = car->Find("Kit/Wing");
    ASSERT_NE(wing, nullptr);
    EXPECT_EQ(wing->layer, Layers::Player);
    auto* damage = car->GetComponent<DamageParts>();
    ASSERT_NE(damage, nullptr);
    const auto& listed = damage->deformMeshesList;
    EXPECT_NE(std::find(listed.begin(), listed.end(), wing->GetComponent<MeshRenderer>()->mesh),
              listed.end());
    // The bought wheels on the level's car hang on the wheels the driving model turns.
    VehicleController* vc = car->GetComponent<VehicleController>();
    ASSERT_GT(vc->wheelCount(), 0);
    for (int i = 0; i < vc->wheelCount(); ++i) {
        Node* w = vc->wheelNode(i);
        ASSERT_NE(w, nullptr);
        Node* copy = w->Find("Star Wheel");
        ASSERT_NE(copy, nullptr) << w->name;
        EXPECT_TRUE(copy->activeSelf());
        EXPECT_EQ(copy->layer, Layers::Player);
    }
}

}  // namespace
}  // namespace vorn
