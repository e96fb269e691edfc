/*
 * Stores values in a QVariantMap and matches names without regard to case through find. Reads and
 * writes share find, so writing "backcolor" after "BackColor" replaces the value under "BackColor"
 * instead of adding a second key.
 */
#include "platform/forms/PropertyBag.h"

namespace forms {

// Keys match without regard to case; a stored key keeps its spelling.
QVariantMap::const_iterator PropertyBag::find(const QString &name) const
{
    // An exact match is tried first; the linear scan runs only on a miss.
    auto it = values_.constFind(name);
    if (it != values_.constEnd())
        return it;
    for (it = values_.constBegin(); it != values_.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it;
    return values_.constEnd();
}

QVariant PropertyBag::ReadProperty(const QString &name, const QVariant &defaultValue) const
{
    auto it = find(name);
    return it == values_.constEnd() ? defaultValue : it.value();
}

void PropertyBag::WriteProperty(const QString &name, const QVariant &value, const QVariant &defaultValue)
{
    auto it = find(name);
    const QString key = it == values_.constEnd() ? name : it.key();
    // A value equal to a valid default removes the entry; with no default given, the value is
    // always stored.
    if (defaultValue.isValid() && value == defaultValue)
        values_.remove(key);
    else
        values_.insert(key, value);
}

bool PropertyBag::contains(const QString &name) const
{
    return find(name) != values_.constEnd();
}

} // namespace forms
