// The locker's command line and its password checks, both plain C++ over the platform's
// core (the profile engine) and the password checks of login/.

#include "locker/locker.h"

#include "login/password_source.h"
#include "login/saver_password.h"
#include "platform/profile.h"

#include <cstring>

namespace {

struct NameRow {
    const char* word;
    std::string LockerNames::*field;
};

// Drives the parsing, the check for empty names and the writing alike, so a row added here is
// accepted, required and passed on without further changes.
constexpr NameRow kNames[] = {
    {"folder", &LockerNames::folder},
    {"lock", &LockerNames::lockName},
    {"program", &LockerNames::program},
    {"profile", &LockerNames::profileFile},
    {"shared", &LockerNames::sharedSection},
    {"password", &LockerNames::passwordKey},
    {"protected", &LockerNames::protectedKey},
    {"section", &LockerNames::section},
    {"caption", &LockerNames::caption},
    {"prompt", &LockerNames::promptText},
    {"label", &LockerNames::label},
    {"wrong", &LockerNames::wrongText},
    {"locked", &LockerNames::lockedReport},
};

// A text longer than 15 characters is cut to fit the buffer before it is interpreted.
PasswordSource SourceOf(const LockerNames& names) {
    char text[16] = {};
    GetPrivateProfileString(names.section.c_str(), PasswordSourceKey, "", text, sizeof text,
                            names.profileFile.c_str());
    return PasswordSourceOfText(text);
}

} // namespace

// Takes name=value words up to the first "--" and the rest as the drawing program with its
// arguments. On failure *why is set, and command may already hold some of the names.
bool ReadLockerCommand(const std::vector<std::string>& words, LockerCommand* command,
                       std::string* why) {
    size_t i = 0;
    for (; i < words.size() && words[i] != "--"; ++i) {
        const size_t equals = words[i].find('=');
        const NameRow* found = nullptr;
        for (const NameRow& row : kNames) {
            if (equals != std::string::npos && words[i].compare(0, equals, row.word) == 0 &&
                std::strlen(row.word) == equals) {
                found = &row;
            }
        }
        if (found == nullptr) {
            *why = "\"" + words[i] + "\" is not a word of the locker's command line";
            return false;
        }
        // Only the first equals sign splits the word: "caption=a=b" stores "a=b". A repeated name
        // keeps its last value.
        command->names.*(found->field) = words[i].substr(equals + 1);
    }
    // The first test catches a missing "--", the second a "--" with nothing after it: for the
    // words "lock=x" and "--", i is 1 and i + 1 equals the size, 2.
    if (i == words.size() || i + 1 == words.size()) {
        *why = "no drawing program after \"--\"";
        return false;
    }
    for (const NameRow& row : kNames) {
        // A prompt without a text of its own, and a start that nobody waits for, are sound.
        const bool optional =
            std::strcmp(row.word, "prompt") == 0 || std::strcmp(row.word, "locked") == 0;
        if ((command->names.*(row.field)).empty() && !optional) {
            *why = std::string("no ") + row.word + "= on the locker's command line";
            return false;
        }
    }
    command->drawing.assign(words.begin() + long(i) + 1, words.end());
    return true;
}

// The inverse of ReadLockerCommand, in the table's order. An empty prompt is still written, as
// "prompt=", and reads back as empty.
std::vector<std::string> LockerCommandWords(const LockerCommand& command) {
    std::vector<std::string> words;
    for (const NameRow& row : kNames) {
        words.push_back(std::string(row.word) + "=" + command.names.*(row.field));
    }
    words.push_back("--");
    words.insert(words.end(), command.drawing.begin(), command.drawing.end());
    return words;
}

bool ProtectionOn(const LockerNames& names) {
    return GetPrivateProfileInt(names.section.c_str(), names.protectedKey.c_str(), 0,
                                names.profileFile.c_str()) != 0;
}

// Goes by the same profile entry as PasswordIsRight, so the limit belongs to the check that the
// typed text will meet.
int LongestPassword(const LockerNames& names) {
    return SourceOf(names) == PasswordSource::Login ? LoginPasswordLength : PasswordLength;
}

bool PasswordIsRight(const LockerNames& names, const char* typed, unsigned* delayMs) {
    *delayMs = 0;
    if (SourceOf(names) == PasswordSource::Login) {
        const LoginCheck check = CheckTypedLoginPassword(typed);
        // Only exactly 1 passes. A refusal reports its delay rounded up to whole milliseconds:
        // 1500 microseconds give 2499 / 1000 = 2.
        if (check.right == 1) {
            return true;
        }
        *delayMs = (check.delayMicroseconds + 999) / 1000;
        return false;
    }
    char stored[PasswordBufferSize] = {};
    GetPrivateProfileString(names.sharedSection.c_str(), names.passwordKey.c_str(), "", stored,
                            PasswordBufferSize, names.profileFile.c_str());
    // The result is kept in a variable so that the stored text can be wiped from the stack before
    // returning.
    const bool right = CheckPassword(typed, stored) != 0;
    WipeSecret(stored, sizeof stored);
    return right;
}
