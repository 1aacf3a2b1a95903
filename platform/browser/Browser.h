#pragma once
// Opens an address in the desktop's browser or mail program.
//
// Only http, https and mailto addresses are opened; anything else (file:, javascript:, custom
// handlers, text with spaces or control characters) is logged and refused, because the address
// may come from data and the desktop opener would run whatever handler it names. The opener is
// `xdg-open`, started directly with the address as its one argument, never through a shell.
//
// Tests and headless runs never start a program: put a hook in place (BrowserRecorder records
// what would have opened). With no hook, only a running desktop engine launches the opener. The
// hook belongs to the running engine (a service of it); with no engine nothing opens.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class Browser {
public:
    // Whether the address was handed to the opener.
    static bool OpenURL(std::string_view url);
    // The checks OpenURL applies.
    static bool IsAllowedURL(std::string_view url);
    // Shows a file or folder the game wrote itself (a shared screenshot) with the desktop's
    // opener, as a file:// address with its path percent-encoded. Only an existing absolute path
    // is opened; the same hook as OpenURL receives it.
    static bool OpenLocal(const std::filesystem::path& path);
    // "file://" and the path, every byte outside A-Z a-z 0-9 - . _ ~ / percent-encoded.
    static std::string FileAddress(const std::filesystem::path& path);

    // Receives every allowed address instead of xdg-open; returns whether it "opened" it. Kept by
    // the running engine until it goes or another opener replaces it.
    using Opener = std::function<bool(const std::string&)>;
    static void SetOpener(Opener opener);  // empty: back to xdg-open
};

// Test helper: while alive, allowed addresses are recorded instead of opened (needs an engine).
class BrowserRecorder {
public:
    BrowserRecorder() {
        Browser::SetOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~BrowserRecorder() { Browser::SetOpener({}); }
    BrowserRecorder(const BrowserRecorder&) = delete;
    BrowserRecorder& operator=(const BrowserRecorder&) = delete;

    std::vector<std::string> opened;
};

}  // namespace vorn
