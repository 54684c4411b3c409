// Qt's keys as the system's virtual keys, and the long parameter of key messages.

#include "platform/messages.h"
#include "platform/qt/ansi_text.h"
#include "platform/qt/qt_platform.h"
#include "platform/secret.h"

#include <QKeyEvent>

namespace {

struct KeyRow {
    int qtKey;
    WPARAM virtualKey;
};

// Keys whose virtual key is not their own character code. Letters (Qt::Key_A..Z) and
// digits (Qt::Key_0..9) already carry the codes of their capitals and digits, and the
// function keys follow F1 in order; both are handled after this table.
constexpr KeyRow kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Meta, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    // Punctuation, with the shifted characters of the common layout on the key they
    // share with their unshifted one.
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

// The keypad's own keys, when Qt marks the key as coming from the keypad.
constexpr KeyRow kKeypad[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},     {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Slash, VK_DIVIDE},
};

} // namespace

WPARAM VirtualKeyOf(const QKeyEvent* event) {
    int key = event->key();
    bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) {
        return VK_NUMPAD0 + WPARAM(key - Qt::Key_0);
    }
    if (keypad) {
        for (const KeyRow& row : kKeypad) {
            if (row.qtKey == key) {
                return row.virtualKey;
            }
        }
    }
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return WPARAM(key);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return VK_F1 + WPARAM(key - Qt::Key_F1);
    }
    for (const KeyRow& row : kKeys) {
        if (row.qtKey == key) {
            return row.virtualKey;
        }
    }
    // A key this desktop has no name for (media keys and the like) still counts as a key.
    return 0;
}

bool IsSystemKey(const QKeyEvent* event) {
    // Keys pressed with Alt (Alt itself included), and F10, which opens the menu bar.
    return event->modifiers().testFlag(Qt::AltModifier) || event->key() == Qt::Key_Alt ||
           event->key() == Qt::Key_F10;
}

UINT KeyMessageOf(const QKeyEvent* event, bool release) {
    if (IsSystemKey(event)) {
        return release ? WM_SYSKEYUP : WM_SYSKEYDOWN;
    }
    return release ? WM_KEYUP : WM_KEYDOWN;
}

// Bits 16 to 23 of a key message's long parameter hold the key's scan code.
constexpr int kScanCodeShift = 16;
constexpr uint32_t kScanCodeMask = 0xFF;

LPARAM KeyLParam(const QKeyEvent* event, bool release) {
    uint32_t value = 1; // repeat count: every auto-repeat comes as a message of its own
    value |= (event->nativeScanCode() & kScanCodeMask) << kScanCodeShift;
    if (event->modifiers().testFlag(Qt::AltModifier)) {
        value |= KF_ALTDOWN;
    }
    if (release) {
        value |= KF_REPEAT | KF_UP;
    } else if (event->isAutoRepeat()) {
        value |= KF_REPEAT;
    }
    return LPARAM(value);
}

void KeyCharacters(const QString& text, std::string* characters) {
    // Room for them all at once: a buffer that grew would leave its first copy behind.
    characters->reserve(characters->size() + size_t(text.size()));
    for (QChar c : text) {
        char byte = 0;
        if (AnsiByteOf(c, &byte)) {
            characters->push_back(byte);
        }
        WipeSecret(&byte, sizeof byte);
    }
}
