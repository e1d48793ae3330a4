/*
 * Translates the baud rate in the stored copy, m_dcbApplied, before the base class applies
 * settings; the caller's record keeps the rate it requested.
 */
#include "ports/CommSpecialBaudLayer.h"

#include "ports/Dcb.h"
#include "ports/FakeBaud2.h"

bool CCommSpecialBaudLayer::ApplyDcb(const SDcb& dcb)
{
    m_dcbApplied = dcb;
    const IPortManagerSide* pManager = ManagerSide();
    const std::string strName =
        pManager != nullptr ? pManager->PortSettings().m_strDisplayName : std::string();
    m_dcbApplied.BaudRate = TranslateBaudRate(strName, dcb.BaudRate);
    return CComm2::ApplySettings();
}
