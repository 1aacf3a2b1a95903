#pragma once
// A headless trip online, for players checking their connection and for maintainers checking a
// server: connect, publish the nickname, current car and its stored tuning state the way the
// level does, join the free-ride room, and log every other player seen there with their car and
// look. `vorn --headless --online-check NICKNAME --server HOST:PORT` runs it beside the menu.
#include <memory>
#include <set>
#include <string>

#include "multiplayer/MatchmakerBehaviour.h"

namespace vorn {

class NetPlayer;

class OnlineCheck : public Behaviour<OnlineCheck, MatchmakerBehaviour> {
public:
    std::string nickname = "Driver!";
    std::string mapId = "Level_1";

    using MatchmakerBehaviour::OnMatchmakerEvent;
    void Start() override;
    void OnMatchmakerEvent(MatchmakerEventType e, const std::any& arg) override;

    bool joined = false;
    std::set<std::string> seen;  // nicknames of the other players logged so far

private:
    void Publish();
    void Report(const std::shared_ptr<NetPlayer>& player);
    bool published = false;
};

}  // namespace vorn
