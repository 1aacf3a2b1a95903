/*
 * Polls the save status while the menu scene is active and shows either a dialog or, once that is
 * dismissed, a banner. Update derives both from `shownReason` and `dismissed`, and OnBtnClose
 * makes the same switch at once instead of waiting for the next frame. Outside the menu the reason
 * stays empty, which hides both.
 */
#include "core/StoreNotice.h"

#include <fmt/format.h>

#include "engine/Node.h"
#include "engine/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace vorn {

std::string StoreNotice::DialogMessage(const PrefsStatus& status) {
    if (status.persistent() || status.notKeptReason.empty()) return {};
    switch (status.mode) {
        case PrefsMode::ReadOnlyCopy:
            return fmt::format(
                "Your saved progress was loaded, but nothing you do from now on will "
                "be saved: {}. The save file is left as it is.",
                status.notKeptReason);
        case PrefsMode::Memory:
            return fmt::format(
                "Your saved progress could not be loaded, and nothing you do from now "
                "on will be saved: {}.",
                status.notKeptReason);
        case PrefsMode::File:
            break;
    }
    // File mode ends up here: progress was being kept in the file until the reason arose.
    return fmt::format("Progress is no longer being saved: {}.", status.notKeptReason);
}

std::string StoreNotice::BannerMessage(const PrefsStatus& status) {
    if (status.persistent() || status.notKeptReason.empty()) return {};
    return fmt::format("Progress is not being saved: {}", status.notKeptReason);
}

void StoreNotice::Update() {
    const bool inMenu = SceneManager::ActiveSceneIndex() == menuScene;
    std::string reason;
    PrefsStatus status;
    if (inMenu) {
        status = Prefs::Status();
        if (!status.persistent()) reason = status.notKeptReason;
    }
    const bool show = !reason.empty();
    // `shownReason` survives leaving the menu, so coming back with the same cause neither rewrites
    // the texts nor reopens a dismissed dialog.
    if (show && reason != shownReason) {
        // A new cause is worth the dialog again.
        if (!shownReason.empty()) dismissed = false;
        if (Text* t = dialogText.Get()) t->text = DialogMessage(status);
        if (Text* t = bannerText.Get()) t->text = BannerMessage(status);
        shownReason = reason;
    }
    Node* d = dialog.Get();
    // Read before SetActive, so the button is selected only in the frame the dialog opens.
    // Selecting it every frame would pull the selection back from wherever the player moved it.
    const bool dialogWasShown = d && d->activeSelf();
    if (d) d->SetActive(show && !dismissed);
    if (Node* b = banner.Get()) b->SetActive(show && dismissed);
    if (d && show && !dismissed && !dialogWasShown)
        if (EventSystem* events = EventSystem::current())
            if (Node* button = dialogButton.Get()) events->SetSelectedGameObject(button);
}

bool StoreNotice::OnMessage(std::string_view m, const std::any&) {
    if (m != "OnBtnClose") return false;
    OnBtnClose();
    return true;
}

void StoreNotice::OnBtnClose() {
    dismissed = true;
    if (Node* d = dialog.Get()) d->SetActive(false);
    if (Node* b = banner.Get()) b->SetActive(!shownReason.empty());
}

}  // namespace vorn
