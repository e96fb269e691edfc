#pragma once
#include "viewer/dialogs/ViewerDialog.h"

class QLabel;
class QListWidget;
class chameleonButton;

// "File Associations...": the ten picture types with a tick each. Apply
// takes every ticked type over for the quick viewer and gives every
// unticked one back, telling the desktop after each and recording the ticks
// in the settings file; a type that could not be changed whole is left as
// it was, tick and all, and is named in a message. Every unload writes
// "ass" = "1".
class frmWebRelease : public ViewerDialog {
    Q_OBJECT
public:
    frmWebRelease();

    QLabel *Image1 = nullptr, *Label2 = nullptr;
    QListWidget *lstdata = nullptr;
    chameleonButton *SelectAll = nullptr, *RemoveAll = nullptr, *Ok = nullptr, *Cancel = nullptr, *Help = nullptr;

    // Applies the ticks of lstdata and unloads the dialog.
    void AssMediaFile();
    // Ticks or unticks every entry.
    void tickAll(bool ticked);

protected:
    void buildControls(QWidget *body) override;
    void Form_Load() override;
    void Form_Unload() override;
};
