// The conversions at the widget edge, on the layer's Windows-1252 conversion.

#include "platform/qt/ansi_text.h"

#include "platform/secret.h"
#include "platform/text.h"

#include <cstring>

QString FromAnsi(const char* text, int length) {
    if (text == nullptr) {
        return {};
    }
    size_t n = length < 0 ? std::strlen(text) : size_t(length);
    return QString::fromStdString(AnsiToUtf8(std::string_view(text, n)));
}

QString FromAnsi(const std::string& text) {
    return FromAnsi(text.data(), int(text.size()));
}

std::string ToAnsi(const QString& text) {
    // The text may be a password typed into a field: its copy on the way is wiped.
    QByteArray utf8 = text.toUtf8();
    std::string ansi;
    const bool whole = Utf8ToAnsi(std::string_view(utf8.constData(), size_t(utf8.size())), ansi);
    WipeSecret(utf8.data(), size_t(utf8.size()));
    if (whole) {
        return ansi;
    }
    // Some character has no byte in the set: each such one becomes '?'.
    ansi.reserve(size_t(text.size()));
    for (QChar c : text) {
        char byte = '?';
        ansi.push_back(AnsiByteOf(c, &byte) ? byte : '?');
    }
    return ansi;
}

bool AnsiCanHold(QChar c) {
    char byte = 0;
    const bool held = AnsiByteOf(c, &byte);
    WipeSecret(&byte, sizeof byte);
    return held;
}

bool AnsiByteOf(QChar c, char* byte) {
    if (c.isSurrogate()) {
        return false; // half of a character beyond the set's reach
    }
    // The character's UTF-8 in a buffer of its own rather than a string of Qt's.
    const char16_t code = c.unicode();
    char utf8[3];
    size_t length = 1;
    if (code < 0x80) {
        utf8[0] = char(code);
    } else if (code < 0x800) {
        utf8[0] = char(0xC0 | (code >> 6));
        utf8[1] = char(0x80 | (code & 0x3F));
        length = 2;
    } else {
        utf8[0] = char(0xE0 | (code >> 12));
        utf8[1] = char(0x80 | ((code >> 6) & 0x3F));
        utf8[2] = char(0x80 | (code & 0x3F));
        length = 3;
    }
    std::string ansi;
    const bool held = Utf8ToAnsi(std::string_view(utf8, length), ansi) && ansi.size() == 1;
    if (held) {
        *byte = ansi[0];
    }
    WipeSecret(utf8, sizeof utf8);
    WipeSecret(ansi);
    return held;
}
