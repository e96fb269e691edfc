#include "platform/forms/SystemColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace forms {
namespace {

struct Entry { QPalette::ColorGroup group; QPalette::ColorRole role; uint32_t fallback; };

// Index -> palette role, with a classic colour when no application runs.
const Entry kTable[] = {
    {QPalette::Active, QPalette::Button, 0xC8C8C8},        // scroll bars
    {QPalette::Active, QPalette::Dark, 0x000000},          // desktop
    {QPalette::Active, QPalette::Highlight, 0xD1B499},     // active title bar
    {QPalette::Inactive, QPalette::Highlight, 0xDBCDBF},   // inactive title bar
    {QPalette::Active, QPalette::Window, 0xF0F0F0},        // menu bar
    {QPalette::Active, QPalette::Base, 0xFFFFFF},          // window background
    {QPalette::Active, QPalette::Shadow, 0x646464},        // window frame
    {QPalette::Active, QPalette::WindowText, 0x000000},    // menu text
    {QPalette::Active, QPalette::Text, 0x000000},          // window text
    {QPalette::Active, QPalette::HighlightedText, 0x000000}, // title bar text
    {QPalette::Active, QPalette::Window, 0xB4B4B4},        // active border
    {QPalette::Inactive, QPalette::Window, 0xFCF7F4},      // inactive border
    {QPalette::Active, QPalette::Mid, 0xABABAB},           // application workspace
    {QPalette::Active, QPalette::Highlight, 0xFF9933},     // highlight
    {QPalette::Active, QPalette::HighlightedText, 0xFFFFFF}, // highlight text
    {QPalette::Active, QPalette::Button, 0xF0F0F0},        // button face
    {QPalette::Active, QPalette::Dark, 0xA0A0A0},          // button shadow
    {QPalette::Disabled, QPalette::Text, 0x6D6D6D},        // grey text
    {QPalette::Active, QPalette::ButtonText, 0x000000},    // button text
    {QPalette::Inactive, QPalette::WindowText, 0x544E43},  // inactive caption text
    {QPalette::Active, QPalette::Light, 0xFFFFFF},         // 3D highlight
    {QPalette::Active, QPalette::Shadow, 0x696969},        // 3D dark shadow
    {QPalette::Active, QPalette::Midlight, 0xE3E3E3},      // 3D light
    {QPalette::Active, QPalette::ToolTipText, 0x000000},   // info text
    {QPalette::Active, QPalette::ToolTipBase, 0xE1FFFF},   // info background
};

} // namespace

bool isSystemColor(uint32_t color)
{
    return (color & 0x80000000u) != 0;
}

uint32_t translateColor(uint32_t color)
{
    if (!isSystemColor(color))
        return color & 0x00FFFFFFu;
    const uint32_t index = color & 0xFFu;
    if (index >= sizeof(kTable) / sizeof(kTable[0]))
        return 0;
    const Entry &e = kTable[index];
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return e.fallback;
    return fromQColor(QGuiApplication::palette().color(e.group, e.role));
}

QColor toQColor(uint32_t color)
{
    const uint32_t c = translateColor(color);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

uint32_t fromQColor(const QColor &c)
{
    return RGB(c.red(), c.green(), c.blue());
}

} // namespace forms
