#include "presets/CustomHuesetList.h"

#include "i18n/LanguageText.h"
#include "platform/DialogBuilder.h"
#include "platform/MessageService.h"
#include "presets/PresetBox.h"
#include "presets/PresetFile.h"
#include "res/DialogTemplates.h"

#include <QListWidget>
#include <QPushButton>

namespace tintovar::presets {

CCustomHuesetList::CCustomHuesetList(platform::MessageService& messages, QWidget* parent)
    : QDialog(parent)
    , m_messages(messages)
{
    platform::buildDialog(*this, res::dialogTemplate(res::dialog::PresetList));
    m_listPresets = platform::control<QListWidget>(*this, res::id::PresetListBox);
    Q_ASSERT(m_listPresets != nullptr);
}

int CCustomHuesetList::DoModal()
{
    OnInitDialog();
    return exec();
}

void CCustomHuesetList::accept()
{
    OnBnClickedOk();
}

void CCustomHuesetList::OnInitDialog()
{
    // The dialog is given only the scanner folder, so it reads the language
    // name itself.
    const QString language = i18n::lookupText(i18n::scannerIniPath(m_strFolder), u"LANGUAGE", u"LANGUAGE",
                                              QString(), i18n::textCapacity);
    const QString languageFile = i18n::vizudIniPath(m_strFolder);
    const auto text = [&](QStringView key, const QString& defaultText, int capacity) {
        return i18n::lookupText(languageFile, language, key, defaultText, capacity);
    };

    setWindowTitle(text(u"List", QStringLiteral("List"), i18n::textCapacity));
    const QString presetLabel = text(u"Custom", QStringLiteral("Custom"), i18n::labelCapacity);
    if (auto* okButton = platform::control<QPushButton>(*this, res::id::Ok)) {
        okButton->setText(text(u"IDC_OK", QStringLiteral("OK"), i18n::textCapacity));
        okButton->setFocus();
    }
    if (auto* cancelButton = platform::control<QPushButton>(*this, res::id::Cancel))
        cancelButton->setText(text(u"ID_CANCEL", QStringLiteral("CANCEL"), i18n::textCapacity));

    fillList(presetLabel);
}

void CCustomHuesetList::fillList(const QString& presetLabel)
{
    m_listPresets->clear();

    // Held under the lock only while counting, so the list shows the file as
    // it is at this moment, not as the main dialog last saw it.
    PresetFile presetFile;
    if (!presetFile.open(presetFilePath(m_strFolder))) {
        // No caption: the file-error message carries the application's name,
        // as it does wherever a preset file cannot be opened.
        m_messages.show(this, {presetFile.errorMessage(), QString(), platform::MessageIcon::Exclamation});
        return;
    }
    m_nPresetCount = presetFile.presetCount();

    for (int presetNumber = 1; presetNumber <= m_nPresetCount; ++presetNumber)
        m_listPresets->addItem(presetDisplayName(presetLabel, presetNumber));
    if (m_nPresetCount != 0)
        m_listPresets->setCurrentRow(0);
}

void CCustomHuesetList::OnBnClickedOk()
{
    // Like a list box's current selection: a current row that the user has
    // deselected is no choice.
    const QList<QListWidgetItem*> selected = m_listPresets->selectedItems();
    m_nSelected = selected.isEmpty() ? -1 : m_listPresets->row(selected.first());
    QDialog::accept();
}

} // namespace tintovar::presets
