#include "scanner/ScannerList.h"

#include "i18n/LanguageText.h"
#include "platform/DialogBuilder.h"
#include "res/DialogTemplates.h"
#include "scanner/ScannerChoice.h"

#include <QListWidget>
#include <QPushButton>

namespace tintovar::scanner {

CScannerList::CScannerList(QWidget* parent)
    : QDialog(parent)
{
    platform::buildDialog(*this, res::dialogTemplate(res::dialog::ScannerList));
    m_listScanners = platform::control<QListWidget>(*this, res::id::ScannerListBox);
    Q_ASSERT(m_listScanners != nullptr);

    // Choosing an entry by double-click is the same as selecting it and
    // pressing OK.
    connect(m_listScanners, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

int CScannerList::DoModal()
{
    OnInitDialog();
    return exec();
}

void CScannerList::accept()
{
    // Like a list box's current selection: a current row that the user has
    // deselected is no choice.
    const QList<QListWidgetItem*> selected = m_listScanners->selectedItems();
    m_nSelected = selected.isEmpty() ? -1 : m_listScanners->row(selected.first());
    QDialog::accept();
}

void CScannerList::OnInitDialog()
{
    // The language file belongs to the folder the walk found a scanner in
    // last, not to the scanner about to be chosen: the choice is not made yet.
    const QString languageFile = i18n::grabwellLanguagePath(m_strLanguageDir);
    setWindowTitle(i18n::lookupText(languageFile, i18n::grabwellLanguageSection, u"IDC_027",
                                    QStringLiteral("Select Scanner"), i18n::textCapacity));

    auto* okButton = platform::control<QPushButton>(*this, res::id::Ok);
    if (okButton != nullptr) {
        okButton->setText(i18n::lookupText(languageFile, i18n::grabwellLanguageSection, u"IDC_016",
                                           QStringLiteral("OK"), i18n::textCapacity));
        okButton->setFocus();
    }

    m_listScanners->clear();
    m_listScanners->addItems(m_arrNames);

    const int index = preselectedIndex();
    if (index < 0 || index >= m_listScanners->count()) {
        m_listScanners->setCurrentRow(-1);
        m_listScanners->clearSelection();
        return;
    }
    m_listScanners->setCurrentRow(index);
}

int CScannerList::preselectedIndex() const
{
    return preselectedScanner(m_arrNames, m_strCurrent);
}

} // namespace tintovar::scanner
