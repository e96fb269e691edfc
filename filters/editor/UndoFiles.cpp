/*
 * Keeps a numbered ring of snapshot files for one editor window. save() writes through the
 * caller's Writer at slot UndoPos and then advances; undo() and redo() load through a Loader and
 * move UndoPos only when the load worked. When the ring is full, shift() renames every file down
 * one slot, so UndoPos stays at 25. ShownKept, FirstAt and ShownIsFirst track whether the shown
 * picture has a file and whether it is the opened one.
 */
#include "filters/editor/UndoFiles.h"

#include "platform/forms/Error.h"
#include "platform/paths/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <unistd.h>
#include <utility>

QString UndoFiles::defaultTempPath()
{
    // The names are tried in this order; the first non-empty one wins, cleaned of redundant
    // separators and dot segments.
    for (const char *name : {"TMP", "TEMP", "tmp", "temp"}) {
        const QString v = qEnvironmentVariable(name);
        if (!v.isEmpty())
            return QDir::cleanPath(v);
    }
    return paths::tempFolder();
}

int32_t UndoFiles::newSessionID()
{
    // The process id (at most 22 bits on Linux) and a window counter.
    static std::atomic<int32_t> counter{0};
    const int64_t pid = QCoreApplication::applicationPid();
    // The pid is reduced mod 2^22, so the result is at most (2^22 - 1) * 256 + 255, which is below
    // 2^30. For example, pid 1234 and counter 0 give 315904, and removeLeftovers gets 1234 back by
    // dividing by 256. A counter past 255 wraps to 0.
    return static_cast<int32_t>((pid % (int64_t(1) << 22)) * 256 + (counter++ % 256));
}

int UndoFiles::removeLeftovers(const QString &folder)
{
    // The session number holds the process id above its low 8 bits.
    static const QRegularExpression snapshot(QStringLiteral("^b(\\d{1,10})_\\d{3}\\.dat$"));
    const QDir dir(folder);
    int removed = 0;
    for (const QFileInfo &f : dir.entryInfoList({QStringLiteral("b*_*.dat")}, QDir::Files)) {
        const QRegularExpressionMatch m = snapshot.match(f.fileName());
        if (!m.hasMatch() || f.ownerId() != getuid())
            continue;
        bool ok = false;
        const qint64 id = m.captured(1).toLongLong(&ok);
        // A value above INT32_MAX cannot come from newSessionID.
        if (!ok || id > INT32_MAX)
            continue;
        const pid_t pid = pid_t(id / 256);
        // kill with signal 0 only tests whether the process exists; EPERM means it exists under
        // another user. A pid now held by any other process also counts as running, and its files
        // stay.
        const bool running = pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
        if (!running && QFile::remove(f.filePath()))
            ++removed;
    }
    return removed;
}

QString UndoFiles::fileName(int n) const
{
    // With SessionID 315904 and n 7 this gives <TempPath>/b315904_007.dat.
    return TempPath + QStringLiteral("/b%1_%2.dat").arg(SessionID).arg(n, 3, 10, QChar(u'0'));
}

bool UndoFiles::save(const Writer &write)
{
    // The redo tail goes whether or not this picture can be kept; going
    // first, it also makes room for the snapshot.
    for (int32_t n = UndoPos; n <= UndoMax; ++n)
        QFile::remove(fileName(n));
    UndoMax = UndoPos;
    // Only the first picture saved since clear() is the opened one.
    ShownIsFirst = !std::exchange(Started, true);
    bool written = false;
    LastError.clear();
    if (TempPath.isEmpty()) {
        LastError = QStringLiteral("no temporary folder");
    } else {
        try {
            written = write(fileName(UndoPos));
        } catch (const forms::Error &e) {
            LastError = e.description();
        } catch (const std::exception &e) {
            LastError = QString::fromLocal8Bit(e.what());
        } catch (...) {
        }
    }
    // Any failure, a thrown error included, removes a partial file and marks the shown picture as
    // not kept. A throw other than forms::Error or std::exception gets the generic message.
    if (!written) {
        if (LastError.isEmpty())
            LastError = QStringLiteral("the file could not be written");
        QFile::remove(fileName(UndoPos));
        ShownKept = false;
        return false;
    }
    ShownKept = true;
    if (ShownIsFirst)
        FirstAt = UndoPos;
    // At 25 the write went to slot 25, one past the ring; shift() moves it to slot 24, so the
    // shown picture is still UndoPos - 1.
    if (UndoPos >= kMaxSnapshots) {
        shift();
    } else {
        ++UndoPos;
        UndoMax = UndoPos;
    }
    return true;
}

void UndoFiles::shift()
{
    QFile::remove(fileName(0));
    for (int i = 1; i <= kMaxSnapshots; ++i)
        QFile::rename(fileName(i), fileName(i - 1));
    // A first picture in slot 0 drops to -1, and after that undo can never make changed() false
    // again.
    if (FirstAt >= 0)
        --FirstAt;
}

bool UndoFiles::undo(const Loader &load)
{
    if (!canUndo())
        return false;
    // A shown picture that is not kept steps back to the last one that is.
    const int32_t back = ShownKept ? UndoPos - 2 : UndoPos - 1;
    bool ok = false;
    try {
        ok = load(fileName(back));
    } catch (...) {
        ok = false;
    }
    if (!ok)
        return false;
    // When the shown picture was not kept, UndoPos already sits one past the loaded slot and stays
    // there.
    if (ShownKept)
        UndoPos = std::max(0, UndoPos - 1);
    ShownKept = true;
    ShownIsFirst = back == FirstAt;
    return true;
}

bool UndoFiles::redo(const Loader &load)
{
    if (UndoPos >= UndoMax)
        return false;
    bool ok = false;
    try {
        // UndoPos is the slot after the shown one, that is, the next picture.
        ok = load(fileName(UndoPos));
    } catch (...) {
        ok = false;
    }
    if (!ok)
        return false;
    ShownIsFirst = UndoPos == FirstAt;
    ++UndoPos;
    if (UndoMax < UndoPos)
        UndoMax = UndoPos;
    return true;
}

void UndoFiles::clear()
{
    if (!TempPath.isEmpty()) {
        // The glob finds candidate names, and the regex keeps only the three-digit slots of this
        // exact session.
        const QRegularExpression own(QStringLiteral("^b%1_\\d{3}\\.dat$").arg(SessionID));
        QDir dir(TempPath);
        const QStringList names = dir.entryList({QStringLiteral("b%1_*.dat").arg(SessionID)}, QDir::Files);
        for (const QString &n : names)
            if (own.match(n).hasMatch())
                QFile::remove(dir.filePath(n));
    }
    UndoPos = 0;
    UndoMax = 0;
    ShownKept = true;
    Started = false;
    FirstAt = -1;
    ShownIsFirst = true;
}
