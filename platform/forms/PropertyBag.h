#pragma once
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The property store a host keeps for each of its controls: keyed reads (keys
// match without regard to case) with
// a default, writes that leave out a value equal to its default, and marks
// for properties changed since the last save.
namespace forms {

class PropertyBag {
public:
    QVariant ReadProperty(const QString &name, const QVariant &defaultValue = QVariant()) const;
    void WriteProperty(const QString &name, const QVariant &value, const QVariant &defaultValue = QVariant());
    bool contains(const QString &name) const;
    QVariantMap contents() const { return values_; }
    void setContents(const QVariantMap &values) { values_ = values; }

    void PropertyChanged(const QString &name) { changed_.insert(name); }
    bool isChanged(const QString &name) const { return changed_.contains(name); }
    bool anyChanged() const { return !changed_.isEmpty(); }
    void clearChanged() { changed_.clear(); }

private:
    QVariantMap::const_iterator find(const QString &name) const;
    QVariantMap values_;
    QSet<QString> changed_;
};

} // namespace forms
