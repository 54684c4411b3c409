#include "platform/qt/ansi_text.h"

#include <cstring>

namespace {

// Bytes 0x80 to 0x9F; the five bytes that the set leaves unassigned stand for the C1
// control of the same number, so that every byte survives a round trip.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t CharOfByte(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char16_t(byte);
}

// The byte of a character, or -1 when the set has none.
int ByteOfChar(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return c;
    }
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == c) {
            return 0x80 + i;
        }
    }
    return -1;
}

} // namespace

QString FromAnsi(const char* text, int length) {
    if (text == nullptr) {
        return {};
    }
    size_t n = length < 0 ? std::strlen(text) : size_t(length);
    QString result;
    result.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i) {
        result.append(QChar(CharOfByte(static_cast<unsigned char>(text[i]))));
    }
    return result;
}

QString FromAnsi(const std::string& text) {
    return FromAnsi(text.data(), int(text.size()));
}

std::string ToAnsi(const QString& text) {
    std::string result;
    result.reserve(size_t(text.size()));
    for (QChar c : text) {
        int byte = ByteOfChar(c.unicode());
        result.push_back(byte < 0 ? '?' : char(byte));
    }
    return result;
}

bool AnsiCanHold(QChar c) {
    return ByteOfChar(c.unicode()) >= 0;
}
