// The profile file on disk: where it lives, what a write does to the file system, and
// what happens when the file cannot be read or written, or two programs write at once.
#include "platform/profile.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
// stat follows links, so a link gives the mode of its target. If stat fails, the expectation is
// recorded, the test goes on, and the zeroed struct gives 0.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Counts the names directly in the folder, hidden files, folders and links included. Tests that
// expect 1 after a write thus show that only the profile is there, with no temporary file beside
// it.
size_t FilesIn(const std::filesystem::path& folder) {
    return size_t(std::distance(std::filesystem::directory_iterator(folder),
                                std::filesystem::directory_iterator()));
}

TEST(ProfileLocation, ControlIniLivesInTheConfigurationFolder) {
    TempFolder folder;
    // Neither "config" nor "deeper" exists yet, so the write has to make the whole chain of
    // folders before the file.
    const std::string config = folder.File("config/deeper");
    ScopedEnv xdg("XDG_CONFIG_HOME", config.c_str());
    ASSERT_EQ(WritePrivateProfileString("ScreenSaver", "Password", "X", "control.ini"), 1);
    const std::string file = config + "/plimora/control.ini";
    EXPECT_EQ(ReadBytes(file), "[ScreenSaver]\nPassword=X\n");
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(ModeOf(config + "/plimora"), 0700u);
    char text[21];
    GetPrivateProfileString("ScreenSaver", "Password", "", text, 21, "control.ini");
    EXPECT_STREQ(text, "X");
}

TEST(ProfileLocation, WithoutAnAbsoluteXdgFolderItIsUnderHome) {
    TempFolder folder;
    ScopedEnv home("HOME", folder.Path().c_str());
    // The cast gives the list a single type: a bare nullptr beside string literals would leave the
    // loop's element type undeducible.
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/path"}) {
        ScopedEnv unset("XDG_CONFIG_HOME", xdg);
        ASSERT_EQ(WritePrivateProfileString("S", "k", "1", "control.ini"), 1);
        EXPECT_TRUE(Exists(folder.File(".config/plimora/control.ini")));
        // A relative value taken at its word would be resolved against the working directory and
        // leave a "relative" folder there.
        EXPECT_FALSE(Exists("relative"));
    }
}

TEST(ProfileLocation, OverrideSendsEveryNameToOneFile) {
    TempFolder folder;
    ScopedEnv xdg("XDG_CONFIG_HOME", folder.File("config").c_str());
    const std::string file = folder.File("chosen.ini");
    WriteBytes(file, "[S]\nk=7\n");
    SetProfileFileOverride(file.c_str());
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, "control.ini"), 7);
    // The new key goes behind the last entry of its section, so "k=7" stays in place and "j=8"
    // follows it.
    EXPECT_EQ(WritePrivateProfileString("S", "j", "8", "control.ini"), 1);
    SetProfileFileOverride(nullptr);
    EXPECT_EQ(ReadBytes(file), "[S]\nk=7\nj=8\n");
    // With the override gone the same name leads to the configuration folder again, where there is
    // no profile, so the default 0 comes back instead of 7.
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, "control.ini"), 0);
    // Neither the write under the override nor the read after it may make the configuration
    // folder.
    EXPECT_FALSE(Exists(folder.File("config")));
}

TEST(ProfileWrite, ExistingFileKeepsItsPermissions) {
    TempFolder folder;
    const std::string file = folder.File("control.ini");
    WriteBytes(file, "[S]\nk=1\n");
    // 0640 differs from the 0600 that a new profile gets, so a replacement that did not carry the
    // old mode over would show.
    chmod(file.c_str(), 0640);
    ASSERT_EQ(WritePrivateProfileString("S", "k", "2", file.c_str()), 1);
    EXPECT_EQ(ModeOf(file), 0640u);
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}

TEST(ProfileWrite, SymbolicLinkStaysALink) {
    TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "real");
    const std::string target = folder.File("real/control.ini");
    WriteBytes(target, "[S]\nk=1\n");
    const std::string link = folder.File("control.ini");
    const std::string chained = folder.File("chained.ini");
    // A relative target counts from the folder that holds the link, not from the working
    // directory, and the write has to resolve it the same way.
    std::filesystem::create_symlink("real/control.ini", link);
    std::filesystem::create_symlink(link, chained);
    // The write goes through two links, chained.ini to control.ini to real/control.ini. Renaming a
    // new file over either link would turn that link into a plain file and leave the target with
    // k=1.
    ASSERT_EQ(WritePrivateProfileString("S", "k", "2", chained.c_str()), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_symlink(chained));
    EXPECT_EQ(ReadBytes(target), "[S]\nk=2\n");

    // A link to a file not yet there: the file is made where the link points.
    const std::string dangling = folder.File("dangling.ini");
    std::filesystem::create_symlink("real/new.ini", dangling);
    ASSERT_EQ(WritePrivateProfileString("S", "k", "3", dangling.c_str()), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(ReadBytes(folder.File("real/new.ini")), "[S]\nk=3\n");

    // A link to itself can't be resolved to any file, so the write answers 0 and the read gives
    // its default, 9.
    const std::string loop = folder.File("loop.ini");
    std::filesystem::create_symlink("loop.ini", loop);
    EXPECT_EQ(WritePrivateProfileString("S", "k", "4", loop.c_str()), 0);
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 9, loop.c_str()), 9);
}

// Files that are not plain files: read as absent, never written, never waited on.
TEST(ProfileFile, FolderOrPipeInPlaceOfTheFileGivesDefaultsAndStaysAsItIs) {
    TempFolder folder;
    const std::string asFolder = folder.File("folder.ini");
    std::filesystem::create_directory(asFolder);
    const std::string asPipe = folder.File("pipe.ini");
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
    // read that opened it in the plain way would hang the test.
    ASSERT_EQ(mkfifo(asPipe.c_str(), 0600), 0);
    for (const std::string& file : {asFolder, asPipe}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(GetPrivateProfileInt("S", "k", 5, file.c_str()), 5);
        char text[8];
        // The answer is the length of the copied text without its terminator: 1 for the default
        // "d".
        EXPECT_EQ(GetPrivateProfileString("S", "k", "d", text, 8, file.c_str()), 1);
        EXPECT_STREQ(text, "d");
        EXPECT_EQ(WritePrivateProfileString("S", "k", "1", file.c_str()), 0);
    }
    EXPECT_TRUE(std::filesystem::is_directory(asFolder));
    EXPECT_TRUE(std::filesystem::is_fifo(asPipe));
    EXPECT_EQ(FilesIn(folder.Path()), 2u);
}

TEST(ProfileFile, ConfigurationFolderThatCannotBeMadeGivesDefaults) {
    TempFolder folder;
    WriteBytes(folder.File("plain"), "not a folder");
    // "plain" is a file, so no folder can be made beneath it, and the write must fail without
    // harming that file.
    ScopedEnv xdg("XDG_CONFIG_HOME", folder.File("plain/config").c_str());
    EXPECT_EQ(WritePrivateProfileString("S", "k", "1", "control.ini"), 0);
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 3, "control.ini"), 3);
    EXPECT_EQ(ReadBytes(folder.File("plain")), "not a folder");
}

// Permission checks do not hold for the superuser, who may read and write anything.
TEST(ProfileFile, UnreadableOrUnwritableFileIsLeftAsItIs) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    TempFolder folder;
    const std::string file = folder.File("control.ini");
    WriteBytes(file, "[S]\nk=1\n");
    chmod(file.c_str(), 0000);
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 5, file.c_str()), 5);
    EXPECT_EQ(WritePrivateProfileString("S", "k", "2", file.c_str()), 0);
    // Readable but not writable: the read now finds 1. The folder would still allow a replacement
    // by rename, so the refusal has to come from the file's own mode.
    chmod(file.c_str(), 0400);
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 5, file.c_str()), 1);
    EXPECT_EQ(WritePrivateProfileString("S", "k", "2", file.c_str()), 0);
    chmod(file.c_str(), 0600);
    // Now the file is writable but its folder takes no new names, so no temporary file can be made
    // beside it. The write must answer 0 and not fall back to writing in place.
    chmod(folder.Path().c_str(), 0500);
    EXPECT_EQ(WritePrivateProfileString("S", "k", "2", file.c_str()), 0);
    // The folder gets its rights back so that its contents can be removed again after the test.
    chmod(folder.Path().c_str(), 0700);
    EXPECT_EQ(ReadBytes(file), "[S]\nk=1\n");
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}

// A write that fails half-way, here because the process may write no more than 64 bytes
// to any file: the old profile stays whole and no temporary file is left behind.
TEST(ProfileFile, WriteFailingHalfWayLeavesTheOldFileWhole) {
    TempFolder folder;
    const std::string file = folder.File("control.ini");
    const std::string old = "[ScreenSaver]\nPassword=ABC\n";
    WriteBytes(file, old);
    // The limit is set in a child because it binds the whole process, and a lowered hard limit
    // can't be raised again without privilege.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process at the limit. Ignored, it lets the write call
        // fail with an error, so the profile code gets the chance to clean up and report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The old profile has 27 bytes and fits the limit of 64. The new one would need 224, so
        // the write is sure to break off.
        std::string big(200, 'v');
        // _exit skips destructors and exit handlers, so the child does not clean up the folder
        // that the parent still examines. The exit status is the write's own answer, 0 for a
        // failure.
        _exit(WritePrivateProfileString("ScreenSaver", "Password", big.c_str(), file.c_str()));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write was reported as done";
    EXPECT_EQ(ReadBytes(file), old);
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}

// Two programs write 500 entries each into one profile at the same moment; the lock
// keeps either from replacing the file with a copy that lacks the other's entries.
TEST(ProfileFile, TwoProcessesWritingAtOnceLoseNoEntry) {
    TempFolder folder;
    const std::string file = folder.File("control.ini");
    WriteBytes(file, "; shared\n[Other]\nkept=1\n");
    constexpr int PerProcess = 500;
    // The pipe is a starting gate: nothing is ever written to it, and a read returns only once
    // every copy of its write end is closed.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) {
            // The child inherits its own copy of the write end. Left open, it would keep the read
            // below from ever returning.
            close(start[1]);
            char go;
            [[maybe_unused]] ssize_t r = read(start[0], &go, 1); // returns when the pipe closes
            int failures = 0;
            for (int i = 0; i < PerProcess; ++i) {
                // The process number in the key keeps the two sets apart, P0K0 to P0K499 and P1K0
                // to P1K499, so 1000 entries must be there at the end.
                std::string key = "P" + std::to_string(p) + "K" + std::to_string(i);
                std::string value = std::to_string(i);
                failures += WritePrivateProfileString("ScreenSaver.Tresk", key.c_str(),
                                                      value.c_str(), file.c_str()) == 1
                                ? 0
                                : 1;
            }
            _exit(failures == 0 ? 0 : 1);
        }
    }
    close(start[0]);
    close(start[1]); // both start now
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string content = ReadBytes(file);
    int missing = 0;
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < PerProcess; ++i) {
            std::string key = "P" + std::to_string(p) + "K" + std::to_string(i);
            // The default -1, turned unsigned, equals no value from 0 to 499, so a lost entry
            // can't pass for a present one.
            missing +=
                GetPrivateProfileInt("ScreenSaver.Tresk", key.c_str(), -1, file.c_str()) == UINT(i)
                    ? 0
                    : 1;
        }
    EXPECT_EQ(missing, 0);
    // rfind from position 0 can match only at the start, which makes this a prefix test. The order
    // of the entries behind it depends on how the two processes took turns, so only the part
    // before them is compared.
    EXPECT_EQ(content.rfind("; shared\n[Other]\nkept=1\n\n[ScreenSaver.Tresk]\n", 0), 0u);
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}

// What a file handed over as a profile is found to be, read as the engine reads it:
// every form of line that the engine takes, and what it takes for nothing of a profile.
TEST(ProfileFile, ExaminedAsTheEngineReadsIt) {
    TempFolder folder;
    std::filesystem::create_directory(folder.File("folder.ini"));
    ASSERT_EQ(mkfifo(folder.File("pipe.ini").c_str(), 0600), 0);
    std::filesystem::create_symlink("nowhere.ini", folder.File("dangling.ini"));
    // A zero byte far behind the first entry still makes the file no text.
    std::string lateZero = "[S]\nk=1\n" + std::string(200000, ';') + '\n';
    // Added as a single char, because a literal would be taken to end at its zero. The zero lands
    // at offset 200009, so a check of the first part of the file alone would miss it.
    lateZero += '\0';
    // One section, entry or comment line is enough for a profile, even among stray lines, but in
    // text.ini the comment does not outweigh the stray text. An empty file counts as a profile
    // too. A reason is expected only for Unreadable.
    const struct {
        const char* name;
        std::string bytes; // written unless it is a file made above
        ProfileFileKind kind;
        const char* reason;
    } cases[] = {
        {"missing.ini", "", ProfileFileKind::Unreadable, "No such file or directory"},
        {"dangling.ini", "", ProfileFileKind::Unreadable, "No such file or directory"},
        {"folder.ini", "", ProfileFileKind::Folder, ""},
        {"pipe.ini", "", ProfileFileKind::NotRegularFile, ""},
        {"empty.ini", "", ProfileFileKind::Profile, ""},
        {"notes-only.ini", "; a comment\n# another\n\n  \t\r\n", ProfileFileKind::Profile, ""},
        {"section.ini", "\xEF\xBB\xBF  [S]", ProfileFileKind::Profile, ""},
        {"entry.ini", "stray text\r\n k = v \r\n", ProfileFileKind::Profile, ""},
        {"empty-key.ini", "=v", ProfileFileKind::Profile, ""},
        {"zero.ini", std::string("[S]\nk=1\n\0", 9), ProfileFileKind::NotText, ""},
        {"late-zero.ini", lateZero, ProfileFileKind::NotText, ""},
        {"text.ini", "remember the tiles\n; and\nno equals sign",
         ProfileFileKind::NothingOfAProfile, ""},
        {"commented-entry.ini", "; k=v\n#[S]\n", ProfileFileKind::Profile, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File(c.name);
        // symlink_status looks at the link itself, so dangling.ini counts as present and is not
        // written through, which could create its target. missing.ini is left out by name so that
        // it stays absent.
        if (!std::filesystem::exists(std::filesystem::symlink_status(path)) &&
            std::string(c.name) != "missing.ini")
            WriteBytes(path, c.bytes);
        std::string reason;
        EXPECT_EQ(ExamineProfileFile(path.c_str(), &reason), c.kind);
        EXPECT_EQ(reason, c.reason);
    }
    // The path is taken as it stands, whatever the profile names refer to meanwhile.
    SetProfileFileOverride(folder.File("folder.ini").c_str());
    // The override now names a folder. Had the examination followed it, the answer would be Folder
    // and not Profile.
    std::string reason;
    EXPECT_EQ(ExamineProfileFile(folder.File("section.ini").c_str(), &reason),
              ProfileFileKind::Profile);
    // The override outlasts the test body, so it is cleared here to keep later tests in this
    // process from being sent to this folder.
    SetProfileFileOverride(nullptr);
}

} // namespace
