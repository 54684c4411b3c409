// The dialogs as the Qt driver draws them: every control's text fits the rectangle that
// its template gives it, group-box titles sit on their frame's top line, an edit field
// shows the start of a text set into it, the focused button shows a focus mark, the
// default look follows the focus, message boxes open centred over their owner, and the
// help window opens titled once beside its dialog. The test programs run at 96 dpi and
// again at twice that (CMakeLists.txt).

#include "tests/platform_qt/platform_fixture.h"

#include "platform/core/window_record.h"
#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/help.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/window_testing.h"
#include "resources/resource_tables.h"
#include "resources/tresk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs `act` once the dialog or box is up (inside its modal loop).
void WhenShown(std::function<void()> act) {
    QTimer::singleShot(0, [act = std::move(act)] { act(); });
}

std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> dialogScript;
HWND shownDialog = nullptr;

BOOL ScriptedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        shownDialog = dialog;
    }
    return dialogScript ? dialogScript(dialog, message, wParam, lParam) : 0;
}

// The controls of a dialog, in template order.
std::vector<WindowRecord*> ControlsOf(HWND dialog) {
    std::vector<WindowRecord*> controls;
    ForEachWindowRecord([&](WindowRecord& record) {
        if (record.parent == dialog) {
            controls.push_back(&record);
        }
    });
    return controls;
}

// The width of a button's text as it is drawn: "&&" is one "&", a single "&" only
// underlines the letter after it.
int DrawnWidth(const QFontMetrics& metrics, const QString& text) {
    return metrics.size(Qt::TextShowMnemonic, text).width();
}

// The room that the text of a control needs, by what Qt's style puts around it: the
// indicator and its spacing for check boxes and radio buttons (and a pixel for the
// focus frame after the text), the frame for push buttons and fields; an empty size for
// controls without text.
QSize NeededSize(QWidget* widget) {
    QStyle* style = widget->style();
    QFontMetrics metrics(widget->font());
    auto metric = [style, widget](QStyle::PixelMetric m) {
        return style->pixelMetric(m, nullptr, widget);
    };
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        int indicator = metric(QStyle::PM_IndicatorWidth) + metric(QStyle::PM_CheckBoxLabelSpacing);
        return QSize(indicator + DrawnWidth(metrics, box->text()) + 1,
                     std::max(metric(QStyle::PM_IndicatorHeight), metrics.height()));
    }
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        int indicator =
            metric(QStyle::PM_ExclusiveIndicatorWidth) + metric(QStyle::PM_RadioButtonLabelSpacing);
        return QSize(indicator + DrawnWidth(metrics, radio->text()) + 1,
                     std::max(metric(QStyle::PM_ExclusiveIndicatorHeight), metrics.height()));
    }
    if (auto* push = qobject_cast<QPushButton*>(widget)) {
        int frame = 2 * metric(QStyle::PM_DefaultFrameWidth);
        return QSize(DrawnWidth(metrics, push->text()) + frame, metrics.height() + frame);
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        // The title with room for the frame's corner and a gap on either side of it.
        return QSize(DrawnWidth(metrics, box->title()) + 2 * metrics.averageCharWidth(),
                     metrics.height());
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        int frame = edit->hasFrame() ? 2 * metric(QStyle::PM_DefaultFrameWidth) : 0;
        return QSize(0, metrics.height() + frame);
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->text().isEmpty()) {
            return QSize();
        }
        int flags = label->wordWrap() ? Qt::TextWordWrap : 0;
        flags |= label->buddy() != nullptr ? Qt::TextShowMnemonic : 0;
        QRect room(0, 0, label->contentsRect().width(), 1 << 14);
        QSize lines =
            metrics.boundingRect(room, flags | int(label->alignment()), label->text()).size();
        // The last line needs its descent only as deep as its letters reach below the
        // base line: capitals in a label a few pixels lower than the font stay whole.
        int ink = std::max(0, metrics.tightBoundingRect(label->text()).bottom() + 1);
        return QSize(lines.width(), lines.height() - metrics.descent() + ink);
    }
    return QSize();
}

// Whether a widget, as it draws itself, puts anything other than its background into
// its last column of pixels: where a left-aligned text that is cut off or touches the
// edge shows.
bool InkInLastColumn(QWidget* widget) {
    QImage picture = widget->grab().toImage();
    const int x = picture.width() - 1;
    const QRgb background = picture.pixel(x, 0);
    for (int y = 0; y < picture.height(); ++y) {
        if (picture.pixel(x, y) != background) {
            return true;
        }
    }
    return false;
}

// Every control of the dialog whose text does not fit its rectangle, described.
std::vector<std::string> Misfits(HWND dialog, int templateId) {
    std::vector<std::string> misfits;
    for (WindowRecord* control : ControlsOf(dialog)) {
        auto* widget = static_cast<QWidget*>(control->host);
        QSize needed = NeededSize(widget);
        bool checkable = qobject_cast<QCheckBox*>(widget) != nullptr ||
                         qobject_cast<QRadioButton*>(widget) != nullptr;
        // What shows of the control: a template may reach past the dialog's edge.
        QSize shown = widget->geometry().intersected(widget->parentWidget()->rect()).size();
        if (needed.width() <= shown.width() && needed.height() <= shown.height() &&
            !(checkable && InkInLastColumn(widget))) {
            continue;
        }
        std::ostringstream out;
        out << "template " << templateId << ", control " << control->id << " \"" << control->title
            << "\" (" << widget->metaObject()->className() << "): needs " << needed.width() << " x "
            << needed.height() << ", has " << shown.width() << " x " << shown.height();
        misfits.push_back(out.str());
    }
    return misfits;
}

// Texts that the dialogs' procedures put in place of the template's, at their widest.
struct RuntimeText {
    unsigned templateId;
    int controlId;
    std::string text;
};

std::vector<RuntimeText> RuntimeTexts() {
    char contact[256] = "";
    LoadString(nullptr, IDS_CONTACT_LINE, contact, sizeof contact);
    return {
        {IDD_CONFIGURE, IDC_PRICE_LABEL, "($5)"},
        {IDD_CONFIGURE, IDC_CONTACT_LINE, contact},
        {IDD_SPEED, IDC_SPEED_LABEL, "Speed Limit = 200000 cycles/second"},
    };
}

class DialogLookTest : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        dialogScript = nullptr;
        shownDialog = nullptr;
    }
    void TearDown() override {
        dialogScript = nullptr;
        PlatformTest::TearDown();
    }
};

TEST_F(DialogLookTest, EveryControlsTextFitsItsRectangle) {
    for (size_t i = 0; i < kDialogTemplateCount; ++i) {
        const DialogTemplate& dialogTemplate = *kDialogTemplates[i];
        SCOPED_TRACE(dialogTemplate.id);
        dialogScript = [&dialogTemplate](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
            if (message == WM_INITDIALOG) {
                for (const RuntimeText& row : RuntimeTexts()) {
                    if (row.templateId == dialogTemplate.id) {
                        SetDlgItemText(dialog, row.controlId, row.text.c_str());
                    }
                }
            }
            return 0;
        };
        std::vector<std::string> misfits;
        WhenShown([&] {
            misfits = Misfits(shownDialog, dialogTemplate.id);
            EndDialog(shownDialog, 0);
        });
        DialogBoxIndirect(nullptr, &dialogTemplate, nullptr, ScriptedProc);
        std::string all;
        for (const std::string& misfit : misfits) {
            all += misfit + "\n";
        }
        EXPECT_TRUE(misfits.empty()) << all;
    }
}

// Where a group box draws its frame's top line and its title, in the rows of its own
// picture (device pixels). The line is the first row drawn in near the right edge, past
// any title. A row's title ink is what stands out, between the frame's sides, from the
// row's own colour near the right edge (the window's above the frame, the frame's inside
// below it), as letters do and a frame's shading does not; the line's row is left out.
struct GroupBoxRows {
    int line = -1;
    int titleTop = -1;
    int titleBottom = -1;
};

GroupBoxRows RowsOf(QGroupBox* box) {
    QImage picture = box->grab().toImage();
    const int width = picture.width();
    const int plain = width - 4;
    GroupBoxRows rows;
    for (int y = 1; y < picture.height() / 2 && rows.line < 0; ++y) {
        if (picture.pixel(plain, y) != picture.pixel(plain, 0)) {
            rows.line = y;
        }
    }
    const int side = std::max(8, width / 16); // past the frame's corners
    for (int y = 0; y < picture.height() / 2; ++y) {
        if (y == rows.line) {
            continue;
        }
        for (int x = side; x < width - side; ++x) {
            if (std::abs(qGray(picture.pixel(x, y)) - qGray(picture.pixel(plain, y))) > 96) {
                rows.titleTop = rows.titleTop < 0 ? y : rows.titleTop;
                rows.titleBottom = y;
                break;
            }
        }
    }
    return rows;
}

TEST_F(DialogLookTest, GroupBoxTitlesSitOnTheFramesTopLineInsideTheirRectangle) {
    for (unsigned id : {IDD_CONFIGURE, IDD_PALETTE}) {
        SCOPED_TRACE(id);
        int boxes = 0;
        WhenShown([&] {
            for (WindowRecord* control : ControlsOf(shownDialog)) {
                auto* box = qobject_cast<QGroupBox*>(static_cast<QWidget*>(control->host));
                if (box == nullptr) {
                    continue;
                }
                SCOPED_TRACE(box->title().toStdString());
                ++boxes;
                GroupBoxRows rows = RowsOf(box);
                ASSERT_GE(rows.line, 0);
                ASSERT_GE(rows.titleTop, 0);
                // The line runs through the title's letters, not above or below them.
                EXPECT_LT(rows.titleTop, rows.line);
                EXPECT_GT(rows.titleBottom, rows.line);
                // The title is whole: nothing of it is cut off by the control's top edge.
                EXPECT_GT(rows.titleTop, 0);
            }
            EndDialog(shownDialog, 0);
        });
        DialogBox(nullptr, WORD(id), nullptr, ScriptedProc);
        EXPECT_GE(boxes, 3);
    }
}

QWidget* ItemWidget(HWND dialog, int id) {
    WindowRecord* record = FindWindowRecord(GetDlgItem(dialog, id));
    return record != nullptr ? static_cast<QWidget*>(record->host) : nullptr;
}

// Texts longer than their fields, set as the configuration dialog sets them: each field
// shows its text from the first character, the caret before it, nothing selected.
TEST_F(DialogLookTest, EditFieldsShowTheStartOfATextSetIntoThem) {
    struct Field {
        int id;
        const char* text;
    };
    const Field fields[] = {{IDC_SWIRLINESS, "1.333333333"}, {IDC_NUM_BREAKS, "1000"}};
    dialogScript = [&fields](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG) {
            for (const Field& field : fields) {
                // Selected first, as a field reached by the keyboard is.
                SendDlgItemMessage(dialog, field.id, EM_SETSEL, 0, LPARAM(MAKELONG(0, 0xFFFF)));
                SetDlgItemText(dialog, field.id, field.text);
            }
        }
        return 1;
    };
    WhenShown([&] {
        for (const Field& field : fields) {
            SCOPED_TRACE(field.text);
            auto* edit = qobject_cast<QLineEdit*>(ItemWidget(shownDialog, field.id));
            if (edit == nullptr) {
                ADD_FAILURE() << "no field";
                continue;
            }
            edit->grab(); // laid out and scrolled as it is drawn
            const QRect inside = edit->contentsRect();
            // The text is wider than the room the field has for it (Qt's field keeps two
            // pixels either side of its text), so that where it starts shows.
            EXPECT_GT(QFontMetrics(edit->font()).horizontalAdvance(edit->text()),
                      inside.width() - 4);
            EXPECT_EQ(edit->cursorPosition(), 0);
            EXPECT_FALSE(edit->hasSelectedText());
            // The caret stands at the field's left, not past a scrolled-away start.
            EXPECT_LT(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(),
                      inside.left() + inside.width() / 4);
        }
        EndDialog(shownDialog, 0);
    });
    DialogBox(nullptr, IDD_CONFIGURE, nullptr, ScriptedProc);
}

// A focused push button, check box or radio button shows a focus mark: its picture with
// the focus differs from its picture without it, the focus moved by the dialog manager
// as Tab moves it. OK is the default button both times, so only the mark differs.
TEST_F(DialogLookTest, FocusedButtonsShowAFocusMark) {
    WhenShown([] {
        for (int id : {IDOK, IDC_RANDOMIZE, IDC_SYMMETRIC}) {
            SCOPED_TRACE(id);
            QWidget* widget = ItemWidget(shownDialog, id);
            if (widget == nullptr) {
                ADD_FAILURE() << "no control";
                continue;
            }
            SetFocus(GetDlgItem(shownDialog, IDC_XREPS));
            QApplication::processEvents();
            const QImage without = widget->grab().toImage();
            SetFocus(GetDlgItem(shownDialog, id));
            QApplication::processEvents();
            EXPECT_TRUE(widget->hasFocus());
            EXPECT_TRUE(widget->grab().toImage() != without) << "no focus mark";
        }
        EndDialog(shownDialog, 0);
    });
    DialogBox(nullptr, IDD_CONFIGURE, nullptr, ScriptedProc);
}

bool ShowsDefault(HWND dialog, int id) {
    auto* button = qobject_cast<QPushButton*>(ItemWidget(dialog, id));
    return button != nullptr && button->isDefault();
}

// A focused push button shows the default look and gives it back to the default button
// when the focus moves on to a control of another kind; the default id stays OK. After
// "Palette..." opened its dialog and that closed, the focus is back on "Palette...",
// which shows the look, as Enter would press it.
TEST_F(DialogLookTest, TheDefaultLookFollowsTheFocusedPushButton) {
    struct Step {
        const char* what;
        int focus; // 0: Enter on "Palette...", its dialog opened and closed
        int look;
    };
    const Step steps[] = {
        {"a field", IDC_XREPS, IDOK},
        {"Cancel", IDCANCEL, IDCANCEL},
        {"a check box", IDC_RANDOMIZE, IDOK},
        {"after Palette...", 0, IDC_PALETTE_BUTTON},
        {"a radio button", IDC_SYMMETRIC, IDOK},
    };
    dialogScript = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        if (message == WM_COMMAND && LOWORD(uint32_t(wParam)) == IDC_PALETTE_BUTTON) {
            WhenShown([] { EndDialog(GetActiveWindow(), 1); });
            DialogBox(nullptr, IDD_PALETTE, dialog, ScriptedProc);
        }
        return message == WM_INITDIALOG ? 1 : 0;
    };
    std::vector<std::string> wrong;
    WhenShown([&] {
        HWND dialog = shownDialog;
        for (const Step& step : steps) {
            if (step.focus != 0) {
                SetFocus(GetDlgItem(dialog, step.focus));
            } else {
                SetFocus(GetDlgItem(dialog, IDC_PALETTE_BUTTON));
                QTest::keyClick(ItemWidget(dialog, IDC_PALETTE_BUTTON), Qt::Key_Return);
            }
            QApplication::processEvents();
            std::vector<int> looks;
            for (int id : {IDOK, IDCANCEL, IDC_HELP_BUTTON, IDC_PALETTE_BUTTON, IDC_SPEED_BUTTON,
                           IDC_SET_PASSWORD}) {
                if (ShowsDefault(dialog, id)) {
                    looks.push_back(id);
                }
            }
            if (looks != std::vector<int>{step.look} ||
                SendMessage(dialog, DM_GETDEFID, 0, 0) != LRESULT(MAKELONG(IDOK, DC_HASDEFID))) {
                wrong.push_back(step.what);
            }
        }
        EndDialog(dialog, 0);
    });
    DialogBox(nullptr, IDD_CONFIGURE, nullptr, ScriptedProc);
    std::string all;
    for (const std::string& what : wrong) {
        all += what + "\n";
    }
    EXPECT_TRUE(wrong.empty()) << all;
}

// Whether two points are the same to a pixel either way (halving an odd size rounds).
bool SameToAPixel(const QPoint& a, const QPoint& b) {
    return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1;
}

QWidget* ShownMessageBox() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && IsMessageBox(HandleOf(modal)) ? modal : nullptr;
}

// The box's centre, and the centre it should have, as it is up; then it is answered.
struct Centres {
    QPoint box;
    QPoint expected;
};

Centres AnswerBoxOver(const QRect& expected) {
    Centres centres{QPoint(-1, -1), expected.center()};
    if (QWidget* box = ShownMessageBox()) {
        centres.box = box->frameGeometry().center();
        qobject_cast<QAbstractButton*>(WidgetOf(GetDlgItem(HandleOf(box), IDOK)))->click();
    }
    return centres;
}

TEST_F(DialogLookTest, MessageBoxesOpenCentredOverTheirOwnerOrTheScreen) {
    const char* text = "Please change screen resolution to a 256 color mode.";
    {
        // First, while nothing else is on the screen, as when the configuration dialog
        // warns of a display without a palette.
        SCOPED_TRACE("owned by a dialog that warns as it opens, before it is shown");
        Centres centres;
        dialogScript = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
            if (message == WM_INITDIALOG) {
                WhenShown([&centres, dialog] {
                    centres = AnswerBoxOver(WidgetOfWindow(dialog)->frameGeometry());
                });
                MessageBox(dialog, text, "Invalid Screen Mode", MB_ICONEXCLAMATION);
                WhenShown([dialog] { EndDialog(dialog, 0); });
            }
            return 1;
        };
        DialogBox(nullptr, IDD_CONFIGURE, nullptr, ScriptedProc);
        EXPECT_TRUE(SameToAPixel(centres.box, centres.expected))
            << centres.box.x() << "," << centres.box.y();
    }
    {
        SCOPED_TRACE("owned by a window");
        HWND owner = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 300, 200);
        MoveWindow(owner, 200, 150, 300, 200, 0);
        Centres centres;
        WhenShown([&] { centres = AnswerBoxOver(WidgetOfWindow(owner)->frameGeometry()); });
        MessageBox(owner, text, "Invalid Screen Mode", MB_ICONEXCLAMATION);
        EXPECT_TRUE(SameToAPixel(centres.box, centres.expected))
            << centres.box.x() << "," << centres.box.y();
    }
    {
        SCOPED_TRACE("without an owner");
        Centres centres;
        WhenShown([&] { centres = AnswerBoxOver(QApplication::primaryScreen()->geometry()); });
        MessageBox(nullptr, text, "Quenvale", MB_ICONINFORMATION);
        EXPECT_TRUE(SameToAPixel(centres.box, centres.expected))
            << centres.box.x() << "," << centres.box.y();
    }
}

QWidget* HelpWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle().startsWith("Plimora Help")) {
            return widget;
        }
    }
    return nullptr;
}

TEST_F(DialogLookTest, HelpWindowOpensTitledOnceBesideItsDialog) {
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    // The dialog at the screen's left edge, then at its right edge.
    for (bool atRight : {false, true}) {
        SCOPED_TRACE(atRight ? "dialog at the right edge" : "dialog at the left edge");
        QRect dialogFrame;
        QRect helpFrame;
        QString indexTitle;
        QString topicTitle;
        bool stayed = false;
        dialogScript = [atRight](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
            if (message == WM_INITDIALOG) {
                RECT r;
                GetWindowRect(dialog, &r);
                int width = r.right - r.left;
                int x = atRight ? GetSystemMetrics(SM_CXSCREEN) - width : 0;
                MoveWindow(dialog, x, 20, width, r.bottom - r.top, 0);
            }
            return 1;
        };
        WhenShown([&] {
            dialogFrame = WidgetOfWindow(shownDialog)->frameGeometry();
            WinHelp(shownDialog, "tresk.hlp", HELP_INDEX, 0);
            QWidget* help = HelpWindow();
            ASSERT_NE(help, nullptr);
            helpFrame = help->frameGeometry();
            indexTitle = help->windowTitle();
            // Another topic while it is open: the window stays where it is.
            WinHelp(shownDialog, "tresk.hlp", HELP_KEY, reinterpret_cast<uintptr_t>("Palette"));
            topicTitle = help->windowTitle();
            stayed = help->frameGeometry() == helpFrame;
            WinHelp(shownDialog, "tresk.hlp", HELP_QUIT, 0);
            EndDialog(shownDialog, 0);
        });
        DialogBox(nullptr, IDD_PALETTE, nullptr, ScriptedProc);
        EXPECT_EQ(indexTitle, "Plimora Help");
        EXPECT_EQ(topicTitle, "Plimora Help - The palette");
        EXPECT_TRUE(stayed);
        // Whole on the screen where it fits, its corner on it where it does not.
        if (helpFrame.width() <= screen.width() && helpFrame.height() <= screen.height()) {
            EXPECT_TRUE(screen.contains(helpFrame)) << helpFrame.x() << "," << helpFrame.y();
        } else {
            EXPECT_TRUE(screen.contains(helpFrame.topLeft()));
        }
        if (screen.width() >= dialogFrame.width() + helpFrame.width() + 16) {
            // Beside the dialog, level with it, a small gap between them.
            EXPECT_FALSE(helpFrame.intersects(dialogFrame));
            EXPECT_EQ(helpFrame.top(), dialogFrame.top());
            int gap = atRight ? dialogFrame.left() - helpFrame.right()
                              : helpFrame.left() - dialogFrame.right();
            EXPECT_GT(gap, 0);
            EXPECT_LE(gap, 16);
        }
    }
}

} // namespace
