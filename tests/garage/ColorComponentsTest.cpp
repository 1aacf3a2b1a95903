/*
 * Checks the parts that put colours on materials, from the choice of shader property up to the
 * colour menu. CarPainter maps a shader name to the properties that take paint, and the tests read
 * those properties back from the renderers. ColorSetting adds locks, stored choices and dialogs on
 * top. The dynamic components react to their node being shown or hidden. For that reason most
 * nodes are built inactive, given their fields and then activated, since activation is what starts
 * the components.
 */
#include <gtest/gtest.h>

#include "core/Constants.h"
#include "engine/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "garage/CarColorChanger.h"
#include "garage/CarColorRandomizer.h"
#include "garage/CarPainter.h"
#include "garage/ColorSetting.h"
#include "garage/DynamicMaterial.h"
#include "garage/DynamicMaterials.h"
#include "garage/DynamicShaderColors.h"
#include "garage/GarageDialogs.h"
#include "support/EngineFixture.h"

namespace vorn::testing {
namespace {

struct ShaderCase {
    const char* shader;
    // The test also treats a missing "_Color" as a promise that the main colour stays untouched.
    std::vector<const char*> painted;  // properties that take the colour
};

class SetMaterialColor : public ::testing::TestWithParam<ShaderCase> {};

// Checks both directions: the listed properties are red, and the main colour is red exactly when
// it is listed.
TEST_P(SetMaterialColor, PutsThePaintWhereTheShaderReadsIt) {
    Material m(GetParam().shader);
    const Color red(1, 0, 0, 1);
    CarPainter::SetMaterialColor(m, red);
    for (const char* p : GetParam().painted) EXPECT_EQ(m.GetColor(p), red) << p;
    // The names are compared as std::string because comparing the char pointers would test
    // addresses, not text.
    bool mainPainted =
        std::find_if(GetParam().painted.begin(), GetParam().painted.end(),
                     [](auto p) { return std::string(p) == "_Color"; }) != GetParam().painted.end();
    EXPECT_EQ(m.color() == red, mainPainted);
}

// Shader names are matched with their case: the last row is a mask shader in lower case and falls
// back to "_Color" like any shader without a mask. The ColorMask shaders take the same paint in
// four channel properties.
INSTANTIATE_TEST_SUITE_P(
    Shaders, SetMaterialColor,
    ::testing::Values(ShaderCase{"Vorn/Mask Specular A", {"_MaskColor"}},
                      ShaderCase{"Vorn/Mask Metallic A", {"_MaskColor"}},
                      ShaderCase{"Vorn/Mask Specular B", {"_MaskColor"}},
                      ShaderCase{"Custom/Mask Specular", {"_MaskColor"}},
                      ShaderCase{"ColorMask/Lit",
                                 {"_RedColor", "_GreenColor", "_BlueColor", "_AlphaColor"}},
                      ShaderCase{"ColorMask/Lit Specular",
                                 {"_RedColor", "_GreenColor", "_BlueColor", "_AlphaColor"}},
                      ShaderCase{"Vorn/Lit", {"_Color"}},
                      ShaderCase{"vorn/mask specular a", {"_Color"}}));

class ColorComponents : public EngineFixture {};

// Three materials are in play: the one the renderers start with, the entry's, and what the
// renderers end up with. The first two must keep their mask colours.
TEST_F(ColorComponents, PainterWithCloneKeepsTheEntryMaterialAndRecoloursEveryRenderer) {
    auto shared = Material::Create("Vorn/Mask Specular A");
    auto* painter = Node::Create("Car")->AddComponent<CarPainter>();
    painter->useClone = true;
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 2; ++i) {
        auto* r = Node::Create("Part")->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(shared);
        renderers.push_back(r);
        painter->renderers.emplace_back(r);
    }
    ColorState entry;
    entry.material = Material::Create("Vorn/Mask Metallic A");
    entry.material->SetColor("_MaskColor", Color(0, 0, 1, 1));
    // Serves as a marker. Finding 0.8 on the renderers later proves that their material was
    // derived from the entry's and not from the one they started with.
    entry.material->SetFloat("_Metallic", 0.8f);
    entry.color = Color(0, 1, 0, 1);
    painter->SetColor(entry);
    EXPECT_EQ(entry.material->GetColor("_MaskColor"), Color(0, 0, 1, 1));
    // The property was never set on this material, so it still reads as clear.
    EXPECT_EQ(shared->GetColor("_MaskColor"), Color::Clear());
    for (auto* r : renderers) {
        EXPECT_EQ(r->sharedMaterial()->GetColor("_MaskColor"), Color(0, 1, 0, 1));
        EXPECT_FLOAT_EQ(r->sharedMaterial()->GetFloat("_Metallic"), 0.8f);
    }
}

// The counterpart to the clone case: the renderer shows the entry's colour and the entry's own
// material changes with it. Anything else using that material would change too.
TEST_F(ColorComponents, PainterWithoutCloneRecoloursTheEntryMaterialItself) {
    auto* painter = Node::Create("Car")->AddComponent<CarPainter>();
    auto* r = Node::Create("Part")->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(Material::Create("Vorn/Lit"));
    painter->renderers.emplace_back(r);
    ColorState entry;
    entry.material = Material::Create("ColorMask/Lit");
    entry.color = Color(1, 1, 0, 1);
    painter->SetColor(entry);
    EXPECT_EQ(entry.material->GetColor("_RedColor"), Color(1, 1, 0, 1));
    EXPECT_EQ(r->sharedMaterial()->GetColor("_RedColor"), Color(1, 1, 0, 1));
}

TEST_F(ColorComponents, RandomizerGivesEveryBodyBelowItAColourFromItsList) {
    Node* root = Node::Create("Traffic");
    // The root stays inactive until the colour list and the six cars exist, so the randomizer does
    // not start without them.
    root->SetActive(false);
    auto* randomizer = root->AddComponent<CarColorRandomizer>();
    randomizer->randomColors = {Color(1, 0, 0, 1), Color(0, 1, 0, 1)};
    std::vector<MeshRenderer*> bodies;
    for (int i = 0; i < 6; ++i) {
        Node* car = Node::Create("Car", root);
        auto* r = car->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(Material::Create("Vorn/Mask Specular A"));
        car->AddComponent<CarColorChanger>();
        bodies.push_back(r);
    }
    root->SetActive(true);
    for (auto* r : bodies) {
        Color c = r->sharedMaterial()->GetColor("_MaskColor");
        // The pick is random, so either colour is right. What must not happen is a body left with
        // a colour outside the list.
        EXPECT_TRUE(c == randomizer->randomColors[0] || c == randomizer->randomColors[1]);
    }
}

// Takes the place of the garage screen and counts the dialogs it is asked for. ColorSetting
// reaches it through the node carrying MAIN_TAG.
class FakeGarage : public Behaviour<FakeGarage>, public GarageDialogs {
public:
    int videoDialogs = 0, timeDialogs = 0;
    void ShowVideoDialog() override { ++videoDialogs; }
    void ShowTimeRemainDialog() override { ++timeDialogs; }
};

class ColorSettingTest : public EngineFixture {
protected:
    // Builds a menu of the given size for car 3 and leaves its node inactive, so a test can store
    // preferences or add a garage before activating it.
    ColorSetting* Make(int entries) {
        Node* n = Node::Create("Colors");
        n->SetActive(false);
        auto* cs = n->AddComponent<ColorSetting>();
        // The number becomes part of the preference keys, as in "CarColor3" and "ColorState_3_1".
        cs->carNum = 3;
        part = Node::Create("Body");
        part->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create("ColorMask/Lit"));
        cs->colorableParts.emplace_back(part);
        for (int i = 0; i < entries; ++i) {
            ColorSetting::CarColorClass e;
            // Red rises by 0.2 per entry, so the colour read back from the part tells which entry
            // painted it.
            e.carColors = Color(0.2f * float(i), 0.5f, 0.5f, 1.f);
            e.carMaterials = Material::Create("ColorMask/Lit", "entry" + std::to_string(i));
            // The states repeat every four entries: 0 opened, 1 closed by adverts, 2 by time, 3 by
            // money.
            e.colorState = ColorSetting::ColorState(i % 4);
            e.color_lock = Node::Create("Lock" + std::to_string(i));
            e.colorBtns = Node::Create("Button" + std::to_string(i));
            e.colorBtns->AddComponent<Image>();
            cs->carColorEntity.push_back(e);
        }
        cs->btnOpacity = 0.4f;
        return cs;
    }
    Color PartColor() {
        // One of the four channel properties is enough here, because this shader receives the same
        // colour in each of them.
        return part->GetComponent<MeshRenderer>()->sharedMaterial()->GetColor("_RedColor");
    }
    // Set by Make, so PartColor must not be called before it.
    Node* part = nullptr;
};

TEST_F(ColorSettingTest, FirstStartChoosesEntryZeroAndShowsEveryLockUntilOpened) {
    auto* cs = Make(4);
    // Stored before activation, because the menu reads it on starting. Zero is the value for
    // opened.
    Prefs::SetInt("ColorState_3_2", 0);
    cs->node()->SetActive(true);
    EXPECT_EQ(cs->colorNum, 0);
    EXPECT_EQ(PartColor(), cs->carColorEntity[0].carColors);
    // Entry 0 is made with the opened state and still shows its lock. What hides a lock at the
    // start is the stored value, which only entry 2 has.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cs->carColorEntity[size_t(i)].color_lock->activeSelf(), i != 2) << i;
    EXPECT_EQ(cs->carColorEntity[2].colorState, ColorSetting::ColorState::Opened);
    auto* image = cs->carColorEntity[1].colorBtns->GetComponent<Image>();
    // The button takes its red from the entry, 0.2 for entry 1, but its alpha from btnOpacity and
    // not from the entry's own 1.
    EXPECT_FLOAT_EQ(image->color.a, 0.4f);
    EXPECT_FLOAT_EQ(image->color.r, 0.2f);
}

TEST_F(ColorSettingTest, ALockedChoiceOpensItsDialogAndLeavesThePaint) {
    Node* main = Node::Create("Garage");
    // The tag has to be in place when the menu looks for the garage, so it is set before the menu
    // is activated.
    main->tag = Constants::MAIN_TAG;
    auto* garage = main->AddComponent<FakeGarage>();
    auto* cs = Make(4);
    cs->node()->SetActive(true);
    cs->SetColor(1);  // ClosedByAds
    EXPECT_EQ(garage->videoDialogs, 1);
    // The selection moves although the paint does not: a reward granted later has to know which
    // entry it opens.
    EXPECT_EQ(cs->colorNum, 1);
    EXPECT_EQ(PartColor(), cs->carColorEntity[0].carColors);
    // The odd default shows that nothing was stored, neither by the locked choice nor by the
    // automatic choice of entry 0 at the start.
    EXPECT_EQ(Prefs::GetInt("CarColor3", -7), -7);
    cs->SetColor(2);  // ClosedByTime
    EXPECT_EQ(garage->timeDialogs, 1);
    cs->SetColor(3);  // ClosedByMoney paints
    EXPECT_EQ(PartColor(), cs->carColorEntity[3].carColors);
    EXPECT_EQ(Prefs::GetInt("CarColor3"), 3);
}

TEST_F(ColorSettingTest, OpeningARewardColourStoresItAndHidesItsLock) {
    auto* cs = Make(4);
    cs->node()->SetActive(true);
    // OpenedRewardColor takes no argument and opens the entry that colorNum points to.
    cs->colorNum = 1;
    cs->OpenedRewardColor();
    // The default of -1 keeps a missing key from passing as the stored 0.
    EXPECT_EQ(Prefs::GetInt("ColorState_3_1", -1), 0);
    EXPECT_FALSE(cs->carColorEntity[1].color_lock->activeSelf());
    cs->SetColor(1);
    EXPECT_EQ(PartColor(), cs->carColorEntity[1].carColors);
}

TEST_F(ColorComponents, DynamicMaterialsLightWhileShown) {
    auto glow = Material::Create("Vorn/Emissive");
    glow->SetColor("_GlowColor", Color(0.1f, 0.1f, 0.1f, 1));
    Node* n = Node::Create("Lamp");
    n->SetActive(false);
    auto* dm = n->AddComponent<DynamicMaterials>();
    // The second colour is left unset on purpose. Hiding must bring back the 0.1 grey the material
    // had before, so the resting colour comes from the material.
    dm->dynamicMaterials.push_back({glow, {Color(1, 1, 0.8f, 1), Color()}});
    n->SetActive(true);
    EXPECT_EQ(glow->GetColor("_GlowColor"), Color(1, 1, 0.8f, 1));
    n->SetActive(false);
    EXPECT_EQ(glow->GetColor("_GlowColor"), Color(0.1f, 0.1f, 0.1f, 1));
    // A second round shows that the saved resting colour did not wear out the lit one.
    n->SetActive(true);
    EXPECT_EQ(glow->GetColor("_GlowColor"), Color(1, 1, 0.8f, 1));
}

TEST_F(ColorComponents, DynamicMaterialSwapsWhileShown) {
    Node* n = Node::Create("Lamp");
    auto* r = n->AddComponent<MeshRenderer>();
    // Hidden before the component is added, so its fields are filled in before it first reacts to
    // being shown.
    n->SetActive(false);
    auto* dm = n->AddComponent<DynamicMaterial>();
    dm->meshRenderer = r;
    dm->activeMaterial = Material::Create("Vorn/Emissive");
    dm->defaultMaterial = Material::Create("Vorn/Lit");
    n->SetActive(true);
    EXPECT_EQ(r->sharedMaterial(), dm->activeMaterial);
    n->SetActive(false);
    // Hiding assigns defaultMaterial, which is a different object from whatever the renderer
    // carried before.
    EXPECT_EQ(r->sharedMaterial(), dm->defaultMaterial);
}

class ShaderColors : public EngineFixture {
protected:
    // Returns a hidden sign that turns from black to cyan half a second after being shown.
    DynamicShaderColors* Make() {
        Node* n = Node::Create("Sign");
        auto* r = n->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(Material::Create("Vorn/Lit"));
        n->SetActive(false);
        auto* d = n->AddComponent<DynamicShaderColors>();
        d->renderer = r;
        d->delay = 0.5f;
        // The property name is followed by the unlit and then the lit colour.
        d->colors.push_back({"_NeonColor", Color(0, 0, 0, 1), Color(0, 1, 1, 1)});
        return d;
    }
    Color Neon(DynamicShaderColors* d) {
        return d->renderer->sharedMaterial()->GetColor("_NeonColor");
    }
};

TEST_F(ShaderColors, LightUpAfterTheDelay) {
    auto* d = Make();
    d->node()->SetActive(true);
    Seconds(0.3);
    EXPECT_NE(Neon(d), Color(0, 1, 1, 1));
    // 0.3 and 0.4 seconds add up to 0.7, past the delay of 0.5.
    Seconds(0.4);
    EXPECT_EQ(Neon(d), Color(0, 1, 1, 1));
}

TEST_F(ShaderColors, HiddenBeforeTheDelayStayUnlit) {
    auto* d = Make();
    d->node()->SetActive(true);
    Seconds(0.2);
    d->node()->SetActive(false);
    // Hiding after 0.2 seconds sets the unlit colour straight away.
    EXPECT_EQ(Neon(d), Color(0, 0, 0, 1));
    d->node()->SetActive(true);
    // Disabling the component while its node stays visible must cancel the pending change as well.
    // The full second that follows is twice the delay.
    d->SetEnabled(false);
    Seconds(1.0);
    EXPECT_EQ(Neon(d), Color(0, 0, 0, 1));
}

}  // namespace
}  // namespace vorn::testing
