/*
 * Copies a settings record field by field and rewrites the flow-control part of its flag word,
 * keeping the two manual-line flags in step with the chosen preset.
 */
#include "ports/Dcb.h"

void CDcb::CopyFrom(const CDcb& other)
{
    if (&other == this)
    {
        return;
    }
    m_dcb = other.m_dcb;
    m_strDisplayName = other.m_strDisplayName;
    m_strSymbolicLink = other.m_strSymbolicLink;
    m_strSection = other.m_strSection;
    m_bManualRts = other.m_bManualRts;
    m_bManualDtr = other.m_bManualDtr;
    // Atomics have no copy assignment, so each value is loaded and stored separately.
    m_nState.store(other.m_nState.load());
    m_bOpenOk.store(other.m_bOpenOk.load());
}

void CDcb::SetFlowControl(int nPreset)
{
    constexpr uint32_t kHandshakeBits = DCB_F_OUTX_CTS_FLOW | DCB_F_OUTX_DSR_FLOW | DCB_F_OUTX | DCB_F_INX;
    constexpr uint32_t kFlowBits = kHandshakeBits | DCB_F_DTR_CONTROL_MASK | DCB_F_RTS_CONTROL_MASK;
    constexpr uint32_t kPresetBits[] = {0x1010, 0x1310, 0x2014, 0x1028};
    if (nPreset >= 0 && nPreset <= 3)
    {
        // Preset 2, say, first clears the old flow bits, then ORs in 0x2014; flags set outside the
        // mask stay set.
        m_dcb.fFlags = (m_dcb.fFlags & ~kFlowBits) | kPresetBits[nPreset];
        m_bManualRts = 0;
        m_bManualDtr = 0;
    }
    else if (nPreset == 4)
    {
        // Manual lines: no flow control, the DTR and RTS control bits stay as they are.
        m_dcb.fFlags &= ~kHandshakeBits;
        m_bManualRts = 1;
        m_bManualDtr = 1;
    }
}
