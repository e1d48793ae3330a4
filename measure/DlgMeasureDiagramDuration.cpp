// The measure-and-diagram page's groups around the run: the maximum measuring time with the
// storage progress, the series counter, the summary of the connected sensors, and the Trigger,
// control-signal and angle-zero buttons with their LEDs.

#include "measure/DlgMeasureDiagram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "base/Environment.h"
#include "base/ImageResources.h"
#include "base/LangStrings.h"
#include "base/LedButton.h"
#include "base/NumberText.h"
#include "display/DisplayHelper.h"
#include "measure/MeasureDiagramHost.h"
#include "measure/MeasureSettingsRules.h"
#include "platform/MessageBoxService.h"
#include "link/ComPortTimers.h"
#include "link/ILinkOperations.h"
#include "link/ILinkMeasureAdjust.h"

#include <algorithm>

namespace
{
// Language-string ids for the captions. The widgets are created without text; SetRunControlTexts
// and the display methods load it by these ids, so they have to run again after a language switch.
constexpr int IDS_CONTROL = 5197;      // "Kontrollsignal"
constexpr int IDS_ANGLE_ZERO = 5196;   // "Drehwinkel = 0"
constexpr int IDS_SERIES = 5478;       // "Serien ( laufende / Anzahl )"
constexpr int IDS_TIMER = 5556;        // "Timer"
constexpr int IDS_DURATION = 5160;     // "Messdauer"
constexpr int IDS_MAX_DURATION = 5479; // "Maximale Messzeit"
constexpr int IDS_COUNT = 5161;        // "Anzahl Messungen"
constexpr int IDS_SERIAL = 5113;       // "Seriennummer"
constexpr int IDS_FULL_SCALE = 5118;   // "Messbereichsendwert"
constexpr int IDS_UNCERTAINTY = 5199;  // "Messunsicherheit:"
// The two values of iTrigStopSource for which a run has a planned end. With another value
// ShowStopConditionProgress and RewordTimerUnit return without touching the group.
constexpr int SOURCE_DURATION = 7;
constexpr int SOURCE_COUNT = 8;
// Three parallel tables: index 0 is the serial number, 1 the full-scale value, 2 the uncertainty.
// m_apSummaryLabel and m_apSummaryValues use the same index, so a reordering has to be made in all
// of them together.
constexpr int kSummaryIds[3] = {1246, 1256, 1160};
constexpr int kSummaryValueIds[3] = {1317, 1318, 1319};
constexpr int kSummaryTextIds[3] = {IDS_SERIAL, IDS_FULL_SCALE, IDS_UNCERTAINTY};

// The LED gets one state per icon, numbered by its place in the list: for the trigger LED state 0
// is off, 1 yellow and 2 red. Reordering a list therefore changes what an existing state number
// shows. The parent owns the LED.
CLedButton* MakeLed(QWidget* pParent, int iId, std::initializer_list<int> icons)
{
    auto* pLed = new CLedButton(pParent);
    pLed->setObjectName(QString::number(iId));
    pLed->SetStateCount(static_cast<int>(icons.size()), false);
    int i = 0;
    for (int iIcon : icons)
        pLed->LoadStateIcon(i++, iIcon);
    pLed->setFixedSize(24, 24);
    // Keeps the LED out of the tab order; it can still be clicked.
    pLed->setFocusPolicy(Qt::NoFocus);
    return pLed;
}

// The object name is the control id as decimal text, the same scheme as for the other widgets
// here.
QPushButton* MakeButton(QWidget* pParent, int iId)
{
    auto* pButton = new QPushButton(pParent);
    pButton->setObjectName(QString::number(iId));
    return pButton;
}

// The number a text gives after its first "(" up to the next blank.
QString NumberAfterParen(const QString& strText)
{
    // "10 s (1.200 values)" gives "1.200". Without a parenthesis the result is empty, which the
    // caller takes as the sign to use the settings instead. The number has to be followed by a
    // blank, since everything up to the blank is taken.
    const int iOpen = strText.indexOf(QLatin1Char('('));
    if (iOpen < 0)
        return {};
    const QString strRest = strText.mid(iOpen + 1).trimmed();
    return strRest.section(QLatin1Char(' '), 0, 0);
}
} // namespace

// Builds the widgets and connects them, but leaves them without captions. Just the duration group
// gets its own layout here; the trigger, control and angle-zero buttons, their LEDs, the summary
// labels and the series labels are merely made children of the page.
void CDlgMeasureDiagram::CreateRunControls()
{
    m_pTrigger = MakeButton(this, IDC_TRIGGER);
    m_pControl = MakeButton(this, IDC_CONTROL);
    m_pAngleZeroButton = MakeButton(this, IDC_ANGLE_ZERO);
    // Offered from the end of the first run with a sensor on.
    m_pAngleZeroButton->setEnabled(false);
    m_pTriggerLed = MakeLed(this, IDC_TRIGGER_LED, {IDI_LED_OFF, IDI_LED_YELLOW, IDI_LED_RED});
    m_pControlLed = MakeLed(this, IDC_CONTROL_LED, {IDI_LED_OFF, IDI_LED_ON});
    connect(m_pTrigger, &QPushButton::clicked, this, [this] { OnBnClickedTrigger(); });
    connect(m_pControl, &QPushButton::clicked, this, [this] { OnBnClickedControl(); });
    connect(m_pAngleZeroButton, &QPushButton::clicked, this, [this] { OnBnClickedAngleZero(); });

    for (std::size_t i = 0; i < 3; ++i)
    {
        m_apSummaryLabel[i] = new QLabel(this);
        m_apSummaryLabel[i]->setObjectName(QString::number(kSummaryIds[i]));
        m_apSummaryValues[i] = new QLabel(this);
        m_apSummaryValues[i]->setObjectName(QString::number(kSummaryValueIds[i]));
        m_apSummaryValues[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    m_pDurationGroup = new QGroupBox(this);
    m_pDurationGroup->setObjectName(QString::number(IDC_DURATION_GROUP));
    auto* pGroupLayout = new QGridLayout(m_pDurationGroup);
    m_pDurationCombo = new QComboBox(m_pDurationGroup);
    m_pDurationCombo->setObjectName(QString::number(IDC_DURATION_COMBO));
    // Its choices change with the rate and the sensors: the box follows the longest one.
    m_pDurationCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_pDurationEdit = new QLineEdit(m_pDurationGroup);
    m_pDurationEdit->setObjectName(QString::number(IDC_DURATION_EDIT));
    m_pDurationEdit->setReadOnly(true);
    // Hidden is more than a look: SetRunControlTexts reads this state to tell whether the group
    // shows the maximum duration or the planned time of an armed run.
    m_pDurationEdit->hide();
    m_pDurationProgress = new QProgressBar(m_pDurationGroup);
    m_pDurationProgress->setObjectName(QString::number(IDC_DURATION_PROGRESS));
    // QProgressBar ignores a value outside its range, so what StorageProgress returns has to lie
    // within 0 to 1000 for the bar to move.
    m_pDurationProgress->setRange(0, 1000);
    m_pDurationProgress->setValue(0);
    m_pDurationProgress->setTextVisible(false);
    m_pPointCount = new QLabel(m_pDurationGroup);
    m_pPointCount->setObjectName(QString::number(IDC_POINT_COUNT));
    m_pPointCountLabel = new QLabel(m_pDurationGroup);
    m_pPointCountLabel->setObjectName(QStringLiteral("1435"));
    pGroupLayout->addWidget(m_pDurationCombo, 0, 0);
    pGroupLayout->addWidget(m_pDurationEdit, 0, 1);
    pGroupLayout->addWidget(m_pDurationProgress, 0, 2);
    pGroupLayout->addWidget(m_pPointCountLabel, 0, 3);
    pGroupLayout->addWidget(m_pPointCount, 0, 4);
    // The progress bar takes the spare width; the other columns keep the size of their contents.
    pGroupLayout->setColumnStretch(2, 1);
    // The activated signal comes from a choice by the user, not from clear() or setCurrentIndex().
    // Filling the combo thus does not run the handler, and FillMeasurementCountCombo sets the
    // limits itself.
    connect(m_pDurationCombo, &QComboBox::activated, this, [this] { OnCbnSelchangeMeasurementCount(); });

    m_pSeriesCaption = new QLabel(this);
    m_pSeriesCaption->setObjectName(QString::number(IDC_SERIES_CAPTION));
    m_pSeries = new QLabel(this);
    m_pSeries->setObjectName(QString::number(IDC_SERIES));
    m_pSeriesCaption->hide();
    m_pSeries->hide();
}

void CDlgMeasureDiagram::SetRunControlTexts()
{
    // The trigger button is the first widget CreateRunControls makes, so its pointer stands for
    // all of them: a language switch before the page is built does nothing.
    if (m_pTrigger == nullptr)
        return;
    m_pControl->setText(LoadLangString(IDS_CONTROL));
    m_pAngleZeroButton->setText(LoadLangString(IDS_ANGLE_ZERO));
    m_pSeriesCaption->setText(LoadLangString(IDS_SERIES));
    m_pPointCountLabel->setText(LoadLangString(IDS_COUNT));
    // The choices are worded anew also while an armed run's planned time stands in their place:
    // they come back at its end.
    if (m_pDurationCombo->count() > 0)
        RelocaliseDurationCombo();
    // isHidden() tells whether the edit itself was hidden. isVisible() would also be false while
    // the page is not shown, and the wrong title would be chosen then.
    if (m_pDurationEdit->isHidden())
        m_pDurationGroup->setTitle(LoadLangString(IDS_DURATION) + QStringLiteral(" / ") +
                                   LoadLangString(IDS_MAX_DURATION));
    else
    {
        RewordTimerUnit();
        m_pDurationGroup->setTitle(LoadLangString(IDS_TIMER));
    }
    UpdateSeriesDisplay();
    IMeasureDiagramHost* pHost = Host();
    // Only the sign of the argument counts: -1 words the summary as "n.a." while no sensor is
    // active, 0 fills it from the link.
    ShowSensorSummary(pHost != nullptr && m_bSensorActive != 0 ? 0 : -1);
}

// --- maximum measuring time ----------------------------------------------------------------------

void CDlgMeasureDiagram::FillMeasurementCountCombo()
{
    // Offers the durations that suit the active channels and the sample interval, selects the
    // first and makes it the point limit. It ends any display of a planned time, so the combo is
    // back afterwards.
    IMeasureDiagramHost* pHost = Host();
    const SMeasureSettings* p = Settings();
    if (m_pDurationCombo == nullptr || pHost == nullptr)
        return;
    m_pDurationEdit->hide();
    // Without settings the choices are asked for with no channels and an interval of 0.
    int nChannels = 0;
    if (p != nullptr)
        for (const auto& channel : p->sChannel)
            nChannels += channel.bActive != 0 ? 1 : 0;
    const double dInterval = p != nullptr ? p->dSampleInterval : 0.0;
    const std::vector<SDurationChoice> choices = DurationChoices(nChannels, dInterval);
    m_nCountChoices = static_cast<int>(choices.size());
    m_pDurationCombo->clear();
    // The point count travels as the item's data, so later reads of the choice do not depend on
    // the wording, which changes with the language.
    for (const SDurationChoice& choice : choices)
        m_pDurationCombo->addItem(DurationChoiceText(choice.iMinutes), choice.uPoints);
    m_pDurationCombo->setCurrentIndex(0);
    // With no choices the limit and the duration become 0, and the host is told to resize its
    // storage to 0 points.
    m_uMaxPoints = choices.empty() ? 0 : choices.front().uPoints;
    m_dMaxDuration = choices.empty() ? 0.0 : ChoiceSeconds(choices.front().iMinutes);
    m_pPointCount->setText(QString::number(m_uMaxPoints));
    pHost->ResizeDiagramStorage(m_uMaxPoints);
    ShowMaximumDurationChoice();
}

// Takes over the user's choice: limit, duration, label and the host's storage have to change
// together.
void CDlgMeasureDiagram::OnCbnSelchangeMeasurementCount()
{
    const SMeasureSettings* p = Settings();
    if (m_pDurationCombo == nullptr || m_pDurationCombo->currentIndex() < 0)
        return;
    m_uMaxPoints = m_pDurationCombo->currentData().toUInt();
    // The duration is derived from points and interval here, not from the minutes of the choice:
    // 6000 points at 0.01 s give 60 s. Without settings it is 0.
    m_dMaxDuration = m_uMaxPoints * (p != nullptr ? p->dSampleInterval : 0.0);
    m_pPointCount->setText(QString::number(m_uMaxPoints));
    if (IMeasureDiagramHost* pHost = Host())
        pHost->ResizeDiagramStorage(m_uMaxPoints);
}

// Works in two passes: all new texts are made first and set only when each entry could be read. A
// failure therefore leaves the combo wholly in its old wording instead of a mixture.
bool CDlgMeasureDiagram::RelocaliseDurationCombo()
{
    if (m_pDurationCombo == nullptr)
        return false;
    QStringList texts;
    // Bounds the loop by both counts, so that no index lies beyond the combo's entries.
    const int n = std::min(m_nCountChoices, m_pDurationCombo->count());
    for (int i = 0; i < n; ++i)
    {
        const QString strEntry = m_pDurationCombo->itemText(i);
        QString strNew;
        if (!RewordDurationChoice(strEntry, strNew))
        {
            const QString strText = strEntry.trimmed();
            // A decimal sign in the entry picks the "not an integer" message; other unreadable
            // text gets the second one.
            const bool bNotInteger = strText.contains(QLatin1Char('.')) || strText.contains(QLatin1Char(','));
            CMessageBoxService::Show(this,
                                     QStringLiteral("Error. Duration option (") + strText +
                                         (bNotInteger ? QStringLiteral(") is not an integer.")
                                                      : QStringLiteral(") is not plaan plausible.")),
                                     EBoxButtons::Ok, EBoxIcon::Error);
            return false;
        }
        texts.push_back(strNew);
    }
    // setItemText changes the words alone: the point counts in the item data and the current
    // selection stay.
    for (int i = 0; i < n; ++i)
        m_pDurationCombo->setItemText(i, texts[static_cast<qsizetype>(i)]);
    return true;
}

// Puts the planned end of a run in the place of the maximum-duration choice. The point limit
// changes with it, while m_dMaxDuration and the host's storage are left as the last choice set
// them. ShowMaximumDurationChoice is the way back.
void CDlgMeasureDiagram::ShowStopConditionProgress()
{
    IMeasureDiagramHost* pHost = Host();
    const SMeasureSettings* p = Settings();
    if (pHost == nullptr || p == nullptr || m_pDurationGroup == nullptr)
        return;
    if (p->iTrigStopSource != SOURCE_DURATION && p->iTrigStopSource != SOURCE_COUNT)
        return;
    m_pDurationGroup->setTitle(LoadLangString(IDS_TIMER));
    m_pDurationEdit->show();
    if (p->iTrigStopSource == SOURCE_DURATION)
    {
        // The count comes from the host's duration text where it has one, otherwise from the
        // settings. Points and commas are taken as digit grouping and removed before the
        // conversion: "1.200" becomes 1200.
        const QString strDigits = NumberAfterParen(pHost->DurationText());
        const unsigned uCount =
            strDigits.isEmpty()
                ? static_cast<unsigned>(p->dNumberOfMeasurements)
                : QString(strDigits).remove(QLatin1Char('.')).remove(QLatin1Char(',')).toUInt();
        // The limit is one above the planned count, while the label shows the count itself: for
        // "1.200" the limit is 1201 and the label keeps "1.200" with its grouping.
        m_uMaxPoints = uCount + 1;
        m_pPointCount->setText(strDigits.isEmpty() ? QString::number(uCount) : strDigits);
    }
    else
    {
        // The cast drops a fraction. A count of 500 gives a limit of 501, and the label shows 500.
        m_uMaxPoints = static_cast<unsigned>(p->dNumberOfMeasurements) + 1;
        m_pPointCount->setText(QString::number(m_uMaxPoints - 1));
    }
    m_pDurationEdit->setText(PlannedTimeText());
    m_pDurationCombo->hide();
}

// The planned time of an armed run as the measurement settings give it, in the language now
// chosen: a duration as the user typed it, a count as the time it takes, each in the unit of the
// rate, worded as the measurement settings word it beside the duration.
QString CDlgMeasureDiagram::PlannedTimeText()
{
    IMeasureDiagramHost* pHost = Host();
    const SMeasureSettings* p = Settings();
    if (pHost == nullptr || p == nullptr)
        return {};
    // A source other than SOURCE_DURATION falls through to the count below, so callers have to
    // check first that the source is one of the two, as ShowStopConditionProgress and
    // RewordTimerUnit do.
    if (p->iTrigStopSource == SOURCE_DURATION)
    {
        // The settings page, when it was last shown in another language, still holds the other
        // decimal sign.
        QString strDuration = LocalizeDecimalSeparator(pHost->DurationEditText());
        // With an empty edit field the settings' duration stands in: 2.5 is written as "2.5000",
        // stripped to "2.5" and then given the decimal sign of the language.
        if (strDuration.isEmpty())
            strDuration = LocalizeDecimalSeparator(
                CEnvironment::StripTrailingZeros(QString::number(p->dMeasureDuration, 'f', 4)));
        return strDuration + QLatin1Char(' ') + LoadLangString(p->iDurationUnitId);
    }
    // The time is what stands between the parentheses: "500 (5 s)" has them at 4 and 8, so three
    // characters from 5 on give "5 s". If either is absent, the bare count is shown.
    const QString strCount = pHost->CountText();
    const int iOpen = strCount.indexOf(QLatin1Char('('));
    const int iClose = strCount.indexOf(QLatin1Char(')'), iOpen + 1);
    return iOpen >= 0 && iClose > iOpen ? strCount.mid(iOpen + 1, iClose - iOpen - 1)
                                        : QString::number(static_cast<unsigned>(p->dNumberOfMeasurements));
}

// The planned time of an armed run in the language now chosen, in the unit it was planned in.
void CDlgMeasureDiagram::RewordTimerUnit()
{
    const SMeasureSettings* p = Settings();
    // An empty field means that no planned time has been put there yet, so there is nothing to
    // reword.
    if (m_pDurationEdit == nullptr || m_pDurationEdit->text().isEmpty() || p == nullptr ||
        (p->iTrigStopSource != SOURCE_DURATION && p->iTrigStopSource != SOURCE_COUNT))
        return;
    m_pDurationEdit->setText(PlannedTimeText());
}

// Brings the combo back after an armed run, or after it has been filled.
void CDlgMeasureDiagram::ShowMaximumDurationChoice()
{
    if (m_pDurationGroup == nullptr)
        return;
    m_pDurationGroup->setTitle(LoadLangString(IDS_DURATION) + QStringLiteral(" / ") +
                               LoadLangString(IDS_MAX_DURATION));
    // ShowStopConditionProgress has overwritten the limit with the planned count, so it is read
    // again from the selected choice. With nothing selected the present limit stays.
    if (m_pDurationCombo->currentIndex() >= 0)
        m_uMaxPoints = m_pDurationCombo->currentData().toUInt();
    m_pPointCount->setText(QString::number(m_uMaxPoints));
    m_pDurationEdit->hide();
    m_pDurationCombo->show();
    m_pDurationCombo->setEnabled(true);
}

void CDlgMeasureDiagram::OnDurationProgressTick()
{
    // The next tick is armed before the host is looked up, so a tick without a host skips the bar
    // but does not end the updates.
    ArmPageTimer(TMR_MD_DURATION_PROGRESS, 1000);
    IMeasureDiagramHost* pHost = Host();
    if (pHost != nullptr && m_pDurationProgress != nullptr)
        m_pDurationProgress->setValue(StorageProgress(pHost->RecordedPointCount(), m_uMaxPoints));
}

// --- sensor summary ------------------------------------------------------------------------------

QString CDlgMeasureDiagram::SummaryText(int iId) const
{
    // The id decides which part is returned: 1246 gives the serial number's label, 1317 its
    // values. An unknown id, or a call before the widgets exist, gives an empty text.
    for (std::size_t i = 0; i < 3; ++i)
    {
        if (kSummaryIds[i] == iId && m_apSummaryLabel[i] != nullptr)
            return m_apSummaryLabel[i]->text();
        if (kSummaryValueIds[i] == iId && m_apSummaryValues[i] != nullptr)
            return m_apSummaryValues[i]->text();
    }
    return {};
}

// Fills three captions and three value blocks from the link's sensor records. The result is true
// only when values were written.
bool CDlgMeasureDiagram::ShowSensorSummary(int iLanguage)
{
    if (m_apSummaryLabel[0] == nullptr)
        return false;
    IMeasureDiagramHost* pHost = Host();
    if (iLanguage < 0 || pHost == nullptr)
    {
        for (std::size_t i = 0; i < 3; ++i)
        {
            // The uncertainty's label brings its own colon.
            const QString strLabel = LoadLangString(kSummaryTextIds[i]);
            m_apSummaryLabel[i]->setText(
                strLabel + (strLabel.endsWith(u':') ? QStringLiteral(" n.a.") : QStringLiteral(": n.a.")));
            m_apSummaryValues[i]->clear();
        }
        return false;
    }
    ILinkOperations& rLink = pHost->MeasureLink();
    // The clamp keeps the index within the sensor records whatever count the link reports. With a
    // count of 0 the method returns without writing, and the texts shown before remain.
    const int nSensors = std::clamp(rLink.LinkView().m_nCountActivePorts, 0, ILinkOperations::SENSORS);
    if (nSensors <= 0)
        return false;
    // The serial number in the caption is that of the first sensor, also when several are
    // connected.
    m_apSummaryLabel[0]->setText(QStringLiteral("%1: %2")
                                     .arg(LoadLangString(IDS_SERIAL))
                                     .arg(rLink.LinkView().m_aSensor[0].m_iSerialNumber));
    m_apSummaryLabel[1]->setText(LoadLangString(IDS_FULL_SCALE));
    m_apSummaryLabel[2]->setText(LoadLangString(IDS_UNCERTAINTY));
    auto orDash = [](const std::string& s)
    { return s.empty() ? QStringLiteral("-") : QString::fromStdString(s); };
    // The measuring ranges as the channel views show them, in the unit their size asks for.
    auto fullScale = [](int32_t wFullScale, uint8_t chLetter)
    { return CDisplayHelper::FullScaleText(wFullScale, static_cast<char>(chLetter)); };
    auto uncertainty = [&](int iSensor, bool bChannelA)
    {
        // Starts as not valid, so a dash appears unless the link marks the value as valid. A valid
        // 0.1 is printed as "0.100000", stripped to "0.1" and shown with the decimal sign of the
        // language and "%".
        uint8_t byValid = 0;
        const double d = rLink.COM_GetInaccuracy(iSensor, &byValid, nullptr, nullptr, bChannelA);
        if (byValid == 0)
            return QStringLiteral("-");
        return LocalizeDecimalSeparator(CEnvironment::StripTrailingZeros(QString::asprintf("%f", d))) +
               QStringLiteral("%");
    };
    QStringList serial, full, uncert;
    // A single sensor is listed by its channels A and B. Several sensors get one line each,
    // numbered from 1, with the values of their channel A alone.
    if (nSensors == 1)
    {
        const SSensorRecord& r = rLink.LinkView().m_aSensor[0];
        serial << QStringLiteral("   A. ") + orDash(r.m_strSerialA)
               << QStringLiteral("   B. ") + orDash(r.m_strSerialB);
        full << QStringLiteral("   A. ") + fullScale(r.m_wFullScaleA, r.m_chQuantityA)
             << QStringLiteral("   B. ") + fullScale(r.m_wFullScaleB, r.m_chQuantityB);
        uncert << QStringLiteral("   A. ") + uncertainty(0, true)
               << QStringLiteral("   B. ") + uncertainty(0, false);
    }
    else
    {
        for (int i = 0; i < nSensors; ++i)
        {
            const SSensorRecord& r = rLink.LinkView().m_aSensor[static_cast<std::size_t>(i)];
            serial << QStringLiteral("   %1. %2").arg(i + 1).arg(orDash(r.m_strSerialA));
            full << QStringLiteral("   %1. %2").arg(i + 1).arg(fullScale(r.m_wFullScaleA, r.m_chQuantityA));
            uncert << QStringLiteral("   %1. %2").arg(i + 1).arg(uncertainty(i, true));
        }
    }
    // The three lists are filled in step, so the same line in each block belongs to the same
    // channel or sensor.
    m_apSummaryValues[0]->setText(serial.join(QLatin1Char('\n')));
    m_apSummaryValues[1]->setText(full.join(QLatin1Char('\n')));
    m_apSummaryValues[2]->setText(uncert.join(QLatin1Char('\n')));
    return true;
}

// --- sensors in the diagram ----------------------------------------------------------------------

void CDlgMeasureDiagram::UpdateSensorsInDiagramGroup()
{
    IMeasureDiagramHost* pHost = Host();
    // A page without a host counts as having no sensor and hides the boxes.
    const int nSensors = pHost != nullptr ? pHost->MeasureLink().LinkView().m_nCountActivePorts : 0;
    const SMeasureSettings* p = Settings();
    // Covers the four sensor boxes; entries 4 and 5 of the array are the power boxes and stay
    // untouched.
    for (int i = 0; i < 4; ++i)
    {
        QCheckBox* pBox = m_apSensorInDiagram[static_cast<std::size_t>(i)];
        if (nSensors < 2)
        {
            // One sensor draws its channels as the axes say; the boxes are not offered.
            pBox->hide();
            // setChecked would emit the box's signals as a click does; blocking them keeps this
            // adjustment from being handled as the user's choice.
            const QSignalBlocker blocker(pBox);
            pBox->setChecked(true);
            continue;
        }
        // Box i belongs to axis entry i + 1, so entry 0 has no box. Without settings a default
        // axis is used.
        const auto& axis =
            p != nullptr ? p->sAxis[static_cast<std::size_t>(i + 1)] : SMeasureSettings::SAxis{};
        // The axis has to be shown, its measurand has to be 2 or above, and the sensor has to
        // exist: with two sensors, boxes 0 and 1 can be enabled, while 2 and 3 stay disabled.
        const bool bEnabled = axis.bShown != 0 && axis.iMeasurand >= 2 && i < nSensors;
        pBox->setText(LoadLangString(5111) + QStringLiteral(" %1").arg(i + 1));
        pBox->setEnabled(bEnabled);
        {
            // A box whose axis shows no sensor cannot be checked: its sensor is on no axis.
            const QSignalBlocker blocker(pBox);
            // While the checks are kept, a usable box that the user unchecked stays unchecked. A
            // box that becomes unusable loses its check and does not regain it here until
            // m_bKeepSensorChecks is 0, when all usable boxes are checked.
            pBox->setChecked(bEnabled && (m_bKeepSensorChecks == 0 || pBox->isChecked()));
        }
        pBox->show();
    }
}
