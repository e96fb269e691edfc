#pragma once
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The registry: a per-user store in one text file,
// $XDG_CONFIG_HOME/vistrel/registry.reg, in a REGEDIT4-like form. Key paths
// use "\" between their parts; key and value names match without regard to
// case and keep their first spelling; the empty value name is the key's
// default value. A missing value is told apart from an empty one. Every
// write locks the folder, re-reads the file and replaces it atomically.
namespace registry {

enum HKEY : uint32_t {
    HKEY_CLASSES_ROOT = 0x80000000u,
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
    HKEY_USERS = 0x80000003u,
};

enum ValueType : uint32_t { REG_NONE = 0, REG_SZ = 1, REG_DWORD = 4 };

struct Value {
    ValueType type = REG_NONE;
    QString text;       // REG_SZ
    uint32_t dword = 0; // REG_DWORD
};

struct NamedValue {
    QString name;
    Value value;
};

// The store's file.
QString storePath();

bool KeyExists(HKEY root, const QString &key);
// The value, or nullopt when the key or the value is missing.
std::optional<Value> QueryValue(HKEY root, const QString &key, const QString &name);
// False when the store is there but cannot be read.
bool StoreReadable();
// Every write below returns false when the store could not be written (or
// the key name cannot be stored); nothing is changed then.
// Creates the key (and the keys above it) when missing.
[[nodiscard]] bool CreateKey(HKEY root, const QString &key);
// Creates the key when missing and sets the value.
[[nodiscard]] bool SetValue(HKEY root, const QString &key, const QString &name, const Value &value);
// Removes one value; a missing one is no error.
[[nodiscard]] bool DeleteValue(HKEY root, const QString &key, const QString &name);

// Values written in one replacement of the store: all of them or none.
struct Write {
    HKEY root;
    QString key;
    QString name;
    Value value;
};
[[nodiscard]] bool SetValues(const std::vector<Write> &writes);

// Keys as they are now, to be put back as they were: their values, and
// keys that were missing removed again (with the keys made above them).
class KeptKeys {
public:
    void keep(HKEY root, const QString &key);
    [[nodiscard]] bool putBack() const;

private:
    struct Kept {
        QString path;
        std::optional<std::vector<NamedValue>> values; // nullopt: the key was missing
    };
    std::vector<Kept> kept_;
};

// The text of a REG_SZ value up to its first NUL, or an empty text when the
// key or value is missing or of another type.
QString GetRegistryString(HKEY root, const QString &key, const QString &name);
// Creates the key when needed and writes a REG_DWORD.
[[nodiscard]] bool SetRegistryDword(HKEY root, const QString &key, const QString &name, uint32_t data);
// Creates the key when needed and writes a REG_SZ.
[[nodiscard]] bool WriteRegistryString(HKEY root, const QString &key, const QString &name, const QString &data);

} // namespace registry
