/*
 * Lets a serial port apply the settings record of its manager side, or fall back to the base
 * class's own settings when it has none.
 */
#include "ports/PortCom.h"

#include "ports/Dcb.h"

bool CPortCom::ApplySettings()
{
    const IPortManagerSide* pManager = ManagerSide();
    if (pManager == nullptr)
    {
        return CComm2::ApplySettings();
    }
    return ApplyDcb(pManager->PortSettings().m_dcb);
}

uint32_t CPortCom::GetMaxBaudRate(const std::string&)
{
    return 0;
}

bool CPortCom::IsSerial()
{
    return true;
}

std::unique_ptr<CPort> CreatePortCom(CPortMan& manager, uint8_t byOption)
{
    return std::make_unique<CPortCom>(&manager, byOption);
}
