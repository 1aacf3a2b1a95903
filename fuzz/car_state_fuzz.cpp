// A networked car's state as a hostile peer could send it: into the packed decoder and into a
// real copy (view, car, a lamp and a sound). It may be dropped (logged), never crash; what is
// accepted re-encodes to the same values, and the copy stays finite and inside its box.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Light.h"
#include "multiplayer/NetworkCarController.h"
#include "multiplayer/NetworkProps.h"
#include "multiplayer/NetworkView.h"
#include "multiplayer/PlayerHolder.h"
#include "platform/net/CarStateCodec.h"

using namespace vorn;

namespace {
std::unique_ptr<Engine> engine;
Node* copy = nullptr;
NetworkView* view = nullptr;
double now = 10.0;

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetConsoleEnabled(false);
    engine = std::make_unique<Engine>();
    copy = Node::Create("Copy");
    view = copy->AddComponent<NetworkView>();
    auto* car = copy->AddComponent<NetworkCarController>();
    car->clock = [] { return now; };
    Node* lamp = Node::Create("Lamp", copy);
    lamp->AddComponent<Light>();
    lamp->AddComponent<NetworkLight>();
    Node* sound = Node::Create("Sound", copy);
    sound->AddComponent<AudioSource>();
    sound->AddComponent<NetworkAudioSource>();
    car->OnNetworkInstantiate(false, PlayerHolder::With(nullptr), nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    const bool delay = size > 0 && (data[0] & 2);
    if (size > 0) bytes = bytes.subspan(1);

    BitReader r(bytes);
    CarNetState s;
    bool pose = false, wheels = false;
    std::string why;
    if (CarStateCodec::Read(r, s, Vec3(0.f), pose, wheels, delay, why)) {
        if (!Finite(s.position) || !Finite(s.velocity)) std::abort();
        std::vector<uint8_t> again;
        {
            BitWriter w(again);
            CarStateCodec::Write(w, s, Vec3(0.f), pose, wheels, delay);
        }
        BitReader r2(again);
        CarNetState t;
        bool pose2 = false, wheels2 = false;
        if (!CarStateCodec::Read(r2, t, Vec3(0.f), pose2, wheels2, delay, why)) std::abort();
        if (pose && glm::length(t.position - s.position) > 1e-3f) std::abort();
    }

    now += 0.05;
    view->ReadState(bytes);
    engine->Frame(1.0 / 60.0);
    const Vec3 p = copy->position();
    if (!Finite(p) || std::fabs(p.x) > 5000.f || std::fabs(p.z) > 5000.f) std::abort();
    return 0;
}
