#include "quickview/Startup.h"

#include "quickview/Form1.h"
#include "quickview/PicturePreload.h"
#include "platform/codecs/PictureLimits.h"
#include "platform/forms/DisplayCheck.h"
#include "platform/forms/Termination.h"

#include <QApplication>
#include <QStringList>

namespace tarvo {

int runProgram(int argc, char **argv, const std::function<void(Form1 &)> &created)
{
    // The decodes under way give up as a termination signal arrives, and
    // none starts after it: the load's wait returns before the close.
    forms::catchTermination(codecs::giveUpDecodes);
    forms::requireDisplay("Tarvo");
    // The arguments as they are before the application object takes its own
    // options out; when those differ, the window loads its file itself.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QString early = Form1::CommandLine(args);
    // Media files are played, not decoded.
    PicturePreload preload(Form1::isMediaFile(early) ? QString() : early);

    QApplication app(argc, argv);
    forms::displayReached();
    QApplication::setApplicationName(QStringLiteral("Tarvo"));
    QApplication::setQuitOnLastWindowClosed(false);

    Form1 form;
    form.setPreload(&preload);
    if (created)
        created(form);
    QObject::connect(&form, &Form1::Unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // The window closes as soon as the load's loop has returned.
    forms::installTerminationHandler([&form] { form.close(); });
    if (!form.Form_Load(Form1::CommandLine(QApplication::arguments().mid(1))))
        return 0;
    return QApplication::exec();
}

} // namespace tarvo
