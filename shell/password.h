// The screen-saver password in the profile: its stored form read and written, and which
// password unlocks the saver. The stored form itself and the checks of a typed password
// are login/saver_password.h's.
#pragma once

#include "login/login_password.h"
#include "login/password_source.h"
#include "login/saver_password.h"
#include "platform/types.h"

#include <string>

// The stored form from the profile ("Password" in the shared section), at most 20 bytes;
// the empty text when there is none.
void ReadStoredPassword(char buffer[PasswordBufferSize]);

// Encodes the text (its first 20 bytes) and stores the result as the password. Answers 1
// when it is stored; 0 when the profile is left as it was, with the reason in *reason
// when `reason` is not null.
BOOL StorePassword(const char* text, std::string* reason = nullptr);

// Which password unlocks the saver: the "PasswordSource" entry of the saver's section,
// read anew at every call (absent: the saver's own password).
PasswordSource ReadPasswordSource();

// The most characters that the prompt's field takes for the source: 20 for the saver's
// own password, a login password's length for the login password.
int PromptPasswordLength(PasswordSource source);
