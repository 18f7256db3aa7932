#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;

namespace tintovar::scanner {

// Shows how far a slow scan has got: lines read of the total, painted as the
// lines arrive. A scan that ends before `delayMilliseconds` shows nothing, so
// a fast scanner does not flash a window. While the notice is up its owner
// takes no input; the owner is enabled again when the notice goes.
class ScanProgressNotice : public QDialog {
    Q_OBJECT

public:
    explicit ScanProgressNotice(QWidget& owner, int delayMilliseconds = 500);
    ~ScanProgressNotice() override;

    void update(int linesRead, int totalLines);

private:
    QWidget& m_owner;
    QElapsedTimer m_sinceStart;
    int m_delayMilliseconds;
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    bool m_ownerDisabled = false;
};

} // namespace tintovar::scanner
