// The low-pass filter of each measured channel and the digital inputs (speed or angle) of the
// encoder sensors of a torque/speed pair, both written into the sensors at once.

#include "measure/DlgMeasureAdjust.h"

#include "measure/DlgMeasureDiagram.h"
#include "link/ILinkOperations.h"
#include "link/ComPortStates.h"
#include "link/ComPortTimers.h"
#include "protocol/SensorRecord.h"
#include "protocol/TervikSend.h"
#include "base/KombiBox.h"
#include "base/LangStrings.h"
#include "base/PowerChannels.h"
#include "platform/BusyCursor.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace
{
constexpr int IDS_HZ = 5375;
constexpr unsigned REENABLE_MS = 15000;

// Takes only indexes that are already known to be in range: a negative value would turn into a
// huge one.
std::size_t Ix(int i)
{
    return static_cast<std::size_t>(i);
}
} // namespace

void CDlgMeasureAdjust::RefreshLowPassCombos()
{
    bool bAny = false;
    // The fill call stands left of the &&, so all four boxes are refilled even after one has set
    // bAny. The group stays visible as long as at least one box is shown.
    for (int p = 0; p < 4; ++p)
        bAny = FillLowPassCombos(p) && m_abLowPassShown[Ix(p)] != 0 ? true : bAny;
    m_pLowPassGroup->setVisible(bAny);
}

// Refills box p and returns whether it is shown. With several sensors, box p stands for channel p
// and its rate is kept in m_auLowPassHz[p][0]. A single sensor can have two filters, A and B,
// which go to boxes 0 and 1 and are kept in m_auLowPassHz[0][0] and [0][1].
bool CDlgMeasureAdjust::FillLowPassCombos(int p)
{
    CKombiBox* pCombo = m_apLowPass[Ix(p)];
    // While m_bFilling is set, ApplyLowPassFilter returns at once, so refilling the box writes
    // nothing to a sensor. The old value is put back at each exit because the caller may be
    // filling too.
    const bool bWas = m_bFilling;
    m_bFilling = true;
    pCombo->ResetContent();
    IMeasureAdjustHost* pHost = Host();
    CDlgMeasureDiagram* pDiagram = pHost != nullptr ? pHost->MeasureDiagramSettingsPage() : nullptr;
    const SConnectedSensors sensors = pHost != nullptr ? pHost->ConnectedSensors() : SConnectedSensors{};
    if (pDiagram == nullptr || pDiagram->IsSensorActive() == 0 || sensors.nCount < 1)
    {
        m_abLowPassShown[Ix(p)] = 0;
        pCombo->hide();
        m_bFilling = bWas;
        return false;
    }
    bool bShown = false;
    int iHz = 0;
    if (sensors.nCount > 1)
    {
        // Channels 1 and 3 are the encoder side of a pair; once the pair's power channel is
        // available they get no filter box.
        const bool bPowerOfPair = (p == 1 && IsP1Available()) || (p == 3 && IsP2Available());
        bShown = p < sensors.nCount && !bPowerOfPair;
        // Sensor 0 is only a placeholder for a channel beyond the sensor count: bShown is false
        // then and the index is not used.
        const int iSensor = p < sensors.nCount ? pHost->MeasureLink().COM_SensorOfChannel(p) : 0;
        if (bShown && sensors.apSensor[Ix(iSensor)] != nullptr)
            iHz = sensors.apSensor[Ix(iSensor)]->m_iLowPassA;
        // Without a sensor record the rate stays 0, which ApplyLowPassFilter takes as not known.
        if (bShown)
            m_auLowPassHz[Ix(p)][0] = iHz;
    }
    else
    {
        const SSensorRecord* pSensor = sensors.apSensor[0];
        const bool bInterface =
            pSensor->m_byStatorId == 5 && pSensor->m_byDeviceKind == 0 && pSensor->m_byStatorRev >= 7;
        const bool bPxa = pSensor->m_byDeviceKind == 1 && pSensor->m_byStatorRev >= 13;
        // The first kind of device offers both filters, the second only filter A in box 0. For
        // other single sensors no box is shown.
        bShown = (bInterface && p < 2) || (bPxa && p == 0);
        iHz = p == 0 ? pSensor->m_iLowPassA : pSensor->m_iLowPassB;
        if (bShown && p < 2)
            m_auLowPassHz[0][Ix(p)] = iHz;
    }
    m_abLowPassShown[Ix(p)] = bShown ? 1 : 0;
    pCombo->setVisible(bShown);
    if (bShown)
    {
        for (int code = 0; code < 4; ++code)
            pCombo->AddItem(QStringLiteral("%1 ").arg(CTervik_Send::TerSend_CodeToFilter(code)) +
                                LoadLangString(IDS_HZ),
                            code);
        // The rate is turned into its code and looked up by item data, the same code that
        // ApplyLowPassFilter reads back from the choice.
        pCombo->setCurrentIndex(pCombo->FindItemData(CTervik_Send::TerSend_FilterToCode(iHz)));
    }
    m_bFilling = bWas;
    return bShown;
}

// Stores the chosen rate in m_auLowPassHz first and then starts the write, which is given only the
// sensor's index and not the rate.
void CDlgMeasureAdjust::ApplyLowPassFilter(int p)
{
    if (m_bFilling)
        return;
    IMeasureAdjustHost* pHost = Host();
    if (pHost == nullptr)
        return;
    const int n = SensorCount();
    CKombiBox* pCombo = m_apLowPass[Ix(p)];
    const int iCode = static_cast<int>(pCombo->GetItemData(pCombo->currentIndex()));
    if (iCode < 0)
        return;
    // The layout is that of FillLowPassCombos: box 1 means entry [1][0] with three sensors but
    // [0][1] with a single one.
    int& rEntry = n > 1 ? m_auLowPassHz[Ix(p)][0] : m_auLowPassHz[0][Ix(std::min(p, 1))];
    // Choosing the filter already set writes nothing. An entry of 0 is no known rate, so then even
    // a matching code is written.
    if (iCode == CTervik_Send::TerSend_FilterToCode(rEntry) && rEntry != 0)
        return;
    rEntry = CTervik_Send::TerSend_CodeToFilter(iCode);
    const SConnectedSensors sensors = pHost->ConnectedSensors();
    const bool bSinglePxa = n == 1 && sensors.apSensor[0] != nullptr &&
                            MeasureRules::IsPxaWithoutDigitalInput(*sensors.apSensor[0]);
    int iSensor = 0;
    // Here the device has one filter choice, so the second entry of its row takes the same rate.
    // Any other single sensor keeps its two entries apart, since each has its own box.
    if (n > 1 || bSinglePxa)
    {
        m_auLowPassHz[Ix(n > 1 ? p : 0)][1] = rEntry;
        iSensor = n > 1 ? pHost->MeasureLink().COM_SensorOfChannel(p) : 0;
    }
    pHost->BeginBusyCursor();
    pHost->MeasureLink().COM_WriteLowPassFilter(iSensor);
    pHost->EndBusyCursor();
}

// Switches the encoder of pair 0 or 1 between speed and angle. bForce matters for angle only: it
// writes the mode again although the pair is already in it.
void CDlgMeasureAdjust::SetDigitalInputMode(int iPair, bool bAngle, bool bForce)
{
    if (m_bFilling || (iPair != 0 && iPair != 1))
        return;
    // The two radios of a pair are one choice: the one clicked is checked, the other is not, also
    // when the click chose the mode the pair is in already.
    m_apSpeedRadio[Ix(iPair)]->setChecked(!bAngle);
    m_apAngleRadio[Ix(iPair)]->setChecked(bAngle);
    if ((bAngle && !bForce && IsAngleMode(iPair)) || (!bAngle && IsSpeedMode(iPair)))
        return;
    IMeasureAdjustHost* pHost = Host();
    if (pHost == nullptr)
        return;
    ILinkOperations& rLink = pHost->MeasureLink();
    const SConnectedSensors sensors = pHost->ConnectedSensors();
    // The next refresh takes the defaults. The encoder takes the block and restarts with the other
    // sensors of the interface, which are then found and read again; the page waits for the
    // refresh that follows, with the wait cursor, at most 15 s.
    m_bSkipSensorSettings = 1;
    setEnabled(false);
    SetTimer(TMR_MA_REENABLE, REENABLE_MS);
    // The flag pairs one Begin with one End: a second switch during the wait restarts the timer
    // but does not begin the cursor again.
    if (m_bDigitalInputWait == 0)
    {
        m_bDigitalInputWait = 1;
        CBusyCursor::Begin();
    }
    const auto p = Ix(iPair);
    m_apSpeedLabel[p]->setEnabled(!bAngle);
    m_apAngleLabel[p]->setEnabled(bAngle);
    m_apAngleOption[p]->setVisible(bAngle);
    // Each pair takes two channels, torque first: 0 and 1 for pair 0, 2 and 3 for pair 1.
    const int iTorqueSensor = rLink.COM_SensorOfChannel(2 * iPair);
    const int iEncoder = rLink.COM_SensorOfChannel(2 * iPair + 1);
    const bool bTorque = iTorqueSensor < sensors.nCount && sensors.apSensor[Ix(iTorqueSensor)] != nullptr &&
                         sensors.apSensor[Ix(iTorqueSensor)]->m_chQuantityA == 'D';
    // Power needs both torque and speed, so its box disappears in angle mode or without a torque
    // sensor.
    m_apPowerBox[p]->setVisible(!bAngle && bTorque);
    if (iEncoder < 0 || iEncoder >= sensors.nCount)
        return;
    const SSensorRecord& rEncoder = rLink.LinkView().m_aSensor[Ix(iEncoder)];
    rLink.COM_SetDigitalInputMode(iEncoder, bAngle);
    rLink.COM_SetState(ZM_CNFG_ST_OPERATION_MEASURE_CONFIG);
    if (bAngle)
    {
        // The guard covers only the two check boxes; ApplyPowerDisplay runs after it is restored,
        // with the power box already cleared.
        const bool bWas = m_bFilling;
        m_bFilling = true;
        m_apAngleOption[p]->setChecked(rEncoder.m_byAngleOption != 0);
        m_apPowerBox[p]->setChecked(false);
        m_bFilling = bWas;
        SetAngleMode(iPair);
        ApplyPowerDisplay(iPair);
    }
    else
        SetSpeedMode(iPair);
    RefreshChannelRows();
    // The block is written last, when the pair's mode and the rows of the page are already up to
    // date.
    rLink.COM_WriteStatorOperationBlock(iEncoder);
}

// Can also be called when no wait is running: the cursor is ended only if SetDigitalInputMode
// began it.
void CDlgMeasureAdjust::EndDigitalInputWait()
{
    KillTimer(TMR_MA_REENABLE);
    setEnabled(true);
    if (m_bDigitalInputWait != 0)
    {
        m_bDigitalInputWait = 0;
        CBusyCursor::End();
    }
}

// Brings radios, angle option and power of each pair in line with the encoder's record, without
// writing to the sensor. The result is true also when there is nothing to update.
bool CDlgMeasureAdjust::UpdateDigitalInputControls()
{
    if (CountAvailablePowerChannels() <= 0)
        return true;
    IMeasureAdjustHost* pHost = Host();
    if (pHost == nullptr)
        return true;
    ILinkOperations& rLink = pHost->MeasureLink();
    const SConnectedSensors sensors = pHost->ConnectedSensors();
    SMeasureSettings& r = *m_psMeasureSettings;
    const bool bWas = m_bFilling;
    m_bFilling = true;
    for (int iPair = 0; iPair < 2; ++iPair)
    {
        if (!(iPair == 0 ? IsP1Available() : IsP2Available()))
            continue;
        const int iRow = 2 * iPair + 1;
        const int iEncoder = rLink.COM_SensorOfChannel(iRow);
        if (iEncoder < 0 || iEncoder >= sensors.nCount || sensors.apSensor[Ix(iEncoder)] == nullptr)
            continue;
        const SSensorRecord& rEncoder = *sensors.apSensor[Ix(iEncoder)];
        const bool bSpeed = rEncoder.m_bySecondChannelMode == 0;
        const bool bInactive = r.sChannel[Ix(iRow)].bActive == 0;
        const auto p = Ix(iPair);
        m_apSpeedLabel[p]->setEnabled(bSpeed && !bInactive);
        m_apAngleLabel[p]->setEnabled(!bSpeed && !bInactive);
        m_apSpeedRadio[p]->setEnabled(!bInactive);
        m_apAngleRadio[p]->setEnabled(!bInactive);
        // For an inactive row both radios are off, which is possible because BuildControls
        // switches off their auto-exclusion.
        m_apSpeedRadio[p]->setChecked(bSpeed && !bInactive);
        m_apAngleRadio[p]->setChecked(!bSpeed && !bInactive);
        m_apAngleOption[p]->setVisible(!bSpeed && !bInactive);
        m_apAngleOption[p]->setChecked(rEncoder.m_byAngleOption != 0);
        if (bSpeed)
            SetSpeedMode(iPair);
        else
            SetAngleMode(iPair);
        BlockPowerChannel(iPair, bInactive);
        const int iTorqueRow = iRow - 1;
        const int iTorque = rLink.COM_SensorOfChannel(iTorqueRow);
        const bool bTorque = iTorque >= 0 && iTorque < sensors.nCount &&
                             sensors.apSensor[Ix(iTorque)] != nullptr &&
                             sensors.apSensor[Ix(iTorque)]->m_chQuantityA == 'D';
        // Power stays selected only while both rows are active, the encoder measures speed and the
        // partner sensor measures torque.
        const bool bKeep = bSpeed && !bInactive && r.sChannel[Ix(iTorqueRow)].bActive != 0 && bTorque;
        UpdatePowerSelection(iPair, bKeep ? EPowerSelectionAction::Add : EPowerSelectionAction::Remove);
        // The selection is read back instead of using bKeep, so the box, the channel and the axis
        // all show what was really selected.
        const bool bOn = ::IsPowerChannelOn(iPair);
        m_apPowerBox[p]->setChecked(bOn);
        // Power follows the four measured channels: pair 0 uses channel 4, axis 5 and allowed
        // entry 6, pair 1 uses 5, 6 and 7.
        r.sChannel[Ix(4 + iPair)].bActive = bOn ? 1 : 0;
        r.sAxis[Ix(5 + iPair)].bShown = bOn ? 1 : 0;
        r.sAxis[Ix(5 + iPair)].abAllowed[Ix(6 + iPair)] = bOn ? 1 : 0;
    }
    m_bFilling = bWas;
    return true;
}
