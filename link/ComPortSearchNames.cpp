// The search's port texts and small verdicts: display names of the connection list and their
// inverse, the name tests, the sensor compatibility, the baud list of a new port, the remembered
// check values and the scan copies.

#include <algorithm>

#include <QString>

#include "ports/PortDetailArray.h"
#include "ports/TextTrim.h"
#include "link/ComPort.h"
#include "base/PortNames.h"

namespace
{
// Also the key for the way back: COM_PortNameFromDisplay compares the description with this text,
// so both directions must use the same constant.
const char* const SHOWN_INTERFACE_NAME = "Tervik USB";
constexpr int RATE_115200 = 115200;
constexpr int RATE_230400 = 230400;
} // namespace

// The text must already be in lower case; unlike IsLantronixCprPortName, nothing is converted
// here.
bool CComPort::IsTervikUsbPortName(const std::string& strLowerText)
{
    return strLowerText.find("tervik usb") != std::string::npos;
}

bool CComPort::IsLantronixCprPortName(const std::string& strText)
{
    return LowerCasePortName(strText).find("lantronix cpr port") != std::string::npos;
}

// All three conditions must hold: stator id 5 with revision 6 and OEM 0 passes, the same stator
// with revision 5 does not.
bool ILinkOperations::COM_IsCompatibleDevice(uint8_t byStatorId, uint8_t byStatorRev, uint8_t byOem)
{
    return (byStatorId == 4 || byStatorId == 5 || byStatorId == 9) && byOem == 0 && byStatorRev >= 6;
}

std::vector<int> CComPort::COM_MakeBaudList(int iForcedOrRemembered, bool bEthernet, bool bOnlyPrevious)
{
    std::vector<int> aiList;
    if (iForcedOrRemembered > 0)
        aiList.push_back(iForcedOrRemembered);
    else if (bEthernet && bOnlyPrevious)
        return {-1}; // nothing to try: the port is passed over
    // The given rate stays in front and is not tried twice: 230400 gives {230400, 115200}, 57600
    // gives {57600, 115200, 230400}, and zero or less gives just the two standard rates.
    for (int iRate : {RATE_115200, RATE_230400})
        if (std::find(aiList.begin(), aiList.end(), iRate) == aiList.end())
            aiList.push_back(iRate);
    return aiList;
}

// The table has room for COM0..COM255; a higher number has no remembered rate.
int CComPort::COM_RememberedBaud(int iComNumber) const
{
    // The -1 counts as "no rate" when handed to COM_MakeBaudList, which takes over positive values
    // only.
    if (iComNumber < 0 || iComNumber >= static_cast<int>(m_aiBaudByComNumber.size()))
        return -1;
    return m_aiBaudByComNumber[static_cast<std::size_t>(iComNumber)];
}

// Cuts at the first blank and swaps the halves: "COM3 Serial Port" becomes "Serial Port   [COM3]".
// Without a blank the whole text is the description and the brackets stay empty.
std::string CComPort::COM_MakePortDisplayName(const std::string& strPort)
{
    std::string strPortPart;
    std::string strDescription = strPort;
    const std::size_t nBlank = strPort.find(' ');
    if (nBlank != std::string::npos)
    {
        strPortPart = strPort.substr(0, nBlank);
        strDescription = strPort.substr(nBlank);
    }
    strPortPart = TrimSpaces(strPortPart);
    strDescription = TrimSpaces(strDescription);
    // An empty search text would be found in every description, hence the first test.
    // m_strInterfaceName must be in lower case, as it is searched in lowered text.
    if (!m_strInterfaceName.empty() &&
        LowerCasePortName(strDescription).find(m_strInterfaceName) != std::string::npos)
    {
        // Kept before it is replaced, so that COM_PortNameFromDisplay can put the real description
        // back.
        m_strInterfaceDescription = strDescription;
        strDescription = SHOWN_INTERFACE_NAME;
    }
    return strDescription + "   [" + strPortPart + "]";
}

// Brackets become blanks and the text is cut at "COM", so "Serial Port   [COM3]" gives "COM3
// Serial Port", with three blanks between the parts.
std::string CComPort::COM_PortNameFromDisplay(const std::string& strDisplay) const
{
    std::string strText = strDisplay;
    for (char& c : strText)
        if (c == '[' || c == ']')
            c = ' ';
    std::string strPortPart;
    std::string strDescription = strText;
    const std::size_t nCom = strText.find("COM");
    if (nCom != std::string::npos)
    {
        strPortPart = strText.substr(nCom);
        strDescription = strText.substr(0, nCom);
    }
    strPortPart = TrimSpaces(strPortPart);
    strDescription = TrimSpaces(strDescription);
    if (strDescription == SHOWN_INTERFACE_NAME)
        strDescription = m_strInterfaceDescription;
    return strPortPart + "   " + strDescription;
}

void CComPort::COM_CopyScanToPrevious()
{
    for (std::size_t i = 0; i < m_aPortAkt.size(); ++i)
        m_aPortPrev[i] = m_aPortAkt[i];
}

// Remembered name and value are a pair that need not stand at the index where the port is now: a
// port at index 0 whose name is remembered at index 2 takes the value from there. The first match
// counts; an unknown name or a negative value gives 0. Both scan copies get the result, so they
// agree on it.
void CComPort::COM_MarkChangedPorts(int nCount, bool bForce)
{
    if (m_bMarkChangedAllowed == 0 && !bForce)
        return;
    nCount = std::min(nCount, SCAN_RECORDS);
    for (int k = nCount - 1; k >= 0; --k)
    {
        const std::string& strName = m_aPortAkt[static_cast<std::size_t>(k)].m_strName;
        int iValue = 0;
        for (const SPortRecord& rRemembered : m_aPortAkt)
            if (rRemembered.m_strRememberedName == strName)
            {
                iValue = std::max(rRemembered.m_iRememberedCheckValue, 0);
                break;
            }
        m_aPortAkt[static_cast<std::size_t>(k)].m_iCheckValue = iValue;
        m_aPortPrev[static_cast<std::size_t>(k)].m_iCheckValue = iValue;
    }
    // One permission serves for one pass; a forced pass uses it up too.
    m_bMarkChangedAllowed = 0;
}

bool CComPort::COM_IsRememberedPortMissing() const
{
    if (m_strConnectedPort.empty())
        return false;
    for (const SPortRecord& rRecord : m_aPortAkt)
    {
        // The first empty name ends the list; records behind it are not looked at.
        if (rRecord.m_strName.empty())
            break;
        if (rRecord.m_strName == m_strConnectedPort)
            return false;
    }
    return true;
}

// Only bus addresses 0 and 1 have a text slot and an answered flag; a sensor at a higher address
// is still recorded with its address.
void CComPort::COM_StoreSensorText(const std::string& strText)
{
    SPortRecord* pRecord = COM_RecordAt(m_iScanIndex);
    if (pRecord == nullptr || m_nCurrentSensor < 0 || m_nCurrentSensor >= SENSORS)
        return;
    const uint8_t byAddress = m_aSensor[static_cast<std::size_t>(m_nCurrentSensor)].m_bySensorAddress;
    // All slots are emptied first, so at most this sensor's text remains, while answered flags set
    // earlier stay.
    for (std::string& rSlot : pRecord->m_aszSensorText)
        rSlot.clear();
    if (byAddress < pRecord->m_aszSensorText.size())
    {
        pRecord->m_aszSensorText[byAddress] = strText.substr(0, SPortRecord::SENSOR_TEXT_SIZE);
        pRecord->m_abAnswered[byAddress] = 1;
    }
    pRecord->m_byAddress = byAddress;
}

// With no active ports the loop does not run and the answer is true.
bool CComPort::COM_AllPortsAnswered() const
{
    const int nPorts = std::min(m_nCountActivePorts, static_cast<int>(m_abPortAnswered.size()));
    for (int i = 0; i < nPorts; ++i)
        if (m_abPortAnswered[static_cast<std::size_t>(i)] == 0)
            return false;
    return true;
}

// The pointer leads into m_aPortAkt itself, so writes change the current scan; callers must check
// for null.
SPortRecord* CComPort::COM_RecordAt(int iIndex)
{
    if (iIndex < 0 || iIndex >= SCAN_RECORDS)
        return nullptr;
    return &m_aPortAkt[static_cast<std::size_t>(iIndex)];
}
