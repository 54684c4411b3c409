// A picture file written in full before it takes its name. Where the file system offers
// unnamed files (O_TMPFILE), the bytes go to one in the target's folder, which is flushed
// to the disk and linked into place when complete: a writer that dies, even by SIGKILL,
// leaves nothing behind. Elsewhere they go to a named temporary file beside the target,
// in the same folder so that the rename is atomic, which its writer holds locked while it
// lives; the next replacement of the same target removes such a file that nobody holds
// (a dead writer's), never a live writer's. The folder is flushed too. Until then the
// target is as it was, and a failure or an abandoned file leaves no partial file behind.
//
// A name that is a symbolic link names its target: the target is replaced and the link
// stays a link. A target that exists and is not a regular file (a folder, a pipe, a
// device) is refused and left alone.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ReplacementFile {
    std::string target;    // the file that is replaced, links followed
    std::string temporary; // beside it, until committed or abandoned; empty when unnamed
    int fd = -1;
    int writeError = 0; // errno of the first write that failed
    std::vector<unsigned char> buffer;
};

// Makes the temporary file for `path`. Answers false, with a reason in *error, when the
// target is refused or no file can be made beside it.
bool BeginReplacement(const std::string& path, ReplacementFile* file, std::string* error);

// Adds bytes to the file. Answers false once a write has failed; the first failure is
// kept for CommitReplacement's reason.
bool WriteReplacement(ReplacementFile* file, const void* bytes, size_t count);

// Flushes the file and renames it over its target. On failure, with a reason in *error,
// the file is abandoned and the target left as it was.
bool CommitReplacement(ReplacementFile* file, std::string* error);

// Closes the file, if open, and removes the temporary file.
void AbandonReplacement(ReplacementFile* file);

// True when the two names lead to one file, links followed: the same file where it
// exists (a link to it, another path to it, a second hard link), else the same name in
// the same folder. A name that cannot lead to a file (a loop of links) names none.
bool NameTheSameFile(const std::string& a, const std::string& b);
