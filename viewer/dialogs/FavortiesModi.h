#pragma once
#include "viewer/dialogs/ViewerDialog.h"

class QFrame;
class QLabel;
class QTreeWidget;
class chameleonButton;

// True: the modify dialog lists the editors (kind 2); False: the favourite
// pictures (kind 1). Set by the main window before it shows FavortiesModi.
inline bool EditorsMode = false;

// "Config Favorites Shortcut": lists the favourites or the editors and
// deletes the entry the user selects.
class FavortiesModi : public ViewerDialog {
    Q_OBJECT
public:
    FavortiesModi();

    QLabel *Image1 = nullptr, *Label1 = nullptr;
    QFrame *Shape1 = nullptr;
    QTreeWidget *lstdata = nullptr;
    chameleonButton *chameleonButton1 = nullptr; // "&Delete..."
    chameleonButton *C4 = nullptr;               // "&Cancel"
    chameleonButton *C3 = nullptr;               // "&Help"

    // 1 favourite pictures, 2 editors (from EditorsMode at load).
    int kind() const { return kind_; }
    void ListEntries(int kind);
    void chameleonButton1_MouseUp();

protected:
    void buildControls(QWidget *body) override;
    void ApplyLanguage() override;
    void Form_Load() override;

private:
    int kind_ = 1;
};
