// quenva-render's command line: its own options, each a row of one table with its parser
// and its help line, and quenva's setting options beside them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RenderOptions {
    int width = 640;
    int height = 480;
    int64_t time = 0;
    bool timeGiven = false;
    int64_t ms = 0;
    bool msGiven = false;
    int64_t from = 0;
    int paletteSize = 256;
    bool paletteSizeGiven = false;
    std::string profile;
    std::string out;
    std::string gif;
    int fps = 10;
    bool fpsGiven = false;
    std::string screen;
    std::string presenter;
};

// 0 when the arguments are good, otherwise the exit code after the one error line.
int ParseArguments(const std::vector<std::string>& args, RenderOptions* options);

// "--help" and "--version", each alone: prints the text on standard output and answers
// true; false for any other arguments.
bool PrintInformation(const std::vector<std::string>& args);
