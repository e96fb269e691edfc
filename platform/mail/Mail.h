#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>

// Mail through the user's own mail program: xdg-email with an argument
// list, or, where that is missing, a mailto: address opened by the desktop
// (which cannot carry the attachment).
namespace mail {

struct Message {
    QString to;         // recipient's address (may be empty)
    QString toName;     // recipient's display name (may be empty)
    QString subject;
    QString body;
    QString attachment; // path of the attached file (may be empty)
};

// Why the message cannot go out as it stands (an address or name that
// could be read as an option or split into more lines), or empty.
QString refusal(const Message &m);

// The recipient as written for the mail program: "Name <address>" or the
// address alone.
QString recipient(const Message &m);
// The arguments xdg-email gets.
QStringList xdgEmailArguments(const Message &m);
// The mailto: address for a mail program without xdg-email.
QUrl mailtoUrl(const Message &m);

enum class Outcome {
    Handed,                  // the mail program has the whole message
    OpenedWithoutAttachment, // a mailto: address was opened; attach by hand
    Failed,
};
// How long the mail program is given to take the message, in milliseconds.
inline constexpr int kMailProgramWait = 15000;
// Hands the message over and waits for xdg-email's answer; detail holds the
// reason of a failure (xdg-email's exit status and what it said).
Outcome Send(const Message &m, QString *detail = nullptr);

} // namespace mail
