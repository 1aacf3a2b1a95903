#pragma once
// The wallet's stored-digest key and the salt of every Md5Sum digest.
//
// Stored balances are verified against these, so changing either value resets every existing
// wallet to 0. They are settings rather than literals so a build (or a test) can supply its own;
// the defaults never change.
#include <string>

namespace vorn {

struct WalletSettings {
    static constexpr const char* DEFAULT_DIGEST_KEY = "mQ7tZp2KxW";
    static constexpr const char* DEFAULT_SALT = "V4rnS9gLq3";

    std::string digestKey = DEFAULT_DIGEST_KEY;
    std::string salt = DEFAULT_SALT;

    // The process-wide settings; assign to it before the wallet loads to override.
    static WalletSettings& Current() {
        static WalletSettings settings;
        return settings;
    }
};

}  // namespace vorn
