#pragma once

#include <QString>

class QWidget;

// Every message box the dialogs show goes through one MessageService, so tests
// can read each message and answer it.
namespace tintovar::platform {

enum class MessageIcon { None, Information, Exclamation, Error };
enum class MessageButtons { Ok, OkCancel };
enum class MessageAnswer { Ok, Cancel };

struct Message {
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    bool stayOnTop = false;
};

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MessageAnswer show(QWidget* owner, const Message& message) = 0;
};

// Shows real message boxes.
class DialogMessageService final : public MessageService {
public:
    MessageAnswer show(QWidget* owner, const Message& message) override;
};

// The text of the message shown when a file cannot be opened, read or written:
// it names the file and the system's reason.
QString fileErrorText(const QString& path, const QString& reason);
// The same for new contents that could not be written to the file.
QString fileWriteErrorText(const QString& path, const QString& reason);

// The system's own words for an errno value, in the user's language.
QString systemErrorText(int error);

// "sentence: reason." — with one full stop whether or not the reason has one.
QString sentenceWithReason(const QString& sentence, const QString& reason);

} // namespace tintovar::platform
