// The link's main port manager.

#include "platform/MessageIds.h"
#include "ports/PortDefs.h"
#include "ports/PortLists.h"
#include "ports/PortMan.h"
#include "ports/ProcessPortList.h"
#include "link/ComPort.h"

namespace
{
constexpr uint8_t SENSOR_ADDRESS = 0x01;
constexpr uint8_t OWN_ADDRESS = 0xFF;
} // namespace

void CComPort::COM_CreatePortManager(IPortOwner* pOwner, IPortList* pPortList)
{
    TerSend_SetAddresses(SENSOR_ADDRESS, OWN_ADDRESS);
    m_pPortOwner = pOwner;
    m_pPortList = pPortList;
    IPortList& rList = pPortList != nullptr ? *pPortList : GetProcessPortList();
    m_pPortMan = std::make_shared<CPortMan>(rList, pOwner, WM_PORT_EVENT, WM_PORT_DATA, true, 0);
    // Only the manager's own events reach the owner: the port came back, or it went away.
    m_pPortMan->StartReading(nullptr, PORT_EV_REOPENED | PORT_EV_REMOVED);
    m_pPortMan->ClosePort(false);
    m_strClosedStatus = m_pPortMan->GetStatusText();
    m_pPortMan->SetLineSettings8N1(static_cast<uint32_t>(m_iCurrentBaud));
}

bool CComPort::COM_IsMainPortOpen()
{
    return m_pPortMan != nullptr && m_pPortMan->IsOpen();
}

std::string CComPort::COM_LastUsedPortIfListed()
{
    if (m_strLastUsedComPort.empty())
        return {};
    // Entries of devices that went away stay in the list; only a present one counts.
    RefreshPortList();
    const auto optEntry = GetPortDetailArray().FindEntry(m_strLastUsedComPort);
    if (!optEntry || !optEntry->m_bPresent)
        return {};
    return m_strLastUsedComPort;
}
