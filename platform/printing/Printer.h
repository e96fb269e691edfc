#pragma once
#include <QImage>
#include <QPageSize>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPainter;
class QPrinter;

// The program-wide printer: the chosen device, its paper, orientation and
// unit, and where a printed document goes. Where the system lists no
// printer, documents become PDF files, so printing always produces something.
namespace printing {

// Where one document goes. `draw` paints the pages (calling newPage between
// them) and returns false to abandon the document.
class PrintSink {
public:
    virtual ~PrintSink() = default;
    virtual bool printDocument(QPrinter &printer, const std::function<bool(QPainter &)> &draw) = 0;
    // The file the last document was written to; empty for a printer.
    virtual QString lastFile() const { return QString(); }
};

// Writes each document to a new numbered PDF file in a folder.
class PdfSink : public PrintSink {
public:
    explicit PdfSink(QString folder, QString stem = QStringLiteral("Print"));
    bool printDocument(QPrinter &printer, const std::function<bool(QPainter &)> &draw) override;
    // The files written so far, in order.
    QStringList documents() const { return documents_; }
    QString lastFile() const override { return documents_.isEmpty() ? QString() : documents_.last(); }
    QString folder() const { return folder_; }

private:
    QString folder_, stem_;
    QStringList documents_;
};

// Prints to the chosen system printer.
class DeviceSink : public PrintSink {
public:
    bool printDocument(QPrinter &printer, const std::function<bool(QPainter &)> &draw) override;
};

class Printer {
public:
    static Printer &instance();
    ~Printer();

    // Device names of the system's printers; empty when there is none.
    QStringList printerNames() const;
    // The printers to choose from: the system's, or "PDF" alone when it
    // lists none.
    QStringList deviceNames() const;
    // The current device's name; "PDF" when documents become files.
    QString deviceName() const;
    // Chooses the printer of that name ("PDF" while there is no printer);
    // false (and the current one kept) when no printer has it.
    bool setDeviceName(const QString &name);
    // True when documents go to PDF files.
    bool toPdf() const;

    void setPageSize(const QPageSize &size);
    // A paper size in millimetres; sizes of 0 or less are refused.
    bool setPaperMillimetres(double width, double height);
    QPageSize pageSize() const;
    void setLandscape(bool landscape);
    bool landscape() const;

    // Device pixels per inch of the current printer.
    int resolution() const;
    void setResolution(int dpi);
    // The whole paper and its printable area in device pixels; the
    // printable area's corner gives the physical offsets.
    QRect paperRect() const;
    QRect pageRect() const;
    // Unprintable margins in device pixels.
    int marginLeft() const;
    int marginTop() const;
    int marginRight() const;
    int marginBottom() const;

    // Prints one document through the sink; the painter's origin is the
    // corner of the paper, in device pixels. False when nothing was printed.
    bool print(const std::function<bool(QPainter &)> &draw);
    // One document holding `image` at `topLeft` (device pixels), drawn at
    // `size` (device pixels; the image's own size when empty).
    bool printImage(const QImage &image, QPoint topLeft, QSize size = {});

    // Replaces where documents go (tests install a PdfSink); null restores
    // the default: the system printer, or PDF files in the user's documents
    // folder when there is none.
    void setSink(std::shared_ptr<PrintSink> sink);
    PrintSink &sink();
    // The files that documents printed since the last call went to (none
    // when they went to a printer); the list starts empty again.
    QStringList takeWrittenFiles();
    // The underlying printer, for the system's print dialog.
    QPrinter &device();

private:
    Printer();
    std::unique_ptr<QPrinter> printer_;
    std::shared_ptr<PrintSink> sink_, defaultSink_;
    bool toPdf_ = false;
    QStringList written_;
};

// Millimetres to pixels at a resolution, rounded half to even.
int mmToPixels(double mm, double dpi);

} // namespace printing
