#pragma once
#include <QIcon>
#include <QWidget>

class QPushButton;

namespace tarvo {

// The hidden window whose icon sits in the notification area. It is never
// shown; its one button unloads it.
class Form2 : public QWidget {
    Q_OBJECT

public:
    explicit Form2(QWidget *parent = nullptr);
    QPushButton *Command1;

    // The quick viewer's icon: a framed landscape, drawn here.
    static QIcon programIcon();
};

} // namespace tarvo
