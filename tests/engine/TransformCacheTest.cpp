// World transforms are cached per node. Whatever is written, and however (whole fields, one
// component, the world setters, a new parent), every read must match a computation from the
// local values up the chain.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

Mat4 ReferenceWorld(const Node* n) {
    Mat4 local =
        glm::scale(glm::translate(Mat4(1.f), n->localPosition) * glm::mat4_cast(n->localRotation),
                   n->localScale);
    return n->parent() ? ReferenceWorld(n->parent()) * local : local;
}

Quat ReferenceRotation(const Node* n) {
    return n->parent() ? ReferenceRotation(n->parent()) * n->localRotation : n->localRotation;
}

void ExpectMatches(const Node* n, const std::string& where) {
    const Mat4 want = ReferenceWorld(n);
    const Mat4 got = n->localToWorld();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            ASSERT_NEAR(got[c][r], want[c][r], 1e-3f) << where << " matrix " << c << "," << r;
    const Vec3 p = n->position();
    for (int i = 0; i < 3; ++i) ASSERT_NEAR(p[i], want[3][i], 1e-3f) << where << " position";
    const Quat q = n->rotation(), wq = ReferenceRotation(n);
    ASSERT_NEAR(std::abs(glm::dot(q, wq)), 1.f, 1e-4f) << where << " rotation";
}

class TransformCache : public testing::EngineFixture {};

TEST_F(TransformCache, ReadsFollowEveryKindOfWriteAnywhereUpTheChain) {
    std::mt19937 rng(7);
    auto unit = [&] { return std::uniform_real_distribution<float>(-1.f, 1.f)(rng); };
    std::vector<Node*> nodes;
    for (int i = 0; i < 40; ++i) {
        Node* parent = nodes.empty() || rng() % 5 == 0 ? nullptr : nodes[rng() % nodes.size()];
        Node* n = Node::Create("n" + std::to_string(i), parent);
        n->localPosition = Vec3(unit(), unit(), unit()) * 5.f;
        nodes.push_back(n);
    }
    for (int step = 0; step < 400; ++step) {
        Node* n = nodes[rng() % nodes.size()];
        switch (rng() % 9) {
            case 0:
                n->localPosition = Vec3(unit(), unit(), unit()) * 5.f;
                break;
            case 1:
                n->localPosition.y += unit();
                break;  // one component, in place
            case 2:
                n->localRotation = QuatFromEuler(Vec3(unit(), unit(), unit()) * 180.f);
                break;
            case 3:
                n->localScale.x = 1.f + unit() * 0.5f;
                break;
            case 4:
                n->SetPosition(Vec3(unit(), unit(), unit()) * 10.f);
                break;
            case 5:
                n->SetRotation(QuatFromEuler(Vec3(0.f, unit() * 180.f, 0.f)));
                break;
            case 6:
                n->Rotate(Vec3(0.f, 15.f, 0.f));
                break;
            case 7: {
                Node* p = nodes[rng() % nodes.size()];
                if (p != n && !p->IsChildOf(n))
                    n->SetParent(rng() % 4 == 0 ? nullptr : p, rng() % 2);
                break;
            }
            case 8:
                n->LookAt(Vec3(unit(), unit(), unit()) * 20.f);
                break;
        }
        // Read a few nodes each step, so caches are made and then must notice later writes.
        for (int k = 0; k < 5; ++k) {
            Node* r = nodes[rng() % nodes.size()];
            ExpectMatches(r, "step " + std::to_string(step) + " node " + r->name);
        }
    }
    for (Node* n : nodes) ExpectMatches(n, "final " + n->name);
}

TEST_F(TransformCache, MovingAGrandparentMovesACachedGrandchild) {
    Node* a = Node::Create("a");
    Node* b = Node::Create("b", a);
    Node* c = Node::Create("c", b);
    c->localPosition = Vec3(0, 0, 1);
    EXPECT_EQ(c->position(), Vec3(0, 0, 1));
    a->localPosition.x = 3.f;  // only the grandparent, one component
    EXPECT_EQ(c->position(), Vec3(3, 0, 1));
    a->localRotation = QuatFromEuler(Vec3(0, 90, 0));
    EXPECT_NEAR(c->position().x, 4.f, 1e-5f);
    EXPECT_NEAR(c->position().z, 0.f, 1e-5f);
    // A new parent at another place: the cache made under the old one must not be used.
    Node* d = Node::Create("d");
    d->localPosition = Vec3(0, 10, 0);
    c->SetParent(d, false);
    EXPECT_EQ(c->position(), Vec3(0, 10, 1));
}

}  // namespace
}  // namespace vorn
