#include "platform/text.h"

#include "platform/secret.h"

#include <array>
#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <locale.h>

namespace {

// Capitals of the ANSI set, built once: the small letters and their capitals.
struct CapitalTable {
    std::array<BYTE, 256> capital{};
    CapitalTable() {
        for (int c = 0; c < 256; ++c)
            capital[c] = BYTE(c);
        for (int c = 'a'; c <= 'z'; ++c)
            capital[c] = BYTE(c - 0x20);
        // à..þ lie 0x20 above À..Þ; ÷ (F7) sits across from × (D7), which are no letters.
        for (int c = 0xE0; c <= 0xFE; ++c)
            if (c != 0xF7)
                capital[c] = BYTE(c - 0x20);
        capital[0x9A] = 0x8A; // š Š
        capital[0x9C] = 0x8C; // œ Œ
        capital[0x9E] = 0x8E; // ž Ž
        capital[0xFF] = 0x9F; // ÿ Ÿ
    }
};

const CapitalTable capitals;

bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}
bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Bytes that Windows-1252 leaves undefined; carried as the C1 controls of that number.
bool IsUndefinedAnsi(BYTE c) {
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// The "C" locale for the conversion, so that the decimal point is always ".".
locale_t ClassicLocale() {
    static locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return classic;
}

} // namespace

BYTE AnsiUpperChar(BYTE c) {
    return capitals.capital[c];
}

char* AnsiUpper(char* text) {
    for (char* p = text; *p != '\0'; ++p)
        *p = char(AnsiUpperChar(BYTE(*p)));
    return text;
}

int lstrcmpi(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = AnsiUpperChar(BYTE(*a));
        int cb = AnsiUpperChar(BYTE(*b));
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
}

int lstrlen(const char* text) {
    return int(std::strlen(text));
}

WORD DecimalToWord(const char* text, size_t length) {
    size_t i = 0;
    while (i < length && IsBlankOrTab(text[i]))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // Accumulated modulo 65536 as it goes: the low 16 bits of the number do not depend
    // on the digits' higher powers, so any number of digits gives the exact result.
    WORD value = 0;
    for (; i < length && IsDigit(text[i]); ++i)
        value = WORD(value * 10u + WORD(text[i] - '0'));
    return negative ? WORD(0u - value) : value;
}

double DecimalToReal(const char* text, size_t length) {
    size_t i = 0;
    while (i < length && IsWhiteSpace(text[i]))
        ++i;
    const size_t start = i;
    if (i < length && (text[i] == '-' || text[i] == '+'))
        ++i;
    size_t digits = 0;
    for (; i < length && IsDigit(text[i]); ++i)
        ++digits;
    if (i < length && text[i] == '.')
        for (++i; i < length && IsDigit(text[i]); ++i)
            ++digits;
    if (digits == 0)
        return 0.0;
    // The exponent counts only when at least one digit follows its letter and sign.
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < length && (text[j] == '-' || text[j] == '+'))
            ++j;
        if (j < length && IsDigit(text[j])) {
            while (j < length && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    // The text now holds only the grammar's characters, so the library's conversion
    // (correctly rounded, in the "C" locale) sees none of its own extensions.
    std::string number(text + start, i - start);
    double value = strtod_l(number.c_str(), nullptr, ClassicLocale());
    if (value > DBL_MAX)
        return DBL_MAX;
    if (value < -DBL_MAX)
        return -DBL_MAX;
    return value;
}

std::string AnsiToUtf8(std::string_view ansi) {
    // No byte of the set takes more than three bytes of UTF-8 (the euro sign does).
    std::string out(ansi.size() * 3 + 1, '\0');
    out.resize(AnsiToUtf8(ansi, out.data(), out.size()));
    return out;
}

size_t AnsiToUtf8(std::string_view ansi, char* out, size_t outSize) {
    if (outSize == 0)
        return 0;
    iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
    char* in = const_cast<char*>(ansi.data());
    size_t inLeft = ansi.size();
    char* to = out;
    size_t outLeft = outSize - 1;
    while (inLeft > 0 && outLeft >= 3) {
        const size_t r = cd == iconv_t(-1) ? size_t(-1) : iconv(cd, &in, &inLeft, &to, &outLeft);
        if (r != size_t(-1) || (cd != iconv_t(-1) && errno == E2BIG))
            break;
        // A byte the converter refuses (an undefined one, or any when there is no
        // converter): its code point is the byte's own number.
        const BYTE c = BYTE(*in);
        if (c < 0x80) {
            *to++ = char(c);
            --outLeft;
        } else {
            *to++ = char(0xC0 | (c >> 6));
            *to++ = char(0x80 | (c & 0x3F));
            outLeft -= 2;
        }
        ++in;
        --inLeft;
    }
    *to = '\0';
    if (cd != iconv_t(-1))
        iconv_close(cd);
    return size_t(to - out);
}

bool Utf8ToAnsi(std::string_view utf8, std::string& ansi) {
    iconv_t cd = iconv_open("WINDOWS-1252", "UTF-8");
    if (cd == iconv_t(-1))
        return false;
    // The text may be a password: one buffer that never grows (no byte of the set takes
    // less UTF-8 than itself), and every copy on the way wiped.
    std::string out;
    out.reserve(utf8.size());
    const char* in = utf8.data();
    size_t inLeft = utf8.size();
    bool ok = true;
    char buffer[256];
    while (ok && inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t r = iconv(cd, const_cast<char**>(&in), &inLeft, &outPtr, &outLeft);
        out.append(buffer, size_t(outPtr - buffer));
        if (r != size_t(-1) || errno == E2BIG)
            continue;
        // The control characters that stand for the undefined bytes come back as them.
        if (inLeft >= 2 && BYTE(in[0]) == 0xC2 && IsUndefinedAnsi(BYTE(in[1]))) {
            out.push_back(in[1]);
            in += 2;
            inLeft -= 2;
        } else {
            ok = false;
        }
    }
    iconv_close(cd);
    WipeSecret(buffer, sizeof buffer);
    if (ok)
        ansi.swap(out);
    WipeSecret(out); // what the caller's text held before, or what was converted in vain
    return ok;
}
