// A drawing process that lies to its locker: started in the drawing's place (the locker's
// test variable), it sends the locker an answer of its own that the password was right,
// tells it that the show has ended, and exits with 0, without any password typed.
//   false_drawing [ARGUMENTS...]   (the drawing's arguments, ignored)

#include "platform/locker_link.h"

#include <cstdio>

int main() {
    if (!DrawingForLocker()) {
        std::fprintf(stderr, "false_drawing: no locker's link in the environment\n");
        return 2;
    }
    LockerMessage right;
    right.kind = LockerKind::Answer;
    right.right = 1;
    SendLockerMessage(LockerSocket(), right);
    TellLocker(LockerKind::Ended);
    return 0;
}
