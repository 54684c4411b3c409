// The application object, which keeps the widgets whose windows are gone until none of
// their handlers can still be running.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <vector>

// Counts the Qt events being delivered, so that a widget is deleted only when none of
// its handlers can still be running. The end of one delivery is not such a moment: Qt
// delivers several events for one native event (activation sends focus-out, deactivate
// and activate in turn) and goes on using the widgets between them, so widgets retired
// during a delivery wait for the driver's wait to return (DeleteRetiredWidgets).
class PlatformApplication : public QApplication {
  public:
    PlatformApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override {
        ++depth_;
        bool result = QApplication::notify(receiver, event);
        --depth_;
        return result;
    }

    void Retire(QWidget* widget) {
        retired_.emplace_back(widget);
        if (depth_ == 0) {
            DeleteRetired();
        }
    }

    void DeleteRetired() {
        std::vector<QPointer<QWidget>> retired;
        retired.swap(retired_);
        for (auto& widget : retired) {
            delete widget.data();
        }
    }

  private:
    int depth_ = 0;
    std::vector<QPointer<QWidget>> retired_;
};

// The application that StartApplication made, or null (none yet, or one made elsewhere,
// whose widgets are deleted as soon as they retire).
PlatformApplication* TheApplication();
void SetApplication(PlatformApplication* application);
