/*
 * Decides from the given environment alone whether the window may start: an empty result when any
 * one of three variables is non-empty, otherwise a fixed message.
 */
#include "displaycheck.h"

#include <QStringList>

QString missingDisplayMessage(const QProcessEnvironment& environment)
{
    const QStringList displayVariables = {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                          QStringLiteral("QT_QPA_PLATFORM")};
    for (const QString& name : displayVariables) {
        // An empty value names nothing, as when the variable is not set.
        if (!environment.value(name).isEmpty())
            return QString();
    }
    // Reached only when all three variables are unset or empty, for example when DISPLAY is set to
    // an empty value.
    return QStringLiteral("folvar-configurator: no display found (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are "
                          "not set). The window needs a desktop session; `make demo` shows it under Xvfb, and "
                          "kestalctl works without a display.");
}
