/*
 * Reads entries and the selection off list and combo widgets, and clicks list rows as a user
 * would.
 */
#include "WidgetDriving.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>

namespace tintovar::test {

QStringList listEntries(const QListWidget& list)
{
    QStringList entries;
    for (int row = 0; row < list.count(); ++row)
        entries.append(list.item(row)->text());
    return entries;
}

QStringList comboEntries(const QComboBox& combo)
{
    QStringList entries;
    for (int index = 0; index < combo.count(); ++index)
        entries.append(combo.itemText(index));
    return entries;
}

int selectedRow(const QListWidget& list)
{
    const QList<QListWidgetItem*> selected = list.selectedItems();
    // When several items are selected, the row of the first one in selectedItems() is returned.
    return selected.isEmpty() ? -1 : list.row(selected.first());
}

void clickRow(QListWidget& list, int row)
{
    // The row must exist. The click lands in viewport coordinates, which is where visualItemRect
    // measures the item.
    const QPoint centre = list.visualItemRect(list.item(row)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
}

} // namespace tintovar::test
