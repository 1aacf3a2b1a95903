#pragma once
// The wallet: the player's balance, kept in the store under "money" next to a salted digest of
// it. A stored balance whose digest does not match (edited by hand, or half-written) is reset to
// 0 when the wallet loads.
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class AudioSource;

class PlayerMoney : public Behaviour<PlayerMoney> {
public:
    static constexpr const char* MONEY_KEY = "money";

    bool withSound = false;               // click when money is added
    int32_t money = 0;                    // the balance in memory; the scene may set a start value
    std::string clickSound = "coin_bay";  // sound resource of the click

    void Start() override;

    void LoadMoney();
    // Stores the balance and then its digest; every change of the balance goes through here.
    void SaveMoney();
    int32_t GetMoney() const { return money; }
    // Negative amounts spend; the wallet does not refuse a negative balance.
    void AddMoney(int32_t amount, bool sound);
    // Pays a price from the stored balance (read and verified again first). A negative price is
    // refused (logged), and so is one above the balance: the balance never goes below zero.
    bool Spend(int32_t price);

private:
    void PrepareClickSound();

    Handle<AudioSource> clickSource;
};

}  // namespace vorn
