/*
 * A program-wide printer built once around a single high-resolution QPrinter, with two sinks that
 * turn a drawing callback into one document. print hands the QPrinter and the callback to the
 * installed sink, or else to the default sink chosen at construction. The default is a DeviceSink
 * when the system lists printers, otherwise a PdfSink writing numbered files to the documents
 * folder. Paper, printable area and margins all come from the QPrinter's page layout at its
 * current resolution.
 */
#include "platform/printing/Printer.h"
#include "platform/forms/Numbers.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <utility>

namespace printing {

// 25.4 mm per inch: 10 mm at 300 dpi is 118.11 and gives 118.
int mmToPixels(double mm, double dpi) { return forms::roundEven(mm * dpi / 25.4); }

PdfSink::PdfSink(QString folder, QString stem) : folder_(std::move(folder)), stem_(std::move(stem)) {}

bool PdfSink::printDocument(QPrinter &printer, const std::function<bool(QPainter &)> &draw) {
    if (!QDir().mkpath(folder_))
        return false;
    QString path;
    // Numbering starts one past the documents this sink has already written and skips names
    // already on disk. With stem "Print", two earlier documents and an existing "Print 3.pdf", the
    // new file is "Print 4.pdf".
    for (int n = documents_.size() + 1;; ++n) {
        path = QDir(folder_).filePath(QStringLiteral("%1 %2.pdf").arg(stem_).arg(n));
        if (!QFileInfo::exists(path))
            break;
    }
    // The format and file name are restored afterwards, so a PDF print leaves a shared native
    // printer as it was.
    const auto format = printer.outputFormat();
    const QString oldName = printer.outputFileName();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    bool ok = false;
    {
        QPainter painter;
        if (painter.begin(&printer)) {
            ok = draw(painter);
            if (!ok)
                printer.abort();
            // A failed end also fails the document. When begin fails, ok stays false and the
            // partial file is removed below.
            ok = painter.end() && ok;
        }
    }
    printer.setOutputFileName(oldName);
    if (format != QPrinter::PdfFormat)
        printer.setOutputFormat(format);
    if (ok)
        documents_ << path;
    else
        QFile::remove(path);
    return ok;
}

bool DeviceSink::printDocument(QPrinter &printer, const std::function<bool(QPainter &)> &draw) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    bool ok = draw(painter);
    if (!ok)
        printer.abort();
    return painter.end() && ok;
}

Printer &Printer::instance() {
    static Printer p;
    return p;
}

Printer::Printer() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    printer_->setFullPage(true);
    // Decided once here; afterwards only setDeviceName takes the printer out of PDF mode.
    toPdf_ = QPrinterInfo::availablePrinterNames().isEmpty();
    if (toPdf_) {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setPageSize(QPageSize(QPageSize::A4));
        QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (docs.isEmpty())
            docs = QDir::homePath();
        defaultSink_ = std::make_shared<PdfSink>(docs, QStringLiteral("Vistrel print"));
    } else {
        defaultSink_ = std::make_shared<DeviceSink>();
    }
}

Printer::~Printer() = default;

QStringList Printer::printerNames() const { return QPrinterInfo::availablePrinterNames(); }

QStringList Printer::deviceNames() const
{
    const QStringList names = printerNames();
    return names.isEmpty() ? QStringList{QStringLiteral("PDF")} : names;
}

QString Printer::deviceName() const { return toPdf_ ? QStringLiteral("PDF") : printer_->printerName(); }

bool Printer::setDeviceName(const QString &name) {
    // In PDF mode, choosing "PDF" is accepted as it stands. A listed printer name switches to
    // native output and, unless a sink is installed, to a fresh DeviceSink.
    if (toPdf_ && name == deviceName())
        return true;
    if (name.isEmpty() || !printerNames().contains(name))
        return false;
    printer_->setOutputFormat(QPrinter::NativeFormat);
    printer_->setPrinterName(name);
    toPdf_ = false;
    if (!sink_)
        defaultSink_ = std::make_shared<DeviceSink>();
    return true;
}

bool Printer::toPdf() const { return toPdf_; }

void Printer::setPageSize(const QPageSize &size) { printer_->setPageSize(size); }

bool Printer::setPaperMillimetres(double width, double height) {
    if (!(width > 0) || !(height > 0))
        return false;
    return printer_->setPageSize(QPageSize(QSizeF(width, height), QPageSize::Millimeter));
}

QPageSize Printer::pageSize() const { return printer_->pageLayout().pageSize(); }

void Printer::setLandscape(bool landscape) {
    printer_->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool Printer::landscape() const { return printer_->pageLayout().orientation() == QPageLayout::Landscape; }

int Printer::resolution() const { return printer_->resolution(); }

void Printer::setResolution(int dpi) {
    if (dpi > 0)
        printer_->setResolution(dpi);
}

QRect Printer::paperRect() const { return printer_->pageLayout().fullRectPixels(printer_->resolution()); }

QRect Printer::pageRect() const {
    // The printable area is the paper less the printer's unprintable margins.
    const QPageLayout layout = printer_->pageLayout();
    // PDF output has no unprintable margins. For a device, the printer's minimum margins become
    // the layout's margins, so paintRectPixels yields the printable area.
    const QMarginsF m = toPdf_ ? QMarginsF() : layout.minimumMargins();
    QPageLayout printable = layout;
    printable.setMinimumMargins(QMarginsF());
    printable.setMargins(m);
    return printable.paintRectPixels(printer_->resolution());
}

int Printer::marginLeft() const { return pageRect().left() - paperRect().left(); }
int Printer::marginTop() const { return pageRect().top() - paperRect().top(); }
int Printer::marginRight() const { return paperRect().right() - pageRect().right(); }
int Printer::marginBottom() const { return paperRect().bottom() - pageRect().bottom(); }

bool Printer::print(const std::function<bool(QPainter &)> &draw)
{
    PrintSink &to = sink();
    const bool ok = to.printDocument(*printer_, draw);
    // Only file-writing sinks report a lastFile. A PdfSink keeps its previous path even after a
    // failed document, so the path is recorded only when ok is true.
    if (ok && !to.lastFile().isEmpty())
        written_ << to.lastFile();
    return ok;
}

QStringList Printer::takeWrittenFiles() { return std::exchange(written_, {}); }

bool Printer::printImage(const QImage &image, QPoint topLeft, QSize size) {
    if (image.isNull())
        return false;
    if (size.isEmpty())
        size = image.size();
    return print([&](QPainter &p) {
        p.drawImage(QRect(topLeft, size), image);
        return true;
    });
}

void Printer::setSink(std::shared_ptr<PrintSink> sink) { sink_ = std::move(sink); }

PrintSink &Printer::sink() { return sink_ ? *sink_ : *defaultSink_; }

QPrinter &Printer::device() { return *printer_; }

} // namespace printing
