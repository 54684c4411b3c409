// The help engine: one help window that shows a topic of the program's help text, found
// by context number, by keyword or as the index, with links between the topics.

#include "platform/help.h"
#include "platform/help_testing.h"
#include "platform/qt/placement.h"
#include "platform/qt/qt_platform.h"
#include "platform/resource_tables.h"
#include "platform/text.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

namespace {

// The help window's size when it first opens; the user may resize it.
constexpr int kHelpWidth = 460;
constexpr int kHelpHeight = 400;

// The help text that the program handed to the platform.
const HelpTopic* Topics() {
    return ProgramResources().helpTopics;
}
int TopicCount() {
    return ProgramResources().helpTopics == nullptr ? 0 : ProgramResources().helpTopicCount;
}

// The help files the engine knows: the program has one.
const char* const kHelpFiles[] = {"tresk.hlp"};

bool KnownHelpFile(const char* name) {
    if (name == nullptr)
        return false;
    for (const char* file : kHelpFiles) {
        if (lstrcmpi(name, file) == 0)
            return true;
    }
    return false;
}

int TopicOfContext(uintptr_t context) {
    for (int i = 0; i < TopicCount(); ++i) {
        if (Topics()[i].context != 0 && uintptr_t(Topics()[i].context) == context)
            return i;
    }
    return kHelpIndexTopic;
}

// A keyword matches one of the topic's ';'-separated keywords whole, without regard to
// case.
bool HasKeyword(const HelpTopic& topic, const char* keyword) {
    const char* start = topic.keywords;
    while (*start != '\0') {
        const char* end = std::strchr(start, ';');
        const size_t length = end != nullptr ? size_t(end - start) : std::strlen(start);
        std::string one(start, length);
        if (lstrcmpi(one.c_str(), keyword) == 0)
            return true;
        if (end == nullptr)
            break;
        start = end + 1;
    }
    return false;
}

int TopicOfKeyword(const char* keyword) {
    if (keyword == nullptr)
        return kHelpIndexTopic;
    for (int i = 0; i < TopicCount(); ++i) {
        if (HasKeyword(Topics()[i], keyword))
            return i;
    }
    return kHelpIndexTopic;
}

int TopicOfName(const QString& name) {
    for (int i = 0; i < TopicCount(); ++i) {
        if (name == QLatin1String(Topics()[i].name))
            return i;
    }
    return -1;
}

QString FromAnsiText(const char* text) {
    return QString::fromStdString(AnsiToUtf8(text));
}

// The window: the topic's page, and buttons for the contents and for closing.
class HelpWindow : public QWidget {
  public:
    HelpWindow() {
        setWindowTitle(QStringLiteral("Plimora Help"));
        setAttribute(Qt::WA_DeleteOnClose, false);
        browser_ = new QTextBrowser(this);
        browser_->setOpenLinks(false);
        connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
            const int topic = TopicOfName(url.fragment());
            if (topic >= 0)
                Show(topic, nullptr);
        });
        auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
        auto* close = new QPushButton(QStringLiteral("C&lose"), this);
        connect(contents, &QPushButton::clicked, this, [this] { Show(kHelpIndexTopic, nullptr); });
        connect(close, &QPushButton::clicked, this, [this] { hide(); });
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(contents);
        buttons->addStretch(1);
        buttons->addWidget(close);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(browser_);
        resize(kHelpWidth, kHelpHeight);
    }

    // Shows the topic. A help window that opens is placed beside the window that asked
    // for it (its top-level window); one that is open stays where the user has it.
    void Show(int topic, HWND asking) {
        topic_ = topic;
        const HelpTopic& t = Topics()[topic];
        QString page = QStringLiteral("<h2>%1</h2>").arg(FromAnsiText(t.title).toHtmlEscaped());
        page += FromAnsiText(t.body);
        if (topic != kHelpIndexTopic)
            page += QStringLiteral("<p><a href=\"#%1\">Contents</a></p>")
                        .arg(QLatin1String(Topics()[kHelpIndexTopic].name));
        browser_->setHtml(page);
        // The contents page is titled "Plimora Help" already; other topics add their own.
        setWindowTitle(topic == kHelpIndexTopic
                           ? FromAnsiText(t.title)
                           : QStringLiteral("Plimora Help - %1").arg(FromAnsiText(t.title)));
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

    int Topic() const { return isVisible() ? topic_ : -1; }
    QString Text() const { return isVisible() ? browser_->toPlainText() : QString(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            hide();
            return;
        }
        QWidget::keyPressEvent(event);
    }

  private:
    QTextBrowser* browser_ = nullptr;
    int topic_ = kHelpIndexTopic;
};

QPointer<HelpWindow> helpWindow;
bool unavailable = false;

// Widgets must go before the application does.
void DeleteHelpWindow() {
    delete helpWindow.data();
}

HelpWindow* TheHelpWindow() {
    if (helpWindow.isNull()) {
        helpWindow = new HelpWindow;
        qAddPostRoutine(DeleteHelpWindow);
    }
    return helpWindow.data();
}

void CloseHelpWindow() {
    if (!helpWindow.isNull())
        helpWindow->hide();
}

} // namespace

BOOL WinHelp(HWND window, const char* helpFile, UINT command, uintptr_t data) {
    if (command == HELP_QUIT) {
        CloseHelpWindow();
        return 1;
    }
    // Without a help text there is no topic to show, as with a help file it does not know.
    if (unavailable || QApplication::instance() == nullptr || !KnownHelpFile(helpFile) ||
        TopicCount() == 0)
        return 0;
    int topic = kHelpIndexTopic;
    switch (command) {
    case HELP_CONTEXT:
        topic = TopicOfContext(data);
        break;
    case HELP_KEY:
        topic = TopicOfKeyword(reinterpret_cast<const char*>(data));
        break;
    case HELP_INDEX:
        topic = kHelpIndexTopic;
        break;
    default:
        return 0;
    }
    TheHelpWindow()->Show(topic, window);
    return 1;
}

namespace HelpTesting {

int ShownTopic() {
    return helpWindow.isNull() ? -1 : helpWindow->Topic();
}

std::string ShownText() {
    return helpWindow.isNull() ? std::string() : helpWindow->Text().toStdString();
}

void SetUnavailable(bool on) {
    unavailable = on;
}

void Close() {
    CloseHelpWindow();
}

} // namespace HelpTesting
