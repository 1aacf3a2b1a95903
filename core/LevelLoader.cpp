/*
 * Loads a scene from whichever comes first: the delayed routine, the time-out counted in Update,
 * or WaitAds(false). All three end in LoadLevel.
 */
#include "core/LevelLoader.h"

#include "core/Constants.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"

namespace vorn {

void LevelLoader::Start() {
    scheduled = StartRoutine(Delayed());
}

Routine LevelLoader::Delayed() {
    co_await WaitSeconds(delay);
    LoadLevel();
}

void LevelLoader::Update() {
    time += Time::deltaTime;
    if (time > emergencyTime) LoadLevel();
}

void LevelLoader::LoadLevel() {
    // Read at load time, so a name stored during the delay still counts.
    if (readLevelFromPrefs) levelName = Prefs::GetString(Constants::SCENE_TO_LOAD_PREF);
    SceneManager::LoadScene(levelName);
}

void LevelLoader::WaitAds(bool wait) {
    if (wait) {
        StopRoutine(scheduled);
        scheduled = {};
    } else {
        LoadLevel();
    }
}

}  // namespace vorn
