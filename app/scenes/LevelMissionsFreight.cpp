#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/SceneKit.h"
#include "app/scenes/LevelMissionsKit.h"
#include "driving/GameController3.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "missions/FreightMissionController.h"
#include "missions/TriggerEvents.h"
#include "missions/TriggeredObject.h"

namespace vorn::mission_setup {

void BuildFreight(Node* places, Node* missions, Node* ui, GameController3* level, Built& out) {
    Node* from = places->Find("Freight");
    Node* to = places->Find("FreightDestination");
    if (!from || !to) {
        Log::Error("Missions: freight left out, the town has no \"{}\" place",
                   from ? "FreightDestination" : "Freight");
        return;
    }
    Node* root = Node::Create("FreightMission", missions);
    root->tag = "FreightMission";  // scripts reach it: send FreightMission OnMissionFail
    auto* m = root->AddComponent<FreightMissionController>();
    m->gameController = Handle<GameController3>(level);
    m->warningTimerColor = kit::kDanger;
    m->defaultTimerColor = kit::kPaper;
    // The clock suits the route: a minute, or more where the lanes take the long way round
    // (one-way streets), at a brisk 38 km/h on average.
    std::vector<Vec3> road;
    AppendRoute(road, from->position(), from->forward(), to->position(), to->forward());
    float metres = 0.f;
    for (size_t i = 1; i < road.size(); ++i) metres += glm::length(road[i] - road[i - 1]);
    m->missionTime = std::max(60.f, std::ceil(metres / 10.5f / 10.f) * 10.f);
    Log::Debug("Missions: freight route {:.0f} m, {:.0f} s", metres, m->missionTime);
    Node* start = Marker(root, "FreightStart", from->position(), from->rotation(), kFreightColor,
                         Vec3(8.f, 4.f, 10.f));
    Node* goal = Marker(root, "FreightDestination", to->position(), to->rotation(), kGoalColor,
                        Vec3(10.f, 4.f, 12.f));
    PlayerEvents(goal)->enter.AddPersistentListener(root, "OnMissionSuccess");
    Node* arrow = Arrow(root, "FreightArrow", kFreightColor);

    Node* dialog = StartDialog(
        ui, "FreightDialog", "Freight",
        fmt::format("Take the load across town to the green marker. You have {:.0f} seconds.",
                    m->missionTime),
        root, "OnMissionStart");
    start->AddComponent<TriggeredObject>()->triggeredObjects = {Handle<Node>(dialog)};
    Text* timer = nullptr;
    Node* hud = Hud(ui, "FreightHud", "Deliver the freight", &timer);
    Node* hint = Hint(ui, "FreightHint", "Follow the arrow to the green marker");
    Node* win =
        ResultPanel(ui, "FreightSuccess", "Delivered!", "Right on time. Your tank is full again.",
                    kGoalColor, root, "OnMakeMissionInactive", nullptr);
    Node* lose =
        ResultPanel(ui, "FreightFail", "Too late", "The clock ran out before the freight arrived.",
                    kit::kDanger, root, "OnMakeMissionInactive", nullptr);
    // The hint fades in whenever the delivery is accepted.
    if (Node* b = dialog->Find("BtnStart"))
        b->GetComponent<Button>()->onClick.AddListener([h = Handle<Node>(hint)] {
            if (Node* n = h.Get()) n->SetActive(true);
        });

    m->timerText = Handle<Text>(timer);
    m->targetIndicator = Handle<Node>(arrow);
    m->startTrigger = Handle<Node>(start);
    m->endTrigger = Handle<Node>(goal);
    m->missionUI = Handle<Node>(hud);
    m->successUI = Handle<Node>(win);
    m->failUI = Handle<Node>(lose);
    out.freight = Handle<FreightMissionController>(m);
    out.freightStart = Handle<Node>(start);
}

}  // namespace vorn::mission_setup
