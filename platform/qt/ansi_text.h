// ANSI (Windows-1252) bytes to and from Qt's text, at the edge where texts cross into
// widgets. Internal to the Qt side of the layer.
#pragma once

#include <QString>

#include <string>

QString FromAnsi(const char* text, int length = -1);
QString FromAnsi(const std::string& text);
// Characters that the ANSI set cannot hold become '?'.
std::string ToAnsi(const QString& text);
// True when the character has a byte of its own in the ANSI set.
bool AnsiCanHold(QChar c);
// The character's byte in the ANSI set, where it has one. No copy of the character is
// left behind on the way (a typed key's may be a password's), in the heap or unwiped.
bool AnsiByteOf(QChar c, char* byte);
