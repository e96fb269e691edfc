// Every text of every viewer dialog, in English and in Chinese, fits the
// control that shows it and stays clear of the controls beside it.
#include "tests/viewer/dialogs/DialogFixture.h"
#include "controls/LanguageTable.h"
#include "controls/chameleonButton.h"
#include "viewer/dialogs/Acquire.h"
#include "viewer/dialogs/Favorties.h"
#include "viewer/dialogs/FavortiesModi.h"
#include "viewer/dialogs/Form4.h"
#include "viewer/dialogs/Form5rf.h"
#include "viewer/dialogs/FrmBasket.h"
#include "viewer/dialogs/FrmBord.h"
#include "viewer/dialogs/FrmFind.h"
#include "viewer/dialogs/FrmOptions.h"
#include "viewer/dialogs/FrmSwitch.h"
#include "viewer/dialogs/Movefile.h"
#include "viewer/dialogs/frmEffect.h"
#include "viewer/dialogs/frmMailSender.h"
#include "viewer/dialogs/frmRotate.h"
#include "viewer/dialogs/frmTemp.h"
#include "viewer/dialogs/frmWebRelease.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTextDocument>
#include <functional>

namespace {

// One dialog to measure, with the name used in the trace and the lambda that opens it in the
// wanted mode.
struct Opener {
    const char *name;
    std::function<ViewerDialog &()> open;
};

// Modes that change a layout get one entry each: EditorsMode and MoveFileMode are globals set
// before opening, and FrmBasket opens through showMode, so its album and converter pages are both
// measured.
const Opener kDialogs[] = {
    {"Acquire", [] { return std::ref<ViewerDialog>(dialog<Acquire>()); }},
    {"Favorties", [] { return std::ref<ViewerDialog>(dialog<Favorties>()); }},
    {"FavortiesModi pictures", [] { EditorsMode = false; return std::ref<ViewerDialog>(dialog<FavortiesModi>()); }},
    {"FavortiesModi editors", [] { EditorsMode = true; return std::ref<ViewerDialog>(dialog<FavortiesModi>()); }},
    {"Form4", [] { return std::ref<ViewerDialog>(dialog<Form4>()); }},
    {"Form5rf", [] { return std::ref<ViewerDialog>(dialog<Form5rf>()); }},
    {"FrmBasket album", [] { FrmBasket::showMode(FrmBasket::Album); return std::ref<ViewerDialog>(FrmBasket::object()); }},
    {"FrmBasket converter",
     [] { FrmBasket::showMode(FrmBasket::Converter); return std::ref<ViewerDialog>(FrmBasket::object()); }},
    {"FrmBord", [] { return std::ref<ViewerDialog>(dialog<FrmBord>()); }},
    {"FrmFind", [] { return std::ref<ViewerDialog>(dialog<FrmFind>()); }},
    {"FrmOptions", [] { return std::ref<ViewerDialog>(dialog<FrmOptions>()); }},
    {"FrmSwitch", [] { return std::ref<ViewerDialog>(dialog<FrmSwitch>()); }},
    {"Movefile copy", [] { MoveFileMode = false; return std::ref<ViewerDialog>(dialog<Movefile>()); }},
    {"Movefile move", [] { MoveFileMode = true; return std::ref<ViewerDialog>(dialog<Movefile>()); }},
    {"frmEffect", [] { return std::ref<ViewerDialog>(dialog<frmEffect>()); }},
    {"frmMailSender", [] { return std::ref<ViewerDialog>(dialog<frmMailSender>()); }},
    {"frmRotate", [] { return std::ref<ViewerDialog>(dialog<frmRotate>()); }},
    {"frmTemp", [] { return std::ref<ViewerDialog>(dialog<frmTemp>()); }},
    {"frmWebRelease", [] { return std::ref<ViewerDialog>(dialog<frmWebRelease>()); }},
};

// Names a control in a failure message: class, object name and, for a label, its quoted text.
QString describe(const QWidget *w)
{
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
             qobject_cast<const QLabel *>(w) ? qobject_cast<const QLabel *>(w)->text() : QString());
}

// Where a label paints its text, in its own coordinates; empty when the
// label shows a picture or nothing.
QRect labelText(const QLabel *l)
{
    if (!l->pixmap().isNull() || l->text().isEmpty())
        return QRect();
    // The label's contents rect less its own margin on every side is the room the text is laid out
    // in.
    const QRect room = l->contentsRect().marginsRemoved(QMargins(l->margin(), l->margin(), l->margin(), l->margin()));
    const QFontMetrics fm(l->font());
    // AutoText counts as rich when Qt::mightBeRichText says so, as QLabel decides, so markup is
    // measured as laid-out HTML rather than as raw characters.
    if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()))) {
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        // A zero document margin keeps the size to the text itself; the width is fixed only for
        // word-wrapped labels, so unwrapped rich text reports its full width.
        doc.setDocumentMargin(0);
        doc.setHtml(l->text());
        if (l->wordWrap())
            doc.setTextWidth(room.width());
        // Rich text is placed at the room's top-left corner whatever the label's alignment.
        return QRect(room.topLeft(), doc.size().toSize());
    }
    const int flags = int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
    // Plain text is measured with the label's alignment and wrap flags inside the room, so the
    // rect sticks out past the room when the text is too long.
    return fm.boundingRect(room, flags, l->text());
}

// A button's caption (access key marker shown as underline) and the room it
// is drawn in.
std::pair<QRect, QRect> buttonText(const QWidget *w)
{
    QString text;
    if (auto *b = qobject_cast<const chameleonButton *>(w))
        text = b->Caption();
    else
        return {};
    // An & is removed only when a character other than & follows it, so &Next measures as Next and
    // a&&b as a&b.
    text.remove(QRegularExpression(QStringLiteral("&(?=[^&])")));
    if (text.isEmpty())
        return {};
    const QFontMetrics fm(w->font());
    // Two pixels on each side are left for the button's border.
    const QRect room = w->rect().adjusted(2, 2, -2, -2);
    return {fm.boundingRect(room, Qt::AlignCenter, text), room};
}

// What does not fit in one dialog.
QStringList faults(ViewerDialog &d)
{
    QStringList found;
    // Visibility is judged only against the direct parent, so a control counts as shown when it is
    // not hidden itself, even if its page or the unshown dialog is hidden.
    const auto shown = [&](const QWidget *w) { return w->isVisibleTo(w->parentWidget()); };
    for (QLabel *l : d.findChildren<QLabel *>()) {
        const QRect text = labelText(l);
        if (text.isEmpty() || !shown(l))
            continue;
        // Across, the text's advance stays inside; down, the ink of its
        // last line does (the empty part of a line's descent may be cut).
        const QRect room = l->contentsRect();
        const QFontMetrics fm(l->font());
        // Baseline of the last line plus how far the ink reaches below it; with a 4-pixel descent
        // and ink 2 below the baseline, the checked bottom lies 2 pixels above the line box's.
        const int inkBottom = text.bottom() - fm.descent() + std::max(0, fm.tightBoundingRect(l->text()).bottom());
        // The top may sit one pixel above the room.
        if (text.left() < room.left() || text.right() > room.right() || inkBottom > room.bottom() ||
            text.top() < room.top() - 1)
            found << QStringLiteral("%1: text %2x%3 in %4x%5")
                         .arg(describe(l))
                         .arg(text.width())
                         .arg(text.height())
                         .arg(room.width())
                         .arg(room.height());
        // The painted text stays clear of the controls beside it.
        const QRect onParent = text.translated(l->pos());
        for (QObject *o : l->parentWidget()->children()) {
            auto *other = qobject_cast<QWidget *>(o);
            // A plain frame is a drawn box that captions may sit on.
            if (!other || other == l || !shown(other) || QByteArray(other->metaObject()->className()) == "QFrame" ||
                other->geometry().contains(l->geometry()) ||
                l->geometry().contains(other->geometry()))
                continue;
            QRect busy = other->geometry();
            // For a neighbour that is a label only its painted text counts, and one with no text
            // or with a picture is passed over.
            if (auto *ol = qobject_cast<QLabel *>(other)) {
                const QRect t = labelText(ol);
                if (t.isEmpty())
                    continue;
                busy = t.translated(ol->pos());
            }
            if (onParent.intersects(busy))
                found << QStringLiteral("%1 runs into %2").arg(describe(l), describe(other));
        }
    }
    for (QWidget *w : d.findChildren<QWidget *>()) {
        if (!shown(w))
            continue;
        // Qt buttons need a size hint no wider than themselves, group box titles their advance
        // plus 16 pixels; any other widget goes to buttonText, which returns empty rects for
        // anything that is not a chameleonButton.
        if (auto *b = qobject_cast<QAbstractButton *>(w); b && !b->text().isEmpty()) {
            const QSize need = b->sizeHint();
            if (need.width() > b->width())
                found << QStringLiteral("%1 \"%2\": needs %3 wide, has %4").arg(describe(b), b->text()).arg(need.width()).arg(b->width());
        } else if (auto *g = qobject_cast<QGroupBox *>(w); g && !g->title().isEmpty()) {
            if (QFontMetrics(g->font()).horizontalAdvance(g->title()) + 16 > g->width())
                found << QStringLiteral("%1 \"%2\": title wider than the box").arg(describe(g), g->title());
        } else {
            const auto [text, room] = buttonText(w);
            if (!text.isEmpty() && !room.contains(text))
                found << QStringLiteral("%1 \"%2\": caption %3 wide in %4")
                             .arg(describe(w), qobject_cast<chameleonButton *>(w)->Caption())
                             .arg(text.width())
                             .arg(room.width());
        }
    }
    return found;
}

class DialogTextsFit : public DialogTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DialogTextsFit, EveryTextFitsItsControl)
{
    const bool chinese = GetParam();
    // The language choice is written to the config before any dialog opens; the Chinese table is
    // loaded in both runs and must yield kLines lines.
    EXPECT_TRUE(config::WriteConfigValue(chinese ? QStringLiteral("1") : QStringLiteral("0"), config::keys::lang));
    ASSERT_EQ(language::loadLanguageFile(QStringLiteral(VISTREL_SOURCE_DIR "/assets/Lang/cn.leg")), language::kLines);
    for (const Opener &o : kDialogs) {
        SCOPED_TRACE(o.name);
        ViewerDialog &d = o.open();
        for (const QString &fault : faults(d))
            ADD_FAILURE() << fault.toStdString();
        if (chinese)
            EXPECT_FALSE(d.windowTitle().contains(u'&')) << d.windowTitle().toStdString();
        // Every dialog is unloaded and deferred deletes run before the next opener, so each entry
        // starts from a fresh object in its own mode.
        ViewerDialog::UnloadAll();
        settle();
    }
    // The mode globals go back to their defaults so later tests see the plain layouts.
    EditorsMode = false;
    MoveFileMode = false;
}

// Bool gives the English run for false and the Chinese run for true, named by the generator.
INSTANTIATE_TEST_SUITE_P(Languages, DialogTextsFit, ::testing::Bool(),
                         [](const auto &info) { return info.param ? std::string("Chinese") : std::string("English"); });

} // namespace
