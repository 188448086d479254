#include "serial/PortsComboBox.h"

#include "ui/text.h"

#include <QAbstractItemView>

#include <strings.h>

CPortsComboBox::CPortsComboBox(QWidget* pParent, bool bSorted)
    : QComboBox(pParent), m_bSorted(bSorted), m_ports(*this)
{
    connect(this, &QComboBox::activated, this, [this](int) { OnSelChange(); });
}

CPortsComboBox::~CPortsComboBox() = default;

int CPortsComboBox::GetCount() const
{
    return count();
}

int CPortsComboBox::AddString(LPCTSTR lpszString)
{
    const CString text(lpszString);
    int at = count();
    if (m_bSorted) {
        at = 0;
        CString item;
        while (at < count()) {
            GetLBText(at, item);
            if (::strcasecmp(item, text) > 0)
                break;
            ++at;
        }
    }
    insertItem(at, ToQt(text), QVariant(qulonglong(0)));
    return at;
}

int CPortsComboBox::DeleteString(UINT nIndex)
{
    if (nIndex >= static_cast<UINT>(count()))
        return -1;
    // Removing the selected entry leaves nothing selected, as in the framework.
    const bool selected = currentIndex() == static_cast<int>(nIndex);
    removeItem(static_cast<int>(nIndex));
    if (selected)
        setCurrentIndex(-1);
    return count();
}

int CPortsComboBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
{
    const int n = count();
    if (n == 0 || !lpszFind)
        return -1;
    int start = (nIndexStart < 0 || nIndexStart >= n) ? -1 : nIndexStart;
    CString item;
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        GetLBText(i, item);
        if (::strcasecmp(item, lpszFind) == 0)
            return i;
    }
    return -1;
}

int CPortsComboBox::GetCurSel() const
{
    return currentIndex();
}

int CPortsComboBox::SetCurSel(int nSelect)
{
    if (nSelect < 0 || nSelect >= count()) {
        setCurrentIndex(-1);
        return -1;
    }
    setCurrentIndex(nSelect);
    return nSelect;
}

DWORD_PTR CPortsComboBox::GetItemData(int nIndex) const
{
    if (nIndex < 0 || nIndex >= count())
        return DWORD_PTR(-1);
    return static_cast<DWORD_PTR>(itemData(nIndex).toULongLong());
}

int CPortsComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    if (nIndex < 0 || nIndex >= count())
        return -1;
    setItemData(nIndex, QVariant(qulonglong(dwItemData)));
    return 0;
}

void CPortsComboBox::GetLBText(int nIndex, CString& rString) const
{
    rString = (nIndex >= 0 && nIndex < count()) ? FromQt(itemText(nIndex)) : CString();
}

void CPortsComboBox::ShowDropDown(BOOL bShowIt)
{
    // Queued, so that a drop-down closing after a choice does not swallow it.
    if (bShowIt)
        QMetaObject::invokeMethod(this, &QComboBox::showPopup, Qt::QueuedConnection);
    else
        hidePopup();
}

void CPortsComboBox::OnSelChange()
{
    m_ports.OnSelChange();
}
