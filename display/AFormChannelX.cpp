/*
 * Shows one measuring channel as four read-only fields with three command buttons. A
 * CChannelValues object drives it: the view registers as its observer, and each change notice runs
 * through OnChannelValuesChanged to ShowField, which stores the plain number, formats it and
 * writes the field. The buttons go the other way and call tare or reset on the same object. The
 * channel's tare flag lives in the settings of that object, not here, so the button caption is
 * derived from it. Until SetChannelValues has been given an object, the buttons do nothing.
 */
#include "display/AFormChannelX.h"

#include "base/LangStrings.h"
#include "base/NumberText.h"
#include "display/DisplayFrameHost.h"

#include <QApplication>
#include <QDockWidget>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>

namespace
{

// IDS_TARE is the caption while the channel's m_bNoTare is 1, IDS_TARE_ZERO while it is 0.
constexpr int IDS_TARE = 5087;
constexpr int IDS_TARE_ZERO = 5088;
constexpr int IDS_MIN_RESET = 5089;
constexpr int IDS_MAX_RESET = 5090;

int64_t SteadyMilliseconds()
{
    // A steady clock does not jump when the system time is set, so differences between two
    // readings stay valid; a single reading means nothing by itself.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QLineEdit* MakeField(QWidget* pParent, int iId)
{
    auto* pEdit = new QLineEdit(pParent); // owned by the view
    pEdit->setObjectName(QStringLiteral("edit%1").arg(iId));
    pEdit->setReadOnly(true);
    pEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Tab reaches the field, but a mouse click does not give it the keyboard focus.
    pEdit->setFocusPolicy(Qt::TabFocus);
    return pEdit;
}

QPushButton* MakeButton(QWidget* pParent, int iId, const QString& strCaption)
{
    auto* pButton = new QPushButton(strCaption, pParent); // owned by the view
    pButton->setObjectName(QStringLiteral("button%1").arg(iId));
    return pButton;
}

} // namespace

CAFormChannelX::CAFormChannelX(int iChannel, QWidget* pParent)
    : QWidget(pParent), m_iChannel(iChannel), m_clock(SteadyMilliseconds)
{
    setObjectName(QStringLiteral("channelView%1").arg(iChannel));
    const auto field = [](EChannelField e) { return static_cast<std::size_t>(e); };
    m_apEdit[field(EChannelField::Value)] = MakeField(this, IDC_VALUE_EDIT);
    m_apEdit[field(EChannelField::Tare)] = MakeField(this, IDC_TARE_EDIT);
    m_apEdit[field(EChannelField::Minimum)] = MakeField(this, IDC_MIN_EDIT);
    m_apEdit[field(EChannelField::Maximum)] = MakeField(this, IDC_MAX_EDIT);
    // These captions are fixed text and stand only until LocalizeTexts or a tare change replaces
    // them.
    m_pTareButton = MakeButton(this, IDC_TARE_BUTTON, QStringLiteral("Tara"));
    m_pMinResetButton = MakeButton(this, IDC_MIN_RESET, QStringLiteral("min Reset"));
    m_pMaxResetButton = MakeButton(this, IDC_MAX_RESET, QStringLiteral("max Reset"));

    // The value on top across the width; tare, minimum and maximum beside their buttons.
    auto* pLayout = new QGridLayout(this); // owned by the view
    pLayout->setContentsMargins(2, 2, 2, 2);
    pLayout->setSpacing(2);
    pLayout->addWidget(m_apEdit[field(EChannelField::Value)], 0, 0, 1, 2);
    pLayout->addWidget(m_apEdit[field(EChannelField::Tare)], 1, 0);
    pLayout->addWidget(m_pTareButton, 1, 1);
    pLayout->addWidget(m_apEdit[field(EChannelField::Minimum)], 2, 0);
    pLayout->addWidget(m_pMinResetButton, 2, 1);
    pLayout->addWidget(m_apEdit[field(EChannelField::Maximum)], 3, 0);
    pLayout->addWidget(m_pMaxResetButton, 3, 1);
    pLayout->setColumnStretch(0, 3);
    pLayout->setColumnStretch(1, 1);

    connect(m_pTareButton, &QPushButton::clicked, this, [this] { OnBnClickedTara(); });
    connect(m_pMinResetButton, &QPushButton::clicked, this, [this] { OnBnClickedMinReset(); });
    connect(m_pMaxResetButton, &QPushButton::clicked, this, [this] { OnBnClickedMaxReset(); });
}

// Deregisters so that the values never notify a destroyed view. The pointer is borrowed, so the
// values must outlive the view or be detached first with SetChannelValues(nullptr).
CAFormChannelX::~CAFormChannelX()
{
    if (m_pValues != nullptr)
        m_pValues->RemoveObserver(this);
}

// Leaves the old object before joining the new one, so passing the same object again does not
// register the view twice. Null detaches the view and clears the settings used for formatting; the
// field texts stay as they are.
void CAFormChannelX::SetChannelValues(CChannelValues* pValues)
{
    if (m_pValues != nullptr)
        m_pValues->RemoveObserver(this);
    m_pValues = pValues;
    SetChannelSettings(pValues != nullptr ? &pValues->Settings() : nullptr);
    if (pValues != nullptr)
        pValues->AddObserver(this);
}

void CAFormChannelX::OnInitialUpdate(IDisplayFrameHost* pHost)
{
    // Only the first call counts, even one with a null host: later calls neither register the view
    // nor change the stored host.
    if (m_bFirstUpdate == 0)
        return;
    // Stored before registering, so the host can already read FrameHost() during the call.
    m_pFrameHost = pHost;
    if (m_pFrameHost != nullptr)
        m_pFrameHost->RegisterChannelView(*this);
    m_bFirstUpdate = 0;
}

int64_t CAFormChannelX::Now() const
{
    // An empty function passed to SetClock falls back to the steady clock, since calling an empty
    // std::function throws.
    return m_clock ? m_clock() : SteadyMilliseconds();
}

bool CAFormChannelX::IsFieldUpdateAllowed(EChannelField eField) const
{
    const auto f = static_cast<std::size_t>(eField);
    // A field never written is always allowed, because its stored time of 0 is no real write time.
    // After a write at 1000 ms, 1099 is refused and 1100 is allowed.
    return !m_abWritten[f] || Now() - m_allLastWrite[f] >= kRefreshPeriodMs;
}

QLineEdit* CAFormChannelX::Field(EChannelField eField) const
{
    return m_apEdit[static_cast<std::size_t>(eField)];
}

void CAFormChannelX::ShowField(EChannelField eField, const QString& strText)
{
    const auto f = static_cast<std::size_t>(eField);
    m_abWritten[f] = true;
    m_allLastWrite[f] = Now();
    // The number is kept without formatting, so LocalizeTexts can build the shown text again in
    // another language.
    m_astrNumber[f] = strText;
    const QString strShown = GetDisplayText(strText);
    // Setting an unchanged text would still drop the user's selection and cursor position.
    if (m_apEdit[f]->text() != strShown)
        m_apEdit[f]->setText(strShown);
}

void CAFormChannelX::ShowActualValue(const QString& strText)
{
    ShowField(EChannelField::Value, strText);
}
void CAFormChannelX::ShowTareValue(const QString& strText)
{
    ShowField(EChannelField::Tare, strText);
}
void CAFormChannelX::ShowMinimum(const QString& strText)
{
    ShowField(EChannelField::Minimum, strText);
}
void CAFormChannelX::ShowMaximum(const QString& strText)
{
    ShowField(EChannelField::Maximum, strText);
}

QString CAFormChannelX::GetDisplayText(const QString& strNumber, std::optional<char> chLetter,
                                       EFormatMode eMode, SFormatDetails* pDetails) const
{
    int iChannel = m_iChannel;
    // With several active ports the format comes from the record of the sensor assigned to this
    // channel; with one port or none, the channel number itself is the record index.
    if (m_pValues != nullptr && m_pValues->CountActivePorts() > 1 && IsValidChannel(m_iChannel))
        iChannel = m_pValues->m_aiChannelSensor[static_cast<std::size_t>(m_iChannel)];
    return FormatValue(iChannel, strNumber, chLetter, eMode, pDetails);
}

void CAFormChannelX::OnChannelValuesChanged(const CChannelValues& rValues, const SChannelChange& sChange)
{
    if (!IsValidChannel(m_iChannel))
        return;
    for (int f = 0; f < kChannelFieldCount; ++f)
    {
        const auto eField = static_cast<EChannelField>(f);
        if (sChange.Has(m_iChannel, eField))
            ShowField(eField, rValues.FieldText(m_iChannel, eField));
    }
    // A tare the values ended (another sensor came) is offered again.
    if (sChange.Has(m_iChannel, EChannelField::Tare))
        ShowTareButtonText();
}

void CAFormChannelX::OnBnClickedTara()
{
    // The flag is flipped before TareChannel is called, so that call already sees the new state.
    // With m_bNoTare at 1, a press sets it to 0, shows IDS_TARE_ZERO and then calls TareChannel. A
    // flag other than 0 or 1 stays unchanged and the caption reads "init".
    if (m_pValues == nullptr || !IsValidChannel(m_iChannel))
        return;
    SChannelRecord& rRecord = m_pValues->Settings()[m_iChannel];
    QString strCaption = QStringLiteral("init");
    if (rRecord.m_bNoTare == 0)
    {
        rRecord.m_bNoTare = 1;
        strCaption = LoadLangString(IDS_TARE);
    }
    else if (rRecord.m_bNoTare == 1)
    {
        rRecord.m_bNoTare = 0;
        strCaption = LoadLangString(IDS_TARE_ZERO);
    }
    m_pTareButton->setText(strCaption);
    m_pValues->TareChannel(m_iChannel);
}

void CAFormChannelX::OnBnClickedMinReset()
{
    if (m_pValues != nullptr)
        m_pValues->ResetChannelMin(m_iChannel);
}

void CAFormChannelX::OnBnClickedMaxReset()
{
    if (m_pValues != nullptr)
        m_pValues->ResetChannelMax(m_iChannel);
}

void CAFormChannelX::SwitchTareOn()
{
    if (m_pValues == nullptr || !IsValidChannel(m_iChannel))
        return;
    // The button toggles, so it is pressed only when the flag is not 0; a second call in a row
    // therefore does not switch tare off again.
    if (m_pValues->Settings()[m_iChannel].m_bNoTare != 0)
        OnBnClickedTara();
}

void CAFormChannelX::ShowTareButtonText()
{
    if (m_pValues == nullptr || !IsValidChannel(m_iChannel))
        return;
    // Only reads the flag, unlike a button press. Values other than 0 and 1 leave the caption
    // alone.
    const uint8_t bNoTare = m_pValues->Settings()[m_iChannel].m_bNoTare;
    if (bNoTare == 0)
        m_pTareButton->setText(LoadLangString(IDS_TARE_ZERO));
    else if (bNoTare == 1)
        m_pTareButton->setText(LoadLangString(IDS_TARE));
}

void CAFormChannelX::LocalizeTexts()
{
    ShowTareButtonText();
    m_pMinResetButton->setText(LoadLangString(IDS_MIN_RESET));
    m_pMaxResetButton->setText(LoadLangString(IDS_MAX_RESET));
    // A language switch changes no value: every field keeps its number, minimum and maximum of a
    // finished run included, and only its decimal separator follows the language.
    for (int f = 0; f < kChannelFieldCount; ++f)
    {
        const auto uField = static_cast<std::size_t>(f);
        if (!m_abWritten[uField])
            continue;
        // Bypasses ShowField on purpose: the stored number and the time of the last write stay as
        // the last real value left them.
        const QString strShown = GetDisplayText(LocalizeDecimalSeparator(m_astrNumber[uField]));
        if (m_apEdit[uField]->text() != strShown)
            m_apEdit[uField]->setText(strShown);
    }
}

bool CAFormChannelX::event(QEvent* pEvent)
{
    // Alt in a docked view hands the keyboard to the main window, so its menu keys work.
    if (pEvent->type() == QEvent::ShortcutOverride || pEvent->type() == QEvent::KeyPress)
    {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (pKey->key() == Qt::Key_Alt && qobject_cast<QDockWidget*>(parentWidget()) != nullptr &&
            m_pFrameHost != nullptr)
        {
            // Emitted before the host takes the focus, because afterwards focusWidget() would no
            // longer name the widget the user came from. The event still goes on to QWidget.
            emit FocusToMainWindow(QApplication::focusWidget());
            m_pFrameHost->TakeKeyboardFocus();
        }
    }
    return QWidget::event(pEvent);
}

CAFormChannelX* CreateChannelView(int iChannel, QWidget* pParent)
{
    // Returns a new view owned by pParent, or by the caller if pParent is null. Check the result,
    // as an unknown index gives null.
    switch (iChannel)
    {
    case CHANNEL_A:
        return new CAFormChannelA(pParent);
    case CHANNEL_B:
        return new CAFormChannelB(pParent);
    case CHANNEL_C:
        return new CAFormChannelC(pParent);
    case CHANNEL_D:
        return new CAFormChannelD(pParent);
    case CHANNEL_P1:
        return new CAFormChannelP1(pParent);
    case CHANNEL_P2:
        return new CAFormChannelP2(pParent);
    default:
        return nullptr;
    }
}
