// install-files: writes the installed forms of the program's own resources, at build time,
// so that the data lives once in resources/:
//
//   install-files icon SCALE FILE.png   icon 100 as a PNG, each pixel SCALE x SCALE
//   install-files help FILE.html        the help topics as one HTML document
//
// Bad arguments give a one-line error and exit code 2; a file that cannot be written
// gives exit code 1.

#include "platform/text.h"
#include "resources/help_text.h"
#include "resources/icon.h"
#include "tools/png_file.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char kUsage[] = "usage: install-files icon SCALE FILE.png | install-files help FILE.html";

// The digits select the 16 colours; "." is the transparent code after them.
constexpr uint8_t kTransparentCode = 16;

uint8_t DigitCode(char c) {
    const int index = IconDigitIndex(c);
    return index < 0 ? kTransparentCode : uint8_t(index);
}

int WriteIcon(int scale, const std::string& path) {
    const IconResource& icon = kIcon100;
    const int width = icon.width * scale, height = icon.height * scale;
    std::vector<uint8_t> codes(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            codes[size_t(y) * size_t(width) + size_t(x)] =
                DigitCode(icon.rows[y / scale][x / scale]);
    }
    std::vector<CodeColour> palette;
    std::vector<uint8_t> alpha;
    for (uint32_t argb : kIconPalette16) {
        palette.push_back(CodeColour{uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)});
        alpha.push_back(uint8_t(argb >> 24));
    }
    palette.push_back(CodeColour{0, 0, 0});
    alpha.push_back(0);
    std::string error;
    if (!WriteIndexedPng(path, width, height, codes, palette, alpha, &error)) {
        std::fprintf(stderr, "install-files: cannot write %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

// One page: every topic a section whose id is the topic's name, so the bodies' "#name"
// links lead to it. The index topic comes first and gives the page its title.
std::string HelpDocument() {
    const HelpTopic& index = kHelpTopics[kHelpIndexTopic];
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<title>" +
                       AnsiToUtf8(index.title) + "</title>\n</head>\n<body>\n";
    for (int i = 0; i < kHelpTopicCount; ++i) {
        const HelpTopic& topic = kHelpTopics[i];
        const char* heading = i == kHelpIndexTopic ? "h1" : "h2";
        html += "<section id=\"" + AnsiToUtf8(topic.name) + "\">\n<" + heading + ">" +
                AnsiToUtf8(topic.title) + "</" + heading + ">\n" + AnsiToUtf8(topic.body) +
                "\n</section>\n";
    }
    html += "</body>\n</html>\n";
    return html;
}

int WriteHelp(const std::string& path) {
    const std::string html = HelpDocument();
    FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(html.data(), 1, html.size(), file) == html.size();
    if (file != nullptr && std::fclose(file) != 0)
        written = false;
    if (!written) {
        std::fprintf(stderr, "install-files: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

int BadArguments() {
    std::fprintf(stderr, "install-files: %s\n", kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "icon") {
        const std::string& scale = args[1];
        if (scale.size() != 1 || scale[0] < '1' || scale[0] > '8')
            return BadArguments();
        return WriteIcon(scale[0] - '0', args[2]);
    }
    if (args.size() == 2 && args[0] == "help")
        return WriteHelp(args[1]);
    return BadArguments();
}
