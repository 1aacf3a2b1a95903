/*
 * Builds a small car in code, with paint, window tint, wheels, spoilers, hoods and a number plate
 * all wired to a CarTuningController, and gives tests a fixture to spawn and inspect it. Spawn()
 * makes a template, instantiates it and hands back the controller. The static readers then look at
 * materials and texts through node paths, so the node names used while building must stay in step
 * with them. ApplyBaseline() and ExpectBaseline() are a pair: one applies a known look, the other
 * checks that the car has returned to it.
 */
#pragma once
// A small car model with every tuning part, built the way the catalogue cars are.
#include <memory>
#include <string>

#include "engine/Node.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "garage/CarNumber.h"
#include "garage/CarPainter.h"
#include "garage/CarTuningController.h"
#include "garage/CustomizableToneRenderer.h"
#include "garage/PaintObject.h"
#include "support/EngineFixture.h"

namespace vorn::testing {

// Tests fill this by position, as in {5, 1, true, false}, so reordering the fields would silently
// change what they ask for.
struct TestCarOptions {
    int bodyColors = 5;
    int wheelColors = 1;
    // When false the car has no CarPainter of its own, and setting a body colour logs an error but
    // still changes the index.
    bool ownPainter = true;
    bool saveInPrefs = true;
};

// The red channel tells the indices apart: index 0 gives 0.1 and index 4 gives 0.5.
inline Color BodyColor(int i) {
    return Color(0.1f * float(i + 1), 0.25f, 0.5f, 1.f);
}
// Here green carries the index, so a rim colour cannot be mistaken for a body colour.
inline Color WheelColorOf(int i) {
    return Color(0.9f, 0.1f * float(i + 1), 0.f, 1.f);
}

// The returned template owns the whole tree; the raw pointers used inside are plain views into it.
inline NodeTemplate MakeCarTemplate(const TestCarOptions& o = {}) {
    auto root = Node::CreateTemplate("Car");
    Node* car = root.get();
    auto* tuning = car->AddComponent<CarTuningController>();

    Node* body = Node::Create("Body", car);
    auto* bodyRenderer = body->AddComponent<MeshRenderer>();
    bodyRenderer->SetSharedMaterial(Material::Create("Vorn/Mask Specular A", "paint"));
    body->AddComponent<PaintObject>();
    if (o.ownPainter) {
        auto* painter = car->AddComponent<CarPainter>();
        painter->useClone = true;
        painter->renderers.emplace_back(bodyRenderer);
    }

    Node* extras = Node::Create("Extras", car);
    auto* extrasRenderer = extras->AddComponent<MeshRenderer>();
    extrasRenderer->SetSharedMaterial(Material::Create("Vorn/Lit", "extras"));
    auto* extrasPainter = extras->AddComponent<CarPainter>();
    extrasPainter->useClone = true;
    extrasPainter->renderers.emplace_back(extrasRenderer);
    // The extras have their own painter, which gets the body colour through this list and not
    // through the car's painter.
    tuning->tuningPainters.emplace_back(extrasPainter);

    auto glass = Material::Create("Vorn/Glass", "glass");
    // The alpha of 0.9 differs from the tones the tests set, so a changed shared material would
    // show.
    glass->SetColor(Color(0.1f, 0.2f, 0.3f, 0.9f));
    Node* windows = Node::Create("Windows", car);
    windows->AddComponent<MeshRenderer>()->SetSharedMaterial(glass);
    windows->AddComponent<CustomizableToneRenderer>();
    tuning->customizeTone = true;
    tuning->toner.useClose = true;
    tuning->toner.material = glass;

    Node* wheels = Node::Create("Wheels", car);
    auto* wheelsPainter = wheels->AddComponent<CarPainter>();
    wheelsPainter->useClone = true;
    // One painter holds the rims of both sets, so a wheel colour also reaches the set that is
    // hidden at the moment.
    for (int set = 0; set < 2; ++set) {
        Node* group = Node::Create("Set" + std::to_string(set), wheels);
        auto* r = group->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(Material::Create("ColorMask/Lit", "rim"));
        wheelsPainter->renderers.emplace_back(r);
        CustomWheel cw;
        cw.wheels.emplace_back(group);
        tuning->customWheels.push_back(cw);
    }
    for (int i = 0; i < 2; ++i) {
        CustomSpoiler sp;
        sp.spoiler = Node::Create("Spoiler" + std::to_string(i), car);
        tuning->customSpoilers.push_back(sp);
        CustomHood hood;
        hood.hood = Node::Create("Hood" + std::to_string(i), car);
        tuning->customHoods.push_back(hood);
    }

    Node* plate = Node::Create("Plate", car);
    auto* number = plate->AddComponent<CarNumber>();
    number->numberText = Node::Create("Text", plate)->AddComponent<Text>();
    number->numberBackground = Node::Create("Image", plate)->AddComponent<Image>();

    tuning->saveInPrefs = o.saveInPrefs;
    // All cars built here share this id and therefore one Prefs key, which is how a second Spawn()
    // picks up what the first car saved.
    tuning->carStateId = "testcar";
    tuning->customizeWheels = tuning->customizeSpoiler = tuning->customizeHood = true;
    tuning->customizeClirrens = tuning->customizeColor = tuning->customizeWheelColor = true;
    tuning->customizeNumber = tuning->customizeDecals = true;
    for (int i = 0; i < o.bodyColors; ++i) {
        ColorState cs;
        cs.color = BodyColor(i);
        tuning->colors.push_back(cs);
    }
    for (int i = 0; i < o.wheelColors; ++i) {
        ColorState cs;
        cs.color = WheelColorOf(i);
        tuning->wheelColors.push_back(cs);
    }
    tuning->wheelsPainter = wheelsPainter;
    // ApplyBaseline() picks a different colour, wheel, spoiler and hood than these defaults, so a
    // reset to the defaults cannot pass for a return to the baseline.
    tuning->defaultColor = 2;
    tuning->defaultWheel = 1;
    tuning->defaultSpoiler = 1;
    tuning->defaultHood = 0;
    return root;
}

class TuningFixture : public EngineFixture {
protected:
    // Replaces the template kept in templ; cars spawned earlier stay usable.
    CarTuningController* Spawn(const TestCarOptions& o = {}) {
        templ = MakeCarTemplate(o);
        Node* car = Node::Instantiate(*templ);
        return car->GetComponent<CarTuningController>();
    }
    static Color Paint(CarTuningController* t) {
        return t->node()->Find("Body")->GetComponent<MeshRenderer>()->sharedMaterial()->GetColor(
            "_MaskColor");
    }
    // The tone is the alpha of this colour; the other channels belong to the glass.
    static Color Tint(CarTuningController* t) {
        return t->node()->Find("Windows")->GetComponent<MeshRenderer>()->sharedMaterial()->color();
    }
    static std::string PlateText(CarTuningController* t) {
        return t->node()->Find("Plate/Text")->GetComponent<Text>()->text;
    }
    // Puts a known look in place and makes it the last applied one.
    static void ApplyBaseline(CarTuningController* t) {
        t->SetCarColor(1);
        t->SetNumber("BASE");
        t->SetWheelColor(0);
        t->SetTone(0.75f);
        t->SetWheelIndex(0);
        t->SetSpoiler(0);
        t->SetHood(1);
        t->SetWheelsClirrens(0.25f);
        // Makes this look the one that Reset() and a rejected state return to, and stores it when
        // saving is on.
        t->Apply();
    }
    // Compares the controller's fields with what the car shows. Wheel set, spoiler, hood and ride
    // height are not covered, so a test that needs them checks them itself.
    static void ExpectBaseline(CarTuningController* t) {
        EXPECT_EQ(t->ColorIndex, 1);
        EXPECT_EQ(t->Number, "BASE");
        EXPECT_EQ(t->WheelColor, 0);
        EXPECT_FLOAT_EQ(t->ToneValue, 0.75f);
        EXPECT_EQ(Paint(t), BodyColor(1));
        EXPECT_FLOAT_EQ(Tint(t).a, 0.75f);
        EXPECT_EQ(PlateText(t), "BASE");
    }

    NodeTemplate templ;
};

}  // namespace vorn::testing
