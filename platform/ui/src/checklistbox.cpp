/*
 * Keeps each row's tick in the Qt item's own check state; with no list widget or no such row,
 * SetCheck does nothing and GetCheck answers -1.
 */
#include "ui/controls.h"

#include <QListWidget>

void CCheckListBox::SetCheck(int nIndex, int nCheck)
{
    auto* list = qobject_cast<QListWidget*>(GetWidget());
    QListWidgetItem* item = list ? list->item(nIndex) : nullptr;
    if (item == nullptr)
        return;
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(nCheck ? Qt::Checked : Qt::Unchecked);
}

int CCheckListBox::GetCheck(int nIndex) const
{
    auto* list = qobject_cast<QListWidget*>(GetWidget());
    QListWidgetItem* item = list ? list->item(nIndex) : nullptr;
    if (item == nullptr)
        return -1;
    return item->checkState() == Qt::Checked ? 1 : 0;
}
