/*
 * Builds the about box in code: a version line from kMajor and kMinor, a credits label, and an OK
 * button that accepts the dialog.
 */
#include "filters/editor/fAbout.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kMajor = 2, kMinor = 0;
}

fAbout::fAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fAbout"));
    setWindowTitle(QStringLiteral("About"));
    auto *column = new QVBoxLayout(this);
    // With kMajor 2 and kMinor 0 the first line reads "Tesk v2.0", followed by a blank line before
    // the suite line.
    lblApp = new QLabel(QStringLiteral("Tesk v%1.%2\r\n\r\nPart of the Vistrel picture suite").arg(kMajor).arg(kMinor),
                        this);
    lblApp->setObjectName(QStringLiteral("lblApp"));
    lblCredits = new QLabel(QStringLiteral("Built with Qt, Magick++ and SQLite."), this);
    lblCredits->setObjectName(QStringLiteral("lblCredits"));
    column->addWidget(lblApp);
    column->addWidget(lblCredits);
    auto *cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(cmdOK, 0, Qt::AlignRight);
}
