#include "res/ApplicationIcon.h"

#include <QString>

// The resources are compiled into a static library, whose registration object
// the linker drops unless something refers to it; this is that reference.
// Qt's macro cannot stand inside a namespace.
static void registerResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace tintovar::res {

QIcon applicationIcon()
{
    registerResources();
    return QIcon(QStringLiteral(":/tintovar/tintovar.png"));
}

} // namespace tintovar::res
