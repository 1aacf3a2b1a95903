#include "DriveBots.h"

#include <fmt/format.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace vorn {
namespace {

volatile sig_atomic_t stopRequested = 0;

void OnStop(int) {
    stopRequested = 1;
}

std::string DefaultGame() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "vorn";
    // build/<preset>/tools/vorn-bot -> build/<preset>/app/vorn
    return (self.parent_path().parent_path() / "app" / "vorn").string();
}

bool Joined(const fs::path& log) {
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line))
        if (line.find("Room joined") != std::string::npos) return true;
    return false;
}

}  // namespace

int RunDriveBots(const DriveBotOptions& o) {
    const std::string game = o.game.empty() ? DefaultGame() : o.game;
    if (access(game.c_str(), X_OK) != 0) {
        std::cerr << "vorn-bot: cannot run the game at " << game << " (use --game PATH)\n";
        return 2;
    }
    char pattern[] = "/tmp/vorn-bots-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) {
        std::cerr << "vorn-bot: cannot make a folder for the bots' save stores\n";
        return 1;
    }
    const std::string server = fmt::format("{}:{}", o.host, o.port);
    const std::string frames =
        o.seconds > 0 ? fmt::format("{}", int64_t(o.seconds * 60.0)) : std::string("-1");
    struct Bot {
        pid_t pid = -1;
        std::string nickname;
        fs::path log;
    };
    std::vector<Bot> bots;
    signal(SIGINT, OnStop);
    signal(SIGTERM, OnStop);
    for (int i = 1; i <= o.bots; ++i) {
        Bot b;
        b.nickname = fmt::format("{}_{}", o.prefix, i);
        const fs::path store = fs::path(dir) / b.nickname;
        fs::create_directories(store);
        b.log = fs::path(dir) / (b.nickname + ".log");
        std::vector<std::string> args = {game,          "--headless", "--start-scene",  "Level_1",
                                         "--online",    b.nickname,   "--server",       server,
                                         "--autopilot", "--data-dir", store.string(),   "--frames",
                                         frames,        "--seed",     std::to_string(i)};
        pid_t pid = fork();
        if (pid == 0) {
            FILE* out = std::fopen(b.log.c_str(), "w");
            if (out) {
                dup2(fileno(out), STDOUT_FILENO);
                dup2(fileno(out), STDERR_FILENO);
            }
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(game.c_str(), argv.data());
            _exit(127);
        }
        if (pid < 0) {
            std::cerr << "vorn-bot: cannot start bot " << b.nickname << "\n";
            continue;
        }
        b.pid = pid;
        bots.push_back(b);
        std::cout << "vorn-bot: " << b.nickname << " drives (log " << b.log.string() << ")\n";
    }
    int failures = o.bots - int(bots.size());
    size_t running = bots.size();
    bool stopped = false;
    while (running > 0) {
        if (stopRequested && !stopped) {
            stopped = true;
            for (auto& b : bots)
                if (b.pid > 0) kill(b.pid, SIGTERM);
        }
        int status = 0;
        pid_t done = waitpid(-1, &status, 0);
        if (done < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (auto& b : bots) {
            if (b.pid != done) continue;
            b.pid = -1;
            --running;
            const bool joined = Joined(b.log);
            const bool ok = joined && ((WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
                                       (stopped && WIFSIGNALED(status)));
            if (!ok) ++failures;
            std::cout << fmt::format("vorn-bot: {} {} ({})\n", b.nickname,
                                     joined ? "drove in a room" : "never joined a room",
                                     WIFEXITED(status)
                                         ? fmt::format("exit {}", WEXITSTATUS(status))
                                         : fmt::format("signal {}", WTERMSIG(status)));
        }
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace vorn
