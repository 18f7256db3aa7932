#include "platform/MessageService.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tintovar::platform {

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MessageAnswer DialogMessageService::show(QWidget* owner, const Message& message)
{
    QMessageBox box(owner);
    box.setIcon(boxIcon(message.icon));
    // Texts come from language files and driver reports; none of them is markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(message.text);
    box.setWindowTitle(message.caption.isEmpty() ? QCoreApplication::applicationName()
                                                 : message.caption);

    QPushButton* okButton = box.addButton(QMessageBox::Ok);
    QPushButton* cancelButton = nullptr;
    if (message.buttons == MessageButtons::OkCancel)
        cancelButton = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(okButton);
    // Escape and the close box choose Cancel when there is one, else OK.
    box.setEscapeButton(cancelButton != nullptr ? cancelButton : okButton);

    // The box resets its window flags when its modality changes, so the
    // modality comes first.
    if (owner != nullptr)
        box.setWindowModality(Qt::WindowModal);
    if (message.stayOnTop)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);

    box.exec();
    if (cancelButton != nullptr && box.clickedButton() == cancelButton)
        return MessageAnswer::Cancel;
    return MessageAnswer::Ok;
}

} // namespace tintovar::platform
