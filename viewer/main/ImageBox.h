#pragma once
#include <QString>
#include <QVector>

class Form1;
class chameleonButton;
class ThumbNailList;

// The Image Box: the "basket" folder in the program folder, which the
// bottom strip shows in place of the current folder (ThumBasket, with its
// buttons on Thumbasket_Menu). Files are copied in, shown, deleted to the
// trash and handed to the basket dialog.
class ImageBox {
public:
    explicit ImageBox(Form1 &form);
    ~ImageBox();

    // The basket folder (not made here).
    static QString basketFolder();

    // Tools item 7 and the strip popup's "Image Box": folder strip or basket.
    void SwitchStrip();
    // "Add to Image Box...": copies file into the basket.
    void AddToBasket(const QString &file);
    // The strip popup's "Refresh": the basket strip or the folder strip.
    void Refresh();
    void RebuildBasketStrip();
    void RefreshBottomStrip();
    // Shows the folder strip again (what a new current folder does).
    void ShowFolderStrip();
    void ThumBasket_ThumbClick(int Index, int Button, const QString &FileName);
    void Delete_Box_Click();
    void BasketMenu_Click(int Index);
    void ForwardBasketButton(int Index) { BasketMenu_Click(Index); }
    // A thumbnail of the folder strip clicked with another button than the
    // left one: its popup, acting on that file.
    void ThumBottom_Popup(const QString &FileName);
    // The thumbnail popup's items: 0 add to the basket, 1 delete.
    void optBasket(int Index);

    bool BasketShowing = false;
    QString BasketSelectedFile;
    // The thumbnail whose popup was opened last.
    QString PopupFile;
    chameleonButton *Delete_Box = nullptr;
    QVector<chameleonButton *> BasketMenu;

private:
    void setChecks(bool on);
    ThumbNailList *basketStrip() const;
    Form1 &f_;
};
