/*
 * Keeps a registry-like tree of keys and typed values in one per-user text file. Reads go through
 * load and parse, which turn the file into a flat Store of Key sections, each holding its full
 * backslash path and its values in file order. Nothing is cached, so every query re-reads the
 * file. Writes go through update: it takes the folder lock, re-reads and parses the file, lets a
 * lambda change the Store, and replaces the file only when the lambda reports a change and the new
 * bytes differ. KeptKeys records keys through load and restores them later with one update.
 */
#include "platform/registry/Registry.h"
#include "platform/paths/FolderLock.h"
#include "platform/paths/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <vector>

namespace registry {
namespace {

// One "[path]" section of the file. Sections are found by path with same, so a path matches
// whatever its letter case.
struct Key {
    QString path; // with the root's name first
    // Values stay in the order they were first set, because set overwrites an existing value where
    // it already sits.
    std::vector<NamedValue> values;
};

using Store = std::vector<Key>;

// Gives the name written at the start of a section path for each known root. Any other HKEY value
// gives an empty name, which fullPath treats as an unknown root.
QString rootName(HKEY root)
{
    switch (root) {
    case HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS: return QStringLiteral("HKEY_USERS");
    }
    return QString();
}

// The full path of a key, without empty parts; empty when the root is
// unknown or the name could not be stored (brackets, line breaks).
QString fullPath(HKEY root, const QString &key)
{
    const QString r = rootName(root);
    // These characters would break a "[...]" header line or the split into lines, so such a key
    // cannot be stored.
    for (char16_t c : {u'[', u']', u'\n', u'\r', u'\0'})
        if (key.contains(c))
            return QString();
    if (r.isEmpty())
        return QString();
    QStringList parts{r};
    // Empty parts are dropped. For example, HKEY_CURRENT_USER with "\Software\\Foo\" gives
    // "HKEY_CURRENT_USER\Software\Foo".
    for (const QString &p : key.split(u'\\', Qt::SkipEmptyParts))
        parts << p;
    return parts.join(u'\\');
}

// Key paths and value names are all compared through this one function, without regard to case.
bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Quotes the text and escapes backslash, quote, line breaks and NUL, so a value stays on one line
// and unescape reads it back unchanged. For example, a"b becomes "a\"b".
QString escape(const QString &s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += u'"';
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case 0: out += QStringLiteral("\\0"); break;
        default: out += c;
        }
    }
    out += u'"';
    return out;
}

// A quoted text starting at pos (on its opening quote); pos ends after the
// closing quote. nullopt when the text is not closed.
std::optional<QString> unescape(const QString &line, qsizetype &pos)
{
    if (pos >= line.size() || line[pos] != u'"')
        return std::nullopt;
    QString out;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == u'"') {
            ++pos;
            return out;
        }
        if (c == u'\\' && pos + 1 < line.size()) {
            const QChar n = line[++pos];
            out += n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n == u'0' ? QChar(0) : n;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

// Sets a value of the key, keeping its place when it is there.
void set(Key &key, const QString &name, const Value &value)
{
    // Uses same, so setting "Foo" overwrites an existing "foo" and the first spelling is kept.
    for (NamedValue &nv : key.values)
        if (same(nv.name, name)) {
            nv.value = value;
            return;
        }
    key.values.push_back({name, value});
}

// Reads one name=value line into the key. A line it cannot read is skipped without any error.
void parseValue(const QString &line, Key &key)
{
    qsizetype pos = 0;
    QString name;
    // "@=" names the default value, which has an empty name. pos is set to 1 so that it points at
    // "=", just as it does after a quoted name.
    if (line.startsWith(QStringLiteral("@="))) {
        pos = 1;
    } else {
        const auto n = unescape(line, pos);
        if (!n || pos >= line.size() || line[pos] != u'=')
            return;
        name = *n;
    }
    ++pos; // past "="
    Value v;
    const QString rest = line.mid(pos);
    // Only the quoted text is taken. Anything after its closing quote is ignored.
    if (rest.startsWith(u'"')) {
        qsizetype p = 0;
        const auto text = unescape(rest, p);
        if (!text)
            return;
        v.type = REG_SZ;
        v.text = *text;
    } else if (rest.startsWith(QStringLiteral("dword:"))) {
        bool ok = false;
        v.dword = rest.mid(6).toUInt(&ok, 16);
        if (!ok)
            return;
        v.type = REG_DWORD;
    } else {
        return;
    }
    set(key, name, v);
}

// Lines before the first header are skipped, the REGEDIT4 line among them, because current is
// still null there. A header that appears twice makes two Keys, and find only ever returns the
// first.
Store parse(const QByteArray &data)
{
    Store store;
    Key *current = nullptr;
    for (const QByteArray &raw : data.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // The path is taken as it is written between the brackets. It is not checked against the
        // known roots.
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            store.push_back({line.mid(1, line.size() - 2), {}});
            // The pointer into the vector is only used until the next push_back, and it is set
            // again right after each push_back.
            current = &store.back();
        } else if (current && !line.isEmpty()) {
            parseValue(line, *current);
        }
    }
    return store;
}

// Writes each section as a blank line followed by "[path]". The default value is written as @, and
// dwords as eight lower-case hex digits, so 42 becomes dword:0000002a. Every other type is written
// as quoted text.
QByteArray serialise(const Store &store)
{
    QString out = QStringLiteral("REGEDIT4\n");
    for (const Key &k : store) {
        out += QStringLiteral("\n[%1]\n").arg(k.path);
        for (const NamedValue &nv : k.values) {
            out += nv.name.isEmpty() ? QStringLiteral("@") : escape(nv.name);
            out += u'=';
            if (nv.value.type == REG_DWORD)
                out += QStringLiteral("dword:%1").arg(nv.value.dword, 8, 16, QChar(u'0'));
            else
                out += escape(nv.value.text);
            out += u'\n';
        }
    }
    return out.toUtf8();
}

// A file that is missing or cannot be opened gives an empty store, so readers then see no keys.
Store load()
{
    QFile f(storePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parse(f.readAll());
}

// Returns the first key whose path matches without regard to case, or null.
Key *find(Store &store, const QString &path)
{
    for (Key &k : store)
        if (same(k.path, path))
            return &k;
    return nullptr;
}

// The key, made (with the keys above it) when missing. A root gets a section
// of its own only when it is the key asked for.
Key &ensure(Store &store, const QString &path)
{
    const QStringList parts = path.split(u'\\');
    // For "HKEY_CURRENT_USER\A\B" this adds "HKEY_CURRENT_USER\A" and then "HKEY_CURRENT_USER\A\B"
    // where they are missing, and skips the bare root. A path with only one part adds that root.
    for (qsizetype i = 1; i <= parts.size(); ++i) {
        const QString p = parts.mid(0, i).join(u'\\');
        if ((i == 1 && i < parts.size()) || find(store, p))
            continue;
        store.push_back({p, {}});
    }
    // The last round of the loop either found the full path or pushed it, so the dereference has a
    // key.
    return *find(store, path);
}

// Runs change on the store under the folder lock and writes it back when
// change returns true.
template <typename F> bool update(F change)
{
    // The folder is made before the lock is taken on it and before the new file is written there.
    const QString dir = QFileInfo(storePath()).absolutePath();
    if (!QDir().mkpath(dir))
        return false;
    paths::FolderLock lock(dir);
    // The file is read again under the lock, so changes other writers made after any earlier load
    // are kept.
    QByteArray before;
    {
        QFile f(storePath());
        if (f.exists() && !f.open(QIODevice::ReadOnly))
            return false; // never replace a store that cannot be read
        before = f.isOpen() ? f.readAll() : QByteArray();
    }
    Store store = parse(before);
    // A false return from the lambda means nothing changed. That counts as success, and the file
    // is left alone.
    if (!change(store))
        return true;
    if (store.empty()) // no key left: no store
        return QFile::remove(storePath()) || !QFileInfo::exists(storePath());
    const QByteArray after = serialise(store);
    // When the bytes are identical, the file is not rewritten.
    if (after == before)
        return true;
    SafeFile out(storePath());
    if (!out.open())
        return false;
    // The new file can be read and written by its owner only.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return out.write(after) && out.commit();
}

} // namespace

// The path lies under the user's generic configuration location as QStandardPaths reports it.
QString storePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/vistrel/registry.reg");
}

bool StoreReadable()
{
    QFile f(storePath());
    // A missing file counts as readable, since reads then simply see an empty store.
    return !f.exists() || f.open(QIODevice::ReadOnly);
}

bool KeyExists(HKEY root, const QString &key)
{
    const QString path = fullPath(root, key);
    Store store = load();
    // The store is loaded even for a path that cannot be stored. The empty path still gives false.
    return !path.isEmpty() && find(store, path);
}

std::optional<Value> QueryValue(HKEY root, const QString &key, const QString &name)
{
    const QString path = fullPath(root, key);
    Store store = load();
    const Key *k = path.isEmpty() ? nullptr : find(store, path);
    if (!k)
        return std::nullopt;
    // An empty name finds the default value, which is stored under the empty name.
    for (const NamedValue &nv : k->values)
        if (same(nv.name, name))
            return nv.value;
    return std::nullopt;
}

bool CreateKey(HKEY root, const QString &key)
{
    const QString path = fullPath(root, key);
    if (path.isEmpty())
        return false;
    return update([&](Store &store) {
        // When the key is already there, false leaves the file untouched, and the call still
        // returns true.
        if (find(store, path))
            return false;
        ensure(store, path);
        return true;
    });
}

bool SetValue(HKEY root, const QString &key, const QString &name, const Value &value)
{
    return SetValues({{root, key, name, value}});
}

bool SetValues(const std::vector<Write> &writes)
{
    QStringList paths;
    // Every write is checked before the lock is taken. One unstorable key or one REG_NONE value
    // refuses all of the writes.
    for (const Write &w : writes) {
        paths << fullPath(w.root, w.key);
        if (paths.back().isEmpty() || w.value.type == REG_NONE)
            return false;
    }
    return update([&](Store &store) {
        // paths[i] belongs to writes[i]. A later write to the same key and name overwrites an
        // earlier one within the batch.
        for (qsizetype i = 0; i < paths.size(); ++i)
            set(ensure(store, paths[i]), writes[i].name, writes[i].value);
        return true;
    });
}

void KeptKeys::keep(HKEY root, const QString &key)
{
    const QStringList parts = fullPath(root, key).split(u'\\', Qt::SkipEmptyParts);
    Store store = load();
    // The keys above it too, as writing it makes them; not the root alone.
    for (qsizetype i = parts.size() > 1 ? 2 : parts.size(); i >= 1 && i <= parts.size(); ++i) {
        const QString path = parts.mid(0, i).join(u'\\');
        // The first keep of a path wins, so putBack restores what was there before the earliest
        // keep.
        if (std::any_of(kept_.begin(), kept_.end(), [&](const Kept &k) { return same(k.path, path); }))
            continue;
        const Key *k = find(store, path);
        kept_.push_back({path, k ? std::optional(k->values) : std::nullopt});
    }
}

bool KeptKeys::putBack() const
{
    return update([&](Store &store) {
        for (const Kept &kept : kept_) {
            Key *k = find(store, kept.path);
            // A key that was missing is removed, every section of that exact path with it. A key
            // that existed gets its old values back, or is added at the end when it has since
            // gone.
            if (!kept.values)
                std::erase_if(store, [&](const Key &key) { return same(key.path, kept.path); });
            else if (k)
                k->values = *kept.values;
            else
                store.push_back({kept.path, *kept.values});
        }
        return true;
    });
}

bool DeleteValue(HKEY root, const QString &key, const QString &name)
{
    const QString path = fullPath(root, key);
    if (path.isEmpty())
        return false;
    return update([&](Store &store) {
        Key *k = find(store, path);
        if (!k)
            return false;
        // Only a removed value counts as a change, so a missing value writes nothing and the call
        // returns true.
        const auto n = std::erase_if(k->values, [&](const NamedValue &nv) { return same(nv.name, name); });
        return n > 0;
    });
}

QString GetRegistryString(HKEY root, const QString &key, const QString &name)
{
    const std::optional<Value> v = QueryValue(root, key, name);
    if (!v || v->type != REG_SZ)
        return QString();
    // The text is cut at its first NUL. For example, "ab", NUL, "cd" gives "ab".
    const qsizetype nul = v->text.indexOf(QChar(0));
    return nul < 0 ? v->text : v->text.left(nul);
}

bool SetRegistryDword(HKEY root, const QString &key, const QString &name, uint32_t data)
{
    Value v;
    v.type = REG_DWORD;
    v.dword = data;
    return SetValue(root, key, name, v);
}

bool WriteRegistryString(HKEY root, const QString &key, const QString &name, const QString &data)
{
    Value v;
    v.type = REG_SZ;
    v.text = data;
    return SetValue(root, key, name, v);
}

} // namespace registry
