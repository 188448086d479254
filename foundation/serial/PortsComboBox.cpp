#include "serial/PortsComboBox.h"

#include <QComboBox>

IMPLEMENT_DYNCREATE(CPortsComboBox, CComboBox)

CPortsComboBox::CPortsComboBox() : m_list(*this), m_ports(m_list)
{
}

CPortsComboBox::~CPortsComboBox()
{
    QObject::disconnect(m_selChange);
}

BOOL CPortsComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CComboBox::Create(dwStyle, rect, pParentWnd, nID))
        return FALSE;
    ReflectSelChange();
    return TRUE;
}

BOOL CPortsComboBox::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (!CComboBox::SubclassDlgItem(nID, pParent))
        return FALSE;
    ReflectSelChange();
    return TRUE;
}

void CPortsComboBox::ReflectSelChange()
{
    QObject::disconnect(m_selChange);
    if (auto* combo = qobject_cast<QComboBox*>(GetWidget()))
        m_selChange = QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), combo, [this](int) { OnSelChange(); });
}

void CPortsComboBox::OnSelChange()
{
    m_ports.OnSelChange();
}
