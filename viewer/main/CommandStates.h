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
    // The shown file has gone: what works on it goes off; stepping and the
    // slide show, which go on from where it stood, stay as they are.
    void ShownFileGone();

    // One row of the list: a menu item (group and index) or, with a null
    // group, toolbar button Index; stepping rows step through the folder.
    struct Row {
        const char *group;
        int index;
        bool stepping = false;
    };
    static const Row kRows[];
    static const int kRowCount;

private:
    void set(const Row &r, bool on);
    Form1 &form_;
};
