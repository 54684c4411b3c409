// The link between the locker on an X server (locker/) and the drawing process that it
// starts: one socket pair of sequenced packets, a message a packet. The locker holds the
// grabs and the cover, passes down the input it receives, and answers each password that
// the drawing sends up; the drawing shows the pattern, the prompt and the notice inside
// the locker's cover and tells the locker that it is alive.
//
// The drawing process finds the link in its environment: the socket's descriptor in
// PLIMORA_LOCKER_SOCKET and the cover's X window in PLIMORA_LOCKER_COVER.
#pragma once

#include <cstdint>
#include <functional>

// The environment's names, which the locker sets for its child.
constexpr const char* LockerSocketVariable = "PLIMORA_LOCKER_SOCKET";
constexpr const char* LockerCoverVariable = "PLIMORA_LOCKER_COVER";

// The longest text that a message carries (a typed password, in ANSI bytes).
constexpr int LockerTextLength = 511;

enum class LockerKind : uint8_t {
    // down, from the locker
    Key = 'K',    // a key pressed or released: code, state, time
    Motion = 'M', // the pointer moved: x, y (on the root window), state, time
    Button = 'B', // a button pressed or released: code, x, y, state, time
    Answer = 'A', // a password's answer: right, delayMs
    // up, from the drawing
    Check = 'P', // the prompt's text, to be checked: text
    Alive = 'H', // the drawing's heartbeat, once a second
    Shown = 'S', // the first frame is on the screen
    Ended = 'E', // the show ended without a password (protection off)
};

struct LockerMessage {
    LockerKind kind = LockerKind::Alive;
    uint8_t press = 0; // Key, Button: 1 pressed, 0 released
    uint8_t right = 0; // Answer
    uint32_t code = 0; // Key: the X key code; Button: the button's number
    uint32_t state = 0;
    int32_t x = 0, y = 0;
    uint32_t time = 0;
    uint32_t delayMs = 0; // Answer: how long a wrong password waits before its notice
    uint16_t length = 0;  // Check: the text's bytes
    char text[LockerTextLength + 1] = {};
};

// Sends one message; false where the other end is gone. Receives one: 1 a message, 0 the
// other end gone, -1 nothing to read now (a socket that does not block) or a packet that
// is no message (whatever of it was read is wiped).
bool SendLockerMessage(int socket, const LockerMessage& message);
int ReceiveLockerMessage(int socket, LockerMessage* message);
// Wipes the message's text.
void WipeLockerText(LockerMessage* message);
// Wipes the whole message: a key's code and state say which character was typed as
// plainly as a password's text does. Every buffer that held a key or a password is wiped
// so once it has been used.
void WipeLockerMessage(LockerMessage* message);

// ---- the drawing process's side ----

// Whether this process draws for a locker (its environment names a socket and a cover);
// the socket, and the cover's X window (0 where none).
bool DrawingForLocker();
int LockerSocket();
unsigned long LockerCover();

// Where the input that the locker passes down goes (the windowing system's driver).
void SetLockerInputSink(std::function<void(const LockerMessage&)> sink);
// Reads what the locker sent, without waiting: input goes to the sink. False once the
// locker is gone.
bool ReadFromLocker();
// Tells the locker something (Alive, Shown, Ended); false where it is gone.
bool TellLocker(LockerKind kind);

// Asks the locker whether the typed text (ANSI bytes) is the password, and waits for the
// answer, input that comes meanwhile going to the sink. Its copy of the text is wiped;
// the caller wipes its own. A locker that is gone, or does not answer within a minute,
// answers wrong.
struct LockerAnswer {
    bool right = false;
    unsigned delayMs = 0;
};
LockerAnswer AskLocker(const char* typed);
