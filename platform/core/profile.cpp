// The profile operations on the file: where it lives, reading it whole, and writing it
// back so that nothing but the entries written ever changes. A write happens under a lock
// on the file's folder, shared by every process of this program, so that two writers
// never lose each other's entries; the file is replaced through the platform's replacer
// (platform/file_replacement.h): a reader sees the old file or the new one, never half of
// either, and a write that fails at any point leaves the old file as it was and no
// temporary file behind. The profile's temporary files are hidden ("." and the profile's
// name, a dot and six letters or digits), and a new profile is its owner's alone.
#include "platform/profile.h"

#include "platform/core/profile_text.h"
#include "platform/core/user_folders.h"
#include "platform/file_replacement.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string profileOverride;
bool profileOverridden = false;

struct ProfileLocation {
    std::string path;
    bool inProfileFolder = false; // our own folder, made when a write needs it
};

bool Locate(const char* file, ProfileLocation& location) {
    if (profileOverridden) {
        location.path = profileOverride;
        return !location.path.empty();
    }
    if (file == nullptr || file[0] == '\0')
        return false;
    std::string name = file;
    if (name.find('/') != std::string::npos) {
        location.path = name;
        return true;
    }
    if (name == "." || name == "..")
        return false;
    const std::string folder = ProgramConfigFolder();
    if (folder.empty())
        return false;
    location.path = folder + "/" + name;
    location.inProfileFolder = true;
    return true;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the folder and any missing folders above it, readable by the owner only.
bool MakeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat st;
    if (stat(folder.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

enum class FileState { Read, Absent, Failed };

// What a failure was, as an error number; anything but a regular file in the profile's
// place has one of its own.
constexpr int NotRegularFile = -1;

std::string ReasonText(int error) {
    if (error == NotRegularFile)
        return "Not a regular file";
    return std::strerror(error != 0 ? error : EIO);
}

// Reads the whole file. Anything but a regular file (a folder, a device, a pipe, which
// would block) counts as unreadable; so does a file too large for memory. A failure
// leaves its error number in `error`.
FileState ReadWholeFile(const std::string& path, std::string& content, struct stat& st,
                        int& error) {
    content.clear();
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        // No file, or a file where a folder on its way should be: there is no profile.
        return errno == ENOENT || errno == ENOTDIR ? FileState::Absent : FileState::Failed;
    }
    FileState state = FileState::Read;
    if (fstat(fd, &st) != 0) {
        error = errno;
        state = FileState::Failed;
    } else if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : NotRegularFile;
        state = FileState::Failed;
    } else {
        try {
            content.reserve(size_t(st.st_size));
            char buffer[65536];
            for (;;) {
                ssize_t n = read(fd, buffer, sizeof buffer);
                if (n == 0)
                    break;
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    error = errno;
                    state = FileState::Failed;
                    break;
                }
                content.append(buffer, size_t(n));
            }
        } catch (const std::bad_alloc&) {
            error = ENOMEM;
            state = FileState::Failed;
        } catch (const std::length_error&) {
            error = ENOMEM;
            state = FileState::Failed;
        }
    }
    close(fd);
    if (state == FileState::Failed)
        content.clear();
    return state;
}

// Reads the profile for one of the read operations: an absent file reads as empty,
// an unreadable one as nothing at all.
bool ReadProfile(const char* file, std::string& content) {
    ProfileLocation location;
    if (!Locate(file, location))
        return false;
    struct stat st;
    int error = 0;
    return ReadWholeFile(location.path, content, st, error) == FileState::Read;
}

// Holds the profile folder's lock for as long as it lives.
class FolderLock {
  public:
    explicit FolderLock(const std::string& folder) {
        fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        int r;
        while ((r = flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (r != 0) {
            error_ = errno;
            close(fd_);
            fd_ = -1;
        }
    }
    ~FolderLock() {
        if (fd_ >= 0)
            close(fd_); // closing releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return fd_ >= 0; }
    int Error() const { return error_; }

  private:
    int fd_ = -1;
    int error_ = 0;
};

// The whole write of a group of entries; false with the reason when the file is left as
// it was.
bool WriteEntries(const ProfileEntry* entries, int count, const char* file, bool ownerOnly,
                  std::string& reason) {
    reason = ReasonText(EINVAL); // an entry that no line can hold, or no file named
    if (entries == nullptr || count < 0)
        return false;
    if (count == 0)
        return true;
    for (int i = 0; i < count; ++i) {
        const ProfileEntry& entry = entries[i];
        if (entry.section == nullptr || entry.key == nullptr || entry.text == nullptr ||
            !CanWriteProfileEntry(entry.section, entry.key, entry.text))
            return false;
    }
    ProfileLocation location;
    if (!Locate(file, location))
        return false;
    if (location.inProfileFolder && !MakeFolders(FolderOf(location.path))) {
        reason = ReasonText(errno);
        return false;
    }
    // The file that is replaced: a link stays a link and its target gets the entries.
    std::string target;
    if (!FindReplacementTarget(location.path, &target, &reason))
        return false;

    FolderLock lock(FolderOf(target));
    if (!lock.Held()) {
        reason = ReasonText(lock.Error());
        return false;
    }
    // An owner-only file keeps none of the rights its group and others had; a new one is
    // its owner's alone whatever the umask, as it may come to hold a password.
    ReplacementRules rules;
    rules.newMode = 0600;
    rules.umaskApplies = false;
    rules.keptMode = ownerOnly ? 0700 : 07777;
    rules.keepOwner = true;
    rules.hiddenTemporary = true;
    // Before anything else, and with nothing to write too, so that what dead writers took
    // is freed whatever this write comes to.
    RemoveReplacementLeftovers(target, rules);
    std::string content;
    struct stat old;
    int error = 0;
    FileState state = ReadWholeFile(target, content, old, error);
    if (state == FileState::Failed) {
        reason = ReasonText(error);
        return false;
    }
    // A file that we may not write keeps what it holds, though the folder would let us
    // replace it.
    if (state == FileState::Read && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        reason = ReasonText(errno);
        return false;
    }
    std::string updated = content;
    try {
        for (int i = 0; i < count; ++i)
            updated = SetProfileEntry(updated, entries[i].section, entries[i].key, entries[i].text);
    } catch (const std::bad_alloc&) {
        reason = ReasonText(ENOMEM);
        return false;
    } catch (const std::length_error&) {
        reason = ReasonText(ENOMEM);
        return false;
    }
    if (state == FileState::Read && updated == content &&
        (old.st_mode & 07777 & ~rules.keptMode) == 0)
        return true;
    ReplacementFile replacement;
    if (!BeginReplacement(target, &replacement, &reason, rules))
        return false;
    // A write that fails is told by the commit, which then leaves the file as it was.
    WriteReplacement(&replacement, updated.data(), updated.size());
    return CommitReplacement(&replacement, &reason);
}

} // namespace

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* file) {
    const UINT fallback = UINT(defaultValue);
    std::string content;
    if (section == nullptr || key == nullptr || !ReadProfile(file, content))
        return fallback;
    std::optional<std::string_view> value = FindProfileEntry(content, section, key);
    if (!value || value->empty())
        return fallback;
    return DecimalToWord(value->data(), value->size());
}

int GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                            char* buffer, int size, const char* file) {
    if (buffer == nullptr || size <= 0)
        return 0;
    std::string content;
    std::optional<std::string_view> value;
    if (section != nullptr && key != nullptr && ReadProfile(file, content))
        value = FindProfileEntry(content, section, key);
    std::string_view text = value ? *value : std::string_view(defaultText ? defaultText : "");
    // A zero byte inside a hand-made value ends the text there, as it would anyway.
    text = text.substr(0, text.find('\0'));
    size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return int(n);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* text,
                               const char* file) {
    const ProfileEntry entry{section, key, text};
    return WritePrivateProfileEntries(&entry, 1, file, nullptr);
}

BOOL WritePrivateProfileEntries(const ProfileEntry* entries, int count, const char* file,
                                std::string* reason, bool ownerOnly) {
    std::string failure;
    if (WriteEntries(entries, count, file, ownerOnly, failure))
        return 1;
    if (reason != nullptr)
        *reason = failure;
    return 0;
}

std::string ProfileReadProblem(const char* file) {
    ProfileLocation location;
    if (!Locate(file, location))
        return "";
    std::string content;
    struct stat st;
    int error = 0;
    if (ReadWholeFile(location.path, content, st, error) != FileState::Failed)
        return "";
    return ReasonText(error);
}

ProfileFileKind ExamineProfileFile(const char* path, std::string* reason) {
    std::string content;
    struct stat st;
    int error = 0;
    switch (ReadWholeFile(path != nullptr ? path : "", content, st, error)) {
    case FileState::Absent:
    case FileState::Failed:
        if (error == EISDIR)
            return ProfileFileKind::Folder;
        if (error == NotRegularFile)
            return ProfileFileKind::NotRegularFile;
        if (reason != nullptr)
            *reason = ReasonText(error);
        return ProfileFileKind::Unreadable;
    case FileState::Read:
        break;
    }
    switch (KindOfProfileText(content)) {
    case ProfileTextKind::NotText:
        return ProfileFileKind::NotText;
    case ProfileTextKind::Other:
        return ProfileFileKind::NothingOfAProfile;
    case ProfileTextKind::Entries:
    case ProfileTextKind::Notes:
        break;
    }
    return ProfileFileKind::Profile;
}

std::string ProfileFilePath(const char* file) {
    ProfileLocation location;
    return Locate(file, location) ? location.path : std::string();
}

void SetProfileFileOverride(const char* path) {
    profileOverridden = path != nullptr;
    profileOverride = path != nullptr ? path : "";
}
