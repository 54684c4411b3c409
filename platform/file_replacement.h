// A file replaced only once its new content is whole and on the disk. Where the file
// system offers unnamed files (O_TMPFILE), the bytes go to one in the target's folder,
// which is flushed and linked into place when complete: a writer that dies, even by
// SIGKILL, leaves nothing behind. Elsewhere they go to a named temporary file beside the
// target, in the same folder so that the rename is atomic, which its writer holds locked
// while it lives; the next replacement of the same target removes such a file that nobody
// holds (a dead writer's), never a live writer's. Until the rename the target is as it
// was, and a failure or an abandoned file leaves no partial file behind.
//
// A name that is a symbolic link names its target: the target is replaced and the link
// stays a link. A target that exists and is not a regular file (a folder, a pipe, a
// device) is refused and left alone.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What a replacement keeps of the file it replaces, and what a file made new is like.
// The defaults are those of any file a program writes: a new one gets what the umask
// leaves of read and write for everybody, a replaced one keeps its permissions (without a
// set-user or set-group bit) and becomes the writer's.
struct ReplacementRules {
    unsigned newMode = 0666;  // the permissions of a file made new
    bool umaskApplies = true; // less what the process's umask takes, as open() does
    unsigned keptMode = 0777; // of a replaced file's permissions, the ones the new file keeps
    bool keepOwner = false;   // the replaced file's owner and group, where the writer may
    // The temporary file's name: the target's, a dot and six letters or digits; with
    // `hiddenTemporary` a dot before it too, so that listings do not show it.
    bool hiddenTemporary = false;
};

struct ReplacementFile {
    std::string target;    // the file that is replaced, links followed
    std::string temporary; // beside it, until committed or abandoned; empty when unnamed
    int fd = -1;
    int writeError = 0; // errno of the first write that failed
    std::vector<unsigned char> buffer;
    ReplacementRules rules; // as begun
};

// The file that `path` names once every link in its last part is followed; a link whose
// target does not exist yet names that target. False, with the reason in *error, for a
// loop of links or a name that cannot be looked at. What the target is, is not asked:
// BeginReplacement refuses what is not a regular file.
bool FindReplacementTarget(const std::string& path, std::string* target, std::string* error);

// Removes the temporary files of `target` (links already followed) that no writer
// holds: what writers killed half-way left. BeginReplacement does it first of all; a
// caller that may find nothing to write calls it itself.
void RemoveReplacementLeftovers(const std::string& target, const ReplacementRules& rules = {});

// Makes the temporary file for `path`. Answers false, with a reason in *error, when the
// target is refused or no file can be made beside it.
bool BeginReplacement(const std::string& path, ReplacementFile* file, std::string* error,
                      const ReplacementRules& rules = {});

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
