// The thumbnail list's HTML album: the export run, its files and names.
#include "viewer/thumbnails/ThumbNailList.h"

#include "viewer/thumbnails/ThumbLoader.h"
#include "viewer/thumbnails/ThumbPage.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Responder.h"
#include "platform/forms/SystemColors.h"
#include "platform/paths/ProgramFolder.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QUrl>

namespace {

// Throws a forms::Error under the source "ThumbNailList"; MakeHtmlGallery's catch restores the
// flags and shows its description in a message box.
[[noreturn]] void fail(int number, const QString &description)
{
    throw forms::Error(number, QStringLiteral("ThumbNailList"), description);
}

// Builds a progress caption by plain concatenation; for example, text, 3, " from: " and 10 give
// text + "3 from: 10".
QString counted(const QString &text, int k, const QString &from, int n)
{
    return text + QString::number(k) + from + QString::number(n);
}

// The stem of a file name (the text before its last dot), unique among the
// album's files and clear of the page decorations' names.
QString uniqueStem(const QString &name, QSet<QString> &used)
{
    // Only a dot after the first character splits the name, so "a.b.jpg" gives "a.b" while ".jpg"
    // keeps the whole name as its base.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    QString stem = base;
    // If "photo" is taken, this tries "photo_2", then "photo_3", and so on. The set is seeded with
    // the decorations' stems, so no picture's jpg overwrites them.
    for (int k = 2; used.contains(stem); ++k)
        stem = base + QStringLiteral("_%1").arg(k);
    used.insert(stem);
    return stem;
}

// Copies a decoration file into the album; one already there with other
// content is replaced only when the user agrees.
void copyDecoration(const QString &name, const QString &folder)
{
    const QString source = paths::assetPath(name);
    const QString target = folder + u'/' + name;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        fail(53, QStringLiteral("File not found: ") + source);
    // The whole asset is read first; a file already in the album with identical bytes is left
    // alone without asking.
    const QByteArray bytes = in.readAll();
    QFile old(target);
    if (old.exists()) {
        if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes)
            return;
        // If the user declines, the old file stays and the export goes on without an error.
        if (forms::MsgBox(target + QStringLiteral("\nalready exists. Replace it?"), forms::vbYesNo | forms::vbQuestion) !=
            forms::vbYes)
            return;
    }
    QString error;
    if (!codecs::writeFileAtomically(target, bytes, &error))
        fail(75, error);
}

} // namespace

bool ThumbNailList::MakeFolderPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Returns true also when the folder already existed; mkpath's own result is not used, only
    // whether a directory is there afterwards.
    QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

QString ThumbNailList::SafeFileName(const QString &name)
{
    // Each space or reserved character becomes an underscore, so "My Pic?.PNG" turns into
    // "My_Pic_.PNG".
    static const QString reserved = QStringLiteral("\\/:;*?,<>|%+=\"");
    QString out;
    for (QChar c : name.trimmed()) {
        out += (c == u' ' || reserved.contains(c)) ? QChar(u'_') : c;
        // The check comes after the append, so the result can hold up to 211 characters.
        if (out.size() > 210)
            break;
    }
    return out;
}

HtmlGalleryPages::Look ThumbNailList::look() const
{
    // The colours and language handed to the page writer; it is rebuilt for each detail page, so
    // the current settings are used.
    HtmlGalleryPages::Look l;
    l.pageBack = htmlBack_;
    l.link = htmlLink_;
    l.hoverFore = htmlHoverFore_;
    l.hoverBack = htmlHoverBack_;
    l.thumbBorder = htmlBorderColor_;
    l.frameBack = htmlFrameBack_;
    l.language = language_;
    return l;
}

void ThumbNailList::unloadWorkPage()
{
    if (!PreviewPage)
        return;
    PreviewPage->hide();
    // Deletion is deferred to the event loop; clearing the pointer makes a second call do nothing.
    PreviewPage->deleteLater();
    PreviewPage = nullptr;
}

void ThumbNailList::MakeHtmlGallery(QString &GalleryRoot, const QString &BodyText, const QString &CustomHeaderlinks,
                                    const QString &defPath, const QVariant &JpgAdjust, const QString &Titles)
{
    // A call made while an export runs (for example from the DoEvents in its loop) returns at
    // once.
    const forms::ReentryGuard once(exporting_);
    if (once.alreadyRunning())
        return;
    // DoEvents and the emitted signal can destroy the list, so restore and the later steps check
    // this pointer first.
    const QPointer<ThumbNailList> self(this);
    GalleryBusy = true;
    if (GalleryRoot.isEmpty())
        GalleryRoot = paths::programFolder();
    if (!BodyText.isEmpty())
        Pages.StoredBodyText = BodyText;
    if (!CustomHeaderlinks.isEmpty())
        Pages.StoredHeaderLinks = CustomHeaderlinks;
    // Every way out leaves the flags, the work page and the pointer as they were.
    const auto restore = [&] {
        if (!self)
            return;
        Pages.cancelIndexPage();
        Loading = false;
        StopLoading = false;
        GalleryBusy = false;
        unloadWorkPage();
        Gradient->hide();
    };
    // Without a Gallery folder under the root, the export ends silently with the flags restored.
    if (!MakeFolderPath(GalleryRoot + QStringLiteral("/Gallery"))) {
        restore();
        return;
    }
    OutputFolder = defPath;
    const QString D = QDir::cleanPath(defPath);
    // OriginalPics holds the framed full-size copies and the detail pages; the plain jpgs go into
    // D itself.
    if (!MakeFolderPath(D + QStringLiteral("/OriginalPics"))) {
        forms::MsgBox(QStringLiteral("Kan direcory : ") + D + u'\n' + QStringLiteral("Niet maken"));
        restore();
        return;
    }
    if (QFileInfo::exists(D + QStringLiteral("/index.htm")) &&
        forms::MsgBox(D + QStringLiteral("/index.htm\nalready exists. Replace the album?"),
                      forms::vbYesNo | forms::vbQuestion) != forms::vbYes) {
        restore();
        return;
    }

    const bool dutch = language_ == 1, english = language_ == 0;
    // Languages other than 0 and 1 leave LbInfo's text as it is.
    const auto caption = [&](const QString &nl, const QString &en) {
        if (dutch)
            LbInfo->setText(nl);
        else if (english)
            LbInfo->setText(en);
    };
    const QString originals = D + QStringLiteral("/OriginalPics/");
    bool aborted = false;
    try {
        forms::Hourglass hourglass;
        const QString S = File1Path.endsWith(u'/') ? File1Path : File1Path + u'/';
        ThumbInnerframe->show();
        ThumbInnerframe->move(ThumbInnerframe->x(), 0);
        StopLoading = false;
        Loading = true;
        const QStringList files = File1;
        const int n = int(files.size());
        QString error;
        if (!Pages.WriteIndexHead(Titles, D, look(), &error))
            fail(75, error);
        // An empty list fails only after the index head has been written.
        if (n == 0)
            fail(forms::errSubscript, QStringLiteral("Subscript out of range"));
        GalleryTable = QVector<GalleryRow>(n);

        unloadWorkPage();
        PreviewPage = new ThumbPage(-1, ThumbInnerframe);
        PreviewPage->setObjectName(QStringLiteral("PreviewPage"));
        PreviewPage->setBackColor(htmlBorderColor_);
        // The work page sits out of view at 1x1 until the first picture centres it in the outer
        // frame.
        PreviewPage->setGeometry(-200, -200, 1, 1);
        PreviewPage->show();
        PreviewPage->raise();

        const int t = htmlBorder_;
        // A string is read by its leading number; the result is rounded and clamped to 0..100, so
        // 120 becomes 100.
        const double quality = JpgAdjust.typeId() == QMetaType::QString ? forms::leadingNumber(JpgAdjust.toString())
                                                                         : JpgAdjust.toDouble();
        const int q = forms::roundEvenClamp(quality, 0, 100);
        QSet<QString> used{QStringLiteral("bg-tile"), QStringLiteral("masthead")};

        const forms::LoopGuard guard{this};
        for (int i = 0; i < n; ++i) {
            // Lets a Stop request set StopLoading. If the list is gone, the function returns
            // without restoring, since nothing is left to restore.
            forms::DoEvents();
            if (!guard.stands())
                return; // the list went, or the program ends
            if (StopLoading) {
                // After a stop, the decorations, the index close and the detail pages for the rows
                // already filled still run.
                aborted = true;
                break;
            }
            const QString entry = files[i];
            // An empty entry leaves its row unfilled, so it gets no index cell and no detail page.
            if (entry.isEmpty())
                continue;
            const int k = i + 1;
            QString readError;
            const QImage picture = codecs::readPictureFile(S + entry, &readError);
            // Any unreadable picture ends the whole export through the catch below.
            if (picture.isNull())
                fail(481, entry + QStringLiteral(": ") + readError);
            P_loadWidth = picture.width();
            P_loadHeight = picture.height();
            int tw = 0, th = 0;
            // FitInBox works from P_loadWidth and P_loadHeight, so they must be set first; the box
            // is htmlSize_ square, with the border as its margin.
            FitInBox(htmlSize_, htmlSize_, tw, th, t);
            if (tw <= 0 || th <= 0)
                fail(11, QStringLiteral("Division by zero"));

            PreviewPage->setBackColor(htmlBorderColor_);
            PreviewPage->setGeometry(
                forms::roundEven(ThumbOuterFrame->width() / 2.0 - (t + tw) / 2.0),
                forms::roundEven(ThumbOuterFrame->height() / 2.0 - (t + th) / 2.0), t + tw, t + th);
            PreviewPage->Cls();
            caption(counted(QStringLiteral(" Bezig met maken html Master pagina, afbeelding: "), k, QStringLiteral(" van: "), n),
                    counted(QStringLiteral(" Creating html Master page, processing Picture: "), k, QStringLiteral(" from: "), n));
            PreviewPage->drawPicture(picture.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), t / 2, t / 2);

            // "My Pic.PNG" becomes "my_pic.png" and then the stem "my_pic"; a later "my pic.jpg"
            // gets "my_pic_2".
            const QString stem = uniqueStem(SafeFileName(entry).toLower(), used);
            const QString jpg = stem + QStringLiteral(".jpg");
            const QByteArray plain = codecs::encodePicture(picture, codecs::PictureFormat::Jpeg, q, &error);
            if (plain.isEmpty() || !codecs::writeFileAtomically(D + u'/' + jpg, plain, &error))
                fail(75, error);

            QByteArray framed = plain;
            if (t >= 1) {
                // The border is scaled to full size by the integer ratio: t=4, a width of 1600 and
                // tw=160 give a ratio of 10, so bw=40, which is 20 pixels on each side. With t=0
                // the framed copy is the plain bytes.
                const int bw = t * (picture.width() / tw), bh = t * (picture.height() / th);
                QImage frame(picture.width() + bw, picture.height() + bh, QImage::Format_RGB32);
                frame.fill(forms::toQColor(htmlBorderColor_));
                QPainter(&frame).drawImage(bw / 2, bh / 2, picture);
                framed = codecs::encodePicture(frame, codecs::PictureFormat::Jpeg, q, &error);
            }
            caption(counted(QStringLiteral(" Bezig met comprimeren naar jpg formaat, afbeelding: "), k, QStringLiteral(" van: "), n),
                    counted(QStringLiteral(" Compressing picture to jpg format, Picture: "), k, QStringLiteral(" from: "), n));
            if (framed.isEmpty() || !codecs::writeFileAtomically(originals + jpg, framed, &error))
                fail(75, error);

            GalleryRow &row = GalleryTable[i];
            row.filled = true;
            row.pagePath = originals + stem + QStringLiteral(".htm");
            row.pageName = stem + QStringLiteral(".htm");
            row.jpg = jpg;
            row.info = HtmlGalleryPages::PictureInfoBlock(originals, jpg, picture.width(), picture.height(), language_);
            row.width = picture.width();
            row.height = picture.height();
            // The index cell links to the detail page by a path relative to D.
            Pages.WriteIndexCell(jpg, QStringLiteral("OriginalPics/") + row.pageName, th, tw, n - 1);
        }

        copyDecoration(QStringLiteral("bg-tile.jpg"), D);
        copyDecoration(QStringLiteral("masthead.jpg"), D);
        if (!Pages.CloseIndexPage(&error))
            fail(75, error);

        // Detail pages of the pictures written, linked in list order.
        QVector<int> rows;
        // Only filled rows are linked, so previous and next skip empty entries and, after a stop,
        // the pictures never written.
        for (int j = 0; j < n; ++j)
            if (GalleryTable[j].filled)
                rows << j;
        for (int r = 0; r < rows.size(); ++r) {
            forms::DoEvents();
            if (!guard.stands())
                return;
            const GalleryRow &row = GalleryTable[rows[r]];
            // The count runs over the written pages but is shown against n, the number of all
            // entries.
            caption(counted(QStringLiteral(" Bezig met maken html Detail pagina`s, afbeelding: "), r + 1, QStringLiteral(" van: "), n),
                    counted(QStringLiteral(" Creating html Detail pages, processing Picture: "), r + 1, QStringLiteral(" from: "), n));
            const QString previous = r > 0 ? GalleryTable[rows[r - 1]].pageName : QString();
            const QString next = r + 1 < rows.size() ? GalleryTable[rows[r + 1]].pageName : QString();
            if (!HtmlGalleryPages::WriteDetailPage(row.info, row.width, row.height, row.pagePath, row.jpg, previous,
                                                   next, look(), &error))
                fail(75, error);
        }
        // After a stop there is no signal, no closing caption and no browser, but restore still
        // runs.
        if (!aborted) {
            emit HtmLGaleryCreated(true, n, QString());
            // A slot may have destroyed the list; the return skips restore and RunFile.
            if (!self)
                return;
            caption(QStringLiteral(" Klaar !!"), QStringLiteral(" All done !!"));
        }
    } catch (const forms::Error &e) {
        // The flags are restored before the modal box, so the list is usable again while the
        // message shows.
        if (self) {
            restore();
            forms::MsgBox(e.description());
        }
        return;
    }
    restore();
    if (!aborted)
        RunFile(D + QStringLiteral("/index.htm"), D, 1);
}

void ThumbNailList::RunFile(const QString &File, const QString &Filepath, int RunStyle)
{
    // Both arguments are ignored; the file opens with the desktop's default handler for its type.
    Q_UNUSED(Filepath);
    Q_UNUSED(RunStyle);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(File)))
        forms::MsgBox(QStringLiteral("Fout met openen van de browser !!"));
}

void ThumbNailList::Html_Thumbnail_Preview()
{
    GalleryBusy = true;
    UnloadThumbPages();
    UnloadInnerFrames();
    ThumbInnerframe->show();
    paintBack(ThumbOuterFrame, htmlBack_);
    paintBack(ThumbInnerframe, htmlBack_);
    ThumbPage_[0]->hide();
    const int t = htmlBorder_;
    // p is the side of each mock cell. With htmlSize_=100 and t=4, p=117: the columns sit at x=3
    // and x=123, and the rows at y=20, 140, 260 and 380.
    const int p = 13 + htmlSize_ + t;
    P_loadWidth = previewSample_.width();
    P_loadHeight = previewSample_.height();
    int tw = 0, th = 0;
    FitInBox(htmlSize_, htmlSize_, tw, th, t);
    // Eight pages in four rows of two; page 0 stays hidden. Only the left column shows the sample,
    // with its border; the right cells stay empty.
    for (int k = 1; k <= 8; ++k) {
        const int r = (k - 1) / 2;
        const bool left = (k - 1) % 2 == 0;
        LoadThumbPage(k, left ? 3 : p + 6, 20 + r * (p + 3), p, p);
        ThumbPage *cell = page(k);
        if (!cell)
            continue;
        cell->setBackColor(htmlFrameBack_);
        cell->Cls();
        if (left && tw > 0 && th > 0) {
            const int x = p / 2 - tw / 2, y = p / 2 - th / 2;
            if (t != 0)
                cell->fillBox(x - t, y - t, x + tw + t, y + th + t, htmlBorderColor_);
            cell->drawPicture(previewSample_.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), x, y);
        }
        // These two one-pixel fills draw the frame border's top and left edges.
        cell->fillBox(0, 0, p - 1, 0, htmlFrameBorder_);
        cell->fillBox(0, 0, 0, p - 1, htmlFrameBorder_);
    }
}
