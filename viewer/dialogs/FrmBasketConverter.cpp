// The Image Box wizard's converter: loading, the format page and the run
// that converts every basket picture into each ticked format.
#include "viewer/dialogs/FrmBasket.h"
#include "viewer/dialogs/SaveFailure.h"

#include "controls/chameleonButton.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/Responder.h"
#include "platform/imagecontrol/ImageControl.h"
#include "platform/paths/ProgramFolder.h"
#include "controls/qrxPicViewer.h"
#include "controls/qrxProgressBar.h"
#include "controls/qrxSlider.h"
#include "platform/shell/FileOps.h"
#include "platform/threads/Future.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSet>
#include <QThread>
#include <deque>

using codecs::PictureFormat;
// Row t of lstdata, colour t of formatIcon and entry t here all describe the same format.
// ConvertRun maps a ticked row t directly to kFormats[t], so the three orders must stay aligned.
const FrmBasket::Format FrmBasket::kFormats[7] = {
    {"TIF", ".tif", PictureFormat::Tiff}, {"PNG", ".png", PictureFormat::Png}, {"JPG", ".jpg", PictureFormat::Jpeg},
    {"GIF", ".gif", PictureFormat::Gif},  {"BMP", ".bmp", PictureFormat::Bmp}, {"EMF", ".emf", PictureFormat::Emf},
    {"TGA", ".tga", PictureFormat::Tga}};

namespace {

// ImageList1: one small icon per format, a page with the format's letters.
QIcon formatIcon(int k)
{
    // Indexed by k from 0 to 6, one colour per format in kFormats order.
    static const QColor colours[7] = {QColor(0x3A, 0x6E, 0xA5), QColor(0x2E, 0x8B, 0x57), QColor(0xC0, 0x60, 0x20),
                                      QColor(0x8E, 0x44, 0xAD), QColor(0x60, 0x60, 0x60), QColor(0xB0, 0x30, 0x30),
                                      QColor(0x20, 0x80, 0x90)};
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(Qt::NoPen);
    g.setBrush(colours[k]);
    // A 14 px coloured square with a 1 px transparent margin, and two white bars drawn on top of
    // it.
    g.drawRect(1, 1, 14, 14);
    g.setBrush(Qt::white);
    g.drawRect(3, 3, 10, 4);
    g.drawRect(3, 9, 6, 4);
    return QIcon(p);
}

} // namespace

QString FrmBasket::baseName(const QString &fileName)
{
    // The last dot is used, so "a.b.jpg" gives "a.b". Because dot must be above 0, ".hidden" and
    // names without a dot are returned whole.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.left(dot) : fileName;
}

QString FrmBasket::currentFileCaption(int i, int n, const QString &name)
{
    // For example, i = 3, n = 10 and "x.png" give " 3 Of  10      Current file: x.png".
    return u' ' + QString::number(i) + QStringLiteral(" Of ") + u' ' + QString::number(n) +
           QStringLiteral("      Current file: ") + name;
}

void FrmBasket::buildConverterPage2()
{
    QFrame *p2 = Converter_Frame[2];
    addLabel(p2, QStringLiteral("Label4_1"), QStringLiteral(" Select converts file format(s):  "), QRect(10, 10, 250, 16));
    lstdata = new QListWidget(p2);
    lstdata->setObjectName(QStringLiteral("lstdata"));
    lstdata->setGeometry(14, 32, 160, 170);
    addLabel(p2, QStringLiteral("Label6"), QStringLiteral("Notice: Converts all image in image box"), QRect(14, 208, 170, 34));
    addLabel(p2, QStringLiteral("Label3_4"), QStringLiteral("Convert image(s) to JPEG format"), QRect(200, 10, 300, 16));
    V5 = horizontalSlider(p2, QStringLiteral("V5"), QRect(210, 34, 300, 0));
    V5->setMax(100);
    V5->setMin(0);
    V5->setValue(90);
    ChangeValue[0] = addLabel(p2, QStringLiteral("ChangeValue_0"), QStringLiteral(" 90"), QRect(518, 40, 50, 16));
    // Unlike the album label there is no leading space. ConvertRun reads V5 itself, so this text
    // is only shown.
    connect(V5, &qrxSlider::ValueChanged, this, [this] { ChangeValue[0]->setText(QString::number(V5->Value())); });
    addLabel(p2, QStringLiteral("Label1_15"), QStringLiteral("Best Compression"), QRect(210, 66, 150, 16));
    auto *best = addLabel(p2, QStringLiteral("Label1_14"), QStringLiteral("Best Quality"), QRect(360, 66, 150, 16));
    best->setAlignment(Qt::AlignRight | Qt::AlignTop);
    addLabel(p2, QStringLiteral("Label4_0"), QStringLiteral(" Destination "), QRect(200, 110, 300, 16));
    addLabel(p2, QStringLiteral("Label5"), QStringLiteral("Place modified images in the following folder:"), QRect(210, 132, 300, 16));
    ConvertoFolder = addTextBox(p2, QStringLiteral("ConvertoFolder"), QString(), QRect(210, 154, 260, 22));
    useFocusColours(ConvertoFolder);
    chameleonButton2 = addButton(p2, QStringLiteral("chameleonButton2"), QStringLiteral("Browse..."), QRect(476, 152, 96, 26));
    onClick(chameleonButton2, [this] { chameleonButton2_Click(); });

    // The progress page.
    addLabel(Conver_Process, QStringLiteral("Label11"), QStringLiteral(" Batch Converts "), QRect(10, 10, 300, 16));
    // Bar 0 counts files within one format; bar 1 steps through one file at 0, 30, 60 and 100.
    ProceBar = {new qrxProgressBar(Conver_Process), new qrxProgressBar(Conver_Process)};
    ProceBar_Cap = QVector<QLabel *>(2, nullptr);
    for (int i = 0; i < 2; ++i) {
        ProceBar[i]->setObjectName(QStringLiteral("ProceBar_%1").arg(i));
        ProceBar[i]->move(20, 60 + i * 80);
        ProceBar[i]->setCaptionFormat(i == 0 ? 1 : 2);
        ProceBar_Cap[i] = addLabel(Conver_Process, QStringLiteral("ProceBar_Cap_%1").arg(i), QStringLiteral("Waiting..."),
                                   QRect(20, 38 + i * 80, 520, 16));
    }
    CurrentFile = addLabel(Conver_Process, QStringLiteral("CurrentFile"), QStringLiteral("Current file: "),
                           QRect(20, 230, 530, 34));
}

void FrmBasket::fillFormatList()
{
    lstdata->clear();
    // Cut into three-letter slices: k = 2 takes mid(6, 3), which is "JPG", matching kFormats[2].
    const QString table = QStringLiteral("tifpngjpggifbmpemftga").toUpper();
    for (int k = 0; k < 7; ++k) {
        auto *item = new QListWidgetItem(formatIcon(k), table.mid(k * 3, 3), lstdata);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Every format starts ticked, and the rows are rebuilt on each call, so earlier ticks are
        // lost.
        item->setCheckState(Qt::Checked);
    }
}

void FrmBasket::loadConverter()
{
    Converter_Frame[2]->hide();
    Frame1->show();
    Frame1->raise();
    Converter_Frame[0]->show();
    Converter_Frame[0]->raise();
    RotateChoice = 5;
    Basket_DirPath = paths::programFolder() + QStringLiteral("/basket");
    refreshBasket();
    fillFormatList();
    // The count is taken after refreshBasket has refilled Basket_Dir from Basket_DirPath.
    const int n = int(Basket_Dir.size());
    CurrentPos = 1;
    // Next is enabled only when there is a second picture to step to; Previous starts disabled at
    // position 1.
    Cmd_Next[0]->setEnabled(n > 1);
    Cmd_Next[1]->setEnabled(false);
    ConvertoFolder->setText(paths::programFolder() + QStringLiteral("/openTemp"));
    // An empty basket shows "Count: 0 of  0"; otherwise it shows "Count: 1 of  n", and the first
    // picture is previewed.
    Count_images->setText(QStringLiteral("Count: ") + QString::number(n == 0 ? 0 : 1) + QStringLiteral(" of ") + u' ' +
                          QString::number(n));
    if (n > 0)
        loadPicTo(0);
}

void FrmBasket::chameleonButton2_Click()
{
    const QString chosen = shell::BrowseForFolder(ConvertoFolder->text());
    // Cancelling leaves the current destination as it was.
    if (!chosen.isEmpty())
        ConvertoFolder->setText(chosen);
}

void FrmBasket::ConvertRun()
{
    refreshBasket();
    const int n = int(Basket_Dir.size());
    if (n == 0) {
        forms::MsgBox(QStringLiteral("The Image Box holds no pictures to convert."), forms::vbExclamation);
        return;
    }
    const QString dest = QDir::cleanPath(ConvertoFolder->text().trimmed());
    // Empty text is rejected before the absolute-path test. A missing absolute folder is created
    // here, and only one that cannot be made is refused.
    if (ConvertoFolder->text().trimmed().isEmpty() || !QDir::isAbsolutePath(dest) ||
        !(QFileInfo(dest).isDir() || QDir().mkpath(dest))) {
        forms::MsgBox(QStringLiteral("The destination folder\n") + ConvertoFolder->text() +
                          QStringLiteral("\ncannot be used. Choose another one."),
                      forms::vbExclamation);
        return;
    }

    WizardStep = 3;
    // The loop compares WizardStep and this serial after every DoEvents, so leaving step 3 or
    // starting another run stops this one.
    const int serial = ++runSerial_;
    Conver_Process->show();
    Conver_Process->raise();
    Addok->setEnabled(false);
    Frame1->hide();

    // The previewed picture comes back when the run ends, however it ends.
    const QImage previewed = zendoPicopen->image();
    struct Restore {
        FrmBasket *d;
        QImage picture;
        // Runs on every exit, including the early returns and the catch below, but only puts the
        // picture back while the dialog is still loaded.
        ~Restore()
        {
            if (d->isLoaded())
                d->zendoPicopen->setImage(picture);
        }
    } restore{this, previewed};

    // One name per source, unique in the run; a name that would fall on a
    // source file takes a number instead.
    QSet<QString> sources;
    for (const QString &name : Basket_Dir)
        sources.insert(QFileInfo(Basket_DirPath + u'/' + name).canonicalFilePath());
    QStringList stems;
    QSet<QString> usedStems;
    for (const QString &name : Basket_Dir) {
        const QString stem = baseName(name);
        QString s = stem;
        // Stems are made unique without regard to case. For example, "a.jpg", "A.png" and "a.tif"
        // become "a", "A_2" and "a_3".
        for (int k = 2; usedStems.contains(s.toLower()); ++k)
            s = stem + QStringLiteral("_%1").arg(k);
        usedStems.insert(s.toLower());
        stems << s;
    }
    const auto isSource = [&](const QString &path) {
        const QFileInfo info(path);
        // A path that does not exist is never a source, which also keeps empty canonical paths
        // from matching.
        return info.exists() && sources.contains(info.canonicalFilePath());
    };

    // Each file is read once per format, in this order; the next one is
    // read on another core while the current one is worked on.
    QVector<std::pair<int, int>> jobs; // (format, file)
    // The jobs are listed in exactly the order the loop below visits them, so jobs[job] is always
    // the file after the current one.
    for (int t = 0; t < 7; ++t)
        if (lstdata->item(t) && lstdata->item(t)->checkState() == Qt::Checked)
            for (int i = 0; i < n; ++i)
                jobs.append({t, i});
    struct Read {
        QImage picture;
        QString error;
    };
    const auto readFile = [](const QString &path) {
        Read r;
        r.picture = codecs::readPictureFile(path, &r.error);
        return r;
    };
    // Empty at the start, so the first file is read on this thread and each later one comes from
    // the previous iteration's read-ahead.
    threads::Future<Read> ahead;
    int job = 0;
    // Encoding is the long part: a few pictures are written at once on
    // other cores, each from its own copy. An error shows when its save is
    // collected.
    const size_t inFlight = size_t(std::clamp(QThread::idealThreadCount() - 1, 1, 2));
    std::deque<threads::Future<QString>> saving;
    const auto collect = [&](size_t keep) {
        // Waits oldest first until at most keep saves remain. The first save that reports an error
        // is turned into a forms::Error and ends the run.
        while (saving.size() > keep) {
            const QString error = saving.front().get();
            saving.pop_front();
            if (!error.isEmpty())
                throw forms::Error(ImageControl::kErrorNumber, QStringLiteral("zendoPicopen"), error);
        }
    };

    // Read once, so moving the slider during the run does not change the quality of later files.
    const int quality = V5->Value();
    int formatsDone = 0;
    try {
        for (int t = 0; t < 7; ++t) {
            QListWidgetItem *item = lstdata->item(t);
            if (!item || item->checkState() != Qt::Checked)
                continue;
            const QString ext = QString::fromLatin1(kFormats[t].extension);
            ++formatsDone;
            ProceBar_Cap[0]->setText(QStringLiteral("Converting to ") + item->text() + QStringLiteral("..."));
            ProceBar[0]->setValue(0);
            ProceBar[0]->setMax(n);
            QSet<QString> taken;
            for (const QString &s : stems)
                taken.insert((s + ext).toLower());
            const forms::LoopGuard guard{this};
            for (int i = 0; i < n; ++i) {
                forms::DoEvents();
                // DoEvents lets the user act, so the run ends quietly, without the "Done"
                // captions, if the guard no longer stands, the dialog is unloaded, the step
                // changes or a newer run began.
                if (!guard.stands() || !isLoaded() || WizardStep != 3 || serial != runSerial_)
                    return;
                ProceBar[1]->setValue(0);
                zendoPicopen->ClearImage();
                const Read read = ahead.valid() ? ahead.get() : readFile(Basket_DirPath + u'/' + Basket_Dir[i]);
                // job is incremented before indexing, so after the first file (job 0) the read for
                // jobs[1] starts while this one is processed.
                if (++job < jobs.size())
                    ahead = threads::Future<Read>(
                        [readFile, path = Basket_DirPath + u'/' + Basket_Dir[jobs[job].second]] {
                            return readFile(path);
                        });
                zendoPicopen->LoadReadImage(read.picture, read.error);
                CurrentFile->setText(currentFileCaption(i + 1, n, Basket_Dir[i]));

                QString stem = stems[i];
                // The stem's own name was added to taken above, so only a bumped name is checked
                // against it. Suppose the destination is the basket folder, "a.png" is a source
                // there and "a_2" is another stem: "a" gives way to "a_2", which is taken, so
                // "a_3.png" is used.
                for (int k = 2; isSource(dest + u'/' + stem + ext) ||
                                (stem != stems[i] && taken.contains((stem + ext).toLower()));
                     ++k)
                    stem = stems[i] + QStringLiteral("_%1").arg(k);
                taken.insert((stem + ext).toLower());
                const QString target = dest + u'/' + stem + ext;

                ProceBar_Cap[1]->setText(QStringLiteral("Processing: Flip/ Rotate..."));
                // The rotation and the brightness/contrast changes act on the previewed picture,
                // which is then copied for saving.
                rotateFlip(RotateChoice);
                ProceBar[1]->setValue(30);
                ProceBar_Cap[1]->setText(QStringLiteral("Processing: Brightess/ Contrast..."));
                brightnessContrast();
                ProceBar[1]->setValue(60);
                ProceBar_Cap[1]->setText(QStringLiteral("Converting ") + item->text() +
                                         QStringLiteral(" image(s) format..."));
                bool write = true;
                if (QFileInfo::exists(target)) {
                    const int answer = forms::MsgBox(target + QStringLiteral("\nalready exists. Replace it?"),
                                                     forms::vbYesNoCancel | forms::vbQuestion);
                    // The question box runs events, so the run is checked again before the answer
                    // is used.
                    if (!isLoaded() || serial != runSerial_)
                        return;
                    if (answer == forms::vbCancel) {
                        ProceBar_Cap[1]->setText(QStringLiteral("Stopped."));
                        Cmd_Close->show();
                        return;
                    }
                    // "No" skips this file but still advances both bars.
                    write = answer == forms::vbYes;
                }
                if (write) {
                    // Making room before adding keeps at most inFlight saves running at once.
                    collect(inFlight - 1);
                    // The lambda captures its own copy of the picture, so the next file's load and
                    // edits cannot change what is written.
                    saving.emplace_back([picture = zendoPicopen->image(), target, format = kFormats[t].format,
                                         quality] {
                        QString error;
                        if (!codecs::writePictureFile(picture, target, format, quality, &error))
                            return savefailure::text(target, error);
                        return QString();
                    });
                }
                ProceBar[1]->setValue(100);
                ProceBar[0]->setValue(i + 1);
            }
        }
        // Waits for every pending save, so an error from the last files still stops the run before
        // "Done" is shown.
        collect(0);
    } catch (const forms::Error &e) {
        // The run stops where it failed and can be closed.
        ProceBar_Cap[1]->setText(QStringLiteral("Stopped."));
        Cmd_Close->show();
        forms::MsgBox(e.description(), forms::vbExclamation);
        return;
    }
    // For example, 5 pictures and 2 ticked formats give "Done: 5 file(s) in 2 format(s)."
    ProceBar_Cap[0]->setText(QStringLiteral("Done: %1 file(s) in %2 format(s).").arg(n).arg(formatsDone));
    ProceBar_Cap[1]->setText(QStringLiteral("Done."));
    Cmd_Close->show();
}
