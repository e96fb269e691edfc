/*
 * Answers icons and type names for file entries from what QFileInfo says about their kind and
 * name. Three icons are taken once from the application style.
 */
#include "platform/forms/NameIconProvider.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>

namespace forms {

NameIconProvider::NameIconProvider()
{
    // Without an application style the three icons stay null.
    if (QStyle *style = QApplication::style()) {
        folder_ = style->standardIcon(QStyle::SP_DirIcon);
        file_ = style->standardIcon(QStyle::SP_FileIcon);
        drive_ = style->standardIcon(QStyle::SP_DriveHDIcon);
    }
}

QIcon NameIconProvider::icon(IconType type) const
{
    switch (type) {
    case Folder: return folder_;
    case Drive:
    // Computer entries share the drive icon.
    case Computer: return drive_;
    default: return file_;
    }
}

QIcon NameIconProvider::icon(const QFileInfo &info) const
{
    if (info.isRoot())
        return drive_;
    return info.isDir() ? folder_ : file_;
}

QString NameIconProvider::type(const QFileInfo &info) const
{
    if (info.isRoot())
        return QStringLiteral("Drive");
    if (info.isDir())
        return QStringLiteral("Folder");
    const QString suffix = info.suffix();
    // "photo.jpg" gives "JPG File"; a name without a suffix gives "File".
    return suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File");
}

} // namespace forms
