// The profile operations on the file: where it lives, reading it whole, and writing it
// back so that nothing but the one entry ever changes. A write happens under a lock on
// the file's folder, shared by every process of this program, into a temporary file in
// that folder which is flushed and then renamed over the profile: a reader sees the old
// file or the new one, never half of either, and two writers never lose each other's
// entries. A write that fails at any point leaves the old file as it was.
#include "platform/profile.h"

#include "platform/core/profile_text.h"
#include "platform/core/user_folders.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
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
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
        if (n <= 0)
            return false;
        link.resize(size_t(n));
        path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    return false;
}

enum class FileState { Read, Absent, Failed };

// Reads the whole file. Anything but a regular file (a folder, a device, a pipe, which
// would block) counts as unreadable; so does a file too large for memory.
FileState ReadWholeFile(const std::string& path, std::string& content, struct stat& st) {
    content.clear();
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? FileState::Absent : FileState::Failed;
    FileState state = FileState::Read;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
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
                    state = FileState::Failed;
                    break;
                }
                content.append(buffer, size_t(n));
            }
        } catch (const std::bad_alloc&) {
            state = FileState::Failed;
        } catch (const std::length_error&) {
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
    return ReadWholeFile(location.path, content, st) == FileState::Read;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Puts `content` in place of the file `target` in the folder `folder`: a temporary file
// beside it, flushed to the disk, renamed over it. `old` is the status of the file being
// replaced, whose permissions and owner the new one takes; null for a new file, which is
// readable and writable by its owner only.
bool ReplaceFile(const std::string& folder, const std::string& target, const std::string& content,
                 const struct stat* old, int folderFd) {
    size_t slash = target.rfind('/');
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary = folder + "/." + name + ".XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, old != nullptr ? (old->st_mode & 07777) : 0600) == 0;
    if (ok && old != nullptr && (old->st_uid != geteuid() || old->st_gid != getegid())) {
        // Keeping another owner needs the right to; without it the file becomes ours.
        [[maybe_unused]] int kept = fchown(fd, old->st_uid, old->st_gid);
    }
    ok = ok && WriteAll(fd, content) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    fsync(folderFd);
    return true;
}

// Holds the profile folder's lock for as long as it lives.
class FolderLock {
  public:
    explicit FolderLock(const std::string& folder) {
        fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0)
            return;
        int r;
        while ((r = flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (r != 0) {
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

  private:
    int fd_ = -1;
};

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
    if (section == nullptr || key == nullptr || text == nullptr)
        return 0;
    if (!CanWriteProfileEntry(section, key, text))
        return 0;
    ProfileLocation location;
    if (!Locate(file, location))
        return 0;
    if (location.inProfileFolder && !MakeFolders(FolderOf(location.path)))
        return 0;
    std::string target;
    if (!FollowLinks(location.path, target))
        return 0;
    const std::string folder = FolderOf(target);

    FolderLock lock(folder);
    if (!lock.Held())
        return 0;
    std::string content;
    struct stat old;
    FileState state = ReadWholeFile(target, content, old);
    if (state == FileState::Failed)
        return 0;
    // A file that we may not write keeps what it holds, though the folder would let us
    // replace it.
    if (state == FileState::Read && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return 0;
    std::string updated;
    try {
        updated = SetProfileEntry(content, section, key, text);
    } catch (const std::bad_alloc&) {
        return 0;
    } catch (const std::length_error&) {
        return 0;
    }
    if (state == FileState::Read && updated == content)
        return 1;
    return ReplaceFile(folder, target, updated, state == FileState::Read ? &old : nullptr,
                       lock.Descriptor())
               ? 1
               : 0;
}

void SetProfileFileOverride(const char* path) {
    profileOverridden = path != nullptr;
    profileOverride = path != nullptr ? path : "";
}
