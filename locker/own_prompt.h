// The locker's own password prompt, for when no drawing can be started: a plain box on
// the black cover drawn with the X server's core text, its texts the program's prompt's.
#pragma once

#include <X11/Xlib.h>

#include <string>

class OwnPrompt {
  public:
    OwnPrompt(Display* display, const std::string& caption, const std::string& text,
              const std::string& label, const std::string& wrong);
    ~OwnPrompt();
    OwnPrompt(const OwnPrompt&) = delete;
    OwnPrompt& operator=(const OwnPrompt&) = delete;

    // What a key did.
    enum class Typed { Nothing, Confirmed };
    // Draws on `window` (the cover), or blank when hidden.
    void Draw(Window window);
    void Show(int longest);
    void Hide();
    bool Shown() const { return shown_; }
    // A key pressed: typed into the field (its characters), Backspace, Escape (hides it,
    // the field emptied), Enter (Confirmed: the text is in Typed()).
    Typed Key(XKeyEvent* event);
    const char* TypedText() const { return typed_; }
    // Empties the field (the text wiped).
    void Clear();
    // The wrong-password notice in place of the field, until the next key.
    void ShowWrong();

  private:
    Display* display_;
    GC gc_;
    XFontStruct* font_;
    std::string caption_, text_, label_, wrong_;
    bool shown_ = false, wrongShown_ = false;
    int longest_ = 20;
    int length_ = 0;
    char typed_[512] = {};
};
