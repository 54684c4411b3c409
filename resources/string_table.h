// The string table as data: one row per string number. The platform's string service
// reads it; texts are ANSI bytes.
#pragma once

struct StringResource {
    unsigned id;
    const char* text;
};

extern const StringResource StringTable[];
extern const int StringTableSize;
