#include "tools/replacement_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

} // namespace

bool BeginReplacement(const std::string& path, ReplacementFile* file, std::string* error) {
    AbandonReplacement(file);
    *file = ReplacementFile{};
    if (!ResolveTarget(path, &file->target, error))
        return false;
    std::string temporary = file->target + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    if (fchmod(fd, NewFileMode(file->target)) != 0) {
        *error = std::strerror(errno);
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    file->fd = fd;
    file->temporary = temporary;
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
    const int fd = file->fd;
    file->fd = -1;
    if (close(fd) != 0)
        return CommitFailed(file, errno, error);
    if (std::rename(file->temporary.c_str(), file->target.c_str()) != 0)
        return CommitFailed(file, errno, error);
    file->temporary.clear();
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
