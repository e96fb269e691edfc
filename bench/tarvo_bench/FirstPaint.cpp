// Tarvo's start with one file, ended at once when the picture pane has been
// painted for the first time. With --nothing it is a Qt program that only
// starts and ends.
#include "quickview/Form1.h"
#include "controls/qrxPicViewer.h"

#include <QApplication>
#include <QEvent>
#include <cstdlib>
#include <cstring>

namespace {

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            QMetaObject::invokeMethod(qApp, [] { std::_Exit(0); }, Qt::QueuedConnection);
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--nothing") == 0)
        std::_Exit(0);
    tarvo::Form1 form;
    FirstPaint watch;
    if (QWidget *surface = form.qrxPicViewer1->findChild<QWidget *>(QStringLiteral("iDst")))
        surface->installEventFilter(&watch);
    if (!form.Form_Load(tarvo::Form1::CommandLine(app.arguments().mid(1))))
        return 1;
    return QApplication::exec();
}
