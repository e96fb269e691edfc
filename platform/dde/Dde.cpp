#include "platform/dde/Dde.h"
#include "platform/paths/FolderLock.h"
#include "platform/paths/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace dde {
namespace {

const QByteArray kMagic = QByteArrayLiteral("DDX1");
constexpr char kAccepted = 'A';
constexpr char kRefused = 'R';
// A client that has not sent its whole command by then is dropped.
constexpr int kReadLimitMs = 5000;
// Event-loop rounds a run waits at most for clients still being taken.
constexpr int kMaxRounds = 1000;

// This user's folder under parent, made on first use; empty when the name is
// taken by something that does not pass the checks.
QString ownFolder(const QString &parent)
{
    if (parent.isEmpty())
        return {};
    const QString path = parent + QStringLiteral("/vistrel-%1").arg(::geteuid());
    const QByteArray native = QFile::encodeName(path);
    // Made here, it is ours: the mode is set past the umask.
    if (::mkdir(native.constData(), 0700) == 0)
        ::chmod(native.constData(), 0700);
    return isPrivateFolder(path) ? path : QString();
}

QString canonicalProgramFolder()
{
    const QString prog = paths::programFolder();
    const QString canon = QFileInfo(prog).canonicalFilePath();
    return canon.isEmpty() ? QDir::cleanPath(prog) : canon;
}

// True when the client at the other end has closed or dropped the
// connection, whether the socket has seen it yet or not (what the client
// sent may still wait to be read).
bool peerHasGone(const QLocalSocket &s)
{
    if (s.state() != QLocalSocket::ConnectedState || s.socketDescriptor() < 0)
        return true;
    pollfd p{static_cast<int>(s.socketDescriptor()), POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
}

// The peer of a connected local socket runs as this user.
bool peerIsSameUser(qintptr fd)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::geteuid();
}

} // namespace

bool isPrivateFolder(const QString &path)
{
    struct stat st {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}

QString socketFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime;
    const QString own = ownFolder(paths::tempFolder());
    if (!own.isEmpty())
        return own;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QDir().mkpath(cache);
    return ownFolder(cache);
}

QString serverName(const QString &application, const QString &topic)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(application.toLower().toUtf8());
    h.addData(QByteArrayView("|"));
    h.addData(topic.toLower().toUtf8());
    h.addData(QByteArrayView("|"));
    h.addData(canonicalProgramFolder().toUtf8());
    const QString digest = QString::fromLatin1(h.result().toHex().left(20));
    const QString folder = socketFolder();
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/vistrel-dde-%1-%2").arg(::geteuid()).arg(digest);
}

Source::Source(const QString &application, const QString &topic, QObject *parent)
    : QObject(parent), application_(application), topic_(topic)
{
}

Source::~Source()
{
    close();
}

bool Source::isListening() const
{
    return server_ && server_->isListening();
}

bool Source::listen()
{
    if (isListening())
        return true;
    const QString name = serverName(application_, topic_);
    if (name.isEmpty())
        return false;
    // Two instances starting at once decide in turn which one serves.
    paths::FolderLock lock(paths::programFolder());
    if (isRunning(application_, topic_, 500))
        return false;
    // Whatever is left at the name belongs to a process that is gone.
    QLocalServer::removeServer(name);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        delete server;
        return false;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &Source::onConnection);
    return true;
}

void Source::close()
{
    if (!server_)
        return;
    server_->close(); // removes the socket file
    delete server_;
    server_ = nullptr;
    waiting_.clear();
}

void Source::onConnection()
{
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket *s = server_->nextPendingConnection();
        s->setProperty("dde_order", ++connections_);
        if (!peerIsSameUser(s->socketDescriptor())) {
            s->abort();
            s->deleteLater();
            continue;
        }
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s] { onData(s); });
        QPointer<QLocalSocket> guard(s);
        QTimer::singleShot(kReadLimitMs, s, [guard] {
            if (guard && !guard->property("dde_done").toBool())
                guard->abort();
        });
        if (s->bytesAvailable() > 0)
            onData(s);
    }
}

Frame readFrame(const QByteArray &buffer, QString *cmd, qint64 *used)
{
    const qint64 head = kMagic.size() + 4;
    if (buffer.size() < head)
        return Frame::Incomplete;
    if (!buffer.startsWith(kMagic))
        return Frame::Bad;
    const quint32 len = qFromBigEndian<quint32>(buffer.constData() + kMagic.size());
    if (len > static_cast<quint32>(Source::kMaxCommand))
        return Frame::Oversized;
    if (buffer.size() < head + static_cast<qint64>(len))
        return Frame::Incomplete;
    *cmd = QString::fromUtf8(buffer.constData() + head, static_cast<qsizetype>(len));
    *used = head + len;
    return Frame::Complete;
}

void Source::onData(QLocalSocket *s)
{
    if (s->property("dde_done").toBool())
        return;
    QString cmd;
    qint64 used = 0;
    switch (readFrame(s->peek(kMagic.size() + 4 + kMaxCommand), &cmd, &used)) {
    case Frame::Incomplete:
        return;
    case Frame::Bad:
        s->setProperty("dde_done", true);
        s->abort();
        return;
    case Frame::Oversized:
        s->setProperty("dde_done", true);
        s->write(&kRefused, 1);
        s->disconnectFromServer();
        return;
    case Frame::Complete:
        break;
    }
    s->read(used);
    s->setProperty("dde_done", true);
    const quint64 order = s->property("dde_order").toULongLong();
    newest_ = std::max(newest_, order);
    waiting_.push_back({order, cmd, s});
    queueRun();
}

// True while a client waits to be taken at the socket, or a taken one has
// sent what has not been read yet: the event loop takes them one at a time.
bool Source::clientsWaiting() const
{
    auto readable = [](qintptr fd) {
        pollfd p{static_cast<int>(fd), POLLIN, 0};
        return fd >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
    };
    if (!server_)
        return false;
    if (readable(server_->socketDescriptor()))
        return true;
    const QList<QLocalSocket *> clients = server_->findChildren<QLocalSocket *>(Qt::FindDirectChildrenOnly);
    return std::any_of(clients.begin(), clients.end(), [&](const QLocalSocket *s) {
        return !s->property("dde_done").toBool() && s->state() == QLocalSocket::ConnectedState &&
               readable(s->socketDescriptor());
    });
}

void Source::queueRun()
{
    if (queued_)
        return;
    queued_ = true;
    QMetaObject::invokeMethod(this, &Source::runWaiting, Qt::QueuedConnection);
}

// Runs the requests read so far, oldest first. A client still waiting gets
// its answer; one that gave up has its command carried out only while it is
// the newest (a flood of abandoned requests costs one run).
void Source::runWaiting()
{
    queued_ = false;
    if (running_ || waiting_.empty())
        return;
    // Every client already at the socket is heard first, so that the newest
    // request is known (a bounded wait: clients that keep coming are heard
    // in the next run).
    if (clientsWaiting() && ++rounds_ < kMaxRounds) {
        queueRun();
        return;
    }
    rounds_ = 0;
    running_ = true;
    std::vector<Request> batch;
    batch.swap(waiting_);
    std::sort(batch.begin(), batch.end(), [](const Request &a, const Request &b) { return a.order < b.order; });
    QPointer<Source> self(this);
    for (Request &r : batch) {
        // A closed source carries out nothing more.
        if (!server_)
            break;
        const bool gone = !r.client || peerHasGone(*r.client);
        if (gone && r.client)
            r.client->abort();
        if (gone && r.order != newest_)
            continue;
        bool cancel = true;
        emit LinkExecute(r.cmd, &cancel);
        if (!self)
            return;
        if (gone || !r.client)
            continue;
        const char ack = cancel ? kRefused : kAccepted;
        r.client->write(&ack, 1);
        r.client->flush();
        r.client->disconnectFromServer();
    }
    running_ = false;
    // Requests read while one ran.
    if (!waiting_.empty())
        queueRun();
}

ExecResult execute(const QString &application, const QString &topic, const QString &cmd, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket s;
    s.connectToServer(serverName(application, topic));
    if (!s.waitForConnected(static_cast<int>(deadline.remainingTime())))
        return ExecResult::NoSource;
    // A socket of another user at the name is no source of ours: it hears nothing.
    if (!peerIsSameUser(s.socketDescriptor()))
        return ExecResult::NoSource;
    const QByteArray body = cmd.toUtf8();
    // Every source refuses a text this long unread: no need to send it.
    if (body.size() > Source::kMaxCommand)
        return ExecResult::Refused;
    QByteArray msg = kMagic;
    char len[4];
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), len);
    msg.append(len, 4).append(body);
    s.write(msg);
    while (s.bytesToWrite() > 0) {
        if (!s.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
            // A source that answered and closed before taking it all refused it.
            if (s.state() != QLocalSocket::ConnectedState || s.bytesAvailable() > 0)
                break;
            // Not all of it reached the source: it never hears it.
            return ExecResult::NoSource;
        }
    }
    while (s.bytesAvailable() < 1) {
        if (deadline.hasExpired())
            return ExecResult::TimedOut;
        if (!s.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            if (s.bytesAvailable() > 0)
                break;
            // Closed without an answer: the source refused to hear it.
            return s.state() == QLocalSocket::ConnectedState ? ExecResult::TimedOut : ExecResult::Refused;
        }
    }
    char ack = 0;
    s.read(&ack, 1);
    return ack == kAccepted ? ExecResult::Accepted : ExecResult::Refused;
}

bool isRunning(const QString &application, const QString &topic, int timeoutMs)
{
    QLocalSocket s;
    s.connectToServer(serverName(application, topic));
    bool up = s.waitForConnected(timeoutMs);
    if (up) {
        up = peerIsSameUser(s.socketDescriptor());
        s.disconnectFromServer();
    }
    return up;
}

} // namespace dde
