#include "platform/qt/wayland_keyboard.h"

#include "platform/qt/qt_platform.h"
#include "platform/secret.h"

#include <QKeyEvent>
#include <QtGui/private/qxkbcommon_p.h>
#include <qpa/qplatformnativeinterface.h> // keeps Qt's private headers' order

#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// xkbcommon's key codes are the evdev codes that the compositor sends, plus 8.
constexpr uint32_t kEvdevOffset = 8;
// The longest repeat delay and the fastest rate taken from a compositor; beyond them a
// held key would flood the queue or never repeat for a user.
constexpr int kMostRepeatDelayMs = 5000;
constexpr int kMostRepeatRate = 200;

} // namespace

LockKeyboard::LockKeyboard(HWND saver) : saver_(saver) {
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    repeat_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&repeat_, &QTimer::timeout, [this] {
        if (repeatCode_ == 0 || state_ == nullptr) {
            repeat_.stop();
            return;
        }
        repeat_.setInterval(1000 / repeatRate_);
        Post(repeatCode_, true, true);
    });
}

LockKeyboard::~LockKeyboard() {
    if (state_ != nullptr) {
        xkb_state_unref(state_);
    }
    if (keymap_ != nullptr) {
        xkb_keymap_unref(keymap_);
    }
    if (context_ != nullptr) {
        xkb_context_unref(context_);
    }
}

void LockKeyboard::Keymap(int fd, uint32_t size) {
    if (context_ == nullptr || size == 0) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) {
        return;
    }
    // The text ends with its terminating zero, inside `size`.
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(
        context_, static_cast<const char*>(text), strnlen(static_cast<const char*>(text), size),
        XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    xkb_state* state = keymap != nullptr ? xkb_state_new(keymap) : nullptr;
    if (state == nullptr) {
        if (keymap != nullptr) {
            xkb_keymap_unref(keymap);
        }
        return;
    }
    if (state_ != nullptr) {
        xkb_state_unref(state_);
    }
    if (keymap_ != nullptr) {
        xkb_keymap_unref(keymap_);
    }
    keymap_ = keymap;
    state_ = state;
    repeatCode_ = 0;
    repeat_.stop();
}

void LockKeyboard::Modifiers(uint32_t depressed, uint32_t latched, uint32_t locked,
                             uint32_t group) {
    if (state_ != nullptr) {
        xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
    }
}

void LockKeyboard::RepeatInfo(int32_t rate, int32_t delayMs) {
    repeatRate_ = std::clamp(rate, 0, kMostRepeatRate);
    repeatDelay_ = std::clamp(delayMs, 0, kMostRepeatDelayMs);
    if (repeatRate_ == 0) {
        repeatCode_ = 0;
        repeat_.stop();
    }
}

void LockKeyboard::Left() {
    repeatCode_ = 0;
    repeat_.stop();
}

void LockKeyboard::Key(uint32_t key, bool pressed) {
    if (state_ == nullptr) {
        return;
    }
    const uint32_t code = key + kEvdevOffset;
    Post(code, pressed, false);
    if (pressed && repeatRate_ > 0 && xkb_keymap_key_repeats(keymap_, code) != 0) {
        repeatCode_ = code;
        repeat_.start(repeatDelay_);
    } else if (!pressed && code == repeatCode_) {
        repeatCode_ = 0;
        repeat_.stop();
    }
}

// The key as the Qt event that Qt's own Wayland keyboard would make of it, and from that
// the key message, as for any key that reaches the saver's window.
void LockKeyboard::Post(uint32_t code, bool pressed, bool repeated) {
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(state_, code);
    const Qt::KeyboardModifiers modifiers = QXkbCommon::modifiers(state_);
    QString text = pressed ? QXkbCommon::lookupString(state_, code) : QString();
    const int qtKey = QXkbCommon::keysymToQtKey(sym, modifiers, state_, code);
    std::string characters;
    KeyCharacters(text, &characters);
    {
        QKeyEvent event(pressed ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, modifiers, code,
                        sym, 0, text, repeated);
        PostKeyInput(saver_, &event, KeyMessageOf(&event, !pressed), VirtualKeyOf(&event),
                     KeyLParam(&event, !pressed), characters);
    }
    // The key is in the queue: these copies of what was typed go. The queue's copy of the
    // event shares the text, and wipes it when it goes itself.
    WipeSecret(characters);
    WipeKeyText(text);
}
