#pragma once

// What the link needs of the measure-configuration page (dialog 135).
class ILinkMeasureAdjust
{
public:
    virtual ~ILinkMeasureAdjust() = default;

    // bActive of channel row iChannel (0 A .. 5 P2) of the page's measurement settings record; the
    // link chooses the start-measure request and the stream parser by rows A and B.
    virtual int GetChannelActive(int iChannel) = 0;
    // The sensor acknowledged a software-configuration write of channel iChannel (0 A, 1 B).
    virtual void OnChannelUnitChanged(int iChannel) = 0;
    virtual void UpdateScalingButton(int iChannel) = 0;
    // The sensor acknowledged the deletion of its software-configuration block: reload the page.
    virtual void RefreshFromSensor() = 0;
};
