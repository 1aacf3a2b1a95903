/*
 * Start carries the stored version code into oldVersionCode and then overwrites the store.
 */
#include "ui/Patches.h"

#include "engine/Log.h"
#include "engine/Operations.h"
#include "engine/Prefs.h"

namespace vorn {

void Patches::Start() {
    // Load must come first: after the save the stored code is the new one and the old is lost.
    LoadVersionCode();
    SaveVersionCode();
}

void Patches::LoadVersionCode() {
    // With no stored key oldVersionCode keeps its value, 0 by default.
    if (Prefs::HasKey(VERSION_CODE_KEY))
        oldVersionCode = Prefs::GetInt(VERSION_CODE_KEY, oldVersionCode);
}

void Patches::SaveVersionCode() {
    Prefs::SetInt(VERSION_CODE_KEY, newVersionCode);
    if (oldVersionCode != newVersionCode)
        Log::Info("Patches: version code {} (was {})", newVersionCode, oldVersionCode);
}

const OperationTable& Patches::Operations() {
    static const OperationTable table{
        Bind("LoadVersionCode", &Patches::LoadVersionCode),
        Bind("SaveVersionCode", &Patches::SaveVersionCode),
        Bind("Patch", &Patches::Patch),
    };
    return table;
}

}  // namespace vorn
