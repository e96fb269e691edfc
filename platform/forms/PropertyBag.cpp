#include "PropertyBag.h"

namespace forms {

QVariant PropertyBag::ReadProperty(const QString &name, const QVariant &defaultValue) const
{
    auto it = values_.constFind(name);
    return it == values_.constEnd() ? defaultValue : it.value();
}

void PropertyBag::WriteProperty(const QString &name, const QVariant &value, const QVariant &defaultValue)
{
    if (defaultValue.isValid() && value == defaultValue)
        values_.remove(name);
    else
        values_.insert(name, value);
}

bool PropertyBag::contains(const QString &name) const
{
    return values_.contains(name);
}

} // namespace forms
