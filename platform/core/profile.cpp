// The profile operations on the file: where it lives, reading it whole, and writing it
// back so that nothing but the entries written ever changes. A write happens under a lock
// on the file's folder, shared by every process of this program, into a temporary file in
// that folder which is flushed and then renamed over the profile: a reader sees the old
// file or the new one, never half of either, and two writers never lose each other's
// entries. A write that fails at any point leaves the old file as it was.
//
// The temporary file has no name while it is written (O_TMPFILE), where the file system
// offers that: a writer killed half-way leaves nothing behind. It is linked under a
// temporary name only once complete, and renamed at once. Where the file system has no
// unnamed files, and for a writer killed between the link and the rename, the next write
// removes what a dead writer left: every writer makes and removes its temporary file
// while it holds the folder's lock, so a temporary file found by the holder of the lock
// belongs to no write in progress.
#include "platform/profile.h"

#include "platform/core/profile_text.h"
#include "platform/core/user_folders.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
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

// At most this many symbolic links are followed from the profile's name to its file.
constexpr int MaxLinks = 40;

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

// The file that a write replaces: the profile's name with every symbolic link in its
// last component followed, so that a link stays a link and its target gets the entry.
bool FollowLinks(std::string path, std::string& target) {
    for (int hop = 0; hop <= MaxLinks; ++hop) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = path;
            return true;
        }
        std::string link(st.st_size > 0 ? size_t(st.st_size) + 1 : 256, '\0');
        ssize_t n;
        while ((n = readlink(path.c_str(), link.data(), link.size())) >= ssize_t(link.size()))
            link.resize(link.size() * 2);
        if (n <= 0) {
            errno = n == 0 ? EINVAL : errno;
            return false;
        }
        link.resize(size_t(n));
        path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    errno = ELOOP;
    return false;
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

bool WriteAll(int fd, const std::string& bytes, int& error) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// The temporary file's name: "." and the profile's name, then six letters or digits.
constexpr size_t SuffixLength = 6;
const char SuffixLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string TemporaryPrefix(const std::string& name) {
    return "." + name + ".";
}

bool IsTemporaryName(const std::string& entry, const std::string& prefix) {
    if (entry.size() != prefix.size() + SuffixLength || entry.compare(0, prefix.size(), prefix))
        return false;
    for (size_t i = prefix.size(); i < entry.size(); ++i) {
        if (std::strchr(SuffixLetters, entry[i]) == nullptr || entry[i] == '\0')
            return false;
    }
    return true;
}

std::string TemporaryName(const std::string& name) {
    static unsigned long long counter = 0;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long mix = (++counter * 0x9E3779B97F4A7C15ull) ^ (unsigned long long)(getpid()) ^
                             (unsigned long long)(now.tv_nsec) * 2654435761ull;
    std::string out = TemporaryPrefix(name);
    for (size_t i = 0; i < SuffixLength; ++i) {
        out += SuffixLetters[mix % (sizeof SuffixLetters - 1)];
        mix /= sizeof SuffixLetters - 1;
    }
    return out;
}

// Removes the temporary files of the profile `name` that dead writers left in the folder:
// called with the folder's lock held, when no live writer has one. Only regular files of
// our own are taken.
void RemoveLeftovers(int folderFd, const std::string& name) {
    int listing = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* folder = fdopendir(listing);
    if (folder == nullptr) {
        close(listing);
        return;
    }
    const std::string prefix = TemporaryPrefix(name);
    while (dirent* entry = readdir(folder)) {
        const std::string entryName = entry->d_name;
        if (!IsTemporaryName(entryName, prefix))
            continue;
        struct stat st;
        if (fstatat(folderFd, entryName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == geteuid())
            unlinkat(folderFd, entryName.c_str(), 0);
    }
    closedir(folder);
}

// A file without a name in the folder, or -1 where the file system makes none.
int OpenUnnamedFile(int folderFd) {
#ifdef O_TMPFILE
    return openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#else
    (void)folderFd;
    return -1;
#endif
}

// Gives the complete unnamed file a temporary name in the folder; false (with `error`)
// when it cannot be linked at all.
bool LinkUnnamedFile(int fd, int folderFd, const std::string& name, std::string& temporary,
                     int& error) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryName(name);
        if (linkat(AT_FDCWD, self, folderFd, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
#ifdef AT_EMPTY_PATH
        // Without /proc: the descriptor itself, which needs a privilege.
        if (errno == ENOENT && linkat(fd, "", folderFd, temporary.c_str(), AT_EMPTY_PATH) == 0)
            return true;
#endif
        if (errno != EEXIST)
            break;
    }
    error = errno;
    temporary.clear();
    return false;
}

// Puts `content` in place of the file `name` in the folder: a temporary file beside it,
// flushed to the disk, renamed over it. `old` is the status of the file being replaced,
// whose permissions and owner the new one takes; null for a new file, which is readable
// and writable by its owner only. The temporary file is unnamed while it is written
// where the file system offers that; where it cannot be given a name in the end (no
// /proc, say), the write is made again through a named one.
bool ReplaceFile(const std::string& folder, const std::string& name, const std::string& content,
                 const struct stat* old, mode_t keptRights, int folderFd, int& error) {
    for (bool unnamed : {true, false}) {
        std::string temporary; // the file's name in the folder, once it has one
        int fd = -1;
        if (unnamed) {
            fd = OpenUnnamedFile(folderFd);
            if (fd < 0)
                continue;
        } else {
            std::string path = folder + "/" + TemporaryPrefix(name) + "XXXXXX";
            fd = mkostemp(path.data(), O_CLOEXEC);
            if (fd < 0) {
                error = errno;
                return false;
            }
            temporary = path.substr(path.size() - TemporaryPrefix(name).size() - SuffixLength);
        }
        bool ok = fchmod(fd, old != nullptr ? (old->st_mode & keptRights) : 0600) == 0;
        if (!ok)
            error = errno;
        if (ok && old != nullptr && (old->st_uid != geteuid() || old->st_gid != getegid())) {
            // Keeping another owner needs the right to; without it the file becomes ours.
            [[maybe_unused]] int kept = fchown(fd, old->st_uid, old->st_gid);
        }
        ok = ok && WriteAll(fd, content, error);
        if (ok && fsync(fd) != 0) {
            error = errno;
            ok = false;
        }
        const bool unlinked =
            ok && unnamed && !LinkUnnamedFile(fd, folderFd, name, temporary, error);
        ok = ok && !unlinked;
        if (close(fd) != 0 && ok) {
            error = errno;
            ok = false;
        }
        if (unlinked)
            continue; // gone with its descriptor
        if (ok && renameat(folderFd, temporary.c_str(), folderFd, name.c_str()) != 0) {
            error = errno;
            ok = false;
        }
        if (!ok) {
            if (!temporary.empty())
                unlinkat(folderFd, temporary.c_str(), 0);
            return false;
        }
        // The rename itself reaches the disk with the folder.
        fsync(folderFd);
        return true;
    }
    return false;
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
    int Descriptor() const { return fd_; }
    int Error() const { return error_; }

  private:
    int fd_ = -1;
    int error_ = 0;
};

// The whole write of a group of entries; false with `error` when the file is left as it
// was.
bool WriteEntries(const ProfileEntry* entries, int count, const char* file, bool ownerOnly,
                  int& error) {
    error = EINVAL; // an entry that no line can hold, or no file named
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
        error = errno;
        return false;
    }
    std::string target;
    if (!FollowLinks(location.path, target)) {
        error = errno;
        return false;
    }
    const std::string folder = FolderOf(target);
    const std::string name = target.substr(target.rfind('/') + 1);

    FolderLock lock(folder);
    if (!lock.Held()) {
        error = lock.Error();
        return false;
    }
    // Before anything else, so that even a write that fails for want of space frees what
    // dead writers took.
    RemoveLeftovers(lock.Descriptor(), name);
    std::string content;
    struct stat old;
    FileState state = ReadWholeFile(target, content, old, error);
    if (state == FileState::Failed)
        return false;
    // A file that we may not write keeps what it holds, though the folder would let us
    // replace it.
    if (state == FileState::Read && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        error = errno;
        return false;
    }
    std::string updated = content;
    try {
        for (int i = 0; i < count; ++i)
            updated = SetProfileEntry(updated, entries[i].section, entries[i].key, entries[i].text);
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
        return false;
    } catch (const std::length_error&) {
        error = ENOMEM;
        return false;
    }
    // An owner-only file keeps none of the rights its group and others had.
    const mode_t keptRights = ownerOnly ? 0700 : 07777;
    if (state == FileState::Read && updated == content && (old.st_mode & 07777 & ~keptRights) == 0)
        return true;
    return ReplaceFile(folder, name, updated, state == FileState::Read ? &old : nullptr, keptRights,
                       lock.Descriptor(), error);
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
    int error = 0;
    if (WriteEntries(entries, count, file, ownerOnly, error))
        return 1;
    if (reason != nullptr)
        *reason = ReasonText(error);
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

std::string ProfileFilePath(const char* file) {
    ProfileLocation location;
    return Locate(file, location) ? location.path : std::string();
}

void SetProfileFileOverride(const char* path) {
    profileOverridden = path != nullptr;
    profileOverride = path != nullptr ? path : "";
}
