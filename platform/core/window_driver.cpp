#include "platform/core/window_driver.h"

namespace {

WindowDriver driver;

} // namespace

void InstallWindowDriver(const WindowDriver& replacement) {
    driver = replacement;
}

LRESULT DriverSendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return driver.sendMessage != nullptr ? driver.sendMessage(window, message, wParam, lParam) : 0;
}

HCURSOR DriverSetCursor(HCURSOR cursor) {
    return driver.setCursor != nullptr ? driver.setCursor(cursor) : nullptr;
}

void DriverTitleChanged(HWND window) {
    if (driver.titleChanged != nullptr) {
        driver.titleChanged(window);
    }
}

void DriverMakeWindow(HWND window, const WNDCLASS& windowClass, int x, int y, int width, int height,
                      bool placedByWindowManager, bool coversScreen) {
    if (driver.makeWindow != nullptr) {
        driver.makeWindow(window, windowClass, x, y, width, height, placedByWindowManager,
                          coversScreen);
    }
}

void DriverReleaseInput(HWND window) {
    if (driver.releaseInput != nullptr) {
        driver.releaseInput(window);
    }
}

void DriverStopTimers(HWND window) {
    if (driver.stopTimers != nullptr) {
        driver.stopTimers(window);
    }
}

void DriverRetireWindow(HWND window, bool withParent) {
    if (driver.retireWindow != nullptr) {
        driver.retireWindow(window, withParent);
    }
}

void DriverShowWindow(HWND window, bool show) {
    if (driver.showWindow != nullptr) {
        driver.showWindow(window, show);
    }
}

void DriverPresentInHost(HWND window) {
    if (driver.presentInHost != nullptr) {
        driver.presentInHost(window);
    }
}

void DriverEnableChanged(HWND window, bool enabled) {
    if (driver.enableChanged != nullptr) {
        driver.enableChanged(window, enabled);
    }
}

void DriverActivateWindow(HWND window) {
    if (driver.activateWindow != nullptr) {
        driver.activateWindow(window);
    }
}

void DriverRetakeActivation(HWND window) {
    if (driver.retakeActivation != nullptr) {
        driver.retakeActivation(window);
    }
}

void DriverFocusWindow(HWND window, bool activate) {
    if (driver.focusWindow != nullptr) {
        driver.focusWindow(window, activate);
    }
}

bool DriverWindowRect(HWND window, RECT* rect) {
    return driver.windowRect != nullptr && driver.windowRect(window, rect);
}

bool DriverMoveWindow(HWND window, int x, int y, int width, int height) {
    return driver.moveWindow != nullptr && driver.moveWindow(window, x, y, width, height);
}

ScreenLayout DriverScreens() {
    ScreenLayout layout;
    if (driver.screens != nullptr) {
        driver.screens(&layout);
    }
    return layout;
}

void DriverCloseGreyingChanged(HWND window) {
    if (driver.closeGreyingChanged != nullptr) {
        driver.closeGreyingChanged(window);
    }
}
