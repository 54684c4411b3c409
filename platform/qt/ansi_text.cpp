// The conversions at the widget edge, on the layer's Windows-1252 conversion.

#include "platform/qt/ansi_text.h"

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
    std::string ansi;
    if (Utf8ToAnsi(text.toStdString(), ansi)) {
        return ansi;
    }
    // Some character has no byte in the set: each such one becomes '?'.
    ansi.clear();
    for (QChar c : text) {
        std::string one;
        ansi += Utf8ToAnsi(QString(c).toStdString(), one) ? one : std::string("?");
    }
    return ansi;
}

bool AnsiCanHold(QChar c) {
    std::string one;
    return !c.isSurrogate() && Utf8ToAnsi(QString(c).toStdString(), one);
}
