/*
 * Wraps the responder's folder chooser and keeps one start folder, gStart, for the run. It uses a
 * given folder first, then the last choice, then the program folder.
 */
#include "filters/editor/mBrowseFolder.h"
#include "filters/editor/mINI.h"

#include "platform/forms/Responder.h"

namespace mBrowseFolder {
namespace {
QString gStart;
}

QString BrowseForFolder(QWidget *Owner, const QString &Title, const QString &StartFolder)
{
    if (StartFolder.size() > 1)
        gStart = StartFolder;
    else if (gStart.size() < 2)
        gStart = mINI::AppFolder();
    const QString chosen = forms::responder().chooseFolder(Title, gStart);
    // A cancel leaves the previous start in place.
    if (!chosen.isEmpty())
        gStart = chosen;
    return chosen;
}

QString startFolder()
{
    return gStart;
}

void resetStartFolder()
{
    gStart.clear();
}

} // namespace mBrowseFolder
