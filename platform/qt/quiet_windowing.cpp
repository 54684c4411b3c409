/*
 * Drops Qt's debug, info and warning messages and hands critical and fatal ones to the handler
 * installed before, or to stderr if there was none.
 */
#include "platform/quiet_windowing.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace {

QtMessageHandler earlierHandler = nullptr;

void DropChatter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg)
        return;
    if (earlierHandler != nullptr)
        earlierHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

void QuietWindowingMessages() {
    QtMessageHandler previous = qInstallMessageHandler(DropChatter);
    // On a repeated call the previous handler is DropChatter itself; keeping it would make it call
    // itself endlessly.
    if (previous != DropChatter)
        earlierHandler = previous;
}
