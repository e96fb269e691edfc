/*
 * Lists a folder's readable plain files whose extension is wanted, stamping each with device,
 * inode, size and nanosecond modification time. Names and stamps are gathered in directory order,
 * then put into list order together by sorting an index permutation, so each stamp stays beside
 * its name. ListsBefore supplies that order.
 */
#include "platform/shell/FolderListing.h"
#include "platform/shell/PathText.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

FolderListing ListFolder(const QString &folder, const QSet<QString> &extensions)
{
    FolderListing listing{folder, extensions, {}, {}};
    QStringList names;
    QVector<FileStamp> stamps;
    // A folder given with or without its trailing slash yields the same paths: "/a" and "/a/" both
    // give "/a/x.png".
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    const bool any = extensions.contains(QStringLiteral("*"));
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Unsorted)) {
        // GetExtension lower-cases, so "PIC.PNG" matches a stored "png".
        if (!any && !extensions.contains(GetExtension(name)))
            continue;
        const QByteArray path = QFile::encodeName(prefix + name);
        struct stat st{};
        // stat follows links, so a link to a plain file is listed, while folders and dangling
        // links are skipped.
        if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // The access call is made only when some read bit is clear (mode 0600, say); otherwise the
        // file is taken as readable.
        if ((st.st_mode & 0444) != 0444 && ::access(path.constData(), R_OK) != 0)
            continue;
        names.append(name);
        stamps.append(FileStamp{qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size),
                                qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec});
    }
    std::vector<qsizetype> order(size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    // Sorting indices rather than names keeps names[i] and stamps[i] describing the same file.
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return ListsBefore(names.at(a), names.at(b)); });
    listing.names.reserve(names.size());
    listing.stamps.reserve(names.size());
    for (const qsizetype i : order) {
        listing.names.append(names.at(i));
        listing.stamps.append(stamps.at(i));
    }
    return listing;
}

bool ListsBefore(const QString &a, const QString &b)
{
    const int byName = QString::compare(a, b, Qt::CaseInsensitive);
    // Names equal without case fall back to code order: "P.png" against "p.png" compares 'P'
    // (0x50) with 'p' (0x70), so "P.png" comes first.
    return byName != 0 ? byName < 0 : a < b;
}

} // namespace shell
