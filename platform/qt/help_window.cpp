// The help window: shows the page that the help engine gives it, beside the window that
// asked for help, and reports its links, buttons, keys and close to the engine, which
// decides what they do (platform/core/help_engine.cpp).

#include "platform/qt/help_window.h"

#include "platform/core/help_driver.h"
#include "platform/help_testing.h"
#include "platform/qt/drawn_windows.h"
#include "platform/qt/placement.h"
#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The help window's size when it first opens; the user may resize it.
constexpr int kHelpWidth = 460;
constexpr int kHelpHeight = 400;

// The window: the page, and buttons for the contents and for closing.
class HelpWindow : public QWidget {
  public:
    HelpWindow() {
        setAttribute(Qt::WA_DeleteOnClose, false);
        browser_ = new QTextBrowser(this);
        browser_->setOpenLinks(false);
        connect(browser_, &QTextBrowser::anchorClicked, this,
                [](const QUrl& url) { HelpLinkFollowed(url.fragment().toStdString().c_str()); });
        auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
        auto* close = new QPushButton(QStringLiteral("C&lose"), this);
        connect(contents, &QPushButton::clicked, this, [] { HelpContentsAsked(); });
        connect(close, &QPushButton::clicked, this, [] { HelpCloseAsked(); });
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(contents);
        buttons->addStretch(1);
        buttons->addWidget(close);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(browser_);
        resize(kHelpWidth, kHelpHeight);
        DrawWhereQtCannot(this);
    }

    // Shows the page. A help window that opens is placed beside the window that asked
    // for it (its top-level window); one that is open stays where the user has it.
    void Show(const HelpPage& page, HWND asking) {
        browser_->setHtml(QString::fromStdString(page.html));
        setWindowTitle(QString::fromStdString(page.title));
        if (!isVisible()) {
            winId(); // its frame, where the windowing system tells it before the window shows
            if (QWidget* beside = WidgetOf(TopLevelOf(asking))) {
                QPoint corner = Beside(beside->frameGeometry(), FramedSize(this, beside));
                MoveFrameTo(this, corner, beside);
            }
        }
        show();
        // The headless platform has no stacking order to change.
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            raise();
            activateWindow();
        }
    }

    QString Text() const { return isVisible() ? browser_->toPlainText() : QString(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (HelpKeyPressed(VirtualKeyOf(event)))
            return;
        QWidget::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        HelpCloseAsked();
        event->accept();
    }

  private:
    QTextBrowser* browser_ = nullptr;
};

QPointer<HelpWindow> helpWindow;

// Widgets must go before the application does; the engine hears that the window went.
void DeleteHelpWindow() {
    HelpCloseAsked();
    delete helpWindow.data();
}

bool ShowPage(HWND asking, const HelpPage& page) {
    if (QApplication::instance() == nullptr)
        return false;
    if (helpWindow.isNull()) {
        helpWindow = new HelpWindow;
        qAddPostRoutine(DeleteHelpWindow);
    }
    helpWindow->Show(page, asking);
    return true;
}

void HidePage() {
    if (!helpWindow.isNull())
        helpWindow->hide();
}

} // namespace

void InstallQtHelpDriver() {
    HelpDriver driver;
    driver.show = &ShowPage;
    driver.hide = &HidePage;
    InstallHelpDriver(driver);
}

namespace HelpTesting {

std::string ShownText() {
    return helpWindow.isNull() ? std::string() : helpWindow->Text().toStdString();
}

} // namespace HelpTesting
