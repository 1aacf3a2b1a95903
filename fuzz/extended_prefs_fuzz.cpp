// Every ExtendedPrefs reader fed arbitrary stored text: it may log and return empty, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ExtendedPrefs.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

using namespace vorn;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetConsoleEnabled(false);
    Prefs::OpenInMemory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using EP = ExtendedPrefs;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Prefs::SetString("k", text);
    // The 64-bit form reads two integers; feed it the first bytes as halves.
    int32_t halves[2] = {};
    for (size_t i = 0; i < size && i < sizeof halves; ++i)
        reinterpret_cast<uint8_t*>(halves)[i] = data[i];
    Prefs::SetInt("t_lowBits", halves[0]);
    Prefs::SetInt("t_highBits", halves[1]);

    EP::GetBool("k");
    EP::GetBool("k", true);
    EP::GetLong("t");
    EP::GetLong("t", -1);
    EP::GetVector2("k");
    EP::GetVector3("k", Vec3(1.f));
    EP::GetQuaternion("k");
    EP::GetColor("k", Color::White());
    EP::GetIntArray("k");
    EP::GetFloatArray("k", 1.f, 2);
    EP::GetVector2Array("k");
    EP::GetVector3Array("k");
    EP::GetQuaternionArray("k");
    EP::GetColorArray("k");
    EP::GetBoolArray("k");
    EP::GetStringArray("k");
    EP::ShowArrayType("k");

    // What a reader accepted must write back and read back the same.
    auto strings = EP::GetStringArray("k");
    if (!strings.empty()) {
        EP::SetStringArray("r", strings);
        if (EP::GetStringArray("r") != strings) __builtin_trap();
    }
    auto bools = EP::GetBoolArray("k");
    if (!bools.empty()) {
        EP::SetBoolArray("r", bools);
        if (EP::GetBoolArray("r") != bools) __builtin_trap();
    }
    return 0;
}
