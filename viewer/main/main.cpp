#include "viewer/main/Startup.h"
#include "viewer/thumbnails/ThumbLoader.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/codecs/DecodeFolder.h"
#include "platform/codecs/PictureLimits.h"
#include "platform/forms/DisplayCheck.h"
#include "platform/forms/Termination.h"

#include <QApplication>
#include <cstdio>
#include <unistd.h>

namespace {
// How long the strip's readers may take to give up their files once the
// window has closed.
constexpr int kReadersStopMs = 250;
} // namespace

int main(int argc, char **argv)
{
    // A logout may ask the viewer to end while it is still starting. The
    // decodes under way give up as the signal arrives, and none starts after
    // it: the strip's readers stop before the window gets to its close.
    forms::catchTermination(codecs::giveUpDecodes);
    forms::requireDisplay("Vistrel");
    QApplication app(argc, argv);
    forms::displayReached();
    QApplication::setApplicationName(QStringLiteral("Vistrel"));
    const int rc = Main();
    // Settings are written and the window is gone. A reader still in a decode
    // it cannot leave early would read what the exit destroys, and hold the
    // exit: the process ends here, without the exit's destructors, after what
    // they would have done: the clipboard's saved copy written whole, the
    // decode folder removed (the decoding processes end with it).
    if (!thumbs::ThumbLoader::stopReaders(kReadersStopMs)) {
        clipboard::flushPersisted();
        codecs::removeDecodeFolder();
        std::fflush(nullptr);
        ::_exit(rc);
    }
    return rc;
}
