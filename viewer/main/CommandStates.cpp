/*
 * Switches a fixed table of commands on or off together, visiting the rows in table order. A row
 * is a menu item found by group and index, or a toolbar button when its group is null.
 * UpdateCommandStates sets every row to one state; ShownFileGone turns off only the rows not
 * marked as stepping.
 */
#include "viewer/main/CommandStates.h"
#include "viewer/main/Form1.h"
#include "viewer/main/MainMenus.h"
#include "viewer/main/MainToolbar.h"
#include "controls/chameleonButton.h"

#include <QAction>

// In the order they are switched. The Image menu's row names an item the
// menu does not have; it is passed over like any missing row.
const CommandStates::Row CommandStates::kRows[] = {
    {"CmdRight", 13},      {"CmdRight", 12},      {"CmdRight", 15},  {"optFile", 8},    {"CmdRight", 0, true},
    {"CmdRight", 1, true}, {"optEdit", 5},        {"optEdit", 0},    {"optEdit", 2},    {"optEdit", 4},
    {"optEdit", 8},        {"optEdit", 7},        {"optEdit", 10},   {"optImage", 7},   {"optTools", 0, true},
    {"optTools", 1, true}, {"OptFav", 0},         {nullptr, 5, true}, {nullptr, 6, true}, {nullptr, 7, true},
    {nullptr, 8},          {nullptr, 10, true},   {nullptr, 11, true},
};
const int CommandStates::kRowCount = sizeof(kRows) / sizeof(kRows[0]);

void CommandStates::set(const Row &r, bool on)
{
    if (r.group) {
        // A null result, meaning the menu has no such item, skips the row.
        if (QAction *a = form_.Menus->item(QString::fromLatin1(r.group), r.index))
            a->setEnabled(on);
    } else if (r.index < form_.Toolbar->Tbmenu.size()) {
        form_.Toolbar->Tbmenu[r.index]->setEnabled(on);
    }
}

void CommandStates::UpdateCommandStates(bool flag)
{
    for (const Row &r : kRows)
        set(r, flag);
}

void CommandStates::ShownFileGone()
{
    for (const Row &r : kRows)
        if (!r.stepping)
            set(r, false);
}
