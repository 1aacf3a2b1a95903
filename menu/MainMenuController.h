#pragma once
// The main menu: records the first launch, applies the unlock-all test mode, and sends the
// player to a level, the garage, the publisher's and store pages, the social groups, or out.
#include <string>

#include "core/VornScene.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class ContentSettings;

class MainMenuController : public Behaviour<MainMenuController> {
public:
    VornScene playLevel = VornScene::SELECT_LEVEL;
    VornScene freeRideLevel = VornScene::LEVEL_1;
    VornScene garageLevel = VornScene::GARAGE;
    std::string socialLinkA;
    std::string socialLinkB;
    Handle<Node> menuPanel;
    Handle<Node> loadingLbl;
    Handle<Node> exitPanel;
    bool isAdmin = false;
    Handle<Node> btnTryOurGames;
    ContentSettings* carSettings = nullptr;  // the catalogue, taken when created
    // Shown for a few seconds when a link cannot be opened (no web browser on this machine).
    Handle<Node> linkFailedNotice;
    float noticeSeconds = 3.f;

    void Awake() override;

    void OnBtnPlay();
    void OnBtnFreeRide();
    void OnBtnGarage();
    void OnBtnMore();
    void OnBtnExitTryOurGames();
    void OnBtnRate();
    void OnBtnSocialA();
    void OnBtnSocialB();
    void OnBtnExit();
    void OnBtnExitOk();
    void LoadingScreen();

    static const OperationTable& Operations();

private:
    void Open(const std::string& link);
    Routine HideNoticeLater();
    RoutineHandle noticeRoutine;
};

}  // namespace vorn
