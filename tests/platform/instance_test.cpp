// The saver's lock: where its file lives in each environment, one for each display, and
// a claim refused only while another holder has the same display's lock.
#include "platform/instance.h"
#include "platform/instance_testing.h"
#include "platform/resource_tables.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// The folder and the lock are named by the program's facts: another program's take
// other places, and without them the platform keeps neither.
TEST(SaverLock, TheProgramNamesItsFolderAndLock) {
    TempFolder folder;
    const std::string base = folder.Path().string();
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv config("XDG_CONFIG_HOME", base.c_str());
    ScopedEnv display("DISPLAY", ":0");
    const ProgramResourceTables program = ProgramResources();
    EXPECT_EQ(SaverLockFile(), base + "/plimora/quenva-saver-%3A0.lock");
    ProgramResourceTables other = program;
    other.facts.folderName = "other";
    other.facts.lockName = "other-lock";
    SetProgramResources(other);
    EXPECT_EQ(SaverLockFile(), base + "/other/other-lock-%3A0.lock");
    SetProgramResources(ProgramResourceTables{});
    EXPECT_EQ(SaverLockFile(), "");
    SetProgramResources(program);
}

// What a claim answers and says on standard error, made in a child process of its own
// (as another user, where `asOther` and the test runs as root, for whom no folder is
// closed), so that the lock it takes ends with it.
struct Claimed {
    int answer = -1;
    std::string said;
};

Claimed ClaimInChild(bool asOther) {
    int out[2];
    if (pipe(out) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        dup2(out[1], STDERR_FILENO);
        if (asOther && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        _exit(ClaimSaverInstance());
    }
    close(out[1]);
    Claimed claimed;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        claimed.said.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    claimed.answer = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return claimed;
}

// A lock that cannot be taken is said in one line. The saver runs only where the lock's
// folder cannot be had at all, so that no other saver can hold the lock either; where
// the folder is there but the lock cannot be taken in it, it does not start, as every
// saver would then start beside the others.
TEST(SaverLock, ALockThatCannotBeTakenIsSaid) {
    enum class Place {
        Free,
        Held,
        NameIsAFolder,
        NameIsALink,
        FolderNotWritable,
        FolderMissing,
        ProfileFolderNotToBeMade,
        NoFolderNamed
    };
    struct Case {
        const char* what;
        Place place;
        int answer;
        const char* said; // the line's words after the lock's file or folder; "" for none
    };
    const Case cases[] = {
        {"free", Place::Free, 1, ""},
        {"held by another saver", Place::Held, 0, ""},
        {"its name taken by a folder", Place::NameIsAFolder, 0,
         " (Is a directory); the saver does not start without it"},
        {"its name taken by a link", Place::NameIsALink, 0,
         " (Too many levels of symbolic links); the saver does not start without it"},
        {"its folder not writable", Place::FolderNotWritable, 0,
         " (Permission denied); the saver does not start without it"},
        {"its folder missing", Place::FolderMissing, 1,
         " (No such file or directory); the saver runs without it"},
        {"the profile's folder not to be made", Place::ProfileFolderNotToBeMade, 1,
         " (Not a directory); the saver runs without it"},
        {"no folder named at all", Place::NoFolderNamed, 1,
         "there is no folder for it (neither XDG_RUNTIME_DIR nor a home folder); the saver runs "
         "without it"},
    };
    const ProgramResourceTables program = ProgramResources();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // Open to the other user, who must reach the runtime folder to be refused in it.
        std::filesystem::permissions(folder.Path(), std::filesystem::perms(0755));
        const std::string run = folder.File("run");
        std::filesystem::create_directory(run);
        const bool profileFolder = c.place == Place::ProfileFolderNotToBeMade;
        ScopedEnv runtime("XDG_RUNTIME_DIR", profileFolder ? nullptr
                                             : c.place == Place::FolderMissing
                                                 ? folder.File("gone").c_str()
                                                 : run.c_str());
        // A file where the configuration folder would be: nothing can be made below it.
        WriteBytes(folder.File("file"), "");
        ScopedEnv config("XDG_CONFIG_HOME", folder.File(profileFolder ? "file" : "config").c_str());
        ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        ScopedEnv display("DISPLAY", ":0");
        const std::string path = SaverLockFile();
        HeldLock other(path);
        std::string place = path;
        switch (c.place) {
        case Place::Held:
            ASSERT_TRUE(other.Take());
            break;
        case Place::NameIsAFolder:
            std::filesystem::remove(path);
            std::filesystem::create_directory(path);
            break;
        case Place::NameIsALink:
            std::filesystem::remove(path);
            std::filesystem::create_symlink(folder.File("file"), path);
            break;
        case Place::FolderNotWritable:
            std::filesystem::remove(path);
            std::filesystem::permissions(run, std::filesystem::perms(0555));
            break;
        case Place::FolderMissing:
            place = "no folder " + folder.File("gone");
            break;
        case Place::ProfileFolderNotToBeMade:
            place = "no folder " + folder.File("file") + "/plimora";
            break;
        case Place::NoFolderNamed: {
            ProgramResourceTables nameless = program;
            nameless.facts.folderName = "";
            SetProgramResources(nameless);
            ScopedEnv none("XDG_RUNTIME_DIR", nullptr);
            const Claimed claimed = ClaimInChild(false);
            SetProgramResources(program);
            EXPECT_EQ(claimed.answer, c.answer);
            EXPECT_EQ(claimed.said, std::string("quenva: the single-saver lock cannot be taken: ") +
                                        c.said + "\n");
            continue;
        }
        case Place::Free:
            break;
        }
        const Claimed claimed = ClaimInChild(c.place == Place::FolderNotWritable);
        EXPECT_EQ(claimed.answer, c.answer);
        if (c.said[0] == '\0')
            EXPECT_EQ(claimed.said, "");
        else
            EXPECT_EQ(claimed.said,
                      "quenva: the single-saver lock cannot be taken: " + place + c.said + "\n");
        std::filesystem::permissions(run, std::filesystem::perms(0755));
    }
}

} // namespace
