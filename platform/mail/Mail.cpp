/*
 * Sends a Message through the user's mail program. Send first asks refusal for a reason to stop.
 * It then runs xdg-email, found on the search path, with the list from xdgEmailArguments, and
 * waits up to kMailProgramWait for it. A nonzero exit status and the program's error output become
 * the detail text through failureText. Without xdg-email, the desktop opens a mailto: address with
 * the trimmed address, subject and body, but no attachment.
 */
#include "platform/mail/Mail.h"

#include "platform/shell/ShellOpen.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrlQuery>

namespace mail {
namespace {

// True for a line feed or carriage return anywhere in the text, including where trimming would
// remove it.
bool breaksLine(const QString &s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

// The reasons xdg-email gives by its exit status.
QString failureText(int code, const QString &said)
{
    QString text;
    switch (code) {
    case 2:
        text = QStringLiteral("The mail program could not read the file to attach.");
        break;
    case 3:
        text = QStringLiteral("No mail program is set up to send the message.");
        break;
    case 5:
        text = QStringLiteral("The mail program may not read the file to attach.");
        break;
    default:
        text = QStringLiteral("The mail program did not take the message.");
        break;
    }
    // Whatever xdg-email wrote to its error output follows the explanation on its own line. For
    // example, code 3 with a message gives two lines.
    if (!said.isEmpty())
        text += u'\n' + said;
    return text;
}

} // namespace

QString refusal(const Message &m)
{
    // The leading '-' test runs on the trimmed address, as recipient trims too. A leading '-'
    // would make xdg-email read the recipient argument as an option.
    const QString to = m.to.trimmed();
    if (to.startsWith(u'-') || breaksLine(m.to))
        return QStringLiteral("The address \"%1\" is not a mail address.").arg(to.simplified());
    // These characters would change where the display name ends in the "Name <address>" form that
    // recipient builds.
    if (breaksLine(m.toName) || m.toName.contains(u'<') || m.toName.contains(u'>') || m.toName.contains(u'"'))
        return QStringLiteral("The name \"%1\" cannot be used in a mail address.").arg(m.toName.simplified());
    // The attachment must be an existing regular file, so a folder is refused too.
    if (!m.attachment.isEmpty() && !QFileInfo(m.attachment).isFile())
        return QStringLiteral("The file to attach was not found:\n%1").arg(m.attachment);
    return QString();
}

QString recipient(const Message &m)
{
    const QString to = m.to.trimmed();
    const QString name = m.toName.trimmed();
    if (to.isEmpty() || name.isEmpty())
        return to;
    return QStringLiteral("%1 <%2>").arg(name, to);
}

QStringList xdgEmailArguments(const Message &m)
{
    // "--utf8" always comes first. The recipient is the only positional argument and goes last,
    // and is left out when empty.
    QStringList args{QStringLiteral("--utf8")};
    if (!m.subject.isEmpty())
        args << QStringLiteral("--subject") << m.subject;
    if (!m.body.isEmpty())
        args << QStringLiteral("--body") << m.body;
    if (!m.attachment.isEmpty())
        args << QStringLiteral("--attach") << m.attachment;
    const QString to = recipient(m);
    if (!to.isEmpty())
        args << to;
    return args;
}

QUrl mailtoUrl(const Message &m)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(m.to.trimmed());
    QUrlQuery q;
    if (!m.subject.isEmpty())
        q.addQueryItem(QStringLiteral("subject"), QString::fromLatin1(QUrl::toPercentEncoding(m.subject)));
    if (!m.body.isEmpty())
        q.addQueryItem(QStringLiteral("body"), QString::fromLatin1(QUrl::toPercentEncoding(m.body)));
    url.setQuery(q);
    return url;
}

Outcome Send(const Message &m, QString *detail)
{
    const QString why = refusal(m);
    if (!why.isEmpty()) {
        if (detail)
            *detail = why;
        return Outcome::Failed;
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!program.isEmpty()) {
        // xdg-email returns once the mail program has the message; one that
        // keeps it waiting longer is left running and counts as handed over.
        auto *run = new QProcess;
        // Error output is kept apart from standard output so that failureText receives only what
        // xdg-email reported as an error.
        run->setProcessChannelMode(QProcess::SeparateChannels);
        // Standard input reads as empty, so the child cannot wait on this program's input.
        run->setStandardInputFile(QProcess::nullDevice());
        run->start(program, xdgEmailArguments(m));
        if (!run->waitForStarted()) {
            delete run;
            if (detail)
                *detail = QStringLiteral("The mail program could not be started.");
            return Outcome::Failed;
        }
        // A run still going at the timeout is not deleted here. It deletes itself when it
        // finishes, and the message counts as handed over.
        if (!run->waitForFinished(kMailProgramWait)) {
            QObject::connect(run, &QProcess::finished, run, &QObject::deleteLater);
            return Outcome::Handed;
        }
        // A crash counts as failure whatever the exit code. The code and error text are read
        // before the process is deleted.
        const bool ok = run->exitStatus() == QProcess::NormalExit && run->exitCode() == 0;
        const QString said = QString::fromLocal8Bit(run->readAllStandardError()).trimmed();
        const int code = run->exitCode();
        delete run;
        if (ok)
            return Outcome::Handed;
        if (detail)
            *detail = failureText(code, said);
        return Outcome::Failed;
    }
    // This outcome is returned whenever the desktop opens the address, whether or not the message
    // had an attachment.
    if (shell::ShellOpen(mailtoUrl(m)))
        return Outcome::OpenedWithoutAttachment;
    if (detail)
        *detail = QStringLiteral("No mail program was found.");
    return Outcome::Failed;
}

} // namespace mail
