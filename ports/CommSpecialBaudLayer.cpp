#include "ports/CommSpecialBaudLayer.h"

#include "ports/FakeBaud2.h"
#include "ports/PortMan.h"

bool CCommSpecialBaudLayer::ApplyDcb(const SDcb& dcb)
{
    m_dcbApplied = dcb;
    const std::string strName = GetManager() != nullptr ? GetManager()->m_strDisplayName : std::string();
    m_dcbApplied.BaudRate = TranslateBaudRate(strName, dcb.BaudRate);
    return CComm2::ApplySettings();
}
