#include "missions/RaceController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/PlayerCar.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "missions/Checkpoints.h"
#include "missions/CpController.h"
#include "missions/RaceInfo.h"
#include "missions/RaceInfoHolder.h"
#include "platform/vehicle/AiDriver.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {

std::string RaceTimeText(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.f) return "-";
    // Rounded to tenths first, so 59.96 reads 1:00.0 rather than 0:60.0.
    const long tenths = std::lround(double(seconds) * 10.0);
    // 125.3 s is 1253 tenths: 1253 / 600 = 2 minutes, 125 % 60 = 5 seconds and 3 tenths, so
    // "2:05.3".
    return fmt::format("{}:{:02}.{}", tenths / 600, (tenths / 10) % 60, tenths % 10);
}

std::string PlaceText(int place) {
    const int mod100 = place % 100;
    const char* suffix = "th";
    // 11 to 13 keep "th" in every hundred: 112 gives "112th", while 21 gives "21st".
    if (mod100 < 11 || mod100 > 13) {
        if (place % 10 == 1) suffix = "st";
        if (place % 10 == 2) suffix = "nd";
        if (place % 10 == 3) suffix = "rd";
    }
    return fmt::format("{}{}", place, suffix);
}

void SortStandings(std::vector<RaceStanding>& s) {
    // The sort is stable, so full ties keep their input order; Standings adds the player first,
    // which gives the player the better place. Distance matters only between equal gate counts: a
    // car with 7 gates leads one with 6, however far it is from its eighth.
    std::stable_sort(s.begin(), s.end(), [](const RaceStanding& a, const RaceStanding& b) {
        if (a.finished != b.finished) return a.finished;
        if (a.finished) return a.time < b.time;
        if (a.gates != b.gates) return a.gates > b.gates;
        return a.toNextGate < b.toNextGate;
    });
}

namespace {

void Place(Node* car, Node* slot) {
    if (!car || !slot) return;
    if (auto* body = car->GetComponent<Rigidbody>())
        body->Teleport(slot->position(), slot->rotation());
    else {
        car->SetPosition(slot->position());
        car->SetRotation(slot->rotation());
    }
}

void Hold(VehicleController* vc) {
    if (!vc) return;
    vc->throttleInput = 0.f;
    vc->steerInput = 0.f;
    vc->handbrakeInput = 1.f;  // the handbrake: a held brake at a standstill may select reverse
}

// Throttle and steering stay as they are, for whoever drives the car to set next.
void Release(VehicleController* vc) {
    if (!vc) return;
    vc->handbrakeInput = 0.f;
    vc->brakeInput = 0.f;
}

}  // namespace

void RaceController::Start() {
    // The listeners hold a handle instead of a bare pointer, so an entrance event that comes after
    // this controller is gone does nothing.
    Handle<RaceController> self(this);
    for (auto& h : entrances)
        if (RaceInfo* info = h.Get()) {
            info->onRaceEnter.AddListener([self](RaceInfo* i) {
                if (RaceController* r = self.Get()) r->ShowEntrance(i);
            });
            info->onRaceExit.AddListener([self](RaceInfo* i) {
                if (RaceController* r = self.Get()) r->HideEntrance(i);
            });
        }
    ShowNode(entranceUI, false);
    ShowNode(hudUI, false);
    ShowNode(resultUI, false);
    ParkOpponents(false);
}

void RaceController::ShowEntrance(RaceInfo* info) {
    // A race under way must not be covered by the entrance panel, nor have the choice behind the
    // start button changed.
    if (current == Phase::Countdown || current == Phase::Racing) return;
    for (size_t i = 0; i < entrances.size(); ++i)
        if (entrances[i].Get() == info) shownEntrance = int(i);
    if (Node* ui = entranceUI.Get()) {
        if (auto* holder = ui->GetComponent<RaceInfoHolder>()) holder->SetRaceInfo(info);
        ui->SetActive(true);
    }
}

void RaceController::HideEntrance(RaceInfo*) {
    // shownEntrance is kept, so the start button still means the entrance shown last.
    ShowNode(entranceUI, false);
}

RaceInfo* RaceController::Entrance() const {
    if (raceIndex < 0 || raceIndex >= int(entrances.size())) return nullptr;
    return entrances[size_t(raceIndex)].Get();
}

// Looked up through the tracks on each call, so it follows the chain the tracks refer to at that
// moment.
Checkpoints* RaceController::Chain() const {
    CpController* cp = tracks.Get();
    Node* n = cp ? cp->checkpoints.Get() : nullptr;
    return n ? n->GetComponent<Checkpoints>() : nullptr;
}

int RaceController::GateCount() const {
    return int(gatePositions.size());
}

// Takes the gates passed over all laps and gives the position of the next one. With 5 gates, 7
// passed means index 2, the third gate of the second lap. The empty check also keeps the remainder
// from dividing by zero.
Vec3 RaceController::GatePosition(int gates) const {
    if (gatePositions.empty()) return Vec3(0.f);
    return gatePositions[size_t(gates % GateCount())];
}

bool RaceController::StartRace(int index) {
    if (index < 0 || index >= int(entrances.size()) || !entrances[size_t(index)]) {
        Log::Error("RaceController: there is no race entrance {}", index);
        return false;
    }
    RaceInfo* info = entrances[size_t(index)].Get();
    if (info->laps < 1) {
        Log::Error("Race \"{}\" refused: {} laps; a race needs at least one", info->raceName,
                   info->laps);
        return false;
    }
    CpController* cp = tracks.Get();
    if (!cp || !cp->SetLevel(index)) {
        Log::Error("Race \"{}\" refused: it has no checkpoint layout", info->raceName);
        return false;
    }
    Checkpoints* chain = Chain();
    const int gates = chain ? int(chain->checkpoints.size()) : 0;
    if (gates < 2) {
        Log::Error("Race \"{}\" refused: its checkpoint chain has {} gate(s); it needs two or more",
                   info->raceName, gates);
        for (auto& h : cp->levels) ShowNode(h, false);
        return false;
    }
    raceIndex = index;
    totalLaps = info->laps;
    gatePositions.clear();
    for (auto& g : chain->checkpoints) gatePositions.push_back(g ? g->position() : Vec3(0.f));
    if (!chain->main) chain->main = Handle<Node>(node());
    chain->ResetCheckpoints();

    lapsDone = 0;
    playerGates = 0;
    elapsed = 0.f;
    lapStart = 0.f;
    firstRivalFinish = -1.f;
    lapTimes.clear();
    finalStandings.clear();
    rivals.assign(opponents.size(), Rival{});
    rivalsRacing = false;
    playerTime = 0.f;
    success = false;
    current = Phase::Countdown;
    countdownLeft = countdownSeconds;
    countdownShown = 0;

    ShowNode(entranceUI, false);
    ShowNode(resultUI, false);
    ShowNode(hudUI, true);
    PlaceCars();
    Log::Info("Mission {}: \"{}\" starts, {} laps of {} gates, {} opponents", missionId,
              info->raceName, totalLaps, gates, opponents.size());
    return true;
}

void RaceController::OnBtnStartRace() {
    // Before any entrance has been shown, the first race is started.
    StartRace(shownEntrance >= 0 ? shownEntrance : 0);
}

void RaceController::OnBtnRestartRace() {
    StartRace(raceIndex >= 0 ? raceIndex : 0);
}

void RaceController::OnBtnFreeRide() {
    current = Phase::Idle;
    rivalsRacing = false;
    ShowNode(resultUI, false);
    ShowNode(hudUI, false);
    if (CpController* cp = tracks.Get())
        for (auto& h : cp->levels) ShowNode(h, false);
    ParkOpponents(false);
    if (Node* car = FindPlayerCar())
        if (auto* vc = car->GetComponent<VehicleController>()) vc->canControl = true;
}

// Used both to hide the opponents outside a race and to line them up held but visible before one;
// either way they stop driving first.
void RaceController::ParkOpponents(bool visible) {
    for (size_t i = 0; i < opponents.size(); ++i) {
        AiDriver* d = opponents[i].Get();
        if (!d) continue;
        d->driving = false;
        Hold(d->GetComponent<VehicleController>());
        d->node()->SetActive(visible);
    }
}

void RaceController::PlaceCars() {
    Node* player = FindPlayerCar();
    if (!grid.empty()) Place(player, grid[0].Get());
    if (auto* vc = player ? player->GetComponent<VehicleController>() : nullptr) {
        vc->canControl = false;  // held on the line until the lights go green
        Hold(vc);
    }
    // The autopilot is a computer driver too: it waits for the start like the others.
    if (auto* d = player ? player->GetComponent<AiDriver>() : nullptr; d && d->driving) {
        d->driving = false;
        playerDriverHeld = true;
    }
    ParkOpponents(true);
    for (size_t i = 0; i < opponents.size(); ++i)
        if (AiDriver* d = opponents[i].Get(); d && i + 1 < grid.size())
            Place(d->node(), grid[i + 1].Get());
}

void RaceController::Go() {
    current = Phase::Racing;
    elapsed = 0.f;
    lapStart = 0.f;
    Message(countdownTemplate, "GO!");
    if (Node* player = FindPlayerCar())
        if (auto* vc = player->GetComponent<VehicleController>()) {
            vc->canControl = true;
            Release(vc);
        }
    if (playerDriverHeld) {
        playerDriverHeld = false;
        if (Node* player = FindPlayerCar())
            if (auto* d = player->GetComponent<AiDriver>()) {
                d->ResetDriver();
                d->driving = true;
            }
    }
    const std::vector<Vec3>* line = CurrentLine();
    for (auto& h : opponents)
        if (AiDriver* d = h.Get()) {
            if (line) d->path = *line;
            d->loop = true;
            d->ResetDriver();
            d->driving = true;
            Release(d->GetComponent<VehicleController>());
        }
}

void RaceController::AdvanceRivals() {
    const int needed = GateCount() * totalLaps;
    for (size_t i = 0; i < rivals.size() && i < opponents.size(); ++i) {
        Rival& r = rivals[i];
        AiDriver* d = opponents[i].Get();
        if (r.finished || !d) continue;
        if (glm::length(GatePosition(r.gates) - d->node()->position()) >= gateRadius) continue;
        ++r.gates;
        if (r.gates % GateCount() == 0)
            Log::Info("Mission {}: {} lap {}/{} at {}", missionId, RivalName(i),
                      r.gates / GateCount(), totalLaps, RaceTimeText(elapsed));
        if (r.gates < needed) continue;
        r.finished = true;
        r.time = elapsed;
        if (firstRivalFinish < 0.f) firstRivalFinish = elapsed;
        if (current == Phase::Finished) {
            // Done: it stops past the line rather than lapping on behind the result.
            d->driving = false;
            Hold(d->GetComponent<VehicleController>());
        }
    }
}

void RaceController::Update() {
    if (current == Phase::Countdown) {
        countdownLeft -= Time::deltaTime;
        const int number = int(std::ceil(countdownLeft));
        if (number > 0 && number != countdownShown) {
            countdownShown = number;
            Message(countdownTemplate, std::to_string(number));
        }
        if (countdownLeft <= 0.f) Go();
        UpdateHud();
        return;
    }
    if (current == Phase::Finished && rivalsRacing) {
        // After the player's finish the others race on to the line, and the result fills in.
        elapsed += Time::deltaTime;
        AdvanceRivals();
        const bool allIn =
            std::all_of(rivals.begin(), rivals.end(), [](const Rival& r) { return r.finished; });
        if (allIn || elapsed - playerTime > finishWindowSeconds)
            EndRivals();
        else
            ShowStandings(Standings());
        return;
    }
    if (current != Phase::Racing) return;
    elapsed += Time::deltaTime;
    AdvanceRivals();
    if (firstRivalFinish >= 0.f && elapsed - firstRivalFinish > finishWindowSeconds) {
        Finish(false);
        return;
    }
    UpdateHud();
}

// The count arrives as text and is the number within the current lap. The total is set, not
// incremented, so a repeated message changes nothing: one lap done, 6 gates and "3" give 1 * 6 + 3
// = 9. The clamp keeps the total within the lap.
void RaceController::CheckpointTriggered(const std::string& count) {
    if (current != Phase::Racing) return;
    int n = 0;
    try {
        n = std::stoi(count);
    } catch (const std::exception&) {
        Log::Warning("RaceController: gate count \"{}\" is not a number", count);
        return;
    }
    playerGates = lapsDone * GateCount() + std::clamp(n, 0, GateCount());
    Message(floatingTemplate, fmt::format("Checkpoint {}/{}", n, GateCount()));
}

// The message's argument is not used; each call during the race counts as one completed lap.
void RaceController::FinishLineTriggered(const std::string&) {
    if (current != Phase::Racing) return;
    ++lapsDone;
    playerGates = lapsDone * GateCount();
    // A lap's time is the difference of two readings of the race clock, so lapStart must move only
    // after this line.
    lapTimes.push_back(elapsed - lapStart);
    lapStart = elapsed;
    Log::Info("Mission {}: lap {}/{} in {}", missionId, lapsDone, totalLaps,
              RaceTimeText(lapTimes.back()));
    if (lapsDone >= totalLaps) {
        Finish(true);
        return;
    }
    // The chain has to be reset for another lap. The return above skips this after the last one,
    // when Finish has already hidden the layouts.
    if (Checkpoints* chain = Chain()) chain->ResetCheckpoints();
    // lapsDone is already raised here: in a race of 3 laps the first crossing shows "Lap 2/3" and
    // the second "Last lap".
    Message(floatingTemplate, lapsDone + 1 == totalLaps
                                  ? std::string("Last lap")
                                  : fmt::format("Lap {}/{}", lapsDone + 1, totalLaps));
}

std::vector<RaceStanding> RaceController::Standings() const {
    std::vector<RaceStanding> s;
    Node* player = FindPlayerCar();
    RaceStanding me;
    me.name = "You";
    me.player = true;
    me.finished = current == Phase::Finished && success;
    me.time = current == Phase::Finished ? playerTime : elapsed;
    me.gates = playerGates;
    me.toNextGate = player ? glm::length(GatePosition(playerGates) - player->position()) : 1e9f;
    s.push_back(me);
    for (size_t i = 0; i < rivals.size() && i < opponents.size(); ++i) {
        RaceStanding r;
        r.name = RivalName(i);
        r.finished = rivals[i].finished;
        r.time = rivals[i].time;
        r.gates = rivals[i].gates;
        AiDriver* d = opponents[i].Get();
        r.toNextGate = d ? glm::length(GatePosition(r.gates) - d->node()->position()) : 1e9f;
        s.push_back(r);
    }
    SortStandings(s);
    return s;
}

std::string RaceController::BestTimeKey(const RaceInfo& info) {
    // The key is built from the entrance node's name: renaming the node loses its stored time, and
    // entrances with equal names share one.
    return "race_best_time_" + info.node()->name;
}

float RaceController::BestTime(const RaceInfo& info) {
    const std::string key = BestTimeKey(info);
    if (!Prefs::HasKey(key)) return -1.f;
    const float t = Prefs::GetFloat(key, -1.f);
    // Stored values are checked before use: zero, negative, non-finite or above 360000 s (100
    // hours) is treated as no best time, so the next finish can replace it.
    if (!std::isfinite(t) || t <= 0.f || t > 360000.f) {
        Log::Warning("RaceController: stored best time \"{}\" is not a time; ignored", key);
        return -1.f;
    }
    return t;
}

std::string RaceController::RivalName(size_t i) const {
    return i < opponentNames.size() ? opponentNames[i] : fmt::format("Driver {}", i + 1);
}

std::string RaceController::StandingsText(const std::vector<RaceStanding>& standings) {
    std::string lines;
    for (size_t i = 0; i < standings.size(); ++i) {
        const RaceStanding& s = standings[i];
        lines += fmt::format("{}  {:<8} {}\n", PlaceText(int(i) + 1), s.name,
                             s.finished ? RaceTimeText(s.time) : std::string("racing"));
    }
    return lines;
}

void RaceController::ShowStandings(const std::vector<RaceStanding>& standings) {
    Text* places = resultTable.Get();
    Text* names = resultNames.Get();
    Text* times = resultTimes.Get();
    if (!names || !times) {
        if (places) places->text = StandingsText(standings);
        return;
    }
    std::string p, n, t;
    for (size_t i = 0; i < standings.size(); ++i) {
        const RaceStanding& s = standings[i];
        p += PlaceText(int(i) + 1) + "\n";
        n += s.name + "\n";
        t += (s.finished ? RaceTimeText(s.time) : std::string("racing")) + "\n";
    }
    if (places) places->text = p;
    names->text = n;
    times->text = t;
}

static std::string PlacedText(const std::vector<RaceStanding>& standings) {
    std::string placed;
    for (size_t i = 0; i < standings.size(); ++i)
        placed += fmt::format(
            "{}{}. {} {}", i ? ", " : "", i + 1, standings[i].name,
            standings[i].finished ? RaceTimeText(standings[i].time) : std::string("racing"));
    return placed;
}

void RaceController::Finish(bool finished) {
    success = finished;
    current = Phase::Finished;
    playerTime = elapsed;
    finalStandings = Standings();
    int place = 0;
    for (size_t i = 0; i < finalStandings.size(); ++i)
        if (finalStandings[i].player) place = int(i) + 1;
    RaceInfo* info = Entrance();
    float best = info ? BestTime(*info) : -1.f;
    bool newBest = false;
    if (finished && info && (best < 0.f || elapsed < best)) {
        Prefs::SetFloat(BestTimeKey(*info), elapsed);
        newBest = true;
        best = elapsed;
    }
    if (Text* t = resultTitle.Get())
        t->text = finished ? fmt::format("You finished {}", PlaceText(place))
                           : std::string("Did not finish");
    ShowStandings(finalStandings);
    if (Text* t = bestTimeText.Get())
        t->text = newBest      ? fmt::format("New best time {}", RaceTimeText(best))
                  : best > 0.f ? fmt::format("Best time {}", RaceTimeText(best))
                               : std::string();
    ShowNode(hudUI, false);
    ShowNode(resultUI, true);
    if (CpController* cp = tracks.Get())
        for (auto& h : cp->levels) ShowNode(h, false);
    Log::Info("Mission {}: {} (time {}, place {}/{}; {})", missionId,
              finished ? "success" : "failure", finished ? RaceTimeText(elapsed) : "-", place,
              finalStandings.size(), PlacedText(finalStandings));
    // Those still racing go on to the line when the player finished; after a failure the
    // race is over for everyone.
    rivalsRacing = finished && std::any_of(rivals.begin(), rivals.end(),
                                           [](const Rival& r) { return !r.finished; });
    if (!rivalsRacing) EndRivals();
}

void RaceController::EndRivals() {
    const bool wasRacing = rivalsRacing;
    rivalsRacing = false;
    for (auto& h : opponents)
        if (AiDriver* d = h.Get()) {
            d->driving = false;
            Hold(d->GetComponent<VehicleController>());
        }
    if (!wasRacing) return;
    finalStandings = Standings();
    ShowStandings(finalStandings);
    Log::Info("Mission {}: final standings {}", missionId, PlacedText(finalStandings));
}

void RaceController::Message(const Handle<Node>& tmpl, const std::string& text) {
    Node* t = tmpl.Get();
    Node* parent = messageParent.Get();
    if (!t || !parent) return;
    Node* made = Node::Instantiate(*t, parent);
    // The label is filled while the clone is still inactive, so the template's own text does not
    // appear first.
    if (auto* label = made->GetComponent<Text>()) label->text = text;
    made->SetActive(true);
}

void RaceController::UpdateHud() {
    // lapsDone counts completed laps, so the lap being driven is one more, capped at the total.
    if (Text* t = lapText.Get())
        t->text = fmt::format("{}/{}", std::min(lapsDone + 1, totalLaps), totalLaps);
    if (Text* t = timeText.Get()) t->text = RaceTimeText(elapsed);
    if (Text* t = positionText.Get()) {
        auto s = Standings();
        int place = 1;
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i].player) place = int(i) + 1;
        t->text = fmt::format("{}/{}", place, s.size());
    }
}

MissionState RaceController::state() const {
    switch (current) {
        case Phase::Idle:
            return MissionState::Idle;
        // The countdown already counts as running, so the mission is reported as under way from
        // the moment StartRace succeeds.
        case Phase::Countdown:
        case Phase::Racing:
            return MissionState::Running;
        case Phase::Finished:
            return success ? MissionState::Success : MissionState::Failure;
    }
    return MissionState::Idle;
}

Node* RaceController::CurrentTarget() const {
    // Before a race the target is the first entrance; afterwards it is the chain's current gate,
    // or null without a chain.
    if (current == Phase::Idle) {
        RaceInfo* first = entrances.empty() ? nullptr : entrances.front().Get();
        return first ? first->node() : nullptr;
    }
    Checkpoints* chain = Chain();
    return chain ? chain->CurrentGate() : nullptr;
}

// Before any race the first line is used. A line with fewer than two points counts as none. The
// pointer leads into racingLines, so callers copy the points and do not keep it.
const std::vector<Vec3>* RaceController::CurrentLine() const {
    const int i = raceIndex >= 0 ? raceIndex : 0;
    if (i >= int(racingLines.size()) || racingLines[size_t(i)].size() < 2) return nullptr;
    return &racingLines[size_t(i)];
}

const OperationTable& RaceController::Operations() {
    static const OperationTable table{
        Bind(
            "StartRace", +[](RaceController& r, int i) { r.StartRace(i); }),
        Bind("OnBtnStartRace", &RaceController::OnBtnStartRace),
        Bind("OnBtnRestartRace", &RaceController::OnBtnRestartRace),
        Bind("OnBtnFreeRide", &RaceController::OnBtnFreeRide),
        Bind<const std::string&>("CheckpointTriggered", &RaceController::CheckpointTriggered),
        Bind<const std::string&>("FinishLineTriggered", &RaceController::FinishLineTriggered),
    };
    return table;
}

}  // namespace vorn
