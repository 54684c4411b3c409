#include "shell/password.h"

#include "platform/profile.h"
#include "platform/text.h"
#include "shared/shell_state.h"

#include <cstring>

void ReadStoredPassword(char buffer[PasswordBufferSize]) {
    GetPrivateProfileString(ShellStrings.SharedSection, ShellStrings.PasswordKey, "", buffer,
                            PasswordBufferSize, ShellStrings.ProfileFile);
}

BOOL StorePassword(const char* text, std::string* reason) {
    char encoded[PasswordBufferSize];
    std::strncpy(encoded, text, PasswordLength);
    encoded[PasswordLength] = '\0';
    EncodePassword(encoded);
    const ProfileEntry entry{ShellStrings.SharedSection, ShellStrings.PasswordKey, encoded};
    // The scramble can be undone, so the file that holds it is its owner's alone.
    const BOOL stored =
        WritePrivateProfileEntries(&entry, 1, ShellStrings.ProfileFile, reason, true);
    WipeSecret(encoded, sizeof encoded);
    return stored;
}

PasswordSource ReadPasswordSource() {
    // Room for the longest word the entry takes and more: a longer text is cut to a
    // prefix that no word equals, so it stays a text of its own.
    char text[16] = {};
    GetPrivateProfileString(SectionName, PasswordSourceKey, "", text, sizeof text,
                            ShellStrings.ProfileFile);
    return PasswordSourceOfText(text);
}

int PromptPasswordLength(PasswordSource source) {
    return source == PasswordSource::Login ? LoginPasswordLength : PasswordLength;
}
