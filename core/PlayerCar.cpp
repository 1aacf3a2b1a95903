#include "core/PlayerCar.h"

#include "core/Constants.h"
#include "engine/Node.h"
#include "engine/Object.h"

namespace vorn {

Node* FindPlayerCar() {
    static Handle<Node> cached;
    Node* car = cached.Get();
    if (car && !car->IsDestroyed() && car->activeInHierarchy() && car->tag == Constants::PLAYER_TAG)
        return car;
    car = Node::FindWithTag(Constants::PLAYER_TAG);
    cached = Handle<Node>(car);
    return car;
}

}  // namespace vorn
