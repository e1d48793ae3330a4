#include "frame/FrameSensorInformationHost.h"

#include "base/PowerChannels.h"
#include "frame/MainFrame.h"

ILinkOperations& CFrameSensorInformationHost::InformationLink()
{
    return m_frame;
}

bool CFrameSensorInformationHost::IsStartUpPending()
{
    return m_frame.IsFrameInitPending();
}

void CFrameSensorInformationHost::StopMeasurementForPage()
{
    m_frame.StopMeasurementForPage();
}

void CFrameSensorInformationHost::BeginBusyCursor()
{
    m_frame.BeginBusyCursor();
}

void CFrameSensorInformationHost::EndBusyCursor()
{
    m_frame.EndBusyCursor();
}

QString CFrameSensorInformationHost::FormatDate(int iDay, int iMonth, int iYear) const
{
    return m_frame.FormatDate(iDay, iMonth, iYear);
}

int CFrameSensorInformationHost::CountAvailablePowerChannels()
{
    return ::CountAvailablePowerChannels();
}

bool CFrameSensorInformationHost::IsP1Possible()
{
    return ::IsP1Possible();
}

bool CFrameSensorInformationHost::IsP2Possible()
{
    return ::IsP2Possible();
}

bool CFrameSensorInformationHost::IsChannelPresent(int iChannel)
{
    if (iChannel < 0 || iChannel >= kChannelCount)
        return false;
    return m_frame.ChannelSettings()[iChannel].m_bScalingAllowed != 0;
}

bool CFrameSensorInformationHost::DisablesInsteadOfHiding()
{
    return m_frame.DisablesInsteadOfHiding();
}

void CFrameSensorInformationHost::WriteSerialNumberLater(int iSensor)
{
    m_frame.WriteSerialNumberLater(iSensor);
}

ILinkWriteBack* CFrameSensorInformationHost::InformationWriteBack()
{
    return m_frame.GetWriteBack();
}
