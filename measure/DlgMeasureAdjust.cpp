#include "measure/DlgMeasureAdjust.h"

#include "protocol/link/ComPortTimers.h"
#include "protocol/link/ILinkFrame.h"
#include "base/NumberText.h"

#include <QPushButton>

CDlgMeasureAdjust::CDlgMeasureAdjust()
    : CPageDialog(IDD), m_psMeasureSettings(std::make_unique<SMeasureSettings>())
{
    // The rate the program starts with (25 values per second) until the page sets another.
    m_psMeasureSettings->dSampleInterval = 0.04;
    m_pAcceptButton = new QPushButton(this);
    m_pAcceptButton->setObjectName(QStringLiteral("1460"));
    m_pAcceptButton->hide();
}

CDlgMeasureAdjust::~CDlgMeasureAdjust() = default;

void CDlgMeasureAdjust::SetLowPassHz(int iSensor, int iChannel, int iHz)
{
    if (iSensor >= 0 && iSensor < SENSORS && (iChannel == 0 || iChannel == 1))
        m_auLowPassHz[static_cast<std::size_t>(iSensor)][static_cast<std::size_t>(iChannel)] = iHz;
}

void CDlgMeasureAdjust::SetLimit(int iCondition, int iChannel, const QString& strLower,
                                 const QString& strUpper)
{
    SMeasureSettings& r = *m_psMeasureSettings;
    const double dLower = strLower.isEmpty() ? 0.0 : ReadNumberText(strLower);
    const double dUpper = strUpper.isEmpty() ? 0.0 : ReadNumberText(strUpper);
    if (iCondition == 0)
    {
        m_iLimitMeasurand1 = iChannel;
        m_strLowerLimit1 = strLower;
        m_strUpperLimit1 = strUpper;
        r.dLimitLower1 = dLower;
        r.dLimitUpper1 = dUpper;
    }
    else
    {
        m_iLimitMeasurand2 = iChannel;
        m_strLowerLimit2 = strLower;
        m_strUpperLimit2 = strUpper;
        r.dLimitLower2 = dLower;
        r.dLimitUpper2 = dUpper;
    }
}

int CDlgMeasureAdjust::GetChannelActive(int iChannel)
{
    if (iChannel < 0 || iChannel >= static_cast<int>(m_psMeasureSettings->sChannel.size()))
        return 0;
    return m_psMeasureSettings->sChannel[static_cast<std::size_t>(iChannel)].bActive;
}

double CDlgMeasureAdjust::SampleIntervalOfRate(int iRateIndex)
{
    static constexpr double kInterval[] = {0.0002, 0.0004, 0.0008, 0.001, 0.002, 0.004, 0.005,
                                           1.0 / 185, 0.01,   0.02,   1.0 / 33, 0.04,  0.05,  0.1,
                                           1.0,    1.2,    3.0,    6.0,   60.0,  3600.0};
    constexpr int nRates = static_cast<int>(sizeof(kInterval) / sizeof(kInterval[0]));
    return iRateIndex >= 0 && iRateIndex < nRates ? kInterval[iRateIndex] : 1.0;
}

void CDlgMeasureAdjust::UpdateSampleInterval()
{
    if (auto* pFrame = dynamic_cast<ILinkFrame*>(window()))
        m_psMeasureSettings->dSampleInterval = SampleIntervalOfRate(pFrame->GetMeasureRateIndex());
}

void CDlgMeasureAdjust::OnTimer(unsigned uId)
{
    if (uId != TMR_MA_REFRESH)
        return;
    UpdateSampleInterval();
    TakeOverSensorSettings();
    if (auto* pFrame = dynamic_cast<ILinkFrame*>(window()))
        pFrame->EndBusyCursor();
}

// The rate may have changed since the page last looked (a sensor's stored rate, a new connection).
double CDlgMeasureAdjust::GetSampleInterval()
{
    UpdateSampleInterval();
    return m_psMeasureSettings->dSampleInterval;
}

int CDlgMeasureAdjust::GetLowPassHz(int iSensor, int iChannel)
{
    if (iSensor < 0 || iSensor >= SENSORS || (iChannel != 0 && iChannel != 1))
        return 0;
    return m_auLowPassHz[static_cast<std::size_t>(iSensor)][static_cast<std::size_t>(iChannel)];
}

// The first axis (0 X, 1..6 Y1..Y6) whose measurand is the channel (code channel + 2).
int CDlgMeasureAdjust::FindAxisOfChannel(int iChannel)
{
    const auto& aAxis = m_psMeasureSettings->sAxis;
    for (std::size_t j = 0; j < aAxis.size(); ++j)
        if (aAxis[j].iMeasurand == iChannel + 2)
            return static_cast<int>(j);
    return -1;
}

SLimitSetting CDlgMeasureAdjust::GetLimitSetting(int iCondition)
{
    const SMeasureSettings& r = *m_psMeasureSettings;
    const bool bFirst = iCondition == 0;
    const QString& strLower = bFirst ? m_strLowerLimit1 : m_strLowerLimit2;
    const QString& strUpper = bFirst ? m_strUpperLimit1 : m_strUpperLimit2;
    SLimitSetting limit;
    limit.iChannel = bFirst ? m_iLimitMeasurand1 : m_iLimitMeasurand2;
    limit.bHasLower = !strLower.isEmpty();
    limit.bHasUpper = !strUpper.isEmpty();
    limit.dLower = bFirst ? r.dLimitLower1 : r.dLimitLower2;
    limit.dUpper = bFirst ? r.dLimitUpper1 : r.dLimitUpper2;
    limit.iLowerDecimals = CountDecimals(strLower);
    limit.iUpperDecimals = CountDecimals(strUpper);
    return limit;
}

void CDlgMeasureAdjust::ToggleCloseButton()
{
    m_pAcceptButton->setHidden(!m_pAcceptButton->isHidden());
}

void CDlgMeasureAdjust::ShowCloseButton()
{
    m_pAcceptButton->setText(QStringLiteral("Close"));
    m_pAcceptButton->show();
    setFocus();
}

void CDlgMeasureAdjust::MarkOldSettings()
{
    m_bOldSettings = 1;
    m_pAcceptButton->show();
}

void CDlgMeasureAdjust::SetDisplayOptions(bool bFirst, bool bSecond)
{
    m_bUseShowWindow = bFirst ? 1 : 0;
    m_bHideAbsentSensors = bSecond ? 1 : 0;
}

SMeasureAdjustTexts CDlgMeasureAdjust::ProfileTexts()
{
    SMeasureAdjustTexts texts;
    texts.strStartProgram = m_strStartProgram;
    texts.strStopProgram = m_strStopProgram;
    texts.strLimitMeasurand1 = QString::number(m_iLimitMeasurand1);
    texts.strLimitMeasurand2 = QString::number(m_iLimitMeasurand2);
    texts.strLowerLimit1 = m_strLowerLimit1;
    texts.strUpperLimit1 = m_strUpperLimit1;
    texts.strLowerLimit2 = m_strLowerLimit2;
    texts.strUpperLimit2 = m_strUpperLimit2;
    return texts;
}
