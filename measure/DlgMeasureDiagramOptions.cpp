// The option groups of the measure-and-diagram page that follow the power channels: zeroing the
// rotation angle of an encoder at the start, showing the physical power bars, and the warning about
// an encoder that cannot zero its angle (which blocks the run buttons). Also the notice on the
// auto-repeat box when every diagram picture goes under the same file name.

#include "measure/DlgMeasureDiagram.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "base/LangStrings.h"
#include "base/PowerChannels.h"
#include "measure/MeasureDiagramHost.h"
#include "link/ILinkOperations.h"
#include "link/ComPortTimers.h"
#include "link/ILinkTimerHost.h"

namespace
{
constexpr int IDS_QUAD_ENCODER = 5123;        // "Quadraturencoder"
constexpr int IDS_ANGLE_ZERO_AT_START = 5326; // "Drehwinkel Nullen bei Messen Start"
constexpr int IDS_OR_TRIGGER_START = 5327;    // "oder Triggerstart-Ereignis"
constexpr int IDS_PHYSICAL_POWER = 5329;      // "Anzeige der physikalischen Leistung"
constexpr int IDS_SAME_PICTURE_NAME = 5427;   // every trigger event overwrites the picture before
constexpr int IDS_ENCODER_WARNING = 5653;     // the encoder of sensor %d cannot zero its angle
constexpr int IDS_FIRST = 5661;               // "Der erste"
constexpr int IDS_SECOND = 5662;              // "Der zweite"
constexpr int kAngleZeroIds[2] = {1485, 1486};
constexpr int kPhysicalPowerIds[2] = {1487, 1488};
constexpr unsigned ENCODER_WARNING_DELAY_MS = 100;

QString EncoderText(int i)
{
    return LoadLangString(i == 0 ? IDS_FIRST : IDS_SECOND) + QLatin1Char(' ') +
           LoadLangString(IDS_QUAD_ENCODER);
}
} // namespace

void CDlgMeasureDiagram::CreateOptionGroups(QGridLayout* pLayout, int iRow)
{
    m_pAngleZeroGroup = new QGroupBox(m_pSettingsBoxes);
    m_pAngleZeroGroup->setObjectName(QStringLiteral("1455"));
    auto* pAngleLayout = new QVBoxLayout(m_pAngleZeroGroup);
    m_pAngleZeroNote = new QLabel(m_pAngleZeroGroup);
    m_pAngleZeroNote->setObjectName(QStringLiteral("1457"));
    pAngleLayout->addWidget(m_pAngleZeroNote);
    m_pPowerGroup = new QGroupBox(m_pSettingsBoxes);
    m_pPowerGroup->setObjectName(QStringLiteral("1456"));
    auto* pPowerLayout = new QVBoxLayout(m_pPowerGroup);
    for (int i = 0; i < 2; ++i)
    {
        const auto n = static_cast<std::size_t>(i);
        m_apAngleZero[n] = new QCheckBox(m_pAngleZeroGroup);
        m_apAngleZero[n]->setObjectName(QString::number(kAngleZeroIds[i]));
        pAngleLayout->addWidget(m_apAngleZero[n]);
        m_apPhysicalPower[n] = new QCheckBox(m_pPowerGroup);
        m_apPhysicalPower[n]->setObjectName(QString::number(kPhysicalPowerIds[i]));
        pPowerLayout->addWidget(m_apPhysicalPower[n]);
        connect(m_apAngleZero[n], &QCheckBox::clicked, this, [this, i] { OnAngleZeroOptionClicked(i); });
        connect(m_apPhysicalPower[n], &QCheckBox::clicked, this, [this, i] { TogglePowerView(i); });
    }
    // Shown once the power channels ask for them; the boxes keep their state meanwhile.
    m_pAngleZeroGroup->hide();
    m_pPowerGroup->hide();
    // The two groups side by side over the whole row: a box alone in its group has a long caption
    // (longest in French), which a group held to two of the sensor columns would cut.
    auto* pGroups = new QHBoxLayout;
    pGroups->addWidget(m_pAngleZeroGroup, 0, Qt::AlignTop);
    pGroups->addWidget(m_pPowerGroup, 0, Qt::AlignTop);
    pGroups->addStretch(1);
    pLayout->addLayout(pGroups, iRow, 0, 1, 4);
    m_pEncoderWarning = new QLabel(m_pSettingsBoxes);
    m_pEncoderWarning->setObjectName(QStringLiteral("1479"));
    m_pEncoderWarning->setWordWrap(true);
    m_pEncoderWarning->setFrameShape(QFrame::Box);
    m_pEncoderWarning->setStyleSheet(QStringLiteral("color: #B00000;"));
    m_pEncoderWarning->hide();
    pLayout->addWidget(m_pEncoderWarning, iRow + 3, 0, 1, 4);
}

void CDlgMeasureDiagram::SetOptionGroupTexts()
{
    // A warning whose sensor number was put in keeps it until the texts are renewed.
    m_pEncoderWarning->setText(LoadLangString(IDS_ENCODER_WARNING));
    m_pAngleZeroNote->setText(LoadLangString(IDS_OR_TRIGGER_START));
    for (int i = 0; i < 2; ++i)
    {
        m_apAngleZero[static_cast<std::size_t>(i)]->setText(EncoderText(i));
        m_apPhysicalPower[static_cast<std::size_t>(i)]->setText(EncoderText(i));
    }
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr || pHost->MeasureLink().LinkView().m_nCountActivePorts < 1)
        return;
    LayoutOptionGroups();
    if (!m_pEncoderWarning->isHidden())
        CheckQuadEncoderWarning();
}

void CDlgMeasureDiagram::LayoutOptionGroups()
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr)
        return;
    // The sensors of an interface are laid out once they follow the first; a single sensor has
    // no such set-up to wait for.
    const int nSensors = pHost->MeasureLink().LinkView().m_nCountActivePorts;
    if (nSensors < 1 || (nSensors > 1 && m_bMultiSensorReady == 0))
        return;
    SPowerChannelFacts facts;
    for (int i = 0; i < 2; ++i)
    {
        const auto n = static_cast<std::size_t>(i);
        facts.abPossible[n] = i == 0 ? IsP1Possible() : IsP2Possible();
        facts.abAngleMode[n] = IsAngleMode(i);
        facts.abOn[n] = ::IsPowerChannelOn(i);
    }
    const SOptionGroupLayout layout = OptionGroupLayoutOf(facts);

    const bool bTwoAngles = layout.eAngleZero == EOptionGroupCase::Two;
    m_pAngleZeroGroup->setVisible(layout.eAngleZero != EOptionGroupCase::None);
    // With one encoder only its box is left: the group loses its frame and title.
    m_pAngleZeroGroup->setFlat(!bTwoAngles);
    m_pAngleZeroGroup->setTitle(bTwoAngles ? LoadLangString(IDS_ANGLE_ZERO_AT_START) : QString());
    m_pAngleZeroNote->setVisible(bTwoAngles);
    m_apAngleZero[0]->setText(bTwoAngles ? EncoderText(0) : LoadLangString(IDS_ANGLE_ZERO_AT_START));
    m_apAngleZero[1]->setVisible(bTwoAngles);

    const bool bTwoPowers = layout.ePhysicalPower == EOptionGroupCase::Two;
    m_pPowerGroup->setVisible(layout.ePhysicalPower != EOptionGroupCase::None);
    m_pPowerGroup->setFlat(!bTwoPowers);
    m_pPowerGroup->setTitle(bTwoPowers ? LoadLangString(IDS_PHYSICAL_POWER) : QString());
    m_apPhysicalPower[0]->setText(bTwoPowers ? EncoderText(0) : LoadLangString(IDS_PHYSICAL_POWER));
    m_apPhysicalPower[1]->setVisible(bTwoPowers);
}

// The angle is zeroed on the encoder of each power channel the sensors offer: without an encoder the
// command goes nowhere.
bool CDlgMeasureDiagram::HasAngleToZero() const
{
    return IsP1Possible() || IsP2Possible();
}

bool CDlgMeasureDiagram::IsAngleZeroGroupShown() const
{
    return !m_pAngleZeroGroup->isHidden();
}

bool CDlgMeasureDiagram::IsAngleZeroBoxShown(int iEncoder) const
{
    return (iEncoder == 0 || iEncoder == 1) && !m_pAngleZeroGroup->isHidden() &&
           !m_apAngleZero[static_cast<std::size_t>(iEncoder)]->isHidden();
}

bool CDlgMeasureDiagram::IsPhysicalPowerBoxShown(int iEncoder) const
{
    return (iEncoder == 0 || iEncoder == 1) && !m_pPowerGroup->isHidden() &&
           !m_apPhysicalPower[static_cast<std::size_t>(iEncoder)]->isHidden();
}

QString CDlgMeasureDiagram::AngleZeroBoxText(int iEncoder) const
{
    return iEncoder == 0 || iEncoder == 1 ? m_apAngleZero[static_cast<std::size_t>(iEncoder)]->text()
                                          : QString();
}

void CDlgMeasureDiagram::OnAngleZeroOptionClicked(int iBox)
{
    if (iBox != 0 && iBox != 1)
        return;
    // The first box belongs to P1 when it is there, else to P2.
    const int iPower = iBox == 0 ? (IsP1Available() ? 0 : 1) : 1;
    SetAngleZeroOption(iPower, !m_apAngleZero[static_cast<std::size_t>(iBox)]->isChecked());
}

void CDlgMeasureDiagram::TogglePowerView(int iBox)
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr || (iBox != 0 && iBox != 1))
        return;
    // A box alone stands for whichever power channel is on.
    const int iPower = ::IsPowerChannelOn(iBox) ? iBox : 1 - iBox;
    SetPowerViewLock(true);
    pHost->ToggleViewBar(4 + iPower);
    SetPowerViewLock(false);
    m_apPhysicalPower[static_cast<std::size_t>(iBox)]->setChecked(IsPowerBarVisible(iPower));
}

void CDlgMeasureDiagram::OnPowerDisplayChanged(int iPower)
{
    if (iPower != 0 && iPower != 1)
        return;
    const int iOther = 1 - iPower;
    if (!::IsPowerChannelOn(iPower))
        SetPowerBarHidden(iPower, true);
    LayoutOptionGroups();
    // Each box shows whether the bar it stands for is out (a box alone stands for the channel on).
    const auto iBox = static_cast<std::size_t>(AreBothPowerChannelsOn() ? iPower : 0);
    const int iShownByBox = ::IsPowerChannelOn(iPower) ? iPower : iOther;
    m_apPhysicalPower[iBox]->setChecked(IsPowerBarVisible(iShownByBox));
    m_apPhysicalPower[1 - iBox]->setChecked(IsPowerBarVisible(iOther));
}

void CDlgMeasureDiagram::CheckQuadEncoderWarning()
{
    IMeasureDiagramHost* pHost = Host();
    if (pHost == nullptr)
        return;
    ILinkOperations& rLink = pHost->MeasureLink();
    const int nSensors = rLink.LinkView().m_nCountActivePorts;
    const SMeasureSettings* pSettings = Settings();
    std::array<SEncoderFacts, 2> aEncoder{};
    for (int i = 0; i < 2; ++i)
    {
        // The encoder of P1 sits at hub position 2, that of P2 at position 4; a single sensor is
        // its own encoder and measures speed on channel A.
        const int iSensor = nSensors > 1 ? 2 * i + 1 : 0;
        if (iSensor >= nSensors || iSensor >= static_cast<int>(rLink.LinkView().m_aSensor.size()))
            continue;
        const SSensorRecord& rSensor = rLink.LinkView().m_aSensor[static_cast<std::size_t>(iSensor)];
        SEncoderFacts& e = aEncoder[static_cast<std::size_t>(i)];
        e.bPossible = i == 0 ? IsP1Possible() : IsP2Possible();
        e.bAngleSupported = rSensor.m_byAngleOption != 0;
        e.iPulsesCode = rSensor.m_byPulsesCode;
        e.bSpeedActive =
            pSettings != nullptr && pSettings->sChannel[static_cast<std::size_t>(iSensor)].bActive != 0;
    }
    const int iPosition = QuadEncoderWarningPosition(aEncoder);
    if (iPosition == 0)
    {
        m_bEncoderBlock = 0;
        pHost->MeasureTimers().KillTimer(ELinkTimerWindow::MeasureDiagram, TMR_MD_QUAD_ENCODER_WARNING);
        m_pEncoderWarning->hide();
        return;
    }
    m_bEncoderBlock = 1;
    QString strText = m_pEncoderWarning->text();
    const int iAt = strText.indexOf(QStringLiteral("%d"));
    if (iAt >= 0)
        m_pEncoderWarning->setText(strText.replace(iAt, 2, QString::number(iPosition)));
    pHost->MeasureTimers().SetTimer(ELinkTimerWindow::MeasureDiagram, TMR_MD_QUAD_ENCODER_WARNING,
                                    ENCODER_WARNING_DELAY_MS);
}

bool CDlgMeasureDiagram::IsEncoderWarningShown() const
{
    return !m_pEncoderWarning->isHidden();
}

QString CDlgMeasureDiagram::EncoderWarningText() const
{
    return m_pEncoderWarning->text();
}

void CDlgMeasureDiagram::OnBnClickedAutoRepeat(bool bChecked)
{
    IMeasureDiagramHost* pHost = Host();
    if (bChecked && pHost != nullptr && pHost->IsDiagramSavedUnderOneName())
        pHost->ShowMessageLater(LoadLangString(IDS_SAME_PICTURE_NAME).toStdString(), false);
}
