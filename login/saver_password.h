// The screen-saver password's stored form, shared by every saver of the machine: the
// text upper-cased, then scrambled by two chained exclusive-or passes. Passwords are
// ANSI bytes; a stored form is never turned back, a typed password is encoded and the
// two forms compared. With the login password's check beside it, this is every check of
// a typed password: the toolkit's process and the locker's, which has none, both use it.
#pragma once

#include "login/login_password.h"
#include "platform/types.h"

// The longest password that a password field takes, and the buffer that holds one.
constexpr int PasswordLength = 20;
constexpr int PasswordBufferSize = PasswordLength + 1;

// Replaces the byte by byte XOR (low 8 bits of value) when the result is an acceptable
// byte, and answers 1; otherwise leaves it and answers 0.
BOOL XorIfAcceptable(BYTE* byte, WORD value);

// Rewrites the text in place, keeping its length.
void ScramblePassword(char* text);

// Rewrites the text in place into its stored form: AnsiUpper, then ScramblePassword.
void EncodePassword(char* text);

// 1 when the typed text (its first 20 bytes) is the password whose stored form is
// `stored`: the encoded typed text equals it without regard to case.
BOOL CheckPassword(const char* typed, const char* stored);

// Checks the typed text (ANSI bytes, as the field holds it) against the user's login
// password through PAM, turned into UTF-8 as the login's own texts are. Every copy that
// it makes is wiped; `typed` is the caller's to wipe.
LoginCheck CheckTypedLoginPassword(const char* typed);
