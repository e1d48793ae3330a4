#pragma once

#include <cstdint>

// What the multi-port path of the link needs of the main frame beyond ILinkFrame: the power
// channels a quadrature-encoder sub-unit makes available, the trigger's stop of a stream, the flag
// that drops a broken multi-port stream, the hand-over of one round of values and the colour of a
// connection row.
class ILinkMultiPortFrame
{
public:
    virtual ~ILinkMultiPortFrame() = default;

    virtual bool IsP1Possible() = 0;
    virtual bool IsP2Possible() = 0;
    virtual int CountAvailablePowerChannels() = 0;
    virtual void MarkP2Available() = 0;

    // m_bStoppedByTrigger: the stop condition cut the stream short.
    virtual bool IsStoppedByTrigger() = 0;
    // m_bMultiPortSyncError: while set, what the ports receive is dropped.
    virtual bool IsMultiPortSyncError() = 0;
    virtual void SetMultiPortSyncError(bool bSet) = 0;
    // The start trigger is armed (the record count of a stream starts at 0, else at -1).
    virtual bool IsStartTriggerArmed() = 0;

    // The second colour of column 0 of a row of the connection list (0xFFFFFF: not to be used).
    virtual uint32_t GetConnectionRowColour(int iRow) = 0;
};
