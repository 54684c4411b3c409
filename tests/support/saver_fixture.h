// The saver window on the offscreen platform and the virtual clock, with its profile in
// a temporary folder: the fixture of the saver's and the shell's integration tests.
#pragma once

#include "app/entry.h"
#include "palette/palette.h"
#include "platform/clock_testing.h"
#include "platform/instance.h"
#include "platform/message_loop.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "saver/saver_window.h"
#include "shared/settings.h"
#include "shared/shell_state.h"
#include "shared/shell_strings.h"
#include "shell/input_watch.h"
#include "shell/password_dialogs.h"
#include "tests/support/engine_state.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

// Calendar time whose low 16 bits are 1: the generator is seeded with 1.
constexpr int64_t SeedOneTime = 65537;

inline const ::testing::Environment* const kSaverApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new TestApplication("saver-tests"));

class SaverFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        runtime_ = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", folder_.Path().c_str());
        profile_ = folder_.File("control.ini");
        SetProfileFileOverride(profile_.c_str());
        ResetEngineState();
        UseVirtualClock(true);
        SetVirtualCalendarTime(SeedOneTime);
        SaverWindowState = SaverWindowStateRecord{};
        InputWatch = InputWatchRecord{};
        PasswordDialogs = PasswordDialogsRecord{};
        InstanceHandle = nullptr;
        LoadSectionName();
    }

    void TearDown() override {
        if (SaverWindow != nullptr && IsWindow(SaverWindow))
            DestroyWindow(SaverWindow);
        SaverWindow = nullptr;
        TakeQuitMessage();
        UnregisterClass(SaverClassName, nullptr);
        registered_ = false;
        ReleaseSaverInstance();
        SetProfileFileOverride(nullptr);
        UseVirtualClock(false);
    }

    // The saver window of the given client size, created as the shell creates it.
    HWND MakeSaver(int width = 640, int height = 480) {
        if (!registered_) {
            registered_ = RegisterSaverClass(ProgramInstance()) != 0;
            EXPECT_TRUE(registered_);
        }
        SaverWindow = CreateWindowEx(WS_EX_TOPMOST, SaverClassName, "", WS_POPUP | WS_VISIBLE, 0, 0,
                                     width, height, nullptr, nullptr, ProgramInstance(), nullptr);
        EXPECT_NE(SaverWindow, nullptr);
        return SaverWindow;
    }

    void WriteProfile(const std::string& text) { WriteBytes(profile_, text); }
    std::string ProfileBytes() const { return ReadBytes(profile_); }

    // Tile pixels the renderer has passed so far.
    int ScannedPixels() const {
        return PatternState.ScanY * PatternState.TileWidth + PatternState.ScanX;
    }

    // Delivers what is queued; true when the saver window is gone and the loop was told
    // to end, with the quit value in *exitCode.
    bool SaverClosed(int* exitCode = nullptr) {
        DeliverPostedMessages();
        int code = -1;
        const bool quit = QuitMessagePending(&code);
        if (exitCode != nullptr)
            *exitCode = code;
        return !IsWindow(SaverWindow) && quit;
    }

    void TakeQuitMessage() {
        int code = 0;
        while (QuitMessagePending(&code)) {
            MSG msg;
            GetMessage(&msg, nullptr, 0, 0);
        }
    }

    bool registered_ = false;
    TempFolder folder_;
    std::string profile_;
    std::unique_ptr<ScopedEnv> runtime_;
};

// Runs `action` once a top-level window titled `title` that `accept` takes appears,
// from inside whatever modal loop is running then. Gives up after five seconds of real
// time, so that a test fails rather than hangs.
inline void WhenWindowAppears(const char* title, std::function<bool(HWND)> accept,
                              std::function<void(HWND)> action) {
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [=]() {
        HWND found = FindWindow(nullptr, title);
        if ((found != nullptr && IsWindowVisible(found) && accept(found)) ||
            clock->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            if (found != nullptr && accept(found))
                action(found);
            else
                ADD_FAILURE() << "no window titled " << title << " appeared";
        }
    });
    timer->start();
}

inline void WhenWindowAppears(const char* title, std::function<void(HWND)> action) {
    WhenWindowAppears(
        title, [](HWND) { return true; }, std::move(action));
}
