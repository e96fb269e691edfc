#pragma once

class Form1;

// Switches the commands that need an open file on or off together: items of
// the File, Edit, Tools and Favorites menus and of the picture pane's popup,
// and the stepping, slide, favourites and interval buttons of the toolbar.
class CommandStates {
public:
    explicit CommandStates(Form1 &form) : form_(form) {}

    // True after a file was opened, False while none is.
    void UpdateCommandStates(bool flag);

    // One row of the list: a menu item (group and index) or, with a null
    // group, toolbar button Index.
    struct Row {
        const char *group;
        int index;
    };
    static const Row kRows[];
    static const int kRowCount;

private:
    Form1 &form_;
};
