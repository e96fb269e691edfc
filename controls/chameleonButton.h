#pragma once
#include "controls/chameleonButtonStyles.h"
#include "platform/gdi/StdPicture.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>

class QTimer;
namespace forms {
class PropertyBag;
}

// The viewer's own push button: fourteen looks (ButtonType), four colour
// schemes, a picture beside or behind the caption, a hover look with its own
// picture, an optional toggle behaviour and a window region per style. It
// draws into a kept back buffer; every change of look is one DrawButton,
// whose style painters live in chameleonButtonStyles.
class chameleonButton : public QWidget {
    Q_OBJECT

public:
    explicit chameleonButton(QWidget *parent = nullptr);
    ~chameleonButton() override;

    // Properties.
    uint32_t BackColor() const { return backColor_; }
    void setBackColor(uint32_t value);
    uint32_t BackOver() const { return backOver_; }
    void setBackOver(uint32_t value);
    uint32_t ForeColor() const { return foreColor_; }
    void setForeColor(uint32_t value);
    uint32_t ForeOver() const { return foreOver_; }
    void setForeOver(uint32_t value);
    uint32_t MaskColor() const { return maskColor_; }
    void setMaskColor(uint32_t value);
    int32_t ButtonType() const { return buttonType_; }
    void setButtonType(int32_t value);
    QString Caption() const { return caption_; }
    void setCaption(const QString &value);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool value);
    QFont Font() const { return font(); }
    void setFont(const QFont &value);
    bool FontBold() const { return font().bold(); }
    void setFontBold(bool value);
    bool FontItalic() const { return font().italic(); }
    void setFontItalic(bool value);
    bool FontUnderline() const { return font().underline(); }
    void setFontUnderline(bool value);
    int16_t FontSize() const;
    void setFontSize(int16_t value);
    QString FontName() const { return font().family(); }
    void setFontName(const QString &value);
    int32_t ColorScheme() const { return colorScheme_; }
    void setColorScheme(int32_t value);
    bool ShowFocusRect() const { return showFocusRect_; }
    void setShowFocusRect(bool value);
    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int value);
    const gdi::StdPicture &MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const gdi::StdPicture &value);
    bool HandPointer() const { return handPointer_; }
    void setHandPointer(bool value);
    QWidget *hwnd() { return this; }
    bool SoftBevel() const { return softBevel_; }
    void setSoftBevel(bool value);
    const gdi::StdPicture &PictureNormal() const { return pictureNormal_; }
    void setPictureNormal(const gdi::StdPicture &value);
    const gdi::StdPicture &PictureOver() const { return pictureOver_; }
    void setPictureOver(const gdi::StdPicture &value);
    int32_t PicturePosition() const { return picturePosition_; }
    void setPicturePosition(int32_t value);
    bool UseMaskColor() const { return useMaskColor_; }
    void setUseMaskColor(bool value);
    bool UseGreyscale() const { return useGreyscale_; }
    void setUseGreyscale(bool value);
    int32_t SpecialEffect() const { return specialEffect_; }
    void setSpecialEffect(int32_t value);
    bool CheckBoxBehaviour() const { return checkBoxBehaviour_; }
    void setCheckBoxBehaviour(bool value);
    bool Value() const { return value_; }
    void setValue(bool value);

    // Ambient: the host shows this button as its default button.
    bool DisplayAsDefault() const { return displayAsDefault_; }
    void setDisplayAsDefault(bool value);

    // Methods.
    void DisableRefresh() { isShown_ = false; }
    void Refresh();

    // The stored design properties.
    void ReadProperties(const forms::PropertyBag &bag);
    void WriteProperties(forms::PropertyBag &bag) const;

    // The access key taken from the caption (lower case), 0 for none.
    QChar AccessKey() const { return accessKey_; }
    // The state the last redraw drew (0 normal, 2 pressed) and whether the
    // hover look is on; for hosts and tests.
    int LastState() const { return lastState_; }
    bool IsOver() const { return isOver_; }
    // The kept image of the button.
    const QImage &surface() const { return surface_; }

    // Colour arithmetic, on 0x00BBGGRR values.
    static uint32_t ShiftColor(uint32_t color, int value, bool proportional, bool softBevel);
    static uint32_t LightenBlend(uint32_t color, int base);
    // The caption's access key as the caption rules find it.
    static QChar accessKeyOf(const QString &caption);
    // The window region of a style at a size.
    static QRegion MakeButtonRegion(int style, int width, int height);

signals:
    void Click();
    void MouseDown(short &Button, short &Shift, float &X, float &Y);
    void MouseMove(short &Button, short &Shift, float &X, float &Y);
    void MouseUp(short &Button, short &Shift, float &X, float &Y);
    void KeyPress(short &KeyAscii);
    void KeyDown(short &KeyCode, short &Shift);
    void KeyUp(short &KeyCode, short &Shift);
    void MouseOver();
    void MouseOut();
    // A setter changed a stored property (its key).
    void PropertyChanged(const QString &key);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    friend class chameleonButtonStyles;

    // Drawing words of the styles.
    struct Colors {
        uint32_t face = 0, light = 0, highlight = 0, shadow = 0, darkShadow = 0;
        uint32_t text = 0, hoverText = 0, accent = 0, accentFill = 0, mask = 0, raisedFace = 0;
    };

    void DrawButton(int state, bool force);
    void ApplyColorScheme();
    void CalcTextRects();
    void CalcPictureSize();
    void CalcPictureRect();
    void SetAccessKey();
    void CaptureParentBackdrop();
    bool IsCursorOver() const;
    void overTick();
    void clickSteps();
    void redrawLast() { DrawButton(lastState_, true); }
    void changed(const char *key) { emit PropertyChanged(QString::fromLatin1(key)); }
    void applyPointer();
    void fontChanged(const QFont &value);
    void sizeSteps();
    uint32_t shift(uint32_t c, int v) const { return ShiftColor(c, v, false, softBevel_); }
    uint32_t pshift(uint32_t c, int v) const { return ShiftColor(c, v, true, softBevel_); }

    // The caption and pictures on the back buffer.
    QFont captionFont() const;
    void drawText(const gdi::RECT &r, uint32_t color);
    void DrawCaption(int state);
    void DrawCaptionEffect(const gdi::RECT &r);
    void DrawPictures(ButtonLook look);
    void DrawPictureEffect(int k, const gdi::StdPicture &picture);
    void DrawButtonPicture(int x, int y, int width, int height, const gdi::StdPicture &picture,
                           int64_t brushColor, bool oneColor, bool greyscale, bool blend);

    // Properties.
    uint32_t backColor_, backOver_, foreColor_, foreOver_;
    uint32_t maskColor_ = 0xC0C0C0;
    int32_t buttonType_ = 2;
    QString caption_;
    bool enabled_ = true;
    int32_t colorScheme_ = 1;
    bool showFocusRect_ = true;
    int mousePointer_ = 0;
    gdi::StdPicture mouseIcon_;
    bool handPointer_ = false;
    bool softBevel_ = false;
    gdi::StdPicture pictureNormal_, pictureOver_;
    int32_t picturePosition_ = 0;
    bool useMaskColor_ = true;
    bool useGreyscale_ = false;
    int32_t specialEffect_ = 0;
    bool checkBoxBehaviour_ = false;
    bool value_ = false;
    bool displayAsDefault_ = false;

    // State.
    int lastButton_ = 0;
    int lastKeyDown_ = 0;
    bool hasFocus_ = false;
    bool isOver_ = false;
    bool isShown_ = true;
    int lastState_ = 0;
    QString lastCaption_;
    bool inCapture_ = false;
    bool afterDblClick_ = false;
    int w_ = 0, h_ = 0;
    QRect focusRect_;
    QChar accessKey_;
    int shortcutId_ = 0;
    QImage surface_;
    QImage backdrop_;
    QTimer *OverTimer;

    // Layout and drawing colours.
    Colors c_;
    gdi::RECT textRect_, pressedTextRect_, captionArea_;
    int textW_ = 0, textH_ = 0;
    int picLeft_ = 0, picTop_ = 0, picW_ = 0, picH_ = 0;
    int captionState_ = 0;
    bool boldCaption_ = false;
};
