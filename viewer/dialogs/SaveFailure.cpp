/*
 * Builds the one wording used for a failed picture save, and shows it in an exclamation box.
 */
#include "viewer/dialogs/SaveFailure.h"
#include "platform/forms/Responder.h"

#include <QDir>

namespace savefailure {

QString text(const QString &file, const QString &reason)
{
    // A blank or whitespace-only reason becomes the default. For example, text("C:/a/b.png", " ")
    // gives "Unable to save C:\a\b.png" and "The file could not be written." on Windows.
    const QString why = reason.trimmed().isEmpty() ? QStringLiteral("The file could not be written.") : reason.trimmed();
    return QStringLiteral("Unable to save %1\n%2").arg(QDir::toNativeSeparators(file), why);
}

void report(const QString &file, const QString &reason)
{
    forms::MsgBox(text(file, reason), forms::vbExclamation);
}

} // namespace savefailure
