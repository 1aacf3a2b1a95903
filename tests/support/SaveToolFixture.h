#pragma once
// Runs vorn-save's commands in-process against a fresh store folder. Suites that use it link
// the vorn_save_commands object library.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "support/TempDir.h"
#include "tools/save/SaveCommands.h"

namespace vorn::testing {

class SaveToolFixture : public ::testing::Test {
protected:
    struct Result {
        int code;
        std::string out;
        std::string err;
    };

    void SetUp() override { Log::SetConsoleLevel(LogLevel::Warning); }
    void TearDown() override { Prefs::Close(); }

    // vorn-save --dir <temp> args...
    Result Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"vorn-save", "--dir", dir.path.string()});
        std::ostringstream out, err;
        int code = save::Run(args, out, err);
        return {code, out.str(), err.str()};
    }

    TempDir dir;
};

}  // namespace vorn::testing
