#include "platform/profile/ProfileFile.h"

#include "platform/paths/SafeFile.h"
#include "platform/paths/FolderLock.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace profile {
namespace {

struct Line {
    QByteArray text;   // without its line end
    QByteArray ending; // "\n", "\r\n" or empty for a last line without one
};

const QByteArray kBom("\xEF\xBB\xBF");

// The file's lines; a byte-order mark before the first is set aside.
QList<Line> splitLines(const QByteArray &data, bool *bom = nullptr)
{
    QList<Line> lines;
    const bool hasBom = data.startsWith(kBom);
    if (bom)
        *bom = hasBom;
    qsizetype start = hasBom ? kBom.size() : 0;
    while (start < data.size()) {
        qsizetype nl = data.indexOf('\n', start);
        if (nl < 0) {
            lines.append({data.mid(start), QByteArray()});
            break;
        }
        qsizetype end = nl;
        QByteArray ending("\n");
        if (end > start && data[end - 1] == '\r') {
            --end;
            ending = "\r\n";
        }
        lines.append({data.mid(start, end - start), ending});
        start = nl + 1;
    }
    return lines;
}

QString decode(const QByteArray &b)
{
    return QString::fromUtf8(b);
}

// "[name]" -> name; otherwise nullopt.
std::optional<QString> sectionName(const QByteArray &line)
{
    const QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return std::nullopt;
    qsizetype close = t.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return decode(t.mid(1, close - 1)).trimmed();
}

// "key = value" -> key; lines without "=" have no key.
std::optional<QString> keyName(const QByteArray &line)
{
    qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    return decode(line.left(eq)).trimmed();
}

QString valueOf(const QByteArray &line)
{
    QString v = decode(line.mid(line.indexOf('=') + 1)).trimmed();
    // A value in matching quotes reads without them.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index range of a section's lines: header index, and one past its last line.
struct SectionSpan { qsizetype header = -1; qsizetype end = -1; };

SectionSpan findSection(const QList<Line> &lines, const QString &section)
{
    SectionSpan s;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        auto name = sectionName(lines[i].text);
        if (!name)
            continue;
        if (s.header >= 0) {
            s.end = i;
            return s;
        }
        if (same(*name, section))
            s.header = i;
    }
    if (s.header >= 0)
        s.end = lines.size();
    return s;
}

// Far above any real settings file: a bigger one is not read.
constexpr qint64 kMaxFileSize = qint64(4) << 20;

struct Contents {
    bool exists = false;
    QByteArray bytes;
    QString refusal; // why a file that is there is not read
};

// Reads a regular file (or one a link leads to) of at most kMaxFileSize
// bytes. Anything else is refused unread; the file is opened without
// blocking, so one that turned into a FIFO or a device answers at once.
Contents readAll(const QString &fileName)
{
    Contents c;
    const QByteArray name = QFile::encodeName(fileName);
    struct stat st {};
    const bool known = ::stat(name.constData(), &st) == 0;
    if (!known && (errno == ENOENT || errno == ENOTDIR))
        return c; // missing, or a link to nothing
    c.exists = true;
    const QString notRegular = QStringLiteral("is not a regular file");
    if (known && !S_ISREG(st.st_mode)) {
        c.refusal = notRegular; // not even opened
        return c;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        c.refusal = QStringLiteral("cannot be read: ") + qt_error_string(errno);
        return c;
    }
    const QString tooLarge = QStringLiteral("is larger than %1 MB").arg(kMaxFileSize >> 20);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        c.refusal = notRegular;
    } else if (st.st_size > kMaxFileSize) {
        c.refusal = tooLarge;
    } else {
        // Reading goes one byte past the limit to see a file that grew.
        c.bytes.resize(qsizetype(st.st_size) + 1);
        qsizetype got = 0;
        for (;;) {
            if (got == c.bytes.size()) {
                if (got > kMaxFileSize)
                    break;
                c.bytes.resize(std::min<qsizetype>(got * 2, kMaxFileSize + 1));
            }
            const ssize_t n = ::read(fd, c.bytes.data() + got, size_t(c.bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                c.refusal = QStringLiteral("cannot be read: ") + qt_error_string(errno);
            if (n <= 0)
                break;
            got += n;
        }
        c.bytes.truncate(got);
        if (got > kMaxFileSize)
            c.refusal = tooLarge;
    }
    ::close(fd);
    if (!c.refusal.isEmpty())
        c.bytes.clear();
    return c;
}

} // namespace

QString GetPrivateProfileString(const QString &section, const QString &key, const QString &defaultValue,
                                int bufferSize, const QString &fileName)
{
    QString result = defaultValue;
    const QList<Line> lines = splitLines(readAll(fileName).bytes);
    const SectionSpan s = findSection(lines, section);
    if (s.header >= 0) {
        for (qsizetype i = s.header + 1; i < s.end; ++i) {
            auto k = keyName(lines[i].text);
            if (k && same(*k, key)) {
                result = valueOf(lines[i].text);
                break;
            }
        }
    }
    const int room = bufferSize > 0 ? bufferSize - 1 : 0;
    if (result.size() > room)
        result.truncate(room);
    return result;
}

int GetPrivateProfileInt(const QString &section, const QString &key, int defaultValue, const QString &fileName)
{
    const QString marker = QStringLiteral("\x01missing");
    const QString v = GetPrivateProfileString(section, key, marker, 4096, fileName);
    if (v == marker)
        return defaultValue;
    qsizetype i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == u'-' || v[i] == u'+'))
        negative = v[i++] == u'-';
    long long n = 0;
    while (i < v.size() && v[i].isDigit() && v[i].unicode() < 128) {
        n = n * 10 + (v[i].unicode() - '0');
        if (n > 0x7FFFFFFFLL)
            n = 0x7FFFFFFFLL;
        ++i;
    }
    return static_cast<int>(negative ? -n : n);
}

bool WritePrivateProfileString(const QString &section, const QString &key, const std::optional<QString> &value,
                               const QString &fileName)
{
    // Text that would end its line or its key would add entries of its own.
    auto breaksLine = [](const QString &t) { return t.contains(u'\n') || t.contains(u'\r'); };
    if (breaksLine(section) || breaksLine(key) || key.contains(u'=') || (value && breaksLine(*value)))
        return false;

    paths::FolderLock lock(QFileInfo(fileName).absolutePath());
    const Contents old = readAll(fileName);
    // A file that is there but is not read would be replaced by one key; a
    // FIFO or a device is never written to.
    if (!old.refusal.isEmpty())
        return false;
    if (!old.exists && !value)
        return true;
    bool bom = false;
    QList<Line> lines = splitLines(old.bytes, &bom);

    // New lines take the file's own line end.
    QByteArray eol("\n");
    for (const Line &l : lines)
        if (!l.ending.isEmpty()) {
            eol = l.ending;
            break;
        }

    const QByteArray newLine = value ? (key.toUtf8() + '=' + value->toUtf8()) : QByteArray();
    SectionSpan s = findSection(lines, section);
    if (s.header < 0) {
        if (!value)
            return true;
        if (!lines.isEmpty() && lines.last().ending.isEmpty())
            lines.last().ending = eol;
        lines.append({'[' + section.toUtf8() + ']', eol});
        lines.append({newLine, eol});
    } else {
        qsizetype found = -1;
        qsizetype lastEntry = s.header;
        for (qsizetype i = s.header + 1; i < s.end; ++i) {
            if (!lines[i].text.trimmed().isEmpty())
                lastEntry = i;
            auto k = keyName(lines[i].text);
            if (k && same(*k, key)) {
                found = i;
                break;
            }
        }
        if (found >= 0) {
            if (!value) {
                lines.removeAt(found);
            } else {
                // Keep the key's stored spelling.
                const QByteArray &old = lines[found].text;
                const QByteArray storedKey = old.left(old.indexOf('=')).trimmed();
                lines[found].text = storedKey + '=' + value->toUtf8();
            }
        } else if (value) {
            if (lines[lastEntry].ending.isEmpty())
                lines[lastEntry].ending = eol;
            lines.insert(lastEntry + 1, {newLine, eol});
        } else {
            return true;
        }
    }

    QByteArray out = bom ? kBom : QByteArray();
    for (const Line &l : lines)
        out += l.text + l.ending;

    SafeFile f(fileName);
    return f.open() && f.write(out) && f.commit();
}

QString unreadableReason(const QString &fileName)
{
    return readAll(fileName).refusal;
}

} // namespace profile
