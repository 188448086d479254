/*
 * Passes the combo box's reflected selection change to CPortsList, which works on the control
 * through the m_list adapter.
 */
#include "serial/PortsComboBox.h"

IMPLEMENT_DYNCREATE(CPortsComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CPortsComboBox, CComboBox)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, &CPortsComboBox::OnSelChange)
END_MESSAGE_MAP()

CPortsComboBox::CPortsComboBox() : m_list(*this), m_ports(m_list)
{
}

CPortsComboBox::~CPortsComboBox() = default;

void CPortsComboBox::OnSelChange()
{
    m_ports.OnSelChange();
}
