#pragma once
#include <cstdint>

class chameleonButton;

// The looks a button is drawn in: normal (hover and focus are marks on it),
// pressed or toggled on, and disabled.
enum class ButtonLook { Normal, Pressed, Disabled };

// The fourteen styles of chameleonButton, one painter each: a look draws the
// face, the style's frame and shading and, through the button, its caption.
// Style 10 and styles outside 1-14 keep the bare face.
class chameleonButtonStyles {
public:
    static void paint(chameleonButton &button, ButtonLook look);

private:
    explicit chameleonButtonStyles(chameleonButton &button);

    void style1(ButtonLook look);
    void style2(ButtonLook look);
    void style3(ButtonLook look);
    void style4(ButtonLook look);
    void style5(ButtonLook look);
    void style6(ButtonLook look);
    void style7And8(ButtonLook look);
    void style9(ButtonLook look);
    void style11(ButtonLook look);
    void style12(ButtonLook look);
    void style13(ButtonLook look);
    void style14(ButtonLook look);
    void style3Bevel();

    // Primitives on the button's back buffer, colours as 0x00BBGGRR.
    void fill(int x, int y, int w, int h, uint32_t c);
    void outline(int x, int y, int w, int h, uint32_t c);
    void pixel(int x, int y, uint32_t c);
    void line(int x1, int y1, int x2, int y2, uint32_t c);
    void corners(int inset, uint32_t c);
    void ellipse(uint32_t pen, uint32_t brush);
    void frame(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, bool inset, bool flat);
    void gradient(float d, bool fromBottom, uint32_t base, bool proportional);
    void focus();
    uint32_t shift(uint32_t c, int v) const;
    uint32_t pshift(uint32_t c, int v) const;

    // The caption in one of the button's caption states; Normal's state 0
    // becomes the hover colour under the pointer.
    void caption(int state);
    void captionHover();

    chameleonButton &b_;
    const int W, H;
};
