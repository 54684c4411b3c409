#include "tools/replacement_file.h"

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

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that `path` names once every link in its last part is followed. A link
// whose target does not exist yet names that target, which is then made.
bool ResolveTarget(std::string path, std::string* target, std::string* error) {
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                *error = std::strerror(errno);
                return false;
            }
            *target = path;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            if (!S_ISREG(st.st_mode)) {
                *error = "not a regular file";
                return false;
            }
            *target = path;
            return true;
        }
        char link[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), link, sizeof link);
        if (n <= 0 || size_t(n) == sizeof link) {
            *error = n < 0 ? std::strerror(errno) : "the link's target is too long";
            return false;
        }
        const std::string next(link, size_t(n));
        path = next[0] == '/' ? next : FolderOf(path) + "/" + next;
    }
    *error = std::strerror(ELOOP);
    return false;
}

// A replaced file keeps its permissions (never a set-user or set-group bit, which a
// picture has no use for); a new one gets what the umask leaves of read and write for
// everybody, as any newly made file does.
mode_t NewFileMode(const std::string& target) {
    struct stat st;
    if (stat(target.c_str(), &st) == 0)
        return st.st_mode & 0777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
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
    if (!ResolveTarget(name, &target, &ignored))
        return identity;
    identity.known = true;
    struct stat st;
    if (stat(target.c_str(), &st) == 0) {
        identity.exists = true;
        identity.device = st.st_dev;
        identity.number = st.st_ino;
        return identity;
    }
    // A folder that cannot be found leaves the name as it is written; it is refused when
    // its file is begun.
    char folder[PATH_MAX];
    const size_t slash = target.rfind('/');
    identity.path = (realpath(FolderOf(target).c_str(), folder) != nullptr ? std::string(folder)
                                                                           : FolderOf(target)) +
                    "/" + (slash == std::string::npos ? target : target.substr(slash + 1));
    return identity;
}

// The six characters that mkostemp puts at the end of a temporary file's name.
bool IsTemporarySuffix(const char* suffix) {
    for (int i = 0; i < 6; ++i) {
        const char c = suffix[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return suffix[6] == '\0';
}

// A writer holds a lock on its temporary file for as long as it lives; the kernel drops
// it when the writer dies however it dies. So a temporary file of the target's name that
// nobody holds is a dead writer's leftover (a run killed by SIGKILL, or by a power cut),
// and is removed; a live writer's file in progress is left alone. Only the user's own
// regular files of that exact form are looked at.
void RemoveDeadLeftovers(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string prefix =
        (slash == std::string::npos ? target : target.substr(slash + 1)) + ".";
    DIR* folder = opendir(FolderOf(target).c_str());
    if (folder == nullptr)
        return;
    const int folderFd = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0 ||
            !IsTemporarySuffix(name + prefix.size()))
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

// An unnamed file in the target's folder, where the file system offers them: it has no
// name until it is complete, so a writer that dies leaves nothing behind. -1 where there
// is none (an older kernel, a file system without them, or no /proc to link it through).
int OpenUnnamed(const std::string& target, mode_t mode) {
    if (access("/proc/self/fd", X_OK) != 0)
        return -1;
    const int fd = open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (fchmod(fd, mode) != 0 || flock(fd, LOCK_EX) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A named temporary file beside the target, locked as its writer's own. Between its making
// and its lock another writer may take it for a leftover and remove it; then it is made
// again.
int OpenNamed(const std::string& target, mode_t mode, std::string* temporary, std::string* error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = target + ".XXXXXX";
        const int fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            *error = std::strerror(errno);
            return -1;
        }
        struct stat held, named;
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &held) == 0 && stat(name.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            if (fchmod(fd, mode) != 0) {
                *error = std::strerror(errno);
                close(fd);
                unlink(name.c_str());
                return -1;
            }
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
int LinkUnnamed(int fd, const std::string& target) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, path, AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != EEXIST)
        return errno;
    for (int attempt = 0; attempt < 100; ++attempt) {
        static const char kLetters[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        unsigned char random[6];
        if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
            return errno != 0 ? errno : EIO;
        std::string name = target + ".";
        for (unsigned char r : random)
            name += kLetters[r % 62];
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

bool BeginReplacement(const std::string& path, ReplacementFile* file, std::string* error) {
    AbandonReplacement(file);
    *file = ReplacementFile{};
    if (!ResolveTarget(path, &file->target, error))
        return false;
    // What a killed writer left, named (or, killed while its unnamed file took its name,
    // under the fresh name of that moment), goes first.
    RemoveDeadLeftovers(file->target);
    const mode_t mode = NewFileMode(file->target);
    int fd = OpenUnnamed(file->target, mode);
    if (fd < 0) {
        fd = OpenNamed(file->target, mode, &file->temporary, error);
        if (fd < 0)
            return false;
    }
    file->fd = fd;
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
        if (const int failure = LinkUnnamed(file->fd, file->target); failure != 0)
            return CommitFailed(file, failure, error);
    } else if (std::rename(file->temporary.c_str(), file->target.c_str()) != 0) {
        return CommitFailed(file, errno, error);
    }
    file->temporary.clear();
    const int fd = file->fd;
    file->fd = -1;
    if (close(fd) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    // The new name reaches the disk with the folder. A file system that cannot flush a
    // folder (EINVAL) keeps its names by its own rules.
    const int folder = open(FolderOf(file->target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || (fsync(folder) != 0 && errno != EINVAL)) {
        *error = std::strerror(errno);
        if (folder >= 0)
            close(folder);
        return false;
    }
    close(folder);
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
