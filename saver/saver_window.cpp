#include "saver/saver_window.h"

#include "palette/palette.h"
#include "pattern/randomizer.h"
#include "pattern/renderer.h"
#include "platform/gdi.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "settings/profile_store.h"
#include "shared/random.h"
#include "shared/settings.h"
#include "shared/shell_state.h"
#include "shared/shell_strings.h"
#include "shell/input_watch.h"

SaverWindowStateRecord SaverWindowState;

UINT DrawingPeriod() {
    if (SaverSettings.SpeedInterval <= 0)
        return SmallestDrawingPeriodMs;
    return UINT(SaverSettings.SpeedInterval);
}

namespace {

void CreateSaver(HWND window) {
    LoadShellStrings();
    ReadAllSettings();
    // The seed is the low 16 bits of the calendar time, so one run in 65536 seconds
    // repeats another's colours.
    SeedRandom(WORD(CalendarTime() & 0xFFFF));
    BuildPalette(window);
    RECT client;
    GetClientRect(window, &client);
    RandomizePattern();
    // After the randomizer, so that randomised tile counts take effect.
    DeriveTileGeometry(client);
    SaverWindowState.DrawingTimer = SetTimer(window, DrawingTimerId, DrawingPeriod(), nullptr);
}

bool ReservedPaletteExists() {
    return PaletteState.ColorCount < PaletteState.DevicePaletteSize &&
           PaletteState.PaletteBlock != nullptr;
}

// One group of drawing steps. The device context is obtained once per tick, and the
// palette realised on the first tick only.
void DrawGroup(HWND window) {
    SaverWindowState.DrawingBusy = 1;
    HDC dc = GetDC(window);
    HPALETTE kept = nullptr;
    const bool selected = ReservedPaletteExists();
    if (selected) {
        kept = SelectPalette(dc, PaletteState.PaletteHandle, 0);
        if (!PaletteState.PaletteRealized) {
            RealizePalette(dc);
            PaletteState.PaletteRealized = 1;
        }
    }
    for (int step = 0; step < SaverSettings.SpeedGroupSize; ++step) {
        if (DrawPatternStep(dc) == 0)
            break;
    }
    if (selected)
        SelectPalette(dc, kept, 0);
    ReleaseDC(window, dc);
    SaverWindowState.DrawingBusy = 0;
}

// The prompt time-out: close the prompt (or the notice above it), which counts as
// cancelling it. Only this program's own top-level windows are looked at, so a window
// of another program that happens to bear the same title is never touched.
void ClosePrompt(HWND window) {
    KillTimer(window, PromptTimerId);
    SaverWindowState.PromptTimer = 0;
    HWND prompt = FindWindow(nullptr, ShortName);
    if (prompt != nullptr)
        SendMessage(prompt, WM_CLOSE, 0, 0);
}

void EnableChanged(HWND window, bool enabled) {
    if (!enabled) {
        if (SaverWindowState.DrawingTimer != 0) {
            KillTimer(window, DrawingTimerId);
            SaverWindowState.DrawingTimer = 0;
        }
        SaverWindowState.PromptTimer = SetTimer(window, PromptTimerId, PromptTimeoutMs, nullptr);
        return;
    }
    if (SaverWindowState.PromptTimer != 0) {
        KillTimer(window, PromptTimerId);
        SaverWindowState.PromptTimer = 0;
    }
    // Drawing resumes at the user's own pace: a mistyped password must not change it.
    SaverWindowState.DrawingTimer = SetTimer(window, DrawingTimerId, DrawingPeriod(), nullptr);
}

// A new size of the window (the host window of module mode changed its size): the
// surface is black again, so the tile is laid out for the new client area and drawn
// from its first pixel, while the palette and its flow go on as they were.
void ResizeSaver(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    DeriveTileGeometry(client);
    PatternState.ScanX = 0;
    PatternState.ScanY = 0;
}

void DestroySaver(HWND window) {
    if (SaverWindowState.DrawingTimer != 0)
        KillTimer(window, DrawingTimerId);
    ReleasePalette();
    if (SaverSettings.Randomized)
        WritePatternSettings();
}

} // namespace

LRESULT SCREENSAVERPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        CreateSaver(window);
        break;
    case WM_TIMER:
        if (wParam == PromptTimerId)
            ClosePrompt(window);
        else if (!SaverWindowState.DrawingBusy)
            DrawGroup(window);
        break;
    case WM_SIZE:
        ResizeSaver(window);
        break;
    case WM_ENABLE:
        EnableChanged(window, wParam != 0);
        break;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, GetStockObject(BLACK_BRUSH));
        return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (wParam == FlowSwitchKey)
            return 0;
        break;
    case WM_CHAR:
        if (wParam == FlowSwitchKey) {
            PaletteState.CycleDirection = int16_t(3 - PaletteState.CycleDirection);
            return 0;
        }
        break;
    case WM_DESTROY:
        DestroySaver(window);
        break;
    }
    return SaverDefaultProc(window, message, wParam, lParam);
}
