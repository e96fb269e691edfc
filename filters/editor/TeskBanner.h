#pragma once
#include <QWidget>

class QHBoxLayout;
class QPushButton;

// The banner across the top of the editor's small dialogs ("Picture1"): the
// program's title and slogan, drawn here. Dragging it moves the dialog.
class TeskBanner : public QWidget {
    Q_OBJECT
public:
    explicit TeskBanner(QWidget *parent);
    QSize sizeHint() const override { return {360, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

// The row of a small dialog's two buttons at the right: cmdOK (default) with
// the given caption, and cmdCancel "Cancel".
QHBoxLayout *okCancelRow(QWidget *dialog, const QString &okCaption, QPushButton *&cmdOK, QPushButton *&cmdCancel);
