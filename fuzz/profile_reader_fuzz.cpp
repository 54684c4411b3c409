// The profile's text: any bytes as a profile, any names and value to write into it.
// Input: a first line "section\x01key\x01value", then the profile's content.
//
// What must hold: reading never fails; a write that the names and value allow reads back
// as exactly that value, rewriting it changes nothing, and every other entry reads as it
// did before. A text in which an entry is found is one of entries to the file check, as
// every text is once an entry is written into it, unless it holds a zero byte.
#include "platform/core/profile_text.h"
#include "platform/text.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

struct Probe {
    const char* section;
    const char* key;
};

// Entries that every round looks up, beside the one it writes.
const Probe Probes[] = {
    {"ScreenSaver.Tresk", "XReps"},
    {"ScreenSaver.Tresk", "redMin"},
    {"ScreenSaver.Tresk", "Swirliness"},
    {"ScreenSaver", "Password"},
    {"a", "b"},
    {"S", "k"},
};

void Require(bool condition) {
    if (!condition)
        std::abort();
}

std::string Lookup(std::string_view content, std::string_view section, std::string_view key) {
    std::optional<std::string_view> value = FindProfileEntry(content, section, key);
    if (!value)
        return std::string("\0absent", 7);
    Require(value->data() >= content.data() &&
            value->data() + value->size() <= content.data() + content.size());
    DecimalToWord(value->data(), value->size());
    return std::string(*value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t lf = input.find('\n');
    std::string_view head = lf == std::string_view::npos ? std::string_view() : input.substr(0, lf);
    std::string_view content = lf == std::string_view::npos ? input : input.substr(lf + 1);

    size_t first = head.find('\x01');
    size_t second = first == std::string_view::npos ? first : head.find('\x01', first + 1);
    std::string_view section = head.substr(0, first);
    std::string_view key =
        first == std::string_view::npos ? "" : head.substr(first + 1, second - first - 1);
    std::string_view value = second == std::string_view::npos ? "" : head.substr(second + 1);

    std::string before[std::size(Probes)];
    for (size_t i = 0; i < std::size(Probes); ++i)
        before[i] = Lookup(content, Probes[i].section, Probes[i].key);

    const bool zero = content.find('\0') != std::string_view::npos;
    const ProfileTextKind kind = KindOfProfileText(content);
    for (const std::string& found : before)
        Require(zero || found == std::string("\0absent", 7) || kind == ProfileTextKind::Entries);

    if (!CanWriteProfileEntry(section, key, value))
        return 0;
    const std::string updated = SetProfileEntry(content, section, key, value);
    // The value replaced may have been the one that held the zero bytes.
    const bool zeroLeft = updated.find('\0') != std::string::npos;
    Require(KindOfProfileText(updated) ==
            (zeroLeft ? ProfileTextKind::NotText : ProfileTextKind::Entries));
    Require(Lookup(updated, section, key) == value);
    Require(SetProfileEntry(updated, section, key, value) == updated);
    for (size_t i = 0; i < std::size(Probes); ++i) {
        if (SameProfileName(Probes[i].section, section) && SameProfileName(Probes[i].key, key))
            continue;
        Require(Lookup(updated, Probes[i].section, Probes[i].key) == before[i]);
    }
    return 0;
}
