#pragma once
// The real game as a child process, for the tests that run the executable itself.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace vorn::desktoptest {

// The full path of an executable found on PATH, or empty.
std::string FindOnPath(const std::string& program);
// Runs argv (no shell) with stdout and stderr into logFile; the exit code, -1 on a timeout,
// -2 when it could not start, -3 when a signal ended it.
int RunProcess(const std::vector<std::string>& args, const std::filesystem::path& logFile,
               std::chrono::seconds limit);

}  // namespace vorn::desktoptest
