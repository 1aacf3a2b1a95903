#include "app/scenes/LevelOnline.h"

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/CarTraceFields.h"
#include "app/Trace.h"
#include "core/CarState.h"
#include "core/Constants.h"
#include "core/ContentSettings.h"
#include "driving/GameController3.h"
#include "driving/Gasoline.h"
#include "driving/Horn.h"
#include "driving/SpawnPointController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/InputField.h"
#include "multiplayer/NetworkCarController.h"
#include "multiplayer/NetworkObjects.h"
#include "multiplayer/NetworkProps.h"
#include "multiplayer/NetworkView.h"
#include "multiplayer/ProfileHolder.h"
#include "platform/net/LogText.h"
#include "platform/net/Network.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleLamps.h"
#include "world/DayTimeCycle.h"

namespace vorn {

// Finds the catalogue entry by its network model name, copies its game model and adds the network
// parts. A missing catalogue, an unmatched name or a failed copy gives null, so callers must check
// the result.
Node* MakeNetworkCar(const std::string& prefab) {
    ContentSettings* catalogue = ContentSettings::Instance();
    const CarState* entry = nullptr;
    // The search does not stop at the first match, so if two entries share a network name the
    // later one is used.
    if (catalogue)
        for (const auto& c : catalogue->cars)
            if (c->networkModelName == prefab) entry = c.get();
    if (!entry) return nullptr;
    Node* car = entry->InstantiateModel(entry->gameModel, Vec3(0.f), QuatIdentity());
    if (!car) return nullptr;
    // Every copy carries the same parts in the same order, so their streams line up: the horn
    // is made here rather than only on the player's own car.
    if (!car->GetComponentInChildren<Horn>(true)) {
        auto* horn = car->AddComponent<Horn>();
        horn->defaultHorn = Resources::Load<AudioClip>("Sounds/horn");
        horn->Reset();
    }
    car->AddComponent<NetworkView>();
    auto* net = car->AddComponent<NetworkCarController>();
    // A plain layer index here, but a bit mask on the next line with one bit for each of the two
    // layers.
    net->targetLayer = Layers::Car;
    net->layersToChange = (1u << Layers::Default) | (1u << Layers::Player);
    for (auto* tank : car->GetComponentsInChildren<Gasoline>(true))
        net->localOnly.emplace_back(tank);
    // The network part goes on the node that holds the source, not on the car's root; the lights
    // below are treated the same way.
    for (auto* source : car->GetComponentsInChildren<AudioSource>(true))
        source->node()->AddComponent<NetworkAudioSource>();
    for (auto* light : car->GetComponentsInChildren<Light>(true))
        light->node()->AddComponent<NetworkLight>();

    // The name board over the roof.
    Node* board = Node::Create("NameBoard", car);
    board->localPosition = Vec3(0.f, 2.3f, 0.f);
    auto* sprite = board->AddComponent<SpriteRenderer>();
    sprite->sortingOrder = 10;
    auto* profile = car->AddComponent<ProfileHolder>();
    profile->billboardCanvas = Handle<Node>(board);
    profile->nicknameSprite = Handle<SpriteRenderer>(sprite);
    return car;
}

namespace {

constexpr const char* kRoomSun = "RoomSun";

// The time of day of a room is its first player's: that device's sun turns and its direction
// is mirrored; on the others the town's sun follows it instead of turning by itself.
class RoomSunLink : public Behaviour<RoomSunLink> {
public:
    // Held as a handle because the town's sun may be destroyed before this object; each use checks
    // it again.
    Handle<DayTimeCycle> cycle;

    // Ownership decides who keeps a running cycle: the owner's stays enabled because it is the
    // source of the direction.
    void Start() override {
        DayTimeCycle* c = Node::FindObjectOfType<DayTimeCycle>();
        cycle = Handle<DayTimeCycle>(c);
        auto* view = GetComponent<NetworkView>();
        if (c && view && !view->isMine) c->SetEnabled(false);
    }
    void LateUpdate() override {
        DayTimeCycle* c = cycle.Get();
        auto* view = GetComponent<NetworkView>();
        if (!c || !view) return;
        if (view->isMine) {
            node()->SetRotation(c->node()->rotation());
        } else if (view->hasBaseline()) {
            c->node()->SetRotation(node()->rotation());
            // The cycle is disabled on this device, so the new rotation has to be applied by hand.
            c->ApplyTimeOfDay();
        }
    }
    void OnDestroy() override {
        // The owner left: the town's own sun turns on from where it was.
        if (DayTimeCycle* c = cycle.Get()) c->SetEnabled(true);
    }
};

// Two players who join at the same moment can draw the same start point before either car is
// there to mark it taken. The one who joined later (the higher actor number) sees the other's
// car arrive on top of its own and moves to a start point no car stands on; the other stays.
class SpawnClash : public Behaviour<SpawnClash> {
public:
    static constexpr float CLASH_METRES = 4.f;
    static constexpr float WATCH_SECONDS = 5.f;
    Handle<GameController3> level;
    Handle<NetworkObjects> objects;

    void Update() override {
        GameController3* g = level.Get();
        Node* own = g ? g->car.Get() : nullptr;
        if (!own) return;
        if (own != watched.Get()) {
            watched = Handle<Node>(own);
            spawnedAt = Time::realtimeSinceStartup();
            spawn = own->position();
            moved = false;
        }
        if (moved || Time::realtimeSinceStartup() - spawnedAt > WATCH_SECONDS) return;
        // Driven away already: nothing stands on anyone.
        if (glm::length(own->position() - spawn) > CLASH_METRES) return;
        auto* mine = own->GetComponent<NetworkView>();
        NetworkObjects* o = objects.Get();
        if (!mine || !o) return;
        for (Node* other : o->RemoteCars()) {
            auto* view = other->GetComponent<NetworkView>();
            auto* copy = other->GetComponent<NetworkCarController>();
            if (!view || !copy || view->ownerActor >= mine->ownerActor) continue;
            // Where its owner says it is: a copy is made where the car was first created and
            // reaches its place only with the states that follow.
            if (!copy->hasState()) continue;
            if (glm::length(copy->latest().position - own->position()) > CLASH_METRES) continue;
            if (Node* spot = FreeSpot(*g, *o)) {
                Log::Info("Online start point {} (another car arrived on ours)", spot->name);
                if (auto* body = own->GetComponent<Rigidbody>())
                    body->Teleport(spot->position(), spot->rotation());
                own->SetPosition(spot->position());
                own->SetRotation(spot->rotation());
            }
            moved = true;
            return;
        }
    }

private:
    // A start point whose volume is empty and that no car of the room stands near.
    static Node* FreeSpot(GameController3& g, NetworkObjects& o) {
        Node* points = g.multiplayerSpawnPoints.Get();
        if (!points) return nullptr;
        std::vector<Node*> free;
        for (int i = 0; i < points->childCount(); ++i) {
            Node* p = points->GetChild(i);
            auto* spot = p->GetComponent<SpawnPointController>();
            if (spot && spot->IsOccupied()) continue;
            bool near = false;
            for (const auto& [id, h] : o.Objects()) {
                Node* n = h.Get();
                auto* car = n ? n->GetComponent<NetworkCarController>() : nullptr;
                if (!car) continue;
                const Vec3 at =
                    car->isRemote() && car->hasState() ? car->latest().position : n->position();
                near |= glm::length(at - p->position()) < CLASH_METRES * 2.f;
            }
            if (!near) free.push_back(p);
        }
        return free.empty() ? nullptr : free[size_t(Random::Range(0, int(free.size())))];
    }

    Handle<Node> watched;
    double spawnedAt = 0;
    Vec3 spawn{0.f};
    bool moved = false;
};

// The sun is no catalogue car, so its name is tested first. Any other name goes to the car lookup
// and may come back null.
Node* MakeRoomObject(const std::string& prefab) {
    if (prefab == kRoomSun) {
        Node* sun = Node::Create(kRoomSun);
        sun->AddComponent<NetworkView>();
        sun->AddComponent<NetworkSun>();
        sun->AddComponent<RoomSunLink>();
        return sun;
    }
    return MakeNetworkCar(prefab);
}

}  // namespace

void AddLevelOnline(GameController3* level, Node* camera) {
    Node* node = Node::Create("NetworkObjects");
    auto* objects = node->AddComponent<NetworkObjects>();
    objects->makeModel = &MakeRoomObject;
    objects->camera = Handle<Node>(camera);
    objects->onJoinedRoom = [](NetworkObjects& o) {
        NetClient& c = o.client ? *o.client : Network::Client();
        auto room = c.CurrentRoom();
        if (room && room->PlayerCount() == 1) o.Instantiate(kRoomSun, Vec3(0.f), QuatIdentity());
    };
    auto* clash = node->AddComponent<SpawnClash>();
    clash->level = Handle<GameController3>(level);
    clash->objects = Handle<NetworkObjects>(objects);
}

void InstallOnlineQuickPlay(const std::string& nickname) {
    struct State {
        bool wasShown = false;
        int confirmed = 0;
    };
    // Shared, so that the state outlives this call and copies of the callback keep using the same
    // counters.
    auto state = std::make_shared<State>();
    Engine::Get().AddFrameService("OnlineQuickPlay", [state, nickname] {
        Node* main = Node::FindWithTag(Constants::MAIN_TAG);
        auto* level = main ? main->GetComponent<GameController3>() : nullptr;
        Node* panel = level ? level->nicknameUI.Get() : nullptr;
        const bool shown = panel && panel->activeInHierarchy();
        // Acts only on the change from hidden to shown. A panel that stays open for forty frames
        // is confirmed once; if it closes and reopens, that is the second of three tries. The
        // count is not reset between levels.
        if (shown && !state->wasShown && state->confirmed < 3) {
            ++state->confirmed;
            if (InputField* field = level->nicknameField.Get())
                field->SetTextWithoutNotify(nickname);
            net::LogPeerText(LogLevel::Info, "Quick play: joining as {}", nickname);
            level->OnNicknameEntered();
        }
        // Stores the value read before the confirmation, so a panel hidden by that call is noticed
        // on the next frame.
        state->wasShown = shown;
    });
}

namespace {

// NICK:what|NICK:what over the remote cars; empty without any.
std::string ForEachRemote(const std::function<std::string(Node&)>& what) {
    auto* objects = Node::FindObjectOfType<NetworkObjects>();
    if (!objects) return "";
    std::string out;
    for (Node* car : objects->RemoteCars()) {
        auto* profile = car->GetComponent<ProfileHolder>();
        if (!out.empty()) out += "|";
        out += net::Printable(profile ? profile->nickname() : car->name) + ":" + what(*car);
    }
    return out;
}

}  // namespace

void AddOnlineTraceFields() {
    Trace::AddField("players", []() -> std::string {
        auto room = Network::Client().CurrentRoom();
        // As the on-screen count: the others around.
        return room && room->PlayerCount() > 0 ? fmt::format("{}", room->PlayerCount() - 1) : "0";
    });
    Trace::AddField("remotes", []() -> std::string {
        auto* objects = Node::FindObjectOfType<NetworkObjects>();
        if (!objects) return "";
        std::string out;
        for (Node* car : objects->RemoteCars()) {
            auto* profile = car->GetComponent<ProfileHolder>();
            const Vec3 p = car->position();
            if (!out.empty()) out += "|";
            out += fmt::format("{}:{:.1f},{:.1f},{:.1f}",
                               net::Printable(profile ? profile->nickname() : car->name), p.x, p.y,
                               p.z);
        }
        return out;
    });
    // What each remote car shows and plays, as its owner's stream set it.
    Trace::AddField("remote_lamps", []() -> std::string {
        return ForEachRemote([](Node& car) -> std::string {
            auto* vc = car.GetComponent<VehicleController>();
            auto* lamps = car.GetComponent<VehicleLamps>();
            if (!vc) return "-";
            return fmt::format("head:{},high:{},ind:{},brake:{}", vc->headLampsLit() ? "on" : "off",
                               vc->highBeam ? "on" : "off", IndicatorName(vc->indicator),
                               lamps && lamps->brakeLit() ? "on" : "off");
        });
    });
    Trace::AddField("remote_sounds", []() -> std::string {
        return ForEachRemote([](Node& car) -> std::string {
            std::string playing;
            for (auto* net : car.GetComponentsInChildren<NetworkAudioSource>(true)) {
                auto* source = net->GetComponent<AudioSource>();
                if (!source || !source->isPlaying()) continue;
                const std::string name = source->clip && !source->clip->name.empty()
                                             ? source->clip->name
                                             : net->node()->name;
                if (!playing.empty()) playing += "+";
                playing += fmt::format("{}@{:.2f}", net::Printable(name), source->pitch);
            }
            return playing.empty() ? "-" : playing;
        });
    });
}

}  // namespace vorn
