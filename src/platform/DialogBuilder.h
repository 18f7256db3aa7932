#pragma once

#include "res/DialogTemplates.h"

#include <QDialog>
#include <QFont>
#include <QRect>
#include <QWidget>

// Lays a dialog template out as widgets, converting dialog units to pixels
// from the dialog font's metrics the way the original platform did: a
// horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its height.
namespace tintovar::platform {

// Rounds a * b / c to the nearest integer, halves away from zero, with a
// 64-bit intermediate; -1 when c is 0.
int mulDiv(int a, int b, int c);

// The dialog units of a rectangle in pixels, for the base units (average
// character width and height) of the dialog font.
QRect dialogUnitsToPixels(int x, int y, int width, int height, int baseX, int baseY);

// The horizontal and vertical base units of a dialog, in pixels times
// `scale`, so a unit that is no whole number of pixels stays exact.
struct DialogBaseUnits {
    int x;
    int y;
    int scale = 1;
};

// The same, for base units held as a DialogBaseUnits.
QRect dialogUnitsToPixels(int x, int y, int width, int height, const DialogBaseUnits& base);

// The base units for dialogs in `font`. The vertical one is the font's line
// height; the horizontal one keeps the ratio the templates were drawn for, 6
// to 13 pixels, so pictures and controls keep their proportions whatever the
// width of this font's letters.
DialogBaseUnits dialogBaseUnits(const QFont& font);

// The template's font when it is installed, else the application's font
// family at the template's size.
QFont dialogFont(const res::DialogTemplate& dialogTemplate);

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
