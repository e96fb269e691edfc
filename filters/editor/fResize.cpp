#include "filters/editor/fResize.h"

#include "filters/editor/TeskBanner.h"
#include "filters/editor/EditorHost.h"
#include "filters/controls/ucCanvas.h"
#include "platform/forms/Events.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Responder.h"
#include "engine/mGDIpEx.h"
#include "filters/editor/mSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace {

constexpr double kMaxPixels = 4000000;

// The characters a key press types; empty for editing and command keys
// (Backspace, Delete, arrows, Ctrl+A, Enter), which always pass.
QString typedText(const QKeyEvent *k)
{
    const QString t = k->text();
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c.isPrint(); }) ? t : QString();
}

bool onlyDigits(const QString &t)
{
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The text of a field once typed characters replace its selection, or go in
// at the caret.
QString textAfterTyping(const QLineEdit *field, const QString &typed)
{
    QString t = field->text();
    if (field->hasSelectedText())
        return t.replace(field->selectionStart(), field->selectionLength(), typed);
    return t.insert(field->cursorPosition(), typed);
}

// A percentage as the Quick box holds it: up to four digits (past 200 the
// box takes it back to 200), then a "%" or nothing.
bool validPercent(const QString &t)
{
    static const QRegularExpression percent(QStringLiteral("^[0-9]{0,4}%?$"));
    return percent.match(t).hasMatch();
}

// The leading digits' value (0 for none).
double digitsValue(const QString &t)
{
    return forms::leadingNumber(t);
}

} // namespace

fResize::fResize(EditorHost &main, QWidget *parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("fResize"));
    setWindowTitle(QStringLiteral("Resize"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(new TeskBanner(this));
    auto *fraSize = new QGroupBox(this);
    fraSize->setObjectName(QStringLiteral("fraSize"));
    auto *grid = new QGridLayout(fraSize);
    txtW = new QLineEdit(fraSize);
    txtW->setObjectName(QStringLiteral("txtW"));
    txtH = new QLineEdit(fraSize);
    txtH->setObjectName(QStringLiteral("txtH"));
    grid->addWidget(new QLabel(QStringLiteral("Width"), fraSize), 0, 0);
    grid->addWidget(txtW, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("pixels"), fraSize), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Height"), fraSize), 1, 0);
    grid->addWidget(txtH, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("pixels"), fraSize), 1, 2);
    cbQuick = new QComboBox(fraSize);
    cbQuick->setObjectName(QStringLiteral("cbQuick"));
    cbQuick->setEditable(true);
    cbQuick->setInsertPolicy(QComboBox::NoInsert);
    cbQuick->setCompleter(nullptr); // the box holds what is typed, nothing more
    cbQuick->addItems({"10%", "25%", "50%", "75%", "100%", "125%", "150%", "175%", "200%"});
    grid->addWidget(new QLabel(QStringLiteral("Quick"), fraSize), 2, 0);
    grid->addWidget(cbQuick, 2, 1);
    chkAspectRatio = new QCheckBox(QStringLiteral("&Maintain aspect ratio"), fraSize);
    chkAspectRatio->setObjectName(QStringLiteral("chkAspectRatio"));
    chkAspectRatio->setChecked(true);
    chkResample = new QCheckBox(QStringLiteral("&Resample"), fraSize);
    chkResample->setObjectName(QStringLiteral("chkResample"));
    chkResample->setChecked(true);
    grid->addWidget(chkAspectRatio, 3, 0, 1, 3);
    grid->addWidget(chkResample, 4, 0, 1, 3);
    column->addWidget(fraSize);
    auto *buttons = okCancelRow(this, QStringLiteral("OK"), cmdOK, cmdCancel);
    cmdRestore = new QPushButton(QStringLiteral("Restore"), this);
    cmdRestore->setObjectName(QStringLiteral("cmdRestore"));
    buttons->insertWidget(0, cmdRestore);
    column->addLayout(buttons);

    // The keys of an editable combo box arrive at the box itself, which hands
    // them straight to its line edit: the box is where they can be dropped.
    for (QObject *o : {static_cast<QObject *>(txtW), static_cast<QObject *>(txtH), static_cast<QObject *>(cbQuick)})
        o->installEventFilter(this);
    connect(txtW, &QLineEdit::textChanged, this, [this] { sizeChange(true); });
    connect(txtH, &QLineEdit::textChanged, this, [this] { sizeChange(false); });
    connect(cbQuick, qOverload<int>(&QComboBox::activated), this, [this](int i) { quickClick(i); });
    connect(cbQuick, &QComboBox::editTextChanged, this, [this](const QString &t) { quickChange(t); });
    connect(cmdRestore, &QPushButton::clicked, this, [this] { cmdRestore_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    Load();
}

// The child boxes outlive this part of the dialog while its widget base
// removes them: a focus leaving the Quick box then would reach a half-gone
// dialog through its slots and filter.
fResize::~fResize()
{
    for (QObject *o : {static_cast<QObject *>(txtW), static_cast<QObject *>(txtH), static_cast<QObject *>(cbQuick)}) {
        o->removeEventFilter(this);
        o->disconnect(this);
    }
}

void fResize::Load()
{
    const mSettings::ResizeSettings s = mSettings::LoadResizeSettings();
    chkAspectRatio->setChecked(s.aspectRatio != 0);
    chkResample->setChecked(s.resample != 0);
}

void fResize::done(int result)
{
    mSettings::ResizeSettings s;
    s.aspectRatio = chkAspectRatio->isChecked() ? 1 : 0;
    s.resample = chkResample->isChecked() ? 1 : 0;
    mSettings::SaveResizeSettings(s);
    QDialog::done(result);
}

void fResize::Activate()
{
    W0_ = main_.canvas().DIB.Width();
    H0_ = main_.canvas().DIB.Height();
    // The fields start unlinked: each shows its own present value.
    updatingW_ = updatingH_ = true;
    txtW->setText(QString::number(W0_));
    txtH->setText(QString::number(H0_));
    updatingW_ = updatingH_ = false;
    cbQuick->setCurrentIndex(4);
    txtW->setFocus();
}

void fResize::setPercent(double p)
{
    const double f = forms::single(p / 100.0);
    // Both fields are set as computed, without linking one to the other.
    updatingW_ = updatingH_ = true;
    txtW->setText(QString::number(forms::roundEven(f * double(W0_))));
    txtH->setText(QString::number(forms::roundEven(f * double(H0_))));
    updatingW_ = updatingH_ = false;
}

void fResize::quickClick(int index)
{
    if (index < 0)
        return;
    const QString t = cbQuick->itemText(index);
    setPercent(forms::leadingNumber(t.left(t.size() - 1)));
}

void fResize::quickChange(const QString &text)
{
    if (digitsValue(text) > 200) {
        cbQuick->setEditText(QStringLiteral("200"));
        cbQuick->lineEdit()->selectAll();
        return; // the change of the text sets the fields
    }
    // No percentage yet (empty, or 0 while typing): the fields keep the last
    // size rather than turning into 1 x 1.
    if (digitsValue(text) <= 0)
        return;
    setPercent(digitsValue(text));
}

void fResize::sizeChange(bool width)
{
    QLineEdit *field = width ? txtW : txtH;
    QLineEdit *other = width ? txtH : txtW;
    if (digitsValue(field->text()) == 0) {
        field->setText(QStringLiteral("1"));
        field->selectAll();
        return; // the change runs again for "1"
    }
    bool &self = width ? updatingW_ : updatingH_;
    const bool otherUpdating = width ? updatingH_ : updatingW_;
    // No picture, no ratio: nothing is divided by a size of 0.
    if (!chkAspectRatio->isChecked() || otherUpdating || W0_ <= 0 || H0_ <= 0)
        return;
    self = true;
    const double v = digitsValue(field->text());
    const double linked = width ? v / double(W0_) * double(H0_) : v / double(H0_) * double(W0_);
    other->setText(QString::number(forms::roundEvenClamp(linked, 1, INT32_MAX)));
    self = false;
}

void fResize::cmdRestore_Click()
{
    cbQuick->setCurrentIndex(4);
    quickClick(4);
}

void fResize::cmdOK_Click()
{
    const double w = digitsValue(txtW->text()), h = digitsValue(txtH->text());
    if (w < 1 || h < 1)
        return; // never a picture without pixels
    if (w * h > kMaxPixels) {
        forms::MsgBox(QStringLiteral("\r\nNew image size exceeds maximum allowed (4 Mpixels).\r\n\r\n"
                                     "Please, reduce image dimensions."),
                      forms::vbExclamation);
        return;
    }
    if ((w != double(W0_) || h != double(H0_)) && main_.canvas().DIB.hDIB()) {
        const forms::LoopGuard guard{this};
        hide();
        forms::DoEvents();
        if (!guard.stands())
            return; // the program ends
        forms::Hourglass hourglass;
        const int nw = int(w), nh = int(h);
        mGDIpEx::ResampleDIB(main_.canvas().DIB, nw, nh, chkResample->isChecked());
        main_.Canvas_DIBProgressEnd();
        main_.pictureResized();
    }
    accept();
}

bool fResize::eventFilter(QObject *watched, QEvent *event)
{
    // Typed characters other than digits are dropped, and so are digits
    // that would make the Quick box's text no percentage.
    if (event->type() == QEvent::KeyPress) {
        const QString typed = typedText(static_cast<QKeyEvent *>(event));
        if (typed.isEmpty())
            return QDialog::eventFilter(watched, event);
        if (!onlyDigits(typed))
            return true;
        if (watched == cbQuick && !validPercent(textAfterTyping(cbQuick->lineEdit(), typed)))
            return true;
    }
    // A click into the Quick box selects what it holds, so the digits typed
    // next replace the percentage shown; queued, as the click goes on to
    // place the caret.
    if (watched == cbQuick && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
        QMetaObject::invokeMethod(cbQuick->lineEdit(), &QLineEdit::selectAll, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}
