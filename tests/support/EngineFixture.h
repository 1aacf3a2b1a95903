#pragma once
// A fresh headless engine per test: in-memory preference store, captured log, fixed seed,
// the system wall clock, and 60 simulated frames per second.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace vorn::testing {

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs n frames of 1/60 s real time each.
    void Frames(int n);
    // Runs frames of 1/60 s until at least `seconds` of real time have passed.
    void Seconds(double seconds);

    std::unique_ptr<Engine> engine;
    std::unique_ptr<LogCapture> log;
};

}  // namespace vorn::testing
