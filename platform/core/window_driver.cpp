/*
 * Passes the window manager's requests on to one table of function pointers shared by the whole
 * process. InstallWindowDriver fills the table, and the Driver functions read it afresh on each
 * call, so a replacement takes effect from the next request. A null pointer is a permitted state:
 * the request is then dropped, or answered with null, false or the default screen layout.
 */
#include "platform/core/window_driver.h"

#include <type_traits>
#include <utility>

namespace {

WindowDriver driver;

} // namespace

void InstallWindowDriver(const WindowDriver& replacement) {
    // The whole table is copied: an operation left null here also removes the one installed
    // before, and the caller's struct need not outlive the call.
    driver = replacement;
}

HCURSOR DriverSetCursor(HCURSOR cursor) {
    return driver.setCursor != nullptr ? driver.setCursor(cursor) : nullptr;
}

void DriverTitleChanged(HWND window) {
    if (driver.titleChanged != nullptr) {
        driver.titleChanged(window);
    }
}

namespace {

// An operation that the driver may have left out: called when it is there, else nothing
// (and, for a question, false).
template <typename Operation, typename... Arguments>
auto Ask(Operation operation, Arguments&&... arguments) {
    using Answer = decltype(operation(std::forward<Arguments>(arguments)...));
    // Decided at compile time, because a void operation has no value to return.
    if constexpr (std::is_void_v<Answer>) {
        if (operation != nullptr) {
            operation(std::forward<Arguments>(arguments)...);
        }
    } else {
        // Answer{} is false for the bool questions; DriverWindowRect then leaves the caller's
        // rectangle unwritten.
        return operation != nullptr ? operation(std::forward<Arguments>(arguments)...) : Answer{};
    }
}

} // namespace

void DriverMakeWindow(HWND window, const WNDCLASS& windowClass, int x, int y, int width, int height,
                      bool placedByWindowManager, bool coversScreen) {
    Ask(driver.makeWindow, window, windowClass, x, y, width, height, placedByWindowManager,
        coversScreen);
}
void DriverReleaseInput(HWND window) {
    Ask(driver.releaseInput, window);
}
void DriverRetireWindow(HWND window, bool withParent) {
    Ask(driver.retireWindow, window, withParent);
}
void DriverShowWindow(HWND window, bool show, bool raise) {
    Ask(driver.showWindow, window, show, raise);
}
void DriverPresentInHost(HWND window) {
    Ask(driver.presentInHost, window);
}
void DriverEnableChanged(HWND window, const EnableChange& change) {
    Ask(driver.enableChanged, window, change);
}
void DriverActivateWindow(HWND window) {
    Ask(driver.activateWindow, window);
}
void DriverRetakeActivation(HWND window) {
    Ask(driver.retakeActivation, window);
}
void DriverFocusWindow(HWND window, bool activate) {
    Ask(driver.focusWindow, window, activate);
}
bool DriverWindowRect(HWND window, RECT* rect) {
    return Ask(driver.windowRect, window, rect);
}
bool DriverMoveWindow(HWND window, int x, int y, int width, int height) {
    return Ask(driver.moveWindow, window, x, y, width, height);
}

ScreenLayout DriverScreens() {
    // Starts with the defaults, 640 by 480 at ratio 1.0, so any field the driver does not write
    // keeps a usable value.
    ScreenLayout layout;
    if (driver.screens != nullptr) {
        driver.screens(&layout);
    }
    return layout;
}

void DriverCloseGreyingChanged(HWND window) {
    Ask(driver.closeGreyingChanged, window);
}
