// quenva-locker: the locker that `quenva /s` becomes on an X server. It is started by
// quenva with the program's names and the drawing's command line:
//   quenva-locker NAME=VALUE... -- DRAWING ARGUMENTS...

#include "locker/locker.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    LockerCommand command;
    std::string why;
    if (!ReadLockerCommand(words, &command, &why)) {
        std::fprintf(stderr, "quenva-locker: %s (it is started by quenva /s)\n", why.c_str());
        return 2;
    }
    return RunLocker(command);
}
