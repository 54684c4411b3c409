#include "platform/core/dialog_driver.h"

#include "platform/core/dialog_manager.h"

#include <algorithm>
#include <cstring>

namespace {

DialogDriver driver;

// The dialog units of the old desktop's system font: 6 pixels a character across, 13
// down.
constexpr DialogUnits kSystemFontUnits{6, 13};

} // namespace

void InstallDialogDriver(const DialogDriver& replacement) {
    // The whole table is copied over the old one, so an operation left null here is not inherited
    // from the driver installed before.
    driver = replacement;
}

void DriverBeep() {
    if (driver.beep != nullptr) {
        driver.beep();
    }
}

void DriverControlChanged(HWND control, ControlChange change) {
    if (driver.controlChanged != nullptr) {
        driver.controlChanged(control, change);
    }
}

void DriverPrepareModal() {
    if (driver.prepareModal != nullptr) {
        driver.prepareModal();
    }
}

bool DriverDrawsModal() {
    return driver.drawsModal == nullptr || driver.drawsModal();
}

HWND DriverMakeDialog(HWND dialog, const DialogTemplate& dialogTemplate, HWND owner) {
    if (driver.makeDialog != nullptr) {
        return driver.makeDialog(dialog, dialogTemplate, owner);
    }
    HWND firstTabStop = nullptr;
    BuildDialogControls(dialogTemplate, dialog, kSystemFontUnits, &firstTabStop);
    return firstTabStop;
}

DialogUnits DriverFontUnits(const DialogTemplate& dialogTemplate) {
    return driver.fontUnits != nullptr ? driver.fontUnits(dialogTemplate) : kSystemFontUnits;
}

namespace {

// A text in the system font, whose characters are all of the one width: each line broken
// at its last blank that leaves it no wider than the wrap, or after a word that is wider
// on its own.
TextExtent MeasureInSystemFont(const char* text, int wrapWidth) {
    const int most = std::max(1, wrapWidth / kSystemFontUnits.baseX); // characters a line
    int widest = 0;
    int lines = 0;
    const char* line = text;
    while (true) {
        const char* end = std::strchr(line, '\n');
        const int length = int(end != nullptr ? end - line : std::strlen(line));
        int start = 0;
        do {
            ++lines;
            int taken = length - start;
            if (taken > most) {
                int cut = start + most;
                while (cut > start && line[cut] != ' ') {
                    --cut;
                }
                if (cut == start) { // one word wider than the wrap: it keeps its line
                    cut = start + most;
                    while (cut < length && line[cut] != ' ') {
                        ++cut;
                    }
                }
                taken = cut - start;
            }
            widest = std::max(widest, taken);
            start += taken;
            while (start < length && line[start] == ' ') {
                ++start; // the blanks where a line wraps start no line
            }
        } while (start < length);
        if (end == nullptr) {
            break;
        }
        line = end + 1;
    }
    return TextExtent{widest * kSystemFontUnits.baseX, lines * kSystemFontUnits.baseY};
}

} // namespace

TextExtent DriverMeasureText(const DialogTemplate& dialogTemplate, const char* text,
                             int wrapWidth) {
    if (driver.measureText != nullptr) {
        return driver.measureText(dialogTemplate, text, wrapWidth);
    }
    return MeasureInSystemFont(text != nullptr ? text : "", wrapWidth);
}
