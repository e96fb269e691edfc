#pragma once
#include <QAbstractFileIconProvider>
#include <QIcon>

// Icons and type names for a file-system model taken from what an entry is
// (folder, file, drive) and its name only. Nothing is opened or read: a
// special file (a pipe, a device, an entry under /proc or /sys) would block
// the reader. The icons are made on the thread that makes the provider; the
// model's worker thread only copies them.
namespace forms {

class NameIconProvider : public QAbstractFileIconProvider {
public:
    NameIconProvider();
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;

private:
    QIcon folder_, file_, drive_;
};

} // namespace forms
