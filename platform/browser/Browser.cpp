#include "platform/browser/Browser.h"

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/Engine.h"
#include "engine/Log.h"

extern char** environ;

namespace vorn {
namespace {

constexpr size_t MAX_URL_LENGTH = 2048;

// The engine's opener hook and the openers it started.
struct BrowserState {
    Browser::Opener opener;
    // Process ids that waitpid has not collected yet; ReapChildren takes an id out once it has.
    std::vector<pid_t> children;
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Openers exit once they have handed the address on; collect them so none lingers as a zombie.
void ReapChildren(std::vector<pid_t>& children) {
    // WNOHANG keeps this from blocking: waitpid returns 0 for a child that still runs, and its id
    // stays listed. ECHILD means there is no such child left to wait for, so that id goes too.
    std::erase_if(children, [](pid_t pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

bool SpawnOpener(BrowserState& state, const std::string& url) {
    ReapChildren(state.children);
    std::string program = "xdg-open";
    // argv takes char* rather than const char*, so both strings are copied into locals that
    // outlive the call.
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number instead of setting errno. Zero only says that the
    // process was started, not that it found a handler for the address.
    if (rc != 0) {
        Log::Error("Browser: cannot start xdg-open: {}", std::strerror(rc));
        return false;
    }
    state.children.push_back(pid);
    return true;
}

// Printable ASCII only, no spaces: a real address is percent-encoded.
std::string_view Rejection(std::string_view url) {
    // The result is the reason for refusing; an empty view means the address is accepted.
    if (url.empty()) return "empty address";
    if (url.size() > MAX_URL_LENGTH) return "address too long";
    for (char c : url) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f) return "address holds spaces, control or non-ASCII characters";
    }
    if (StartsWithNoCase(url, "https://") || StartsWithNoCase(url, "http://")) {
        std::string_view rest = url.substr(url.find("//") + 2);
        std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
        if (auto at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
        if (host.empty() || host.front() == ':') return "address has no host";
        return {};
    }
    if (StartsWithNoCase(url, "mailto:")) {
        if (url.size() == 7) return "mail address is empty";
        return {};
    }
    return "only http, https and mailto addresses are opened";
}

}  // namespace

bool Browser::IsAllowedURL(std::string_view url) {
    return Rejection(url).empty();
}

void Browser::SetOpener(Opener opener) {
    // Clearing the hook without an engine is not an error, so a BrowserRecorder may outlive the
    // engine without a log line.
    if (Engine* engine = Engine::Current())
        engine->Service<BrowserState>().opener = std::move(opener);
    else if (opener)
        Log::Error("Browser: opener not kept: no engine running");
}

bool Browser::OpenURL(std::string_view url) {
    if (auto why = Rejection(url); !why.empty()) {
        // Log a bounded, printable form: the address may be hostile.
        std::string shown(url.substr(0, 200));
        std::replace_if(
            shown.begin(), shown.end(),
            [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, '?');
        Log::Error("Browser: refused to open '{}': {}", shown, why);
        return false;
    }
    std::string address(url);
    Engine* engine = Engine::Current();
    if (!engine) {
        Log::Info("Browser: no engine running, not opening {}", address);
        return false;
    }
    BrowserState& state = engine->Service<BrowserState>();
    // The hook is called through a copy, so one that replaces itself with SetOpener does not
    // destroy the function while it runs.
    if (Opener opener = state.opener) return opener(address);
    // Only a desktop run has someone to show a browser to.
    if (engine->backend().IsHeadless()) {
        Log::Info("Browser: headless run, not opening {}", address);
        return false;
    }
    Log::Info("Browser: opening {}", address);
    return SpawnOpener(state, address);
}

std::string Browser::FileAddress(const std::filesystem::path& path) {
    std::string out = "file://";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
            out += char(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

bool Browser::OpenLocal(const std::filesystem::path& path) {
    std::error_code ec;
    // With an error code, exists reports a failed lookup as false instead of throwing.
    if (!path.is_absolute() || !std::filesystem::exists(path, ec)) {
        Log::Error("Browser: refused to show '{}': not an existing absolute path", path.string());
        return false;
    }
    const std::string address = FileAddress(path);
    Engine* engine = Engine::Current();
    if (!engine) return false;
    BrowserState& state = engine->Service<BrowserState>();
    if (Opener opener = state.opener) return opener(address);
    if (engine->backend().IsHeadless()) {
        Log::Info("Browser: headless run, not showing {}", address);
        return false;
    }
    Log::Info("Browser: showing {}", address);
    return SpawnOpener(state, address);
}

}  // namespace vorn
