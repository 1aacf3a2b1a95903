#include "core/QuitOnEscapeOrBack.h"

#include "engine/Engine.h"
#include "engine/Input.h"

namespace vorn {

void QuitOnEscapeOrBack::Update() {
    if (!Input::GetActionDown(InputAction::Back)) return;
    if (Engine* e = Engine::Current()) e->Quit();
}

}  // namespace vorn
