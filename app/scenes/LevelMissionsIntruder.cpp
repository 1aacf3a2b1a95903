

#include "app/SceneKit.h"
#include "app/scenes/LevelMissionsKit.h"
#include "core/BackButton.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "missions/BillboardObject.h"
#include "missions/FollowNode.h"
#include "missions/IntruderPullOver.h"
#include "missions/StopIntruderMission.h"
#include "missions/TriggeredObject.h"
#include "platform/vehicle/AiDriver.h"
#include "ui/FocusOnShow.h"

namespace vorn::mission_setup {

void BuildIntruder(Node* places, Node* missions, Node* ui, Built& out) {
    Node* from = places->Find("Intruder");
    if (!from) {
        Log::Error("Missions: intruder left out, the town has no \"Intruder\" place");
        return;
    }
    auto cars = OtherCars();
    if (cars.empty()) {
        Log::Error("Missions: intruder left out, the catalogue has no car for the intruder");
        return;
    }
    Node* root = Node::Create("IntruderMission", missions);
    root->tag = "IntruderMission";
    root->SetActive(false);  // wakes up once wired, so it records the intruder's start
    // The intruder waits a little up the street from the marker.
    const Vec3 at = from->position() + from->forward() * 28.f + Vec3(0.f, 0.4f, 0.f);
    AiDriver* thief =
        AiCar(missions, *cars[cars.size() > 4 ? 4 : 0], "Intruder", at, from->rotation(), 99u);
    if (!thief) {
        Log::Error("Missions: intruder left out, its car could not be made");
        Node::Destroy(root);
        return;
    }
    // Quicker than the town's traffic, which it passes where it can: caught only by a chase.
    thief->targetSpeed = 58.f;
    thief->overtakes = true;
    thief->fleeTarget = true;
    Node* start = Marker(root, "IntruderStart", from->position(), from->rotation(), kIntruderColor,
                         Vec3(8.f, 4.f, 10.f));
    Node* arrow = Arrow(root, "IntruderArrow", kIntruderColor);
    arrow->GetComponentInChildren<BillboardObject>(true)->lookTransform =
        Handle<Node>(thief->node());

    Node* dialog = StartDialog(ui, "IntruderDialog", "Stop the intruder",
                               "Tail the fleeing car closely or ram it until it pulls over, "
                               "then stay within 50 m of it for 5 seconds.",
                               root, "RestartMission", "Chase");
    start->AddComponent<TriggeredObject>()->triggeredObjects = {Handle<Node>(dialog)};

    Text* clock = nullptr;
    Node* hud = Hud(ui, "IntruderHud", "Stop the intruder", &clock, 150.f);
    Node* bar = kit::MakeRect(hud, "Capture", Vec2(0.5f, 0.f), Vec2(0.f, 14.f), Vec2(300.f, 22.f));
    bar->AddComponent<Image>()->color = kit::kRaised;
    Image* fill =
        kit::MakeImage(bar, "Fill", Vec2(0.f, 0.5f), Vec2(0.f), Vec2(300.f, 22.f), kit::kAccent);
    // Light and bold: as the fill shrinks the number stands on the bar's dark part.
    Text* captureLeft = kit::MakeText(bar, "Seconds", "", Vec2(0.5f), Vec2(0.f), Vec2(300.f, 22.f),
                                      18, kit::kPaper);
    captureLeft->fontStyle = FontStyle::Bold;
    bar->SetActive(false);
    Node* finish = kit::MakeModal(ui, "IntruderResult");
    Node* panel = kit::MakePanel(finish, "Panel", Vec2(0.5f), Vec2(0.f), Vec2(600.f, 320.f));
    Text* ok = Title(panel, "Intruder stopped!", -46.f, 36);
    ok->color = kGoalColor;
    Text* bad = Title(panel, "The intruder got away", -46.f, 36);
    bad->color = kit::kDanger;
    Text* left =
        kit::MakeText(panel, "TimeLeft", "", Vec2(0.5f), Vec2(0.f, 20.f), Vec2(540.f, 50.f), 26);
    kit::MakeText(panel, "Label", "left on the clock", Vec2(0.5f), Vec2(0.f, -20.f),
                  Vec2(540.f, 30.f), 20, kit::kMuted);
    Button* close = kit::MakeButton(panel, "BtnOk", "OK", Vec2(0.5f, 0.f), Vec2(0.f, 34.f),
                                    Vec2(220.f, 64.f), kit::ButtonStyle::Primary);
    kit::Bind(close, root, "SetMissionActive", false);
    finish->AddComponent<BackButton>()->button = Handle<Button>(close);
    finish->AddComponent<FocusOnShow>()->firstSelected = Handle<Node>(close->node());

    auto* m = root->AddComponent<StopIntruderMission>();
    m->missionName = "Stop the intruder";
    m->intruder = Handle<AiDriver>(thief);
    // A braked car on its springs never reads quite 0 km/h.
    m->speedTreshold = 0.5f;
    m->timerText = Handle<Text>(clock);
    m->defaultTimerColor = kit::kPaper;
    m->warningTimerColor = kit::kDanger;
    m->objctivesGUI = Handle<Node>(hud);
    m->finishGUI = Handle<Node>(finish);
    m->successGUI = Handle<Node>(ok->node());
    m->failureGUI = Handle<Node>(bad->node());
    m->finalTimeText = Handle<Text>(left);
    m->progressBar = Handle<Node>(bar);
    m->progress = Handle<RectTransform>(fill->node()->GetComponent<RectTransform>());
    m->progressText = Handle<Text>(captureLeft);
    m->objectsToActivate = {Handle<Node>(arrow), Handle<Node>(finish)};
    m->objectToDisable = {Handle<Node>(start)};
    fill->node()->GetComponent<RectTransform>()->pivot = Vec2(0.f, 0.5f);
    m->defaultProgress = Vec2(300.f, 22.f);
    hud->SetActive(false);
    finish->SetActive(false);
    auto* pullOver = thief->node()->AddComponent<IntruderPullOver>();
    pullOver->mission = Handle<StopIntruderMission>(m);
    // Tailed closely through the streets for a while, not just followed at a distance.
    pullOver->pullOverDistance = 20.f;
    pullOver->pullOverSeconds = 6.f;
    Node* ahead = Node::Create("IntruderChasePoint", missions);
    auto* follow = ahead->AddComponent<FollowNode>();
    follow->target = Handle<Node>(thief->node());
    follow->offset = Vec3(0.f, 0.f, 40.f);
    follow->offsetAlongTarget = true;
    out.intruderChasePoint = Handle<Node>(ahead);
    root->SetActive(true);
    out.intruder = Handle<StopIntruderMission>(m);
    out.intruderStart = Handle<Node>(start);
}

}  // namespace vorn::mission_setup
