#include "tools/profile_check.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One line as it is read, byte by byte: as the profile engine reads it, a line whose first
// non-blank byte is "[" starts a section, ";" or "#" a comment, and any other line with
// an "=" is an entry.
struct LineSeen {
    char first = 0; // the first byte that is not a blank, or 0
    bool equals = false;
};

bool IsProfileLine(const LineSeen& line) {
    return line.first == '[' || (line.equals && line.first != ';' && line.first != '#');
}

bool IsOtherText(const LineSeen& line) {
    return line.first != 0 && line.first != ';' && line.first != '#' && !IsProfileLine(line);
}

// Reads the file until a zero byte or a line of the profile's forms settles it.
std::string ContentProblem(int fd) {
    static const char kByteOrderMark[] = "\xEF\xBB\xBF";
    LineSeen line;
    bool otherText = false;
    size_t offset = 0; // of the block in the file
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::strerror(errno);
        if (n == 0)
            break;
        if (std::memchr(buffer, '\0', size_t(n)) != nullptr)
            return "not a profile (not text)";
        for (size_t i = 0; i < size_t(n); ++i) {
            const char c = buffer[i];
            // The byte order mark before the first line is no part of it.
            if (offset + i < 3 && c == kByteOrderMark[offset + i] && line.first == 0)
                continue;
            if (c == '\n') {
                if (IsProfileLine(line))
                    return {};
                otherText = otherText || IsOtherText(line);
                line = LineSeen{};
            } else if (line.first == 0 && c != ' ' && c != '\t' && c != '\r') {
                line.first = c;
                line.equals = c == '=';
            } else if (c == '=') {
                line.equals = true;
            }
        }
        offset += size_t(n);
    }
    if (IsProfileLine(line))
        return {};
    otherText = otherText || IsOtherText(line);
    return otherText ? "not a profile (no [section] or key=value line)" : std::string();
}

} // namespace

std::string ProfileProblem(const std::string& path) {
    // Not blocking on a pipe or a device: what it is is looked at before anything is read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    struct stat st;
    std::string problem;
    if (fstat(fd, &st) != 0)
        problem = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        problem = "a folder, not a file";
    else if (!S_ISREG(st.st_mode))
        problem = "not a regular file";
    else
        problem = ContentProblem(fd);
    close(fd);
    return problem;
}
