#pragma once

#include <QDialog>

// The "Warming Up" notice, shown modeless while the scanner's lamp warms up.
// It has nothing to do but be seen: its texts come from its template as they
// stand, and the scan hides it by destroying it.
namespace tintovar::scanner {

class CWarmUpDlg : public QDialog {
    Q_OBJECT

public:
    // With a parent the notice shows centred over it, else centred on the
    // screen.
    explicit CWarmUpDlg(QWidget* parent = nullptr);
};

} // namespace tintovar::scanner
