#include "scanner/ScanProgressNotice.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace tintovar::scanner {

ScanProgressNotice::ScanProgressNotice(QWidget& owner, int delayMilliseconds)
    : QDialog(&owner)
    , m_owner(owner)
    , m_delayMilliseconds(delayMilliseconds)
    , m_text(new QLabel(this))
    , m_bar(new QProgressBar(this))
{
    setWindowTitle(tr("Scanning"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    setMinimumWidth(280);
    m_sinceStart.start();
}

ScanProgressNotice::~ScanProgressNotice()
{
    if (m_ownerDisabled)
        m_owner.setEnabled(true);
}

void ScanProgressNotice::update(int linesRead, int totalLines)
{
    if (!isVisible()) {
        if (m_sinceStart.elapsed() < m_delayMilliseconds)
            return;
        // The notice is the owner's child, so it takes no input either.
        m_owner.setEnabled(false);
        m_ownerDisabled = true;
        show();
    }
    m_bar->setRange(0, totalLines);
    m_bar->setValue(linesRead);
    m_text->setText(tr("Reading line %1 of %2").arg(linesRead).arg(totalLines));
    // The scan runs on this thread: let the notice paint between lines.
    QCoreApplication::processEvents();
}

} // namespace tintovar::scanner
