// Puts a picture on the clipboard or reads it, in a process of its own.
//   clipboard_tool set W H      a W x H pattern through Open/Set/Close
//   clipboard_tool get FILE     writes the clipboard's picture as PNG; exit 2 for none
#include "platform/clipboard/Clipboard.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("set")) {
        const int w = args[2].toInt(), h = args[3].toInt();
        gdi::HBITMAP bmp = gdi::CreateCompatibleBitmap(nullptr, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bmp->setPixel(x, y, uint32_t(x * 40) | uint32_t(y * 60) << 8 | 0x00700000u);
        if (!clipboard::OpenClipboard())
            return 1;
        clipboard::EmptyClipboard();
        const bool ok = clipboard::SetClipboardData(clipboard::CF_BITMAP, bmp);
        clipboard::CloseClipboard();
        return ok ? 0 : 1;
    }
    if (args.size() == 3 && args[1] == QLatin1String("get")) {
        const std::optional<QImage> img = clipboard::image();
        if (!img)
            return 2;
        return img->save(args[2], "PNG") ? 0 : 1;
    }
    return 3;
}
