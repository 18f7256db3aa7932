#include "scanner/WarmUpDlg.h"

#include "platform/DialogBuilder.h"
#include "res/DialogTemplates.h"

namespace tintovar::scanner {

CWarmUpDlg::CWarmUpDlg(QWidget* parent)
    : QDialog(parent)
{
    platform::buildDialog(*this, res::dialogTemplate(res::dialog::WarmUp));
    // The scan goes on while the notice is up; it must not block the main
    // dialog the way a modal run would.
    setModal(false);
}

} // namespace tintovar::scanner
