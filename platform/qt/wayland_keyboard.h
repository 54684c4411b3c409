// The keyboard of the saver's lock on a Wayland compositor, read by the program itself: the
// compositor's keymap through xkbcommon, the keys as Qt's key events (as Qt would make
// them) into the core's queue for the saver window, and the key repeat at the rate that
// the compositor gives. Internal to the Qt driver.
#pragma once

#include "platform/types.h"

#include <QTimer>

#include <cstdint>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

class LockKeyboard {
  public:
    explicit LockKeyboard(HWND saver);
    ~LockKeyboard();
    LockKeyboard(const LockKeyboard&) = delete;
    LockKeyboard& operator=(const LockKeyboard&) = delete;
    // The compositor's keymap in the text format, `size` bytes in `fd` (closed here). A
    // keymap that cannot be read leaves the last one (or none: keys are then dropped).
    void Keymap(int fd, uint32_t size);
    // A key (the compositor's code, evdev's) pressed or released.
    void Key(uint32_t key, bool pressed);
    void Modifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
    // Keys per second and the delay before the first repeat; a rate of 0 repeats nothing.
    void RepeatInfo(int32_t rate, int32_t delayMs);
    // The keyboard left the lock's surfaces: no key repeats.
    void Left();

  private:
    void Post(uint32_t code, bool pressed, bool repeated);
    HWND saver_;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    QTimer repeat_;
    uint32_t repeatCode_ = 0;
    int repeatRate_ = 25, repeatDelay_ = 600;
};
