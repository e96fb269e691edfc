#pragma once
#include <QPixmap>
#include <vector>

class QPainter;

// A list of equally sized images, numbered from 1, drawn transparently.
class ImageList {
public:
    ImageList(int width = 16, int height = 16) : width_(width), height_(height) {}
    // Adds an image, scaled to the list's size; returns its number.
    int Add(const QPixmap &picture);
    int Count() const { return int(images_.size()); }
    int ImageWidth() const { return width_; }
    int ImageHeight() const { return height_; }
    // The image of a number, or an empty pixmap.
    QPixmap Image(int Index) const;
    // Draws image Index at (x, y); a number without an image draws nothing.
    void Draw(QPainter &p, int Index, int x, int y) const;

private:
    int width_, height_;
    std::vector<QPixmap> images_;
};
