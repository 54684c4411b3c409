// The dialogs over a profile that cannot be read or written: the configuration dialog
// opening on a profile it cannot read, and every dialog's OK when the profile cannot be
// written (a folder in the file's place, a file where its folder should be, a full
// disk). Each says so in a message box of its own, stays open with what the user typed,
// and leaves the profile whole; a group of entries is saved all at once or not at all.

#include "tests/support/dialog_driver.h"

#include "dialogs/configure_dialog.h"
#include "dialogs/palette_dialog.h"
#include "dialogs/speed_dialog.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "resources/tresk.h"
#include "settings/profile_store.h"
#include "shared/settings.h"
#include "shared/shell_state.h"
#include "shell/change_password.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>

namespace {

const char Section[] = "ScreenSaver.Tresk";

void Retype(HWND dialog, int id, const char* text) {
    Item(dialog, id)->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Delete);
    Type(text);
}

// What a profile written before holds, so that a full disk has a file to keep.
const char WrittenBefore[] = "[ScreenSaver.Tresk]\nXReps=8\nYReps=6\nReflectionMode=1\n"
                             "Version=0\nSwirliness=9\nNumSwirls=3\nRandomized=0\nNumBreaks=3\n"
                             "SplitInOut=1\nSplitLeftRight=0\nPerspective=0\nPWProtected=0\n"
                             "SpeedInterval=20\nSpeedGroupSize=12\n"
                             "[ScreenSaver]\nPassword=\n";

// While it lives, the process may write no file longer than `bytes`: a nearly full disk.
// A longer write fails with EFBIG instead of the signal.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{bytes, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

class ProfileFailureTest : public DialogTest {
  public:
    // The profile as a folder; as a file inside a plain file; or as a file of `bytes`
    // on a disk that takes no more.
    void FolderInPlace() {
        std::filesystem::remove(profile_);
        std::filesystem::create_directory(profile_);
    }
    void FileInTheWay() {
        WriteBytes(folder_.File("plain"), "a file");
        inTheWay_ = folder_.File("plain/control.ini");
        SetProfileFileOverride(inTheWay_.c_str());
    }
    void DiskFull() { limit_.emplace(rlim_t(Profile().size())); }
    void Undo() {
        limit_.reset();
        inTheWay_.clear();
        SetProfileFileOverride(profile_.c_str());
    }
    // The path that the box must name.
    std::string Named() const { return inTheWay_.empty() ? profile_ : inTheWay_; }

    HWND typedInto_ = nullptr; // the dialog whose OK failed

    // The profile after the failed OK: the folder still a folder, a file as it was.
    void ExpectLeftWhole() {
        if (std::filesystem::is_directory(profile_))
            return;
        EXPECT_EQ(Profile(), WrittenBefore) << "the profile changed";
    }

  protected:
    std::optional<FileSizeLimit> limit_;
    std::string inTheWay_;
};

// One way for a write to fail, set up before the dialog's OK and undone after its box.
struct Fault {
    const char* name;
    const char* reason; // what the box says of it
    std::function<void(ProfileFailureTest&)> make;
};

const Fault Faults[] = {
    {"a folder in the file's place", "Is a directory",
     [](ProfileFailureTest& t) { t.FolderInPlace(); }},
    {"a file in the folder's place", "Not a directory",
     [](ProfileFailureTest& t) { t.FileInTheWay(); }},
    {"a full disk", "File too large", [](ProfileFailureTest& t) { t.DiskFull(); }},
};

// Presses OK in the dialog that `type` has typed into, while the fault holds: the box
// must come up owned by the dialog, naming the file and the reason; afterwards the
// dialog is still open and `check` looks at its fields; then Cancel.
void OkFails(ProfileFailureTest& test, const Fault& fault, std::function<void(HWND)> type,
             std::function<void(HWND)> check) {
    Then([&test, &fault, type] {
        HWND dialog = ActiveDialog();
        test.typedInto_ = dialog;
        type(dialog);
        fault.make(test);
        Click(dialog, IDOK);
    });
    Then([&test, &fault] {
        HWND box = ActiveDialog();
        HWND owner = GetWindow(box, GW_OWNER);
        BoxSeen seen = AnswerMessageBox();
        const std::string named = test.Named();
        test.Undo();
        ASSERT_TRUE(seen.shown) << "no message box";
        EXPECT_EQ(seen.caption, "Quenvale");
        EXPECT_EQ(seen.text, "The settings could not be saved in " + named + ": " + fault.reason +
                                 ".\n\nThe file is left as it was.");
        EXPECT_EQ(owner, test.typedInto_);
    });
    Then([&test, check] {
        HWND dialog = ActiveDialog();
        ASSERT_EQ(dialog, test.typedInto_) << "the dialog closed";
        check(dialog);
        Click(dialog, IDCANCEL);
    });
}

TEST_F(ProfileFailureTest, ConfigurationOkThatCannotWriteSaysSoAndStaysOpen) {
    for (const Fault& fault : Faults) {
        SCOPED_TRACE(fault.name);
        std::error_code ignored;
        std::filesystem::remove_all(profile_, ignored);
        WriteProfile(WrittenBefore);
        OkFails(
            *this, fault,
            [](HWND dialog) {
                // One field as long as before, one longer: each alone would have been
                // written or not on its own.
                Retype(dialog, IDC_YREPS, "7");
                Retype(dialog, IDC_XREPS, "12");
                Item(dialog, IDC_PASSWORD_PROTECTED)->setFocus(Qt::TabFocusReason);
                Click(dialog, IDC_PASSWORD_PROTECTED);
            },
            [](HWND dialog) {
                EXPECT_EQ(ItemText(dialog, IDC_XREPS), "12");
                EXPECT_EQ(ItemText(dialog, IDC_YREPS), "7");
                EXPECT_TRUE(Checked(dialog, IDC_PASSWORD_PROTECTED));
            });
        EXPECT_EQ(RunDialog(IDD_CONFIGURE, SCREENSAVERCONFIGUREDIALOG), 0);
        ExpectLeftWhole();
        EXPECT_EQ(SaverSettings.XReps, 8) << "the settings keep what the profile holds";
    }
}

// The box is the dialog's own, and OK once the fault is gone saves everything at once.
TEST_F(ProfileFailureTest, ConfigurationBoxIsOwnedByTheDialogAndASecondOkSaves) {
    WriteProfile(WrittenBefore);
    HWND configure = nullptr, owner = nullptr;
    Then([&] {
        configure = ActiveDialog();
        Retype(configure, IDC_YREPS, "7");
        Retype(configure, IDC_XREPS, "12");
        DiskFull();
        Click(configure, IDOK);
    });
    Then([&] {
        owner = GetWindow(ActiveDialog(), GW_OWNER);
        AnswerMessageBox();
        Undo();
    });
    Then([&] { Click(ActiveDialog(), IDOK); });
    EXPECT_EQ(RunDialog(IDD_CONFIGURE, SCREENSAVERCONFIGUREDIALOG), 1);
    EXPECT_EQ(owner, configure);
    EXPECT_EQ(Entry(Section, "XReps"), "12");
    EXPECT_EQ(Entry(Section, "YReps"), "7");
}

TEST_F(ProfileFailureTest, ConfigurationOpensOnAnUnreadableProfileWithTheDefaults) {
    FolderInPlace();
    BoxSeen seen;
    HWND owner = nullptr, configure = nullptr;
    Then([&] {
        owner = GetWindow(ActiveDialog(), GW_OWNER);
        seen = AnswerMessageBox();
    });
    Then([&] {
        configure = ActiveDialog();
        EXPECT_EQ(ItemText(configure, IDC_XREPS), "8");
        EXPECT_EQ(ItemText(configure, IDC_SWIRLINESS), "9");
        EXPECT_FALSE(Checked(configure, IDC_PASSWORD_PROTECTED));
        Click(configure, IDOK);
    });
    BoxSeen onOk;
    Then([&] { onOk = AnswerMessageBox(); });
    Then([&] { Click(ActiveDialog(), IDCANCEL); });
    EXPECT_EQ(RunDialog(IDD_CONFIGURE, SCREENSAVERCONFIGUREDIALOG), 0);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(owner, configure);
    EXPECT_EQ(seen.caption, "Quenvale");
    EXPECT_EQ(seen.text, "The settings file " + profile_ +
                             " cannot be read: Is a directory.\n\nThe dialog shows the default "
                             "settings, and the file is left as it is.");
    EXPECT_TRUE(onOk.shown) << "OK wrote over the unreadable profile";
    EXPECT_TRUE(std::filesystem::is_directory(profile_));
}

TEST_F(ProfileFailureTest, PaletteOkThatCannotWriteSaysSoAndStaysOpen) {
    for (const Fault& fault : Faults) {
        SCOPED_TRACE(fault.name);
        std::error_code ignored;
        std::filesystem::remove_all(profile_, ignored);
        WriteProfile(WrittenBefore);
        OkFails(
            *this, fault,
            [](HWND dialog) {
                Retype(dialog, IDC_RED_MIN, "40");
                Retype(dialog, IDC_RED_BANDS, "2.5");
            },
            [](HWND dialog) {
                EXPECT_EQ(ItemText(dialog, IDC_RED_MIN), "40");
                EXPECT_EQ(ItemText(dialog, IDC_RED_BANDS), "2.5");
            });
        EXPECT_EQ(RunDialog(IDD_PALETTE, PALETTEMSGPROC), 1);
        EXPECT_EQ(SaverSettings.RedMin, 0);
        EXPECT_EQ(SaverSettings.RedBands, 1.0);
        ExpectLeftWhole();
    }
}

TEST_F(ProfileFailureTest, SpeedOkThatCannotWriteSaysSoAndStaysOpen) {
    for (const Fault& fault : Faults) {
        SCOPED_TRACE(fault.name);
        std::error_code ignored;
        std::filesystem::remove_all(profile_, ignored);
        WriteProfile(WrittenBefore);
        OkFails(
            *this, fault, [](HWND dialog) { Retype(dialog, IDC_CYCLES, "300"); },
            [](HWND dialog) { EXPECT_EQ(ItemText(dialog, IDC_CYCLES), "300"); });
        EXPECT_EQ(RunDialog(IDD_SPEED, SPEEDMSGPROC), 1);
        EXPECT_EQ(SaverSettings.SpeedGroupSize, 12);
        ExpectLeftWhole();
    }
}

TEST_F(ProfileFailureTest, ChangePasswordOkThatCannotWriteSaysSoAndStaysOpen) {
    for (const Fault& fault : Faults) {
        SCOPED_TRACE(fault.name);
        std::error_code ignored;
        std::filesystem::remove_all(profile_, ignored);
        WriteProfile(WrittenBefore);
        OkFails(
            *this, fault,
            [](HWND dialog) {
                Item(dialog, IDC_NEW_PASSWORD)->setFocus(Qt::TabFocusReason);
                Type("secret");
                Item(dialog, IDC_RETYPE_PASSWORD)->setFocus(Qt::TabFocusReason);
                Type("secret");
            },
            [](HWND dialog) {
                EXPECT_EQ(ItemText(dialog, IDC_NEW_PASSWORD), "secret");
                EXPECT_EQ(ItemText(dialog, IDC_RETYPE_PASSWORD), "secret");
            });
        EXPECT_EQ(RunDialog(IDD_CHANGEPASSWORD, DLGCHANGEPASSWORD), 0);
        ExpectLeftWhole();
    }
}

// A band far beyond the form's range is stored as the form's 0, with the other eight
// entries, and no undefined conversion on the way.
TEST_F(ProfileFailureTest, PaletteBandOfAHugeNumberIsStored) {
    Then([] {
        HWND dialog = ActiveDialog();
        Retype(dialog, IDC_RED_BANDS, "1e307");
        Retype(dialog, IDC_GREEN_BANDS, "-1e308");
        Retype(dialog, IDC_BLUE_BANDS, "1e400");
        Click(dialog, IDOK);
    });
    EXPECT_EQ(RunDialog(IDD_PALETTE, PALETTEMSGPROC), 1);
    EXPECT_EQ(Profile(), "[ScreenSaver.Tresk]\nRedMin=0\nGreenMin=0\nBlueMin=0\nRedMax=255\n"
                         "GreenMax=255\nBlueMax=255\nRedBands=0\nGreenBands=0\nBlueBands=0\n");
}

} // namespace
