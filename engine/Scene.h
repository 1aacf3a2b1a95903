#pragma once
// A scene: the root nodes of one loaded level of the build list.
#include <memory>
#include <string>
#include <vector>

namespace vorn {

class Node;

class Scene {
public:
    std::string name;
    int buildIndex = -1;

    const std::vector<std::shared_ptr<Node>>& Roots() const { return roots; }
    // Live scenes run lifecycle calls; a scene being built in the background is not yet live.
    bool IsLive() const { return live; }

private:
    friend class Node;
    friend class Engine;
    friend class SceneManager;
    std::vector<std::shared_ptr<Node>> roots;
    bool live = false;
};

}  // namespace vorn
