/*
 * Builds the system's one exception type, whose what() carries the description as a std::string.
 * Three helpers throw it with a fixed runtime error number and English description under the
 * caller's source name.
 */
#include "platform/forms/Error.h"

namespace forms {

Error::Error(int number, QString source, QString description)
    : std::runtime_error(description.toStdString()), number_(number), source_(std::move(source)),
      description_(std::move(description)) {}

void raiseInvalidProperty(const QString &source)
{
    throw Error(errInvalidPropertyValue, source, QStringLiteral("Invalid property value"));
}

void raiseBadIndex(const QString &source)
{
    throw Error(errInvalidPropertyArrayIndex, source, QStringLiteral("Invalid property array index"));
}

void raiseOverflow(const QString &source)
{
    throw Error(errOverflow, source, QStringLiteral("Overflow"));
}

} // namespace forms
