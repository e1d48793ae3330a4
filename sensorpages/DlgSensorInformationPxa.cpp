/*
 * Shows the data of the connected sensor: one detailed view for a single sensor, or four lists
 * with a row per sensor for a multi-sensor interface. RefreshPage is the hub: it reads the link's
 * view, picks the layout and calls the methods that fill it; showing the page, a language change
 * and the timers lead there. User input takes the opposite way, from the serial-number edits and
 * the pulses combos into the link's records and then to the device. Since the edits report program
 * changes too, their programmatic-change mark must be set before code alters their text.
 */
#include "sensorpages/DlgSensorInformationPxa.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

#include "base/ByteHelpers.h"
#include "base/LangStrings.h"
#include "base/MyEdit.h"
#include "display/DisplayHelper.h"
#include "link/ComPortStates.h"
#include "link/ComPortTimers.h"
#include "link/ILinkOperations.h"
#include "link/ILinkWriteBack.h"
#include "platform/MessageBoxService.h"
#include "sensorpages/SensorInformationHost.h"

namespace
{
// Text ids for the language texts. Captions are loaded by id again at each refresh, so a change of
// language needs no new controls.
constexpr int IDS_PAGE_TITLE = 5022;
constexpr int IDS_GENERAL = 5110;
constexpr int IDS_SENSOR = 5111;
constexpr int IDS_SENSOR_TYPE = 5112;
constexpr int IDS_SERIAL_NUMBER = 5113;
constexpr int IDS_ID = 5134;
constexpr int IDS_REVISION = 5117;
constexpr int IDS_CHANNEL_A = 5321;
constexpr int IDS_CHANNEL_B = 5322;
constexpr int IDS_FULL_SCALE = 5118;
constexpr int IDS_ACCURACY_CLASS = 5119;
constexpr int IDS_UNCERTAINTY = 5358;
constexpr int IDS_FACTORY_ADJUSTMENT = 5120;
constexpr int IDS_USER_ADJUSTMENT = 5121;
constexpr int IDS_ADJUSTED_ON = 5122;
constexpr int IDS_QUADRATURE_ENCODER = 5123;
constexpr int IDS_PULSES_PER_REVOLUTION = 5124;
constexpr int IDS_ACTIVE = 5125;
constexpr int IDS_INACTIVE = 5187;
constexpr int IDS_NUMBER = 5541;
constexpr int IDS_INTERFACE_PURPOSE = 5542;
constexpr int IDS_IDENTIFICATION = 5543;
constexpr int IDS_PROPERTIES = 5544;
constexpr int IDS_SERIAL_NUMBER_LIST = 5135;
constexpr int IDS_DATE = 5470;
constexpr int IDS_STATUS = 5128;
constexpr int IDS_CONFIRM_SERIAL = 5356;
constexpr int IDS_CHANNEL_WORD = 5320;

// Compared with ucUsedCalib of a sensor record. That field holds one kind at a time, so the
// factory and the user adjustment cannot both be shown as active, and a value other than 2 or 3
// shows both as inactive.
constexpr uint8_t CALIB_KIND_FACTORY = 2;
constexpr uint8_t CALIB_KIND_USER = 3;
// The state of the active port record at which the page shows sensor data. With a different state
// the page falls back to the single view with "n.a." in its fields.
constexpr int PORT_STATE_ACTIVE = 8;
constexpr unsigned REFRESH_CHECK_MS = 1000;
// The first look at the link comes half a second after a single sensor is shown; if the link is
// still busy then, the next looks follow every quarter of a second.
constexpr unsigned WAIT_IDLE_FIRST_MS = 500;
constexpr unsigned WAIT_IDLE_AGAIN_MS = 250;
// Space and question mark are accepted besides letters and digits. The length is limited
// separately, to six characters, where the edits are made.
const QString kSerialChars =
    QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ?");

// Value fields of the one-sensor view, by control id.
constexpr int IDC_TYPE = 1045;
constexpr int IDC_SERIAL = 1047;
constexpr int IDC_STATOR_ID = 1054;
constexpr int IDC_STATOR_REV = 1055;
// The ids of channels A and B have no common distance (1062 and 1073 for the full scale, 1248 and
// 1206 for the uncertainty), so one cannot be computed from the other.
constexpr int IDC_FULL_SCALE_A = 1062;
constexpr int IDC_FULL_SCALE_B = 1073;
constexpr int IDC_ACCURACY_A = 1064;
constexpr int IDC_ACCURACY_B = 1074;
constexpr int IDC_UNCERTAINTY_A = 1248;
constexpr int IDC_UNCERTAINTY_B = 1206;
constexpr int IDC_FACTORY_DATE = 1067;
constexpr int IDC_FACTORY_STATE = 1068;
constexpr int IDC_USER_DATE = 1071;
constexpr int IDC_USER_STATE = 1072;
constexpr int IDC_PULSES_VALUE_X = 1464;
constexpr int IDC_PULSES_VALUE_Y = 1466;

// The host does the formatting, so the date follows its rules; the padding it may add is trimmed.
// Without a host the field reads "n.a.", like the other fields without a value.
QString DateText(ISensorInformationHost* pHost, const SLocalTime& sTime)
{
    if (pHost == nullptr)
        return QStringLiteral("n.a.");
    return pHost->FormatDate(sTime.iDay, sTime.iMonth, sTime.iYear).trimmed();
}
} // namespace

CDlgSensorInformationPxa::CDlgSensorInformationPxa() : CPageDialog(IDD) {}

// The page goes with the main window and asks nothing of it any more.
CDlgSensorInformationPxa::~CDlgSensorInformationPxa()
{
    // From here on Host() gives null, and Link() with it, so a slot or timer that still runs while
    // the page is taken down finds neither and leaves early.
    m_bGoing = true;
    m_pHost = nullptr;
}

// Null while the page is being destroyed or when no host is set. The result must be tested at each
// use, because it can change between two calls.
ISensorInformationHost* CDlgSensorInformationPxa::Host()
{
    if (m_bGoing)
        return nullptr;
    return m_pHost;
}

// The link is reached through the host and is not stored here: no host means no link. A method
// that has just found a link still fetches the host itself if it needs both.
ILinkOperations* CDlgSensorInformationPxa::Link()
{
    ISensorInformationHost* pHost = Host();
    return pHost != nullptr ? &pHost->InformationLink() : nullptr;
}

int CDlgSensorInformationPxa::LanguageOffset() const
{
    return g_iLanguageOffset;
}

void CDlgSensorInformationPxa::OnTest()
{
    // A write-back set on the page itself goes before the one the host offers. If neither exists,
    // the click does nothing.
    ILinkWriteBack* pWriteBack = m_pWriteBack;
    if (pWriteBack == nullptr)
        if (ISensorInformationHost* pHost = Host())
            pWriteBack = pHost->InformationWriteBack();
    if (pWriteBack != nullptr)
        pWriteBack->Start();
}

// --- controls ------------------------------------------------------------------------------------

QLabel* CDlgSensorInformationPxa::ValueLabel(int nId) const
{
    // Controls are found by object name, which is the decimal control id given in InitControls.
    // Several callers use the result without a test, so an id passed here must belong to a label
    // that InitControls makes; a group box or an edit with that id is not found.
    return findChild<QLabel*>(QString::number(nId));
}

QGroupBox* CDlgSensorInformationPxa::Group(int nId) const
{
    return findChild<QGroupBox*>(QString::number(nId));
}

QTableWidget* CDlgSensorInformationPxa::List(int nId) const
{
    return findChild<QTableWidget*>(QString::number(nId));
}

// Maps a channel index to its edit in the current view: with several sensors 0 to 3 give 1395 to
// 1398, with one sensor 0 gives 1472, 1 gives 1474, and 2 and 3 give null. The choice follows the
// live link state and not what is drawn, so the same index can give another edit after the
// connection has changed.
CMyEdit* CDlgSensorInformationPxa::SerialEdit(int k) const
{
    if (k < 0 || k > 3)
        return nullptr;
    if (IsSeveral())
        return findChild<CMyEdit*>(QString::number(1395 + k));
    if (k == 0)
        return findChild<CMyEdit*>(QStringLiteral("1472"));
    if (k == 1)
        return findChild<CMyEdit*>(QStringLiteral("1474"));
    return nullptr;
}

bool CDlgSensorInformationPxa::OnInitDialog()
{
    // A developer's button: it has no caption of its own and is never shown.
    m_pTest = new QPushButton(this);
    m_pTest->setObjectName(QString::number(IDC_TEST));
    m_pTest->hide();
    connect(m_pTest, &QPushButton::clicked, this, [this] { OnTest(); });
    InitControls();
    return true;
}

// Builds both views and the shared bottom row once, and names each control by its id so the
// finders above work. The single and the several view sit in the same page layout, and RefreshPage
// shows exactly one of them. The methods that fill the page rely on these controls and must not
// run earlier.
void CDlgSensorInformationPxa::InitControls()
{
    const auto label = [](int nId, QWidget* pParent)
    {
        auto* pLabel = new QLabel(pParent);
        pLabel->setObjectName(QString::number(nId));
        return pLabel;
    };
    const auto group = [](int nId, QWidget* pParent)
    {
        auto* pGroup = new QGroupBox(pParent);
        pGroup->setObjectName(QString::number(nId));
        return pGroup;
    };
    // Makes a serial-number edit for channel k. The programmatic mark is set before the signals
    // are connected and stays set until the edit is first filled, so the texts put in during
    // start-up do not count as typing.
    const auto serialEdit = [this](int nId, QWidget* pParent, int k)
    {
        auto* pEdit = new CMyEdit(pParent);
        pEdit->setObjectName(QString::number(nId));
        SMyEditConfig config;
        config.strAllowedChars = kSerialChars;
        pEdit->Configure(config);
        pEdit->SetLimitText(6);
        pEdit->setMaxLength(6);
        pEdit->SetProgrammaticChange();
        connect(pEdit, &QLineEdit::textChanged, this, [this, k] { EditSerialNumber(k); });
        // Enter or leaving the edit ends one change of the serial number: the next typed character
        // asks for confirmation again.
        connect(pEdit, &QLineEdit::editingFinished, this,
                [this, k] { m_abConfirmSerialEdit[static_cast<std::size_t>(k)] = 1; });
        return pEdit;
    };

    m_pPageGroup = group(1058, this);
    auto* pPageLayout = new QVBoxLayout(m_pPageGroup);

    // One sensor.
    m_pSingleView = new QWidget(m_pPageGroup);
    auto* pSingle = new QVBoxLayout(m_pSingleView);
    pSingle->setContentsMargins(0, 0, 0, 0);
    m_pHeading = group(1057, m_pSingleView);
    auto* pGeneral = new QGridLayout(m_pHeading);
    pGeneral->addWidget(label(1075, m_pHeading), 0, 0, 1, 2);
    const std::array<std::array<int, 2>, 4> aGeneral{
        {{1044, IDC_TYPE}, {1046, IDC_SERIAL}, {1052, IDC_STATOR_ID}, {1053, IDC_STATOR_REV}}};
    for (std::size_t r = 0; r < aGeneral.size(); ++r)
    {
        pGeneral->addWidget(label(aGeneral[r][0], m_pHeading), static_cast<int>(r) + 1, 0);
        pGeneral->addWidget(label(aGeneral[r][1], m_pHeading), static_cast<int>(r) + 1, 1);
    }
    pGeneral->setColumnStretch(1, 1);
    pSingle->addWidget(m_pHeading);

    auto* pChannels = new QHBoxLayout;
    // Builds one channel's box: captions in column 0, values in column 1, the serial number on
    // top. The parameters whose names end in Group, apart from nGroup, are ids of caption labels
    // and not of group boxes. k is the index the edit hands to EditSerialNumber.
    const auto channelGroup = [&](int nGroup, int nSerialGroup, int nSerialEdit, int k, int nFsGroup, int nFs,
                                  int nAccGroup, int nAcc, int nUncGroup, int nUnc)
    {
        QGroupBox* pGroup = group(nGroup, m_pSingleView);
        auto* pLayout = new QGridLayout(pGroup);
        const std::array<std::array<int, 2>, 3> aRows{
            {{nFsGroup, nFs}, {nAccGroup, nAcc}, {nUncGroup, nUnc}}};
        pLayout->addWidget(label(nSerialGroup, pGroup), 0, 0);
        pLayout->addWidget(serialEdit(nSerialEdit, pGroup, k), 0, 1);
        for (std::size_t r = 0; r < aRows.size(); ++r)
        {
            pLayout->addWidget(label(aRows[r][0], pGroup), static_cast<int>(r) + 1, 0);
            pLayout->addWidget(label(aRows[r][1], pGroup), static_cast<int>(r) + 1, 1);
        }
        pLayout->setColumnStretch(1, 1);
        pChannels->addWidget(pGroup);
        return pGroup;
    };
    // The box of channel A needs no pointer, as it is shown and hidden together with the single
    // view; the box of channel B also comes and goes on its own.
    channelGroup(1059, 1471, 1472, 0, 1061, IDC_FULL_SCALE_A, 1063, IDC_ACCURACY_A, 1247, IDC_UNCERTAINTY_A);
    m_pChannelB = channelGroup(1077, 1473, 1474, 1, 1079, IDC_FULL_SCALE_B, 1081, IDC_ACCURACY_B, 1205,
                               IDC_UNCERTAINTY_B);
    pSingle->addLayout(pChannels);

    auto* pAdjustments = new QHBoxLayout;
    // Each set holds the ids of the box, the caption, the date and the state, in this order. The
    // state goes below the date, in the same column.
    for (const std::array<int, 4>& aIds :
         {std::array<int, 4>{1065, 1066, IDC_FACTORY_DATE, IDC_FACTORY_STATE},
          std::array<int, 4>{1069, 1070, IDC_USER_DATE, IDC_USER_STATE}})
    {
        QGroupBox* pGroup = group(aIds[0], m_pSingleView);
        auto* pLayout = new QGridLayout(pGroup);
        pLayout->addWidget(label(aIds[1], pGroup), 0, 0);
        pLayout->addWidget(label(aIds[2], pGroup), 0, 1);
        pLayout->addWidget(label(aIds[3], pGroup), 1, 1);
        pLayout->setColumnStretch(1, 1);
        pAdjustments->addWidget(pGroup);
    }
    pSingle->addLayout(pAdjustments);
    pSingle->addStretch(1);
    pPageLayout->addWidget(m_pSingleView, 1);

    // Several sensors of a multi-sensor interface.
    m_pSeveralView = new QWidget(m_pPageGroup);
    auto* pSeveral = new QVBoxLayout(m_pSeveralView);
    pSeveral->setContentsMargins(0, 0, 0, 0);
    for (const std::array<int, 2>& aIds :
         {std::array<int, 2>{1399, IDC_LIST_IDENTIFICATION}, std::array<int, 2>{1377, IDC_LIST_FACTORY},
          std::array<int, 2>{1368, IDC_LIST_USER}, std::array<int, 2>{1369, IDC_LIST_PROPERTIES}})
    {
        QGroupBox* pGroup = group(aIds[0], m_pSeveralView);
        auto* pLayout = new QVBoxLayout(pGroup);
        auto* pList = new QTableWidget(pGroup);
        pList->setObjectName(QString::number(aIds[1]));
        pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
        pList->setSelectionBehavior(QAbstractItemView::SelectRows);
        pList->verticalHeader()->hide();
        pList->setShowGrid(true);
        // Rows as high as their text: the title row and all four sensors' rows are seen at once.
        const int iRow = pList->fontMetrics().height() + 4;
        pList->verticalHeader()->setMinimumSectionSize(iRow);
        pList->verticalHeader()->setDefaultSectionSize(iRow);
        // The title row gets at least four pixels more than a data row. With a text height of 16
        // and a title hint of 22, a row is 20 high and the title row 24, so four sensors need 24 +
        // 80 = 104 pixels plus the frame at top and bottom.
        const int iTitleRow = std::max(pList->horizontalHeader()->sizeHint().height(), iRow + 4);
        pList->setMinimumHeight(iTitleRow + ILinkOperations::SENSORS * iRow + 2 * pList->frameWidth());
        // Equal least and greatest heights fix the list's size: spare page height does not stretch
        // it, and a small page does not squeeze rows out of sight.
        pList->setMaximumHeight(pList->minimumHeight());
        pLayout->setContentsMargins(pLayout->contentsMargins().left(), 4, pLayout->contentsMargins().right(),
                                    4);
        pLayout->addWidget(pList);
        pSeveral->addWidget(pGroup);
    }
    pPageLayout->addWidget(m_pSeveralView, 1);

    // The serial-number edits of several sensors and the pulses group share the row below the
    // lists: one above the other, they would leave the four lists too little height.
    auto* pBottomRow = new QHBoxLayout;
    m_pSensorEdits = group(1414, m_pPageGroup);
    auto* pEditsLayout = new QHBoxLayout(m_pSensorEdits);
    // The ids must run on from 1395 in the order of k, because SerialEdit and RefreshPage compute
    // them as 1395 + k.
    for (int k = 0; k < 4; ++k)
        pEditsLayout->addWidget(serialEdit(1395 + k, m_pSensorEdits, k));
    pBottomRow->addWidget(m_pSensorEdits, 1);

    // Pulses per revolution of the speed sensors.
    m_pPulsesGroup = group(1462, m_pPageGroup);
    auto* pPulses = new QGridLayout(m_pPulsesGroup);
    m_pPulsesX = new QComboBox(m_pPulsesGroup);
    m_pPulsesX->setObjectName(QString::number(IDC_PULSES_X));
    m_pPulsesY = new QComboBox(m_pPulsesGroup);
    m_pPulsesY->setObjectName(QString::number(IDC_PULSES_Y));
    pPulses->addWidget(label(1463, m_pPulsesGroup), 0, 0);
    pPulses->addWidget(label(IDC_PULSES_VALUE_X, m_pPulsesGroup), 0, 1);
    pPulses->addWidget(m_pPulsesX, 0, 2);
    pPulses->addWidget(label(1465, m_pPulsesGroup), 1, 0);
    pPulses->addWidget(label(IDC_PULSES_VALUE_Y, m_pPulsesGroup), 1, 1);
    pPulses->addWidget(m_pPulsesY, 1, 2);
    m_pPulsesApply = new QPushButton(m_pPulsesGroup);
    m_pPulsesApply->setObjectName(QString::number(IDC_PULSES_APPLY));
    m_pPulsesApply->setCheckable(true);
    pPulses->addWidget(m_pPulsesApply, 0, 3, 2, 1);
    // Column 4 holds no control. It takes the spare width, so the captions, values and button stay
    // together on the left.
    pPulses->setColumnStretch(4, 1);
    pBottomRow->addWidget(m_pPulsesGroup, 1);
    pPageLayout->addLayout(pBottomRow);
    m_pPulsesX->hide();
    m_pPulsesY->hide();
    connect(m_pPulsesApply, &QPushButton::clicked, this, [this] { OnApplyPulsesPerRevolution(); });
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // filling the combos in FillPulsesCombos does not mark a count as changed. The mark is what
    // later lets OnApplyPulsesPerRevolution write.
    connect(m_pPulsesX, &QComboBox::activated, this,
            [this]
            {
                m_abPulsesChanged[0] = 1;
                m_pPulsesApply->setText(QStringLiteral("✓"));
            });
    connect(m_pPulsesY, &QComboBox::activated, this,
            [this]
            {
                m_abPulsesChanged[1] = 1;
                m_pPulsesApply->setText(QStringLiteral("✓"));
            });
    m_pPulsesApply->setChecked(false);
    m_pPulsesApply->setText(QStringLiteral("✎"));
    m_bFirstInit = 0;
    // These two calls look up the controls made above, so they come last. The page then starts as
    // the empty single view, and the parts for several sensors and for pulses stay hidden until
    // RefreshPage finds a use for them.
    SetLabelTexts();
    ClearSensorInformation();
    m_pSeveralView->hide();
    m_pSensorEdits->hide();
    m_pPulsesGroup->hide();
}

void CDlgSensorInformationPxa::LayoutControls()
{
    if (m_pPageGroup == nullptr)
        return;
    // Filling the parent changes the page's size, and resizeEvent then places the page group
    // inside it.
    if (parentWidget() != nullptr)
        setGeometry(parentWidget()->rect());
}

void CDlgSensorInformationPxa::resizeEvent(QResizeEvent* pEvent)
{
    CPageDialog::resizeEvent(pEvent);
    if (m_pPageGroup == nullptr)
        return;
    const int w = width();
    const int h = height();
    // The group follows the page down to 475 by 437 pixels and is cut off by a smaller page. Both
    // limits join without a jump: a width of 494 gives 494 - 19 = 475 and a height of 452 gives
    // 452 - 15 = 437. A page of 600 by 500 gives 581 by 485.
    m_pPageGroup->setGeometry(10, 5, w < 494 ? 475 : w - 19, h < 452 ? 437 : h - 15);
}

// --- showing ---------------------------------------------------------------------------------------

void CDlgSensorInformationPxa::showEvent(QShowEvent* pEvent)
{
    CPageDialog::showEvent(pEvent);
    ISensorInformationHost* pHost = Host();
    // During start-up the page does not touch the link: neither is the measurement stopped nor a
    // timer started.
    if (pHost == nullptr || pHost->IsStartUpPending())
        return;
    LayoutControls();
    pHost->StopMeasurementForPage();
    // The mark comes from a language change or from EditSerialNumber. It asks for a full refresh
    // now, while without it the periodic check decides whether the shown layout still fits.
    if (m_bTextsOutdated != 0)
    {
        RefreshPage(true);
        m_bTextsOutdated = 0;
    }
    else
        SetTimer(TIMER_CHECK, REFRESH_CHECK_MS);
    m_bPulsesDisplayMode = 1;
    if (m_pPulsesApply != nullptr)
    {
        m_pPulsesApply->setChecked(false);
        m_pPulsesApply->setText(QStringLiteral("✎"));
    }
}

void CDlgSensorInformationPxa::hideEvent(QHideEvent* pEvent)
{
    CPageDialog::hideEvent(pEvent);
    // The periodic check belongs to the visible page. The refresh and wait timers are not stopped
    // here, so their handlers must cope with a hidden page.
    KillTimer(TIMER_CHECK);
}

void CDlgSensorInformationPxa::OnTimer(unsigned uId)
{
    switch (uId)
    {
    case TIMER_REFRESH:
        RefreshPage(true);
        break;
    case TIMER_WAIT_IDLE:
    {
        // A missing link counts as busy, so the wait goes on. The edit is looked up by name
        // because SerialEdit(0) would give 1395 if several sensors had come in the meantime.
        ILinkOperations* pLink = Link();
        if (pLink != nullptr && pLink->COM_GetState() == ZM_STOP_MEASURE)
        {
            if (CMyEdit* pEdit = findChild<CMyEdit*>(QStringLiteral("1472")))
                pEdit->show();
        }
        else
            SetTimer(TIMER_WAIT_IDLE, WAIT_IDLE_AGAIN_MS);
        break;
    }
    case TIMER_CHECK:
        // The check keeps itself going by setting the timer again, and ends once the page is no
        // longer visible.
        WaitForPortIdle();
        if (isVisible())
            SetTimer(TIMER_CHECK, REFRESH_CHECK_MS);
        break;
    default:
        break;
    }
}

// The connection may have changed behind the page's back: a refresh when the view no longer fits.
void CDlgSensorInformationPxa::WaitForPortIdle()
{
    if (m_pPageGroup == nullptr)
        return;
    // Compares the drawn layout with the one the link asks for; equal layouts end the check, and
    // differences in the values are not looked at. isVisibleTo tells whether a part is switched on
    // within its parent, even if that parent is hidden itself.
    if (IsSeveral())
    {
        if (m_pSeveralView->isVisible() && IsCurrentPortActive())
            return;
    }
    else if (m_pChannelB->isVisibleTo(m_pSingleView) == ShowsChannelB() &&
             !m_pSeveralView->isVisibleTo(m_pPageGroup))
        return;
    // The marks go on before the refresh because a changed connection may switch between the two
    // sets of edits. ShowChannelSerialEdit takes the mark off again for each edit it fills.
    for (int nId : {1395, 1396, 1397, 1398, 1472, 1474})
        if (auto* pEdit = findChild<CMyEdit*>(QString::number(nId)))
            pEdit->SetProgrammaticChange();
    RefreshPage(false);
}

// --- what the page shows ----------------------------------------------------------------------------

bool CDlgSensorInformationPxa::IsCurrentPortActive() const
{
    // The cast is needed only because Link() is not const; the link is just read here. The index
    // is checked first, as the active record is negative or out of range when no port is chosen.
    const ILinkOperations* pLink = const_cast<CDlgSensorInformationPxa*>(this)->Link();
    if (pLink == nullptr || pLink->LinkView().m_iActiveRecord < 0 ||
        pLink->LinkView().m_iActiveRecord >= ILinkOperations::SCAN_RECORDS)
        return false;
    return pLink->LinkView()
               .m_aPortAkt[static_cast<std::size_t>(pLink->LinkView().m_iActiveRecord)]
               .m_iState == PORT_STATE_ACTIVE;
}

bool CDlgSensorInformationPxa::IsSeveral() const
{
    // Both conditions count: three active ports with an active record in another state still give
    // the single view, which then shows no data.
    const ILinkOperations* pLink = const_cast<CDlgSensorInformationPxa*>(this)->Link();
    return pLink != nullptr && pLink->LinkView().m_nCountActivePorts > 1 && IsCurrentPortActive();
}

bool CDlgSensorInformationPxa::ShowsChannelB() const
{
    const ILinkOperations* pLink = const_cast<CDlgSensorInformationPxa*>(this)->Link();
    if (pLink == nullptr)
        return false;
    // Decided by the first sensor record alone. Stator ids 4 and 6 have a second channel whatever
    // the device kind, id 5 has one with device kind 0 only; id 5 with kind 1 shows channel A
    // alone.
    const SSensorRecord& r = pLink->LinkView().m_aSensor[0];
    return r.m_byStatorId == 4 || r.m_byStatorId == 6 || (r.m_byStatorId == 5 && r.m_byDeviceKind == 0);
}

// Sets the captions that do not depend on the connection and tells whether the language had them
// all. One missing text turns the result to false, but the remaining captions are still set.
// Before the controls exist there is nothing to miss, and the result is true.
bool CDlgSensorInformationPxa::SetLabelTexts()
{
    if (m_pPageGroup == nullptr)
        return true;
    int iFound = 1;
    const auto text = [&](int nId, int nText, const QString& strSuffix = QString())
    {
        QWidget* pWidget = findChild<QWidget*>(QString::number(nId));
        if (pWidget == nullptr)
            return;
        // Starts at 0, so a text whose lookup leaves the flag alone counts as missing.
        int iOne = 0;
        QString strText;
        LoadLangStringTo(strText, nText, &iOne);
        iFound &= iOne;
        strText += strSuffix;
        if (auto* pGroup = qobject_cast<QGroupBox*>(pWidget))
            pGroup->setTitle(strText);
        else if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
            pLabel->setText(strText);
    };
    const QString colon = QStringLiteral(":");
    text(1058, IDS_PAGE_TITLE);
    text(1075, IDS_GENERAL);
    text(1044, IDS_SENSOR_TYPE, colon);
    text(1046, IDS_SERIAL_NUMBER, colon);
    text(1052, IDS_ID, colon);
    text(1053, IDS_REVISION, colon);
    text(1059, IDS_CHANNEL_A);
    text(1077, IDS_CHANNEL_B);
    text(1471, IDS_SERIAL_NUMBER);
    text(1473, IDS_SERIAL_NUMBER);
    text(1061, IDS_FULL_SCALE);
    text(1079, IDS_FULL_SCALE);
    text(1063, IDS_ACCURACY_CLASS);
    text(1081, IDS_ACCURACY_CLASS);
    text(1247, IDS_UNCERTAINTY);
    text(1205, IDS_UNCERTAINTY);
    text(1065, IDS_FACTORY_ADJUSTMENT);
    text(1066, IDS_ADJUSTED_ON, colon);
    text(1069, IDS_USER_ADJUSTMENT);
    text(1070, IDS_ADJUSTED_ON, colon);
    text(1462, IDS_QUADRATURE_ENCODER);
    text(1463, IDS_PULSES_PER_REVOLUTION, colon);
    text(1465, IDS_PULSES_PER_REVOLUTION, colon);
    return iFound == 1;
}

// Brings the whole page in line with the link. bForce refreshes a hidden page too; otherwise a
// hidden page gets its captions only. The result says whether the captions were found and not
// whether data was shown, so it is the same with and without a link.
bool CDlgSensorInformationPxa::RefreshPage(bool bForce)
{
    const bool bFound = SetLabelTexts();
    if (m_pPageGroup == nullptr || (!bForce && !isVisible()))
        return bFound;
    ILinkOperations* pLink = Link();
    ISensorInformationHost* pHost = Host();
    if (pLink == nullptr || pHost == nullptr)
        return bFound;

    const int n = pLink->LinkView().m_nCountActivePorts;
    const bool bActive = IsCurrentPortActive();
    const bool bSeveral = n > 1 && bActive;
    // Pulses are offered when a power channel is available, or when a lone sensor has stator id 9.
    // With two or more active ports the id does not matter.
    bool bAngleSpeed = pHost->CountAvailablePowerChannels() > 0;
    if (n <= 1 && pLink->LinkView().m_aSensor[0].m_byStatorId == 9)
        bAngleSpeed = true;

    // Several sensors are left out here: their lists are filled further down, once the view that
    // holds them is switched on.
    if (bActive && !bSeveral)
        FillSensorList(0);
    else if (!bActive)
        ClearSensorInformation();
    // Must come before FillPulsesCombos, which reads the labels written here to preselect the
    // combos.
    if (bActive && bAngleSpeed)
        LayoutPulsesGroup(n);

    m_pSeveralView->setVisible(bSeveral);
    m_pSensorEdits->setVisible(bSeveral);
    m_pSingleView->setVisible(!bSeveral);
    m_pChannelB->setVisible(ShowsChannelB());
    for (int k = 0; k < 4; ++k)
        if (auto* pEdit = findChild<CMyEdit*>(QString::number(1395 + k)))
            pEdit->setEnabled(k < n);

    // A lone sensor uses the first pulses row even if the host reports no first power channel. The
    // second row needs two available channels and a possible second one.
    const bool bFirstPower = pHost->IsP1Possible() || n <= 1;
    const bool bSecondPower = pHost->CountAvailablePowerChannels() > 1 && pHost->IsP2Possible();
    m_pPulsesGroup->setVisible(bAngleSpeed);
    for (int nId : {1463, IDC_PULSES_VALUE_X})
        ValueLabel(nId)->setVisible(bAngleSpeed && bFirstPower);
    for (int nId : {1465, IDC_PULSES_VALUE_Y})
        ValueLabel(nId)->setVisible(bAngleSpeed && bSecondPower);

    if (bSeveral)
    {
        for (auto [nGroup, nText] :
             {std::pair{1399, IDS_IDENTIFICATION}, std::pair{1377, IDS_FACTORY_ADJUSTMENT},
              std::pair{1368, IDS_USER_ADJUSTMENT}, std::pair{1369, IDS_PROPERTIES},
              std::pair{1414, IDS_SERIAL_NUMBER}})
            SetLangWindowText(Group(nGroup), nText);
        // A group box shows its title, not its window text.
        for (auto [nGroup, nText] :
             {std::pair{1399, IDS_IDENTIFICATION}, std::pair{1377, IDS_FACTORY_ADJUSTMENT},
              std::pair{1368, IDS_USER_ADJUSTMENT}, std::pair{1369, IDS_PROPERTIES},
              std::pair{1414, IDS_SERIAL_NUMBER}})
            Group(nGroup)->setTitle(LoadLangString(nText));
        FillLists(n);
        // With three sensors, edits 1395 to 1397 are filled and ask before the first change, while
        // 1398 is emptied under the programmatic mark and asks nothing, having no sensor behind
        // it.
        for (int k = 0; k < 4; ++k)
        {
            if (k < n)
            {
                ShowChannelSerialEdit(k);
                m_abConfirmSerialEdit[static_cast<std::size_t>(k)] = 1;
            }
            else
            {
                m_abConfirmSerialEdit[static_cast<std::size_t>(k)] = 0;
                if (CMyEdit* pEdit = SerialEdit(k))
                {
                    pEdit->SetProgrammaticChange();
                    pEdit->SetText(QString());
                    pEdit->ClearProgrammaticChange();
                }
            }
        }
        if (auto* pEdit = findChild<CMyEdit*>(QStringLiteral("1472")))
            pEdit->hide();
    }
    else if (bActive)
    {
        // Channel A's edit was hidden while there was no sensor. Where controls are disabled rather
        // than hidden, showing the sensor only enables it: it comes back here, with the sensor,
        // not half a second later (or later still, while the measuring page's single shot keeps
        // the link busy), which left the page without it.
        if (auto* pEdit = findChild<CMyEdit*>(QStringLiteral("1472")))
            pEdit->show();
        // A second look once the link has had time to settle: the handler shows the edit again
        // when the link is in ZM_STOP_MEASURE, in case something hid it meanwhile.
        SetTimer(TIMER_WAIT_IDLE, WAIT_IDLE_FIRST_MS);
    }

    if (bAngleSpeed)
        FillPulsesCombos(n);
    return bFound;
}

// Adds the sensor's record and the current language to the free function of the same name; the
// leading :: is needed because this member hides it. Without a link, or with an index outside the
// records, the result is empty.
SChannelRange CDlgSensorInformationPxa::FormatChannelRange(int iSensor, bool bWithQuantity, int32_t iType,
                                                           uint8_t chLetter)
{
    ILinkOperations* pLink = Link();
    if (pLink == nullptr || iSensor < 0 || iSensor >= ILinkOperations::SENSORS)
        return {};
    return ::FormatChannelRange(pLink->LinkView().m_aSensor[static_cast<std::size_t>(iSensor)], bWithQuantity,
                                iType, chLetter, LanguageOffset());
}

// Whether the name is meant for several sensors follows the port count alone, without the state of
// the active port that IsSeveral also asks for. Without a link just the colon is left.
QString CDlgSensorInformationPxa::GetChannelQuantityName(bool bWithQuantity, int iChannel)
{
    ILinkOperations* pLink = Link();
    if (pLink == nullptr)
        return QStringLiteral(":");
    return ChannelQuantityName(pLink->LinkView().m_aSensor, pLink->LinkView().m_nCountActivePorts > 1,
                               iChannel, bWithQuantity, LanguageOffset());
}

// Fills the single view from record i. The index is not checked, so it must lie within the link's
// sensor records; RefreshPage passes 0.
void CDlgSensorInformationPxa::FillSensorList(int i)
{
    ILinkOperations* pLink = Link();
    ISensorInformationHost* pHost = Host();
    if (pLink == nullptr || pHost == nullptr)
        return;
    const SSensorRecord& r = pLink->LinkView().m_aSensor[static_cast<std::size_t>(i)];
    const SChannelRange sRangeA = FormatChannelRange(i, false, r.m_iSensorType, r.m_chQuantityA);
    const SChannelRange sRangeB = FormatChannelRange(i, false, r.m_iSensorType, r.m_chQuantityB);
    ValueLabel(IDC_TYPE)->setText(sRangeA.strResult);
    // Stays empty if no port record is active, and the heading is then made without a device name.
    std::string strPortDevice;
    if (pLink->LinkView().m_iActiveRecord >= 0 &&
        pLink->LinkView().m_iActiveRecord < ILinkOperations::SCAN_RECORDS)
        strPortDevice = pLink->LinkView()
                            .m_aPortAkt[static_cast<std::size_t>(pLink->LinkView().m_iActiveRecord)]
                            .m_strName;
    m_pHeading->setTitle(SensorHeading(r, LoadLangString(IDS_SENSOR), sRangeA, sRangeB,
                                       QString::fromStdString(strPortDevice)));
    ValueLabel(IDC_SERIAL)->setText(SerialNumberText(r.m_iSerialNumber));
    ValueLabel(IDC_STATOR_ID)->setText(QString::number(r.m_byStatorId));
    ValueLabel(IDC_STATOR_REV)->setText(QString::number(r.m_byStatorRev));
    // A newly shown sensor asks for confirmation again, even if the user had agreed to a change
    // just before the refresh.
    for (int k = 0; k < 2; ++k)
    {
        ShowChannelSerialEdit(k);
        m_abConfirmSerialEdit[static_cast<std::size_t>(k)] = 1;
    }
    ValueLabel(IDC_FULL_SCALE_A)
        ->setText(CDisplayHelper::FullScaleText(r.m_wFullScaleA, static_cast<char>(r.m_chQuantityA)));
    ValueLabel(IDC_FULL_SCALE_B)
        ->setText(CDisplayHelper::FullScaleText(r.m_wFullScaleB, static_cast<char>(r.m_chQuantityB)));
    ValueLabel(IDC_ACCURACY_A)->setText(AccuracyText(r.m_byAccuracyClassA, LanguageOffset()));
    ValueLabel(IDC_ACCURACY_B)->setText(AccuracyText(r.m_byAccuracyClassB, LanguageOffset()));
    for (auto [nId, bChannelA] : {std::pair{IDC_UNCERTAINTY_A, true}, std::pair{IDC_UNCERTAINTY_B, false}})
    {
        // Starts as not valid, so a value the link does not confirm is handed on as invalid and
        // not as a figure.
        uint8_t byValid = 0;
        const double dValue = pLink->COM_GetInaccuracy(i, &byValid, nullptr, nullptr, bChannelA);
        ValueLabel(nId)->setText(UncertaintyText(dValue, byValid != 0, LanguageOffset()));
    }
    ValueLabel(IDC_FACTORY_STATE)
        ->setText(LoadLangString(r.ucUsedCalib == CALIB_KIND_FACTORY ? IDS_ACTIVE : IDS_INACTIVE));
    ValueLabel(IDC_FACTORY_DATE)->setText(DateText(pHost, r.m_sFactoryCalib.sTime));
    // The date of the user adjustment appears here only while that adjustment is in use. A star
    // after the state tells that it equals the factory one.
    if (r.ucUsedCalib == CALIB_KIND_USER)
    {
        QString strState = LoadLangString(IDS_ACTIVE);
        if (pLink->COM_IsUserCalibSameAsFactory(i))
            strState += QStringLiteral("*");
        ValueLabel(IDC_USER_STATE)->setText(strState);
        ValueLabel(IDC_USER_DATE)->setText(DateText(pHost, r.m_sUserCalib.sTime));
    }
    else
    {
        ValueLabel(IDC_USER_STATE)->setText(LoadLangString(IDS_INACTIVE));
        ValueLabel(IDC_USER_DATE)->setText(QStringLiteral("n.a."));
    }
    if (CMyEdit* pEdit = findChild<CMyEdit*>(QStringLiteral("1472")))
        pEdit->setEnabled(true);
    ShowChannelSerialEdit(0);
    ShowChannelSerialEdit(1);
}

// Empties the single view when there is no active sensor. Edit 1472 is hidden as well and must be
// shown again explicitly, which RefreshPage and the wait timer do.
void CDlgSensorInformationPxa::ClearSensorInformation()
{
    m_pHeading->setTitle(LoadLangString(IDS_SENSOR));
    for (int nId : {IDC_TYPE, IDC_SERIAL, IDC_STATOR_ID, IDC_STATOR_REV, IDC_FULL_SCALE_A, IDC_ACCURACY_A,
                    IDC_UNCERTAINTY_A, IDC_FULL_SCALE_B, IDC_ACCURACY_B, IDC_UNCERTAINTY_B, IDC_FACTORY_DATE,
                    IDC_FACTORY_STATE, IDC_USER_DATE, IDC_USER_STATE})
        ValueLabel(nId)->setText(QStringLiteral("n.a."));
    // The marks are not taken off here: they stay until ShowChannelSerialEdit fills an edit for a
    // real sensor.
    for (int nId : {1395, 1396, 1397, 1398, 1472, 1474})
        if (auto* pEdit = findChild<CMyEdit*>(QString::number(nId)))
            pEdit->SetProgrammaticChange();
    if (auto* pEdit = findChild<CMyEdit*>(QStringLiteral("1474")))
        pEdit->SetText(QStringLiteral("n.a."));
    if (auto* pEdit = findChild<CMyEdit*>(QStringLiteral("1472")))
    {
        pEdit->SetText(QString());
        pEdit->hide();
    }
}

// The four lists of a multi-sensor interface, one row per sensor, ordered by the sensor's number.
void CDlgSensorInformationPxa::FillLists(int n)
{
    ILinkOperations* pLink = Link();
    ISensorInformationHost* pHost = Host();
    if (pLink == nullptr || pHost == nullptr)
        return;
    // Resets a list and sets its titles and widths. A width of 0 is kept as it is, for a column
    // that gets hidden; otherwise the title sets the lower limit. With a header margin of 4, a
    // title 70 pixels wide needs 70 + 12 = 82 and widens a column of 80.
    const auto setColumns = [](QTableWidget* pList, const std::vector<std::pair<QString, int>>& columns)
    {
        pList->clear();
        // clear() removes the cells but keeps the row count, so without this the rows of the
        // previous filling would stay as empty lines above the new ones.
        pList->setRowCount(0);
        pList->setColumnCount(static_cast<int>(columns.size()));
        QStringList titles;
        for (const auto& column : columns)
            titles << column.first;
        pList->setHorizontalHeaderLabels(titles);
        // A column is at least as wide as its title in this language.
        const QHeaderView* pHeader = pList->horizontalHeader();
        const int iMargin = 2 * pHeader->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, pHeader) + 4;
        for (int c = 0; c < static_cast<int>(columns.size()); ++c)
        {
            const auto& [strTitle, iWidth] = columns[static_cast<std::size_t>(c)];
            const int iTitle =
                strTitle.isEmpty() ? 0 : pHeader->fontMetrics().horizontalAdvance(strTitle) + iMargin;
            pList->setColumnWidth(c, iWidth > 0 ? std::max(iWidth, iTitle) : iWidth);
        }
    };
    const QString strNumber = LoadLangString(IDS_NUMBER);
    setColumns(List(IDC_LIST_IDENTIFICATION), {{strNumber, 32},
                                               {LoadLangString(IDS_INTERFACE_PURPOSE), 180},
                                               {LoadLangString(IDS_SENSOR_TYPE), 64},
                                               {LoadLangString(IDS_SERIAL_NUMBER_LIST), 80},
                                               {LoadLangString(IDS_ID), 24},
                                               {LoadLangString(IDS_REVISION), 54}});
    for (int nList : {IDC_LIST_FACTORY, IDC_LIST_USER})
    {
        setColumns(List(nList), {{strNumber, 32},
                                 {LoadLangString(IDS_DATE), 80},
                                 {LoadLangString(IDS_STATUS), 80},
                                 {QString(), 2}});
        // The fourth column holds nothing to read: it stays in the list but is not drawn, so the
        // list shows no empty column without a title.
        List(nList)->setColumnHidden(3, true);
    }
    setColumns(List(IDC_LIST_PROPERTIES), {{strNumber, 32},
                                           {QStringLiteral(" - "), 0},
                                           {LoadLangString(IDS_FULL_SCALE), 112},
                                           {LoadLangString(IDS_ACCURACY_CLASS), 110},
                                           {LoadLangString(IDS_UNCERTAINTY), 105}});
    // The column still gets its cell in each row, because addRow places cells by position: leaving
    // it out would shift the full scale and all that follows.
    List(IDC_LIST_PROPERTIES)->setColumnHidden(1, true);

    // The count comes from the link and is held to the number of sensor records, as each row index
    // below reads from fixed arrays. A negative count gives empty lists.
    const int nRows = std::clamp(n, 0, ILinkOperations::SENSORS);
    std::vector<int> aiOrder(static_cast<std::size_t>(nRows));
    std::iota(aiOrder.begin(), aiOrder.end(), 0);
    const auto numberText = [&](int i)
    {
        // The shown number is the port index plus one, as a single character: index 0 gives "1",
        // index 2 gives "3".
        const int iIndex = pLink->LinkView().m_aiChannelPort[static_cast<std::size_t>(i)];
        return QString(QChar('1' + iIndex));
    };
    // Sorts record indexes and leaves the records in place. Port indexes 2, 0, 1 show as 3, 1, 2,
    // so the rows take records 1, 2, 0. Equal numbers keep the order of their records.
    std::stable_sort(aiOrder.begin(), aiOrder.end(),
                     [&](int a, int b) { return CompareListTexts(numberText(a), numberText(b)) < 0; });
    const auto addRow = [](QTableWidget* pList, const QStringList& cells)
    {
        const int iRow = pList->rowCount();
        pList->insertRow(iRow);
        for (int c = 0; c < cells.size(); ++c)
        {
            auto* pItem = new QTableWidgetItem(cells[c]);
            // The interface text is the one left-aligned cell. Its list is recognised by having
            // six columns, so a change to the number of columns in any list has to be matched
            // here.
            pItem->setTextAlignment(c == 1 && pList->columnCount() == 6 ? Qt::AlignLeft | Qt::AlignVCenter
                                                                        : Qt::AlignCenter);
            pList->setItem(iRow, c, pItem);
        }
    };
    // The four lists are filled in the same pass, so a given row stands for the same sensor in
    // each. Here a user adjustment's date is shown even if it is not in use, unlike in the single
    // view.
    for (int i : aiOrder)
    {
        const SSensorRecord& r = pLink->LinkView().m_aSensor[static_cast<std::size_t>(i)];
        const SChannelRange sRange = FormatChannelRange(i, false, r.m_iSensorType, r.m_chQuantityA);
        const QString strNo = numberText(i);
        addRow(List(IDC_LIST_IDENTIFICATION),
               {strNo, sRange.strInterface + QStringLiteral(": ") + sRange.strQuantity, sRange.strResult,
                SerialNumberText(r.m_iSerialNumber), QString::number(r.m_byStatorId),
                QString::number(r.m_byStatorRev)});
        addRow(List(IDC_LIST_FACTORY),
               {strNo, DateText(pHost, r.m_sFactoryCalib.sTime),
                LoadLangString(r.ucUsedCalib == CALIB_KIND_FACTORY ? IDS_ACTIVE : IDS_INACTIVE), QString()});
        addRow(List(IDC_LIST_USER),
               {strNo, DateText(pHost, r.m_sUserCalib.sTime),
                LoadLangString(r.ucUsedCalib == CALIB_KIND_USER ? IDS_ACTIVE : IDS_INACTIVE), QString()});
        uint8_t byValid = 0;
        // In this view a sensor has one row and is described by its channel A, hence the fixed
        // true.
        const double dValue = pLink->COM_GetInaccuracy(i, &byValid, nullptr, nullptr, true);
        addRow(List(IDC_LIST_PROPERTIES),
               {strNo, QString::fromStdString(r.m_strSerialA),
                CDisplayHelper::FullScaleText(r.m_wFullScaleA, static_cast<char>(r.m_chQuantityA)),
                AccuracyText(r.m_byAccuracyClassA, LanguageOffset()),
                UncertaintyText(dValue, byValid != 0, LanguageOffset())});
    }
    // A column is as wide as its longest text needs (a quadrature encoder's interface text in
    // French is far longer than the 180 pixels of its column), and never narrower than it was.
    for (int nList : {IDC_LIST_IDENTIFICATION, IDC_LIST_FACTORY, IDC_LIST_USER, IDC_LIST_PROPERTIES})
    {
        // sizeHintForColumn is protected in the table class but public in QAbstractItemView, which
        // is why the call below goes through the base class.
        QTableWidget* pList = List(nList);
        for (int c = 0; c < pList->columnCount(); ++c)
            if (!pList->isColumnHidden(c) && pList->rowCount() > 0)
                pList->setColumnWidth(
                    c, std::max(pList->columnWidth(c),
                                static_cast<const QAbstractItemView*>(pList)->sizeHintForColumn(c)));
    }
}

// --- serial-number texts ---------------------------------------------------------------------------

bool CDlgSensorInformationPxa::ShowChannelSerialEdit(int k)
{
    // Fills edit k from the link's record and sets whether it is shown and enabled. False means
    // that there was no such edit, link or host and nothing was changed.
    CMyEdit* pEdit = SerialEdit(k);
    ILinkOperations* pLink = Link();
    ISensorInformationHost* pHost = Host();
    if (pEdit == nullptr || pLink == nullptr || pHost == nullptr)
        return false;
    pEdit->SetProgrammaticChange();
    const bool bSeveral = IsSeveral();
    // With several sensors, k is a place on the interface and m_aiChannelSensor gives the record
    // behind it. With one sensor, k is the channel itself.
    const int iChannel = bSeveral ? pLink->LinkView().m_aiChannelSensor[static_cast<std::size_t>(k)] : k;
    QString strText;
    // An absent channel leaves the text empty. Its edit then stays visible only for the first two
    // channels of a device of kind 0, and only if the host hides controls rather than disabling
    // them.
    if (pHost->IsChannelPresent(iChannel))
    {
        if (!pHost->DisablesInsteadOfHiding())
            pEdit->show();
        pEdit->setEnabled(true);
        // With several sensors, k = 2 and m_aiChannelSensor[2] = 1 show serial A of record 1. With
        // one sensor, record 0 holds both texts, and k = 1 shows its serial B.
        const SSensorRecord& r =
            pLink->LinkView().m_aSensor[static_cast<std::size_t>(bSeveral ? iChannel : 0)];
        strText = QString::fromStdString(!bSeveral && k == 1 ? r.m_strSerialB : r.m_strSerialA);
    }
    else
        pEdit->setVisible(!pHost->DisablesInsteadOfHiding() && k < 2 &&
                          pLink->LinkView().m_aSensor[0].m_byDeviceKind == 0);
    const std::size_t uk = static_cast<std::size_t>(k);
    // Hands over the selection that EditSerialNumber stored, so a refresh during typing need not
    // lose the user's place. The mark may come off only after the text is set.
    pEdit->SetTextKeepSelection(strText, &m_aiSerialSelStart[uk], &m_aiSerialSelEnd[uk]);
    pEdit->ClearProgrammaticChange();
    return true;
}

// Runs at each change of an edit's text, by the user or by the program. A typed change is
// confirmed once, put into the link's record and handed to the host for writing; a change made by
// the program ends after the selection has been noted.
void CDlgSensorInformationPxa::EditSerialNumber(int k)
{
    ILinkOperations* pLink = Link();
    ISensorInformationHost* pHost = Host();
    CMyEdit* pEdit = SerialEdit(k);
    if (pEdit == nullptr || pLink == nullptr || pHost == nullptr)
        return;
    const bool bSeveral = IsSeveral();
    if (bSeveral && k >= pLink->LinkView().m_nCountActivePorts)
        return;
    m_bSerialEdited = 1;
    const std::size_t uk = static_cast<std::size_t>(k);
    // Without a selection the start is -1 and the cursor stands in for it: a cursor at 4 is stored
    // as 4 and 4, two characters selected from 1 as 1 and 3. It is stored before the question
    // below, because the box takes the focus from the edit.
    m_aiSerialSelStart[uk] = pEdit->selectionStart() >= 0 ? pEdit->selectionStart() : pEdit->cursorPosition();
    m_aiSerialSelEnd[uk] = m_aiSerialSelStart[uk] + static_cast<int>(pEdit->selectedText().size());
    if (pEdit->IsProgrammaticChange() || !pEdit->HasChanged())
        return;

    // Asked at the first change only. Yes clears the mark, so the following characters go through
    // without a question until the edit is finished or filled with a new sensor.
    if (m_abConfirmSerialEdit[uk] != 0)
    {
        const QString strText =
            SerialConfirmText(LoadLangString(IDS_CONFIRM_SERIAL), LoadLangString(IDS_CHANNEL_WORD),
                              LoadLangString(IDS_SENSOR), bSeveral, k);
        SBoxRequest request;
        request.strText = strText;
        request.eButtons = EBoxButtons::YesNo;
        request.eIcon = EBoxIcon::Warning;
        // Enter keeps the serial number: changing it is the step that needs a deliberate click.
        request.eDefault = EBoxDefault::Second;
        const int iAnswer = CMessageBoxService::Show(this, request);
        if (iAnswer == IDYES)
        {
            m_abConfirmSerialEdit[uk] = 0;
            pEdit->setFocus();
            pEdit->setSelection(m_aiSerialSelStart[uk], m_aiSerialSelEnd[uk] - m_aiSerialSelStart[uk]);
        }
        else
        {
            pEdit->SetProgrammaticChange();
            pEdit->RestorePreviousText();
            pEdit->ClearProgrammaticChange();
            // Has to follow the restore: putting the old text back calls this method again, and
            // that inner call sets the flag to 1 before it leaves on the programmatic mark.
            // Cleared any earlier, the refused change would go on to the link.
            m_bSerialEdited = 0;
        }
    }
    if (m_bSerialEdited == 0)
        return;
    // The other fields still show the data from before the change; the mark makes the next showing
    // of the page refresh them.
    m_bTextsOutdated = 1;
    const std::string strSerial = pEdit->text().toStdString();
    const int iSensor = bSeveral ? pLink->LinkView().m_aiChannelSensor[uk] : 0;
    // The second argument picks channel B, which exists as a separate serial number only for a
    // lone sensor. This is reached with each accepted character and not just at the end, so the
    // record follows the typing while the host writes later.
    pLink->COM_SetSerialNumber(iSensor, !bSeveral && k == 1, strSerial);
    pHost->WriteSerialNumberLater(iSensor);
}

// --- pulses per revolution -------------------------------------------------------------------------

void CDlgSensorInformationPxa::LayoutPulsesGroup(int n)
{
    ILinkOperations* pLink = Link();
    ISensorInformationHost* pHost = Host();
    if (pLink == nullptr || pHost == nullptr)
        return;
    const bool bSeveral = n > 1;
    // The two rows belong to places 1 and 3 of the interface, and OnApplyPulsesPerRevolution must
    // use the same places. The clamp below keeps an unset index within the records: -1 shows the
    // count of record 0.
    const int iFirst = bSeveral ? pLink->LinkView().m_aiChannelSensor[1] : 0;
    const int iSecond = pLink->LinkView().m_aiChannelSensor[3];
    ValueLabel(IDC_PULSES_VALUE_X)
        ->setText(PulsesText(pLink->LinkView()
                                 .m_aSensor[static_cast<std::size_t>(std::clamp(iFirst, 0, 3))]
                                 .m_iPulsesPerRevolution));
    ValueLabel(IDC_PULSES_VALUE_Y)
        ->setText(PulsesText(pLink->LinkView()
                                 .m_aSensor[static_cast<std::size_t>(std::clamp(iSecond, 0, 3))]
                                 .m_iPulsesPerRevolution));
    // SetLabelTexts puts back the plain captions at each refresh, so the row numbers have to be
    // added after it. They appear only with several sensors and a possible first power channel.
    const QString strLabel = LoadLangString(IDS_PULSES_PER_REVOLUTION) + QStringLiteral(":");
    if (bSeveral && pHost->IsP1Possible())
    {
        ValueLabel(1463)->setText(QStringLiteral("1:  ") + strLabel);
        ValueLabel(1465)->setText(QStringLiteral("2:  ") + strLabel);
    }
}

// Refills the combos and selects the count its label shows: one combo for a lone sensor, otherwise
// one per power channel and two at most. The code stored with each item is what is later sent to
// the sensor.
void CDlgSensorInformationPxa::FillPulsesCombos(int n)
{
    ISensorInformationHost* pHost = Host();
    const int nCombos = n > 1 && pHost != nullptr ? pHost->CountAvailablePowerChannels() : 1;
    for (int c = 0; c < std::min(nCombos, 2); ++c)
    {
        QComboBox* pCombo = PulsesCombo(c);
        const QString strShown = ValueLabel(c == 0 ? IDC_PULSES_VALUE_X : IDC_PULSES_VALUE_Y)->text();
        pCombo->clear();
        for (const SPulsesChoice& choice : kPulsesChoices)
        {
            pCombo->addItem(QString::fromLatin1(choice.pszText), choice.byCode);
            // The texts must match exactly. If none does, the combo stays on its first item, which
            // Qt selects when an item enters an empty box.
            if (strShown == QString::fromLatin1(choice.pszText))
                pCombo->setCurrentIndex(pCombo->count() - 1);
        }
    }
}

// The one button both opens and ends the editing. The first click finds no marked change, writes
// nothing and brings up the combos; after a choice, the next click writes it and returns to the
// plain values.
void CDlgSensorInformationPxa::OnApplyPulsesPerRevolution()
{
    ILinkOperations* pLink = Link();
    ISensorInformationHost* pHost = Host();
    if (pLink == nullptr || pHost == nullptr)
        return;
    const bool bSeveral = IsSeveral();
    const int nPower = bSeveral ? 2 : 1;
    if (m_abPulsesChanged[0] != 0 || m_abPulsesChanged[1] != 0)
    {
        pHost->BeginBusyCursor();
        // Kept for the case that no write goes out, as the state is changed before it is known
        // whether a sensor can be written.
        const int iStateBefore = pLink->COM_GetState();
        pLink->COM_SetState(ZM_CNFG_ST_HARDWARE_RESTART);
        bool bWritten = false;
        for (int c = 0; c < nPower; ++c)
        {
            // With several sensors, a row is skipped if its count was not picked or its power
            // channel is not possible. A lone sensor has one row and passes straight on.
            if (bSeveral && (m_abPulsesChanged[static_cast<std::size_t>(c)] == 0 ||
                             !(c == 0 ? pHost->IsP1Possible() : pHost->IsP2Possible())))
                continue;
            // An index outside the records is skipped below and not clamped as for display, so a
            // count cannot be written to the wrong sensor.
            const int iSensor = !bSeveral ? 0 : pLink->LinkView().m_aiChannelSensor[c == 0 ? 1 : 3];
            QComboBox* pCombo = PulsesCombo(c);
            if (iSensor < 0 || iSensor >= ILinkOperations::SENSORS || pCombo->currentIndex() < 0)
                continue;
            pLink->COM_SetPulsesCode(iSensor, static_cast<uint8_t>(pCombo->currentData().toInt()));
            // The page shows the count again from the record.
            const SSensorRecord& r = pLink->LinkView().m_aSensor[static_cast<std::size_t>(iSensor)];
            ValueLabel(c == 0 ? IDC_PULSES_VALUE_X : IDC_PULSES_VALUE_Y)
                ->setText(QString::number(r.m_iPulsesPerRevolution));
            // If both counts changed, the first write carries the restart and the second goes
            // without it, because c is then 1.
            const bool bRestartBoth = c == 0 && bSeveral && pHost->CountAvailablePowerChannels() > 1 &&
                                      m_abPulsesChanged[0] != 0 && m_abPulsesChanged[1] != 0;
            // One sensor is restarted after the write, so its new pulses take effect and the link is
            // read again and ends the busy state; without the restart nothing would.
            const bool bRestart = bRestartBoth || !bSeveral;
            // The write stands before the || on purpose: with bWritten first, a successful first
            // write would keep the second from being sent.
            bWritten =
                pLink->COM_WriteStatorHardwareBlock(iSensor, bRestart ? ZM_CNFG_ST_HARDWARE_RESTART
                                                                      : ZM_CNFG_ST_HARDWARE_NO_RESTART) ||
                bWritten;
        }
        // Nothing went out: no answer will end the busy cursor or bring the link back to rest.
        if (!bWritten)
        {
            pLink->COM_SetState(iStateBefore);
            pHost->EndBusyCursor();
        }
    }
    m_bPulsesDisplayMode = m_bPulsesDisplayMode != 0 ? 0 : 1;
    // The button is checkable and has already switched itself on the click, so its state is set
    // from the mode to keep the two in step.
    m_pPulsesApply->setChecked(m_bPulsesDisplayMode == 0);
    m_pPulsesApply->setText(m_bPulsesDisplayMode != 0 ? QStringLiteral("✎") : QStringLiteral("✓"));
    const bool bTwo = pHost->CountAvailablePowerChannels() > 1;
    // Value and combo stand side by side in the same row and take turns: the mode shows one and
    // hides the other. The second row also needs two power channels.
    ValueLabel(IDC_PULSES_VALUE_X)->setVisible(m_bPulsesDisplayMode != 0);
    ValueLabel(IDC_PULSES_VALUE_Y)->setVisible(m_bPulsesDisplayMode != 0 && bTwo);
    m_pPulsesX->setVisible(m_bPulsesDisplayMode == 0);
    m_pPulsesY->setVisible(m_bPulsesDisplayMode == 0 && bTwo);
    // The choices are used up. Without this, the next click, meant to open the editing, would
    // write the same counts again.
    m_abPulsesChanged = {0, 0};
}
