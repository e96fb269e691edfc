/*
 * Shared test helpers: working folders in the build tree or memory, file and picture bytes, child
 * programs run with a ProgramFolder's environment, and a responder that answers dialogs from
 * queues. While a ProgramFolder lives, the process's own environment variables point into it, and
 * environment() builds the same settings for children, which runProgram and RunningProgram start
 * with. ScriptedResponder records each prompt and pops the next queued answer, falling back to a
 * default; ScopedResponder installs one for its own lifetime and clears it afterwards.
 */
#include "tests/support/TestSupport.h"
#include "platform/codecs/GifWriter.h"
#include "platform/codecs/MagickIo.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/clipboard/Clipboard.h"

#include <Magick++.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace testsupport {

QString testFolders(const QString &kind)
{
    // VISTREL_BUILD_DIR is a string literal joined to the rest at compile time: kind "journey"
    // gives <build dir>/journey-folders. mkpath succeeds when the folder already exists.
    const QString dir = QStringLiteral(VISTREL_BUILD_DIR "/%1-folders").arg(kind);
    QDir().mkpath(dir);
    return dir;
}

QString scratchTemplate(const QString &name)
{
    // QTemporaryDir replaces the XXXXXX with its own letters when the folder is made.
    if (QDir(QStringLiteral("/dev/shm")).exists())
        return QStringLiteral("/dev/shm/vistrel-%1-XXXXXX").arg(name);
    return testFolders() + QStringLiteral("/%1-XXXXXX").arg(name);
}

namespace {
// A QTemporaryDir template in parent, named after the test program.
QString folderTemplate(const QString &parent)
{
    QDir().mkpath(parent);
    const QString program = QCoreApplication::applicationName();
    // An empty application name gives "test-XXXXXX".
    return parent + u'/' + (program.isEmpty() ? QStringLiteral("test") : program) + QStringLiteral("-XXXXXX");
}
} // namespace

ProgramFolder::ProgramFolder(const QString &parent) : dir_(folderTemplate(parent))
{
    QDir().mkpath(path());
    QDir().mkpath(dir_.path() + "/config");
    QDir().mkpath(dir_.path() + "/data");
    // The old values are saved before being overwritten so the destructor can put them back.
    // qgetenv returns empty both for an unset variable and for one set to empty, so either comes
    // back unset.
    oldProg_ = qgetenv("VISTREL_PROGRAM_DIR");
    oldConfig_ = qgetenv("XDG_CONFIG_HOME");
    oldData_ = qgetenv("XDG_DATA_HOME");
    qputenv("VISTREL_PROGRAM_DIR", QFile::encodeName(path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path() + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path() + "/data"));
    paths::resetProgramFolder();
}

ProgramFolder::~ProgramFolder()
{
    // The clipboard's saved copy is written in the background: it must land
    // before the folder goes, or it makes the folder again.
    clipboard::flushPersisted();
    auto restore = [](const char *name, const QByteArray &v) {
        if (v.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, v);
    };
    restore("VISTREL_PROGRAM_DIR", oldProg_);
    restore("XDG_CONFIG_HOME", oldConfig_);
    restore("XDG_DATA_HOME", oldData_);
    paths::resetProgramFolder();
}

QProcessEnvironment ProgramFolder::environment() const
{
    // Inserted explicitly, so a child gets these folders even if the process's own variables were
    // changed after the constructor; offscreen lets it run without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VISTREL_PROGRAM_DIR", path());
    env.insert("XDG_CONFIG_HOME", dir_.path() + "/config");
    env.insert("XDG_DATA_HOME", dir_.path() + "/data");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

void ProgramFolder::write(const QString &name, const QByteArray &bytes) const
{
    const QString f = file(name);
    QDir().mkpath(QFileInfo(f).absolutePath());
    QFile out(f);
    // A file that cannot be opened is skipped silently.
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
}

QByteArray ProgramFolder::read(const QString &name) const
{
    QFile in(file(name));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

QString ProgramFolder::desktopDefault(const QString &mime) const
{
    QProcessEnvironment env = environment();
    for (const char *v : {"XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "DESKTOP_SESSION"})
        env.remove(v);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdg-mime"), {"query", "default", mime});
    // On a timeout a readable message comes back in place of the answer, so a test's comparison
    // shows what happened.
    if (!p.waitForFinished(30000))
        return QStringLiteral("(xdg-mime did not answer)");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // "(missing)" keeps an unreadable file apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A short write counts as a failure, as does one that cannot open.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray encoded(const QImage &picture, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return picture.save(&buffer, format) ? bytes : QByteArray();
}

QByteArray animatedGif(const QSize &size, const std::vector<QColor> &colours, int delay)
{
    codecs::initMagick();
    std::vector<Magick::Image> frames;
    for (const QColor &colour : colours) {
        // Read from a GIF of its one colour, a frame brings its colour table:
        // the library's writer has no colours to reduce (a second's work a
        // frame).
        QImage one(size, QImage::Format_Indexed8);
        one.setColorTable({colour.rgb()});
        one.fill(0);
        const QByteArray gif = codecs::encodeGif(one);
        Magick::Image frame(Magick::Blob(gif.constData(), size_t(gif.size())));
        frame.animationDelay(delay);
        // An iteration count of 0 makes the GIF loop forever.
        frame.animationIterations(0);
        frames.push_back(frame);
    }
    Magick::Blob blob;
    // With adjoin true, all frames go into the one blob as a single multi-frame file.
    Magick::writeImages(frames.begin(), frames.end(), &blob, true);
    return QByteArray(static_cast<const char *>(blob.data()), qsizetype(blob.length()));
}

QString programPath(const QString &name)
{
    return QStringLiteral(VISTREL_BIN_DIR) + u'/' + name;
}

QString shotPath(const QString &name)
{
    const QString dir = QStringLiteral(VISTREL_SHOTS_DIR);
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

// Results: -2 when it did not start within 10 s, -1 when it ran past timeoutMs (then killed), -3
// when it ended abnormally (a signal), else its exit code. Its stdout and stderr come merged, and
// are read only when it ended in time.
int runProgram(const ProgramFolder &folder, const QString &name, const QStringList &args, int timeoutMs,
               QByteArray *output)
{
    QProcess p;
    p.setProcessEnvironment(folder.environment());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programPath(name), args);
    if (!p.waitForStarted(10000))
        return -2;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(3000);
        return -1;
    }
    if (output)
        *output = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
}

int runWithReadOnly(const QProcessEnvironment &env, const QStringList &readOnly, const QString &program,
                    const QStringList &args, QByteArray *output)
{
    // For two paths the script binds "$1" and "$2" read-only, then runs "shift 2; exec "$0" "$@"".
    // Under sh -c, $0 is program and $1.. are the paths then args, so the shift leaves only args
    // for the exec.
    QString script;
    for (int i = 1; i <= readOnly.size(); ++i)
        script += QStringLiteral("mount --bind \"$%1\" \"$%1\" && mount -o remount,bind,ro \"$%1\" || exit 77; ")
                      .arg(i);
    script += QStringLiteral("shift %1; exec \"$0\" \"$@\"").arg(readOnly.size());
    // Root needs only a new mount namespace; otherwise -r maps the user to root in a new user
    // namespace so mount is allowed. output is written unconditionally and must not be null.
    QStringList unshare = ::geteuid() == 0 ? QStringList{"-m"} : QStringList{"-r", "-m"};
    unshare << "sh" << "-c" << script << program << readOnly << args;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("unshare"), unshare);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(3000);
        return -1;
    }
    *output = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
}

RunningProgram::RunningProgram(const ProgramFolder &folder, const QString &name, const QStringList &args)
{
    proc_.setProcessEnvironment(folder.environment());
    // The child's output goes straight to the test's own.
    proc_.setProcessChannelMode(QProcess::ForwardedChannels);
    proc_.start(programPath(name), args);
}

RunningProgram::~RunningProgram()
{
    // Ended as a session's end would, so that it removes what it made (its
    // single-instance socket); killed only if it does not go.
    if (proc_.state() != QProcess::NotRunning && terminate(5000) == -1) {
        // Reached when SIGTERM brought no end within 5 s.
        proc_.kill();
        proc_.waitForFinished(3000);
    }
}

bool RunningProgram::waitStarted(int ms)
{
    return proc_.waitForStarted(ms);
}

int RunningProgram::terminate(int ms)
{
    // Already ended: its exit code comes back with no signal sent.
    if (proc_.state() == QProcess::NotRunning)
        return proc_.exitCode();
    // No id yet: a signal to 0 would reach the whole process group.
    const qint64 pid = proc_.processId();
    if (pid <= 0)
        return -1;
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    if (!proc_.waitForFinished(ms))
        return -1;
    // A program with no SIGTERM handler of its own is ended by the signal, an abnormal exit, so it
    // gives -3; one that catches it and exits gives its code.
    return proc_.exitStatus() == QProcess::NormalExit ? proc_.exitCode() : -3;
}

bool waitFor(const std::function<bool()> &pred, int ms)
{
    QElapsedTimer t;
    t.start();
    // pred is checked first, so one already true returns at once. A round can run past ms by one
    // event slice and sleep plus pred's own time.
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Events run only when an application object exists.
        QThread::msleep(10);
    }
    return true;
}

bool catchesSigterm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    // An unreadable status file (no such process) or no SigCgt line gives false.
    return false;
}

namespace {
// An empty queue is left as it is and gives the fallback.
template <typename T> T pop(std::deque<T> &q, T fallback)
{
    if (q.empty())
        return fallback;
    T v = q.front();
    q.pop_front();
    return v;
}
} // namespace

int ScriptedResponder::msgBox(const QString &prompt, int style, const QString &)
{
    prompts << prompt;
    const int buttons = style & 7;
    // The button set is in the low three bits of style; Yes/No and Yes/No/Cancel default to Yes,
    // every other set to OK.
    const int fallback = buttons == forms::vbYesNo || buttons == forms::vbYesNoCancel ? forms::vbYes : forms::vbOK;
    return pop(msgBoxAnswers, fallback);
}

QString ScriptedResponder::inputBox(const QString &prompt, const QString &, const QString &)
{
    prompts << prompt;
    return pop(inputAnswers, QString());
}

QStringList ScriptedResponder::openFiles(forms::FileDialogRequest &req)
{
    prompts << req.title;
    lastOpenRequest = req;
    const QStringList files = pop(openAnswers, QStringList());
    // The user's clicks: each chosen file is selected in turn.
    if (req.selectionChanged) {
        for (const QString &f : files)
            req.selectionChanged(f);
        req.selectionChanged(QString());
    }
    return files;
}

QString ScriptedResponder::saveFile(forms::FileDialogRequest &req)
{
    prompts << req.title;
    lastSaveRequest = req;
    // filterIndex keeps the request's own value unless an answer is queued.
    if (!filterAnswers.empty())
        req.filterIndex = pop(filterAnswers, 0);
    return pop(saveAnswers, QString());
}

QString ScriptedResponder::chooseFolder(const QString &title, const QString &)
{
    prompts << title;
    return pop(folderAnswers, QString());
}

QColor ScriptedResponder::chooseColor(const QColor &, const QString &title)
{
    prompts << title;
    return pop(colorAnswers, QColor());
}

int ScriptedResponder::chooseItem(const QString &title, const QString &, const QStringList &items, int)
{
    prompts << title;
    lastItems = items;
    return pop(chooseAnswers, -1);
}

QColor ScriptedResponder::colorDialog(forms::ColorDialogRequest &req)
{
    // The request is copied before the hook runs, so colorRequests holds it as asked. The answer
    // then comes through chooseColor, which records the title and takes one colorAnswers entry per
    // dialog.
    colorRequests.push_back(req);
    if (colorDialogHook)
        colorDialogHook(req);
    return chooseColor(req.initial, req.title);
}

int ScriptedResponder::showModal(QDialog &dialog)
{
    modalDialogs << dialog.objectName();
    if (modalHook)
        modalHook(dialog);
    // 0 whatever the hook did to the dialog.
    return 0;
}

ScopedResponder::ScopedResponder() : r_(std::make_shared<ScriptedResponder>())
{
    forms::setResponder(r_);
}

ScopedResponder::~ScopedResponder()
{
    // The responder is cleared, not the one before it restored.
    forms::setResponder(nullptr);
}

} // namespace testsupport
