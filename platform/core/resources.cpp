/*
 * Holds one set of resource tables for the whole process, which LoadString searches in order by
 * id.
 */
#include "platform/resources.h"

#include "platform/resource_tables.h"

#include <algorithm>
#include <cstring>

namespace {

ProgramResourceTables programTables;

} // namespace

void SetProgramResources(const ProgramResourceTables& tables) {
    // Copies the pointer to the strings, not the rows, which must therefore outlive later
    // look-ups.
    programTables = tables;
}

const ProgramResourceTables& ProgramResources() {
    return programTables;
}

int LoadString(HINSTANCE, UINT id, char* buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    const StringResource* begin = programTables.strings;
    const StringResource* end = begin == nullptr ? nullptr : begin + programTables.stringCount;
    const StringResource* row =
        std::find_if(begin, end, [id](const StringResource& r) { return r.id == id; });
    // Leaves room for the terminator: with size 4, "Hello" becomes "Hel" and 3 is returned.
    size_t n = row == end ? 0 : std::min(std::strlen(row->text), size_t(size - 1));
    if (n > 0)
        std::memcpy(buffer, row->text, n);
    buffer[n] = '\0';
    return int(n);
}
