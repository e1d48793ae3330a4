/*
 * Builds the property page that edits one axis of a chart and carries its settings between three
 * places: the axis, the page's members and the controls. FillFromAxis copies the axis into the
 * members, and UpdateData(false) shows them. An edit runs OnChange, which reads the controls back
 * into the members and sets what is enabled, while OnApply reads them once more and writes the
 * axis. The two axis colours skip the members, and the fonts go to the axis as soon as they are
 * chosen. The free functions convert between stored values and what the page shows: day fractions
 * to a count and unit, number formats to decimals.
 */
#include "chart/AxisDlg.h"

#include "chart/ColorButton.h"
#include "chart/XGraph.h"
#include "chart/XGraphAxis.h"
#include "platform/OleDate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace
{
// The first number of each pair is a control id, the same one the constructor gives to MakeLabel
// and its siblings. A control that gets a new id there needs it here too.
constexpr SPageText kAxisTexts[] = {
    {-2, 5565},
    {IDC_PAGE_CANCEL, 5237},
    {IDC_PAGE_APPLY, 5142},
    {1015, 5560},
    {6002, 5567},
    {6001, 5566},
    {6009, 5568},
    {6039, 5569},
    {6058, 5570},
    {6014, 5571},
    {6015, 5572},
    {1016, 5136},
    {1022, 5573},
    {1017, 5574},
    {1023, 5575},
    {1018, 5576},
    {1024, 5577},
    {1019, 5578},
    {1025, 5579},
    {1020, 5580},
    {1021, 5581},
    {1026, 5582},
};

// The largest step count the page takes: 256 days in seconds.
constexpr int kMaxStepCount = 22118400;

// An index outside the list clears the selection instead of picking a wrong entry.
// UpdateData(true) then reads -1 back, which OnApply recognises: a grid style of 7 among five
// entries leaves the axis's own style alone.
void SetComboIndex(QComboBox* pCombo, int nIndex)
{
    pCombo->setCurrentIndex(nIndex >= 0 && nIndex < pCombo->count() ? nIndex : -1);
}

// The decimals a printf number format asks for: the whole number after its first '.'.
bool DecimalsOfFormat(const QString& strFormat, int& nDecimals)
{
    const qsizetype nDot = strFormat.indexOf(QLatin1Char('.'));
    // Without a dot nDecimals stays untouched. With a dot but no digit after it, as in "%5.f", the
    // result is 0.
    if (nDot < 0)
        return false;
    // The cap at 1000 is applied after each digit, so the intermediate value never exceeds 1000 *
    // 10 + 9 and a long run of digits cannot overflow the int.
    int nValue = 0;
    for (qsizetype i = nDot + 1; i < strFormat.size() && strFormat[i].isDigit(); ++i)
        nValue = std::min(nValue * 10 + strFormat[i].digitValue(), 1000);
    nDecimals = nValue;
    return true;
}

QDateTime DateTimeOf(const QDateEdit* pDate, const QTimeEdit* pTime)
{
    return QDateTime(pDate->date(), pTime->time());
}
} // namespace

// Expresses a step in days as a whole count of the coarsest unit that divides it and gives more
// than one. A step of 0.25 is 21600 s and becomes 6 hours; 1.5 is 129600 s and becomes 36 hours.
// Exactly one unit falls to the next finer one: 1.0 fails the 86401 test and becomes 24 hours.
STimeStep TimeStepOf(double fStepDays)
{
    // Most whole seconds have no exact binary form as a fraction of a day, so the product is
    // rounded before the remainder tests, which need whole numbers.
    const double fSeconds = std::round(fStepDays * 86400.0);
    STimeStep step;
    // Keeps the cast below defined: NaN, infinity and values too large for long long return the
    // default step. Up to 9.0e15 a double still holds every whole number exactly.
    if (!std::isfinite(fSeconds) || std::abs(fSeconds) > 9.0e15)
        return step;
    const auto t = static_cast<long long>(fSeconds);
    // The tests run from coarse to fine, since a multiple of a day is also a multiple of an hour
    // and a minute. Zero and negative steps pass none of them and end up as seconds.
    if (t >= 86401 && t % 86400 == 0)
        step = {ETimeStepUnit::Days, t / 86400};
    else if (t >= 3601 && t % 3600 == 0)
        step = {ETimeStepUnit::Hours, t / 3600};
    else if (t >= 61 && t % 60 == 0)
        step = {ETimeStepUnit::Minutes, t / 60};
    else
        step = {ETimeStepUnit::Seconds, t};
    return step;
}

// The way back from TimeStepOf: count times this value, divided by 86400, is the step in days.
// Seconds share the default branch with values outside the enumeration.
int TimeStepUnitSeconds(ETimeStepUnit eUnit)
{
    switch (eUnit)
    {
    case ETimeStepUnit::Minutes:
        return 60;
    case ETimeStepUnit::Hours:
        return 3600;
    case ETimeStepUnit::Days:
        return 86400;
    default:
        return 1;
    }
}

QString NumericAxisFormat(double fMin, double fMax, int nDecimals)
{
    // Zero is excluded, or each axis that starts at 0 would switch to exponents. A bound of
    // exactly 1000000 also stays in fixed notation.
    auto tiny = [](double f) { return f != 0.0 && std::abs(f) < 1e-06; };
    const bool bExponent =
        std::abs(fMin) > 1000000.0 || std::abs(fMax) > 1000000.0 || tiny(fMin) || tiny(fMax);
    // arg() fills the lowest numbered marker first, so the two calls use up %1 and %2 and the
    // leading %5 survives as the printf field width. Two decimals on a range from 0 to 100 give
    // "%5.2f", and up to 5000000 "%5.2e". A third arg() would replace the width.
    return QStringLiteral("%5.%1%2").arg(nDecimals).arg(bExponent ? QLatin1Char('e') : QLatin1Char('f'));
}

std::span<const SPageText> CAxisDlg::Texts()
{
    return kAxisTexts;
}

// Creates the controls under the ids by which the other methods fetch them, in a grid six columns
// wide. The texts are set last, when the labels and the button row exist.
CAxisDlg::CAxisDlg(QWidget* pParent) : CChartPropertyPage(IDD, pParent)
{
    auto* pGrid = new QGridLayout;
    int nRow = 0;
    pGrid->addWidget(MakeLabel(1015), nRow, 0);
    pGrid->addWidget(MakeEdit(IDC_TITLE), nRow, 1, 1, 3);
    QPushButton* pTitleFont = MakeButton(IDC_TITLE_FONT);
    pGrid->addWidget(pTitleFont, nRow, 4, 1, 2);

    ++nRow;
    pGrid->addWidget(MakeCheck(IDC_VISIBLE), nRow, 0);
    pGrid->addWidget(MakeCheck(IDC_AUTOSCALE), nRow, 1, 1, 2);
    pGrid->addWidget(MakeCheck(IDC_SHOW_MARKERS), nRow, 3);
    pGrid->addWidget(MakeCheck(IDC_GRID), nRow, 4);
    pGrid->addWidget(MakeCheck(IDC_TIME_AXIS), nRow, 5);

    ++nRow;
    pGrid->addWidget(MakeLabel(1020), nRow, 0);
    pGrid->addWidget(MakeEdit(IDC_MIN), nRow, 1);
    pGrid->addWidget(MakeLabel(1021), nRow, 2);
    pGrid->addWidget(MakeEdit(IDC_MAX), nRow, 3);
    pGrid->addWidget(MakeLabel(1026), nRow, 4);
    pGrid->addWidget(MakeEdit(IDC_STEP), nRow, 5);

    ++nRow;
    pGrid->addWidget(MakeLabel(1016), nRow, 0);
    QSpinBox* pDecimals = MakeSpin(IDC_DECIMALS, 0, 6);
    AddAlias(IDC_DECIMALS_SPIN, pDecimals);
    pGrid->addWidget(pDecimals, nRow, 1);
    pGrid->addWidget(MakeLabel(1024), nRow, 2);
    QComboBox* pPlacement = MakeCombo(IDC_PLACEMENT);
    // The position in the list is the stored value: OnApply casts index 0 or 1 straight to
    // EAxisPlacement, so the order must follow that enumeration.
    pPlacement->addItems({QStringLiteral("Left"), QStringLiteral("Right")});
    pGrid->addWidget(pPlacement, nRow, 3);
    QPushButton* pScaleFont = MakeButton(IDC_SCALE_FONT);
    pGrid->addWidget(pScaleFont, nRow, 4, 1, 2);

    ++nRow;
    pGrid->addWidget(MakeLabel(1022), nRow, 0);
    QSpinBox* pArrow = MakeSpin(IDC_ARROW_SIZE, 1, 10);
    AddAlias(IDC_ARROW_SIZE_SPIN, pArrow);
    pGrid->addWidget(pArrow, nRow, 1);
    pGrid->addWidget(MakeLabel(1017), nRow, 2);
    QSpinBox* pTick = MakeSpin(IDC_TICK_SIZE, 1, 10);
    AddAlias(IDC_TICK_SIZE_SPIN, pTick);
    pGrid->addWidget(pTick, nRow, 3);
    pGrid->addWidget(MakeLabel(1023), nRow, 4);
    QSpinBox* pMarker = MakeSpin(IDC_MARKER_SIZE, 1, 20);
    AddAlias(IDC_MARKER_SIZE_SPIN, pMarker);
    pGrid->addWidget(pMarker, nRow, 5);

    ++nRow;
    pGrid->addWidget(MakeLabel(1018), nRow, 0);
    QComboBox* pGridStyle = MakeCombo(IDC_GRID_STYLE);
    pGridStyle->setIconSize(QSize(16, 16));
    // The loop index is both the pen style drawn and the value OnApply casts to EPenStyle. Its
    // check for 0 to 4 must change along with this count.
    for (int nStyle = 0; nStyle < 5; ++nStyle)
        pGridStyle->addItem(PenStyleIcon(nStyle, 16), QString());
    pGrid->addWidget(pGridStyle, nRow, 1);
    pGrid->addWidget(MakeLabel(1019), nRow, 2);
    pGrid->addWidget(MakeColour(IDC_AXIS_COLOUR), nRow, 3);
    pGrid->addWidget(MakeLabel(1025), nRow, 4);
    pGrid->addWidget(MakeColour(IDC_GRID_COLOUR), nRow, 5);

    // The time axis: first and last date of the range, the step as a count of a unit, the format.
    ++nRow;
    pGrid->addWidget(MakeDate(IDC_START_DATE), nRow, 0, 1, 2);
    pGrid->addWidget(MakeTime(IDC_START_TIME), nRow, 2);
    pGrid->addWidget(MakeDate(IDC_END_DATE), nRow, 3, 1, 2);
    pGrid->addWidget(MakeTime(IDC_END_TIME), nRow, 5);
    ++nRow;
    pGrid->addWidget(MakeSpin(IDC_STEP_COUNT, 1, kMaxStepCount), nRow, 0, 1, 2);
    QComboBox* pUnit = MakeCombo(IDC_TIME_UNIT);
    // The order must match ETimeStepUnit, because FillFromAxis and OnApply cast between the unit
    // and the index.
    pUnit->addItems({QStringLiteral("Seconds"), QStringLiteral("Minutes"), QStringLiteral("Hours"),
                     QStringLiteral("Days")});
    pGrid->addWidget(pUnit, nRow, 2);
    pGrid->addWidget(MakeEdit(IDC_DATE_FORMAT), nRow, 3, 1, 3);

    connect(pTitleFont, &QPushButton::clicked, this, [this] { OnTitleFont(); });
    connect(pScaleFont, &QPushButton::clicked, this, [this] { OnScaleFont(); });

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pGrid);
    pLayout->addStretch(1);
    pLayout->addWidget(MakeButtonRow());
    SetTemplateTexts(kAxisTexts);
}

// Only remembers which axis is meant; the controls keep their contents until FillFromAxis runs.
void CAxisDlg::SetAxis(EAxisKind eKind, int nIndex)
{
    m_eAxisKind = eKind;
    m_nAxis = nIndex;
}

// Looks the axis up anew on each call instead of keeping a pointer. The result is null without a
// graph, so callers test it.
CXGraphAxis* CAxisDlg::Axis() const
{
    return m_pGraph ? m_pGraph->GetAxis(m_eAxisKind, m_nAxis) : nullptr;
}

// Without an axis, members and controls stay as they are.
void CAxisDlg::FillFromAxis()
{
    CXGraphAxis* pAxis = Axis();
    if (!pAxis)
        return;
    m_strTitle = pAxis->GetLabel();
    pAxis->GetCurrentRange(m_fMin, m_fMax, m_fStep);
    m_bAutoScale = pAxis->m_bAutoStep;
    m_bTimeAxis = pAxis->m_bDateTime;
    m_bGrid = pAxis->m_bShowGrid;
    m_bVisible = pAxis->m_bVisible;
    // The colours have no member: they go straight into the buttons here, and OnApply reads them
    // from there.
    static_cast<CColorButton*>(GetDlgItem(IDC_AXIS_COLOUR))->SetColor(pAxis->m_crColor);
    static_cast<CColorButton*>(GetDlgItem(IDC_GRID_COLOUR))->SetColor(pAxis->m_crGridColor);
    m_bShowMarkers = pAxis->m_bShowSerieMarkers;
    m_nPlacement = static_cast<int>(pAxis->m_ePlacement);
    m_nArrowSize = pAxis->m_nArrowSize;
    m_nTickSize = pAxis->m_nTickSize;
    m_nMarkerSize = pAxis->m_nSerieMarkerSize;
    m_nGridStyle = static_cast<int>(pAxis->m_eGridStyle);
    m_nStepCount = 1;
    if (m_bTimeAxis)
    {
        m_strDateFormat = pAxis->m_strDisplayFormat;
        // The title edit and this one hold a single line, so a line break is shown as the two
        // characters \n. OnApply turns them back.
        m_strDateFormat.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        // A time format carries no decimals to read; one decimal is what a numeric format starts
        // from if the user switches the time axis off.
        m_nDecimals = 1;
        const STimeStep step = TimeStepOf(m_fStep);
        m_nTimeUnit = static_cast<int>(step.eUnit);
        // Clamped while still a long long, as the count can exceed an int. A zero or negative step
        // shows as 1, the least the spin box is made for.
        m_nStepCount = static_cast<int>(std::clamp<long long>(step.nCount, 1, kMaxStepCount));
        const QDateTime start = COleDate::ToDateTime(m_fMin);
        const QDateTime end = COleDate::ToDateTime(m_fMax);
        m_Start = start.isValid() ? start : QDateTime::currentDateTime();
        m_End = end.isValid() ? end : QDateTime::currentDateTime();
    }
    else
    {
        m_Start = QDateTime::currentDateTime();
        m_End = m_Start;
        DecimalsOfFormat(pAxis->m_strDisplayFormat, m_nDecimals);
    }
    // The members go into the controls first; the enabling rules then work from those same
    // members.
    UpdateData(false);
    ApplyEnablingRules();
}

// With true, copies the controls into the members; with false, the members into the controls. The
// static casts rely on the constructor having made each id with exactly this widget type.
void CAxisDlg::UpdateData(bool bSaveAndValidate)
{
    auto check = [this](int nId) { return static_cast<QCheckBox*>(GetDlgItem(nId)); };
    auto spin = [this](int nId) { return static_cast<QSpinBox*>(GetDlgItem(nId)); };
    auto combo = [this](int nId) { return static_cast<QComboBox*>(GetDlgItem(nId)); };
    auto edit = [this](int nId) { return static_cast<QLineEdit*>(GetDlgItem(nId)); };
    auto* pStartDate = static_cast<QDateEdit*>(GetDlgItem(IDC_START_DATE));
    auto* pStartTime = static_cast<QTimeEdit*>(GetDlgItem(IDC_START_TIME));
    auto* pEndDate = static_cast<QDateEdit*>(GetDlgItem(IDC_END_DATE));
    auto* pEndTime = static_cast<QTimeEdit*>(GetDlgItem(IDC_END_TIME));
    if (bSaveAndValidate)
    {
        m_strTitle = edit(IDC_TITLE)->text();
        m_bAutoScale = check(IDC_AUTOSCALE)->isChecked();
        // A text that is no number keeps the value the field had.
        ParseDoubleField(edit(IDC_MIN)->text(), m_fMin);
        ParseDoubleField(edit(IDC_MAX)->text(), m_fMax);
        ParseDoubleField(edit(IDC_STEP)->text(), m_fStep);
        m_bGrid = check(IDC_GRID)->isChecked();
        m_bTimeAxis = check(IDC_TIME_AXIS)->isChecked();
        m_bVisible = check(IDC_VISIBLE)->isChecked();
        m_nDecimals = spin(IDC_DECIMALS)->value();
        m_nArrowSize = spin(IDC_ARROW_SIZE)->value();
        m_nTickSize = spin(IDC_TICK_SIZE)->value();
        m_nMarkerSize = spin(IDC_MARKER_SIZE)->value();
        m_End = DateTimeOf(pEndDate, pEndTime);
        m_Start = DateTimeOf(pStartDate, pStartTime);
        m_strDateFormat = edit(IDC_DATE_FORMAT)->text();
        m_bShowMarkers = check(IDC_SHOW_MARKERS)->isChecked();
        m_nPlacement = combo(IDC_PLACEMENT)->currentIndex();
        m_nGridStyle = combo(IDC_GRID_STYLE)->currentIndex();
        m_nTimeUnit = combo(IDC_TIME_UNIT)->currentIndex();
        m_nStepCount = spin(IDC_STEP_COUNT)->value();
        return;
    }
    // Held until the fill is done. The setters below emit Qt change signals, and an OnChange in
    // between would read controls not yet filled back over the members.
    const CFillGuard guard(*this);
    edit(IDC_TITLE)->setText(m_strTitle);
    check(IDC_AUTOSCALE)->setChecked(m_bAutoScale);
    edit(IDC_MIN)->setText(FormatDoubleField(m_fMin));
    edit(IDC_MAX)->setText(FormatDoubleField(m_fMax));
    edit(IDC_STEP)->setText(FormatDoubleField(m_fStep));
    check(IDC_GRID)->setChecked(m_bGrid);
    check(IDC_TIME_AXIS)->setChecked(m_bTimeAxis);
    check(IDC_VISIBLE)->setChecked(m_bVisible);
    spin(IDC_DECIMALS)->setValue(m_nDecimals);
    spin(IDC_ARROW_SIZE)->setValue(m_nArrowSize);
    spin(IDC_TICK_SIZE)->setValue(m_nTickSize);
    spin(IDC_MARKER_SIZE)->setValue(m_nMarkerSize);
    pEndDate->setDate(m_End.date());
    pEndTime->setTime(m_End.time());
    pStartDate->setDate(m_Start.date());
    pStartTime->setTime(m_Start.time());
    edit(IDC_DATE_FORMAT)->setText(m_strDateFormat);
    check(IDC_SHOW_MARKERS)->setChecked(m_bShowMarkers);
    SetComboIndex(combo(IDC_PLACEMENT), m_nPlacement);
    SetComboIndex(combo(IDC_GRID_STYLE), m_nGridStyle);
    SetComboIndex(combo(IDC_TIME_UNIT), m_nTimeUnit);
    spin(IDC_STEP_COUNT)->setValue(m_nStepCount);
}

// Works from the members, not the controls, so they must be current. Autoscale disables the range
// fields of both kinds of axis; decimals and placement are for numeric axes, the date format for
// time axes.
void CAxisDlg::ApplyEnablingRules()
{
    const bool bFixedNumeric = !m_bAutoScale && !m_bTimeAxis;
    const bool bFixedTime = m_bTimeAxis && !m_bAutoScale;
    for (int nId : {IDC_MIN, IDC_MAX, IDC_STEP})
        SetItemEnabled(nId, bFixedNumeric);
    for (int nId :
         {IDC_START_DATE, IDC_START_TIME, IDC_END_DATE, IDC_END_TIME, IDC_STEP_COUNT, IDC_TIME_UNIT})
        SetItemEnabled(nId, bFixedTime);
    for (int nId : {IDC_DECIMALS, IDC_PLACEMENT})
        SetItemEnabled(nId, !m_bTimeAxis);
    SetItemEnabled(IDC_DATE_FORMAT, m_bTimeAxis);
}

void CAxisDlg::OnChange()
{
    // Changes that arrive while the page is not shown are not user edits: they neither reach the
    // members nor enable Apply.
    if (!isVisible())
        return;
    UpdateData(true);
    ApplyEnablingRules();
    EnableApply(true);
}

// The chosen font goes to the axis at once, without waiting for Apply; cancelling the choice
// changes nothing.
void CAxisDlg::OnTitleFont()
{
    SLogFont font;
    if (!ChooseFont(this, font))
        return;
    if (CXGraphAxis* pAxis = Axis())
        pAxis->SetTitleFont(font);
    OnChange();
}

void CAxisDlg::OnScaleFont()
{
    SLogFont font;
    if (!ChooseFont(this, font))
        return;
    if (CXGraphAxis* pAxis = Axis())
        pAxis->SetScaleFont(font);
    OnChange();
}

void CAxisDlg::OnApply()
{
    UpdateData(true);
    CXGraphAxis* pAxis = Axis();
    if (pAxis)
    {
        // The index is -1 when nothing is selected; the axis then keeps its style.
        if (m_nGridStyle >= 0 && m_nGridStyle <= 4)
            pAxis->m_eGridStyle = static_cast<EPenStyle>(m_nGridStyle);
        pAxis->SetLabel(m_strTitle);
        pAxis->m_bAutoStep = m_bAutoScale;
        pAxis->m_bVisible = m_bVisible;
        // Under autoscale the range fields are disabled, and the axis keeps the range it has.
        if (!m_bAutoScale)
        {
            if (m_bTimeAxis)
            {
                const double fStart = COleDate::FromDateTime(m_Start);
                const double fEnd = COleDate::FromDateTime(m_End);
                const ETimeStepUnit eUnit = m_nTimeUnit >= 0 && m_nTimeUnit <= 3
                                                ? static_cast<ETimeStepUnit>(m_nTimeUnit)
                                                : ETimeStepUnit::Seconds;
                // The step goes back to days: 6 with Hours gives 6 * 3600 / 86400 = 0.25. The
                // count is made a double first, because the largest count times 86400 would
                // overflow an int.
                pAxis->SetCurrentRange(
                    fStart, fEnd, static_cast<double>(m_nStepCount) * TimeStepUnitSeconds(eUnit) / 86400.0);
            }
            else
            {
                pAxis->SetCurrentRange(m_fMin, m_fMax, m_fStep);
            }
        }
        pAxis->m_bShowGrid = m_bGrid;
        // Only the two entries of the list are placements; without a choice the axis keeps its own.
        if (m_nPlacement == 0 || m_nPlacement == 1)
            pAxis->m_ePlacement = static_cast<EAxisPlacement>(m_nPlacement);
        if (m_bTimeAxis)
        {
            QString strFormat = m_strDateFormat;
            strFormat.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
            pAxis->m_strDisplayFormat = strFormat;
        }
        else
        {
            double fMin = 0.0;
            double fMax = 0.0;
            double fStep = 0.0;
            // Read back after the range was set above, so that fixed or exponent notation follows
            // the range the axis really has, also under autoscale, where the page's own numbers
            // were not applied.
            pAxis->GetCurrentRange(fMin, fMax, fStep);
            pAxis->m_strDisplayFormat = NumericAxisFormat(fMin, fMax, m_nDecimals);
        }
        pAxis->m_crColor = static_cast<CColorButton*>(GetDlgItem(IDC_AXIS_COLOUR))->GetColor();
        pAxis->m_crGridColor = static_cast<CColorButton*>(GetDlgItem(IDC_GRID_COLOUR))->GetColor();
        pAxis->m_nArrowSize = m_nArrowSize;
        pAxis->m_nTickSize = m_nTickSize;
        pAxis->m_nSerieMarkerSize = m_nMarkerSize;
        pAxis->m_bDateTime = m_bTimeAxis;
        pAxis->m_bShowSerieMarkers = m_bShowMarkers;
    }
    InvalidateGraph();
    EnableApply(false);
}
