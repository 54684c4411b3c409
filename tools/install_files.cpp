// install-files: writes the installed form of the program's help text, at build time, so
// that the text lives once in resources/:
//
//   install-files help FILE.html        the help topics as one HTML document
//
// Bad arguments give a one-line error and exit code 2; a file that cannot be written
// gives exit code 1.

#include "platform/text.h"
#include "resources/help_text.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char kUsage[] = "usage: install-files help FILE.html";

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
    if (args.size() == 2 && args[0] == "help")
        return WriteHelp(args[1]);
    return BadArguments();
}
