// The replacer on what it finds in a file's place and in its folder: links, a loop of
// them, a folder that may not be written or not be listed, a disk that takes no more, a
// folder where the file should be; and the permissions that the new file gets.
#include "platform/file_replacement.h"
#include "tests/support/in_child.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

unsigned ModeOf(const fs::path& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// "replaced", or the reason that the replacer gave.
std::string Replace(const std::string& path, const std::string& bytes,
                    const ReplacementRules& rules = {}) {
    ReplacementFile file;
    std::string error;
    if (!BeginReplacement(path, &file, &error, rules))
        return error;
    WriteReplacement(&file, bytes.data(), bytes.size());
    return CommitReplacement(&file, &error) ? "replaced" : error;
}

TEST(FileReplacement, WhatIsInTheFilesPlace) {
    const std::string earlier = "the earlier file";
    const std::string bytes(4000, 'n');
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make; // the folder "box" as it is found
        const char* name;                          // in the box, the name replaced
        unsigned boxMode;                          // the box's permissions while it is
        bool unprivileged;
        rlim_t sizeLimit;
        std::string result;
        std::vector<std::string> after; // the box's names afterwards
        const char* newFile;            // the name that holds the new bytes, or null
    };
    const auto file = [&](const fs::path& box) { WriteBytes((box / "file").string(), earlier); };
    const Case cases[] = {
        {"a link",
         [&](const fs::path& box) {
             file(box);
             fs::permissions(box / "file", fs::perms(0640));
             fs::create_symlink("file", box / "link");
         },
         "link",
         0700,
         false,
         0,
         "replaced",
         {"file", "link"},
         "file"},
        {"a chain of links, one of them absolute",
         [&](const fs::path& box) {
             file(box);
             fs::create_symlink(box / "file", box / "middle");
             fs::create_symlink("middle", box / "link");
         },
         "link",
         0700,
         false,
         0,
         "replaced",
         {"file", "link", "middle"},
         "file"},
        {"a dangling link",
         [](const fs::path& box) { fs::create_symlink("made", box / "link"); },
         "link",
         0700,
         false,
         0,
         "replaced",
         {"link", "made"},
         "made"},
        {"a loop of links",
         [](const fs::path& box) { fs::create_symlink("loop", box / "loop"); },
         "loop",
         0700,
         false,
         0,
         std::strerror(ELOOP),
         {"loop"},
         nullptr},
        {"a read-only folder",
         file,
         "file",
         0500,
         true,
         0,
         std::strerror(EACCES),
         {"file"},
         nullptr},
        {"a folder that can be written but not listed",
         file,
         "file",
         0300,
         true,
         0,
         "replaced",
         {"file"},
         "file"},
        {"a full disk", file, "file", 0700, false, 1000, std::strerror(EFBIG), {"file"}, nullptr},
        {"a folder in the file's place",
         [](const fs::path& box) { fs::create_directory(box / "file"); },
         "file",
         0700,
         false,
         0,
         "not a regular file",
         {"file"},
         nullptr},
        {"no folder for the file",
         [](const fs::path&) {},
         "no/file",
         0700,
         false,
         0,
         std::strerror(ENOENT),
         {},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const fs::path box = folder.Path() / "box";
        fs::create_directory(box);
        c.make(box);
        if (c.unprivileged && geteuid() == 0) {
            ASSERT_EQ(chmod(folder.Path().c_str(), 0711), 0);
            ASSERT_EQ(chown(box.c_str(), kNobodyId, kNobodyId), 0);
            for (const std::string& name : NamesIn(box))
                ASSERT_EQ(lchown((box / name).c_str(), kNobodyId, kNobodyId), 0);
        }
        ASSERT_EQ(chmod(box.c_str(), c.boxMode), 0);
        const std::string path = (box / c.name).string();
        EXPECT_EQ(InChild({c.unprivileged, c.sizeLimit}, [&] { return Replace(path, bytes); }),
                  c.result);
        ASSERT_EQ(chmod(box.c_str(), 0700), 0);
        EXPECT_EQ(NamesIn(box), c.after);
        if (c.newFile != nullptr) {
            EXPECT_EQ(ReadBytes((box / c.newFile).string()), bytes);
        } else if (fs::is_regular_file(box / "file")) {
            EXPECT_EQ(ReadBytes((box / "file").string()), earlier);
        }
        if (std::count(c.after.begin(), c.after.end(), "link") != 0) {
            EXPECT_TRUE(fs::is_symlink(box / "link")) << "a link became a file";
        }
    }
}

// The new file's permissions: a new one's by the rules (through the umask, or not), a
// replaced one's kept as far as the rules keep them, before a byte is written.
TEST(FileReplacement, PermissionsOfTheNewFile) {
    ReplacementRules ownFile;
    ownFile.newMode = 0600;
    ownFile.umaskApplies = false;
    ownFile.keptMode = 0700;
    struct Case {
        const char* what;
        const ReplacementRules rules;
        unsigned earlierMode; // 0: no file there before
        mode_t mask;
        unsigned mode;
    };
    const Case cases[] = {
        {"a new file, through the umask", {}, 0, 022, 0644},
        {"a new file, through another umask", {}, 0, 077, 0600},
        {"a replaced file keeps its permissions", {}, 0604, 077, 0604},
        {"but not a set-user bit", {}, 04750, 022, 0750},
        {"an own file ignores the umask", ownFile, 0, 0, 0600},
        {"an own file takes the group's and others' permissions away", ownFile, 0664, 0, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder.File("file");
        if (c.earlierMode != 0) {
            WriteBytes(path, "earlier");
            ASSERT_EQ(chmod(path.c_str(), c.earlierMode), 0);
        }
        const mode_t old = umask(c.mask);
        EXPECT_EQ(Replace(path, "new", c.rules), "replaced");
        umask(old);
        EXPECT_EQ(ModeOf(path), c.mode);
        EXPECT_EQ(ReadBytes(path), "new");
        EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"file"});
    }
}

} // namespace
