#pragma once
#include <QDialog>
#include <QRect>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollBar;
class cDIB;
class EditorHost;

// Prints the editor's picture on one page through the program-wide printer:
// printer, quality, orientation, copies, centred and fitted. Where no
// printer is installed the page becomes a PDF file. Modal; the logic runs
// without exec().
class fPrint : public QDialog {
    Q_OBJECT
public:
    explicit fPrint(EditorHost &main, QWidget *parent = nullptr);
    ~fPrint() override;

    void Load();
    void cmdOK_Click();
    // Prints DIB on one page (orientation 1 portrait, 2 landscape); true
    // when every step worked.
    bool rxPrintDIB(cDIB &DIB, int orientation, bool centre, bool fit);
    // Where DIB goes on a printable area of pageW x pageH device pixels.
    static QRect rxLayout(const cDIB &DIB, int pageW, int pageH, bool centre, bool fit);

    QComboBox *cbPrinters, *cbQuality, *cbOrientation;
    QLineEdit *txtCopies;
    QScrollBar *sbCopies;
    QCheckBox *chkCenter, *chkFitMode;
    QPushButton *cmdOK, *cmdCancel;

private:
    EditorHost &main_;
};
