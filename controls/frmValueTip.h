#pragma once
#include <QWidget>

class QLabel;

// The slider's value tip: a small borderless window beside the thumb while
// it is dragged. One exists at a time; it is made when first needed and
// closed when the drag ends. It never takes the focus.
class frmValueTip : public QWidget {
    Q_OBJECT

public:
    // The open tip, or null.
    static frmValueTip *current();
    // The open tip, made when none is open.
    static frmValueTip *load();
    // Closes the open tip, if any.
    static void unload();

    QLabel *lblTip;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    frmValueTip();
};
