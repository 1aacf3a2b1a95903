// wallet: shows the stored balance and whether its digest matches; --add changes it the way the
// game does (balance and digest together), for testers who need money for the shop.
#include <fmt/format.h>

#include <memory>
#include <optional>
#include <ostream>

#include "core/PlayerMoney.h"
#include "core/Utilities.h"
#include "core/WalletSettings.h"
#include "engine/Prefs.h"
#include "tools/save/SaveCommands.h"

namespace vorn::save {
namespace {

const bool walletRegistered = RegisterCommand(
    "wallet", "Shows the stored balance; --add N changes it with its digest",
    [](CLI::App& command, Context& context) {
        auto add = std::make_shared<std::optional<int32_t>>();
        command.add_option("--add", *add, "Amount to add (negative spends)");
        command.callback([&context, add] {
            if (!context.OpenStore(!add->has_value(), add->has_value())) return;
            const std::string& digestKey = WalletSettings::Current().digestKey;
            const bool stored = Prefs::HasKey(PlayerMoney::MONEY_KEY);
            int32_t money = Prefs::GetInt(PlayerMoney::MONEY_KEY, 0);
            const bool verified = !stored || Prefs::GetString(digestKey, "") ==
                                                 Utilities::Md5Sum(std::to_string(money));
            if (add->has_value()) {
                // The game resets a balance whose digest does not match; so does this.
                if (!verified) money = 0;
                if (int64_t(money) + **add < 0) {
                    context.Fail(EXIT_MALFORMED, "The balance cannot go below zero");
                    return;
                }
                PlayerMoney wallet;
                wallet.money = money;
                wallet.AddMoney(**add, false);
                money = wallet.money;
            }
            context.out << fmt::format("{{\"money\":{},\"verified\":{}}}\n", money,
                                       (verified || add->has_value()) ? "true" : "false");
        });
    });

}  // namespace
}  // namespace vorn::save
