/*
 * Turns each back press into exactly one step, returning after the first thing it can close. With
 * nothing open, a press opens the exit panel, and the next one closes it again.
 */
#include "core/QuitOnEscapeOrBack.h"

#include "core/BackButton.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "platform/ads/AdOverlay.h"

namespace vorn {

void QuitOnEscapeOrBack::Update() {
    if (Input::GetActionDown(InputAction::Back) || Input::GetActionDown(InputAction::Cancel))
        Back();
}

void QuitOnEscapeOrBack::Back() {
    if (AdOverlay* ad = AdOverlay::Current(); ad && ad->visible()) {
        ad->Close();
        return;
    }
    if (BackButton::PressFront()) return;
    Node* exit = exitPanel.Get();
    if (exit && exit->activeInHierarchy()) {
        exit->SetActive(false);
        return;
    }
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        // A panel hidden through its parent counts as closed, so the press goes on to the one
        // behind.
        if (Node* p = it->Get(); p && p->activeInHierarchy()) {
            p->SetActive(false);
            return;
        }
    }
    if (exit) {
        exit->SetActive(true);
        return;
    }
    if (Engine* e = Engine::Current()) e->Quit();
}

}  // namespace vorn
