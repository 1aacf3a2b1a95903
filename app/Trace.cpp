#include "app/Trace.h"

#include <fmt/format.h>

#include <cmath>
#include <exception>
#include <utility>
#include <vector>

#include "core/PlayerCar.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {
namespace {

// The fields belong to the running engine: they read its scenes, so none may outlive it.
struct TraceFields {
    std::vector<std::pair<std::string, Trace::Field>> list;
};

std::vector<std::pair<std::string, Trace::Field>>* Fields() {
    Engine* engine = Engine::Current();
    return engine ? &engine->Service<TraceFields>().list : nullptr;
}

}  // namespace

void Trace::AddField(std::string key, Field value) {
    auto* fields = Fields();
    if (!fields) {
        Log::Error("Trace: field '{}' added with no engine running; ignored", key);
        return;
    }
    for (auto& [k, v] : *fields)
        if (k == key) {
            v = std::move(value);
            return;
        }
    fields->emplace_back(std::move(key), std::move(value));
}

void Trace::RemoveField(const std::string& key) {
    if (auto* fields = Fields())
        std::erase_if(*fields, [&](const auto& f) { return f.first == key; });
}

std::string Trace::Line() {
    std::string line =
        fmt::format("trace t={:.1f} scene={}", Time::time, SceneManager::ActiveSceneName());
    Node* car = FindPlayerCar();
    if (car) {
        const Vec3 p = car->position();
        line += fmt::format(" pos={:.1f},{:.1f},{:.1f}", p.x, p.y, p.z);
    } else {
        line += " pos=-";
    }
    if (auto* vc = car ? car->GetComponent<VehicleController>() : nullptr)
        line += fmt::format(" speed={:.1f} rpm={:.0f} gear={}", vc->speed(), vc->engineRpm(),
                            vc->gear());
    else
        line += " speed=- rpm=- gear=-";
    static const std::vector<std::pair<std::string, Trace::Field>> none;
    const auto* fields = Fields();
    for (const auto& [key, value] : fields ? *fields : none) {
        std::string text;
        try {
            text = value ? value() : "";
        } catch (const std::exception&) {
            text = "?";
        }
        line += " " + key + "=" + (text.empty() ? "-" : text);
    }
    return line;
}

void Trace::Install() {
    auto next = std::make_shared<double>(1.0);
    Engine::Get().AddFrameService("Trace", [next] {
        // The tolerance lets 0.9999999 count as 1.0. It is added again before the floor, or the
        // next mark would be 1.0 once more and a second line would follow. After a long frame
        // ending at 3.7 the next mark is 4.0.
        if (Time::time + 1e-6 < *next) return;
        Log::Info("{}", Line());
        // Catch up without a burst after a long frame: one line, then the next whole second.
        *next = std::floor(Time::time + 1e-6) + 1.0;
    });
}

}  // namespace vorn
