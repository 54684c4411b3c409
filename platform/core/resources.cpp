#include "platform/resources.h"

#include "resources/string_table.h"

#include <algorithm>
#include <cstring>

int LoadString(HINSTANCE, UINT id, char* buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    const StringResource* end = StringTable + StringTableSize;
    const StringResource* row =
        std::find_if(StringTable, end, [id](const StringResource& r) { return r.id == id; });
    size_t n = row == end ? 0 : std::min(std::strlen(row->text), size_t(size - 1));
    if (n > 0)
        std::memcpy(buffer, row->text, n);
    buffer[n] = '\0';
    return int(n);
}
