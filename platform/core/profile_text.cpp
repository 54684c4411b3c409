#include "platform/core/profile_text.h"

#include "platform/text.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// Names match without regard to case, by the ANSI set's capitals.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AnsiUpperChar(BYTE(a[i])) != AnsiUpperChar(BYTE(b[i])))
            return false;
    return true;
}

// One line of the content: its text in [start, textEnd), its ending in [textEnd, next).
struct Line {
    size_t start = 0;
    size_t textEnd = 0;
    size_t next = 0;
};

enum class LineKind { Blank, Comment, Section, Entry, Other };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;  // the section's name or the entry's key, trimmed
    std::string_view value; // the entry's value, trimmed, quotes still on
    size_t valueStart = 0;  // where the value begins in the content, after "=" and blanks
};

class LineReader {
  public:
    explicit LineReader(std::string_view content) : content_(content) {
        // A byte order mark that an editor put before the first line is no text of it.
        if (content_.substr(0, 3) == "\xEF\xBB\xBF")
            position_ = 3;
    }

    bool Next(Line& line) {
        if (position_ >= content_.size())
            return false;
        line.start = position_;
        size_t lf = content_.find('\n', position_);
        if (lf == std::string_view::npos) {
            // The last line may lack its ending, or have only the CR of one.
            line.next = content_.size();
            line.textEnd =
                line.next > line.start && content_.back() == '\r' ? line.next - 1 : line.next;
        } else {
            line.next = lf + 1;
            line.textEnd = (lf > line.start && content_[lf - 1] == '\r') ? lf - 1 : lf;
        }
        position_ = line.next;
        return true;
    }

  private:
    std::string_view content_;
    size_t position_ = 0;
};

ParsedLine Parse(std::string_view content, const Line& line) {
    ParsedLine parsed;
    std::string_view text = content.substr(line.start, line.textEnd - line.start);
    std::string_view body = Trim(text);
    if (body.empty()) {
        parsed.kind = LineKind::Blank;
    } else if (body.front() == '[') {
        std::string_view name = body.substr(1);
        name = name.substr(0, name.find(']'));
        parsed.kind = LineKind::Section;
        parsed.name = Trim(name);
    } else if (body.front() == ';' || body.front() == '#') {
        parsed.kind = LineKind::Comment;
    } else if (size_t eq = text.find('='); eq != std::string_view::npos) {
        parsed.kind = LineKind::Entry;
        parsed.name = Trim(text.substr(0, eq));
        size_t v = eq + 1;
        while (v < text.size() && IsBlank(text[v]))
            ++v;
        parsed.valueStart = line.start + v;
        parsed.value = Trim(text.substr(v));
    }
    return parsed;
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The value as it is written into its line: in double quotes when the reader would
// otherwise change it (blanks at either end trimmed, or a pair of quotes taken off).
// A scrambled password may well begin and end with a quote, and must come back whole.
std::string EncodeValue(std::string_view value) {
    bool quote = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                                    Unquote(value).size() != value.size());
    if (!quote)
        return std::string(value);
    std::string out;
    out.reserve(value.size() + 2);
    out += '"';
    out += value;
    out += '"';
    return out;
}

// The line ending that added lines take: the file's own, by its first line.
std::string_view LineEnding(std::string_view content) {
    size_t lf = content.find('\n');
    if (lf != std::string_view::npos && lf > 0 && content[lf - 1] == '\r')
        return "\r\n";
    return "\n";
}

// What a text needs at its end so that a line can follow: nothing after a line feed,
// the line feed after a lone CR, or the whole line ending.
std::string_view CompletingEnding(std::string_view text, std::string_view eol) {
    if (text.empty() || text.back() == '\n')
        return "";
    return text.back() == '\r' ? "\n" : eol;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}
bool HasZero(std::string_view s) {
    return s.find('\0') != std::string_view::npos;
}

} // namespace

ProfileTextKind KindOfProfileText(std::string_view content) {
    if (HasZero(content))
        return ProfileTextKind::NotText;
    LineReader reader(content);
    Line line;
    bool other = false;
    while (reader.Next(line)) {
        const LineKind kind = Parse(content, line).kind;
        if (kind == LineKind::Section || kind == LineKind::Entry)
            return ProfileTextKind::Entries;
        other = other || kind == LineKind::Other;
    }
    return other ? ProfileTextKind::Other : ProfileTextKind::Notes;
}

std::optional<std::string_view> FindProfileEntry(std::string_view content, std::string_view section,
                                                 std::string_view key) {
    section = Trim(section);
    key = Trim(key);
    LineReader reader(content);
    Line line;
    bool inSection = false;
    while (reader.Next(line)) {
        ParsedLine parsed = Parse(content, line);
        if (parsed.kind == LineKind::Section)
            inSection = SameName(parsed.name, section);
        else if (inSection && parsed.kind == LineKind::Entry && SameName(parsed.name, key))
            return Unquote(parsed.value);
    }
    return std::nullopt;
}

bool SameProfileName(std::string_view a, std::string_view b) {
    return SameName(Trim(a), Trim(b));
}

bool CanWriteProfileEntry(std::string_view section, std::string_view key, std::string_view value) {
    std::string_view s = Trim(section);
    std::string_view k = Trim(key);
    if (s.empty() || k.empty())
        return false;
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
        return false;
    if (HasZero(section) || HasZero(key) || HasZero(value))
        return false;
    if (s.find(']') != std::string_view::npos || k.find('=') != std::string_view::npos)
        return false;
    return k.front() != '[' && k.front() != ';' && k.front() != '#';
}

std::string SetProfileEntry(std::string_view content, std::string_view section,
                            std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    const std::string_view eol = LineEnding(content);
    const std::string entryText = std::string(key) + "=" + EncodeValue(value);

    LineReader reader(content);
    Line line;
    bool inSection = false;
    bool inFirstSection = false;
    bool sectionFound = false;
    size_t insertAt = 0;           // after the last line of the first matching section
    std::string_view insertEnding; // what completes that line's ending, if it lacks one
    while (reader.Next(line)) {
        ParsedLine parsed = Parse(content, line);
        if (parsed.kind == LineKind::Section) {
            inSection = SameName(parsed.name, section);
            inFirstSection = inSection && !sectionFound;
            sectionFound = sectionFound || inSection;
        } else if (inSection && parsed.kind == LineKind::Entry && SameName(parsed.name, key)) {
            std::string out;
            out.reserve(content.size() + value.size() + 2);
            out.append(content.substr(0, parsed.valueStart));
            out.append(EncodeValue(value));
            out.append(content.substr(line.textEnd));
            return out;
        }
        // Blank lines and comments after a section's last entry lead to what follows it.
        bool sectionText = parsed.kind != LineKind::Blank && parsed.kind != LineKind::Comment;
        if (inFirstSection && sectionText) {
            insertAt = line.next;
            insertEnding = CompletingEnding(content.substr(0, line.next), eol);
        }
    }

    std::string out;
    out.reserve(content.size() + section.size() + entryText.size() + 8);
    if (sectionFound) {
        out.append(content.substr(0, insertAt));
        out.append(insertEnding);
        out.append(entryText).append(eol);
        out.append(content.substr(insertAt));
        return out;
    }
    out.append(content);
    out.append(CompletingEnding(content, eol));
    // A blank line before the new section, unless the file ends in one already.
    if (!out.empty()) {
        size_t end = out.size() - 1; // the final line feed
        size_t previous = end == 0 ? std::string::npos : out.rfind('\n', end - 1);
        size_t start = previous == std::string::npos ? 0 : previous + 1;
        std::string_view last(out.data() + start, end - start);
        if (!last.empty() && last.back() == '\r')
            last.remove_suffix(1);
        if (!Trim(last).empty())
            out.append(eol);
    }
    out.append("[").append(section).append("]").append(eol);
    out.append(entryText).append(eol);
    return out;
}
