/*
 * Checks that reported events end up as JSON in a file, one object to a line. The fixture points
 * the shared Analytics at a temporary folder, with a size limit and a number of kept files that a
 * test can lower. The tests report events, flush, and only then read the files back, so that the
 * flush has put the lines on disk. Rotation, switching off and a folder that cannot be written are
 * covered as well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Prefs.h"
#include "engine/Time.h"
#include "platform/analytics/Analytics.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace vorn {
namespace {
namespace fs = std::filesystem;

std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class AnalyticsFile : public testing::EngineFixture {
protected:
    testing::TempDir dir;
    void Use(size_t maxBytes = size_t(1) << 20, int kept = 3) {
        Analytics::Settings s;
        s.folder = dir.path;
        s.maxFileBytes = maxBytes;
        s.keptFiles = kept;
        Analytics::Configure(s);
    }
};

TEST(AnalyticsLine, IsOneJsonObjectWithEscapedFields) {
    // A fixed time makes the stamp predictable: 1798120091 s is 20811 days and 49691 s after the
    // epoch, and 49691 s is 13:48:11.
    const int64_t ticks = DateTime::UnixEpochTicks + int64_t(1798120091) * DateTime::TicksPerSecond;
    const std::string line = Analytics::FormatLine(
        "Unlock car color", {{"material", "Red \"Metallic\"\n"}, {"bad", "\xff\xfe"}}, ticks);
    // A raw line break inside a field would split one event over two lines.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const auto j = nlohmann::json::parse(line);
    EXPECT_EQ(j["t"], "2026-12-24T13:48:11Z");
    EXPECT_EQ(j["event"], "Unlock car color");
    EXPECT_EQ(j["material"], "Red \"Metallic\"\n");
    EXPECT_TRUE(j["bad"].is_string());  // not UTF-8: replaced, the line still reads
}

TEST_F(AnalyticsFile, EventsAreAppendedInOrder) {
    Use();
    Analytics::Report("Unlock car color", {{"material", "Red"}});
    Analytics::Report("Buy part", {{"part", "spoiler"}});
    Analytics::Flush();
    const auto lines = Lines(dir.path / Analytics::FILE_NAME);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["material"], "Red");
    EXPECT_EQ(nlohmann::json::parse(lines[1])["event"], "Buy part");
}

TEST_F(AnalyticsFile, AFullFileRotatesAndTheOldestIsDropped) {
    // A line here is about 50 bytes, so 40 events need some 2,000, far more than three files of
    // 300 can hold. The count of three includes the current file, which is why .1 and .2 exist and
    // .3 must not.
    Use(300, 3);
    for (int i = 0; i < 40; ++i) Analytics::Report("Tick", {{"n", std::to_string(i)}});
    Analytics::Flush();
    EXPECT_TRUE(fs::exists(dir.path / "analytics.jsonl"));
    EXPECT_TRUE(fs::exists(dir.path / "analytics.1.jsonl"));
    EXPECT_TRUE(fs::exists(dir.path / "analytics.2.jsonl"));
    EXPECT_FALSE(fs::exists(dir.path / "analytics.3.jsonl"));
    for (const auto& e : fs::directory_iterator(dir.path)) EXPECT_LE(fs::file_size(e), 300u);
    // The newest event is in the current file.
    const auto lines = Lines(dir.path / "analytics.jsonl");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(nlohmann::json::parse(lines.back())["n"], "39");
}

TEST_F(AnalyticsFile, OffBySettingWritesNothing) {
    Use();
    Analytics::SetEnabled(false);
    Analytics::Report("Unlock car color");
    Analytics::Flush();
    EXPECT_FALSE(fs::exists(dir.path / Analytics::FILE_NAME));
    // The switch is shared by the whole process, so leaving it off would silence later tests.
    Analytics::SetEnabled(true);
}

TEST_F(AnalyticsFile, AnUnwritableFolderLogsOnceAndTheGameGoesOn) {
    // A file where the folder should be: nothing can be created below it.
    const fs::path blocked = dir.path / "blocked";
    // The temporary stream closes at the end of this statement, so the file is in place before
    // Analytics is configured.
    std::ofstream(blocked) << "x";
    Analytics::Settings s;
    s.folder = blocked;
    Analytics::Configure(s);
    for (int i = 0; i < 5; ++i) {
        Analytics::Report("Tick");
        Analytics::Flush();
    }
    EXPECT_EQ(log->Count("Analytics: cannot write"), 1);
}

}  // namespace
}  // namespace vorn
