/*
 * Tests the option switches of the driving settings and the damage part list against stored
 * preferences and sent messages. Control type, gearbox and damage are read from the store when
 * their dialog becomes active, held in the component while the player changes them, and written
 * back on OK. The hands switch has no OK step: a change goes straight to the store and out to
 * subscribers. The damage parts test stands apart and checks the order of messages sent to another
 * component on the car.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "core/Constants.h"
#include "core/ExtendedPrefs.h"
#include "driving/DamageParts.h"
#include "driving/ToggleCarDamage.h"
#include "driving/ToggleControls.h"
#include "driving/ToggleHands.h"
#include "driving/ToggleTransmission.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Toggle.h"
#include "ui/UiTestKit.h"

namespace vorn {
namespace {

class Options : public uitest::UiFixture {
protected:
    Toggle* MakeToggle(const char* name) {
        Node* n = Node::Create(name);
        auto* t = n->AddComponent<Toggle>();
        t->isOn = false;
        return t;
    }
};

TEST_F(Options, ControlTypeLoadsClampedIntoItsSwitchAndOkStoresTheClampedValue) {
    // Pairs of stored and loaded value. The valid range is 0 to 2, so 7 comes in as 2 and -3 as 0,
    // while 1 and 2 pass unchanged.
    const std::pair<int, int> cases[] = {{7, 2}, {-3, 0}, {1, 1}, {2, 2}};
    for (auto [stored, loaded] : cases) {
        Prefs::SetInt(Constants::CONTROL_TYPE_PREF, stored);
        Toggle* tilt = MakeToggle("Tilt");
        Toggle* arrows = MakeToggle("Arrows");
        Toggle* wheel = MakeToggle("Wheel");
        Node* dialog = Node::Create("Dialog");
        dialog->SetActive(false);  // set up first, as a scene does; created on activation
        auto* controls = dialog->AddComponent<ToggleControls>();
        controls->toggleGSensor = Handle<Node>(tilt->node());
        controls->toggleArrows = Handle<Node>(arrows->node());
        controls->toggleWheel = Handle<Node>(wheel->node());
        dialog->SetActive(true);
        EXPECT_TRUE(controls->isInit);
        EXPECT_EQ(controls->ControlType(), loaded) << stored;
        // Exactly one switch may be on, and its position in this list equals the control type.
        const std::vector<bool> on{tilt->isOn, arrows->isOn, wheel->isOn};
        EXPECT_EQ(on, (std::vector<bool>{loaded == 0, loaded == 1, loaded == 2})) << stored;
        controls->OnBtnOkSelectedControls();
        EXPECT_EQ(Prefs::GetInt(Constants::CONTROL_TYPE_PREF), loaded);
    }
}

TEST_F(Options, ChoosingATypeChangesNothingStoredUntilOk) {
    Prefs::SetInt(Constants::CONTROL_TYPE_PREF, 1);
    auto* controls = Node::Create("Dialog")->AddComponent<ToggleControls>();
    controls->node()->SendMessage("ControlType", 2);
    EXPECT_EQ(Prefs::GetInt(Constants::CONTROL_TYPE_PREF), 1);
    // Out of range as a message too: 9 ends up stored as 2, the same limit as on loading.
    controls->node()->SendMessage("ControlType", 9);
    controls->OnBtnOkSelectedControls();
    EXPECT_EQ(Prefs::GetInt(Constants::CONTROL_TYPE_PREF), 2);
}

TEST_F(Options, OnlyAStoredOneMeansOnForTheGearboxAndDamageSwitches) {
    // The store holds plain ints, and a value other than 1 reads as off: 2 and -1 are not taken as
    // true the way C++ would convert them.
    const std::pair<int, bool> cases[] = {{0, false}, {1, true}, {2, false}, {-1, false}};
    for (auto [stored, on] : cases) {
        Prefs::SetInt(Constants::TRANSMISSION_PREF, stored);
        Prefs::SetInt(Constants::CAR_DAMAGE_PREF, stored);
        Toggle* a = MakeToggle("Manual");
        Toggle* b = MakeToggle("Damage");
        Node* dialog = Node::Create("Options");
        dialog->SetActive(false);
        auto* gearbox = dialog->AddComponent<ToggleTransmission>();
        auto* damage = dialog->AddComponent<ToggleCarDamage>();
        gearbox->toggleTransmission = Handle<Node>(a->node());
        damage->toggleCarDamage = Handle<Node>(b->node());
        dialog->SetActive(true);
        EXPECT_EQ(gearbox->Transmission(), on) << stored;
        EXPECT_EQ(damage->CarDamage(), on) << stored;
        EXPECT_EQ(a->isOn, on);
        EXPECT_EQ(b->isOn, on);
        // OK writes the flag back as 1 or 0, so a stray 2 is cleaned up.
        gearbox->OnBtnOk();
        damage->OnBtnOk();
        EXPECT_EQ(Prefs::GetInt(Constants::TRANSMISSION_PREF), on ? 1 : 0);
        EXPECT_EQ(Prefs::GetInt(Constants::CAR_DAMAGE_PREF), on ? 1 : 0);
        EXPECT_EQ(gearbox->transmissionInt, on ? 1 : 0);
    }
}

TEST_F(Options, ASwitchFlippedWithoutOkLeavesTheStoreAlone) {
    Node* dialog = Node::Create("Options");
    Toggle* manual = MakeToggle("Manual");
    auto* gearbox = dialog->AddComponent<ToggleTransmission>();
    gearbox->toggleTransmission = Handle<Node>(manual->node());
    // The switch reaches the dialog by method name and passes its new state, so the path from the
    // switch to the flag in the component is tested as a whole.
    manual->onValueChanged.AddPersistentListener(dialog, "Transmission");
    manual->SetIsOn(true);
    EXPECT_TRUE(gearbox->Transmission());
    // The missing key shows that nothing was written at all, which a read with a default value
    // could not tell.
    EXPECT_FALSE(Prefs::HasKey(Constants::TRANSMISSION_PREF));
    gearbox->OnBtnOk();
    EXPECT_EQ(Prefs::GetInt(Constants::TRANSMISSION_PREF), 1);
}

TEST_F(Options, HandsAreStoredAtEveryChangeAndAnnounced) {
    EXPECT_TRUE(ToggleHands::IsHandsVisible());  // never set
    Toggle* t = MakeToggle("Hands");
    auto* hands = t->node()->AddComponent<ToggleHands>();
    hands->toggle = Handle<Toggle>(t);
    // The name must match the handler letter for letter, odd spelling included, since it is looked
    // up as text at run time.
    t->onValueChanged.AddPersistentListener(t->node(), "OnTggleStateChanged");
    Frames(1);
    EXPECT_TRUE(t->isOn);  // shows the stored default
    std::vector<bool> heard;
    Subscription sub =
        ToggleHands::OnHandsVisibilityChanged.Subscribe([&](bool v) { heard.push_back(v); });
    t->SetIsOn(false);
    EXPECT_FALSE(ToggleHands::IsHandsVisible());
    EXPECT_EQ(Prefs::GetInt(Constants::HANDS_PREF, -1), 0);
    t->SetIsOn(true);
    // With the subscription gone the last change is not heard, so the list ends at two entries.
    sub.Reset();
    t->SetIsOn(false);
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

// Records the damage messages in the order they arrive.
class DeformRecorder : public Behaviour<DeformRecorder> {
public:
    std::vector<std::string> got;
    // The pointer form of any_cast gives null when the type differs, so a message with another or
    // no payload is recorded by name alone. The match is exact: a count sent as an unsigned type
    // would lose its number here, and the test would fail.
    bool OnMessage(std::string_view m, const std::any& arg) override {
        std::string e(m);
        if (auto* n = std::any_cast<int>(&arg)) e += " " + std::to_string(*n);
        if (auto* mesh = std::any_cast<std::shared_ptr<Mesh>>(&arg)) e += " " + (*mesh)->name;
        got.push_back(e);
        return true;
    }
};

TEST_F(Options, DamagePartsHandsItsMeshesOverInOrderAndCanTakeThemBack) {
    Node* car = Node::Create("Car");
    auto* parts = car->AddComponent<DamageParts>();
    auto* rec = car->AddComponent<DeformRecorder>();
    auto spoiler = std::make_shared<Mesh>();
    spoiler->name = "Spoiler";
    auto bumper = std::make_shared<Mesh>();
    bumper->name = "Bumper";
    parts->AddDamagePart(spoiler);
    parts->AddDamagePart(bumper);
    parts->AddDamagePart(spoiler);  // listed twice
    parts->SetDamageParts();
    // The count goes first, then the meshes in the order added, then the message that ends the
    // set. The repeated spoiler counts again, giving 3 and not 2.
    EXPECT_EQ(rec->got,
              (std::vector<std::string>{"SetDeformMeshesLength 3", "SetDeformMeshes Spoiler",
                                        "SetDeformMeshes Bumper", "SetDeformMeshes Spoiler",
                                        "SetDeformation"}));
    rec->got.clear();
    parts->SetNoDamageParts();
    EXPECT_EQ(rec->got, (std::vector<std::string>{"ResetDeformMeshes", "SetDeformation"}));
}

}  // namespace
}  // namespace vorn
