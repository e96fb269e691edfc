#pragma once
#include <QImage>
#include <cstdint>

// The picture operations of the image-processing control, each on a 32-bit
// picture (RGB32) and returning the changed picture. Effects that scatter
// pixels draw from the program-wide random source.
namespace imageeffects {

// Turned counter-clockwise by `degrees`; the picture grows to hold the
// turned one and uncovered parts take `fill` (0x00BBGGRR or a system colour).
// Multiples of 90 move pixels exactly.
QImage rotate(const QImage &img, double degrees, uint32_t fill);
QImage flipVertical(const QImage &img);
QImage mirror(const QImage &img);
// To exactly width x height; smooth: bicubic, else nearest pixel.
QImage resize(const QImage &img, int width, int height, bool smooth);

// amount -100..100: added to every channel as a share of full scale.
QImage brightness(const QImage &img, int amount);
// amount -100..100: spread around mid-grey scaled by (100 + amount) / 100.
QImage contrast(const QImage &img, int amount);
// A raised-button bevel: band width from height (0-100, up to a quarter of
// the shorter side), light top-left and dark bottom-right by weight (0-100).
QImage buttonEdge(const QImage &img, int height, int weight);
// 3x3 mean blended in by amount (0-100) per cent.
QImage smooth(const QImage &img, int amount);
// Bright streaks blown to the right, longer with amount (0-50).
QImage wind(const QImage &img, int amount);
// Black contour lines on white between brightness bands of width
// 5.1 x step (step >= 1; the dialog passes 50 / amount).
QImage topographicMap(const QImage &img, double step);
// Twisted around the centre by up to `degrees` (0-300), fading to the edge.
QImage swirl(const QImage &img, int degrees);
// Each pixel taken from a random place up to 3 pixels away.
QImage spray(const QImage &img);
// Channels at or above 256 - 32 x bits (bits 0-4) are inverted.
QImage solarize(const QImage &img, int bits);
// Rows shifted sideways along a sine wave of the given amplitude (0-10).
QImage rippleRows(const QImage &img, int amount);
// Columns shifted up and down along a sine wave of the given amplitude.
QImage rippleColumns(const QImage &img, int amount);
// Each pixel taken from a random place up to `amount` (1-20) pixels away.
QImage pixelExplosion(const QImage &img, int amount);
// Mean of the picture and two copies moved left and right (rows) or up and
// down (columns) by fraction x the picture's width or height.
QImage shakeHorizontal(const QImage &img, double fraction);
QImage shakeVertical(const QImage &img, double fraction);
// Sobel gradient magnitude per channel.
QImage edgeDetect(const QImage &img);

} // namespace imageeffects
