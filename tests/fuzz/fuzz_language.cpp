// The language file reader on any file: every line read is the line in the
// file (its end and one carriage return before it dropped), in order, up to
// the table's size, and no line past those is read.
#include "tests/fuzz/FuzzCheck.h"
#include "controls/LanguageTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.leg"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    // The file's lines, found byte by byte.
    std::vector<std::string> lines;
    std::string current;
    bool open = false;
    for (size_t i = 0; i < size && i < (size_t(1) << 20); ++i) {
        if (data[i] == '\n') {
            if (!current.empty() && current.back() == '\r')
                current.pop_back();
            lines.push_back(current);
            current.clear();
            open = false;
        } else {
            current.push_back(char(data[i]));
            open = true;
        }
    }
    if (open) {
        if (current.back() == '\r')
            current.pop_back();
        lines.push_back(current);
    }
    const int expected = int(std::min<size_t>(lines.size(), language::kLines));
    require(language::loadLanguageFile(file) == expected, "every line of the file is read, up to the table's size");
    for (int n = 0; n < language::kLines; ++n) {
        require(language::lineRead(n) == (n < expected), "only lines of the file are marked read");
        const QString want = n < expected ? QString::fromUtf8(lines[size_t(n)].data(), qsizetype(lines[size_t(n)].size()))
                                          : QString();
        require(language::line(n) == want, "each line read is the line in the file");
    }
    return 0;
}
