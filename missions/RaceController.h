#pragma once
// The race behind an entrance: the player and the computer opponents start from the grid after
// a countdown and drive the entrance's checkpoint chain for its laps. Gates the player passes
// arrive as the chain's "CheckpointTriggered" and "FinishLineTriggered" messages on the main
// object (this component sits there); opponents are followed by distance to their next gate.
// The player's finish is a success, with the place, the lap and race times and the best time
// kept in the save store; not finishing within finishWindowSeconds after the first opponent is
// a failure. After the player's finish the opponents still racing drive on to the line (for at
// most finishWindowSeconds) and the result panel's standings fill in with their times. The
// result panel offers the race again or free ride.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "missions/MissionPanels.h"

namespace vorn {

class AiDriver;
class Checkpoints;
class CpController;
class RaceInfo;
class Text;

// "2:05.3": minutes, then seconds with one decimal.
std::string RaceTimeText(float seconds);
// 1st, 2nd, 3rd, 4th ...
std::string PlaceText(int place);

struct RaceStanding {
    std::string name;
    bool player = false;
    bool finished = false;
    float time = 0;  // finish time, seconds
    int gates = 0;   // gates passed over all laps
    float toNextGate = 0;
};
// Finished first by time, then the rest by gates passed and distance to their next gate.
void SortStandings(std::vector<RaceStanding>& standings);

class RaceController : public Behaviour<RaceController> {
public:
    enum class Phase { Idle, Countdown, Racing, Finished };

    std::vector<Handle<RaceInfo>> entrances;  // entrance i drives layout i of `tracks`
    Handle<CpController> tracks;
    std::vector<std::vector<Vec3>> racingLines;  // per layout: the opponents' loop along the lanes
    std::vector<Handle<AiDriver>> opponents;
    std::vector<std::string> opponentNames;
    std::vector<Handle<Node>> grid;  // start slots: the player's first, then one per opponent
    float countdownSeconds = 3.f;
    float finishWindowSeconds = 45.f;
    float gateRadius = 14.f;  // an opponent this close to its next gate has passed it
    Handle<Node> entranceUI;  // carries a RaceInfoHolder and the start button
    Handle<Node> hudUI;
    Handle<Text> lapText, positionText, timeText;
    Handle<Node> resultUI;
    Handle<Text> resultTitle, resultTable, bestTimeText;
    // With both set the standings are three columns: places in resultTable, then names and
    // times (rows line up whatever the font's letter widths); else all in resultTable.
    Handle<Text> resultNames, resultTimes;
    Handle<Node> countdownTemplate;  // inactive text with ExpandingMessages, cloned per number
    Handle<Node> floatingTemplate;   // inactive text with FloatingMessages, for gates and laps
    Handle<Node> messageParent;
    std::string missionId = "race";

    void Start() override;
    void Update() override;

    // Starts the race of entrance `index` at its grid; false, with the logged reason, for an
    // entrance whose chain has fewer than two gates or whose race has no laps.
    bool StartRace(int index);
    void OnBtnStartRace();  // the race of the entrance the car stands in
    void OnBtnRestartRace();
    void OnBtnFreeRide();
    void CheckpointTriggered(const std::string& count);
    void FinishLineTriggered(const std::string& count);
    void ShowEntrance(RaceInfo* info);
    void HideEntrance(RaceInfo* info);

    Phase phase() const { return current; }
    MissionState state() const;
    int lap() const { return lapsDone; }
    float raceTime() const { return current == Phase::Finished ? playerTime : elapsed; }
    const std::vector<RaceStanding>& result() const { return finalStandings; }
    std::vector<RaceStanding> Standings() const;
    Node* CurrentTarget() const;
    const std::vector<Vec3>* CurrentLine() const;
    static std::string BestTimeKey(const RaceInfo& info);
    // The stored best time, or a negative value when there is none (or it is unreadable).
    static float BestTime(const RaceInfo& info);

    static const OperationTable& Operations();

private:
    struct Rival {
        int gates = 0;
        bool finished = false;
        float time = 0;
    };
    Checkpoints* Chain() const;
    RaceInfo* Entrance() const;
    int GateCount() const;
    Vec3 GatePosition(int gates) const;
    void PlaceCars();
    void Go();
    void Finish(bool finished);
    void Message(const Handle<Node>& tmpl, const std::string& text);
    void UpdateHud();
    void AdvanceRivals();  // gates the opponents reached, their laps and finishes
    void EndRivals();      // everyone stops; the final standings are logged
    std::string RivalName(size_t i) const;
    static std::string StandingsText(const std::vector<RaceStanding>& standings);
    void ShowStandings(const std::vector<RaceStanding>& standings);
    void ParkOpponents(bool visible);

    Phase current = Phase::Idle;
    bool success = false;
    int raceIndex = -1;
    int shownEntrance = -1;
    int totalLaps = 0;
    int lapsDone = 0;
    int playerGates = 0;
    float elapsed = 0.f;
    float countdownLeft = 0.f;
    int countdownShown = 0;
    float lapStart = 0.f;
    float firstRivalFinish = -1.f;
    float playerTime = 0.f;     // the player's finish time
    bool rivalsRacing = false;  // opponents still on their way to the line after the player
    std::vector<float> lapTimes;
    std::vector<Rival> rivals;
    std::vector<Vec3> gatePositions;
    std::vector<RaceStanding> finalStandings;
    bool playerDriverHeld = false;  // a computer driver on the player's car waits for the start
};

}  // namespace vorn
