#pragma once

#include <QDialog>
#include <QString>

class QListWidget;

namespace tintovar::platform {
class MessageService;
}

// The preset list dialog, in which the user picks the preset to delete. The
// main dialog keeps one for its whole life: besides the choice, it carries the
// preset count the main dialog works with.
namespace tintovar::presets {

class CCustomHuesetList : public QDialog {
    Q_OBJECT

public:
    // `messages` shows the file-error message when the preset file cannot be
    // opened; it must outlive the dialog.
    explicit CCustomHuesetList(platform::MessageService& messages, QWidget* parent = nullptr);

    // Reads the texts and the preset file afresh, then runs the dialog
    // modally. Returns QDialog::Accepted (OK) or QDialog::Rejected.
    int DoModal();

    // The list box; the dialog owns it. Entry i is preset i + 1.
    QListWidget* m_listPresets = nullptr;
    // The 0-based entry selected when OK was pressed, -1 when none was. Left
    // as it was when the dialog is cancelled.
    int m_nSelected = 0;
    // The chosen scanner's folder, which holds the preset and language files.
    QString m_strFolder;
    // Presets in the preset file, set at each opening (0 for a damaged file)
    // and kept up to date by the main dialog's Add and Delete. Kept as it was
    // when the file cannot be opened.
    int m_nPresetCount = 0;

public slots:
    // OK, by button or Enter.
    void accept() override;

private:
    void OnInitDialog();
    void OnBnClickedOk();
    void fillList(const QString& presetLabel);

    platform::MessageService& m_messages;
};

} // namespace tintovar::presets
