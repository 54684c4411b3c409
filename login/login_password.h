// The user's own login password, checked through PAM, for a lock that unlocks with it.
// Plain C++ over libpam and the C library: no window system, no toolkit, so that any
// process of the program can check a password with it.
#pragma once

#include "platform/secret.h" // WipeSecret, for every copy of a password

// The PAM service whose rules check the password: /usr/lib/pam.d/plimora as installed
// (the system's common authentication), or /etc/pam.d/plimora where the administrator
// puts one of their own.
constexpr const char* LoginService = "plimora";

// The longest login password that the prompt takes, in bytes as typed; a password that
// PAM is handed may be up to twice as long once each byte is turned into UTF-8.
constexpr int LoginPasswordLength = 255;

struct LoginCheck {
    int right = 0;                  // 1 only when PAM accepted the password
    unsigned delayMicroseconds = 0; // how long PAM asks a failed attempt to wait
};

// Asks PAM whether `password` (UTF-8, as PAM's modules compare it) is the login password
// of the user who runs this process (getpwuid(getuid())): the user's name is never taken
// from anywhere else. The delay that PAM's modules ask for after a failure is reported,
// not slept, so that the caller can keep its window alive while it waits. A service
// that cannot be started, an unknown user or any other error of PAM is a wrong password,
// with one line on standard error (the password never in it). Every copy of the
// password that this routine makes is wiped before it returns.
LoginCheck CheckLoginPassword(const char* password, const char* service = LoginService);
