#pragma once
#include <QImage>
#include <QList>
#include <QString>
#include <functional>

// Scanning over SANE. SANE is started for each call and stopped after it,
// so nothing of it runs until a command asks.
namespace scanning {

struct Device {
    QString name;  // "test:0"
    QString label; // vendor, model and type, for the chooser
};

// The devices SANE reports; an empty list and the reason on failure.
QList<Device> devices(QString *error = nullptr);

// The source chosen for the next scan (program-wide; empty: the first
// device SANE reports).
QString currentSource();
void setCurrentSource(const QString &name);

struct ScanResult {
    QImage image; // RGB32; null when nothing was scanned
    bool cancelled = false;
    QString error; // why nothing was scanned
};

// Scans one picture, reading it in chunks; keepGoing runs between chunks
// (it may let events run) and returns false to cancel the scan.
ScanResult scan(const QString &device, const std::function<bool()> &keepGoing = {});

} // namespace scanning
