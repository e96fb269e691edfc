#pragma once
#include <QObject>
#include <QString>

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
    TimedOut, // no acknowledgement within the time-out
};

// The socket path serving application|topic for the current program folder.
// Application and topic are matched without regard to case.
QString serverName(const QString &application, const QString &topic);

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
    // to accept. Delivered directly on the interface thread.
    void LinkExecute(const QString &cmd, bool *cancel);

private:
    void onConnection();
    void onData(QLocalSocket *s);

    QString application_, topic_;
    QLocalServer *server_ = nullptr;
};

// Executes cmd on application|topic of the current program folder and waits
// at most timeoutMs in all for the acknowledgement.
ExecResult execute(const QString &application, const QString &topic, const QString &cmd, int timeoutMs);

// True when a source of application|topic answers for this program folder.
bool isRunning(const QString &application, const QString &topic, int timeoutMs = 500);

} // namespace dde
