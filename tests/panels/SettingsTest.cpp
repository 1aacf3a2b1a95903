/*
 * Checks components that carry settings into the engine or reset a display: cull distances per
 * layer, the quality label, the build identity and a player's card. In the first three the fields
 * are filled in on an inactive node, and activating it applies them at once, with no frame in
 * between. The card is cleared by a direct call instead.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/BuildBehaviour.h"
#include "core/GraphicQuality.h"
#include "core/LayerCullDistances.h"
#include "core/PlayerInfoHolder.h"
#include "engine/Node.h"
#include "engine/QualitySettings.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class Settings : public testing::EngineFixture {
protected:
    // The quality level and the build identity are static and would carry over into the next test,
    // so they are put back here to fixed values, the quality to its highest level.
    void TearDown() override {
        QualitySettings::SetQualityLevel(QualitySettings::LEVEL_COUNT - 1);
        Build::BundleName = "org.vorn.game";
        Build::Version = "1.0";
        Build::Code = 1;
        EngineFixture::TearDown();
    }
};

TEST_F(Settings, LaterLayerDistancesWinAndUnnamedLayersKeepTheirs) {
    Node* n = Node::Create("camera");
    n->SetActive(false);
    auto* cam = n->AddComponent<Camera>();
    cam->layerCullDistances[3] = 42.f;
    auto* cull = n->AddComponent<LayerCullDistances>();
    // Entries apply in list order. Layer 8 gets 300 and then 100, layer 9 is only in the first
    // mask and keeps 300, and the negative entry leaves layer 10 at 0. Layer 3 is in no mask, so
    // the camera's own 42 survives.
    cull->layerDistances = {{"props", (1u << 8) | (1u << 9), 300},
                            {"props again", 1u << 8, 100},
                            {"broken", 1u << 10, -5}};
    n->SetActive(true);
    EXPECT_FLOAT_EQ(cam->layerCullDistances[8], 100.f);
    EXPECT_FLOAT_EQ(cam->layerCullDistances[9], 300.f);
    EXPECT_FLOAT_EQ(cam->layerCullDistances[3], 42.f);
    EXPECT_FLOAT_EQ(cam->layerCullDistances[10], 0.f) << "a negative distance is refused";
    EXPECT_TRUE(log->Contains("negative distance"));
}

TEST_F(Settings, QualityLabelShowsTheLevelOnlyWhenAskedTo) {
    QualitySettings::SetQualityLevel(1);
    for (bool shown : {true, false}) {
        Node* n = Node::Create("label");
        n->SetActive(false);
        auto* text = n->AddComponent<Text>();
        // Old text tells the two cases apart from doing nothing: a hidden label must be emptied,
        // not just left alone.
        text->text = "stale";
        n->AddComponent<GraphicQuality>()->isShown = shown;
        n->SetActive(true);
        EXPECT_EQ(text->text, shown ? "Quality level : 1" : "");
    }
    // A level beyond the range is held to the last one, not refused.
    QualitySettings::SetQualityLevel(7);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), QualitySettings::LEVEL_COUNT - 1);
}

TEST_F(Settings, BuildIdentityIsCopiedAndLogged) {
    Node* n = Node::Create("build");
    n->SetActive(false);
    auto* b = n->AddComponent<BuildBehaviour>();
    b->bundleName = "org.example.test";
    b->buildVersion = "2.3";
    b->code = 23;
    n->SetActive(true);
    EXPECT_EQ(Build::BundleName, "org.example.test");
    EXPECT_EQ(Build::Version, "2.3");
    EXPECT_EQ(Build::Code, 23);
    EXPECT_TRUE(log->Contains("2.3"));
}

TEST_F(Settings, ClearingAPlayerCardEmptiesWhatItHas) {
    Node* card = Node::Create("card");
    auto* holder = card->AddComponent<PlayerInfoHolder>();
    Node* panel = Node::Create("panel", card);
    Node* placeholder = Node::Create("placeholder", card);
    // The placeholder starts off while panel and ready start on, the reverse of what Clear must
    // leave, so each of the three checks needs a real change.
    placeholder->SetActive(false);
    Node* ready = Node::Create("ready", card);
    auto text = [&](const char* name) { return Node::Create(name, card)->AddComponent<Text>(); };
    Text* name = text("name");
    name->text = "Ann";
    Text* wins = text("wins");
    wins->text = "12";
    Text* rate = text("rate");
    rate->text = "0.8";
    auto* icon = Node::Create("icon", card)->AddComponent<Image>();
    icon->sprite = std::make_shared<Sprite>();
    holder->mainPanel = Handle<Node>(panel);
    holder->placeholderObject = Handle<Node>(placeholder);
    holder->readyObject = Handle<Node>(ready);
    holder->NameText = Handle<Text>(name);
    holder->wins = Handle<Text>(wins);
    holder->winLooseRate = Handle<Text>(rate);
    holder->CarIcon = Handle<Image>(icon);
    holder->Clear();  // levelText and looses are missing: skipped
    EXPECT_TRUE(placeholder->activeSelf());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(ready->activeSelf());
    EXPECT_EQ(name->text, "");
    EXPECT_EQ(wins->text, "0");
    EXPECT_EQ(rate->text, "0.0");
    EXPECT_EQ(icon->sprite, nullptr);

    // Without a placeholder the main panel stays as it is.
    holder->placeholderObject = {};
    // The first Clear hid the panel. It has to be on again here, or the last check could not tell
    // whether the second Clear touched it.
    panel->SetActive(true);
    holder->Clear();
    EXPECT_TRUE(panel->activeSelf());
}

}  // namespace
}  // namespace vorn
