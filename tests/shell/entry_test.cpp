// The entry routine: the mode table on the whole command line, the saver mode from
// creation to the quit message, the configuration mode's exit code, a second copy of
// the saver ending at once, and module mode's forms, its errors and its ending on
// SIGTERM and SIGINT.

#include "tests/support/saver_fixture.h"

#include "app/shown_saver.h"
#include "platform/core/emulated_display.h"

#include "platform/cursor.h"
#include "platform/display_testing.h"
#include "platform/host_window.h"
#include "platform/instance_testing.h"
#include "platform/messages.h"

#include <QTimer>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class EntryTest : public SaverFixture {
  protected:
    // Runs WinMain with the command line; `duringSaver` runs inside the saver's loop
    // once its window exists, and a key press then ends the saver.
    int RunSaverMode(const char* commandLine, std::function<void()> duringSaver = {}) {
        QTimer::singleShot(0, [=] {
            if (SaverWindow != nullptr && IsWindow(SaverWindow)) {
                if (duringSaver)
                    duringSaver();
                PostMessage(SaverWindow, WM_KEYDOWN, 'A', 0);
            }
        });
        return WinMain(nullptr, nullptr, commandLine, SW_SHOWNORMAL);
    }
};

// "-f" (or "--daemonize") among a saver line's words makes its start return once the screen
// is locked; every other line keeps its mode, and no other line is detached.
TEST_F(EntryTest, DetachWordMakesOnlyASaverLineReturnOnceLocked) {
    struct Case {
        const char* line;
        BOOL detached;
        int16_t exitWithoutDesktop;
    };
    for (const Case& c : {Case{"/s -f", 1, 0}, Case{"-S --DAEMONIZE", 1, 0}, Case{"s -F", 1, 0},
                          Case{"/s -x-reps 4 -f", 1, 0}, Case{"/s -f -x-reps 4", 1, 0},
                          Case{"/s", 0, 0}, Case{"/s x", 0, 1}, Case{"/c -f", 0, 1},
                          Case{"-f", 0, 1}, Case{"-root -f", 0, 1}, Case{"/s -f junk", 0, 1}}) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SelectsDetachedSaver(c.line), c.detached);
        EXPECT_EQ(ExitCodeWithoutDesktop(c.line), c.exitWithoutDesktop);
        EXPECT_EQ(SelectsTextMode(c.line), 0);
    }
}

TEST_F(EntryTest, SaverFormsRunTheSaverUntilInputEndsIt) {
    for (const char* line : {"/s", "-s", "s", "/S", "-S", "S"}) {
        SCOPED_TRACE(line);
        InputWatch = InputWatchRecord{};
        SaverWindow = nullptr;
        bool covered = false;
        const int code = RunSaverMode(line, [&] {
            RECT r;
            GetWindowRect(SaverWindow, &r);
            covered = r.left == 0 && r.top == 0 && r.right == GetSystemMetrics(SM_CXSCREEN) &&
                      r.bottom == GetSystemMetrics(SM_CYSCREEN) &&
                      (GetWindowLong(SaverWindow, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0 &&
                      GetWindowTextLength(SaverWindow) == 0;
        });
        EXPECT_TRUE(covered);
        EXPECT_EQ(code, 0);
        EXPECT_FALSE(IsWindow(SaverWindow));
        UnregisterClass(SaverClassName, nullptr);
    }
    EXPECT_STREQ(SectionName, "ScreenSaver.Tresk");
    EXPECT_EQ(HelpRequestMessage, RegisterWindowMessage("ScreenSaver.Tresk"));
}

TEST_F(EntryTest, OtherTextsOpenTheConfiguration) {
    for (const char* line : {"/c", "-C", "c", "", "/s x", "s ", "/p 1234", "config", "-help",
                             "help", "-h x", "/s --version", "/s -fps", "/s -root",
                             "/s junk -x-reps 4", "/c -x-reps 4", "x -x-reps 4"}) {
        SCOPED_TRACE(line);
        bool shown = false;
        WhenWindowAppears("Plimora", [&](HWND dialog) {
            shown = true;
            SendMessage(dialog, WM_CLOSE, 0, 0); // closing is the Cancel command
        });
        SaverWindow = reinterpret_cast<HWND>(1);
        EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOWNORMAL), 1);
        EXPECT_TRUE(shown);
        EXPECT_EQ(SaverWindow, nullptr);
    }
}

// "--help" and "--version" print their text on standard output and end with 0, without a
// window; where there is no desktop, the saver's forms end with 0 and every other line
// with 1.
TEST_F(EntryTest, TextModesPrintWithoutAWindow) {
    struct Case {
        const char* line;
        const char* starts;
    };
    for (const Case& c : {Case{"--help", "usage: quenva"}, Case{"--HELP", "usage: quenva"},
                          Case{"-h", "usage: quenva"}, Case{"-H", "usage: quenva"},
                          Case{"--version", "quenva (Plimora) 1.0.0\n"}}) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SelectsTextMode(c.line), 1);
        bool shown = false;
        WhenWindowAppears("Plimora", [&](HWND dialog) {
            shown = true;
            SendMessage(dialog, WM_CLOSE, 0, 0);
        });
        SaverWindow = reinterpret_cast<HWND>(1);
        testing::internal::CaptureStdout();
        EXPECT_EQ(WinMain(nullptr, nullptr, c.line, SW_SHOWNORMAL), 0);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind(c.starts, 0), 0u) << out;
        EXPECT_FALSE(shown);
        EXPECT_EQ(SaverWindow, reinterpret_cast<HWND>(1));
    }
    for (const char* line : {"/s", "", "/c", "-h x", "-root", "/s -x-reps 4"})
        EXPECT_EQ(SelectsTextMode(line), 0) << line;
    struct Exit {
        const char* line;
        int code;
    };
    for (const Exit& e : {Exit{"/s", 0}, Exit{"-S", 0}, Exit{"s", 0}, Exit{"/c", 1}, Exit{"", 1},
                          Exit{"/s x", 1}, Exit{"anything", 1}, Exit{"/s -x-reps 4", 0}})
        EXPECT_EQ(ExitCodeWithoutDesktop(e.line), e.code) << e.line;
}

// A line that starts with two dashes and is no line of the program's (a mistyped option,
// the help or version with more after it) is refused with one line and exit code 2,
// without a window or a dialog, where any other unknown text opens the configuration.
TEST_F(EntryTest, UnknownOptionsOfTwoDashesAreRefused) {
    struct Case {
        const char* line;
        const char* says;
    } cases[] = {
        {"--versio", "quenva: unknown option \"--versio\"; see quenva --help\n"},
        {"--versions", "quenva: unknown option \"--versions\"; see quenva --help\n"},
        {"--window-idx 5", "quenva: unknown option \"--window-idx\"; see quenva --help\n"},
        {"--", "quenva: unknown option \"--\"; see quenva --help\n"},
        {"--s", "quenva: unknown option \"--s\"; see quenva --help\n"},
        {"--help x", "quenva: --help takes nothing after it; see quenva --help\n"},
        {"--Version --help", "quenva: --Version takes nothing after it; see quenva --help\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SelectsTextMode(c.line), 1);
        EXPECT_EQ(SelectsModuleMode(c.line), 0);
        bool shown = false;
        WhenWindowAppears("Plimora", [&](HWND dialog) {
            shown = true;
            SendMessage(dialog, WM_CLOSE, 0, 0);
        });
        SaverWindow = reinterpret_cast<HWND>(1);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(WinMain(nullptr, nullptr, c.line, SW_SHOWNORMAL), 2);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.says);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_FALSE(shown);
        EXPECT_EQ(SaverWindow, reinterpret_cast<HWND>(1));
    }
}

// A saver form followed by setting options runs the saver with them, as a module line
// does, over the profile, which keeps its bytes; a word after it that is not a setting
// option, or a value that the option does not take, is one line and exit code 1, without
// a window.
TEST_F(EntryTest, SaverLineRunsTheSaverWithItsSettingOptions) {
    const std::string profile = "[ScreenSaver.Tresk]\nXReps=7\nRedMax=200\n";
    WriteBytes(profile_, profile);
    struct Case {
        const char* line;
        int16_t xReps, redMax, randomized;
    } cases[] = {
        {"/s -x-reps 4", 4, 200, 0},
        {"-S --red-max 0 -no-randomize", 7, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SelectsModuleMode(c.line), 0); // it needs the desktop
        EXPECT_EQ(SelectsTextMode(c.line), 0);
        InputWatch = InputWatchRecord{};
        SaverWindow = nullptr;
        SaverSettings = SaverSettingsRecord{};
        bool covered = false;
        int16_t xReps = 0, redMax = 0, randomized = -1;
        const int code = RunSaverMode(c.line, [&] {
            covered = (GetWindowLong(SaverWindow, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0 &&
                      (GetWindowLong(SaverWindow, GWL_STYLE) & WS_POPUP) != 0;
            xReps = SaverSettings.XReps;
            redMax = SaverSettings.RedMax;
            randomized = SaverSettings.Randomized;
        });
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(covered);
        EXPECT_EQ(xReps, c.xReps);
        EXPECT_EQ(redMax, c.redMax);
        EXPECT_EQ(randomized, c.randomized);
        EXPECT_FALSE(IsWindow(SaverWindow));
        EXPECT_EQ(ReadBytes(profile_), profile);
        UnregisterClass(SaverClassName, nullptr);
    }
    const struct {
        const char* line;
        const char* says;
    } refused[] = {
        {"/s -x-reps 0", "quenva: -x-reps needs a whole number from 1 to 100, not \"0\"\n"},
        {"/s -reflection", "quenva: -reflection needs a whole number from 0 to 2\n"},
        {"s -X-Reps 3 -x-reps 5 --red-max=1",
         "quenva: \"--red-max=1\" is not a setting option (the saver takes those only)\n"},
        {"/s -x-reps 4 -fps", "quenva: \"-fps\" is not a setting option (the saver takes those "
                              "only)\n"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SelectsModuleMode(c.line), 1); // refused before any desktop is needed
        SaverWindow = nullptr;
        testing::internal::CaptureStderr();
        EXPECT_EQ(WinMain(nullptr, nullptr, c.line, SW_SHOWNORMAL), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.says);
        EXPECT_EQ(SaverWindow, nullptr);
    }
}

// Module mode's forms reach the window they name: with no display to connect to, each
// ends with one line that says why, and exit code 1, before any window is made. Other
// texts keep their meaning.
TEST_F(EntryTest, ModuleFormsDrawIntoTheWindowTheyName) {
    ScopedEnv noDisplay("DISPLAY", nullptr);
    const char* const noX = "quenva: no X display to draw into (DISPLAY is not set)\n";
    struct Case {
        const char* line;
        const char* environment; // XSCREENSAVER_WINDOW, null for none
        const char* says;        // the line on the error output; null: the configuration
    } cases[] = {
        {"-root", nullptr, noX},
        {"-ROOT", nullptr, noX},
        {"--root", nullptr, noX},
        {"-root", "0x400008", noX},
        {"", "0x400008", noX},
        {"-window-id 0x400008", nullptr, noX},
        {"-Window-ID 4194312", "junk", noX}, // the id given wins over the environment
        {"--window-id 0X1fffffff", nullptr, noX},
        {"-root", "junk",
         "quenva: XSCREENSAVER_WINDOW=\"junk\" is not a window id (a decimal number, or "
         "hexadecimal after 0x)\n"},
        {"-window-id abc", nullptr,
         "quenva: \"abc\" is not a window id (a decimal number, or hexadecimal after 0x)\n"},
        {"-window-id", nullptr, "quenva: \"\" is not a window id"},
        {"-window-id 0x", nullptr, "quenva: \"0x\" is not a window id"},
        {"-window-id 12x", nullptr, "quenva: \"12x\" is not a window id"},
        {"-window-id -5", nullptr, "quenva: \"-5\" is not a window id"},
        {"-window-id 0", nullptr, "quenva: \"0\" is not a window id"},
        {"-window-id 0x20000000", nullptr, "quenva: \"0x20000000\" is not a window id"},
        {"-window-id 99999999999999999999999", nullptr, "is not a window id"},
        {"-root --window-id 0x400008", "0x400009", noX}, // the settings program's preview
        {"--window-id 0x400008 --root", nullptr, noX},
        {"-window-id 5 6", nullptr, "quenva: \"6\" is not an option of a module"},
        {"-root 5", nullptr, "quenva: \"5\" is not an option of a module"},
        {"-root /s", nullptr, "quenva: \"/s\" is not an option of a module"},
        // Setting options and -fps go with either form, before or after it.
        {"-root -x-reps 4 -no-randomize -fps", nullptr, noX},
        {"-x-reps 4 --red-bands 2.5 -window-id 0x400008", nullptr, noX},
        {"-root -x-reps abc", nullptr,
         "quenva: -x-reps needs a whole number from 1 to 100, not \"abc\"\n"},
        {"-root -reflection", nullptr, "quenva: -reflection needs a whole number from 0 to 2\n"},
        {"-cycles 0 -root", nullptr, "quenva: -cycles needs a whole number from 1 to 1000"},
        {"-root -bogus", nullptr, "quenva: \"-bogus\" is not an option of a module"},
        {"-window -root", nullptr, "quenva: -window (a window of its own) goes with neither"},
        {"-window-id 5 -window", nullptr, "goes with neither -root nor -window-id"},
        {"", nullptr, nullptr},
        {"", "", nullptr},
        {"-rootx", "0x400008", nullptr},
        {"root", nullptr, nullptr},
        {"-window-idx 5", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.line << "\" with "
                                        << (c.environment ? c.environment : "no window"));
        ScopedEnv environment("XSCREENSAVER_WINDOW", c.environment);
        EXPECT_EQ(SelectsModuleMode(c.line), c.says != nullptr ? 1 : 0);
        bool shown = false;
        if (c.says == nullptr) {
            WhenWindowAppears("Plimora", [&](HWND dialog) {
                shown = true;
                SendMessage(dialog, WM_CLOSE, 0, 0);
            });
        }
        SaverWindow = nullptr;
        testing::internal::CaptureStderr();
        const int code = WinMain(nullptr, nullptr, c.line, SW_SHOWNORMAL);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 1);
        EXPECT_EQ(SaverWindow, nullptr);
        EXPECT_EQ(shown, c.says == nullptr);
        if (c.says != nullptr) {
#ifdef PLIMORA_WITHOUT_X11
            // Without the X11 driver the window is not looked for: one line says so.
            EXPECT_TRUE(said.find(c.says) != std::string::npos ||
                        said == "quenva: this build of the program draws into no other "
                                "program's window (it was built without X11)\n")
                << said;
#else
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
#endif
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }
        UnregisterClass(SaverClassName, nullptr);
    }
}

// -window, or options without -root or -window-id: the show in an ordinary window of its
// own, as a daemon's modules show when run by hand. The input that ends the saver leaves
// it be; Q, Escape and the window manager's close end it with 0. -fps draws the frame
// rate in it.
TEST_F(EntryTest, WindowFormsShowTheSaverInAWindowOfItsOwn) {
    struct Case {
        const char* line;
        int16_t xReps;
        bool fps;
        UINT message; // what ends it
        WPARAM word;
    } cases[] = {
        {"-window", 8, false, WM_KEYDOWN, 'Q'},
        {"-x-reps 3", 3, false, WM_KEYDOWN, VK_ESCAPE},
        {"--window -fps -x-reps 2", 2, true, WM_SYSCOMMAND, SC_CLOSE},
        {"-fps", 8, true, WM_KEYDOWN, 'Q'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SaverWindow = nullptr;
        FrameRate = FrameRateRecord{};
        SaverSettings = SaverSettingsRecord{};   // a fresh process's
        EXPECT_EQ(SelectsModuleMode(c.line), 0); // it needs the desktop
        bool ordinary = false, survived = false, fpsShown = false;
        int16_t xReps = 0;
        QTimer::singleShot(0, [&] {
            HWND window = SaverWindow;
            char title[16] = {};
            GetWindowText(window, title, sizeof title);
            ordinary = IsWindow(window) && std::string(title) == "Plimora" &&
                       (GetWindowLong(window, GWL_STYLE) & (WS_POPUP | WS_CHILD)) == 0 &&
                       (GetWindowLong(window, GWL_EXSTYLE) & WS_EX_TOPMOST) == 0;
            SetCursorPos(10, 10);
            SendMessage(window, WM_MOUSEMOVE, 0, 0);
            SetCursorPos(300, 300);
            SendMessage(window, WM_MOUSEMOVE, 0, 0);
            SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            SendMessage(window, WM_KEYDOWN, 'A', 0);
            SendMessage(window, WM_ACTIVATE, WA_INACTIVE, 0);
            AdvanceVirtualClock(2500);
            survived = IsWindow(window) && !QuitMessagePending(nullptr);
            xReps = SaverSettings.XReps;
            if (const EmulatedSurface* surface = DisplayTesting::Surface(window)) {
                for (const DrawnText& text : surface->Texts())
                    fpsShown = fpsShown || text.text == "50.0 fps";
            }
            PostMessage(window, c.message, c.word, 0);
        });
        EXPECT_EQ(WinMain(nullptr, nullptr, c.line, SW_SHOWNORMAL), 0);
        EXPECT_TRUE(ordinary);
        EXPECT_TRUE(survived);
        EXPECT_EQ(xReps, c.xReps);
        EXPECT_EQ(fpsShown, c.fps);
        EXPECT_FALSE(IsWindow(SaverWindow));
        UnregisterClass(SaverClassName, nullptr);
    }
}

// SIGTERM and SIGINT destroy the window from the loop: WM_DESTROY runs (randomised
// settings are written) and the loop ends with 0.
TEST_F(EntryTest, TerminationSignalsDestroyTheWindowFromTheLoop) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        WriteProfile("[ScreenSaver.Tresk]\nRandomized=1\n");
        RegisterSaverClass(nullptr);
        SaverWindow = CreateWindowEx(0, SaverClassName, "", WS_POPUP, 0, 0, 320, 200, nullptr,
                                     nullptr, nullptr, nullptr);
        ASSERT_NE(SaverWindow, nullptr);
        ASSERT_EQ(DestroyWindowOnTermination(SaverWindow), 1);
        ASSERT_EQ(ProfileBytes().find("XReps"), std::string::npos);
        raise(signal);
        EXPECT_TRUE(IsWindow(SaverWindow)); // nothing happens inside the handler
        QElapsedTimer clock;
        clock.start();
        while (IsWindow(SaverWindow) && clock.elapsed() < 5000)
            QCoreApplication::processEvents();
        int code = -1;
        EXPECT_TRUE(SaverClosed(&code));
        EXPECT_EQ(code, 0);
        EXPECT_NE(ProfileBytes().find("XReps"), std::string::npos);
        TakeQuitMessage();
        UnregisterClass(SaverClassName, nullptr);
    }
}

// Holds the saver's lock from another process, as a running saver does.
class OtherSaver {
  public:
    explicit OtherSaver(const std::string& lockFile) {
        int out[2];
        if (pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            dup2(out[1], 1);
            execlp("flock", "flock", "-x", "-o", lockFile.c_str(), "-c",
                   "echo locked; exec sleep 60", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        char c = 0;
        locked_ = read(out[0], &c, 1) == 1 && c == 'l';
        close(out[0]);
    }
    ~OtherSaver() { End(); }
    void End() {
        if (pid_ > 0) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    bool Locked() const { return locked_; }

  private:
    pid_t pid_ = -1;
    bool locked_ = false;
};

TEST_F(EntryTest, SecondCopyEndsAtOnce) {
    OtherSaver other(SaverLockFile());
    ASSERT_TRUE(other.Locked());
    SaverWindow = nullptr;
    EXPECT_EQ(CreateSaverWindow(nullptr, nullptr), 0);
    EXPECT_EQ(SaverWindow, nullptr);
    EXPECT_EQ(WinMain(nullptr, nullptr, "/s", SW_SHOWNORMAL), 0);
    EXPECT_EQ(SaverWindow, nullptr);
    // A previous instance given by the platform ends it just the same.
    other.End();
    EXPECT_EQ(CreateSaverWindow(nullptr, reinterpret_cast<HINSTANCE>(1)), 0);
    // Once the other copy has gone, however it ended, the saver starts.
    EXPECT_EQ(CreateSaverWindow(nullptr, nullptr), 1);
    EXPECT_TRUE(IsWindow(SaverWindow));
}

} // namespace
