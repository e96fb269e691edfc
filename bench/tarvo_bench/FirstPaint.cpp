// Tarvo's start with one file, through the program's own start path, ended
// at once when the picture pane has been painted with the picture. With
// --nothing it is a Qt program that only starts and ends.
#include "quickview/Form1.h"
#include "quickview/Startup.h"
#include "controls/qrxPicViewer.h"

#include <QApplication>
#include <QEvent>
#include <cstdlib>
#include <cstring>

namespace {

class FirstPaint : public QObject {
public:
    const qrxPicViewer *pane = nullptr;
    bool eventFilter(QObject *, QEvent *e) override
    {
        // The window may be painted before its picture has come.
        if (e->type() == QEvent::Paint && pane->PictureExists())
            QMetaObject::invokeMethod(qApp, [] { std::_Exit(0); }, Qt::QueuedConnection);
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--nothing") == 0) {
        QApplication app(argc, argv);
        std::_Exit(0);
    }
    FirstPaint watch;
    return tarvo::runProgram(argc, argv, [&watch](tarvo::Form1 &form) {
        watch.pane = form.qrxPicViewer1;
        if (QWidget *surface = form.qrxPicViewer1->findChild<QWidget *>(QStringLiteral("iDst")))
            surface->installEventFilter(&watch);
    });
}
