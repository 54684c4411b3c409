// Which password unlocks the saver: its own (the shared screen-saver password of the
// profile), or the user's login password. The choice is an entry of the saver's section.
#pragma once

enum class PasswordSource { Saver, Login };

// The entry's key in the saver's section.
constexpr const char* PasswordSourceKey = "PasswordSource";

// The source that an entry's text chooses, without regard to case: empty (or absent,
// null) and "Saver" choose the saver's own password, as every profile without the entry
// has it; "Login" the login password. Any other text also chooses the login password:
// a hand-written entry that meant something other than the default never falls back to
// a weaker password than the one the user asked for.
PasswordSource PasswordSourceOfText(const char* text);
