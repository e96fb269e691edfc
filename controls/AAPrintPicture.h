#pragma once
#include <QImage>
#include <QWidget>
#include <cstdint>

namespace forms {
class PropertyBag;
}

// Lays one picture out on a printer page, previews the page and prints it
// in a number of copies through the program-wide printer. The page is
// composed in screen pixels, upright or on its side as Hvprinter last chose;
// its face shows the last composed page.
class AAPrintPicture : public QWidget {
    Q_OBJECT
public:
    explicit AAPrintPicture(QWidget *parent = nullptr);

    // Selects the printer and paper and reads the margins; raises MarginReaded.
    void GetPrinterMargin();
    // Paper width and height in millimetres for PaperSize; other sizes leave
    // the outputs unchanged.
    void GetPaperWH(int16_t &width, int16_t &height) const;
    // Composes the page and returns it.
    QImage GetPreview();
    // Composes the page and prints it Copies times, each copy a document of
    // its own. False when a copy could not be printed.
    bool PrintPicture();
    void Hvprinter(bool Hvprint);

    int32_t Align() const { return align_; }
    void setAlign(int32_t alnNewAlign);
    QImage Picture() const { return picture_; }
    void setPicture(const QImage &picNewPicture);
    uint32_t BackColor() const { return backColor_; }
    void setBackColor(uint32_t colNewBackColor);
    uint32_t BorderColor() const { return borderColor_; }
    void setBorderColor(uint32_t colNewBorderColor);
    bool ShowBorder() const { return showBorder_; }
    void setShowBorder(bool blnNewShowBorder);
    QString DefultPrinter() const { return defultPrinter_; }
    void setDefultPrinter(const QString &strNewDefultPrinter);
    int32_t PaperSize() const { return paperSize_; }
    void setPaperSize(int32_t prpNewPaperSize);
    int16_t PaperWidth() const { return paperWidth_; }
    void setPaperWidth(int16_t intNewPaperWidth);
    int16_t PaperHeight() const { return paperHeight_; }
    void setPaperHeight(int16_t intNewPaperHeight);
    bool Stretch() const { return stretch_; }
    void setStretch(bool blnNewStretch);
    int16_t Copies() const { return copies_; }
    void setCopies(int16_t intNewCopies);

    void InitProperties();
    void ReadProperties(const forms::PropertyBag &bag);
    void WriteProperties(forms::PropertyBag &bag) const;

    // Printer margins in printer pixels, as last read.
    int32_t marginLeft() const { return left_; }
    int32_t marginTop() const { return top_; }
    int32_t marginRight() const { return right_; }
    int32_t marginBottom() const { return bottom_; }
    bool LandscapeFlag() const { return landscapeFlag_; }
    // Where the picture lies on the last composed page (screen pixels).
    QRect pictureRect() const { return pictureRect_; }

signals:
    void MarginReaded(int32_t lngLeft, int32_t lngTop, int32_t lngRight, int32_t lngBottom);
    // A property changed, under the property's own name.
    void PropertyChanged(const QString &name);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QImage ComposePrintPage();
    int screenDpi() const;

    int32_t align_ = 4;
    QImage picture_;
    uint32_t backColor_ = 0xFFFFFF;
    uint32_t borderColor_ = 0;
    bool showBorder_ = true;
    QString defultPrinter_;
    int32_t paperSize_ = 2;
    int16_t paperWidth_ = 210;
    int16_t paperHeight_ = 297;
    bool stretch_ = false;
    int16_t copies_ = 1;

    int32_t top_ = 0, left_ = 0, right_ = 0, bottom_ = 0;
    bool landscapeFlag_ = false;
    QImage picPrint_;
    QRect pictureRect_;
};
