#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <random>
#include <set>

#include "engine/render/SpatialGrid.h"

namespace vorn {
namespace {

struct Box {
    Vec3 min, max;
};

// A camera at eye looking at target, 60 degrees, far plane at `far`.
Mat4 View(Vec3 eye, Vec3 target, float far) {
    return glm::perspective(glm::radians(60.f), 16.f / 9.f, 0.3f, far) *
           glm::lookAt(eye, target, Vec3(0, 1, 0));
}

void Area(const Mat4& viewProj, Vec3& lo, Vec3& hi) {
    Mat4 inv = glm::inverse(viewProj);
    lo = Vec3(1e30f);
    hi = Vec3(-1e30f);
    for (int i = 0; i < 8; ++i) {
        Vec4 c = inv * Vec4((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f, 1.f);
        lo = glm::min(lo, Vec3(c) / c.w);
        hi = glm::max(hi, Vec3(c) / c.w);
    }
}

std::set<uint32_t> Query(SpatialGrid& grid, const Mat4& viewProj) {
    Vec3 lo, hi;
    Area(viewProj, lo, hi);
    std::set<uint32_t> out;
    grid.Query(SpatialGrid::FrustumPlanes(viewProj), lo, hi, [&](uint32_t id) {
        EXPECT_TRUE(out.insert(id).second) << "box " << id << " visited twice";
    });
    return out;
}

std::set<uint32_t> BruteForce(const std::vector<Box>& boxes, const std::vector<bool>& live,
                              const Mat4& viewProj) {
    std::set<uint32_t> out;
    auto planes = SpatialGrid::FrustumPlanes(viewProj);
    for (uint32_t i = 0; i < boxes.size(); ++i)
        if (live[i] &&
            SpatialGrid::Overlaps(planes, boxes[i].min, boxes[i].max) != SpatialGrid::Outside)
            out.insert(i);
    return out;
}

// Whether any of a lattice of points in the box lies inside the view.
bool SeenAnywhere(const Box& b, const Mat4& viewProj) {
    const int n = 8;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            for (int k = 0; k <= n; ++k) {
                Vec3 p = b.min + (b.max - b.min) * Vec3(float(i), float(j), float(k)) / float(n);
                Vec4 c = viewProj * Vec4(p, 1.f);
                if (c.w > 0 && std::abs(c.x) <= c.w && std::abs(c.y) <= c.w && std::abs(c.z) <= c.w)
                    return true;
            }
    return false;
}

// The grid finds every box a plane-by-plane test keeps, except boxes that test only keeps
// because no single plane has them wholly outside: those the grid may drop (its columns cut
// them smaller), but only when no part of them is in view. Nothing it finds is outside.
TEST(SpatialGrid, FindsEveryBoxInViewAsBoxesMoveAndGo) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-600.f, 600.f), extent(0.2f, 12.f), height(0.f, 30.f);
    std::vector<Box> boxes;
    SpatialGrid grid(32.f);
    for (uint32_t i = 0; i < 4000; ++i) {
        Vec3 c(pos(rng), height(rng), pos(rng));
        Vec3 e(extent(rng), extent(rng), extent(rng));
        if (i % 500 == 0) e = Vec3(400.f, 0.1f, 400.f);  // ground-sized: on the large list
        boxes.push_back({c - e, c + e});
        grid.Insert(i, c - e, c + e);
    }
    std::vector<bool> live(boxes.size(), true);
    const std::vector<Mat4> views = {
        View({0, 2, -300}, {0, 2, 0}, 400.f), View({100, 150, 100}, {0, 0, 0}, 800.f),
        View({-500, 3, 500}, {-400, 3, 480}, 120.f), View({0, 1000, 0}, {0, 0, 1}, 2000.f)};
    auto check = [&]() {
        for (const Mat4& v : views) {
            std::set<uint32_t> found = Query(grid, v), expected = BruteForce(boxes, live, v);
            for (uint32_t id : found)
                EXPECT_TRUE(expected.count(id)) << "box " << id << " is outside the view";
            for (uint32_t id : expected)
                if (!found.count(id))
                    EXPECT_FALSE(SeenAnywhere(boxes[id], v)) << "box " << id << " was missed";
            EXPECT_GT(found.size(), 0u);
        }
    };
    check();
    // Move a third, remove a tenth, re-add some of the removed elsewhere.
    for (uint32_t i = 0; i < boxes.size(); i += 3) {
        Vec3 d(pos(rng) * 0.1f, 0.f, pos(rng) * 0.1f);
        boxes[i].min += d;
        boxes[i].max += d;
        grid.Insert(i, boxes[i].min, boxes[i].max);
    }
    for (uint32_t i = 1; i < boxes.size(); i += 10) {
        grid.Remove(i);
        live[i] = false;
    }
    for (uint32_t i = 1; i < boxes.size(); i += 40) {
        Vec3 c(pos(rng), 1.f, pos(rng));
        boxes[i] = {c - Vec3(1.f), c + Vec3(1.f)};
        grid.Insert(i, boxes[i].min, boxes[i].max);
        live[i] = true;
    }
    check();
    EXPECT_EQ(grid.size(), size_t(std::count(live.begin(), live.end(), true)));
}

TEST(SpatialGrid, ANarrowViewVisitsFewColumnsHoweverLargeTheWorld) {
    SpatialGrid grid(32.f);
    uint32_t id = 0;
    for (int x = -100; x < 100; ++x)
        for (int z = -100; z < 100; ++z) {
            Vec3 c(float(x) * 20.f, 2.f, float(z) * 20.f);
            grid.Insert(id++, c - Vec3(1.f), c + Vec3(1.f));
        }
    // 40,000 boxes over 4 km; a street view 150 m deep sees a small part of it.
    auto found = Query(grid, View({0, 2, 0}, {0, 2, 50}, 150.f));
    EXPECT_GT(found.size(), 20u);
    EXPECT_LT(found.size(), 200u);
    EXPECT_LT(grid.lastColumnsVisited(), 60);
}

TEST(SpatialGrid, BoxesOutsideEveryColumnOfTheViewAreNeverVisited) {
    SpatialGrid grid(10.f);
    grid.Insert(0, Vec3(-1, 0, 20), Vec3(1, 2, 22));    // ahead
    grid.Insert(1, Vec3(-1, 0, -22), Vec3(1, 2, -20));  // behind
    grid.Insert(2, Vec3(-30, 0, 5), Vec3(30, 2, 35));   // wide, spans columns in and out of view
    auto found = Query(grid, View({0, 1, 0}, {0, 1, 10}, 100.f));
    EXPECT_EQ(found, (std::set<uint32_t>{0, 2}));
    grid.Insert(0, Vec3(-1, 0, -42), Vec3(1, 2, -40));  // moved behind the camera
    grid.Remove(2);
    EXPECT_TRUE(Query(grid, View({0, 1, 0}, {0, 1, 10}, 100.f)).empty());
    EXPECT_EQ(grid.size(), 2u);
}

}  // namespace
}  // namespace vorn
