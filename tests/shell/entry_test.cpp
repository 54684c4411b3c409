// The entry routine: the mode table on the whole command line, the saver mode from
// creation to the quit message, the configuration mode's exit code, and a second copy
// of the saver ending at once.

#include "tests/support/saver_fixture.h"

#include "platform/messages.h"

#include <QTimer>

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
    for (const char* line : {"/c", "-C", "c", "", "/s x", "s ", "/p 1234", "config"}) {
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
    OtherSaver other(folder_.File("quenva-saver.lock"));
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
