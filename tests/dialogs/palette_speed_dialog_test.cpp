// The palette and spinning-rate dialogs, typed into as a user does: their openings,
// their range rules, what they write, the live speed label, their help and their place
// over the configuration dialog.

#include "tests/support/dialog_driver.h"

#include "dialogs/centre_over_owner.h"
#include "dialogs/configure_dialog.h"
#include "dialogs/palette_dialog.h"
#include "dialogs/speed_dialog.h"
#include "platform/dialog.h"
#include "platform/help_testing.h"
#include "platform/window.h"
#include "resources/help_text.h"
#include "resources/tresk.h"
#include "settings/profile_store.h"
#include "shared/settings.h"
#include "shared/shell_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char Section[] = "ScreenSaver.Tresk";

// Finds a help topic's index by its name. An unknown name gives -2 and not -1, because ShownTopic
// answers -1 when no help is open and the two would then compare equal.
int TopicNamed(const char* name) {
    for (int i = 0; i < kHelpTopicCount; ++i) {
        if (std::strcmp(kHelpTopics[i].name, name) == 0)
            return i;
    }
    return -2;
}

// Replaces a field's text as a user does: Tab-like focus selects it, typing replaces it.
void Retype(HWND dialog, int id, const char* text) {
    Item(dialog, id)->setFocus(Qt::TabFocusReason);
    // Empties the field first, so the outcome does not hang on typing replacing the selection.
    Key(Qt::Key_Delete);
    Type(text);
}

using PaletteDialogTest = DialogTest;

TEST_F(PaletteDialogTest, EmptyProfileOpensWithTheInitialPalette) {
    Then([] {
        HWND dialog = ActiveDialog();
        const std::pair<int, const char*> shown[] = {
            {IDC_RED_MIN, "0"},   {IDC_GREEN_MIN, "0"},   {IDC_BLUE_MIN, "0"},
            {IDC_RED_MAX, "255"}, {IDC_GREEN_MAX, "255"}, {IDC_BLUE_MAX, "255"},
            {IDC_RED_BANDS, "1"}, {IDC_GREEN_BANDS, "1"}, {IDC_BLUE_BANDS, "2"},
        };
        for (auto [id, text] : shown)
            EXPECT_EQ(ItemText(dialog, id), text) << id;
        Click(dialog, IDCANCEL);
    });
    // This dialog ends with 1 on Cancel as well as on OK, unlike the configuration dialog. The
    // result cannot tell the two apart, so the tests look at the settings and the profile instead.
    EXPECT_EQ(RunDialog(IDD_PALETTE, PALETTEMSGPROC), 1);
    EXPECT_FALSE(Exists(profile_));
}

TEST_F(PaletteDialogTest, BandsFromTheProfileShowInTheRealForm) {
    WriteProfile("[ScreenSaver.Tresk]\nRedBands=200\nGreenBands=150\nBlueBands=25\n");
    // The palette dialog is opened here without the configuration dialog, so the test loads the
    // profile into memory itself.
    ReadAllSettings();
    Then([] {
        HWND dialog = ActiveDialog();
        // The profile holds hundredths: 200 shows as 2, 150 as 1.5 and 25 as .25, with no zero
        // before the point.
        EXPECT_EQ(ItemText(dialog, IDC_RED_BANDS), "2");
        EXPECT_EQ(ItemText(dialog, IDC_GREEN_BANDS), "1.5");
        EXPECT_EQ(ItemText(dialog, IDC_BLUE_BANDS), ".25");
        Key(Qt::Key_Escape);
    });
    RunDialog(IDD_PALETTE, PALETTEMSGPROC);
}

TEST_F(PaletteDialogTest, LevelsAreBroughtIntoRange) {
    struct Case {
        const char* low;
        const char* high;
        int16_t storedLow, storedHigh;
    };
    // The low level is brought into 0 to 254 first, then the high one into low + 1 to 255, so the
    // range is never empty. For 150 / 100 the low level stands and the high one becomes 151; for
    // 300 / 255 the low level stops at 254 to leave room above it. Text without a number counts as
    // 0, so 20 / abc gives 20 and 21.
    const Case cases[] = {
        {"300", "255", 254, 255}, {"-5", "255", 0, 255},     {"abc", "255", 0, 255},
        {"150", "100", 150, 151}, {"20", "abc", 20, 21},     {"0", "999", 0, 255},
        {"254", "0", 254, 255},   {"254", "999", 254, 255},  {"40", "41", 40, 41},
        {"40", "40", 40, 41},     {"70000", "-1", 254, 255}, // 70000 is 4464 in 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.low) + " / " + c.high);
        // Each case starts from the initial settings and not from the levels the previous one
        // stored.
        SaverSettings = SaverSettingsRecord{};
        Then([&] {
            HWND dialog = ActiveDialog();
            // Each channel gets the case, so every row of the rule is exercised.
            for (int id : {IDC_RED_MIN, IDC_GREEN_MIN, IDC_BLUE_MIN})
                Retype(dialog, id, c.low);
            for (int id : {IDC_RED_MAX, IDC_GREEN_MAX, IDC_BLUE_MAX})
                Retype(dialog, id, c.high);
            Key(Qt::Key_Return);
        });
        EXPECT_EQ(RunDialog(IDD_PALETTE, PALETTEMSGPROC), 1);
        // Three of the six levels are sampled in memory; the profile checks below cover all six.
        EXPECT_EQ(SaverSettings.RedMin, c.storedLow);
        EXPECT_EQ(SaverSettings.BlueMin, c.storedLow);
        EXPECT_EQ(SaverSettings.GreenMax, c.storedHigh);
        for (const char* key : {"RedMin", "GreenMin", "BlueMin"})
            EXPECT_EQ(Entry(Section, key), std::to_string(c.storedLow)) << key;
        for (const char* key : {"RedMax", "GreenMax", "BlueMax"})
            EXPECT_EQ(Entry(Section, key), std::to_string(c.storedHigh)) << key;
    }
}

TEST_F(PaletteDialogTest, BandsAreStoredAsTypedAndWrittenInHundredths) {
    Then([] {
        HWND dialog = ActiveDialog();
        Retype(dialog, IDC_RED_BANDS, "1.15");
        Retype(dialog, IDC_GREEN_BANDS, "0.5");
        Retype(dialog, IDC_BLUE_BANDS, "-1.5");
        Click(dialog, IDOK);
    });
    RunDialog(IDD_PALETTE, PALETTEMSGPROC);
    // Memory keeps the typed number itself, so exact comparison is right here; only the profile
    // goes through hundredths.
    EXPECT_EQ(SaverSettings.RedBands, 1.15);
    EXPECT_EQ(SaverSettings.GreenBands, 0.5);
    EXPECT_EQ(SaverSettings.BlueBands, -1.5);
    // 1.15 * 100 comes out just under 115 in doubles, so cutting off the fraction would write 114.
    // The expected 115 holds the conversion to rounding.
    EXPECT_EQ(Entry(Section, "RedBands"), "115");
    EXPECT_EQ(Entry(Section, "GreenBands"), "50");
    // -1.5 is -150 hundredths, written as an unsigned 16-bit number: 65536 - 150 = 65386.
    EXPECT_EQ(Entry(Section, "BlueBands"), "65386");
    // The six levels first, then the bands.
    EXPECT_EQ(Profile(), "[ScreenSaver.Tresk]\nRedMin=0\nGreenMin=0\nBlueMin=0\nRedMax=255\n"
                         "GreenMax=255\nBlueMax=255\nRedBands=115\nGreenBands=50\n"
                         "BlueBands=65386\n");
}

TEST_F(PaletteDialogTest, CancelStoresNothing) {
    Then([] {
        HWND dialog = ActiveDialog();
        Retype(dialog, IDC_RED_MIN, "99");
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(RunDialog(IDD_PALETTE, PALETTEMSGPROC), 1);
    // Cancel has to leave both copies alone, the settings in memory and the file.
    EXPECT_EQ(SaverSettings.RedMin, 0);
    EXPECT_FALSE(Exists(profile_));
}

TEST_F(PaletteDialogTest, HelpButtonOpensThePaletteTopic) {
    Then([] { Click(ActiveDialog(), IDC_HELP_BUTTON); });
    Then([] {
        EXPECT_EQ(HelpTesting::ShownTopic(), TopicNamed("palette"));
        Key(Qt::Key_F1); // F1 does nothing here
    });
    Then([] {
        // The topic is still the one the button opened, so F1 neither closed help nor moved it
        // elsewhere.
        EXPECT_EQ(HelpTesting::ShownTopic(), TopicNamed("palette"));
        Click(ActiveDialog(), IDCANCEL);
    });
    RunDialog(IDD_PALETTE, PALETTEMSGPROC);
}

TEST_F(PaletteDialogTest, SubDialogsOpenCentredOverTheConfigurationDialog) {
    for (int button : {IDC_PALETTE_BUTTON, IDC_SPEED_BUTTON}) {
        SCOPED_TRACE(button);
        RECT owner{}, sub{};
        Then([&] { Click(ActiveDialog(), button); });
        Then([&] {
            HWND dialog = ActiveDialog();
            // Both rectangles are read while the two windows exist; the comparison waits until Run
            // has closed them.
            GetWindowRect(GetWindow(dialog, GW_OWNER), &owner);
            GetWindowRect(dialog, &sub);
            Click(dialog, IDCANCEL);
        });
        Then([] { Click(ActiveDialog(), IDCANCEL); });
        RunDialog(IDD_CONFIGURE, SCREENSAVERCONFIGUREDIALOG);
        const int ownerX = (owner.left + owner.right) / 2, subX = (sub.left + sub.right) / 2;
        const int ownerY = (owner.top + owner.bottom) / 2, subY = (sub.top + sub.bottom) / 2;
        // A difference of 1 is allowed because halving odd sums and sizes drops a half.
        EXPECT_LE(std::abs(ownerX - subX), 1);
        EXPECT_LE(std::abs(ownerY - subY), 1);
        // Had the step never filled the rectangles, both would be all zero and their centres would
        // agree; a real width rules that out.
        EXPECT_GT(sub.right - sub.left, 0);
    }
}

// The placement rule itself, on owners placed by hand: halves of 16-bit sums and
// differences, each truncated toward zero (so not rounded down left of the screen), and
// sums that wrap around in 16 bits.
RECT probeOwner{}, probeDialog{};
// Set by the test before the probe opens, because DialogBox has no parameter that could carry a
// size to the procedure.
int probeWidth = 0, probeHeight = 0;

// Stands in for the speed dialog's own procedure on that dialog's template. It sizes, centres and
// measures the window while it is being initialised, then ends it at once, so no queued step is
// needed to close it.
BOOL CentringProbe(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG)
        return 0;
    // The size has to be set before centring, since half of the width and height goes into the
    // position.
    MoveWindow(dialog, 0, 0, probeWidth, probeHeight, 0);
    CentreOverOwner(dialog);
    // The owner is measured as well, so the test can confirm that it stood where the case put it.
    GetWindowRect(GetWindow(dialog, GW_OWNER), &probeOwner);
    GetWindowRect(dialog, &probeDialog);
    EndDialog(dialog, 1);
    return 1;
}

TEST_F(PaletteDialogTest, CentreOverOwnerHalvesIn16BitsTowardZero) {
    struct Case {
        int ownerLeft, ownerTop, ownerWidth, ownerHeight, width, height;
        int16_t left, top;
    };
    // The position is half of the owner's left + right, less half of the dialog's width, and
    // likewise downwards. In the second row -301 / 2 is -150, where rounding down would give -151
    // and a left edge of -201. In the third, 20000 + 30000 wraps to -15536; half of that is -7768,
    // and less 50 it is -7818.
    const Case cases[] = {
        {100, 50, 400, 400, 231, 150, 185, 175},    // (100 + 200) - 115 and (50 + 200) - 75
        {-301, -100, 301, 100, 101, 51, -200, -75}, // -150 - 50 and -50 - 25
        {20000, 0, 10000, 100, 100, 50, -7818, 25}, // 50000 wraps to -15536
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownerLeft);
        probeWidth = c.width;
        probeHeight = c.height;
        // Cleared so that a probe that never ran cannot pass with the rectangle of the previous
        // case.
        probeDialog = RECT{};
        Then([&] {
            HWND owner = ActiveDialog();
            MoveWindow(owner, c.ownerLeft, c.ownerTop, c.ownerWidth, c.ownerHeight, 0);
            // Returns only after the probe has ended, so the next step finds the configuration
            // dialog active again.
            DialogBox(InstanceHandle, IDD_SPEED, owner, CentringProbe);
        });
        Then([] { Click(ActiveDialog(), IDCANCEL); });
        RunDialog(IDD_CONFIGURE, SCREENSAVERCONFIGUREDIALOG);
        // The expected positions hold only for an owner placed exactly as asked, so a misplaced
        // one stops the test here.
        ASSERT_EQ(probeOwner.left, c.ownerLeft);
        ASSERT_EQ(probeOwner.right - probeOwner.left, c.ownerWidth);
        EXPECT_EQ(probeDialog.left, c.left);
        EXPECT_EQ(probeDialog.top, c.top);
        EXPECT_EQ(probeDialog.right - probeDialog.left, c.width);
        EXPECT_EQ(probeDialog.bottom - probeDialog.top, c.height);
    }
}

using SpeedDialogTest = DialogTest;

TEST_F(SpeedDialogTest, EmptyProfileOpensWithTheInitialSpeed) {
    Then([] {
        HWND dialog = ActiveDialog();
        EXPECT_EQ(ItemText(dialog, IDC_CYCLES), "12");
        EXPECT_EQ(ItemText(dialog, IDC_INTERVAL), "20");
        // 12 cycles every 20 ms: 12 * 1000 / 20 = 600.
        EXPECT_EQ(ItemText(dialog, IDC_SPEED_LABEL), "Speed Limit = 600 cycles/second");
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(RunDialog(IDD_SPEED, SPEEDMSGPROC), 1);
    EXPECT_FALSE(Exists(profile_));
}

TEST_F(SpeedDialogTest, TheLabelFollowsTheTypingAndOkStoresTheRanges) {
    struct Case {
        const char* cycles;
        const char* interval;
        const char* label;
        int16_t storedCycles, storedInterval;
    };
    // Cycles are held to 1 to 1000 and the interval to 5 to 1000, and the label is cycles * 1000 /
    // interval from the held values, with the fraction dropped: 10 * 1000 / 7 = 1428. For 5000 /
    // 20 it is 1000 * 1000 / 20 = 50000. The 200000 of the row 1000 / 5 does not fit in 16 bits,
    // so the calculation needs a wider type.
    const Case cases[] = {
        {"0", "20", "Speed Limit = 50 cycles/second", 1, 20},
        {"-4", "20", "Speed Limit = 50 cycles/second", 1, 20},
        {"abc", "20", "Speed Limit = 50 cycles/second", 1, 20},
        {"5000", "20", "Speed Limit = 50000 cycles/second", 1000, 20},
        {"12", "3", "Speed Limit = 2400 cycles/second", 12, 5},
        {"12", "abc", "Speed Limit = 2400 cycles/second", 12, 5},
        {"12", "2000", "Speed Limit = 12 cycles/second", 12, 1000},
        {"1000", "5", "Speed Limit = 200000 cycles/second", 1000, 5},
        {"1", "1000", "Speed Limit = 1 cycles/second", 1, 1000},
        {"10", "7", "Speed Limit = 1428 cycles/second", 10, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cycles) + " / " + c.interval);
        // The whole file is compared below, so each case has to start without one.
        std::remove(profile_.c_str());
        Then([&] {
            HWND dialog = ActiveDialog();
            Retype(dialog, IDC_CYCLES, c.cycles);
            Retype(dialog, IDC_INTERVAL, c.interval);
            // Checked before Enter: the label already uses the held values while the fields still
            // show what was typed.
            EXPECT_EQ(ItemText(dialog, IDC_SPEED_LABEL), c.label);
            Key(Qt::Key_Return);
        });
        EXPECT_EQ(RunDialog(IDD_SPEED, SPEEDMSGPROC), 1);
        EXPECT_EQ(SaverSettings.SpeedGroupSize, c.storedCycles);
        EXPECT_EQ(SaverSettings.SpeedInterval, c.storedInterval);
        // The interval is written before the cycles, the reverse of the order in which they were
        // typed.
        EXPECT_EQ(Profile(),
                  "[ScreenSaver.Tresk]\nSpeedInterval=" + std::to_string(c.storedInterval) +
                      "\nSpeedGroupSize=" + std::to_string(c.storedCycles) + "\n");
    }
}

TEST_F(SpeedDialogTest, EveryKeystrokeUpdatesTheLabel) {
    Then([] {
        HWND dialog = ActiveDialog();
        Item(dialog, IDC_CYCLES)->setFocus(Qt::TabFocusReason);
        // Replaces the selected 12, which gives 3 * 1000 / 20 = 150; the 0 typed next makes it 30
        // and the label 1500.
        Type("3");
        EXPECT_EQ(ItemText(dialog, IDC_SPEED_LABEL), "Speed Limit = 150 cycles/second");
        Type("0");
        EXPECT_EQ(ItemText(dialog, IDC_SPEED_LABEL), "Speed Limit = 1500 cycles/second");
        Key(Qt::Key_Backspace);
        Key(Qt::Key_Backspace);
        // Two backspaces leave the field empty. That reads as 0 and is raised to 1, hence 1000 /
        // 20 = 50.
        EXPECT_EQ(ItemText(dialog, IDC_SPEED_LABEL), "Speed Limit = 50 cycles/second");
        Click(dialog, IDCANCEL);
    });
    RunDialog(IDD_SPEED, SPEEDMSGPROC);
    // The label is worked out without storing anything, so after Cancel the initial 12 is still in
    // memory.
    EXPECT_EQ(SaverSettings.SpeedGroupSize, 12);
    EXPECT_FALSE(Exists(profile_));
}

TEST_F(SpeedDialogTest, HelpButtonOpensTheSpeedLimitTopic) {
    Then([] { Click(ActiveDialog(), IDC_HELP_BUTTON); });
    Then([] {
        EXPECT_EQ(HelpTesting::ShownTopic(), TopicNamed("speed"));
        Click(ActiveDialog(), IDCANCEL);
    });
    RunDialog(IDD_SPEED, SPEEDMSGPROC);
}

} // namespace
