// Built against the subsystems' libraries this must not compile: Qt's headers are the
// platform driver's alone.
#include <QWidget>

int QtFenceProbe() {
    return sizeof(QWidget) > 0 ? 1 : 0;
}
