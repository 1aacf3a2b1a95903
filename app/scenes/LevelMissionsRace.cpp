#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/SceneKit.h"
#include "app/scenes/LevelMissionsKit.h"
#include "content/art/InterfaceArt.h"
#include "core/BackButton.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/physics/Layers.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "missions/Checkpoint.h"
#include "missions/Checkpoints.h"
#include "missions/CpController.h"
#include "missions/RaceController.h"
#include "missions/RaceInfo.h"
#include "missions/RaceInfoHolder.h"
#include "platform/vehicle/AiDriver.h"
#include "ui/ExpandingMessages.h"
#include "ui/FloatingMessages.h"
#include "ui/FocusOnShow.h"

namespace vorn::mission_setup {

void BuildRace(Node* places, Node* missions, Node* ui, Node* main, Built& out) {
    Node* entrancePlace = places->Find("RaceEntrance_1");
    Node* gates = places->Find("RaceCheckpoints_1");
    if (!entrancePlace || !gates) {
        Log::Error("Missions: race left out, the town has no \"{}\"",
                   entrancePlace ? "RaceCheckpoints_1" : "RaceEntrance_1");
        return;
    }
    auto cars = OtherCars();
    const Vec3 e = entrancePlace->position();
    // The race runs from the entrance towards the first gate, whichever way the entrance's own
    // lane runs.
    Vec3 f = entrancePlace->forward();
    if (gates->childCount() > 0) {
        Vec3 d = gates->GetChild(0)->position() - e;
        d.y = 0.f;
        if (glm::length(d) > 1.f) f = glm::normalize(d);
    }
    const Quat facing = Facing(f);

    Node* root = Node::Create("Races", missions);
    Node* entrance = Marker(root, "RaceEntrance_1", e, facing, kRaceColor, Vec3(10.f, 4.f, 10.f));
    auto* info = entrance->AddComponent<RaceInfo>();
    info->raceName = "Ring Road";
    // One lap of the ring is some 2.4 km: two minutes of racing through the town's traffic.
    info->laps = 1;

    // The chain: the town's gates round the ring, then the finish line at the entrance.
    Node* tracks = Node::Create("RaceTracks", root);
    auto* cp = tracks->AddComponent<CpController>();
    Node* layout = Node::Create("Layout_1", tracks);
    Node* chainNode = Node::Create("Checkpoints", layout);
    auto* chain = chainNode->AddComponent<Checkpoints>();
    chain->main = Handle<Node>(main);
    // Each gate faces the way the race runs through it (from the gate before towards the one
    // after), whichever lane the town's marker stands on; the finish line closes the lap.
    std::vector<Vec3> at;
    for (int i = 0; i < gates->childCount(); ++i) at.push_back(gates->GetChild(i)->position());
    at.push_back(e + f * 6.f);
    const size_t n = at.size();
    std::vector<Vec3> along(n);
    for (size_t i = 0; i < n; ++i) {
        Vec3 d = at[(i + 1) % n] - at[(i + n - 1) % n];
        d.y = 0.f;
        along[i] = glm::length(d) > 1e-3f ? glm::normalize(d) : f;
    }
    along[n - 1] = f;
    for (size_t i = 0; i < n; ++i)
        chain->checkpoints.emplace_back(
            Gate(chainNode, i + 1 == n ? std::string("Finish") : fmt::format("Gate_{}", i + 1),
                 at[i], Facing(along[i]), 14.f));
    cp->levels = {Handle<Node>(layout)};
    layout->SetActive(false);

    // The line everyone drives: one closed loop along the lanes through every gate, each leg
    // joined on the lane running the race's way. It begins on the lane behind the finish, so
    // the grid stands on the race's own lane.
    std::vector<Vec3> line;
    for (size_t i = 0; i < n; ++i)
        AppendRoute(line, i == 0 ? at[n - 1] : line.back(), along[(i + n - 1) % n], at[i],
                    along[i]);
    if (line.size() > 1 && glm::length(line.back() - line.front()) < 0.5f) line.pop_back();

    // The grid in single file behind the finish along the line, the player on pole.
    std::vector<Vec3> back(line.rbegin(), line.rend());
    back.insert(back.begin(), line.front());
    std::vector<Handle<Node>> grid;
    Vec3 slots[4];
    for (size_t i = 0; i < std::size(slots); ++i) {
        Vec3 fwd;
        slots[i] = AlongLine(back, 10.f + 11.f * float(i), &fwd);
        Node* s = Node::Create(fmt::format("Grid_{}", i + 1), root);
        s->SetPosition(slots[i] + Vec3(0.f, 0.4f, 0.f));
        s->SetRotation(Facing(-fwd));
        grid.emplace_back(s);
    }
    info->spawnPoint = grid.front();
    // Turned to begin at the pole, so a driver that follows it round never doubles back.
    size_t nearest = 0;
    for (size_t i = 0; i < line.size(); ++i)
        if (glm::length(line[i] - slots[0]) < glm::length(line[nearest] - slots[0])) nearest = i;
    std::rotate(line.begin(), line.begin() + long(nearest), line.end());

    auto* race = main->AddComponent<RaceController>();
    race->entrances = {Handle<RaceInfo>(info)};
    race->tracks = Handle<CpController>(cp);
    race->racingLines = {line};
    race->grid = grid;
    race->opponentNames = {"Mara", "Oskar", "Lene"};
    // Race pace, each a little quicker than the one before; the bends hold them down.
    const float speeds[] = {112.f, 120.f, 128.f};
    for (int i = 0; i < 3 && !cars.empty(); ++i) {
        AiDriver* d =
            AiCar(root, *cars[size_t(i + 1) % cars.size()], fmt::format("Racer_{}", i + 1),
                  slots[i + 1], grid[size_t(i + 1)]->rotation(), 31u + uint32_t(i));
        if (!d) continue;
        d->targetSpeed = speeds[i];
        d->tuning.lateralAccel = 7.f;  // racing through the ring's bends, not cruising
        // Racers do not brake for one another: two cars each waiting for the other would stand
        // for good; a bump is part of racing and a car that is stuck gets itself out. They do
        // brake for the player (who may have stopped past the line) and pass a slow one, as
        // they pass the town's traffic on the ring.
        d->obstacleMask &= ~(1u << Layers::Car);
        d->overtakes = true;
        d->overtakeLayers = Layers::Mask(Layers::Traffic) | Layers::Mask(Layers::Player);
        race->opponents.emplace_back(d);
    }
    if (race->opponents.size() < 3)
        Log::Warning("Missions: the race has {} opponents instead of 3", race->opponents.size());

    Node* dialog =
        kit::MakePanel(ui, "RaceDialog", Vec2(0.5f, 0.f), Vec2(0.f, 240.f), Vec2(600.f, 270.f));
    Text* name = Title(dialog, "Race", -36.f);
    Text* laps = kit::MakeText(dialog, "Laps", "", Vec2(0.5f, 1.f), Vec2(-120.f, -86.f),
                               Vec2(120.f, 40.f), 30, kit::kAccent);
    laps->fontStyle = FontStyle::Bold;
    kit::MakeText(dialog, "LapsLabel", info->laps == 1 ? "lap" : "laps", Vec2(0.5f, 1.f),
                  Vec2(-40.f, -86.f), Vec2(80.f, 40.f), 22, kit::kMuted);
    Text* best = kit::MakeText(dialog, "Best", "", Vec2(0.5f, 1.f), Vec2(130.f, -86.f),
                               Vec2(260.f, 40.f), 22, kit::kMuted);
    // Short enough for one line of the panel.
    kit::MakeText(dialog, "Message", "Three town drivers against you on the ring road.",
                  Vec2(0.5f, 1.f), Vec2(0.f, -134.f), Vec2(540.f, 40.f), 20, kit::kMuted);
    Button* go =
        kit::MakeButton(dialog, "BtnStartRace", "Race", Vec2(0.5f, 0.f), Vec2(-120.f, 30.f),
                        Vec2(220.f, 60.f), kit::ButtonStyle::Primary, art::InterfaceArt::ICON_FLAG);
    kit::Bind(go, main, "OnBtnStartRace");
    Button* later = kit::MakeButton(dialog, "BtnLater", "Not now", Vec2(0.5f, 0.f),
                                    Vec2(120.f, 30.f), Vec2(200.f, 60.f));
    later->onClick.AddListener([p = Handle<Node>(dialog)] {
        if (Node* n = p.Get()) n->SetActive(false);
    });
    dialog->AddComponent<BackButton>()->button = Handle<Button>(later);
    dialog->AddComponent<FocusOnShow>()->firstSelected = Handle<Node>(go->node());
    auto* holder = dialog->AddComponent<RaceInfoHolder>();
    holder->raceNameText = Handle<Text>(name);
    holder->lapsText = Handle<Text>(laps);
    // The best time comes from the save store each time the panel opens.
    info->onRaceEnter.AddListener([b = Handle<Text>(best)](RaceInfo* i) {
        if (Text* t = b.Get(); t && i) {
            const float s = RaceController::BestTime(*i);
            t->text = s > 0.f ? "Best " + RaceTimeText(s) : std::string("No best time yet");
        }
    });
    dialog->SetActive(false);

    // Top right like the missions' panels, clear of the rear-view mirror and of the messages
    // that rise from the middle of the screen.
    Node* hud =
        kit::MakePanel(ui, "RaceHud", Vec2(1.f, 1.f), Vec2(-16.f, -175.f), Vec2(450.f, 96.f));
    auto column = [&](const char* label, float x, Text** value) {
        kit::MakeText(hud, fmt::format("{}Label", label), label, Vec2(0.5f, 1.f), Vec2(x, -20.f),
                      Vec2(140.f, 26.f), 18, kit::kMuted);
        *value =
            kit::MakeText(hud, label, "", Vec2(0.5f, 1.f), Vec2(x, -60.f), Vec2(140.f, 44.f), 34);
        (*value)->fontStyle = FontStyle::Bold;
    };
    Text *lapT = nullptr, *posT = nullptr, *timeT = nullptr;
    column("Lap", -145.f, &lapT);
    column("Position", 0.f, &posT);
    column("Time", 145.f, &timeT);
    hud->SetActive(false);

    Node* messages =
        kit::MakeRect(ui, "RaceMessages", Vec2(0.5f), Vec2(0.f, 60.f), Vec2(10.f, 10.f));
    Text* count = kit::MakeText(messages, "Countdown", "", Vec2(0.5f), Vec2(0.f),
                                Vec2(300.f, 160.f), 120, kit::kAccent);
    count->fontStyle = FontStyle::Bold;
    auto* grow = count->node()->AddComponent<ExpandingMessages>();
    grow->speed = 0.5f;
    grow->lifeTime = 0.95f;
    grow->color = kit::kAccent;
    count->node()->SetActive(false);
    Text* note = kit::MakeText(messages, "Note", "", Vec2(0.5f), Vec2(0.f), Vec2(500.f, 50.f), 30);
    note->fontStyle = FontStyle::Bold;
    auto* rise = note->node()->AddComponent<FloatingMessages>();
    rise->speed = 60.f;
    rise->lifeTime = 1.2f;
    note->node()->SetActive(false);

    Node* result = kit::MakeModal(ui, "RaceResult");
    Node* panel = kit::MakePanel(result, "Panel", Vec2(0.5f), Vec2(0.f), Vec2(640.f, 420.f));
    Text* title = Title(panel, "", -46.f, 36);
    // The standings in three columns of one row per driver.
    auto standings = [&](const char* label, float x, float width, TextAnchor align) {
        Text* t = kit::MakeText(panel, label, "", Vec2(0.5f, 1.f), Vec2(x, -118.f),
                                Vec2(width, 150.f), 24);
        t->alignment = align;
        return t;
    };
    Text* placeColumn = standings("Places", -160.f, 100.f, TextAnchor::UpperLeft);
    Text* nameColumn = standings("Names", -10.f, 200.f, TextAnchor::UpperLeft);
    Text* timeColumn = standings("Times", 160.f, 140.f, TextAnchor::UpperRight);
    Text* bestLine = kit::MakeText(panel, "Best", "", Vec2(0.5f, 0.f), Vec2(0.f, 110.f),
                                   Vec2(560.f, 36.f), 22, kit::kAccent);
    Button* again =
        kit::MakeButton(panel, "BtnRaceAgain", "Race again", Vec2(0.5f, 0.f), Vec2(-140.f, 30.f),
                        Vec2(264.f, 64.f), kit::ButtonStyle::Primary, art::InterfaceArt::ICON_FLAG);
    kit::Bind(again, main, "OnBtnRestartRace");
    Button* ride = kit::MakeButton(panel, "BtnFreeRide", "Free ride", Vec2(0.5f, 0.f),
                                   Vec2(140.f, 30.f), Vec2(264.f, 64.f),
                                   kit::ButtonStyle::Secondary, art::InterfaceArt::ICON_FREE_RIDE);
    kit::Bind(ride, main, "OnBtnFreeRide");
    result->AddComponent<BackButton>()->button = Handle<Button>(ride);
    result->AddComponent<FocusOnShow>()->firstSelected = Handle<Node>(again->node());
    result->SetActive(false);

    race->entranceUI = Handle<Node>(dialog);
    race->hudUI = Handle<Node>(hud);
    race->lapText = Handle<Text>(lapT);
    race->positionText = Handle<Text>(posT);
    race->timeText = Handle<Text>(timeT);
    race->resultUI = Handle<Node>(result);
    race->resultTitle = Handle<Text>(title);
    race->resultTable = Handle<Text>(placeColumn);
    race->resultNames = Handle<Text>(nameColumn);
    race->resultTimes = Handle<Text>(timeColumn);
    race->bestTimeText = Handle<Text>(bestLine);
    race->countdownTemplate = Handle<Node>(count->node());
    race->floatingTemplate = Handle<Node>(note->node());
    race->messageParent = Handle<Node>(messages);
    out.race = Handle<RaceController>(race);
}

}  // namespace vorn::mission_setup
