// The trigger, duration, count and series settings of the measure-configuration page, the two
// OK/not-OK conditions and the programs run at the start and end of a measurement.

#include "measure/DlgMeasureAdjust.h"

#include "display/Validation_IO_NIO.h"
#include "measure/DlgMeasureDiagram.h"
#include "platform/ProgramStarter.h"
#include "protocol/SensorRecord.h"
#include "base/BrowseCtrl.h"
#include "base/ChannelRecord.h"
#include "base/Environment.h"
#include "base/KombiBox.h"
#include "base/LangStrings.h"
#include "base/NumberText.h"
#include "base/PowerChannels.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>
#include <ctime>

using namespace MeasureRules;

namespace
{
// Sent to the host in place of a trigger side whose source has no threshold. SetTriggerThresholds
// takes both sides in one call, so the unused side still needs a value.
constexpr double NO_THRESHOLD = -1000000.0;
constexpr int IDS_SENSOR = 5111;
constexpr int IDS_CHANNEL = 5320;
constexpr int IDS_POWER = 5033;
constexpr int IDS_UNIT = 5137;
constexpr int IDS_DIRECTION = 5156;
constexpr int IDS_VALUE = 5157;
constexpr int IDS_PROGRAM_MISSING = 5981;

// A source or direction box is as wide as its longest choice, and no layout may give it less: the
// box works out the minimum of its own only once, from the choices it had then (none yet, or
// those of the language before), so the minimum is renewed with every filling.
void KeepChoicesWhole(QComboBox* pCombo)
{
    pCombo->setMinimumWidth(pCombo->sizeHint().width());
}

// Callers must rule out negative indices first: -1 would wrap to the largest std::size_t and reach
// far outside the array.
std::size_t Ix(int i)
{
    return static_cast<std::size_t>(i);
}

int64_t Now()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// The typed number with its decimals, read the way every threshold and limit edit reads.
QString FilteredNumberText(const QString& strText)
{
    QString out;
    // Only single characters are judged, not the form of the number: "12,5 Nm" becomes "12,5", but
    // "1e3" becomes "13", and a sign in the middle stays. Making sense of the result is left to
    // ReadNumberText.
    for (const QChar c : strText)
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('-') ||
            c == QLatin1Char('+'))
            out.append(c);
    return out;
}
} // namespace

// --- trigger section --------------------------------------------------------------------------

void CDlgMeasureAdjust::ApplyTriggerSetting(int iKind, int iValue)
{
    SMeasureSettings& r = *m_psMeasureSettings;
    // Kinds 0 and 1 set the start and stop source, 2 and 3 the start and stop direction. A source
    // change first runs the update of the fields that depend on it, because UpdateTriggerSection
    // below decides from the settings which controls to show. An unknown kind changes nothing, but
    // the host is still told and the section redrawn.
    switch (iKind)
    {
    case 0:
        r.iTrigStartSource = iValue;
        UpdateStartSourceFields(r, SensorCount(), Now());
        break;
    case 1:
        r.iTrigStopSource = iValue;
        UpdateStopSourceFields(r, SensorCount());
        break;
    case 2:
        r.iTrigStartDirection = iValue;
        break;
    case 3:
        r.iTrigStopDirection = iValue;
        break;
    default:
        break;
    }
    if (IMeasureAdjustHost* pHost = Host())
        pHost->SetTriggerSources(r.iTrigStartSource, r.iTrigStopSource);
    UpdateTriggerSection();
}

// Each entry carries its source number as item data, because position and number part as soon as
// an inactive channel is left out: with only channel 2 inactive, source 3 stands at position 2.
// Readers of the box must therefore use GetItemData, not the index.
void CDlgMeasureAdjust::FillSourceCombo(bool bStop)
{
    const SMeasureSettings& r = *m_psMeasureSettings;
    CKombiBox* pCombo = m_apSource[bStop ? 1 : 0];
    pCombo->ResetContent();
    const int n = SensorCount();
    for (int j = 0; j <= 8; ++j)
    {
        // Sources 1 to 6 belong to sChannel[0] to sChannel[5] and are offered only while that
        // channel is active. Sources 0, 7 and 8 depend on no channel and are offered in every
        // case.
        if (j >= 1 && j <= 6 && r.sChannel[Ix(j - 1)].bActive == 0)
            continue;
        QString strText = LoadLangString(bStop ? GetStopSourceTextId(j) : GetStartSourceTextId(j));
        // With several sensors, sources 1 to 4 are named after the sensors, as far as there are
        // that many, and 5 and 6 become power 1 and 2 (j - 4). With one sensor the general source
        // texts stay.
        if (n > 1 && j >= 1 && j <= n && j <= 4)
            strText = LoadLangString(IDS_SENSOR) + QLatin1Char(' ') + QString::number(j);
        if (n > 1 && (j == 5 || j == 6))
            strText = LoadLangString(IDS_POWER) + QLatin1Char(' ') + QString::number(j - 4);
        pCombo->AddItem(strText, j);
    }
    KeepChoicesWhole(pCombo);
    pCombo->setCurrentIndex(pCombo->FindItemData(bStop ? r.iTrigStopSource : r.iTrigStartSource));
}

void CDlgMeasureAdjust::FillDirectionCombo(bool bStop)
{
    const SMeasureSettings& r = *m_psMeasureSettings;
    CKombiBox* pCombo = m_apDirection[bStop ? 1 : 0];
    pCombo->ResetContent();
    // A source without a threshold has no direction to cross it in, so the box is left empty and
    // hidden. The stored direction is not touched and is selected again once a source with a value
    // is chosen.
    if ((bStop ? r.bTrigStopHasValue : r.bTrigStartHasValue) == 0)
    {
        pCombo->hide();
        return;
    }
    pCombo->show();
    pCombo->AddItem(LoadLangString(GetDirectionTextId(0)), 0);
    pCombo->AddItem(LoadLangString(GetDirectionTextId(1)), 1);
    KeepChoicesWhole(pCombo);
    pCombo->setCurrentIndex(pCombo->FindItemData(bStop ? r.iTrigStopDirection : r.iTrigStartDirection));
}

void CDlgMeasureAdjust::SetTriggerLabels()
{
    const SMeasureSettings& r = *m_psMeasureSettings;
    for (int s = 0; s < 2; ++s)
    {
        const bool bShown = (s == 0 ? r.bTrigStartHasValue : r.bTrigStopHasValue) != 0;
        const int iSource = s == 0 ? r.iTrigStartSource : r.iTrigStopSource;
        // Hides a label that has no text as well as one whose side has no threshold, and empties
        // it in the second case so that no old text stays behind.
        auto show = [bShown](QLabel* p, const QString& strText)
        {
            p->setText(bShown ? strText : QString());
            p->setVisible(bShown && !strText.isEmpty());
        };
        show(m_apDirectionLabel[Ix(s)], LoadLangString(IDS_DIRECTION));
        show(m_apValueLabel[Ix(s)], LoadLangString(IDS_VALUE));
        QString strUnit = LoadLangString(IDS_UNIT);
        // Sources count from 1 and rows from 0, so source 3 takes the unit of row 2. The general
        // unit text stands in when the row has no unit of its own.
        if (iSource >= 1 && iSource <= 6)
        {
            const QString strRowUnit = RowUnitText(iSource - 1);
            if (!strRowUnit.isEmpty())
                strUnit = strRowUnit;
        }
        show(m_apTrigUnit[Ix(s)], strUnit);
    }
}

// Shows one threshold, but also writes: it may overwrite the stored value, and it passes both
// thresholds on to the host. It must run only for a side that has a value, as UpdateTriggerSection
// sees to.
void CDlgMeasureAdjust::ShowTrigValue(bool bStop)
{
    SMeasureSettings& r = *m_psMeasureSettings;
    QLineEdit* pEdit = m_apTrigValue[bStop ? 1 : 0];
    // A reference, so that the fixed value set below lands in the settings and in what the host is
    // sent, not just in the edit.
    double& rValue = bStop ? r.dTrigStopValue : r.dTrigStartValue;
    const int iSource = bStop ? r.iTrigStopSource : r.iTrigStartSource;
    IMeasureAdjustHost* pHost = Host();
    const SConnectedSensors sensors = pHost != nullptr ? pHost->ConnectedSensors() : SConnectedSensors{};
    // The digital input of an amplifier switches at a fixed half.
    if (sensors.nCount >= 1 && sensors.apSensor[0] != nullptr &&
        MeasureRules::IsPxaWithDigitalInput(*sensors.apSensor[0]) && iSource == 2)
    {
        rValue = 0.5;
        pEdit->setEnabled(false);
    }
    else
        pEdit->setEnabled(true);
    // The precision is built into the format: 3 decimals give "%.3f", so 2.5 is printed as "2.500"
    // before the trailing zeros go. The clamp to 0..7 keeps the precision to one digit, which fits
    // szFormat with room to spare.
    const int iDecimals = std::clamp<int>(bStop ? r.ucTrigStopDecimals : r.ucTrigStartDecimals, 0, 7);
    char szFormat[8];
    std::snprintf(szFormat, sizeof szFormat, "%%.%df", iDecimals);
    char szText[64];
    std::snprintf(szText, sizeof szText, szFormat, rValue);
    SetEditGuarded(pEdit,
                   LocalizeDecimalSeparator(CEnvironment::StripTrailingZeros(QString::fromLatin1(szText))));
    // Both sides go out whichever one is shown. When UpdateTriggerSection shows start and then
    // stop, the second call carries the final values of both.
    if (pHost != nullptr)
        pHost->SetTriggerThresholds(r.bTrigStartHasValue != 0 ? r.dTrigStartValue : NO_THRESHOLD,
                                    r.bTrigStopHasValue != 0 ? r.dTrigStopValue : NO_THRESHOLD);
}

void CDlgMeasureAdjust::ShowDuration()
{
    const SMeasureSettings& r = *m_psMeasureSettings;
    char szText[64];
    // The settings hold seconds while the edit shows the chosen unit: 90 s with a unit of 60 s
    // prints as "1.5000" before the trailing zeros are stripped.
    std::snprintf(szText, sizeof szText, "%0.4f",
                  r.dMeasureDuration / GetDurationUnitSeconds(r.iDurationUnitId));
    SetEditGuarded(m_pDuration,
                   LocalizeDecimalSeparator(CEnvironment::StripTrailingZeros(QString::fromLatin1(szText))));
}

void CDlgMeasureAdjust::ShowMeasurementCount()
{
    char szText[64];
    std::snprintf(szText, sizeof szText, "%f", m_psMeasureSettings->dNumberOfMeasurements);
    SetEditGuarded(m_pCount, CEnvironment::StripTrailingZeros(QString::fromLatin1(szText)));
}

void CDlgMeasureAdjust::ShowNumberOfSeries()
{
    SMeasureSettings& r = *m_psMeasureSettings;
    // Zero, negative and unset counts become one series, and the correction is written back to the
    // settings, not only displayed.
    if (r.iNumberOfSeries < 2)
        r.iNumberOfSeries = 1;
    SetEditGuarded(m_pSeries, QString::number(r.iNumberOfSeries));
}

void CDlgMeasureAdjust::UpdateExpectedPointsText()
{
    IMeasureAdjustHost* pHost = Host();
    // Without a host there are no channel settings to ask, and a factor of 1 leaves the values
    // unreduced.
    const int iReduction = pHost != nullptr ? pHost->PageChannelSettings().m_iReductionFactor : 1;
    m_pDurationText->setText(
        ExpectedPointsText(*m_psMeasureSettings, m_iChannelsInUse, iReduction, g_iLanguageOffset));
}

void CDlgMeasureAdjust::UpdateCountDurationText()
{
    IMeasureAdjustHost* pHost = Host();
    const int iReduction = pHost != nullptr ? pHost->PageChannelSettings().m_iReductionFactor : 1;
    bool bOk = false;
    // The count comes from the edit, not from the settings, so the edit must be filled before this
    // runs. Text that is no whole number, an empty edit included, counts as 0.
    const long long llCount = m_pCount->text().toLongLong(&bOk);
    m_pCountText->setText(CountDurationText(*m_psMeasureSettings, m_iChannelsInUse, iReduction,
                                            g_iLanguageOffset, bOk ? llCount : 0));
}

// Computes the label anew before reading it, so the caller gets the text for the present settings
// even if the label is hidden and was not kept up to date. Before the controls exist the answer is
// empty.
QString CDlgMeasureAdjust::StopDurationText()
{
    if (m_pDurationText == nullptr)
        return {};
    UpdateExpectedPointsText();
    return m_pDurationText->text();
}

QString CDlgMeasureAdjust::StopCountText()
{
    if (m_pCountText == nullptr)
        return {};
    UpdateCountDurationText();
    return m_pCountText->text();
}

QString CDlgMeasureAdjust::StopDurationEditText() const
{
    return m_pDuration != nullptr ? m_pDuration->text() : QString();
}

// Brings the whole trigger section in line with the settings. Qt reports changes made by the
// program just like the user's, so m_bFilling is set throughout to make the edit and choice
// handlers return early. The earlier value is put back rather than false, so that a filling called
// from within another one does not lift the outer guard.
bool CDlgMeasureAdjust::UpdateTriggerSection()
{
    const bool bWas = m_bFilling;
    m_bFilling = true;
    const SMeasureSettings& r = *m_psMeasureSettings;
    m_apTrigValue[0]->setVisible(r.bTrigStartHasValue != 0);
    if (r.bTrigStartHasValue != 0)
        ShowTrigValue(false);
    m_apTrigValue[1]->setVisible(r.bTrigStopHasValue != 0);
    if (r.bTrigStopHasValue != 0)
        ShowTrigValue(true);
    // The control shows a time at least 15 seconds ahead, so a stored time that has passed or was
    // never set does not appear as the start. With now at 1000, a stored 900 shows as 1015 and a
    // stored 2000 stays 2000. Only the control is set: tTrigStartTime keeps its value here.
    const int64_t tShown = std::max<int64_t>(r.tTrigStartTime, Now() + 15);
    m_pStartTime->setDateTime(QDateTime::fromSecsSinceEpoch(tShown));
    if (g_iLanguageOffset == LANG_ENGLISH)
    {
        m_pStartTime->setDisplayFormat(QStringLiteral("MM/dd/yyyy     HH:mm:ss"));
        m_pStartTimeHint->setText(QStringLiteral("(MM/dd/yyyy   HH:mm:ss)"));
    }
    else
    {
        m_pStartTime->setDisplayFormat(QStringLiteral("dd.MM.yyyy     HH:mm:ss"));
        m_pStartTimeHint->setText(QStringLiteral("(TT.MM.JJJJ   HH:mm:ss)"));
    }
    m_pStartTime->setVisible(r.bTrigStartByTime != 0);
    m_pStartTimeHint->setVisible(r.bTrigStartByTime != 0);
    if (r.bTrigStartBySeries != 0)
        ShowNumberOfSeries();
    m_pSeriesLabel->setVisible(r.bTrigStartBySeries != 0);
    m_pSeries->setVisible(r.bTrigStartBySeries != 0);
    if (r.bTrigStopByDuration != 0)
    {
        UpdateExpectedPointsText();
        ShowDuration();
    }
    m_pDuration->setVisible(r.bTrigStopByDuration != 0);
    m_pDurationText->setVisible(r.bTrigStopByDuration != 0);
    if (r.bTrigStopByCount != 0)
    {
        // This order is needed: UpdateCountDurationText reads the number back from the edit that
        // ShowMeasurementCount fills.
        ShowMeasurementCount();
        UpdateCountDurationText();
    }
    m_pCount->setVisible(r.bTrigStopByCount != 0);
    m_pCountText->setVisible(r.bTrigStopByCount != 0);
    SetTriggerLabels();
    // Refilling a box moves its current index. Without the guard still set, the choice handlers
    // could take that for a user's choice and come back here through ApplyTriggerSetting.
    FillSourceCombo(false);
    FillDirectionCombo(false);
    FillSourceCombo(true);
    FillDirectionCombo(true);
    m_bFilling = bWas;
    return true;
}

void CDlgMeasureAdjust::OnStartSourceChosen()
{
    if (m_bFilling)
        return;
    const int iSource = static_cast<int>(m_apSource[0]->GetItemData(m_apSource[0]->currentIndex()));
    // A start at a set time cannot repeat by itself: AllowAutoRepeat(false) also unchecks and
    // disables the box on the diagram page. Any other source enables the box again but does not
    // check it.
    if (IMeasureAdjustHost* pHost = Host())
        if (CDlgMeasureDiagram* pDiagram = pHost->MeasureDiagramSettingsPage())
            pDiagram->AllowAutoRepeat(iSource != SOURCE_TIME);
    // Switching off is applied even when the source is off already. Any other source is applied
    // only if it differs, so that picking the same entry again does not run the dependent-field
    // update over the present settings.
    if (iSource == SOURCE_OFF || iSource != m_psMeasureSettings->iTrigStartSource)
        ApplyTriggerSetting(0, iSource);
    // The focus moves only after the setting is applied, because the section update is what makes
    // the matching control visible, and a hidden control cannot take the focus.
    if (iSource == 1 || iSource == 2)
    {
        m_apTrigValue[0]->setFocus();
        m_apTrigValue[0]->selectAll();
    }
    else if (iSource == SOURCE_TIME)
        m_pStartTime->setFocus();
}

void CDlgMeasureAdjust::OnStopSourceChosen()
{
    if (m_bFilling)
        return;
    SMeasureSettings& r = *m_psMeasureSettings;
    int iSource = static_cast<int>(m_apSource[1]->GetItemData(m_apSource[1]->currentIndex()));
    // The channel may have gone inactive since the box was filled. With several sensors the stop
    // source is then switched off. With one sensor the other channel takes over: 1 becomes 2,
    // anything else becomes 1. The message names the channel the user picked, which is why iChosen
    // is kept before the change.
    if (iSource >= 1 && iSource <= 6 && r.sChannel[Ix(iSource - 1)].bActive == 0)
    {
        const int n = SensorCount();
        const int iChosen = iSource;
        iSource = n > 1 ? SOURCE_OFF : (iSource == 1 ? 2 : 1);
        QString strText;
        FormatChannelNotActive(strText, iChosen, n > 1);
        if (IMeasureAdjustHost* pHost = Host())
            pHost->ShowMessageLater(strText.toStdString(), false);
    }
    if (iSource == SOURCE_OFF || iSource != r.iTrigStopSource)
        ApplyTriggerSetting(1, iSource);
    if (iSource == 1 || iSource == 2)
    {
        m_apTrigValue[1]->setFocus();
        m_apTrigValue[1]->selectAll();
    }
    else if (iSource == SOURCE_DURATION)
        m_pDuration->setFocus();
    else if (iSource == SOURCE_COUNT)
        m_pCount->setFocus();
}

void CDlgMeasureAdjust::OnThresholdEdited(bool bStop)
{
    if (m_bFilling)
        return;
    SMeasureSettings& r = *m_psMeasureSettings;
    QLineEdit* pEdit = m_apTrigValue[bStop ? 1 : 0];
    const QString strFiltered = FilteredNumberText(pEdit->text());
    // The edit is rewritten only if a character was dropped, so ordinary typing is left alone.
    if (strFiltered != pEdit->text())
        SetEditGuarded(pEdit, strFiltered);
    const double dValue = ReadNumberText(strFiltered);
    // The number of typed decimals is kept beside the value because ShowTrigValue prints with it.
    // With a stale count of 1, a typed 2.25 would come back rounded to one decimal.
    const auto byDecimals = static_cast<uint8_t>(CountDecimals(strFiltered));
    if (bStop)
    {
        r.dTrigStopValue = dValue;
        r.ucTrigStopDecimals = byDecimals;
    }
    else
    {
        r.dTrigStartValue = dValue;
        r.ucTrigStartDecimals = byDecimals;
    }
    if (IMeasureAdjustHost* pHost = Host())
        pHost->SetTriggerThresholds(r.bTrigStartHasValue != 0 ? r.dTrigStartValue : NO_THRESHOLD,
                                    r.bTrigStopHasValue != 0 ? r.dTrigStopValue : NO_THRESHOLD);
}

void CDlgMeasureAdjust::OnDurationEdited()
{
    SMeasureSettings& r = *m_psMeasureSettings;
    if (!m_bFilling)
    {
        IMeasureAdjustHost* pHost = Host();
        const int iReduction = pHost != nullptr ? pHost->PageChannelSettings().m_iReductionFactor : 1;
        // The text is in the chosen unit, so the unit's length in seconds goes along. The result
        // is stored as dMeasureDuration, which ShowDuration divides by the same factor again.
        const SEditResult res =
            DurationEditChanged(m_pDuration->text(), GetDurationUnitSeconds(r.iDurationUnitId),
                                m_iChannelsInUse, r.dSampleInterval, iReduction);
        if (res.bRewrite)
            SetEditGuarded(m_pDuration, res.strText);
        r.dMeasureDuration = res.dValue;
        // Duration and number of measurements are kept in step: 10 s at an interval of 0.001 s
        // gives 10000. An interval below a microsecond, zero included, counts as one measurement,
        // which avoids a division by zero.
        r.dNumberOfMeasurements = r.dSampleInterval < 0.000001 ? 1.0 : r.dMeasureDuration / r.dSampleInterval;
        UpdateExpectedPointsText();
    }
}

void CDlgMeasureAdjust::OnCountEdited()
{
    // Unlike the other edits, this one lets a change through during a filling as long as
    // m_bFirstCountChange is set, so the first count put in by the program also passes the check
    // and reaches the settings. The flag is cleared by the first change handled.
    if (m_bFilling && !m_bFirstCountChange)
        return;
    const bool bGuarded = m_bFilling;
    const SEditResult res = CountEditChanged(m_pCount->text(), m_iChannelsInUse);
    if (res.bRewrite)
        SetEditGuarded(m_pCount, res.strText);
    m_psMeasureSettings->dNumberOfMeasurements = res.dValue;
    m_bFirstCountChange = false;
    // During a filling the text beside the count is left to UpdateTriggerSection, which renews it
    // right after filling the edit.
    if (!bGuarded)
        UpdateCountDurationText();
}

void CDlgMeasureAdjust::OnSeriesEdited()
{
    if (m_bFilling)
        return;
    const SEditResult res = SeriesEditChanged(m_pSeries->text());
    if (res.bRewrite)
        SetEditGuarded(m_pSeries, res.strText);
    // The cast drops any fraction. A result below 2 is turned into 1 when ShowNumberOfSeries next
    // runs.
    m_psMeasureSettings->iNumberOfSeries = static_cast<int>(res.dValue);
}

// --- OK/not-OK conditions ---------------------------------------------------------------------

bool CDlgMeasureAdjust::FillLimitMeasurandCombos()
{
    // Both boxes get the same entries, with the row as item data: 0 to 3 for channels or sensors,
    // 4 and 5 for the power channels. The guard keeps the refilling from reaching
    // OnLimitMeasurandChosen, which would clear the limits the user has entered.
    const bool bWas = m_bFilling;
    m_bFilling = true;
    const SMeasureSettings& r = *m_psMeasureSettings;
    const int n = SensorCount();
    for (CKombiBox* p : m_apLimitMeasurand)
    {
        p->ResetContent();
        p->setCurrentIndex(-1);
    }
    for (int row = 0; row < 4; ++row)
    {
        // One sensor has only rows 0 and 1, named as channels A and B. With several sensors each
        // row is a sensor, so row 1 reads as channel B in the first case and as sensor 2 in the
        // second.
        if (r.sChannel[Ix(row)].bActive == 0 || (n <= 1 && row > 1))
            continue;
        const QString strText = n > 1
                                    ? LoadLangString(IDS_SENSOR) + QLatin1Char(' ') + QString::number(row + 1)
                                    : LoadLangString(IDS_CHANNEL) + QLatin1Char(' ') + QChar(u'A' + row);
        for (CKombiBox* p : m_apLimitMeasurand)
            p->AddItem(strText, row);
    }
    if (n > 1)
        for (int p = 0; p < 2; ++p)
            if (::IsPowerChannelOn(p))
                for (CKombiBox* pBox : m_apLimitMeasurand)
                    pBox->AddItem(LoadLangString(IDS_POWER) + QLatin1Char(' ') + QString::number(p + 1),
                                  4 + p);
    IMeasureAdjustHost* pHost = Host();
    const SConnectedSensors sensors = pHost != nullptr ? pHost->ConnectedSensors() : SConnectedSensors{};
    const bool bSinglePxa = n == 1 && sensors.apSensor[0] != nullptr &&
                            MeasureRules::IsPxaWithoutDigitalInput(*sensors.apSensor[0]);
    // A second condition needs a second quantity to judge: more than one sensor, two active
    // channels, or the one amplifier type tested above, for which the channels' state does not
    // matter.
    const bool bSecondOffered =
        n > 1 || bSinglePxa || (r.sChannel[0].bActive != 0 && r.sChannel[1].bActive != 0);
    // A stored second measurand that cannot be offered now is shown as unset, but
    // m_iLimitMeasurand2 itself is kept here.
    const bool bSecondSet = bSecondOffered && m_iLimitMeasurand2 != -1;
    // A condition without a measurand shows no selection.
    m_apLimitMeasurand[0]->setCurrentIndex(
        m_iLimitMeasurand1 != -1 ? m_apLimitMeasurand[0]->FindItemData(m_iLimitMeasurand1) : -1);
    m_apLimitMeasurand[1]->setCurrentIndex(
        bSecondSet ? m_apLimitMeasurand[1]->FindItemData(m_iLimitMeasurand2) : -1);
    const std::array<bool, 2> abSet{m_iLimitMeasurand1 != -1, bSecondSet};
    // The limit edits lie in pairs: condition c owns edit 2c for the lower and 2c + 1 for the
    // upper limit, so condition 1 uses 2 and 3. The unit labels follow the same order.
    for (int c = 0; c < 2; ++c)
    {
        m_apLimitCheck[Ix(c)]->setChecked(abSet[Ix(c)]);
        m_apLimitCheck[Ix(c)]->setVisible(abSet[Ix(c)]);
        m_apLimitEdit[Ix(2 * c)]->setEnabled(abSet[Ix(c)]);
        m_apLimitEdit[Ix(2 * c + 1)]->setEnabled(abSet[Ix(c)]);
    }
    m_bFilling = bWas;
    return true;
}

void CDlgMeasureAdjust::OnLimitMeasurandChosen(int iCondition)
{
    if (m_bFilling)
        return;
    CKombiBox* pCombo = m_apLimitMeasurand[Ix(iCondition)];
    const int iItem = pCombo->currentIndex();
    const int iRow = iItem >= 0 ? static_cast<int>(pCombo->GetItemData(iItem)) : -1;
    // Takes the condition back and reports the channel if it is inactive. The row is read before
    // that, since ToggleLimitCondition drops the selection. Rows count from 0 and the message from
    // 1, hence iRow + 1.
    if (iRow >= 0 && m_psMeasureSettings->sChannel[Ix(iRow)].bActive == 0)
    {
        ToggleLimitCondition(iCondition);
        QString strText;
        FormatChannelNotActive(strText, iRow + 1, SensorCount() > 1);
        if (IMeasureAdjustHost* pHost = Host())
            pHost->ShowMessageLater(strText.toStdString(), false);
        return;
    }
    // UpdateLimitUnitLabels numbers the conditions 1 and 2, while this method counts them from 0.
    UpdateLimitUnitLabels(iCondition + 1);
    const bool bWas = m_bFilling;
    m_bFilling = true;
    // Limits typed for the previous measurand do not fit the new one, so they go. Under the guard
    // OnLimitEdited does not run, and the stored texts therefore have to be cleared separately
    // below.
    m_apLimitEdit[Ix(2 * iCondition)]->clear();
    m_apLimitEdit[Ix(2 * iCondition + 1)]->clear();
    m_bFilling = bWas;
    (iCondition == 0 ? m_strLowerLimit1 : m_strLowerLimit2).clear();
    (iCondition == 0 ? m_strUpperLimit1 : m_strUpperLimit2).clear();
    int& rMeasurand = iCondition == 0 ? m_iLimitMeasurand1 : m_iLimitMeasurand2;
    if (iRow >= 0)
    {
        m_apLimitEdit[Ix(2 * iCondition)]->setEnabled(true);
        m_apLimitEdit[Ix(2 * iCondition + 1)]->setEnabled(true);
        m_bFilling = true;
        m_apLimitCheck[Ix(iCondition)]->setChecked(true);
        m_bFilling = bWas;
        m_apLimitCheck[Ix(iCondition)]->show();
        if (IMeasureAdjustHost* pHost = Host())
            pHost->SetLimitBarState(1);
        rMeasurand = iRow;
    }
    else
        rMeasurand = -1;
    // This comes last, because the conditions in force are worked out from the limit texts cleared
    // above.
    UpdateLimitConditions();
}

void CDlgMeasureAdjust::ToggleLimitCondition(int iCondition)
{
    // A condition cannot be switched on by its check box alone: without a selected measurand the
    // tick is taken back. It is switched on by choosing a measurand. With one selected, this
    // method can only switch the condition off.
    if (m_apLimitMeasurand[Ix(iCondition)]->currentIndex() < 0)
    {
        const bool bWas = m_bFilling;
        m_bFilling = true;
        m_apLimitCheck[Ix(iCondition)]->setChecked(false);
        m_bFilling = bWas;
        return;
    }
    m_apLimitMeasurand[Ix(iCondition)]->setCurrentIndex(-1);
    ClearLimitCondition(iCondition, true);
}

// Drops the measurand and both limits of one condition. With bDisable the edits are also locked
// and the check box is unticked and hidden; without it those controls stay usable, but the
// measurand is set to -1 all the same.
void CDlgMeasureAdjust::ClearLimitCondition(int iCondition, bool bDisable)
{
    const bool bWas = m_bFilling;
    m_bFilling = true;
    m_apLimitEdit[Ix(2 * iCondition)]->clear();
    m_apLimitEdit[Ix(2 * iCondition + 1)]->clear();
    m_apLimitUnit[Ix(2 * iCondition)]->hide();
    m_apLimitUnit[Ix(2 * iCondition + 1)]->hide();
    if (bDisable)
    {
        m_apLimitEdit[Ix(2 * iCondition)]->setEnabled(false);
        m_apLimitEdit[Ix(2 * iCondition + 1)]->setEnabled(false);
        m_apLimitCheck[Ix(iCondition)]->setChecked(false);
        m_apLimitCheck[Ix(iCondition)]->hide();
    }
    m_bFilling = bWas;
    // The limit bar serves both conditions, so its state changes only when the other one (1 -
    // iCondition) is not in use either.
    if (!m_apLimitCheck[Ix(1 - iCondition)]->isChecked())
        if (IMeasureAdjustHost* pHost = Host())
            pHost->SetLimitBarState(2);
    (iCondition == 0 ? m_iLimitMeasurand1 : m_iLimitMeasurand2) = -1;
    (iCondition == 0 ? m_strLowerLimit1 : m_strLowerLimit2).clear();
    (iCondition == 0 ? m_strUpperLimit1 : m_strUpperLimit2).clear();
    UpdateLimitConditions();
}

void CDlgMeasureAdjust::UpdateLimitUnitLabels(int iWhich)
{
    for (int c = 0; c < 2; ++c)
    {
        // iWhich 1 means the first condition only, 2 the second only, and any other value both.
        if ((c == 0 && iWhich == 2) || (c == 1 && iWhich == 1))
            continue;
        CKombiBox* pCombo = m_apLimitMeasurand[Ix(c)];
        const int iItem = pCombo->currentIndex();
        for (int e = 0; e < 2; ++e)
        {
            QLabel* pUnit = m_apLimitUnit[Ix(2 * c + e)];
            if (iItem >= 0)
            {
                pUnit->setText(RowUnitText(static_cast<int>(pCombo->GetItemData(iItem))));
                pUnit->show();
            }
            else
            {
                pUnit->clear();
                pUnit->hide();
            }
        }
    }
}

void CDlgMeasureAdjust::UpdateSecondConditionVisibility()
{
    const SMeasureSettings& r = *m_psMeasureSettings;
    const bool bShown = (r.sChannel[0].bActive != 0 && r.sChannel[1].bActive != 0) || SensorCount() > 1;
    m_apConditionGroup[1]->setVisible(bShown);
    if (bShown)
        return;
    // A hidden condition must not go on judging measurements where the user cannot see it, so both
    // its selection and its stored measurand are dropped.
    if (m_iLimitMeasurand2 != -1 || m_apLimitMeasurand[1]->currentIndex() >= 0)
    {
        m_apLimitMeasurand[1]->setCurrentIndex(-1);
        ClearLimitCondition(1, true);
    }
    // Reached only with the second condition hidden, that is with one sensor at most and not both
    // channels active. If the first condition judges the channel that was switched off, it is
    // cleared too, while one on the remaining channel stays.
    if ((m_iLimitMeasurand1 == 0 && r.sChannel[0].bActive == 0) ||
        (m_iLimitMeasurand1 == 1 && r.sChannel[1].bActive == 0))
    {
        m_apLimitMeasurand[0]->setCurrentIndex(-1);
        ClearLimitCondition(0, true);
    }
}

void CDlgMeasureAdjust::OnLimitEdited(int iEdit)
{
    if (m_bFilling)
        return;
    SMeasureSettings& r = *m_psMeasureSettings;
    QLineEdit* pEdit = m_apLimitEdit[Ix(iEdit)];
    const QString strFiltered = FilteredNumberText(pEdit->text());
    if (strFiltered != pEdit->text())
        SetEditGuarded(pEdit, strFiltered);
    const double dValue = ReadNumberText(strFiltered);
    // Both tables follow the order of the edits: lower 1, upper 1, lower 2, upper 2. iEdit must be
    // 0 to 3. The number goes to the settings, while the text is what UpdateLimitConditions and
    // EvaluateLimits work with.
    double* apValue[] = {&r.dLimitLower1, &r.dLimitUpper1, &r.dLimitLower2, &r.dLimitUpper2};
    QString* apText[] = {&m_strLowerLimit1, &m_strUpperLimit1, &m_strLowerLimit2, &m_strUpperLimit2};
    *apValue[iEdit] = dValue;
    *apText[iEdit] = strFiltered;
    UpdateLimitConditions();
}

void CDlgMeasureAdjust::UpdateLimitConditions()
{
    m_iLimitConditions =
        LimitConditions(m_strLowerLimit1, m_strUpperLimit1, m_strLowerLimit2, m_strUpperLimit2);
}

void CDlgMeasureAdjust::LimitsToControls()
{
    const bool bWas = m_bFilling;
    // The texts are already stored, so OnLimitEdited must not take this transfer for typing. Edits
    // that already show the right text are not touched.
    m_bFilling = true;
    const QString* apText[] = {&m_strLowerLimit1, &m_strUpperLimit1, &m_strLowerLimit2, &m_strUpperLimit2};
    for (int i = 0; i < 4; ++i)
        if (m_apLimitEdit[Ix(i)]->text() != *apText[i])
            m_apLimitEdit[Ix(i)]->setText(*apText[i]);
    m_bFilling = bWas;
}

QString CDlgMeasureAdjust::LimitUnitText(int iCondition) const
{
    // The clamp makes any condition number valid: 0 and below read label 1, 1 and above label 3,
    // the ones at the upper limits.
    const QLabel* pUnit = m_apLimitUnit[Ix(2 * std::clamp(iCondition, 0, 1) + 1)];
    return pUnit != nullptr ? pUnit->text() : QString();
}

bool CDlgMeasureAdjust::IsLimitConditionOff(int k) const
{
    // The qualifier is needed: inside the class the plain name finds this member, which hides the
    // function of the same name with two arguments.
    return MeasureRules::IsLimitConditionOff(m_iLimitConditions, k);
}

std::array<uint8_t, 2> CDlgMeasureAdjust::EvaluateLimits(const std::array<double, 6>& adMaximum,
                                                         const std::array<double, 6>& adPeak, int iStopSource)
{
    const int n = SensorCount();
    // The values are first picked for the stop source, direction and number of sensors, then
    // judged against the limit texts. A condition that is not set is passed on with measurand -1.
    // The results come back through the references, result[0] for the first condition and
    // result[1] for the second.
    const std::array<double, 6> adValues =
        ValuesForLimits(adMaximum, adPeak, iStopSource, m_psMeasureSettings->iTrigStopDirection, n);
    std::array<uint8_t, 2> result{};
    CValidation_IO_NIO validation;
    validation.Execute(result[0], result[1], adValues, m_iLimitMeasurand1, m_iLimitMeasurand2,
                       m_strLowerLimit1, m_strUpperLimit1, m_strLowerLimit2, m_strUpperLimit2);
    return result;
}

bool CDlgMeasureAdjust::LaunchProgram(int iWhich)
{
    const QString strPath = (iWhich == 0 ? m_strStartProgram : m_strStopProgram).trimmed();
    const EProgramCheck eCheck = CheckProgramPath(strPath);
    // No program configured is a success, so a caller sees false only if a program was wanted and
    // did not start.
    if (eCheck == EProgramCheck::None)
        return true;
    if (eCheck == EProgramCheck::Run && CProgramStarter::Start(strPath))
        return true;
    // A path the control refused (too long) or a program that cannot start is named in the message.
    QString strText = LoadLangString(IDS_PROGRAM_MISSING);
    // The path is put in by text replacement, not as a printf argument, so percent signs in it do
    // no harm. Only its first 200 characters are shown, which keeps the message readable for an
    // overlong path.
    strText.replace(QStringLiteral("%s"), strPath.left(200));
    if (IMeasureAdjustHost* pHost = Host())
        pHost->ShowMessageLater(strText.toStdString(), true);
    return false;
}
