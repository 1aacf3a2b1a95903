#include "app/scenes/LevelMissions.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/SceneKit.h"
#include "app/Trace.h"
#include "app/scenes/LevelMissionsKit.h"
#include "core/Constants.h"
#include "core/RoutineHost.h"
#include "driving/GameController3.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ui/Text.h"
#include "missions/MissionDirector.h"

namespace vorn {
namespace {

using namespace mission_setup;

std::string TimeLeftText(float seconds) {
    // A negative time means there is no clock to show: 12.34 becomes "12.3", 0 becomes "0.0" and
    // -1 becomes "-".
    return seconds >= 0.f ? fmt::format("{:.1f}", seconds) : std::string("-");
}

}  // namespace

void AddLevelMissions(Node* town, Node* canvas, GameController3* level) {
    Node* places = kit::FindBelow(town, "MissionPlaces");
    if (!places) {
        Log::Error("Missions: the town has no \"MissionPlaces\"; the level has no missions");
        return;
    }
    Node* main = level ? level->node() : Node::FindWithTag(Constants::MAIN_TAG);
    // Timed returns run here while a mission's own node is off.
    Node* missions = Node::Create("Missions");
    missions->tag = "Missions";  // scripts reach it: send Missions StartMission escort
    missions->AddComponent<RoutineHost>();
    Node* ui = canvas ? kit::MakeFill(canvas, "MissionsCanvas") : nullptr;
    if (!ui) {
        Log::Error("Missions: no canvas for the missions' panels; the level has no missions");
        return;
    }
    Built built;
    BuildFreight(places, missions, ui, level, built);
    BuildEscort(places, missions, ui, level, built);
    BuildIntruder(places, missions, ui, built);
    if (main)
        BuildRace(places, missions, ui, main, built);
    else
        Log::Error("Missions: race left out, the level has no main object (tagged \"MAIN\")");

    auto* director = missions->AddComponent<MissionDirector>();
    director->panels = Handle<Node>(ui);
    director->freight = built.freight;
    director->escort = built.escort;
    director->intruder = built.intruder;
    director->race = built.race;
    director->freightStart = built.freightStart;
    director->escortStart = built.escortStart;
    director->intruderStart = built.intruderStart;
    director->intruderChasePoint = built.intruderChasePoint;

    Handle<MissionDirector> d(director);
    Trace::AddField("mission", [d] { return d ? d->ReportedName() : std::string("none"); });
    Trace::AddField("state", [d] {
        return d ? MissionStateName(d->StateOf(d->ReportedName())) : std::string("idle");
    });
    Trace::AddField("time_left", [d] {
        return d ? TimeLeftText(d->TimeLeftOf(d->ReportedName())) : std::string("-");
    });
}

}  // namespace vorn
