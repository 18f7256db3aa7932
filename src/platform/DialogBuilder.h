#pragma once

#include "res/DialogTemplates.h"

#include <QDialog>
#include <QWidget>

// Lays a dialog template out as widgets, converting dialog units to pixels
// from the dialog font's metrics the way the original platform did: a
// horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its height.
namespace tintovar::platform {

// Sets the caption, font and fixed size of `dialog` and creates one child per
// control. Each child gets the object name "control<id>" and the dynamic
// property "controlId". Push buttons 1 and 2 are wired to accept() and
// reject(), as the platform's dialogs do.
void buildDialog(QDialog& dialog, const res::DialogTemplate& dialogTemplate);

// The child made for control `id`, or null.
QWidget* controlById(const QWidget& dialog, int id);

template <typename Widget>
Widget* control(const QWidget& dialog, int id)
{
    return qobject_cast<Widget*>(controlById(dialog, id));
}

} // namespace tintovar::platform
