#pragma once
#include "viewer/dialogs/ViewerDialog.h"

#include <QUrl>

class QLabel;
class QLineEdit;
class chameleonButton;

// The web picture search dialog: opens a picture search for the typed
// words in the user's browser.
class FrmFind : public ViewerDialog {
    Q_OBJECT
public:
    FrmFind();

    QLineEdit *Text1 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Image1 = nullptr, *Image2 = nullptr, *Image4 = nullptr;
    chameleonButton *cmdOK = nullptr, *cmdCancel = nullptr, *Helpbutton = nullptr;

    // The search host used when the settings name none (or an unusable one).
    static const QString kDefaultHost;
    // https://<host>/images?q=<words>&hl=en, the words one encoded value.
    static QUrl searchAddress(const QString &words);
    void cmdOK_MouseUp();

protected:
    void buildControls(QWidget *body) override;
};
