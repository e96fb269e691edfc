/*
 * Tests the path text helpers: file name and lowercased extension taken from a path, and colour
 * values turned into "#RRGGBB" text.
 */
#include "platform/forms/SystemColors.h"
#include "platform/shell/PathText.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

TEST(PathText, FileNameAndExtension)
{
    struct Case {
        const char *path, *name, *extension;
    } cases[] = {
        {"/p/q/a.png", "a.png", "png"},   {"a.png", "a.png", "png"},        {"/p/q/", "", ""},
        {"/p.d/readme", "readme", ""},    {"/p/archive.tar.gz", "archive.tar.gz", "gz"},
        {"/p/.hidden", ".hidden", "hidden"}, {"", "", ""}, {"/p/Photo.JPG", "Photo.JPG", "jpg"},
        {"noext", "noext", ""},
    };
    // ".hidden" yields the extension "hidden", and "Photo.JPG" yields a lowercase "jpg".
    for (const Case &c : cases) {
        const QString path = QString::fromLatin1(c.path);
        EXPECT_EQ(shell::StripPath(path), QString::fromLatin1(c.name)) << c.path;
        EXPECT_EQ(shell::GetExtension(path), QString::fromLatin1(c.extension)) << c.path;
    }
}

TEST(PathText, ColorToHtmlGivesRedGreenBlue)
{
    struct Case {
        uint32_t colour;
        const char *html;
    } cases[] = {
        {0xFF, "#FF0000"}, {0, "#000000"}, {0x123456, "#563412"},
        // Bits above the colour are no part of it.
        {0x7F00FF00, "#00FF00"},
    };
    // The low byte is red, so 0x123456 gives red 0x56, green 0x34, blue 0x12: "#563412".
    for (const Case &c : cases)
        EXPECT_EQ(shell::ColorToHtml(c.colour), QString::fromLatin1(c.html)) << std::hex << c.colour;
    // A system colour is the desktop's colour for it.
    const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
    EXPECT_EQ(shell::ColorToHtml(forms::vbWindowBackground), window.name().toUpper());
}

} // namespace
