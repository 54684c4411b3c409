// Message boxes built from their style and text as dialogs, and their procedure.

#include "platform/core/message_box.h"

#include "platform/core/dialog_driver.h"
#include "platform/core/display_driver.h"
#include "platform/core/window_driver.h"
#include "platform/core/window_record.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window_testing.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

// A message box's style: its button set in the low bits, its icon above them, the button
// that has the default at first (MB_DEFBUTTON2, MB_DEFBUTTON3) as a number above that.
constexpr UINT kButtonSetBits = 0x0F;
constexpr UINT kIconBits = 0xF0;
constexpr UINT kDefaultButtonBits = 0x0F00;
constexpr int kDefaultButtonShift = 8;

struct ButtonRow {
    int id;
    const char* text;
};
constexpr ButtonRow kButtonTexts[] = {
    {IDOK, "OK"},          {IDCANCEL, "Cancel"}, {IDABORT, "&Abort"}, {IDRETRY, "&Retry"},
    {IDIGNORE, "&Ignore"}, {IDYES, "&Yes"},      {IDNO, "&No"},
};

// The desktop's icon of each icon of a style, named as an icon static names its icon.
struct IconRow {
    UINT style;
    const char* name;
};
constexpr IconRow kIcons[] = {
    {MB_ICONHAND, "#32513"},        // IDI_HAND
    {MB_ICONQUESTION, "#32514"},    // IDI_QUESTION
    {MB_ICONEXCLAMATION, "#32515"}, // IDI_EXCLAMATION
    {MB_ICONASTERISK, "#32516"},    // IDI_ASTERISK
};
static_assert(IDI_HAND == 32513 && IDI_QUESTION == 32514 && IDI_EXCLAMATION == 32515 &&
              IDI_ASTERISK == 32516);

constexpr DWORD kBoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_ABSALIGN;

// Pixels to dialog units, rounded up, so that what the units come back to holds them.
int UnitsAcross(int pixels, const DialogUnits& units) {
    return int((int64_t(std::max(0, pixels)) * 4 + units.baseX - 1) / units.baseX);
}
int UnitsDown(int pixels, const DialogUnits& units) {
    return int((int64_t(std::max(0, pixels)) * 8 + units.baseY - 1) / units.baseY);
}

// A template's rectangles are 16-bit: a text too long for them is cut off at their end
// rather than wrapped round to a negative size.
int16_t Clamped(int units) {
    return int16_t(std::clamp(units, 0, int(INT16_MAX)));
}

const char* IconNameOf(UINT style) {
    for (const IconRow& row : kIcons) {
        if ((style & kIconBits) == row.style) {
            return row.name;
        }
    }
    return nullptr;
}

// The longest line of the text before it wraps, in the font's pixels: kMostTextWidth
// units, or three quarters of the primary screen where that is less.
int MostTextPixels(const DialogUnits& units) {
    const ScreenLayout screens = DriverScreens();
    const double ratio = screens.deviceRatio > 0 ? screens.deviceRatio : 1.0;
    const int screenPixels = int(screens.primaryWidth / ratio) * 3 / 4;
    return std::max(units.baseX, std::min(units.X(kMostTextWidth), screenPixels));
}

// The box's first button: what it answers when closed without Cancel.
int CloseAnswerOf(HWND box) {
    if (GetDlgItem(box, IDCANCEL) != nullptr) {
        return IDCANCEL;
    }
    int first = IDOK;
    bool found = false;
    ForEachWindowRecord([&](WindowRecord& record) {
        if (!found && record.parent == box && record.className == "button") {
            first = record.id;
            found = true;
        }
    });
    return first;
}

// The first answer ends the box; a later one changes nothing.
void EndMessageBox(HWND box, int answer) {
    WindowRecord* record = FindWindowRecord(box);
    if (record == nullptr || record->className != kMessageBoxClass || record->modalEnded) {
        return;
    }
    record->modalEnded = true;
    record->modalResult = answer;
}

// Centred over the owner's outer rectangle, or over the primary screen without an owner
// on it, and whole on the primary screen where it opens over it (else on the desktop).
void CentreBox(HWND box) {
    WindowRecord* record = FindWindowRecord(box);
    const ScreenLayout screens = DriverScreens();
    const PixelRect primary{0, 0, screens.primaryWidth, screens.primaryHeight};
    PixelRect over = primary;
    WindowRecord* owner = record != nullptr ? FindWindowRecord(record->owner) : nullptr;
    if (owner != nullptr && !owner->foreign) {
        RECT r{};
        GetWindowRect(owner->handle, &r);
        over = PixelRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
    }
    RECT own{};
    GetWindowRect(box, &own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    const int middleX = over.x + over.width / 2;
    const int middleY = over.y + over.height / 2;
    const bool onPrimary =
        middleX >= 0 && middleX < primary.width && middleY >= 0 && middleY < primary.height;
    const PixelRect area = onPrimary ? primary
                                     : PixelRect{screens.desktopX, screens.desktopY,
                                                 screens.desktopWidth, screens.desktopHeight};
    const PixelPoint corner = CentredOver(over, width, height, area);
    MoveWindow(box, corner.x, corner.y, width, height, 0);
}

} // namespace

// ---- the style's buttons ----

std::vector<int> MessageBoxButtons(UINT style) {
    static const std::vector<int> kSets[] = {
        {IDOK},        {IDOK, IDCANCEL},    {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO}, {IDRETRY, IDCANCEL},
    };
    UINT set = style & kButtonSetBits;
    return kSets[set < std::size(kSets) ? set : 0];
}

int MessageBoxDefaultButton(UINT style) {
    std::vector<int> buttons = MessageBoxButtons(style);
    size_t index = (style & kDefaultButtonBits) >> kDefaultButtonShift;
    return buttons[index < buttons.size() ? index : 0];
}

int MessageBoxCloseAnswer(UINT style) {
    std::vector<int> buttons = MessageBoxButtons(style);
    bool cancel = std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end();
    return cancel ? IDCANCEL : buttons.front();
}

const char* MessageBoxButtonText(int id) {
    for (const ButtonRow& row : kButtonTexts) {
        if (row.id == id) {
            return row.text;
        }
    }
    return "";
}

// ---- the layout ----

MessageBoxLayout::MessageBoxLayout(const char* text, const char* caption, UINT style)
    : text_(text != nullptr ? text : ""), caption_(caption != nullptr ? caption : "Error") {
    template_.style = kBoxStyle;
    template_.caption = caption_.c_str();
    const DialogUnits units = DriverFontUnits(template_);

    const char* icon = IconNameOf(style);
    const int iconWidth = icon != nullptr ? UnitsAcross(kMessageBoxIconPixels, units) : 0;
    const int iconHeight = icon != nullptr ? UnitsDown(kMessageBoxIconPixels, units) : 0;
    const TextExtent extent = DriverMeasureText(template_, text_.c_str(), MostTextPixels(units));
    const int textWidth = UnitsAcross(extent.width, units);
    const int textHeight = std::max(8, UnitsDown(extent.height, units)); // a line at least
    const TextExtent captionExtent = DriverMeasureText(template_, caption_.c_str(), INT16_MAX);

    const std::vector<int> buttons = MessageBoxButtons(style);
    const int count = int(buttons.size());
    const int buttonsWidth = count * kMessageBoxButtonWidth + (count - 1) * kMessageBoxButtonGap;
    const int textX = kMessageBoxMarginX + (icon != nullptr ? iconWidth + kMessageBoxIconGap : 0);
    const int inside = std::max({textX - kMessageBoxMarginX + textWidth, buttonsWidth,
                                 UnitsAcross(captionExtent.width, units) + kCaptionRoom});
    const int width = kMessageBoxMarginX + inside + kMessageBoxMarginX;
    const int contentHeight = std::max(iconHeight, textHeight);
    const int buttonsY = kMessageBoxMarginY + contentHeight + kMessageBoxButtonsGap;
    const int height = buttonsY + kMessageBoxButtonHeight + kMessageBoxMarginY;

    if (icon != nullptr) {
        iconName_ = icon;
        controls_.push_back({ControlClass::Static, SS_ICON | WS_VISIBLE, iconName_.c_str(),
                             kMessageBoxIconId, kMessageBoxMarginX, kMessageBoxMarginY,
                             Clamped(iconWidth), Clamped(iconHeight)});
    }
    const int textY = kMessageBoxMarginY;
    controls_.push_back({ControlClass::Static, SS_LEFT | SS_NOPREFIX | WS_VISIBLE, text_.c_str(),
                         kMessageBoxTextId, Clamped(textX), Clamped(textY), Clamped(textWidth),
                         Clamped(textHeight)});
    const int defaultId = MessageBoxDefaultButton(style);
    int x = width - kMessageBoxMarginX - buttonsWidth;
    for (int i = 0; i < count; ++i) {
        const int id = buttons[size_t(i)];
        DWORD buttonStyle = (id == defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP |
                            WS_VISIBLE | (i == 0 ? WS_GROUP : 0);
        controls_.push_back({ControlClass::Button, buttonStyle, MessageBoxButtonText(id),
                             int16_t(id), Clamped(x), Clamped(buttonsY), kMessageBoxButtonWidth,
                             kMessageBoxButtonHeight});
        x += kMessageBoxButtonWidth + kMessageBoxButtonGap;
    }
    template_.cx = Clamped(width);
    template_.cy = Clamped(height);
    template_.controls = controls_.data();
    template_.controlCount = controls_.size();
}

// ---- the procedure ----

BOOL MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        CentreBox(box);
        const WindowRecord* record = FindWindowRecord(box);
        HWND defaultButton = record != nullptr ? GetDlgItem(box, record->defaultId) : nullptr;
        if (defaultButton != nullptr) {
            SetFocus(defaultButton); // taken as the box shows
        }
        return 0;
    }
    case WM_COMMAND: {
        int id = int16_t(WORD(wParam));
        if (id == IDCANCEL) {
            id = CloseAnswerOf(box);
        }
        HWND button = GetDlgItem(box, id);
        const WindowRecord* buttonRecord = FindWindowRecord(button);
        if (buttonRecord != nullptr && buttonRecord->className == "button") {
            EndMessageBox(box, id);
        }
        return 1;
    }
    default:
        return 0;
    }
}

bool IsMessageBox(HWND window) {
    const WindowRecord* record = FindWindowRecord(window);
    return record != nullptr && record->className == kMessageBoxClass;
}
