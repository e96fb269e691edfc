#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QLocalServer;
class QLocalSocket;

// A DDE conversation between two instances of one program: a per-user local
// socket per program, topic and program folder. The client executes one
// text on the source and waits for its acknowledgement.
namespace dde {

enum class ExecResult {
    Accepted, // the source ran the command and accepted it
    Refused,  // the source ran the command and refused it
    NoSource, // nothing serves that topic for this program folder
    TimedOut, // the source has the command but did not answer within the
              // time-out: it carries it out once it can
};

// The socket path serving application|topic for the current program folder.
// Application and topic are matched without regard to case. Empty when this
// user has no folder of their own to keep it in.
QString serverName(const QString &application, const QString &topic);

// The folder the sockets live in: XDG_RUNTIME_DIR, else a folder of this
// user's made under the temporary folder (or, when that name is taken, under
// the cache folder). Each is used only when it is a folder (no link) owned by
// this user with no access for anyone else. Empty when none is.
QString socketFolder();
// True when path is such a folder.
bool isPrivateFolder(const QString &path);

// One execute message as the source reads it: "DDX1", the text's length
// (32 bits, big-endian), the text in UTF-8.
enum class Frame {
    Incomplete, // more bytes are needed
    Bad,        // not a message of ours
    Oversized,  // the text is longer than the source takes
    Complete,   // *cmd holds the text; *used the bytes it took
};
Frame readFrame(const QByteArray &buffer, QString *cmd, qint64 *used);

// The source side of one topic ("Zq1|FormDDE").
class Source : public QObject {
    Q_OBJECT
public:
    Source(const QString &application, const QString &topic, QObject *parent = nullptr);
    ~Source() override;

    // Starts serving. False when a live source of this topic already serves
    // the program folder (another instance) or the socket cannot be made.
    // A socket left behind by a dead process is replaced.
    bool listen();
    // Stops serving (link mode none).
    void close();
    bool isListening() const;
    QString application() const { return application_; }
    QString topic() const { return topic_; }

    // The longest execute text taken; longer ones are refused unread.
    static constexpr int kMaxCommand = 64 * 1024;

signals:
    // A client executes cmd. Leave *cancel true to refuse it, set it false
    // to accept. Delivered on the interface thread from the event loop, one
    // at a time, never from inside the connection's own signals. A client
    // that gave up waiting still has its command carried out unless a newer
    // one has come in since (the answer then goes nowhere).
    void LinkExecute(const QString &cmd, bool *cancel);

private:
    struct Request {
        quint64 order; // the connection's place in the order clients came
        QString cmd;
        QPointer<QLocalSocket> client;
    };

    void onConnection();
    void onData(QLocalSocket *s);
    void runWaiting();
    void queueRun();
    bool clientsWaiting() const;

    QString application_, topic_;
    QLocalServer *server_ = nullptr;
    quint64 connections_ = 0;
    quint64 newest_ = 0; // order of the newest request read
    std::vector<Request> waiting_;
    int rounds_ = 0; // event-loop rounds this run has waited for clients
    bool queued_ = false, running_ = false;
};

// Executes cmd on application|topic of the current program folder and waits
// at most timeoutMs in all for the acknowledgement.
ExecResult execute(const QString &application, const QString &topic, const QString &cmd, int timeoutMs);

// True when a source of application|topic answers for this program folder.
bool isRunning(const QString &application, const QString &topic, int timeoutMs = 500);

} // namespace dde
