#include "platform/forms/DisplayCheck.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace forms {

namespace {

const char *g_program = "";
QtMessageHandler g_previous = nullptr;

[[noreturn]] void noDisplay(const char *why)
{
    std::fprintf(stderr, "%s: cannot open a window: %s\n", g_program, why);
    std::fflush(stderr);
    std::_Exit(1);
}

// The platform plugin's own complaints are held back while it starts; its
// fatal "no platform" becomes our one line.
void startingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg)
        noDisplay("no display can be reached");
    if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0)
        return;
    if (g_previous)
        g_previous(type, context, message);
}

bool named(const char *variable)
{
    const char *value = std::getenv(variable);
    return value && *value;
}

} // namespace

void requireDisplay(const char *program)
{
    g_program = program;
    // A platform that needs no display (offscreen, minimal) is left alone.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool needsDisplay = platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland");
    if (needsDisplay && !named("DISPLAY") && !named("WAYLAND_DISPLAY"))
        noDisplay("no display is named (DISPLAY is not set)");
    g_previous = qInstallMessageHandler(startingHandler);
}

void displayReached()
{
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
}

} // namespace forms
