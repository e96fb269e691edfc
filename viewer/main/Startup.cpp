#include "viewer/main/Startup.h"
#include "viewer/main/FolderTree.h"
#include "viewer/main/Form1.h"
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
bool running = false;
bool closeRequested = false;
} // namespace

Form1 *mainForm()
{
    return theForm.data();
}

int Main()
{
    forms::setAppTitle(QStringLiteral("Vistrel"));
    QApplication::setQuitOnLastWindowClosed(false);
    // A termination request before the window is up closes it as soon as it is.
    forms::installTerminationHandler([] {
        if (running && theForm)
            theForm->close();
        else
            closeRequested = true;
    });

    forms::setHourglass(true);
    auto *form = new Form1;
    theForm = form;
    QObject::connect(form, &Form1::Unloaded, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!form->Show()) {
        delete form;
        return 0;
    }
    form->SetLoad();
    // The folder tree chooses the start folder, and the strip builds for
    // it, once the window answers.
    QTimer::singleShot(0, form, [form] { InitFolderTree(*form); });

    running = true;
    if (closeRequested)
        QTimer::singleShot(0, form, [form] { form->close(); });
    const int rc = QApplication::exec();
    running = false;
    delete form;
    return rc;
}
