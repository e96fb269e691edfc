/*
 * Wraps the responder's colour dialog in a handler with Win32-style flags. Title and centring live
 * in file-level variables shared by every instance, and each new handler resets them to "Colour"
 * and true. Show builds a request from the flags and the per-instance custom colours, runs the
 * dialog, copies the custom slots back and records SelectedColour. Failures are thrown as
 * forms::Error named after the application and the class.
 */
#include "controls/ICDLG_ColorDialogHandler.h"

#include "platform/forms/Error.h"
#include "platform/forms/Responder.h"
#include "platform/forms/SystemColors.h"

#include <QCoreApplication>
#include <QWidget>

namespace {
QString gTitle = QStringLiteral("Colour");
bool gCentre = true;
} // namespace

ICDLG_ColorDialogHandler::ICDLG_ColorDialogHandler()
{
    // Creating any handler resets the shared title and centring for all handlers.
    gTitle = QStringLiteral("Colour");
    gCentre = true;
}

void ICDLG_ColorDialogHandler::raise(int number, const QString &description)
{
    throw forms::Error(number, QCoreApplication::applicationName() + QStringLiteral(".ICDLG_ColorDialogHandler"),
                       description);
}

void ICDLG_ColorDialogHandler::Init(int32_t InitialColour, const QString &DialogTitle, int64_t HWndOwner,
                                    int32_t Flags)
{
    initialColour_ = InitialColour;
    gTitle = DialogTitle;
    setHWndOwner(HWndOwner);
    flags_ = Flags;
}

void ICDLG_ColorDialogHandler::setHWndOwner(int64_t value)
{
    // Handles of 0 or below mean no owner and are not checked.
    if (value > 0 && !QWidget::find(static_cast<WId>(value)))
        raise(ErrInvalidWindow, QStringLiteral("Invalid window handle"));
    hWndOwner_ = value;
}

QWidget *ICDLG_ColorDialogHandler::ownerWidget() const
{
    return hWndOwner_ > 0 ? QWidget::find(static_cast<WId>(hWndOwner_)) : nullptr;
}

QString ICDLG_ColorDialogHandler::DialogTitle()
{
    return gTitle;
}

void ICDLG_ColorDialogHandler::setDialogTitle(const QString &value)
{
    gTitle = value;
}

bool ICDLG_ColorDialogHandler::CenterDialog()
{
    return gCentre;
}

void ICDLG_ColorDialogHandler::setCenterDialog(bool value)
{
    gCentre = value;
}

bool ICDLG_ColorDialogHandler::Show()
{
    // The sixteen custom slots are filled with white on the first Show and kept by this instance
    // across later calls.
    if (!customColoursReady_) {
        customColours_.fill(0xFFFFFF);
        customColoursReady_ = true;
    }
    // The added flags hold for this call only.
    int32_t flags = flags_;
    // An InitialColour of -1 means no starting colour; any other value adds CC_RGBINIT for this
    // call.
    if (initialColour_ != -1)
        flags |= CC_RGBINIT;
    // With the default title or centring on, the hook flag is always added; only an empty title
    // with centring off leaves the choice to flags_.
    if (!gTitle.isEmpty() || gCentre)
        flags |= CC_ENABLEHOOK;
    const bool hook = flags & CC_ENABLEHOOK;

    forms::ColorDialogRequest req;
    try {
        req.owner = ownerWidget();
        if (flags & CC_RGBINIT)
            req.initial = forms::toQColor(uint32_t(initialColour_) & 0xFFFFFF);
        // A blank or whitespace-only title sends an empty title, as does any call without the hook
        // flag.
        req.title = hook && !gTitle.trimmed().isEmpty() ? gTitle : QString();
        req.centre = hook && gCentre;
        req.fullOpen = flags & CC_FULLOPEN;
        for (int i = 0; i < 16; ++i)
            req.customColors[i] = forms::toQColor(customColours_[i]);
        const QColor chosen = forms::responder().colorDialog(req);
        // Only slots the dialog returned as valid overwrite the stored custom colours.
        for (int i = 0; i < 16; ++i)
            if (req.customColors[i].isValid())
                customColours_[i] = forms::fromQColor(req.customColors[i]);
        // On cancel SelectedColour becomes -1 and Show returns false.
        if (!chosen.isValid()) {
            selectedColour_ = -1;
            return false;
        }
        selectedColour_ = static_cast<int32_t>(forms::fromQColor(chosen));
        return true;
    } catch (const std::exception &) {
        raise(ErrComponentFailure, QStringLiteral("ICDLG_ColorDialogHandler component failure"));
    }
}
