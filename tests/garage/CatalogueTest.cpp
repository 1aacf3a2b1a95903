/*
 * Checks cars from a single lock decision up to the shipped catalogue. The first tests build
 * CarState objects by hand and steer availability through the recorded first launch, the
 * overridden clock and the flag kept in Prefs. The ContentSettings tests parse small JSON
 * documents instead. The ShippedCatalogue tests register the car templates, take the shared
 * ContentSettings instance and build both models of each car from it, checking the tuning parts
 * and the geometry. Clock, preferences and that instance are global state, so a test sets what it
 * depends on before it asks.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "app/cars/CarTemplates.h"
#include "core/CarStateHolder.h"
#include "core/ContentSettings.h"
#include "core/HashedKey.h"
#include "core/PlayerInfo.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/render/MeshRenderer.h"
#include "garage/CarTuningController.h"
#include "garage/PaintObject.h"
#include "platform/net/INetworked.h"
#include "support/EngineFixture.h"

namespace vorn::testing {
namespace {

// The cases use differences from this instant, so its date does not matter. It must not be zero,
// because zero is how the table writes a first launch that was never recorded.
constexpr int64_t LAUNCH = 637'500'000'000'000'000;
constexpr int64_t HOUR = DateTime::TicksPerHour;

struct AvailabilityCase {
    const char* name;
    LockType lock;
    bool timeLocked;
    float hours;
    // An absolute time in ticks, while sinceLaunch counts from LAUNCH and not from this field. The
    // row with zero here therefore still runs with the clock at LAUNCH.
    int64_t firstLaunch;
    int64_t sinceLaunch;
    // 1 stands for a car stored as open and -1 for one stored as locked.
    int stored;  // 0: no stored flag
    bool available;
};

class CarAvailability : public EngineFixture,
                        public ::testing::WithParamInterface<AvailabilityCase> {};

// One CarState is asked once per row. The id has to be set before the flag is written, since the
// preference key is derived from it.
TEST_P(CarAvailability, FollowsTheLockTheTimeAndTheStoredFlag) {
    const auto& c = GetParam();
    CarState car;
    car.id = "car";
    car.lockType = c.lock;
    car.unlockByTimeIgnoreLockType = c.timeLocked;
    car.unlockHours = c.hours;
    PlayerInfo::SetFirstLaunchDate(c.firstLaunch);
    DateTime::SetUtcNowOverride(LAUNCH + c.sinceLaunch);
    // Zero rows leave the key absent instead of storing a zero, so they cover a car whose flag was
    // never written.
    if (c.stored) Prefs::SetInt(car.UniquePrefsTag(), c.stored);
    EXPECT_EQ(car.Available(), c.available);
}

// The time limit is inclusive: with 24 hours required, 23 hours after launch is closed and exactly
// 24 is open. The rows storing -1 show where that flag has no say: no lock, an unknown lock value,
// or a money lock without the time rule. A stored 1 opens a car after one hour of its 24, and with
// no recorded launch a time lock does not hold the car back.
INSTANTIATE_TEST_SUITE_P(
    Cases, CarAvailability,
    ::testing::Values(
        AvailabilityCase{"NoneIgnoresAStoredLock", LockType::NONE, true, 24, LAUNCH, 0, -1, true},
        AvailabilityCase{"UnknownLockValueIsOpen", LockType(3), true, 24, LAUNCH, 0, -1, true},
        AvailabilityCase{"MoneyWithoutTimeLockIsOpen", LockType::MONEY, false, 24, LAUNCH, 0, -1,
                         true},
        AvailabilityCase{"TimeLockedBeforeItsHours", LockType::AD, true, 24, LAUNCH, 23 * HOUR, 0,
                         false},
        AvailabilityCase{"TimeLockedAtItsHours", LockType::AD, true, 24, LAUNCH, 24 * HOUR, 0,
                         true},
        AvailabilityCase{"AchievementTimeLockedStoredLocked", LockType::ACHIEVEMENT, true, 24,
                         LAUNCH, HOUR, -1, false},
        AvailabilityCase{"UnlockedEarlyByItsFlag", LockType::MONEY, true, 24, LAUNCH, HOUR, 1,
                         true},
        AvailabilityCase{"FirstLaunchNotRecorded", LockType::AD, true, 24, 0, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

class CarCatalogue : public EngineFixture {};

// Follows one time-locked car through open, locked and waited out, with the clock an hour short of
// the limit so that the stored flag alone decides at first.
TEST_F(CarCatalogue, SettingAvailabilityStoresTheFlagUnderTheHashedKey) {
    CarState car;
    car.id = "coupe";
    car.lockType = LockType::AD;
    car.unlockByTimeIgnoreLockType = true;
    car.unlockHours = 24;
    PlayerInfo::SetFirstLaunchDate(LAUNCH);
    DateTime::SetUtcNowOverride(LAUNCH + 23 * HOUR);
    EXPECT_EQ(car.UniquePrefsTag(), HashedKey::Of("car_available_coupe"));
    EXPECT_FALSE(car.Available());
    car.SetAvailable(true);
    EXPECT_EQ(Prefs::GetInt(car.UniquePrefsTag()), 1);
    EXPECT_TRUE(car.Available());
    // Locking writes -1 and does not delete the key, so a car locked on purpose can be told from
    // one never touched.
    car.SetAvailable(false);
    EXPECT_EQ(Prefs::GetInt(car.UniquePrefsTag()), -1);
    EXPECT_FALSE(car.Available());
    // The -1 is still stored here. Once the 24 hours are reached the time rule wins over it.
    DateTime::SetUtcNowOverride(LAUNCH + 24 * HOUR);
    EXPECT_TRUE(car.Available());
}

TEST(ContentSettings, FindsTheFirstExactIdAndNothingForEmptyOrUnknownIds) {
    // Five entries cover a repeated id, an entry without an id and a lock given as a number.
    auto doc = nlohmann::json::parse(R"({"cars":[{"id":"a","enginePower":1},{"id":"b"},
        {"id":"a","enginePower":2},{"noId":true},{"id":"c","lockType":4,"unlockHours":1.5}]})");
    auto settings = ContentSettings::FromJson(doc);
    ASSERT_NE(settings, nullptr);
    // The entry without an id is dropped and the repeated "a" is kept, which leaves four of five.
    EXPECT_EQ(settings->cars.size(), 4u);
    ASSERT_NE(settings->FindCarById("a"), nullptr);
    // The two "a" entries differ in power, 1 and 2, so this shows that the earlier one is found.
    EXPECT_EQ(settings->FindCarById("a")->enginePower, 1);
    EXPECT_EQ(settings->FindCarById(""), nullptr);
    // Ids are compared with their case, so "A" does not find "a".
    EXPECT_EQ(settings->FindCarById("A"), nullptr);
    EXPECT_EQ(settings->FindCarById("zzz"), nullptr);
    EXPECT_EQ(settings->FindCarById("c")->lockType, LockType::AD);
    EXPECT_FLOAT_EQ(settings->FindCarById("c")->unlockHours, 1.5f);
}

// Covers a "cars" value that is an object and a document that is itself an array. Both give null,
// not an exception or an empty catalogue, so callers have to check the result.
TEST(ContentSettings, ADocumentWithoutACarListIsNotACatalogue) {
    EXPECT_EQ(ContentSettings::FromJson(nlohmann::json::parse(R"({"cars":{}})")), nullptr);
    EXPECT_EQ(ContentSettings::FromJson(nlohmann::json::parse("[1,2]")), nullptr);
}

// Stands in for the networking client's object view.
class FakeNetworkView : public Behaviour<FakeNetworkView>, public INetworked {
public:
    // Shared by all instances, so a test has to reset it after building its template and before
    // the call it wants to measure.
    static inline int enables = 0;
    void OnEnable() override { ++enables; }
};

// The view sits on the root and on a child, so switching off just the root's components would
// fail. The counter proves the views never ran, which is stronger than finding them disabled
// afterwards.
TEST_F(CarCatalogue, ALocalModelNeverRunsItsNetworkComponents) {
    auto model = Node::CreateTemplate("Model");
    model->AddComponent<FakeNetworkView>();
    Node::Create("Child", model.get())->AddComponent<FakeNetworkView>();
    auto car = std::make_shared<CarState>();
    car->id = "net";
    car->garageModel = model;
    FakeNetworkView::enables = 0;
    Node* clone = car->InstantiateGarageModel({1, 2, 3}, QuatIdentity());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(FakeNetworkView::enables, 0);
    for (auto* view : clone->GetComponentsInChildren<FakeNetworkView>(true))
        EXPECT_FALSE(view->enabled());
    // The template itself is left as it was.
    for (auto* view : model->GetComponentsInChildren<FakeNetworkView>(true))
        EXPECT_TRUE(view->enabled());
    EXPECT_EQ(clone->localPosition, Vec3(1, 2, 3));
    // The clone leads back to the very same CarState object, compared by address, so a change to
    // the car is seen through its model.
    auto* holder = clone->GetComponent<CarStateHolder>();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->state.get(), car.get());
}

// Callers get null in both cases and must be ready for it. The multiplayer path also leaves a log
// line saying why.
TEST_F(CarCatalogue, ModelsWithoutATemplateOrANetworkGiveNothing) {
    CarState car;
    car.id = "empty";
    EXPECT_EQ(car.InstantiateGameModel(Vec3(0.f), QuatIdentity()), nullptr);
    EXPECT_EQ(car.InstantiateMultiplayerModel(Vec3(0.f), QuatIdentity()), nullptr);
    EXPECT_TRUE(log->Contains("not connected"));
}

class ShippedCatalogue : public EngineFixture {
protected:
    // The templates are registered before the instance is dropped, so the next Instance() call
    // finds them when it resolves the cars' models.
    void SetUp() override {
        EngineFixture::SetUp();
        CarTemplates::Register();
        ContentSettings::ResetInstance();
    }
    // The catalogue holds model nodes, so it is let go while the engine is still up.
    void TearDown() override {
        ContentSettings::ResetInstance();
        EngineFixture::TearDown();
    }
};

TEST_F(ShippedCatalogue, HoldsTheLockMixTheGarageNeeds) {
    auto* catalogue = ContentSettings::Instance();
    ASSERT_NE(catalogue, nullptr);
    ASSERT_GE(catalogue->cars.size(), 5u);
    // Each flag is gathered with |= over the whole list: one car of a kind is enough, wherever it
    // stands.
    bool timeLocked = false, moneyOpen = false, none = false;
    std::set<std::string> ids;
    for (auto& car : catalogue->cars) {
        // insert reports false in second when the id was already there, which is how a duplicate
        // shows up.
        EXPECT_TRUE(ids.insert(car->id).second) << car->id;
        // NONE is left out because such a car is open whatever its time rule says, so it would not
        // count as locked.
        timeLocked |= car->unlockByTimeIgnoreLockType && car->lockType != LockType::NONE;
        moneyOpen |= car->lockType == LockType::MONEY && !car->unlockByTimeIgnoreLockType;
        none |= car->lockType == LockType::NONE;
        EXPECT_FALSE(car->networkModelName.empty());
        EXPECT_GT(car->enginePower, 0);
    }
    EXPECT_TRUE(timeLocked);
    EXPECT_TRUE(moneyOpen);
    EXPECT_TRUE(none);
    EXPECT_EQ(catalogue->cars[0]->lockType, LockType::NONE);  // the fallback car is always open
}

// Every paint triangle covers its own part of the texture: a decal painted there lands once.
void ExpectUvsDoNotOverlap(const Mesh& mesh, const std::string& what) {
    // The unit UV square is sampled on a 256 by 256 grid, with one counter per cell.
    constexpr int N = 256;
    std::vector<uint8_t> hits(N * N, 0);
    int overlaps = 0;
    auto tris = mesh.GetTriangles(0);
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        Vec2 a = mesh.uv[tris[t]], b = mesh.uv[tris[t + 1]], c = mesh.uv[tris[t + 2]];
        // Twice the signed area. The sign is kept because the weights below divide by it, which
        // makes them positive inside a triangle of either winding.
        float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        // Triangles without area would divide by zero and cover nothing.
        if (std::abs(area) < 1e-12f) continue;
        // The box around the triangle is clamped to the grid so that the index into hits stays in
        // range. A smallest x of 0.25 gives column 64.
        int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}) * N)));
        int x1 = std::min(N - 1, int(std::ceil(std::max({a.x, b.x, c.x}) * N)));
        int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}) * N)));
        int y1 = std::min(N - 1, int(std::ceil(std::max({a.y, b.y, c.y}) * N)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                Vec2 p((x + 0.5f) / N, (y + 0.5f) / N);
                // The weight of a corner is the area of the triangle p forms with the other two,
                // divided by the whole. For corners (0,0), (1,0), (0,1) and p at (0.25,0.25) the
                // weights are 0.5, 0.25 and 0.25.
                float w0 = ((b.x - p.x) * (c.y - p.y) - (c.x - p.x) * (b.y - p.y)) / area;
                float w1 = ((c.x - p.x) * (a.y - p.y) - (a.x - p.x) * (c.y - p.y)) / area;
                float w2 = 1 - w0 - w1;
                const float e = 1e-4f;
                // The margin drops cell centres lying on an edge, so neighbours sharing that edge
                // do not count as overlapping. The counter is raised only when the three weights
                // pass, and its old value decides: the first triangle sees 0, a second one sees 1
                // and is an overlap.
                if (w0 > e && w1 > e && w2 > e && hits[size_t(y) * N + x]++) ++overlaps;
            }
    }
    EXPECT_EQ(overlaps, 0) << what;
}

TEST_F(ShippedCatalogue, EveryCarBuildsGarageAndGameModelsReadyForTuning) {
    auto* catalogue = ContentSettings::Instance();
    ASSERT_NE(catalogue, nullptr);
    // Collected over all cars, since a single car may offer fewer than two wheels or spoilers.
    bool choices = false;
    for (auto& car : catalogue->cars) {
        SCOPED_TRACE(car->id);
        ASSERT_NE(car->garageModel, nullptr);
        ASSERT_NE(car->gameModel, nullptr);
        for (bool game : {false, true}) {
            Node* model = game ? car->InstantiateGameModel(Vec3(0.f), QuatIdentity())
                               : car->InstantiateGarageModel(Vec3(0.f), QuatIdentity());
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->GetComponent<CarStateHolder>()->state.get(), car.get());
            auto* t = model->GetComponent<CarTuningController>();
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->carStateId, car->id);
            EXPECT_GE(t->colors.size(), 8u);
            std::set<ColorLockType> locks;
            for (auto& c : t->colors) locks.insert(c.lockType);
            EXPECT_GE(locks.size(), 4u);
            EXPECT_FALSE(t->wheelColors.empty());
            ASSERT_NE(t->toner.material, nullptr);
            EXPECT_FALSE(t->toner.renderers.empty());
            EXPECT_TRUE(t->wheelsPainter);
            choices |= t->customWheels.size() >= 2 || t->customSpoilers.size() >= 2;
            // The never-stored car shows its defaults, the tint on its windows.
            EXPECT_EQ(t->ColorIndex, t->defaultColor);
            EXPECT_FLOAT_EQ(t->ToneValue, 0.5f);
            auto* win = t->toner.renderers[0]->Renderer();
            ASSERT_NE(win, nullptr);
            // The tint reaches the glass as the alpha of the window material, so the default tone
            // of 0.5 must be readable there.
            EXPECT_FLOAT_EQ(win->GetSharedMaterial(t->toner.renderers[0]->materialIndex)->color().a,
                            0.5f);
            // Paint surfaces belong to the garage model; the game model must have none.
            EXPECT_EQ(model->GetComponentInChildren<PaintObject>() != nullptr, !game);
            // A painted string applies to it.
            t->ApplyTuningState("1|ROAD|0|0.3|[False-]");
            // The plate is the second field of the string, between the body colour index and the
            // wheel colour.
            EXPECT_EQ(t->Number, "ROAD");
        }
        auto body = car->garageModel->Find("Body")->GetComponent<MeshRenderer>()->mesh;
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->IsValid());
        // The overlap check clamps to the grid and would miss coordinates outside it, so the range
        // is tested here first.
        for (auto& uv : body->uv) {
            EXPECT_GE(uv.x, 0.f);
            EXPECT_LE(uv.x, 1.f);
            EXPECT_GE(uv.y, 0.f);
            EXPECT_LE(uv.y, 1.f);
        }
        ExpectUvsDoNotOverlap(*body, car->id);
    }
    EXPECT_TRUE(choices);
}

TEST_F(ShippedCatalogue, BodyShellFacesOutwards) {
    auto model = CarTemplates::Build("sedan", false);
    auto mesh = model->Find("Body")->GetComponent<MeshRenderer>()->mesh;
    // The average of all outward normals, weighted by position, points away from the centre.
    Vec3 centre = mesh->bounds().center();
    double outward = 0, area = 0;
    auto tris = mesh->GetTriangles(0);
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        Vec3 a = mesh->vertices[tris[t]], b = mesh->vertices[tris[t + 1]],
             c = mesh->vertices[tris[t + 2]];
        // The length of the cross product is twice the triangle's area. The factor cancels in the
        // final ratio.
        Vec3 n = glm::cross(b - a, c - a);
        // Weighted by area, so slivers along tight curves count for what they cover.
        outward += (glm::dot(n, (a + b + c) / 3.f - centre) > 0 ? 1.0 : -1.0) * glm::length(n);
        area += glm::length(n);
    }
    // Inward area is subtracted, so 97.5 parts outward and 2.5 inward give exactly 0.95. Less than
    // 2.5 percent of the surface may face inwards.
    EXPECT_GT(outward / area, 0.95);
}

}  // namespace
}  // namespace vorn::testing
