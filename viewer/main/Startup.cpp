#include "viewer/main/Startup.h"
#include "viewer/main/FolderTree.h"
#include "viewer/main/Form1.h"
#include "viewer/thumbnails/ThumbLoader.h"
#include "platform/forms/Events.h"
#include "platform/forms/Responder.h"
#include "platform/forms/Termination.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

bool BrowseToggleHides = true;
bool FirstActivation = false;
QString CurrentFilePath;

namespace {
QPointer<Form1> theForm;
} // namespace

Form1 *mainForm()
{
    return theForm.data();
}

int Main()
{
    forms::setAppTitle(QStringLiteral("Vistrel"));
    QApplication::setQuitOnLastWindowClosed(false);

    forms::setHourglass(true);
    auto *form = new Form1;
    theForm = form;
    QObject::connect(form, &Form1::Unloaded, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    // A termination request closes the window as its close box would, at any
    // time: a signal caught earlier is taken up by the first events the start
    // lets run (a box it raises included), and the window closes once the
    // event loop runs.
    forms::installTerminationHandler([] {
        // The strip's readers stop (their decodes gave up as the signal
        // came): the close has the processors.
        thumbs::ThumbLoader::stopReaders(0);
        if (theForm)
            theForm->close();
    });
    if (!form->Show()) {
        delete form;
        return 0;
    }
    form->SetLoad();
    // The folder tree chooses the start folder, and the strip builds for
    // it, once the window answers; not for a window a termination request
    // has closed meanwhile.
    QTimer::singleShot(0, form, [form] {
        if (!form->isUnloaded())
            InitFolderTree(*form);
    });

    const int rc = QApplication::exec();
    delete form;
    return rc;
}
