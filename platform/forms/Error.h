#pragma once
#include <QString>
#include <stdexcept>

namespace forms {

// Base for object errors raised by the system's own classes.
constexpr int vbObjectError = -2147221504;

// Error numbers the runtime raises.
enum ErrorNumber : int {
    errOverflow = 6,
    errSubscript = 9,
    errTypeMismatch = 13,
    errInvalidProcedureCall = 5,
    errInvalidPropertyValue = 380,
    errInvalidPropertyArrayIndex = 381,
};

// The one error type of the system: number, source and description.
class Error : public std::runtime_error {
public:
    Error(int number, QString source, QString description);
    int number() const { return number_; }
    const QString &source() const { return source_; }
    const QString &description() const { return description_; }

private:
    int number_;
    QString source_;
    QString description_;
};

// Raise error 380 "Invalid property value" from the named source.
[[noreturn]] void raiseInvalidProperty(const QString &source);
// Raise error 381 "Invalid property array index" from the named source.
[[noreturn]] void raiseBadIndex(const QString &source);
// Raise an overflow error (6).
[[noreturn]] void raiseOverflow(const QString &source);

} // namespace forms
