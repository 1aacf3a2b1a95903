// The brush catalogue's locks, the workshop screen in the real garage and the level's pickup.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/Game.h"
#include "app/cars/CarTemplates.h"
#include "core/ContentSettings.h"
#include "core/HashedKey.h"
#include "core/PlayerInfo.h"
#include "core/SceneTransaction.h"
#include "core/VornScene.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/UI.h"
#include "garage/CarTuningController.h"
#include "garage/GarageController2.h"
#include "monetisation/AdsManagerV2.h"
#include "paint/BrushUnlockController.h"
#include "paint/PaintButton.h"
#include "paint/PaintCameraController.h"
#include "paint/PaintController.h"
#include "platform/ads/AdPresenter.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Runs the brush catalogue alone and inside the loaded garage. Tests of the screen call OpenGarage
// first, since it fills `garage` and `workshop`; the two catalogue tests need neither.
class Workshop : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGameContent();
        // Settings and the scene transaction are shared by the whole program, so they are reset
        // lest one test's state reach the next.
        ContentSettings::ResetInstance();
        Screen::SetSize(1280, 720);
        SceneTransaction::Instance().Clear();
    }
    void TearDown() override {
        // The hook is static and would outlive the test that set it, so it is removed before the
        // engine goes down.
        AdPresenter::SetHook({});
        EngineFixture::TearDown();
    }
    // Loads the garage with the sedan and opens the workshop through its button, as a player
    // would. The ASSERT macros need a void function and return from this helper alone.
    void OpenGarage() {
        PlayerInfo::SetCurrentCar("sedan");
        SceneManager::LoadScene(int(VornScene::GARAGE));
        ASSERT_TRUE(engine->RunUntil(
            [] { return SceneManager::ActiveSceneIndex() == int(VornScene::GARAGE); }, 300));
        // Gives the new scene's objects time to start before they are searched for.
        Frames(2);
        garage = Node::FindObjectOfType<GarageController2>();
        ASSERT_NE(garage, nullptr);
        ASSERT_TRUE(UI::Press("BtnPaint"));
        Frames(1);
        workshop = Node::FindObjectOfType<PaintController>();
        ASSERT_NE(workshop, nullptr);
    }
    // False for a missing node and for one below a hidden parent, so a panel's children count as
    // hidden with it.
    static bool Shown(const std::string& name) {
        Node* n = UI::Find(name);
        return n && n->activeInHierarchy();
    }
    // A missing button or lock node counts as unlocked too.
    static bool Locked(int brush) {
        Node* b = UI::Find("Brush" + std::to_string(brush));
        Node* lock = b ? b->Find("Lock") : nullptr;
        return lock && lock->activeInHierarchy();
    }
    std::shared_ptr<BrushCategory> Category(const std::string& id) const {
        for (auto& c : workshop->categories)
            if (c->id == id) return c;
        return nullptr;
    }

    GarageController2* garage = nullptr;
    PaintController* workshop = nullptr;
};

TEST_F(Workshop, BrushLocksFollowTheFreePartAndTheStoredValue) {
    struct Case {
        int lockedFrom, index, stored;
        bool available;
    };
    // With -1 nothing is locked; otherwise the indices below lockedFrom are free and the rest need
    // a stored value of exactly 1, so a stored 2 stays locked. The two cases for index 3 share one
    // key, so the one with nothing stored has to run first.
    for (const Case& c : {Case{-1, 7, 0, true}, Case{0, 0, 0, false}, Case{3, 2, 0, true},
                          Case{3, 3, 0, false}, Case{3, 3, 1, true}, Case{3, 4, 2, false}}) {
        BrushCategory cat;
        cat.id = "test" + std::to_string(c.lockedFrom) + "_" + std::to_string(c.index);
        cat.lockedFrom = c.lockedFrom;
        // A 0 is not written, so those cases test a key that does not exist.
        if (c.stored) Prefs::SetInt(BrushCategory::KeyOf(cat.id, c.index), c.stored);
        EXPECT_EQ(cat.IsBrushAvailable(c.index), c.available)
            << "lockedFrom " << c.lockedFrom << " index " << c.index << " stored " << c.stored;
    }
    BrushCategory flames;
    flames.id = "flames";
    flames.lockedFrom = 0;
    flames.UnlockBrush(4);
    EXPECT_TRUE(flames.IsBrushAvailable(4));
    // Pins the key as brush_, the id and the index. Changing that form would orphan the unlocks
    // players already have.
    EXPECT_EQ(Prefs::GetInt(HashedKey::Of("brush_flames_4")), 1) << "the stored key's tag";
}

TEST_F(Workshop, BadCatalogueEntriesAreSkippedWithAReason) {
    // The first category has no id and is dropped whole. The second survives with defaults: a name
    // that is not a string falls back to the id, a lockedFrom that is not a number becomes -1, and
    // both brushes go, one for its missing picture and one for its type.
    auto doc = nlohmann::json::parse(R"({"categories": [
        {"name": "No id"},
        {"id": "ok", "name": 5, "lockedFrom": "x", "brushes": ["Brushes/none/0", 3]}]})");
    auto settings = PaintSettings::FromJson(doc);
    ASSERT_TRUE(settings);
    ASSERT_EQ(settings->categories.size(), 1u);
    EXPECT_EQ(settings->categories[0]->name, "ok");
    EXPECT_EQ(settings->categories[0]->lockedFrom, -1);
    EXPECT_TRUE(settings->categories[0]->brushes.empty());
    EXPECT_TRUE(log->Contains("skipping a category without an id"));
    EXPECT_TRUE(log->Contains("no brush picture under Brushes/none/0"));
    // A document whose top level is an array gives null rather than an empty catalogue.
    EXPECT_FALSE(PaintSettings::FromJson(nlohmann::json::array()));
}

TEST_F(Workshop, CategoriesOpenOnTheirFirstBrushWithTheLockedRestMarked) {
    OpenGarage();
    ASSERT_GE(workshop->categories.size(), 5u);
    EXPECT_TRUE(Shown("CategoriesView"));
    EXPECT_FALSE(Shown("PaintView"));
    const size_t count = workshop->categories.size();
    // Buttons without a category must be hidden, so the loop goes on past the end of the list.
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(Shown("Category" + std::to_string(i)), i < count) << i;

    auto flames = Category("flames");
    ASSERT_TRUE(flames);
    ASSERT_GE(flames->lockedFrom, 1);
    // Selects another brush first, so that the 0 checked after opening is a real reset and not the
    // starting value.
    workshop->painter->SetBrush(3);
    ASSERT_TRUE(UI::Press("Category2"));
    EXPECT_EQ(workshop->OpenCategory(), workshop->categories[2]);
    EXPECT_TRUE(Shown("PaintView"));
    EXPECT_FALSE(Shown("CategoriesView"));
    auto cat = workshop->OpenCategory();
    EXPECT_EQ(workshop->painter->BrushInt(), 0) << "opening selects the first brush";
    EXPECT_EQ(workshop->painter->brush, cat->brushes);
    // Covers unused buttons as well: those past the category's last brush must be hidden. The lock
    // is compared with IsBrushAvailable only where a brush exists.
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(Shown("Brush" + std::to_string(i)), i < int(cat->brushes.size())) << i;
        if (i < int(cat->brushes.size())) {
            EXPECT_EQ(Locked(i), !cat->IsBrushAvailable(i)) << i;
        }
    }
    // Back: the list again, preview off.
    Input::InjectKey(KeyCode::Escape, true);
    Frames(1);
    Input::InjectKey(KeyCode::Escape, false);
    Frames(1);
    EXPECT_TRUE(Shown("CategoriesView"));
    EXPECT_FALSE(workshop->isCategoryActive);
    EXPECT_TRUE(garage->IsPainting()) << "Escape closes the open panel first";
}

TEST_F(Workshop, AWatchedVideoUnlocksTheBrushAndRefreshesItsButton) {
    OpenGarage();
    AdsManagerV2::CreateManager();
    Seconds(5);  // the networks load
    // Answers the ad request on the spot with a completed view, so the unlock path runs without a
    // real ad.
    AdPresenter::SetHook([](const AdPresentation&, AdPresenter::Finish finish) {
        finish(AdOutcome::Completed);
        return true;
    });
    auto flames = Category("flames");
    ASSERT_TRUE(flames);
    workshop->ActivateCategory(flames);
    // The lowest locked index; the brushes before it are free.
    const int locked = flames->lockedFrom;
    ASSERT_TRUE(Locked(locked));
    // Pressing a locked brush opens the offer and leaves the selection alone. The same button
    // selects the brush once it is unlocked, as the last press shows.
    ASSERT_TRUE(UI::Press("Brush" + std::to_string(locked)));
    EXPECT_EQ(workshop->painter->BrushInt(), 0) << "a locked brush is not selected";
    ASSERT_TRUE(Shown("DialogBrush"));
    ASSERT_TRUE(UI::Press("BtnWatchBrushVideo"));
    // The unlock may come some frames after the button press, so the test waits for the stored
    // state instead of checking at once.
    ASSERT_TRUE(engine->RunUntil([&] { return flames->IsBrushAvailable(locked); }, 600));
    EXPECT_FALSE(Locked(locked));
    ASSERT_TRUE(UI::Press("Brush" + std::to_string(locked)));
    EXPECT_EQ(workshop->painter->BrushInt(), locked);
}

TEST_F(Workshop, UnlockAllModeShowsNoLocks) {
    // Set before the garage opens, so the screen is built in this mode. It only changes what the
    // workshop shows and lets through: the category itself still reports the brush as locked.
    PlayerInfo::SetIsAdmin(true);
    OpenGarage();
    auto flames = Category("flames");
    workshop->ActivateCategory(flames);
    for (int i = 0; i < int(flames->brushes.size()); ++i) EXPECT_FALSE(Locked(i)) << i;
    ASSERT_TRUE(UI::Press("Brush" + std::to_string(flames->lockedFrom)));
    EXPECT_EQ(workshop->painter->BrushInt(), flames->lockedFrom);
    EXPECT_FALSE(flames->IsBrushAvailable(flames->lockedFrom)) << "nothing stored";
}

TEST_F(Workshop, PointerStrokesAreAppliedIntoTheStoredLookAndCleanTakesThemOff) {
    OpenGarage();
    ASSERT_TRUE(UI::Press("Category0"));
    // Drag across the middle of the screen, where the car stands.
    Input::InjectMousePosition({560.f, 330.f});
    Input::InjectMouseButton(0, true);
    // Nine positions from 560 to 720 with a frame for each, so the painter sees a drag and not a
    // jump.
    for (int x = 560; x <= 720; x += 20) {
        Input::InjectMousePosition({float(x), 335.f});
        Frames(1);
    }
    Input::InjectMouseButton(0, false);
    Frames(1);
    ASSERT_TRUE(UI::Press("BtnApplyPaint"));
    Frames(1);
    CarTuningController* tuning = garage->tuningController.Get();
    // The result is checked three ways: the live decal state, the text saved under the sedan's
    // key, and the texels of the layer.
    ASSERT_TRUE(tuning->decalState.hasDecals);
    const std::string stored = Prefs::GetString(CarTuningController::TuningPrefsTagOf("sedan"));
    EXPECT_NE(stored.find("[True-iVBOR"), std::string::npos) << stored.substr(0, 40);
    // The stored layer carries the strokes: some texel is painted.
    auto layer = tuning->decalState.textures.at(0);
    // Counts texels that are not fully transparent; asking for more than 500 rules out a few stray
    // ones.
    size_t painted = 0;
    for (Color32 c : layer->GetPixels32()) painted += c.a > 0;
    EXPECT_GT(painted, 500u);

    // Opens the workshop again after the apply, to reach its clean button.
    ASSERT_TRUE(UI::Press("BtnPaint"));
    Frames(1);
    ASSERT_TRUE(UI::Press("BtnCleanPaint"));
    Frames(1);
    EXPECT_FALSE(tuning->decalState.hasDecals);
    // The cleared flag alone would not prove that the texture is gone, so each material of each
    // paint object is looked at.
    for (PaintObject* p : garage->currentCar->GetComponentsInChildren<PaintObject>(true))
        for (auto& m : p->getRenderer()->sharedMaterials())
            EXPECT_FALSE(m->GetTexture("_AlbedoTex")) << "no decal shows after a clean";
}

TEST_F(Workshop, BodyColourButtonsOfferOnlyTheUsableColoursAndRecolourTheCar) {
    OpenGarage();
    CarTuningController* tuning = garage->tuningController.Get();
    ASSERT_GE(tuning->colors.size(), 3u);
    tuning->colors[1].lockType = ColorLockType::Money;  // never free
    const int before = tuning->ColorIndex;
    ASSERT_TRUE(UI::Press("Category0"));
    Frames(1);
    std::vector<int> offered;
    Node* row = UI::Find("BodyColours");
    ASSERT_NE(row, nullptr);
    for (int i = 0; i < 6; ++i) {
        Node* n = row->Find("BodyColour" + std::to_string(i));
        ASSERT_NE(n, nullptr) << i;
        if (!n->activeInHierarchy()) continue;
        auto* b = n->GetComponent<PaintButton>();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->color, tuning->colors[size_t(b->index)].color) << i;
        offered.push_back(b->index);
    }
    std::vector<int> usable;
    for (int i = 0; i < int(tuning->colors.size()) && usable.size() < 6; ++i)
        if (tuning->colors[size_t(i)].IsAvailable()) usable.push_back(i);
    EXPECT_EQ(offered, usable) << "the usable colours in order, the locked one left out";

    // The last offered colour differs from the current one; its button recolours the car.
    const int pick = offered.back() != before ? offered.back() : offered.front();
    const size_t slot = size_t(std::find(offered.begin(), offered.end(), pick) - offered.begin());
    ASSERT_TRUE(UI::Press("BodyColour" + std::to_string(slot)));
    Frames(1);
    EXPECT_EQ(tuning->ColorIndex, pick);
    // Cancelling the painting puts the stored colour back; applying keeps the new one.
    ASSERT_TRUE(UI::Press("BtnCancelPaint"));
    Frames(1);
    EXPECT_EQ(tuning->ColorIndex, before);
    ASSERT_TRUE(UI::Press("BtnPaint"));
    Frames(1);
    ASSERT_TRUE(UI::Press("Category0"));
    Frames(1);
    ASSERT_TRUE(UI::Press("BodyColour" + std::to_string(slot)));
    ASSERT_TRUE(UI::Press("BtnApplyPaint"));
    Frames(1);
    EXPECT_EQ(tuning->ColorIndex, pick);
    EXPECT_EQ(tuning->lastColorIndex, pick);
}

TEST_F(Workshop, ViewButtonsRaiseTheirPresets) {
    OpenGarage();
    auto* views = Node::FindObjectOfType<PaintCameraController>(true);
    ASSERT_NE(views, nullptr);
    std::vector<Vec2> seen;
    views->onCameraChanged.AddListener([&](Vec2 v) { seen.push_back(v); });
    // Five names but four expected views: "roof" has no preset and must raise no event. The
    // comparison also fixes the order, one event per call.
    for (const char* name : {"front", "back", "left", "right", "roof"}) views->OnCameraChange(name);
    EXPECT_EQ(seen, (std::vector<Vec2>{views->front, views->back, views->left, views->right}));
}

// Builds the pickup by hand, without a level: three spawn points, a holder with a picture, and a
// controller that starts inactive.
class Pickup : public testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGameContent();
        spots = Node::Create("BrushPickups");
        // The points lie at x = 10, 20 and 30. None is at the origin, so a holder that was never
        // moved is not mistaken for a placed one.
        for (int i = 0; i < 3; ++i)
            Node::Create("Brush", spots)->SetPosition(Vec3(10.f * float(i + 1), 0.f, 0.f));
        holderNode = Node::Create("BrushHolder");
        holderNode->AddComponent<MeshRenderer>()->SetSharedMaterial(
            Material::Create("Vorn/Unlit", "pickup"));
        holder = holderNode->AddComponent<BrushHolder>();
        holder->image = Handle<MeshRenderer>(holderNode->GetComponent<MeshRenderer>());
        Node* c = Node::Create("BrushUnlock");
        // Inactive until a test switches it on, because activation is what makes the controller
        // choose a brush; the holder and the spawn points must be set by then.
        c->SetActive(false);
        controller = c->AddComponent<BrushUnlockController>();
        controller->holder = Handle<BrushHolder>(holder);
        controller->spawnPointsContainer = Handle<Node>(spots);
        // The two refer to each other, so this link can only be made once both exist.
        holder->controller = Handle<BrushUnlockController>(controller);
    }
    Node* spots = nullptr;
    Node* holderNode = nullptr;
    BrushHolder* holder = nullptr;
    BrushUnlockController* controller = nullptr;
};

TEST_F(Pickup, OffersALockedBrushAtASpawnPointAndUnlocksItWhenCollected) {
    PlayerInfo::SetIsAdmin(true);  // the unlock-all mode does not empty the offer
    controller->node()->SetActive(true);
    // A copy, so the checks after the pickup still speak of the brush that was offered, whatever
    // the controller holds by then.
    auto chosen = controller->brush;
    ASSERT_TRUE(chosen.category);
    EXPECT_FALSE(chosen.category->IsBrushAvailable(chosen.index));
    EXPECT_TRUE(holderNode->activeSelf());
    EXPECT_EQ(holder->image->material()->mainTexture(), chosen.texture);
    bool atSpot = false;
    // Exact comparison is fine here, since the holder takes over a point's position unchanged.
    for (auto& s : spots->Children()) atSpot |= s->position() == holderNode->position();
    EXPECT_TRUE(atSpot);
    controller->OnPickedUp();
    EXPECT_TRUE(chosen.category->IsBrushAvailable(chosen.index));
    EXPECT_FALSE(holderNode->activeSelf());
}

TEST_F(Pickup, StaysHiddenWhenEveryBrushIsAvailable) {
    // Has to happen before activation, on the shared catalogue the controller chooses from.
    for (auto& c : PaintSettings::Instance()->categories)
        for (int i = 0; i < int(c->brushes.size()); ++i) c->UnlockBrush(i);
    controller->node()->SetActive(true);
    EXPECT_FALSE(holderNode->activeSelf());
    // An empty category is how the controller says that it has nothing to offer.
    EXPECT_FALSE(controller->brush.category);
    controller->OnPickedUp();  // nothing to unlock, nothing breaks
}

}  // namespace
}  // namespace vorn
