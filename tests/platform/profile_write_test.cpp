// Writing the profile as a whole: a group of entries in one replacement of the file, the
// reasons that a failed read or write gives, and the temporary files of writers that were
// killed half-way, removed by the next write, while a live writer's is never touched.
#include "platform/profile.h"
#include "tests/support/in_child.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs `job` in a child process that the file permissions bind: as nobody when the tests
// run as the superuser, who may read and write anything. Answers what the job answered.
std::string Unprivileged(const std::function<std::string()>& job) {
    return InChild({true, 0}, job);
}

// A folder of the test's own that the unprivileged child may use.
void GiveToNobody(const fs::path& path) {
    if (geteuid() == 0) {
        EXPECT_EQ(chown(path.c_str(), kNobodyId, kNobodyId), 0);
    }
}

std::string WriteReason(const ProfileEntry* entries, int count, const std::string& file) {
    std::string reason = "(none)";
    return WritePrivateProfileEntries(entries, count, file.c_str(), &reason) == 1 ? "written"
                                                                                  : reason;
}

const ProfileEntry TwoEntries[] = {{"ScreenSaver.Tresk", "XReps", "12"},
                                   {"ScreenSaver.Tresk", "YReps", "7"}};

TEST(ProfileGroup, EveryEntryInOneReplacementOrNone) {
    TempFolder folder;
    const std::string file = folder.File("control.ini");
    const std::string old = "; kept\n[ScreenSaver.Tresk]\nXReps=8\nYReps=6\n";
    WriteBytes(file, old);
    // A disk that takes no more than the file holds: the group grows it, so none of it
    // is written, though "YReps=7" alone would fit.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{old.size(), old.size()};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string reason;
        const BOOL written = WritePrivateProfileEntries(TwoEntries, 2, file.c_str(), &reason);
        _exit(written == 0 && reason == "File too large" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "written, or another reason";
    EXPECT_EQ(ReadBytes(file), old);
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"control.ini"});

    // An entry that no line can hold spoils the group before anything is written.
    const ProfileEntry spoiled[] = {TwoEntries[0], {"ScreenSaver.Tresk", "a=b", "1"}};
    EXPECT_EQ(WriteReason(spoiled, 2, file), "Invalid argument");
    EXPECT_EQ(ReadBytes(file), old);

    EXPECT_EQ(WriteReason(TwoEntries, 2, file), "written");
    EXPECT_EQ(ReadBytes(file), "; kept\n[ScreenSaver.Tresk]\nXReps=12\nYReps=7\n");
}

// What the reads and writes say of each kind of profile that they cannot use.
TEST(ProfileGroup, ReasonsOfAFailedReadOrWrite) {
    TempFolder folder;
    const std::string asFolder = folder.File("folder.ini");
    fs::create_directory(asFolder);
    const std::string asPipe = folder.File("pipe.ini");
    ASSERT_EQ(mkfifo(asPipe.c_str(), 0600), 0);
    WriteBytes(folder.File("plain"), "x");
    const std::string underFile = folder.File("plain/control.ini");
    const std::string absent = folder.File("absent.ini");
    struct Case {
        std::string file;
        const char* readProblem;
        const char* writeReason;
    };
    const Case cases[] = {
        {asFolder, "Is a directory", "Is a directory"},
        {asPipe, "Not a regular file", "Not a regular file"},
        // No profile at all there, though none can be written.
        {underFile, "", "Not a directory"},
        {absent, "", "written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ProfileReadProblem(c.file.c_str()), c.readProblem);
        EXPECT_EQ(WriteReason(TwoEntries, 2, c.file), c.writeReason);
    }
    EXPECT_TRUE(fs::is_directory(asFolder));
    EXPECT_TRUE(fs::is_fifo(asPipe));
    EXPECT_EQ(ReadBytes(folder.File("plain")), "x");
    EXPECT_EQ(ProfileFilePath(asFolder.c_str()), asFolder);
}

// Without the right to read the file, or to write into its folder.
TEST(ProfileGroup, ReasonsWithoutTheRights) {
    TempFolder folder;
    GiveToNobody(folder.Path());
    const std::string file = folder.File("control.ini");
    const std::string old = "[ScreenSaver]\nPassword=ABC\n";
    WriteBytes(file, old);
    GiveToNobody(file);
    chmod(file.c_str(), 0000);
    EXPECT_EQ(Unprivileged([&] {
                  return ProfileReadProblem(file.c_str()) + "|" + WriteReason(TwoEntries, 2, file);
              }),
              "Permission denied|Permission denied");
    chmod(file.c_str(), 0600);
    chmod(folder.Path().c_str(), 0500);
    EXPECT_EQ(Unprivileged([&] {
                  return ProfileReadProblem(file.c_str()) + "|" + WriteReason(TwoEntries, 2, file);
              }),
              "|Permission denied");
    chmod(folder.Path().c_str(), 0700);
    EXPECT_EQ(ReadBytes(file), old);
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"control.ini"});
}

// What a writer killed between naming its temporary file and renaming it leaves, and
// what a writer on a file system without unnamed files leaves anywhere in its write:
// gone with the next write. Only this profile's own temporary files go.
TEST(ProfileLeftovers, DeadWritersFileGoesWithTheNextWrite) {
    TempFolder folder;
    const std::string file = folder.File("control.ini");
    WriteBytes(file, "[S]\nk=1\n");
    for (const char* name : {".control.ini.AbC123", ".control.ini.zz9ZZ9"})
        WriteBytes(folder.File(name), "[S]\nk=half");
    const std::vector<std::string> kept = {".control.ini.AbC12", ".control.ini.AbC1234",
                                           ".control.ini.Ab-123", ".other.ini.AbC123",
                                           "control.ini.AbC123"};
    for (const std::string& name : kept)
        WriteBytes(folder.File(name), "someone else's");
    fs::create_directory(folder.File(".control.ini.Dir456"));
    ASSERT_EQ(WritePrivateProfileString("S", "k", "2", file.c_str()), 1);
    std::vector<std::string> expected = kept;
    expected.push_back(".control.ini.Dir456");
    expected.push_back("control.ini");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(folder.Path()), expected);
    EXPECT_EQ(ReadBytes(file), "[S]\nk=2\n");
}

// A writer in progress holds the folder's lock with its temporary file named: the next
// writer waits for the lock and never removes that file, and the entries of both end up
// in the profile.
TEST(ProfileLeftovers, LiveWritersFileIsLeftAlone) {
    TempFolder folder;
    const std::string file = folder.File("control.ini");
    WriteBytes(file, "[S]\nold=1\n");
    // This test is the live writer: the folder's lock, then its temporary file.
    int lock = open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    const std::string temporary = folder.File(".control.ini.Live01");
    WriteBytes(temporary, "[S]\nold=1\nlive=1\n");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(lock); // the lock stays with this test's own descriptor
        _exit(WritePrivateProfileString("S", "next", "2", file.c_str()) == 1 ? 0 : 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the next writer did not wait";
    EXPECT_TRUE(Exists(temporary)) << "a live writer's file was removed";
    ASSERT_EQ(rename(temporary.c_str(), file.c_str()), 0);
    close(lock);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadBytes(file), "[S]\nold=1\nlive=1\nnext=2\n");
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"control.ini"});
}

bool UnnamedFilesOffered(const std::string& folder) {
#ifdef O_TMPFILE
    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
#else
    (void)folder;
    return false;
#endif
}

// A hundred writers killed at random moments of their writes: the profile stays whole,
// hardly any leaves a temporary file where the file system offers unnamed ones, and the
// next write leaves none at all.
TEST(ProfileLeftovers, KilledWritersLeaveNoTemporaryFile) {
    TempFolder folder;
    const std::string file = folder.File("control.ini");
    const std::string big(256 * 1024, 'v');
    const std::string small(256 * 1024 - 1, 'w');
    ASSERT_EQ(WritePrivateProfileString("S", "k", small.c_str(), file.c_str()), 1);
    std::mt19937 random(20);
    constexpr int Kills = 100;
    for (int i = 0; i < Kills; ++i) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int n = 0;; ++n)
                WritePrivateProfileString("S", "k", n % 2 ? big.c_str() : small.c_str(),
                                          file.c_str());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    const size_t leftovers = NamesIn(folder.Path()).size() - 1;
    std::printf("%zu of %d killed writers left a temporary file\n", leftovers, Kills);
    if (UnnamedFilesOffered(folder.Path().string())) {
        EXPECT_LE(leftovers, size_t(Kills / 10));
    }
    const std::string whole = ReadBytes(file);
    EXPECT_TRUE(whole == "[S]\nk=" + big + "\n" || whole == "[S]\nk=" + small + "\n")
        << "the profile is not whole";
    ASSERT_EQ(WritePrivateProfileString("S", "k", "1", file.c_str()), 1);
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"control.ini"});
    EXPECT_EQ(ReadBytes(file), "[S]\nk=1\n");
}

} // namespace
