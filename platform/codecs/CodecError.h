#pragma once
#include <QString>

namespace codecs {

// Gives the caller the reason for a failure, when it asked for one.
inline void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace codecs
