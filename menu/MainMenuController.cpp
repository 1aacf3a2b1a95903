/*
 * Buttons reach these methods by the names in the Operations table and lead to a scene load, a web
 * link or the exit panel. Links go through Open, which falls back to a timed notice when the
 * browser call fails. Awake prepares the player data and the games button before that.
 */
#include "menu/MainMenuController.h"

#include "core/ContentSettings.h"
#include "core/PlayerInfo.h"
#include "core/SceneLoader.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/Time.h"
#include "monetisation/AdsSettingsV2.h"
#include "platform/browser/Browser.h"

namespace vorn {

void MainMenuController::Awake() {
    carSettings = ContentSettings::Instance();
    // Written on each Awake, so a false isAdmin also replaces whatever PlayerInfo held.
    PlayerInfo::SetIsAdmin(isAdmin);
    if (Node* b = btnTryOurGames.Get())
        b->SetActive(AdsSettingsV2::Instance().market == AdsMarket::StoreA);
    // The first launch is recorded once; time locks of the catalogue count from it.
    if (PlayerInfo::FirstLaunchDate() == 0) PlayerInfo::SetFirstLaunchDate(DateTime::UtcNowTicks());
}

void MainMenuController::OnBtnPlay() {
    SceneLoader::LoadScene(playLevel);
}
void MainMenuController::OnBtnFreeRide() {
    SceneLoader::LoadScene(freeRideLevel);
}
void MainMenuController::OnBtnGarage() {
    SceneLoader::LoadScene(garageLevel);
}

void MainMenuController::Open(const std::string& link) {
    if (Browser::OpenURL(link)) return;
    Node* notice = linkFailedNotice.Get();
    if (!notice) return;
    notice->SetActive(true);
    // A notice still counting down must lose its old timer first. With 3 seconds and failures at 0
    // s and 2 s, the first timer would hide the notice at 3 s instead of 5 s.
    StopRoutine(noticeRoutine);
    noticeRoutine = StartRoutine(HideNoticeLater());
}

Routine MainMenuController::HideNoticeLater() {
    co_await WaitRealSeconds(noticeSeconds);
    // The handle is resolved again because the node may have gone during the wait.
    if (Node* notice = linkFailedNotice.Get()) notice->SetActive(false);
}

void MainMenuController::OnBtnMore() {
    Open(AdsSettingsV2::Instance().DeveloperURL());
}
void MainMenuController::OnBtnExitTryOurGames() {
    OnBtnMore();
}
void MainMenuController::OnBtnRate() {
    Open(AdsSettingsV2::Instance().AppMarketURL());
}

void MainMenuController::OnBtnSocialA() {
    // An unset link is only logged: no browser call is made and no failure notice appears.
    if (socialLinkA.empty())
        Log::Info("Social Group Link not defined");
    else
        Open(socialLinkA);
}
void MainMenuController::OnBtnSocialB() {
    if (socialLinkB.empty())
        Log::Info("Social Group Link not defined");
    else
        Open(socialLinkB);
}

// Asks first: quitting itself is left to OnBtnExitOk, which does not check that the panel is open.
void MainMenuController::OnBtnExit() {
    if (Node* p = exitPanel.Get()) p->SetActive(true);
}

void MainMenuController::OnBtnExitOk() {
    if (Engine* e = Engine::Current()) e->Quit();
}

void MainMenuController::LoadingScreen() {
    if (Node* p = menuPanel.Get()) p->SetActive(false);
    if (Node* l = loadingLbl.Get()) l->SetActive(true);
}

// Built on the first call and shared by all instances. The strings are separate from the C++
// names, so renaming a method does not rename its operation.
const OperationTable& MainMenuController::Operations() {
    static const OperationTable table{
        Bind("OnBtnPlay", &MainMenuController::OnBtnPlay),
        Bind("OnBtnFreeRide", &MainMenuController::OnBtnFreeRide),
        Bind("OnBtnGarage", &MainMenuController::OnBtnGarage),
        Bind("OnBtnMore", &MainMenuController::OnBtnMore),
        Bind("OnBtnExitTryOurGames", &MainMenuController::OnBtnExitTryOurGames),
        Bind("OnBtnRate", &MainMenuController::OnBtnRate),
        Bind("OnBtnSocialA", &MainMenuController::OnBtnSocialA),
        Bind("OnBtnSocialB", &MainMenuController::OnBtnSocialB),
        Bind("OnBtnExit", &MainMenuController::OnBtnExit),
        Bind("OnBtnExitOk", &MainMenuController::OnBtnExitOk),
        Bind("LoadingScreen", &MainMenuController::LoadingScreen),
    };
    return table;
}

}  // namespace vorn
