#include "ui/LoadSceneOnBack.h"

#include "core/SceneLoader.h"
#include "engine/Input.h"

namespace vorn {

void LoadSceneOnBack::Update() {
    if (Input::GetKeyDown(KeyCode::Escape)) SceneLoader::LoadScene(target);
}

}  // namespace vorn
