/*
 * Maps the raw key-down codes of the main window to menu commands through MainMenus::run, and
 * installs an application-wide F1 shortcut for help. KeyDown tests key code 27 first, then a
 * Ctrl-only table, then a plain-key table; the first match runs its command and returns true. An
 * error raised by a command is shown in a message box, and the key still counts as handled.
 */
#include "viewer/main/KeyTable.h"
#include "viewer/main/Form1.h"
#include "viewer/main/MainMenus.h"
#include "platform/forms/Error.h"
#include "platform/forms/Responder.h"
#include "platform/shell/ShellOpen.h"

#include <QShortcut>

namespace {

// This value is compared for equality with Shift, so Ctrl combined with any other modifier is not
// treated as Ctrl and falls through to the plain table.
constexpr int kCtrl = 2;

} // namespace

KeyTable::KeyTable(Form1 &form) : form_(form)
{
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), &form, [] { shell::ShowHelp(); });
    help->setObjectName(QStringLiteral("HelpKey"));
    // ApplicationShortcut lets F1 fire while any window of the application is active, not only
    // this form.
    help->setContext(Qt::ApplicationShortcut);
}

bool KeyTable::KeyDown(int KeyCode, int Shift)
{
    MainMenus &m = *form_.Menus;
    try {
        if (KeyCode == 27) {
            form_.Tbmenu_ButtonClick(13);
            return true;
        }
        // A Ctrl key with no row here falls through to the plain switch below, so Ctrl+W still
        // zooms in. Ctrl+X is caught here first and never reaches the plain 'X' row.
        if (Shift == kCtrl) {
            switch (KeyCode) {
            case 'O': m.run(QStringLiteral("optFile"), 0); return true;
            case 'P': m.run(QStringLiteral("optFile"), 6); return true;
            case 'Z': m.run(QStringLiteral("optEdit"), 0); return true;
            case 'Y': m.run(QStringLiteral("optEdit"), 1); return true;
            case 'X': m.run(QStringLiteral("optEdit"), 3); return true;
            case 'H': m.run(QStringLiteral("optView"), 16); return true;
            case 'C': m.run(QStringLiteral("optEdit"), 4); return true;
            case 'V': m.run(QStringLiteral("optEdit"), 5); return true;
            case 'S': m.run(QStringLiteral("optFile"), 2); return true;
            case 'Q': m.run(QStringLiteral("optFile"), 5); return true;
            case 'R': m.run(QStringLiteral("optEdit"), 11); return true;
            case 'A': m.run(QStringLiteral("optColor"), 0); return true;
            case 'B': m.run(QStringLiteral("optColor"), 5); return true;
            case 'N': m.run(QStringLiteral("optColor"), 6); return true;
            case 'E': m.run(QStringLiteral("optRemoveNoise"), -1); return true;
            default: break;
            }
        }
        switch (KeyCode) {
        case 'W': m.run(QStringLiteral("optView"), 0); return true;
        case 'X': m.run(QStringLiteral("optView"), 1); return true;
        case 'S': m.run(QStringLiteral("optView"), 2); return true;
        case 'D': m.run(QStringLiteral("optView"), 5); return true;
        case 'A': m.run(QStringLiteral("optView"), 6); return true;
        case 113: m.run(QStringLiteral("optView"), 11); return true; // F2
        // Returning false leaves the key to the caller.
        default: return false;
        }
    } catch (const forms::Error &e) {
        // The key is reported as handled even though its command failed.
        forms::MsgBox(e.description());
        return true;
    }
}
