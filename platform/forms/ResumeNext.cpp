/*
 * Builds the debug line for an error that a ResumeNext step swallowed, saying where it was raised
 * and what it was.
 */
#include "platform/forms/ResumeNext.h"
#include "platform/forms/Error.h"

#include <QFileInfo>

namespace forms {

void logSwallowed(const QLoggingCategory &category, const std::exception &error, const CodePlace &at)
{
    // Returns before any text is built when the category's debug output is off.
    if (!category.isDebugEnabled())
        return;
    const auto *own = dynamic_cast<const Error *>(&error);
    // The forms Error shows its number, source and description; any other exception shows its
    // what() text.
    const QString what = own ? QStringLiteral("error %1 in %2: %3").arg(own->number()).arg(own->source(), own->description())
                             : QString::fromLocal8Bit(error.what());
    qCDebug(category).noquote() << QStringLiteral("%1:%2 (%3) went on after %4")
                                       .arg(QFileInfo(QString::fromUtf8(at.file)).fileName())
                                       .arg(at.line)
                                       .arg(QString::fromUtf8(at.function), what);
}

} // namespace forms
