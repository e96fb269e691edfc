#include "PathText.h"

namespace shell {

QString FileNameOfPath(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString FolderOfPath(const QString &path)
{
    return path.left(path.lastIndexOf(u'/') + 1);
}

} // namespace shell
