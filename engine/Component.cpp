/*
 * Switches components on and off and keeps the engine's lists in step with that. Starting to run
 * or appearing is announced to the current engine, which picks the lists to join; stopping asks
 * the lists already joined to test their membership again. Routine calls are passed on to the
 * engine.
 */
#include "engine/Component.h"

#include "engine/ComponentList.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace vorn {

Component::~Component() {
    LeaveLists();
}

// Remove erases the component's own slot for that list, so the loop shrinks listSlots until it is
// empty.
void Component::LeaveLists() {
    while (!listSlots.empty()) listSlots.back().list->Remove(*this);
}

void Component::SetRunning(bool value) {
    if (running == value) return;
    running = value;
    if (value) {
        if (Engine* e = Engine::Current()) e->StartedRunning(*this);
    } else {
        for (size_t i = 0; i < listSlots.size(); ++i) listSlots[i].list->Recheck(*this);
    }
}

void Component::SetPresent(bool value) {
    if (present == value) return;
    present = value;
    if (value) {
        if (Engine* e = Engine::Current()) e->Appeared(*this);
    } else {
        for (size_t i = 0; i < listSlots.size(); ++i) listSlots[i].list->Recheck(*this);
    }
}

void Component::SetEnabled(bool value) {
    if (enabledFlag == value) return;
    enabledFlag = value;
    // Outside a live scene only the flag changes and no hook is called.
    if (!owner || !owner->scene() || !owner->scene()->IsLive()) return;
    if (value && !running && owner->activeInHierarchy() && !destroyPending) {
        // The running state changes before the hook, so OnEnable may itself disable the component
        // and get a proper OnDisable.
        SetRunning(true);
        OnEnable();
    } else if (!value && running) {
        SetRunning(false);
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    Engine* e = Engine::Current();
    if (!e) {
        Log::Error("Cannot start a routine on {} without a running engine",
                   owner ? owner->name : name);
        return {};
    }
    // The node must be active, but the component's own enabled flag is not asked, so a disabled
    // component can still start routines.
    if (!owner || !owner->activeInHierarchy() || destroyPending) {
        Log::Warning("Routine not started: {} is inactive", owner ? owner->name : name);
        return {};
    }
    return e->StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (Engine* e = Engine::Current()) e->StopRoutine(handle);
}

void Component::StopAllRoutines() {
    if (Engine* e = Engine::Current()) e->StopRoutinesOf(*this);
}

}  // namespace vorn
