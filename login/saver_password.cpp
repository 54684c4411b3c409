#include "login/saver_password.h"

#include "platform/text.h"

#include <cstring>

namespace {

// Which bytes a scrambling step may produce: no controls, no blank, none of the three
// bytes that the profile's lines give a meaning ("=", "[", "]"), and of the upper half's
// first columns only the two single quotes.
struct ByteRange {
    BYTE first, last;
    bool acceptable;
};

const ByteRange ByteRanges[] = {
    {0x00, 0x20, false}, {0x21, 0x7E, true},  {0x7F, 0x90, false},
    {0x91, 0x92, true},  {0x93, 0x9F, false}, {0xA0, 0xFF, true},
};

const BYTE RefusedPrintables[] = {'=', '[', ']'};

// The chaining byte of a pass's first position, which has no byte before it.
constexpr WORD InitialChainingByte = 0x4E;

bool IsAcceptable(BYTE v) {
    for (BYTE refused : RefusedPrintables)
        if (v == refused)
            return false;
    for (const ByteRange& range : ByteRanges)
        if (v >= range.first && v <= range.last)
            return range.acceptable;
    return false;
}

// One position of a pass: `previous` is the byte visited just before in this pass, as
// the pass has already rewritten it, or null at the pass's first position.
void ScrambleAt(char* text, int length, int position, const char* previous) {
    BYTE b = BYTE(text[position]);
    XorIfAcceptable(&b, WORD(length));
    if (previous == nullptr) {
        XorIfAcceptable(&b, InitialChainingByte);
    } else {
        XorIfAcceptable(&b, WORD(position));
        XorIfAcceptable(&b, BYTE(*previous));
    }
    text[position] = char(b);
}

} // namespace

BOOL XorIfAcceptable(BYTE* byte, WORD value) {
    BYTE v = BYTE(*byte ^ (value & 0xFF));
    if (!IsAcceptable(v))
        return 0;
    *byte = v;
    return 1;
}

void ScramblePassword(char* text) {
    const int n = lstrlen(text);
    if (n == 0)
        return;
    for (int i = 0; i < n; ++i)
        ScrambleAt(text, n, i, i == 0 ? nullptr : &text[i - 1]);
    if (n < 2)
        return;
    for (int i = n - 1; i >= 0; --i)
        ScrambleAt(text, n, i, i == n - 1 ? nullptr : &text[i + 1]);
}

void EncodePassword(char* text) {
    AnsiUpper(text);
    ScramblePassword(text);
}

BOOL CheckPassword(const char* typed, const char* stored) {
    char encoded[PasswordBufferSize];
    std::strncpy(encoded, typed, PasswordLength);
    encoded[PasswordLength] = '\0';
    EncodePassword(encoded);
    const BOOL right = lstrcmpi(encoded, stored) == 0 ? 1 : 0;
    // The scramble can be undone: its copy is wiped like the password's.
    WipeSecret(encoded, sizeof encoded);
    return right;
}

LoginCheck CheckTypedLoginPassword(const char* typed) {
    char utf8[3 * LoginPasswordLength + 1];
    // Converted in place: no buffer but this one, wiped below, ever holds the text.
    AnsiToUtf8(typed, utf8, sizeof utf8);
    const LoginCheck check = CheckLoginPassword(utf8);
    WipeSecret(utf8, sizeof utf8);
    return check;
}
