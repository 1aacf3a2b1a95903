// Stores the game can read but not write, stores held by another process, and files that are no
// store at all: what can be read is read, nothing is lost or left hanging, and Status() says
// why this session's progress will not be kept.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "support/FullDiskVfs.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace vorn {
namespace {

// Reads in binary so that a before and after comparison covers the exact bytes. A file that cannot
// be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Returns a set because directory iteration has no defined order; two listings of an unchanged
// folder then compare equal.
std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

class StoreProblems : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleLevel(LogLevel::Warning);
        log = std::make_unique<LogCapture>();
        file = dir.path / Prefs::kFileName;
    }
    // Runs even when an ASSERT ends the test early, so the static store never stays open into the
    // next test. Tests may have closed it already, so Close has to accept a second call.
    void TearDown() override { Prefs::Close(); }

    void Seed() {
        ASSERT_TRUE(Prefs::Open(file));
        Prefs::SetInt("money", 5);
        Prefs::SetString("current_car", "sedan");
        Prefs::Close();
    }

    // Declared first and therefore destroyed last, after the paths and the log capture that go
    // with it.
    testing::TempDir dir;
    fs::path file;
    std::unique_ptr<LogCapture> log;
};

// --- files that are not a store ----------------------------------------------------------------

struct OddCase {
    const char* name;
    const char* odd;  // the name that is not a regular file
    bool fifo;        // a FIFO, else a folder
};

// GoogleTest finds this through the parameter's namespace and uses it in test listings and failure
// messages; otherwise it would dump the struct's raw bytes.
void PrintTo(const OddCase& c, std::ostream* os) {
    *os << c.name;
}

class NotARegularFile : public StoreProblems, public ::testing::WithParamInterface<OddCase> {};

// A FIFO blocks whoever opens it for reading until a writer comes; the store never opens one.
TEST_P(NotARegularFile, IsRefusedWithoutBeingOpenedAndLeftAsItIs) {
    // When the store itself is the odd file, seeding would put a regular file there and mkfifo
    // would fail because the name is taken. For the -wal and -shm cases a proper store must exist
    // beside the FIFO, so that only the side file can be the reason for the refusal.
    if (std::string_view(GetParam().odd) != "prefs.db") Seed();
    const fs::path odd = dir.path / GetParam().odd;
    if (GetParam().fifo)
        ASSERT_EQ(mkfifo(odd.c_str(), 0600), 0);
    else
        fs::create_directory(odd);

    // Open returns false, yet the session still works: values go to memory, as the set and get
    // below show, and Status gives the reason.
    EXPECT_FALSE(Prefs::Open(file));
    EXPECT_EQ(Prefs::Status().mode, PrefsMode::Memory);
    EXPECT_EQ(Prefs::Status().notKeptReason,
              std::string(GetParam().odd) + " is not a regular file");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "is not a regular file")) << log->Joined();
    EXPECT_TRUE(log->Contains("progress will not be kept"));
    Prefs::SetInt("k", 1);
    EXPECT_EQ(Prefs::GetInt("k"), 1);
    Prefs::Close();
    EXPECT_EQ(fs::is_fifo(odd), GetParam().fifo);
    EXPECT_EQ(fs::is_directory(odd), !GetParam().fifo);
}

INSTANTIATE_TEST_SUITE_P(Cases, NotARegularFile,
                         ::testing::Values(OddCase{"FifoAsTheStore", "prefs.db", true},
                                           OddCase{"FifoAsItsLog", "prefs.db-wal", true},
                                           OddCase{"FifoAsItsSharedMemory", "prefs.db-shm", true},
                                           OddCase{"FolderAsTheStore", "prefs.db", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- a store another process holds ---------------------------------------------------------------

TEST_F(StoreProblems, StoreHeldForAMomentByAnotherProcessIsWaitedFor) {
    Seed();
    // The child uses the pipe to say that it now holds the store. Without that signal the parent
    // could open first and never have to wait.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on each path, with its own code per failure. A normal return
    // would carry on running the tests and destroy its copy of the fixture, deleting the folder
    // the parent still uses.
    if (child == 0) {
        Log::SetConsoleEnabled(false);
        if (!Prefs::Open(file)) _exit(3);
        Prefs::SetInt("tool", 1);
        char ready = 1;
        if (write(fds[1], &ready, 1) != 1) _exit(4);
        // As long as a vorn-save command takes, well inside the wait.
        usleep(300 * 1000);
        Prefs::Close();
        _exit(0);
    }
    char ready = 0;
    ASSERT_EQ(read(fds[0], &ready, 1), 1);
    // The child still holds the store for about 300 ms at this point, so Open has to wait and not
    // fall back to memory. Reading "tool" as 1 then shows that the child's write is visible.
    EXPECT_TRUE(Prefs::Open(file)) << log->Joined();
    EXPECT_TRUE(Prefs::Status().persistent());
    EXPECT_EQ(Prefs::GetInt("tool"), 1);
    EXPECT_EQ(Prefs::GetInt("money"), 5);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(fds[0]);
    close(fds[1]);
}

// --- stores that can be read but not written -----------------------------------------------------

// Runs body in a child that cannot write the store's folder, and returns what it reported.
// Root writes anywhere, so as root the child becomes nobody, for whom the folder is read-only.
std::string InReadOnlyFolder(const fs::path& dir, const std::function<std::string()>& body) {
    const bool root = geteuid() == 0;
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
    // Without root, the owner's own write bit has to go, hence 0555. With root, 0755 is enough,
    // because the child runs as another user and gets only read and search permission.
    chmod(dir.c_str(), root ? 0755 : 0555);
    for (auto& f : files) chmod(f.c_str(), 0644);
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // The group must be changed first, because after setuid the process no longer has the
        // right to change it.
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(5);
        std::string report = body();
        if (write(fds[1], report.data(), report.size()) != ssize_t(report.size())) _exit(6);
        _exit(0);
    }
    // The parent's copy of the write end has to be closed, or the read loop below would never see
    // the end of the data and would hang.
    close(fds[1]);
    std::string report;
    char buffer[512];
    // The pipe is drained before waitpid, so a long report cannot leave the child blocked on a
    // full pipe while the parent waits for it to exit.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Gives the owner write permission again, which reopening the store and removing the folder
    // both need.
    chmod(dir.c_str(), 0700);
    // Appending the status spoils the comparison in the caller, so a dead child fails the test.
    // The number is the raw wait status: on Linux an exit code of 5 shows as 1280, which is 5 *
    // 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        report += " (child ended with " + std::to_string(status) + ")";
    return report;
}

struct ReadOnlyCase {
    const char* name;
    bool logLeftBehind;  // the last writes are still in the write-ahead log (a crash)
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadOnlyFolder : public StoreProblems, public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(ReadOnlyFolder, StoreIsReadIntoMemoryAndTheFileIsLeftAsItIs) {
    Seed();
    if (GetParam().logLeftBehind) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Log::SetConsoleEnabled(false);
            if (!Prefs::Open(file)) _exit(3);
            Prefs::SetInt("money", 9);
            // SIGKILL cannot be caught, so no closing code runs and the value 9 stays in the
            // write-ahead log without being merged into the main file.
            kill(getpid(), SIGKILL);
        }
        waitpid(child, nullptr, 0);
        // Makes sure the crash really left a log with content; with an empty one this case would
        // only repeat the cleanly closed one.
        ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
    }
    const auto before = Names(dir.path);
    const std::string bytes = ReadAll(file);

    // The body runs in a forked process, so nothing it assigns or captures reaches the parent. The
    // returned text is the only way back, which is why all results are packed into one line.
    std::string report = InReadOnlyFolder(dir.path, [&] {
        Log::SetConsoleEnabled(false);
        LogCapture childLog;
        const bool opened = Prefs::Open(file);
        const PrefsStatus status = Prefs::Status();
        std::string r = fmt::format("opened={} copy={} reason={} money={} car={}", opened,
                                    status.mode == PrefsMode::ReadOnlyCopy, status.notKeptReason,
                                    Prefs::GetInt("money"), Prefs::GetString("current_car"));
        Prefs::SetInt("money", 100);  // kept for the session only
        r += fmt::format(" after={} logged={}", Prefs::GetInt("money"),
                         childLog.Contains(LogLevel::Error, "progress will not be kept"));
        Prefs::Close();
        return r;
    });

    // Seed stored 5 and the killed child wrote 9. Seeing 9 proves that the log was read along with
    // the main file.
    const int money = GetParam().logLeftBehind ? 9 : 5;
    EXPECT_EQ(report,
              fmt::format("opened=false copy=true reason=the save folder is read-only money={} "
                          "car=sedan after=100 logged=true",
                          money));
    // Neither the list of names nor the bytes may change, so reading must not leave new side files
    // behind or merge the log into the store.
    EXPECT_EQ(Names(dir.path), before);
    EXPECT_EQ(ReadAll(file), bytes);
    ASSERT_TRUE(Prefs::Open(file));
    // The 100 set during the read-only session must be gone, since it was held in memory only.
    EXPECT_EQ(Prefs::GetInt("money"), money);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyFolder,
                         ::testing::Values(ReadOnlyCase{"CleanlyClosed", false},
                                           ReadOnlyCase{"LogLeftByACrash", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreProblems, StoreOnAFullDiskIsReadIntoMemoryAndTheFileIsLeftAsItIs) {
    Seed();
    const std::string bytes = ReadAll(file);
    {
        // The inner scope ends the simulated disk before the file is compared, and Close is called
        // while it still exists.
        testing::FullDiskVfs disk;
        disk.full = true;
        EXPECT_FALSE(Prefs::Open(file));
        EXPECT_EQ(Prefs::Status().mode, PrefsMode::ReadOnlyCopy);
        EXPECT_EQ(Prefs::Status().notKeptReason, "the disk is full");
        EXPECT_TRUE(log->Contains(LogLevel::Error, "the disk is full")) << log->Joined();
        EXPECT_EQ(Prefs::GetInt("money"), 5);
        EXPECT_EQ(Prefs::GetString("current_car"), "sedan");
        Prefs::SetInt("money", 6);
        EXPECT_EQ(Prefs::GetInt("money"), 6);
        Prefs::Close();
    }
    EXPECT_EQ(ReadAll(file), bytes);
}

TEST_F(StoreProblems, DiskThatFillsDuringTheSessionIsReportedUntilAWriteSucceeds) {
    Seed();
    // Created before Open so that the store is opened through it; the disk can then be made full
    // in the middle of the session.
    testing::FullDiskVfs disk;
    ASSERT_TRUE(Prefs::Open(file));
    disk.full = true;
    // A store that opened normally does not switch to memory when a write fails. The write throws,
    // and the caller has to handle it.
    EXPECT_THROW(Prefs::SetInt("money", 7), PrefsError);
    EXPECT_FALSE(Prefs::Status().persistent());
    EXPECT_EQ(Prefs::Status().notKeptReason, "the disk is full");
    disk.full = false;
    // Freeing the disk alone is not what this test relies on: Status is checked again only after
    // this write has gone through.
    Prefs::SetInt("money", 8);
    EXPECT_TRUE(Prefs::Status().persistent());
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(file));
    EXPECT_EQ(Prefs::GetInt("money"), 8);
}

}  // namespace
}  // namespace vorn
