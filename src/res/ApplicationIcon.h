#pragma once

#include <QIcon>

namespace tintovar::res {

// The program's icon, from the compiled-in resources (":/tintovar/tintovar.png").
QIcon applicationIcon();

} // namespace tintovar::res
