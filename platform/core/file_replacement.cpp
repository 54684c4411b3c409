#include "platform/file_replacement.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links in a row as the kernel itself follows before it gives up.
constexpr int kMostLinks = 40;
constexpr size_t kBufferSize = 1 << 16;

// The six characters after a temporary file's prefix, as mkostemp makes them.
constexpr size_t kSuffixLength = 6;
const char kSuffixLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kSuffixLetterCount = sizeof kSuffixLetters - 1;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The start of the name of every temporary file of `target`, in its folder.
std::string TemporaryPrefix(const std::string& target, const ReplacementRules& rules) {
    return (rules.hiddenTemporary ? "." : "") + NameOf(target) + ".";
}

bool IsTemporaryName(const char* name, const std::string& prefix) {
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
        return false;
    const char* suffix = name + prefix.size();
    for (size_t i = 0; i < kSuffixLength; ++i) {
        if (suffix[i] == '\0' || std::strchr(kSuffixLetters, suffix[i]) == nullptr)
            return false;
    }
    return suffix[kSuffixLength] == '\0';
}

// The text of a symbolic link, however long.
bool ReadLink(const std::string& path, off_t size, std::string* link) {
    link->assign(size > 0 ? size_t(size) + 1 : 256, '\0');
    ssize_t n;
    while ((n = readlink(path.c_str(), link->data(), link->size())) >= ssize_t(link->size()))
        link->resize(link->size() * 2);
    if (n <= 0) {
        errno = n == 0 ? EINVAL : errno;
        return false;
    }
    link->resize(size_t(n));
    return true;
}

// The permissions of the file that replaces one of status `old` (null: none there yet).
mode_t ModeFor(const struct stat* old, const ReplacementRules& rules) {
    if (old != nullptr)
        return old->st_mode & rules.keptMode & 07777;
    mode_t mode = rules.newMode & 07777;
    if (rules.umaskApplies) {
        const mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    return mode;
}

// Gives the new file its owner and permissions before a byte of it is written, so that
// what it will hold is never readable by more than the rules allow.
bool SetRights(int fd, const struct stat* old, const ReplacementRules& rules, std::string* error) {
    if (rules.keepOwner && old != nullptr &&
        (old->st_uid != geteuid() || old->st_gid != getegid())) {
        // Keeping another owner needs the right to; without it the file becomes ours.
        [[maybe_unused]] const int kept = fchown(fd, old->st_uid, old->st_gid);
    }
    if (fchmod(fd, ModeFor(old, rules)) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    return true;
}

bool WriteAll(int fd, const unsigned char* bytes, size_t count, int* failure) {
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *failure = n < 0 ? errno : EIO;
            return false;
        }
        bytes += n;
        count -= size_t(n);
    }
    return true;
}

bool FlushBuffer(ReplacementFile* file) {
    if (file->writeError != 0)
        return false;
    const bool written =
        WriteAll(file->fd, file->buffer.data(), file->buffer.size(), &file->writeError);
    file->buffer.clear();
    return written;
}

// Commit's failure: the reason, then the file abandoned.
bool CommitFailed(ReplacementFile* file, int code, std::string* error) {
    *error = std::strerror(code);
    AbandonReplacement(file);
    return false;
}

// What tells one file from another: its device and number where it exists, else the
// real path of its folder with its own name.
struct FileIdentity {
    bool known = false;
    bool exists = false;
    dev_t device = 0;
    ino_t number = 0;
    std::string path;
};

FileIdentity IdentityOf(const std::string& name) {
    FileIdentity identity;
    std::string target, ignored;
    if (!FindReplacementTarget(name, &target, &ignored))
        return identity;
    struct stat st;
    if (stat(target.c_str(), &st) == 0) {
        // What is not a regular file is no file to write, and is refused as such.
        if (!S_ISREG(st.st_mode))
            return identity;
        identity.known = identity.exists = true;
        identity.device = st.st_dev;
        identity.number = st.st_ino;
        return identity;
    }
    identity.known = true;
    // A folder that cannot be found leaves the name as it is written; it is refused when
    // its file is begun.
    char folder[PATH_MAX];
    identity.path = (realpath(FolderOf(target).c_str(), folder) != nullptr ? std::string(folder)
                                                                           : FolderOf(target)) +
                    "/" + NameOf(target);
    return identity;
}

// An unnamed file in the target's folder, locked as its writer's own, where the file
// system offers them: it has no name until it is complete, so a writer that dies leaves
// nothing behind. -1 where there is none (an older kernel, a file system without them, or
// no /proc to link it through).
int OpenUnnamed(const std::string& target) {
    if (access("/proc/self/fd", X_OK) != 0)
        return -1;
    const int fd = open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A named temporary file beside the target, locked as its writer's own. Between its making
// and its lock another writer may take it for a leftover and remove it; then it is made
// again.
int OpenNamed(const std::string& target, const ReplacementRules& rules, std::string* temporary,
              std::string* error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = FolderOf(target) + "/" + TemporaryPrefix(target, rules) + "XXXXXX";
        const int fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            *error = std::strerror(errno);
            return -1;
        }
        struct stat held, named;
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &held) == 0 && stat(name.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            *temporary = name;
            return fd;
        }
        close(fd);
    }
    *error = "the temporary file was taken away again and again";
    return -1;
}

// Gives the complete unnamed file the target's name: straight where no file has the name,
// else under a fresh name beside it that is then renamed over the target. The fresh name
// is the form of a temporary file, so that a writer killed between the two steps leaves
// only what the next write removes.
int LinkUnnamed(int fd, const std::string& target, const ReplacementRules& rules) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, path, AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != EEXIST)
        return errno;
    const std::string prefix = FolderOf(target) + "/" + TemporaryPrefix(target, rules);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[kSuffixLength];
        if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
            return errno != 0 ? errno : EIO;
        std::string name = prefix;
        for (unsigned char r : random)
            name += kSuffixLetters[r % kSuffixLetterCount];
        if (linkat(AT_FDCWD, path, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        if (std::rename(name.c_str(), target.c_str()) != 0) {
            const int failure = errno;
            unlink(name.c_str());
            return failure;
        }
        return 0;
    }
    return EEXIST;
}

} // namespace

bool FindReplacementTarget(const std::string& path, std::string* target, std::string* error) {
    std::string name = path;
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat st;
        if (lstat(name.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                *error = std::strerror(errno);
                return false;
            }
            *target = name;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            *target = name;
            return true;
        }
        std::string link;
        if (!ReadLink(name, st.st_size, &link)) {
            *error = std::strerror(errno);
            return false;
        }
        name = link[0] == '/' ? link : FolderOf(name) + "/" + link;
    }
    *error = std::strerror(ELOOP);
    return false;
}

// A writer holds a lock on its temporary file for as long as it lives; the kernel drops
// it when the writer dies however it dies. So a temporary file of the target's name that
// nobody holds is a dead writer's leftover (a run killed by SIGKILL, or by a power cut),
// and is removed; a live writer's file in progress is left alone. Only the user's own
// regular files of that exact form are looked at.
void RemoveReplacementLeftovers(const std::string& target, const ReplacementRules& rules) {
    const std::string prefix = TemporaryPrefix(target, rules);
    DIR* folder = opendir(FolderOf(target).c_str());
    if (folder == nullptr)
        return;
    const int folderFd = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        const char* name = entry->d_name;
        if (!IsTemporaryName(name, prefix))
            continue;
        const int fd = openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held, named;
        // Still the same file under the name when it is removed, and nobody's lock on it.
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            unlinkat(folderFd, name, 0);
        close(fd);
    }
    closedir(folder);
}

bool BeginReplacement(const std::string& path, ReplacementFile* file, std::string* error,
                      const ReplacementRules& rules) {
    AbandonReplacement(file);
    *file = ReplacementFile{};
    if (!FindReplacementTarget(path, &file->target, error))
        return false;
    struct stat old;
    const bool replacing = lstat(file->target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        *error = "not a regular file";
        return false;
    }
    // What a killed writer left, named (or, killed while its unnamed file took its name,
    // under the fresh name of that moment), goes first, so that even a write that fails
    // for want of space frees what dead writers took.
    RemoveReplacementLeftovers(file->target, rules);
    int fd = OpenUnnamed(file->target);
    if (fd < 0) {
        fd = OpenNamed(file->target, rules, &file->temporary, error);
        if (fd < 0)
            return false;
    }
    file->fd = fd;
    file->rules = rules;
    if (!SetRights(fd, replacing ? &old : nullptr, rules, error)) {
        AbandonReplacement(file);
        return false;
    }
    file->buffer.reserve(kBufferSize);
    return true;
}

bool WriteReplacement(ReplacementFile* file, const void* bytes, size_t count) {
    if (file->fd < 0 || file->writeError != 0)
        return false;
    const auto* p = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        const size_t room = kBufferSize - file->buffer.size();
        const size_t part = count < room ? count : room;
        file->buffer.insert(file->buffer.end(), p, p + part);
        p += part;
        count -= part;
        if (file->buffer.size() == kBufferSize && !FlushBuffer(file))
            return false;
    }
    return true;
}

bool CommitReplacement(ReplacementFile* file, std::string* error) {
    if (file->fd < 0) {
        *error = "nothing to write";
        return false;
    }
    if (!FlushBuffer(file))
        return CommitFailed(file, file->writeError, error);
    // A disk that is full may say so only when the data reaches it.
    if (fsync(file->fd) != 0)
        return CommitFailed(file, errno, error);
    // The file takes its name while it is still open, and so still locked as a live
    // writer's.
    if (file->temporary.empty()) {
        if (const int failure = LinkUnnamed(file->fd, file->target, file->rules); failure != 0)
            return CommitFailed(file, failure, error);
    } else if (std::rename(file->temporary.c_str(), file->target.c_str()) != 0) {
        return CommitFailed(file, errno, error);
    }
    // From here the target is the new file, whole and flushed: what follows cannot undo
    // that, so it cannot fail the replacement either.
    file->temporary.clear();
    close(file->fd);
    file->fd = -1;
    file->buffer.clear();
    // The new name reaches the disk with the folder, where the folder can be opened and
    // its file system flushes folders at all.
    const int folder = open(FolderOf(file->target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

bool NameTheSameFile(const std::string& a, const std::string& b) {
    const FileIdentity x = IdentityOf(a), y = IdentityOf(b);
    if (!x.known || !y.known || x.exists != y.exists)
        return false;
    return x.exists ? x.device == y.device && x.number == y.number : x.path == y.path;
}

void AbandonReplacement(ReplacementFile* file) {
    if (file->fd >= 0) {
        close(file->fd);
        file->fd = -1;
    }
    if (!file->temporary.empty()) {
        unlink(file->temporary.c_str());
        file->temporary.clear();
    }
    file->buffer.clear();
}
