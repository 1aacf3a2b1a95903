/*
 * Acts on the frame Escape goes down; when PressFront returns true the press is used up and no
 * scene loads.
 */
#include "ui/LoadSceneOnBack.h"

#include "core/BackButton.h"
#include "core/SceneLoader.h"
#include "engine/Input.h"

namespace vorn {

void LoadSceneOnBack::Update() {
    if (!Input::GetKeyDown(KeyCode::Escape)) return;
    if (BackButton::PressFront()) return;
    SceneLoader::LoadScene(target);
}

}  // namespace vorn
