/*
 * Keeps the balance in memory and mirrors it to the store with a digest of its decimal text. Start
 * loads and checks it, AddMoney changes the balance in memory and saves, and Spend reloads first,
 * then checks the price and saves. The sound is optional and set up once in Start.
 */
#include "core/PlayerMoney.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "core/Utilities.h"
#include "core/WalletSettings.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace vorn {

void PlayerMoney::Start() {
    PrepareClickSound();
    LoadMoney();
}

void PlayerMoney::LoadMoney() {
    const std::string& digestKey = WalletSettings::Current().digestKey;
    std::optional<std::string> computed;
    // With no stored balance, the value set in the scene stays and no digest is checked.
    if (Prefs::HasKey(MONEY_KEY)) {
        money = Prefs::GetInt(MONEY_KEY);
        computed = Utilities::Md5Sum(std::to_string(money));
    }
    std::optional<std::string> stored;
    if (Prefs::HasKey(digestKey)) stored = Prefs::GetString(digestKey);
    // A missing digest differs from a computed one, so it resets the balance just as a wrong
    // digest does. Saving at once writes a matching pair for the next load.
    if (computed && computed != stored) {
        money = 0;
        SaveMoney();
    }
}

void PlayerMoney::SaveMoney() {
    try {
        // Balance and digest commit together: a crash between them would reset the wallet.
        Prefs::Batch batch;
        Prefs::SetInt(MONEY_KEY, money);
        Prefs::SetString(WalletSettings::Current().digestKey,
                         Utilities::Md5Sum(std::to_string(money)));
    } catch (const std::exception& e) {
        Log::Error("Could not store the wallet: {}", e.what());
    }
}

void PlayerMoney::AddMoney(int32_t amount, bool sound) {
    // Saturate rather than overflow: a balance never wraps from rich to broke.
    int64_t sum = int64_t(money) + amount;
    // For example, 2,147,483,000 plus 1,000 stops at 2,147,483,647.
    money = int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max()));
    SaveMoney();
    if (withSound && sound) {
        if (AudioSource* source = clickSource.Get()) source->Play();
    }
}

bool PlayerMoney::Spend(int32_t price) {
    if (price < 0) {
        Log::Error("PlayerMoney: refused a negative price {}", price);
        return false;
    }
    // Another wallet of the scene (or the level before) may have changed the store.
    LoadMoney();
    // Passing this check means 0 <= price <= money, so the subtraction cannot overflow or go
    // negative. A price of 0 succeeds, except on a negative balance.
    if (money < price) return false;
    money -= price;
    SaveMoney();
    return true;
}

void PlayerMoney::PrepareClickSound() {
    if (!withSound || !node()) return;
    auto* source = node()->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->clip = Resources::Load<AudioClip>(clickSound);
    if (!source->clip)
        Log::Warning("PlayerMoney: sound \"{}\" not found; adding money stays silent", clickSound);
    clickSource = source;
}

}  // namespace vorn
