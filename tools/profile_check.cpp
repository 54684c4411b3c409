/*
 * Puts what ExamineProfileFile found into words for an error line: empty for a profile, the
 * platform's own reason for an unreadable file.
 */
#include "tools/profile_check.h"

#include "platform/profile.h"

std::string ProfileProblem(const std::string& path) {
    std::string reason;
    switch (ExamineProfileFile(path.c_str(), &reason)) {
    case ProfileFileKind::Profile:
        return {};
    case ProfileFileKind::Unreadable:
        return reason;
    case ProfileFileKind::Folder:
        return "a folder, not a file";
    case ProfileFileKind::NotRegularFile:
        return "not a regular file";
    case ProfileFileKind::NotText:
        return "not a profile (not text)";
    case ProfileFileKind::NothingOfAProfile:
        return "not a profile (no [section] or key=value line)";
    }
    // A kind that none of the cases takes still counts as a problem.
    return "not a profile";
}
