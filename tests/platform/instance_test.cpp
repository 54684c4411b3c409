// The saver's lock: where its file lives in each environment, one for each display, and
// a claim refused only while another holder has the same display's lock.
#include "platform/instance.h"
#include "platform/instance_testing.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct LockEnvironment {
    const char* name;
    const char* runtime; // XDG_RUNTIME_DIR, relative to the test's folder when not null
    const char* config;  // XDG_CONFIG_HOME, likewise
    bool home;           // HOME set to the test's folder, else unset
    const char* display;
    const char* wayland;
    const char* expected; // the lock file; "~" is the password database's home folder
};

const LockEnvironment environments[] = {
    {"runtime folder", "run", "config", true, ":0", nullptr, "run/quenva-saver-%3A0.lock"},
    {"second X display", "run", nullptr, true, ":1", nullptr, "run/quenva-saver-%3A1.lock"},
    {"screen number dropped", "run", nullptr, true, ":1.2", nullptr, "run/quenva-saver-%3A1.lock"},
    {"remote display", "run", nullptr, true, "host.example:10.0", nullptr,
     "run/quenva-saver-host%2Eexample%3A10.lock"},
    {"Wayland only", "run", nullptr, true, nullptr, "wayland-0", "run/quenva-saver-wayland-0.lock"},
    {"X before Wayland", "run", nullptr, true, ":0", "wayland-0", "run/quenva-saver-%3A0.lock"},
    {"a path as display", "run", nullptr, true, nullptr, "/run/user/1/w/../x",
     "run/quenva-saver-%2Frun%2Fuser%2F1%2Fw%2F%2E%2E%2Fx.lock"},
    {"no display", "run", nullptr, true, nullptr, nullptr, "run/quenva-saver.lock"},
    {"no runtime folder: the profile's", nullptr, "config", true, ":0", nullptr,
     "config/plimora/quenva-saver-%3A0.lock"},
    {"no XDG folders: the home's", nullptr, nullptr, true, ":0", nullptr,
     ".config/plimora/quenva-saver-%3A0.lock"},
    {"relative XDG folders ignored", "", "", true, ":0", nullptr,
     ".config/plimora/quenva-saver-%3A0.lock"},
    {"no HOME: the password database's", nullptr, nullptr, false, ":0", nullptr,
     "~/.config/plimora/quenva-saver-%3A0.lock"},
};

TEST(SaverLock, FileForEachEnvironment) {
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    const std::string databaseHome = entry->pw_dir;
    for (const LockEnvironment& env : environments) {
        SCOPED_TRACE(env.name);
        TempFolder folder;
        const std::string base = folder.Path().string() + "/";
        const std::string runtime = env.runtime == nullptr ? "" : base + env.runtime;
        const std::string config = env.config == nullptr ? "" : base + env.config;
        // An empty name stands for a relative folder, which the convention ignores.
        ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", env.runtime == nullptr   ? nullptr
                                                : env.runtime[0] == '\0' ? "run"
                                                                         : runtime.c_str());
        ScopedEnv configEnv("XDG_CONFIG_HOME", env.config == nullptr   ? nullptr
                                               : env.config[0] == '\0' ? "config"
                                                                       : config.c_str());
        ScopedEnv homeEnv("HOME", env.home ? folder.Path().c_str() : nullptr);
        ScopedEnv displayEnv("DISPLAY", env.display);
        ScopedEnv waylandEnv("WAYLAND_DISPLAY", env.wayland);
        std::string expected = env.expected;
        expected = expected[0] == '~' ? databaseHome + expected.substr(1) : base + expected;
        EXPECT_EQ(SaverLockFile(), expected);
    }
}

TEST(SaverLock, LongDisplayNameStaysAFileName) {
    TempFolder folder;
    ScopedEnv runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    const std::string longName(600, '/');
    ScopedEnv display("DISPLAY", (longName + "a:0").c_str());
    const std::string one = SaverLockFile();
    std::string name = one.substr(one.rfind('/') + 1);
    EXPECT_LE(name.size(), 255u);
    ScopedEnv other("DISPLAY", (longName + "b:0").c_str());
    EXPECT_NE(SaverLockFile(), one); // cut alike, told apart by the hash
}

// Holds the lock of a display as another saver would: flock locks of two opens of one
// file exclude each other, within one process too.
class HeldLock {
  public:
    explicit HeldLock(const std::string& path)
        : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
    ~HeldLock() {
        if (fd_ >= 0)
            close(fd_);
    }
    bool Take() { return fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0; }

  private:
    int fd_;
};

TEST(SaverLock, ASaverOnAnotherDisplayIsNotAnotherCopy) {
    for (const bool runtimeFolder : {true, false}) {
        SCOPED_TRACE(runtimeFolder ? "runtime folder" : "profile folder, made when missing");
        TempFolder folder;
        ScopedEnv runtime("XDG_RUNTIME_DIR", runtimeFolder ? folder.Path().c_str() : nullptr);
        ScopedEnv config("XDG_CONFIG_HOME", folder.File("config").c_str());
        ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        ScopedEnv display("DISPLAY", ":0");
        ASSERT_EQ(ClaimSaverInstance(), 1); // makes the folder where it is missing
        ReleaseSaverInstance();
        HeldLock first(SaverLockFile());
        ASSERT_TRUE(first.Take());
        EXPECT_EQ(ClaimSaverInstance(), 0);
        {
            ScopedEnv sameServer("DISPLAY", ":0.1");
            EXPECT_EQ(ClaimSaverInstance(), 0);
        }
        ScopedEnv second("DISPLAY", ":1");
        EXPECT_EQ(ClaimSaverInstance(), 1);
        EXPECT_EQ(ClaimSaverInstance(), 1); // held already
        ReleaseSaverInstance();
    }
}

} // namespace
