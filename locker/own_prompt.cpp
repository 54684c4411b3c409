/*
 * Draws a password box with Xlib calls alone and edits the text typed into it. Show opens the
 * field for a given length, Key turns a key press into an edit, a hide or a confirmation, and Draw
 * paints the state that results. Key and ShowWrong change only that state, so the caller has to
 * draw afterwards. The typed bytes sit in one fixed buffer, which is wiped on hiding, on a wrong
 * password and on destruction.
 */
#include "locker/own_prompt.h"

#include "login/login_password.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kBoxWidth = 420;
constexpr int kLine = 18;

// The text's lines at its line breaks.
std::vector<std::string> Lines(const std::string& text) {
    // Starting with one empty line means that an empty text still gives one line, and a text
    // ending in a line break gives an empty last one.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

} // namespace

OwnPrompt::OwnPrompt(Display* display, const std::string& caption, const std::string& text,
                     const std::string& label, const std::string& wrong)
    : display_(display), caption_(caption), text_(text), label_(label), wrong_(wrong) {
    gc_ = XCreateGC(display_, DefaultRootWindow(display_), 0, nullptr);
    font_ = XLoadQueryFont(display_, "fixed");
    // A server without this font gives null: the context then keeps its default font, and the
    // destructor has none to free.
    if (font_ != nullptr) {
        XSetFont(display_, gc_, font_->fid);
    }
}

OwnPrompt::~OwnPrompt() {
    Clear();
    if (font_ != nullptr) {
        XFreeFont(display_, font_);
    }
    XFreeGC(display_, gc_);
}

void OwnPrompt::Show(int longest) {
    // One byte stays free for the closing zero: 600 becomes 511, and 0 becomes 1.
    longest_ = std::clamp(longest, 1, int(sizeof typed_) - 1);
    shown_ = true;
}

void OwnPrompt::Hide() {
    Clear();
    shown_ = false;
    wrongShown_ = false;
}

void OwnPrompt::Clear() {
    WipeSecret(typed_, sizeof typed_);
    length_ = 0;
}

void OwnPrompt::ShowWrong() {
    Clear();
    wrongShown_ = true;
}

OwnPrompt::Typed OwnPrompt::Key(XKeyEvent* event) {
    char characters[8] = {};
    KeySym key = 0;
    const int count = XLookupString(event, characters, sizeof characters, &key, nullptr);
    // Even Enter or Escape only dismisses the notice here, so the emptied field is not confirmed
    // by the same key.
    if (wrongShown_) {
        // The notice goes at the next key, as its OK would.
        wrongShown_ = false;
        WipeSecret(characters, sizeof characters);
        WipeSecret(&key, sizeof key);
        return Typed::Nothing;
    }
    Typed typed = Typed::Nothing;
    if (key == XK_Return || key == XK_KP_Enter) {
        // The text stays in the buffer for the caller to read, until Clear, Hide or ShowWrong
        // wipes it.
        typed = Typed::Confirmed;
    } else if (key == XK_Escape) {
        Hide();
    } else if (key == XK_BackSpace) {
        if (length_ > 0) {
            typed_[--length_] = '\0';
        }
    } else if (count == 1 && (unsigned char)characters[0] >= 0x20 &&
               (unsigned char)characters[0] != 0x7F && length_ < longest_) {
        // Only typed characters: the field knows no paste.
        typed_[length_++] = characters[0];
        typed_[length_] = '\0';
    }
    // These locals hold a copy of the typed character, so they are wiped as the buffer is.
    WipeSecret(characters, sizeof characters);
    WipeSecret(&key, sizeof key);
    return typed;
}

void OwnPrompt::Draw(Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window, &attributes) == 0) {
        return;
    }
    XClearWindow(display_, window);
    if (!shown_) {
        XFlush(display_);
        return;
    }
    const int screen = DefaultScreen(display_);
    const unsigned long white = WhitePixel(display_, screen), black = BlackPixel(display_, screen);
    std::vector<std::string> lines = Lines(wrongShown_ ? wrong_ : text_);
    // Four lines beyond the text leave room for the caption, the field and the margins. A one-line
    // text gives 18 * 5 = 90 pixels, with baselines at 18 (caption), 36 (text) and 63 (field).
    const int height = kLine * int(lines.size() + 4);
    const int left = std::max(0, (attributes.width - kBoxWidth) / 2);
    const int top = std::max(0, (attributes.height - height) / 2);
    XSetForeground(display_, gc_, white);
    XDrawRectangle(display_, window, gc_, left, top, kBoxWidth, unsigned(height));
    int y = top + kLine;
    XDrawString(display_, window, gc_, left + 8, y, caption_.c_str(), int(caption_.size()));
    y += kLine;
    for (const std::string& line : lines) {
        XDrawString(display_, window, gc_, left + 8, y, line.c_str(), int(line.size()));
        y += kLine;
    }
    if (!wrongShown_) {
        const std::string field = label_ + " " + std::string(size_t(length_), '*') + "_";
        XDrawString(display_, window, gc_, left + 8, y + kLine / 2, field.c_str(),
                    int(field.size()));
    }
    XSetForeground(display_, gc_, black);
    XFlush(display_);
}
