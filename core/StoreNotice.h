#pragma once
// Tells the player in the main menu that this session's progress will not be kept, and why:
// the save store is on a read-only or full disk, another copy of the game holds it, it is not a
// file at all... A dialog the first time the menu shows it, then a line along the top of the
// menu for the rest of the session. It follows Prefs::Status(), so a disk that fills during the
// session is told too, and the line goes away once a write succeeds again.
#include <any>
#include <string>
#include <string_view>

#include "core/VornScene.h"
#include "engine/Component.h"
#include "engine/Prefs.h"

namespace vorn {

class Node;
class Text;

class StoreNotice : public Behaviour<StoreNotice> {
public:
    Handle<Node> dialog;
    Handle<Text> dialogText;
    Handle<Node> dialogButton;
    Handle<Node> banner;
    Handle<Text> bannerText;
    int menuScene = int(VornScene::MENU);

    void Update() override;
    void OnBtnClose();
    bool OnMessage(std::string_view message, const std::any& arg) override;

    // What the dialog and the line say for a status; empty when progress is kept.
    static std::string DialogMessage(const PrefsStatus& status);
    static std::string BannerMessage(const PrefsStatus& status);

    bool dismissed = false;

private:
    std::string shownReason;
};

}  // namespace vorn
