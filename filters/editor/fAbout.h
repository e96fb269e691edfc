#pragma once
#include <QDialog>

class QLabel;

// The editor's about box: its name and version line and acknowledgements.
class fAbout : public QDialog {
    Q_OBJECT
public:
    explicit fAbout(QWidget *parent = nullptr);
    QLabel *lblApp, *lblCredits;
};
