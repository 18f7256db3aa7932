#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;

// The "Select Scanner" dialog, shown at every start even when only one scanner
// was found. The caller fills the public members, runs DoModal() and reads
// m_nSelected.
namespace tintovar::scanner {

class CScannerList : public QDialog {
    Q_OBJECT

public:
    explicit CScannerList(QWidget* parent = nullptr);

    // Fills the caption, the OK button and the list from the members, then runs
    // the dialog modally. Returns QDialog::Accepted or QDialog::Rejected.
    int DoModal();

    // The chosen list index, which is also the index into the scanner arrays;
    // stays -1 when the dialog is closed without a choice.
    int m_nSelected = -1;
    // The name to preselect; when empty the first entry is preselected.
    QString m_strCurrent;
    // The folder holding "Grabwell_lng.ini".
    QString m_strLanguageDir;
    // The names to list, in the order of the scanner arrays.
    QStringList m_arrNames;

    // The list box; the dialog owns it.
    QListWidget* m_listScanners = nullptr;

public slots:
    void accept() override;

private:
    void OnInitDialog();
    int preselectedIndex() const;
};

} // namespace tintovar::scanner
