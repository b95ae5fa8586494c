// The settings file killed at random moments of its writes, a few hundred
// times over one folder: each round a child opens the store and writes as
// fast as it can, every write moving the file from state n to state n + 1
// (the key "counter" n + 1, the other keys as they were), and tells the parent
// after each write that returned; the parent kills it with SIGKILL after a
// random short delay and opens the file again. It must read cleanly as the
// last state reported or the one being written, with every other key intact:
// never lost, never damaged, nothing kept aside as bad.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "platform/engine/log.hpp"
#include "platform/engine/settings_store.hpp"
#include "settings_folder.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;
using platform::SettingsStore;

namespace {

constexpr int kRounds = 300;
// Keys besides the counter, so that a write is a few KiB and a kill can land
// inside it as well as between two.
constexpr int kOtherKeys = 150;
constexpr int kMaxWritesPerRound = 50;  // then the child waits to be killed

std::string OtherKey(int i) { return "key_" + std::to_string(i); }
int OtherValue(int i) { return 1000 + 7 * i; }
float OtherFloat(int i) { return 0.25f * static_cast<float>(i); }

// The child: never returns. Reports the counter it found, then each one it wrote.
[[noreturn]] void WriteUntilKilled(const std::string& folder, int reportFd) {
    SettingsStore store(folder);
    auto report = [&](int v) {
        if (::write(reportFd, &v, sizeof v) != sizeof v) ::_exit(3);
    };
    int n = store.GetInt("counter", -1);
    if (n < 0 || !store.lastError().empty()) ::_exit(4);
    report(n);
    for (int w = 0; w < kMaxWritesPerRound; ++w) {
        store.SetInt("counter", ++n);
        if (!store.lastError().empty()) ::_exit(5);
        report(n);
    }
    for (;;) ::pause();
}

using settings_test::Strays;

class SettingsKill : public ::testing::Test {
protected:
    void SetUp() override {
        tmp_ = std::make_unique<support::TempDir>("tillrider-settings-kill");
        ASSERT_FALSE(tmp_->path().empty());
        dir = tmp_->path();
    }
    void TearDown() override {
        tmp_.reset();
    }
    std::unique_ptr<support::TempDir> tmp_;
    fs::path dir;
};

TEST_F(SettingsKill, EveryKillLeavesTheOldOrTheNewStateWhole) {
    {
        SettingsStore seed(dir.string());
        for (int i = 0; i < kOtherKeys; ++i) {
            seed.SetInt(OtherKey(i), OtherValue(i));
            seed.SetFloat(OtherKey(i) + "_f", OtherFloat(i));
        }
        seed.SetInt("counter", 0);
        ASSERT_EQ(seed.lastError(), "");
    }
    std::mt19937 random(1226);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    int written = 0, inFlight = 0, leftovers = 0;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            platform::log::SetEnabled(false);
            WriteUntilKilled(dir.string(), fds[1]);
        }
        ::close(fds[1]);
        int found = -1;
        const bool started = ::read(fds[0], &found, sizeof found) == sizeof found;
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(started && WIFSIGNALED(status)) << "round " << round << ": the child failed, status " << status;
        int done = found;  // the last write that returned
        for (int v = 0; ::read(fds[0], &v, sizeof v) == sizeof v;) done = v;
        ::close(fds[0]);
        written += done - found;

        platform::log::StartCapture();
        SettingsStore reopened(dir.string());
        const auto lines = platform::log::StopCapture();
        ASSERT_EQ(reopened.lastError(), "") << "round " << round;
        ASSERT_TRUE(lines.empty()) << "round " << round << ": " << lines.front();
        ASSERT_EQ(reopened.keptAsidePath(), "") << "round " << round;
        const int counter = reopened.GetInt("counter", -1);
        ASSERT_TRUE(counter == done || counter == done + 1)
            << "round " << round << ": counter " << counter << ", the last write that returned wrote " << done;
        inFlight += counter == done + 1 ? 1 : 0;
        for (int i = 0; i < kOtherKeys; ++i) {
            ASSERT_EQ(reopened.GetInt(OtherKey(i), -1), OtherValue(i)) << "round " << round << " key " << i;
            ASSERT_EQ(reopened.GetFloat(OtherKey(i) + "_f", -1.f), OtherFloat(i)) << "round " << round << " key " << i;
        }
        // A kill between the temporary file and the rename leaves that file;
        // the next write removes it, so they never pile up.
        const auto strays = Strays(dir);
        ASSERT_LE(strays.size(), 1u) << "round " << round << ": " << ::testing::PrintToString(strays);
        for (const auto& s : strays) ASSERT_EQ(s.rfind("settings.json.tmp-", 0), 0u) << s;
        leftovers += static_cast<int>(strays.size());
    }
    EXPECT_GT(written, 0) << "no child finished a write before its kill";
    RecordProperty("writes", written);
    RecordProperty("killed_after_the_rename", inFlight);
    RecordProperty("temporary_files_left", leftovers);
}

}  // namespace
