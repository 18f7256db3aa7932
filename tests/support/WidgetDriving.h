#pragma once

#include <QStringList>

class QComboBox;
class QListWidget;

// What the dialog tests read off, and do to, lists and drop-down boxes.
namespace tintovar::test {

QStringList listEntries(const QListWidget& list);
QStringList comboEntries(const QComboBox& combo);

// The row of the selected entry, or -1.
int selectedRow(const QListWidget& list);

// A mouse click in the middle of the entry at `row`, as a user picks it.
void clickRow(QListWidget& list, int row);

} // namespace tintovar::test
