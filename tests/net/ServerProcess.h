/*
 * Forks and executes the given binary with its stdout and stderr on one pipe, then polls that pipe
 * until the port shows up in the text. Stop signals the child and reaps it, and the destructor
 * kills and reaps a child that Stop did not. Every read goes through one non-blocking helper that
 * appends to the same string, so assertions see the full text from the start.
 */
#pragma once
// The real vorn-server as a child process on 127.0.0.1 and a port the kernel picks; its output
// is read to learn the port and kept for assertions.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace vorn::testing {

class ServerProcess {
public:
    explicit ServerProcess(const std::string& exe, std::vector<std::string> extra = {}) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            std::vector<std::string> args = {
                exe, "--bind", "127.0.0.1", "--port", "0", "--summary-seconds", "1"};
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        out = fds[0];
        // Without this, a read on an empty pipe would block and the deadlines below would not be
        // honoured.
        fcntl(out, F_SETFL, O_NONBLOCK);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (port == 0 && std::chrono::steady_clock::now() < until) {
            Read();
            auto at = output.find("listening on 127.0.0.1:");
            if (at != std::string::npos) {
                // 23 is the length of the searched text. The port is parsed only when the space
                // after it has arrived, so digits split across two reads are not taken for a
                // shorter number.
                auto end = output.find(' ', at + 23);
                if (end != std::string::npos)
                    port = static_cast<uint16_t>(std::stoi(output.substr(at + 23, end - at - 23)));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~ServerProcess() {
        // Once the child is reaped its pid may belong to another process, so it must not be
        // signalled again.
        if (pid > 0 && !exited) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
    }

    // Sends the signal and waits (at most 10 s) for the exit code; -1 if it did not end.
    int Stop(int signal) {
        if (pid <= 0) return -1;
        kill(pid, signal);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                Read();
                // Death by signal maps to 128 plus its number, as in a shell: SIGKILL (9) gives
                // 137.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            // Draining while waiting matters: a child blocked on a full pipe could not finish its
            // shutdown.
            Read();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    const std::string& Output() {
        Read();
        return output;
    }

    pid_t pid = -1;
    // Stays 0 if no port was announced within ten seconds.
    uint16_t port = 0;

private:
    void Read() {
        char buf[4096];
        ssize_t n;
        while (out >= 0 && (n = read(out, buf, sizeof buf)) > 0) output.append(buf, size_t(n));
    }
    int out = -1;
    bool exited = false;
    std::string output;
};

}  // namespace vorn::testing
