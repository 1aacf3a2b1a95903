#pragma once
// The build's six scenes and their set-up. Each scene has one builder that creates its nodes
// and sets the values on their components; components never build their own scene.
//
// Builders share the small helpers of app/SceneKit.h (canvas, panels, images, texts, buttons);
// add to those rather than writing local copies.
namespace vorn {

class Scene;

// Registers the six scenes under their numbers and names ("Init", "Menu", "Garage",
// "Level_1", "SelectLevel", "Preloader").
void RegisterScenes();

void BuildStartupScene(Scene& scene);      // app/scenes/StartupScene.cpp
void BuildMenuScene(Scene& scene);         // app/scenes/MenuScene.cpp
void BuildGarageScene(Scene& scene);       // app/scenes/GarageScene.cpp
void BuildLevelScene(Scene& scene);        // app/scenes/LevelScene.cpp
void BuildSelectLevelScene(Scene& scene);  // app/scenes/SelectLevelScene.cpp
void BuildPreloaderScene(Scene& scene);    // app/scenes/PreloaderScene.cpp

}  // namespace vorn
