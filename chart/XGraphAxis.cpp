/*
 * Scales one chart axis: it holds a full and a current value range, picks a tick step whose labels
 * fit, converts between values and pixels, and writes the numbers or dates at the ticks. SetRange
 * and SetCurrentRange both go through ApplyRange; ComputeNiceStep measures labels on a drawing
 * context and may widen the current range to whole steps, decades or time steps. Step and label
 * text depend on each other, because tick text takes its decimals from m_fStep, so the sizing code
 * stores a trial step before it measures. The plot rectangle, the series and the decimal separator
 * come from m_pGraph, which may be null.
 */
#include "chart/XGraphAxis.h"

#include "chart/DrawingObjects.h"
#include "chart/IXGraph.h"
#include "platform/OleDate.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <string_view>

// Steps of a date axis in seconds, in rising order. ComputeNiceTimeStep compares each pair of
// neighbours, so the leading 0 is the lower bound of the first interval and the closing -1 ends
// the scan; a new step has to keep the order and stay between the two.
const std::int64_t TimeStepTable[36] = {
    0,       1,        2,        5,        10,        15,        20,        30,         60,
    120,     300,      600,      900,      1800,      3600,      7200,      14400,      28800,
    36000,   43200,    86400,    172800,   345600,    604800,    1209600,   2419200,    4838400,
    7257600, 15724800, 31449600, 62899200, 157248000, 314496000, 628992000, 1572480000, -1,
};

namespace
{

constexpr double kSecondsPerDay = 86400.0;

SLogFont DefaultFont(int nHeight, int nWeight)
{
    SLogFont font;
    font.nHeight = nHeight;
    font.nWeight = nWeight;
    return font;
}

// Integer division that rounds towards minus infinity, where the built-in one rounds towards zero:
// for -7 / 2 the quotient is -3 with a remainder, the signs differ, and the result becomes -4. b
// must not be 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// A printf conversion found in a display format.
struct SConversion
{
    size_t nStart = 0;
    size_t nEnd = 0; // one past the conversion character
    char cConversion = 0;
    // Set for a '*' and also for an overlong width or precision. A '*' would make printf read an
    // extra argument that is not passed, so formats with this flag are not handed to PrintF.
    bool bStar = false;
};

// Walks the format once and records each conversion as a half-open range. "%5.2f" gives start 0,
// end 5 and 'f'; "%%" is literal text and gives nothing. Callers replace the format unless exactly
// one usable conversion comes back, because PrintF passes exactly one value.
std::vector<SConversion> FindConversions(const std::string& strFormat)
{
    std::vector<SConversion> conversions;
    for (size_t i = 0; i < strFormat.size(); ++i)
    {
        if (strFormat[i] != '%')
            continue;
        if (i + 1 < strFormat.size() && strFormat[i + 1] == '%')
        {
            ++i;
            continue;
        }
        SConversion conversion;
        conversion.nStart = i;
        size_t j = i + 1;
        while (j < strFormat.size() &&
               std::string_view("-+ #0'").find(strFormat[j]) != std::string_view::npos)
            ++j;
        // Consumes a run of digits and stars at j and returns its length. It moves the shared j
        // and may set bStar, so the calls must follow the order of a printf specification: width,
        // then '.', then precision.
        auto digits = [&]
        {
            size_t nCount = 0;
            while (j < strFormat.size() &&
                   (std::isdigit(static_cast<unsigned char>(strFormat[j])) || strFormat[j] == '*'))
            {
                conversion.bStar = conversion.bStar || strFormat[j] == '*';
                ++j;
                ++nCount;
            }
            return nCount;
        };
        // A width or precision of more than three digits asks for a text nobody can read.
        if (digits() > 3)
            conversion.bStar = true;
        if (j < strFormat.size() && strFormat[j] == '.')
        {
            ++j;
            if (digits() > 3)
                conversion.bStar = true;
        }
        while (j < strFormat.size() &&
               std::string_view("hlLqjzt").find(strFormat[j]) != std::string_view::npos)
            ++j;
        conversion.cConversion = j < strFormat.size() ? strFormat[j] : 0;
        // A format that breaks off inside a conversion leaves j at its end. The conversion
        // character is then 0, which matches no supported kind, and the end is held within the
        // string.
        conversion.nEnd = std::min(j + 1, strFormat.size());
        conversions.push_back(conversion);
        // The loop's own increment then lands on the first character after the conversion.
        i = conversion.nEnd - 1;
    }
    return conversions;
}

// Prints in two passes, first for the length and then into a buffer of that size plus the
// terminating null. The format must hold exactly one conversion and it must fit T, which
// FormatAxisNumber ensures before calling; an error or an empty result gives an empty string.
template <typename T> std::string PrintF(const std::string& strFormat, T value)
{
    const int nLength = std::snprintf(nullptr, 0, strFormat.c_str(), value);
    if (nLength <= 0)
        return {};
    std::string str(static_cast<size_t>(nLength) + 1, '\0');
    std::snprintf(str.data(), str.size(), strFormat.c_str(), value);
    str.resize(static_cast<size_t>(nLength));
    return str;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Date-times

double ChartTime::ToContinuousDays(double fDate)
{
    // In an OLE date the fraction counts forward from midnight even when the day is negative, so
    // such values do not rise evenly with time. -1.25 is day -1 at 06:00 and becomes -1 + 0.25 =
    // -0.75, on which differences and sums are right.
    const double fWhole = std::trunc(fDate);
    return fWhole + std::fabs(fDate - fWhole);
}

// The inverse of ToContinuousDays: -0.75 has the floor -1 and the fraction 0.25, which gives back
// -1.25. From zero up both forms are the same.
double ChartTime::FromContinuousDays(double fDays)
{
    if (fDays >= 0.0)
        return fDays;
    const double fWhole = std::floor(fDays);
    const double fFraction = fDays - fWhole;
    return fWhole - fFraction;
}

std::int64_t ChartTime::SecondsBetween(double fFrom, double fTo)
{
    const double fDiff = ToContinuousDays(fTo) - ToContinuousDays(fFrom);
    if (!std::isfinite(fDiff))
        return 0;
    // Half a second is added in the direction of the difference before truncating, so the result
    // is the nearest whole second: 1.6 s becomes 2.1 and then 2, and -1.6 s becomes -2.
    const double fHalf = (fDiff < 0.0 ? -0.5 : 0.5) / kSecondsPerDay;
    const double fSeconds = std::trunc((fDiff + fHalf) * kSecondsPerDay);
    // Converting a double beyond the range of a 64-bit integer is undefined, so the value is held
    // just inside it.
    constexpr double kLimit = 9.0e18;
    return static_cast<std::int64_t>(std::clamp(fSeconds, -kLimit, kLimit));
}

QString ChartTime::FormatDateTime(const QString& strFormat, double fDate)
{
    const QDateTime dateTime = COleDate::ToDateTime(fDate);
    if (!dateTime.isValid())
        return QStringLiteral("Invalid DateTime");
    std::tm tmValue{};
    tmValue.tm_year = dateTime.date().year() - 1900;
    tmValue.tm_mon = dateTime.date().month() - 1;
    tmValue.tm_mday = dateTime.date().day();
    tmValue.tm_hour = dateTime.time().hour();
    tmValue.tm_min = dateTime.time().minute();
    tmValue.tm_sec = dateTime.time().second();
    // Qt numbers the weekdays from Monday 1 to Sunday 7, while tm counts from Sunday 0; the
    // remainder maps 7 to 0 and leaves the others.
    tmValue.tm_wday = dateTime.date().dayOfWeek() % 7;
    tmValue.tm_yday = dateTime.date().dayOfYear() - 1;
    tmValue.tm_isdst = -1;
    const std::string strFmt = strFormat.toStdString();
    // An empty format can only give an empty text, which the loop below would take for a buffer
    // that is too small and retry at each size up to the limit.
    if (strFmt.empty())
        return {};
    // strftime reports 0 both for a text that does not fit and for an empty text, so the buffer
    // grows until the text fits or a size no label could need is reached.
    for (size_t nSize = 128; nSize <= (1u << 20); nSize *= 2)
    {
        std::string str(nSize, '\0');
        const size_t nLength = std::strftime(str.data(), nSize, strFmt.c_str(), &tmValue);
        if (nLength > 0)
            return QString::fromStdString(str.substr(0, nLength));
    }
    return {};
}

// Finds the fewest decimals that write the step exactly: 0.25 scales to 0.25, 2.5 and then 25, so
// it needs 2. A step of 0.0333... is never whole; its logarithm gives 2 + 1 = 3 decimals, enough
// for 0.033. A step that is zero, negative or not finite gives 0, and the result stays within 0 to
// 6.
int StepDecimals(double fStep)
{
    constexpr int kMaxDecimals = 6;
    if (!std::isfinite(fStep) || fStep <= 0.0)
        return 0;
    for (int nDecimals = 0; nDecimals < kMaxDecimals; ++nDecimals)
    {
        const double fScaled = fStep * std::pow(10.0, nDecimals);
        // The scaled step must round to at least 1. Otherwise a tiny step such as 1e-7 would lie
        // within the tolerance of zero and pass as a whole number without decimals.
        if (std::round(fScaled) >= 1.0 && std::fabs(fScaled - std::round(fScaled)) <= 1e-6)
            return nDecimals;
    }
    // A step that is no short decimal (a panned or scrolled axis divides its span by the room of
    // its labels): two significant digits of it tell neighbouring ticks apart.
    const int nSignificant = static_cast<int>(std::ceil(-std::log10(fStep))) + 1;
    return std::clamp(nSignificant, 0, kMaxDecimals);
}

// Returns the smallest 1, 2 or 5 times a power of ten at or above the step. The loops bring the
// mantissa w into 1 to 10 and keep the exponent in e: 30 gives w = 3 and e = 1, w goes up to 5,
// and the result is 50; 0.03 gives 0.05 in the same way.
double RoundStepUp(double fStep)
{
    // Zero or infinity would never leave the scaling loops below. Such a step comes back
    // unchanged, so callers have to test the result before they use it.
    if (!std::isfinite(fStep) || fStep <= 0.0)
        return fStep;
    double w = fStep;
    int e = 0;
    if (w >= 1.0)
    {
        int nCount = 0;
        while (w >= 1.0)
        {
            w *= 0.1;
            ++nCount;
        }
        e = nCount - 1;
        w *= 10.0;
    }
    else
    {
        while (w < 1.0)
        {
            w *= 10.0;
            --e;
        }
    }
    // Repeated scaling by tenths leaves a few units in the last place; a mantissa that is a whole
    // 1, 2 or 5 up to them is taken as that number.
    constexpr double kSlack = 1e-9;
    if (w <= 1.0 + kSlack)
        w = 1.0;
    else if (w <= 2.0 + kSlack)
        w = 2.0;
    else if (w <= 5.0 + kSlack)
        w = 5.0;
    else
        w = 10.0;
    return std::pow(10.0, e) * w;
}

bool IsRoundStep(double fStep)
{
    if (!std::isfinite(fStep) || fStep <= 0.0)
        return false;
    const double fRound = RoundStepUp(fStep);
    return std::fabs(fRound - fStep) <= 1e-9 * fStep;
}

namespace
{

// The format with the precision of its single fixed-point conversion replaced; bRaiseOnly keeps a
// precision that is already larger. Other formats come back as they are.
QString WithFixedPrecision(const QString& strFormat, int nDecimals, bool bRaiseOnly)
{
    const std::string strFmt = strFormat.toStdString();
    const std::vector<SConversion> conversions = FindConversions(strFmt);
    if (conversions.size() != 1 || conversions[0].bStar ||
        (conversions[0].cConversion != 'f' && conversions[0].cConversion != 'F'))
        return strFormat;
    // The precision is the digits after the conversion's '.', none meaning 6 and a bare '.' 0.
    const SConversion& c = conversions[0];
    const std::string strSpec = strFmt.substr(c.nStart, c.nEnd - c.nStart);
    const size_t nDot = strSpec.find('.');
    int nPrecision = 6;
    size_t nDigitsEnd = nDot;
    if (nDot != std::string::npos)
    {
        nDigitsEnd = nDot + 1;
        while (nDigitsEnd < strSpec.size() && std::isdigit(static_cast<unsigned char>(strSpec[nDigitsEnd])))
            ++nDigitsEnd;
        nPrecision = nDigitsEnd > nDot + 1 ? std::atoi(strSpec.c_str() + nDot + 1) : 0;
    }
    if (nDecimals == nPrecision || (bRaiseOnly && nDecimals < nPrecision))
        return strFormat;
    // Only the digits after the '.' are exchanged, so flags and width stay: "%8.1f" with three
    // decimals becomes "%8.3f", and the text around the conversion is kept.
    std::string strNewSpec = strSpec;
    std::string strPrecision(1, '.');
    strPrecision += std::to_string(nDecimals);
    if (nDot == std::string::npos)
        strNewSpec.insert(strNewSpec.size() - 1, strPrecision);
    else
        strNewSpec.replace(nDot, nDigitsEnd - nDot, strPrecision);
    std::string strNew = strFmt;
    strNew.replace(c.nStart, c.nEnd - c.nStart, strNewSpec);
    return QString::fromStdString(strNew);
}

// A small negative value rounded to zero, or a zero with the sign of a negative factor (-0.0):
// its sign says nothing the reader could use.
QString WithoutNegativeZero(QString strText, double fValue)
{
    const qsizetype nMinus = strText.indexOf(QLatin1Char('-'));
    // signbit also sees the sign of -0.0, which a comparison with zero would miss, and it leaves
    // alone a minus that belongs to the format's own text when the value is positive. "-0.00"
    // loses its sign, while "-0.05" has a digit other than zero and keeps it.
    if (nMinus >= 0 && std::signbit(fValue))
    {
        bool bAllZero = true;
        for (const QChar ch : strText)
            if (ch.isDigit() && ch != QLatin1Char('0'))
                bAllZero = false;
        if (bAllZero)
            strText.remove(nMinus, 1);
    }
    return strText;
}

} // namespace

// Writes a tick with exactly the decimals its step needs, fewer than the format asks for if need
// be: "%8.3f" with step 0.5 and value 2 is printed as "%8.1f" and trimmed to "2.0". Without a
// positive step, as callers pass for logarithmic axes, the format keeps its own precision.
QString FormatTickNumber(const QString& strFormat, double fStep, double fValue)
{
    if (!std::isfinite(fStep) || fStep <= 0.0)
        return FormatAxisNumberForStep(strFormat, fStep, fValue);
    const QString strUsed = WithFixedPrecision(strFormat, StepDecimals(fStep), false);
    // A width meant for the channel's own decimals would pad the shorter label with blanks.
    return WithoutNegativeZero(FormatAxisNumber(strUsed, fValue), fValue).trimmed();
}

// Only raises the precision, unlike FormatTickNumber: "%5.1f" with step 0.25 prints two decimals,
// while "%5.3f" stays at three. The padding from the format's width is kept.
QString FormatAxisNumberForStep(const QString& strFormat, double fStep, double fValue)
{
    const QString strUsed = WithFixedPrecision(strFormat, StepDecimals(fStep), true);
    return WithoutNegativeZero(FormatAxisNumber(strUsed, fValue), fValue);
}

// Prints the value with a format that may come from outside. Only a single floating or signed
// integer conversion is used; no conversion, several, a '*' or another kind falls back to "%5.3f",
// since a mismatch between format and argument is undefined behaviour in printf.
QString FormatAxisNumber(const QString& strFormat, double fValue)
{
    const std::string strFmt = strFormat.toStdString();
    const std::vector<SConversion> conversions = FindConversions(strFmt);
    if (conversions.size() == 1 && !conversions[0].bStar)
    {
        const SConversion& conversion = conversions[0];
        const std::string_view floating("eEfFgGaA");
        if (floating.find(conversion.cConversion) != std::string_view::npos)
        {
            // Length modifiers are dropped: the value is a double whatever the format says.
            std::string strClean = strFmt;
            std::string strSpec = strFmt.substr(conversion.nStart, conversion.nEnd - conversion.nStart);
            strSpec.erase(
                std::remove_if(strSpec.begin(), strSpec.end(),
                               [](char c)
                               { return std::string_view("hlLqjzt").find(c) != std::string_view::npos; }),
                strSpec.end());
            strClean.replace(conversion.nStart, conversion.nEnd - conversion.nStart, strSpec);
            return QString::fromStdString(PrintF(strClean, fValue));
        }
        if (conversion.cConversion == 'd' || conversion.cConversion == 'i')
        {
            // The conversion is rebuilt to take a long long: its last character and any length
            // modifiers go and "lld" is appended, so "%5d" becomes "%5lld" and matches the type
            // passed below.
            std::string strSpec = strFmt.substr(conversion.nStart, conversion.nEnd - conversion.nStart - 1);
            strSpec.erase(
                std::remove_if(strSpec.begin(), strSpec.end(),
                               [](char c)
                               { return std::string_view("hlLqjzt").find(c) != std::string_view::npos; }),
                strSpec.end());
            strSpec += "lld";
            std::string strClean = strFmt;
            strClean.replace(conversion.nStart, conversion.nEnd - conversion.nStart, strSpec);
            constexpr double kLimit = 9.0e18;
            // The fraction is cut off, not rounded. A NaN or infinity prints as 0, and the clamp
            // keeps the conversion to an integer defined.
            const long long nValue =
                std::isfinite(fValue)
                    ? static_cast<long long>(std::clamp(std::trunc(fValue), -kLimit, kLimit))
                    : 0;
            return QString::fromStdString(PrintF(strClean, nValue));
        }
    }
    return QString::fromStdString(PrintF(std::string("%5.3f"), fValue));
}

// Distance from p to the endless line through a and b, not to the segment between them: for a
// (0,0), b (10,0) and p (20,3) the foot lies at t = 2, beyond b, and the result is 3. The two
// points must differ, because their squared distance is the divisor.
double PointToLineDistance(const QPoint& a, const QPoint& b, const QPoint& p)
{
    const double dx = static_cast<double>(b.x()) - a.x();
    const double dy = static_cast<double>(b.y()) - a.y();
    const double px = static_cast<double>(p.x()) - a.x();
    const double py = static_cast<double>(p.y()) - a.y();
    const double t = (px * dx + py * dy) / (dx * dx + dy * dy);
    const double ex = px - t * dx;
    const double ey = py - t * dy;
    return std::sqrt(ex * ex + ey * ey);
}

// ---------------------------------------------------------------------------------------------
// Construction

CXGraphAxis::CXGraphAxis() : m_ScaleFont(DefaultFont(13, 400)), m_TitleFont(DefaultFont(14, 700))
{
    m_crColor = 0;
    m_bVisible = true;
}

CXGraphAxis::CXGraphAxis(const CXGraphAxis& other) : CXGraphObject()
{
    CopyFrom(other);
}

CXGraphAxis& CXGraphAxis::operator=(const CXGraphAxis& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

CXGraphAxis::~CXGraphAxis() = default;

// Serves both the copy constructor and the assignment. The list is kept by hand, so a new member
// that should travel with an axis has to be added here. The chart pointer is copied as it is, and
// both axes then refer to the same chart.
void CXGraphAxis::CopyFrom(const CXGraphAxis& other)
{
    m_bAutoStep = other.m_bAutoStep;
    m_bVisible = other.m_bVisible;
    m_bShowGrid = other.m_bShowGrid;
    m_strDisplayFormat = other.m_strDisplayFormat;
    m_strTitle = other.m_strTitle;
    m_fMin = other.m_fMin;
    m_fMax = other.m_fMax;
    m_fCurMin = other.m_fCurMin;
    m_fCurMax = other.m_fCurMax;
    m_fStep = other.m_fStep;
    m_nOriginY = other.m_nOriginY;
    m_nOriginX = other.m_nOriginX;
    m_eOrientation = other.m_eOrientation;
    m_nArrowSize = other.m_nArrowSize;
    m_nTickSize = other.m_nTickSize;
    m_pGraph = other.m_pGraph;
    m_crColor = other.m_crColor;
    m_crGridColor = other.m_crGridColor;
    m_eGridStyle = other.m_eGridStyle;
    m_fEndMargin = other.m_fEndMargin;
    m_bDateTime = other.m_bDateTime;
    m_fSerieMarkerSpace = other.m_fSerieMarkerSpace;
    m_fSpan = other.m_fSpan;
    m_nPixelLength = other.m_nPixelLength;
    m_nSerieMarkerSize = other.m_nSerieMarkerSize;
    m_ePlacement = other.m_ePlacement;
    m_bLinear = other.m_bLinear;
    m_bShowSerieMarkers = other.m_bShowSerieMarkers;
    m_ZoomHistory = other.m_ZoomHistory;
    m_aMarkers = other.m_aMarkers;
    m_ScaleFont = other.m_ScaleFont;
    m_TitleFont = other.m_TitleFont;
}

// ---------------------------------------------------------------------------------------------
// Ranges and steps

bool CXGraphAxis::SetRange(double fMin, double fMax)
{
    // Sets the full and the current range together; the step is chosen in ApplyRange.
    return ApplyRange(fMin, fMax, 0.0, true);
}

// Changes only the visible part, so ResetRange can return to the full range. A step of 0 asks
// ApplyRange to choose one.
bool CXGraphAxis::SetCurrentRange(double fMin, double fMax, double fStep)
{
    return ApplyRange(fMin, fMax, fStep, false);
}

// Common path of both setters; a refused range returns false with nothing changed. Equal ends are
// opened up so that the axis has a span: 5 to 5 becomes 4 to 6 on a linear axis, and 10 to 10
// becomes 1 to 100 on a logarithmic one.
bool CXGraphAxis::ApplyRange(double fMin, double fMax, double fStep, bool bFull)
{
    // A range that is not a pair of numbers is refused like a reversed one.
    if (std::isnan(fMin) || std::isnan(fMax) || fMin > fMax)
        return false;
    if (m_bLinear)
    {
        if (fMin == fMax)
        {
            fMin -= 1.0;
            fMax += 1.0;
        }
    }
    else
    {
        if (fMin == fMax)
        {
            fMin *= 0.1;
            fMax *= 10.0;
        }
        fStep = 0.0;
        // Logarithms need positive ends. The two floors differ by a decade, so a range lying
        // wholly at or below zero still ends up with its minimum under its maximum.
        fMin = std::max(fMin, 1e-16);
        fMax = std::max(fMax, 1e-15);
    }
    // Large numbers switch the labels to exponent form, and they stay so.
    if (!m_bDateTime && (std::fabs(fMin) > 1000000.0 || std::fabs(fMax) > 1000000.0))
        m_strDisplayFormat = QStringLiteral("%5.2e");
    if (bFull)
    {
        m_fMin = fMin;
        m_fMax = fMax;
    }
    m_fCurMin = fMin;
    m_fCurMax = fMax;
    if (!m_bLinear)
    {
        m_fStep = 0.0;
        return true;
    }
    // A caller's step counts only for the current range. Otherwise labels are measured if the
    // chart is visible, and if not a tenth of the range stands in, such as 5 for 0 to 50.
    if (!bFull && fStep != 0.0)
        m_fStep = fStep;
    else if (m_pGraph && m_pGraph->IsChartVisible())
        AutoStep();
    else
        m_fStep = (fMax - fMin) / 10.0;
    return true;
}

void CXGraphAxis::GetCurrentRange(double& fMin, double& fMax, double& fStep) const
{
    fMin = m_fCurMin;
    fMax = m_fCurMax;
    fStep = m_fStep;
}

void CXGraphAxis::GetRange(double& fMin, double& fMax) const
{
    fMin = m_fMin;
    fMax = m_fMax;
}

void CXGraphAxis::ResetRange()
{
    m_fCurMin = m_fMin;
    m_fCurMax = m_fMax;
    m_fStep = (m_fMax - m_fMin) / 10.0;
}

SRect CXGraphAxis::PlotRect() const
{
    return m_pGraph ? m_pGraph->GetPlotRect() : SRect{};
}

namespace
{

// Widening a step to the next round one reaches any step within these many turns.
constexpr int kMaxStepWidenings = 64;
// Pixels kept free between neighbouring labels of an X axis.
constexpr int kLabelGap = 4;

// The round step after a round step: 1 -> 2 -> 5 -> 10.
double NextRoundStep(double fStep)
{
    // The nudge of one millionth must stay larger than the slack in RoundStepUp, or the same step
    // would come back and the widening loops would make no progress. 2 becomes 2.000002 and rounds
    // up to 5.
    return RoundStepUp(fStep * (1.0 + 1e-6));
}

} // namespace

// Room one label takes along the axis, in pixels. The text is written with the decimals of the
// current m_fStep, so a trial step has to be stored there before this is called.
int CXGraphAxis::LabelExtent(CDCEx* pDC)
{
    return IsXAxis() ? GetLabelExtentHorz(pDC) : GetLabelExtentVert(pDC);
}

// Chooses a step for the current range without changing the range, in contrast to ComputeNiceStep.
// The end margin and the marker space are only read here, so they have to be those of the present
// layout. A date axis takes the measured step as it is, without rounding it.
void CXGraphAxis::AutoStep()
{
    CScreenDC dc;
    const SRect rcPlot = PlotRect();
    int nAvailable = 0;
    if (IsXAxis())
        nAvailable =
            static_cast<int>(std::trunc(rcPlot.right - m_fEndMargin - m_fSerieMarkerSpace)) - rcPlot.left;
    else
        nAvailable =
            rcPlot.bottom - static_cast<int>(std::trunc(rcPlot.top + m_fEndMargin + m_fSerieMarkerSpace));
    if (nAvailable == 0)
        nAvailable = 1;
    // Value per pixel times the pixels of one label. For 0 to 100 over 500 pixels and labels of
    // 60, this is 0.2 * 60 = 12, which the code below rounds up to 20.
    const auto stepFor = [&] { return (m_fCurMax - m_fCurMin) / nAvailable * LabelExtent(&dc); };
    if (m_bDateTime)
    {
        m_fStep = stepFor();
        return;
    }
    // One label per step fits, measured as the labels are written: with the decimals the step
    // needs. The step is round (its ticks stand on its multiples, see the drawing), the smallest
    // one at or above that room, and wide enough that neighbouring labels keep apart.
    m_fStep = 1.0; // labels without decimals first, the narrowest they can be
    const double fRaw = stepFor();
    double fStep = RoundStepUp(fRaw);
    if (!(fStep > 0.0) || !std::isfinite(fStep))
    {
        m_fStep = fRaw;
        return;
    }
    // Each wider candidate is stored before it is tested, since both its decimals and its room
    // come from m_fStep. The tolerance lets a step pass that misses the needed room only by
    // rounding error.
    for (int i = 0; i < kMaxStepWidenings; ++i)
    {
        m_fStep = fStep;
        if (fStep >= stepFor() * (1.0 - 1e-9) && LabelsKeepApart(&dc, m_fCurMin, m_fCurMax, fStep))
            break;
        fStep = NextRoundStep(fStep);
    }
    m_fStep = fStep;
}

// Fits step and current range to the labels as measured on the given context. It writes the
// margins, the step and the range ends, so the pixel positions of values can change with the call.
void CXGraphAxis::ComputeNiceStep(CDCEx* pDC)
{
    if (!m_bLinear)
    {
        // Logarithmic axes only widen their range to whole decades; a range at or below zero has
        // no decades and stays.
        if (m_fCurMin > 0.0 && m_fCurMax > 0.0)
        {
            // Moves both ends outwards to powers of ten: 3 to 450 becomes 1 to 1000. Ends that are
            // powers of ten already stay where they are.
            m_fCurMin = std::pow(10.0, std::floor(std::log10(m_fCurMin)));
            m_fCurMax = std::pow(10.0, std::ceil(std::log10(m_fCurMax)));
        }
        return;
    }

    const SRect rcPlot = PlotRect();
    int nAvailable = 0;
    int nExtent = 0;
    if (IsXAxis())
    {
        // The margin and the marker space are set before the available length, which is computed
        // from them. Passing false makes GetSerieLabelSpace measure without drawing.
        m_fEndMargin = 4.0 * m_nArrowSize;
        m_fSerieMarkerSpace = GetSerieLabelSpace(pDC, false);
        nAvailable =
            static_cast<int>(std::trunc(rcPlot.right - m_fEndMargin - m_fSerieMarkerSpace)) - rcPlot.left;
        nExtent = GetLabelExtentHorz(pDC);
    }
    else
    {
        m_fEndMargin = 2.0 * m_nArrowSize;
        m_fSerieMarkerSpace = GetSerieLabelSpace(pDC, false);
        nAvailable =
            rcPlot.bottom - static_cast<int>(std::trunc(rcPlot.top + m_fEndMargin + m_fSerieMarkerSpace));
        nExtent = GetLabelExtentVert(pDC);
    }
    // Number of labels that fit, at least 2, so the divisions by it cannot fail even when the plot
    // is smaller than one label.
    const int n = std::max(nExtent > 0 ? nAvailable / nExtent : 2, 2);

    if (m_bDateTime)
    {
        ComputeNiceTimeStep(n);
        return;
    }

    // The labels are written with the decimals their step needs: their room is measured as they
    // will be written, starting from the narrowest (no decimals), and the step goes up to the next
    // round one until a step holds its labels and neighbouring labels keep apart where the drawing
    // puts them.
    const double fSpan = m_fCurMax - m_fCurMin;
    if (!std::isfinite(fSpan / n))
        return;
    // Labels that fit when written for the given step. It overwrites m_fStep as a side effect,
    // because the measuring reads it from there.
    const auto labelsFor = [&](double fStep)
    {
        m_fStep = fStep;
        const int nLabelExtent = LabelExtent(pDC);
        return std::max(nLabelExtent > 0 ? nAvailable / nLabelExtent : 2, 2);
    };
    const double fOldStep = m_fStep;
    double fCandidate = 0.0;
    const double w = fSpan / labelsFor(1.0);
    if (w == 0.0)
        fCandidate = m_fCurMin;
    else
    {
        fCandidate = RoundStepUp(w);
        if (fCandidate == 0.0)
            fCandidate = 0.1;
        for (int i = 0; fCandidate > 0.0 && i < kMaxStepWidenings; ++i)
        {
            // The trial widens copies of the ends, as the label check has to see the range that
            // would be drawn while a rejected step must not leave the real range widened.
            double fMin = m_fCurMin;
            double fMax = m_fCurMax;
            WidenToWholeSteps(fMin, fMax, fCandidate);
            if (fCandidate >= fSpan / labelsFor(fCandidate) * (1.0 - 1e-9) &&
                LabelsKeepApart(pDC, fMin, fMax, fCandidate))
                break;
            fCandidate = NextRoundStep(fCandidate);
        }
    }
    // The trials changed m_fStep, so the old step is put back first; the axis keeps it if no
    // positive candidate came out.
    m_fStep = fOldStep;
    if (!(fCandidate > 0.0))
        return;
    m_fStep = fCandidate;
    WidenToWholeSteps(m_fCurMin, m_fCurMax, m_fStep);
}

// Moves each end outwards to a multiple of the step. With step 5, a minimum of 3 gives fmod(-2, 5)
// = -2 and moves to 3 - (-2 + 5) = 0; with step 20, a maximum of 97 gives fmod(117, 20) = 17 and
// moves to 97 - (17 - 20) = 100.
void CXGraphAxis::WidenToWholeSteps(double& fMin, double& fMax, double fStep)
{
    // An end that lies on a whole step already, but for the last places of the number (a range
    // widened by an earlier paint), stays: otherwise every paint would widen the range once more.
    const auto offStep = [fStep](double fRemainder)
    {
        const double fSlack = 1e-9 * fStep;
        // Rounding can leave a remainder just under a whole step as well as one just off zero, so
        // both count as lying on the step.
        return std::fabs(fRemainder) > fSlack && std::fabs(std::fabs(fRemainder) - fStep) > fSlack;
    };
    const double fD = fMin - fStep;
    double r = std::fmod(fD, fStep);
    if (r != 0.0 && offStep(r))
        fMin = fMin - (r + fStep);
    const double fF = fMax + fStep;
    r = std::fmod(fF, fStep);
    if (r != 0.0 && offStep(r))
        fMax = fMax - (r - fStep);
}

// Takes the first table step that is at least the span divided by n: one day over 8 labels asks
// for 10800 seconds and gets 14400. A need beyond the last entry is used unrounded. An empty span
// matches no interval and leaves step and range alone.
void CXGraphAxis::ComputeNiceTimeStep(int n)
{
    const double fSpan = static_cast<double>(ChartTime::SecondsBetween(m_fCurMin, m_fCurMax));
    double d = fSpan / n;
    for (int i = 1; TimeStepTable[i] != -1; ++i)
    {
        if (static_cast<double>(TimeStepTable[i - 1]) < d && d <= static_cast<double>(TimeStepTable[i]))
        {
            d = static_cast<double>(TimeStepTable[i]);
            break;
        }
    }
    const double fStep = d / kSecondsPerDay;
    if (fStep > 0.0)
    {
        m_fStep = fStep;
        GetTimeTickStart(m_fCurMin, m_fCurMax, m_fStep);
    }
}

// Moves the ends outwards to multiples of the step counted from the 1970 epoch: with a step of
// four hours, 10:30 goes back to 08:00 and 17:10 goes on to 20:00. An end already on a multiple is
// not touched. Steps under one second are ignored, which also keeps 0 out of the remainders below.
void CXGraphAxis::GetTimeTickStart(double& fMin, double& fMax, double fStepDays)
{
    const double fStepSeconds = std::trunc(fStepDays * kSecondsPerDay);
    if (!(fStepSeconds >= 1.0) || fStepSeconds > 9.0e15)
        return;
    const auto s = static_cast<std::int64_t>(fStepSeconds);
    const double fEpochDays = ChartTime::ToContinuousDays(ChartTime::kUnixEpoch);
    auto fromSeconds = [&](std::int64_t nSeconds)
    { return ChartTime::FromContinuousDays(fEpochDays + static_cast<double>(nSeconds) / kSecondsPerDay); };
    // Whole seconds since 1970 may be negative: floor division puts min on the step at or below
    // it and max on the step at or above it on both sides of 1970.
    const std::int64_t nMinSeconds = ChartTime::SecondsBetween(ChartTime::kUnixEpoch, fMin);
    if (nMinSeconds % s != 0)
        fMin = fromSeconds(FloorDiv(nMinSeconds, s) * s);
    const std::int64_t nMaxSeconds = ChartTime::SecondsBetween(ChartTime::kUnixEpoch, fMax);
    if (nMaxSeconds % s != 0)
        fMax = fromSeconds((FloorDiv(nMaxSeconds, s) + 1) * s);
}

// ---------------------------------------------------------------------------------------------
// Conversion

SAxisPixelMap CXGraphAxis::GetPixelMap() const
{
    m_fSpan = m_fCurMax - m_fCurMin;
    const SRect rcPlot = PlotRect();
    SAxisPixelMap map;
    map.bHorizontal = IsXAxis();
    map.bLinear = m_bLinear;
    map.fCurMin = m_fCurMin;
    map.fLength = m_nPixelLength;
    if (m_bLinear)
    {
        map.fScale = map.fLength / m_fSpan;
    }
    else
    {
        map.fLogMin = std::log10(m_fCurMin);
        map.fLogSpan = std::log10(m_fCurMax) - map.fLogMin;
    }
    // The origin is the one PixelToValue counts from, left for X and bottom for Y. The low and
    // high edges are the smaller and larger pixel coordinate, so on a Y axis the low edge is the
    // top of the plot.
    map.nOrigin = map.bHorizontal ? rcPlot.left : rcPlot.bottom;
    map.nLowEdge = map.bHorizontal ? rcPlot.left : rcPlot.top;
    map.nHighEdge = map.bHorizontal ? rcPlot.right : rcPlot.bottom;
    return map;
}

int CXGraphAxis::ValueToPixelCoord(double fValue) const
{
    return GetPixelMap().Map(fValue);
}

// Fills only the coordinate that belongs to this axis and leaves the other at 0; a full position
// needs the results of an X and a Y axis together.
QPoint CXGraphAxis::ValueToPixel(const TDataPoint& point)
{
    if (IsXAxis())
        return QPoint(ValueToPixelCoord(point.fX), 0);
    return QPoint(0, ValueToPixelCoord(point.fY));
}

// Inverse of the value-to-pixel mapping. On a linear X axis from 0 to 200 over 400 pixels, a pixel
// 100 right of the plot's left edge reads 100 / 2 = 50. On a logarithmic one the offset is a share
// of the decades: a third of the way from 1 to 1000 reads 10. Pixels outside the plot are not
// clamped and give values beyond the range.
double CXGraphAxis::PixelToValue(int nPixel)
{
    m_fSpan = m_fCurMax - m_fCurMin;
    const SRect rcPlot = PlotRect();
    const double fLength = m_nPixelLength;
    const double fOffset =
        IsXAxis() ? static_cast<double>(nPixel) - rcPlot.left : static_cast<double>(rcPlot.bottom) - nPixel;
    if (m_bLinear)
        return m_fCurMin + fOffset / (fLength / m_fSpan);
    const double fLogMin = std::log10(m_fCurMin);
    return std::pow(10.0, (fOffset / fLength) * (std::log10(m_fCurMax) - fLogMin) + fLogMin);
}

void CXGraphAxis::GetIndexByXVal(int& nIndex, double fX, int nSerie) const
{
    SSerieInfo info;
    // An unknown series and an axis without a chart also give index 0, which the caller cannot
    // tell from a hit on the first point.
    if (!m_pGraph || !m_pGraph->GetSerieInfo(nSerie, info))
    {
        nIndex = 0;
        return;
    }
    nIndex = IndexByXVal(info.pPoints, info.nCount, fX);
}

// Starts at an estimated index and walks to fX; the points must be in rising x order. Walking down
// ends at a point at or before fX, walking up at the first point after it or at the last one. With
// x = 0, 1, 2, 3 and fX = 1.5 the estimate is 1 and the walk up returns 2, so the result is a
// neighbour and not always the nearest point.
int CXGraphAxis::IndexByXVal(const TDataPoint* pPoints, int nCount, double fX)
{
    if (!pPoints || nCount <= 1)
        return 0;
    // The estimate assumes evenly spaced points; a first spacing of zero (two points at the same
    // x) or one that is not a number gives no estimate, and the walk below does the work.
    const double fSpacing = std::fabs(pPoints[1].fX - pPoints[0].fX);
    double fEstimate = 0.0;
    if (fSpacing > 0.0 && std::isfinite(fSpacing))
        fEstimate = (fX - pPoints[0].fX) / fSpacing;
    if (std::isnan(fEstimate))
        fEstimate = 0.0;
    // Clamped before the conversion, since a double outside the range of int has no defined result
    // and the value is used as an index at once.
    int nIndex = static_cast<int>(std::clamp(fEstimate, 0.0, static_cast<double>(nCount - 1)));
    if (pPoints[nIndex].fX > fX)
    {
        while (nIndex > 0 && pPoints[nIndex].fX > fX)
            --nIndex;
        return nIndex;
    }
    while (fX >= pPoints[nIndex].fX && nIndex < nCount - 1)
        ++nIndex;
    return nIndex;
}

// ---------------------------------------------------------------------------------------------
// Markers

void CXGraphAxis::AddMarker(int nIndex, double fValue, COLORREF crColor, EPenStyle eStyle)
{
    // An index equal to the count appends, a smaller valid one replaces, and any other is ignored
    // without a repaint. The marker gets its own copy of the scale font, so the turn applied for X
    // axes does not affect the scale labels.
    AxisMarker marker;
    marker.fValue = fValue;
    marker.crColor = crColor;
    marker.eStyle = eStyle;
    marker.font = m_ScaleFont;
    if (IsXAxis())
    {
        marker.font.nEscapement = 900;
        marker.font.nOrientation = 900;
    }
    const int nCount = static_cast<int>(m_aMarkers.size());
    if (nIndex == nCount)
        m_aMarkers.push_back(marker);
    else if (nIndex >= 0 && nIndex < nCount)
        m_aMarkers[static_cast<size_t>(nIndex)] = marker;
    else
        return;
    if (m_pGraph)
        m_pGraph->InvalidateChart();
}

void CXGraphAxis::DeleteMarker(int nIndex)
{
    // An invalid index is ignored. Later markers move down by one, so indices held elsewhere no
    // longer match; no repaint is requested here.
    if (nIndex < 0 || nIndex >= static_cast<int>(m_aMarkers.size()))
        return;
    m_aMarkers.erase(m_aMarkers.begin() + nIndex);
}

// ---------------------------------------------------------------------------------------------
// Labels and layout measures

QString CXGraphAxis::WithDecimalSeparator(QString strNumber) const
{
    const QChar chSeparator = m_pGraph ? m_pGraph->GetDecimalSeparator() : QLatin1Char('.');
    // Each '.' in the finished text is exchanged, including one that comes from the format's own
    // wording.
    if (chSeparator != QLatin1Char('.') && !chSeparator.isNull())
        strNumber.replace(QLatin1Char('.'), chSeparator);
    return strNumber;
}

QString CXGraphAxis::FormatNumber(double fValue) const
{
    // A step of 0 stands for "no step" on a logarithmic axis, so the format's own precision
    // applies there.
    return WithDecimalSeparator(
        FormatAxisNumberForStep(m_strDisplayFormat, m_bLinear ? m_fStep : 0.0, fValue));
}

QString CXGraphAxis::FormatReading(double fValue) const
{
    // Uses the format's precision whatever the step is, so a reading does not gain or lose
    // decimals when the axis is zoomed.
    return WithDecimalSeparator(WithoutNegativeZero(FormatAxisNumber(m_strDisplayFormat, fValue), fValue));
}

QString CXGraphAxis::FormatLabel(double fValue) const
{
    return m_bDateTime ? ChartTime::FormatDateTime(m_strDisplayFormat, fValue) : FormatNumber(fValue);
}

QString CXGraphAxis::FormatTickText(double fValue, bool bAsDate) const
{
    // The caller decides about dates instead of m_bDateTime, because the measuring for Y axes asks
    // for plain number text on date axes too.
    if (bAsDate)
        return ChartTime::FormatDateTime(m_strDisplayFormat, fValue);
    return WithDecimalSeparator(FormatTickNumber(m_strDisplayFormat, m_bLinear ? m_fStep : 0.0, fValue));
}

namespace
{

// Size of a text in the chart's own units: measured in the font as the context selects it, and
// brought back from printer pixels when printing so that the layout keeps the screen's proportions.
QSize MeasureInFont(CDCEx* pDC, const SLogFont& font, const QString& strText)
{
    CFontSelector selected(font, pDC);
    QSize size = GetMultiLineTextExtent(pDC, strText);
    if (pDC->m_bPrinting && pDC->m_fScaleX > 0.0f && pDC->m_fScaleY > 0.0f)
        size = QSize(static_cast<int>(size.width() / pDC->m_fScaleX),
                     static_cast<int>(size.height() / pDC->m_fScaleY));
    return size;
}

} // namespace

int CXGraphAxis::GetLabelExtentVert(CDCEx* pDC)
{
    return MeasureInFont(pDC, m_ScaleFont, FormatTickText(m_fMin, false)).height() + m_nTickSize;
}

int CXGraphAxis::GetLabelExtentHorz(CDCEx* pDC)
{
    const int w1 = MeasureInFont(pDC, m_ScaleFont, FormatTickText(m_fCurMin, m_bDateTime)).width();
    const int w2 = MeasureInFont(pDC, m_ScaleFont, FormatTickText(m_fCurMax, m_bDateTime)).width();
    // Each label gets 1.4 times its width so that neighbours have space between them: widths of 50
    // and 60 give 70 and 84, and the result is 84 plus the tick size.
    return m_nTickSize + std::max(static_cast<int>(1.4 * w1), static_cast<int>(1.4 * w2));
}

// Tells whether labels one step apart would collide. Range and step are parameters so that
// ComputeNiceStep can test them before adopting them. With 0 to 100, step 20 and 400 usable pixels
// there are 5 steps of 80 pixels, so X labels up to 76 wide pass. Only the labels at the two ends
// are measured.
bool CXGraphAxis::LabelsKeepApart(CDCEx* pDC, double fMin, double fMax, double fStep)
{
    // The length the drawing gives the ticks: up to the arrow and the title.
    const SRect rcPlot = PlotRect();
    const QSize title = m_strTitle.isEmpty() ? QSize() : GetTitleExtent(pDC);
    double fLength = 0.0;
    if (IsXAxis())
        fLength = (static_cast<int>(std::trunc(rcPlot.right - m_fSerieMarkerSpace)) - m_nOriginX) -
                  (4.0 * m_nArrowSize + title.width());
    else
        fLength = (m_nOriginY - static_cast<int>(std::trunc(m_rcInner.top + m_fSerieMarkerSpace))) -
                  (2.0 * m_nArrowSize + title.height());
    const double fTicks = (fMax - fMin) / fStep;
    // An axis not laid out yet has no room to judge by, and one step over the range is the widest.
    if (!(fLength > 0.0) || !(fTicks > 1.0))
        return true;
    const double fPixelStep = fLength / fTicks;
    const auto text = [&](double fValue)
    { return WithDecimalSeparator(FormatTickNumber(m_strDisplayFormat, fStep, fValue)); };
    const QSize first = MeasureInFont(pDC, m_ScaleFont, text(fMin));
    const QSize last = MeasureInFont(pDC, m_ScaleFont, text(fMax));
    if (IsXAxis())
        return fPixelStep >= std::max(first.width(), last.width()) + kLabelGap;
    return fPixelStep >= std::max(first.height(), last.height());
}

QSize CXGraphAxis::GetTitleExtent(CDCEx* pDC)
{
    return MeasureInFont(pDC, m_TitleFont, m_strTitle);
}

// Returns the room the markers of this axis' series need and, with bDraw, draws them too. Counting
// and placing share one loop, so the reserved room matches the drawing. Hidden series and those of
// other axes take no place.
int CXGraphAxis::GetSerieLabelSpace(CDCEx* pDC, bool bDraw)
{
    if (!m_bShowSerieMarkers)
        return 0;
    const int nSize = m_nSerieMarkerSize;
    const int nAxis = m_pGraph ? m_pGraph->GetAxisIndex(this) : -1;
    // Without a chart the count is 0, so the loop that calls m_pGraph does not run.
    const int nSeries = m_pGraph ? m_pGraph->GetSerieCount() : 0;
    const SRect rcPlot = PlotRect();
    int nCount = 0;
    for (int s = 0; s < nSeries; ++s)
    {
        SSerieInfo info;
        if (!m_pGraph->GetSerieInfo(s, info) || !info.bVisible)
            continue;
        if ((IsXAxis() ? info.nXAxis : info.nYAxis) != nAxis)
            continue;
        if (bDraw)
        {
            const bool bSymbol = info.nMarkerKind == 1;
            const int nId = bSymbol ? info.nMarkerSymbol : s;
            int x = 0;
            int y = 0;
            if (IsXAxis())
            {
                // X axes fill columns of two from the right edge leftwards: the halved count picks
                // the column and its remainder the upper or lower place.
                x = rcPlot.right - nSize - (nCount / 2) * nSize;
                y = m_nOriginY - nSize / 2 + (nCount % 2) * nSize;
            }
            else
            {
                // Y axes fill rows of three from the top down, beginning at the axis line and
                // stepping right for an axis placed right, otherwise left.
                const int k = nCount % 3;
                y = m_rcInner.top + (nCount / 3) * nSize;
                x = m_ePlacement == EAxisPlacement::Right ? m_nOriginX - nSize / 2 + k * nSize
                                                          : m_nOriginX - nSize / 2 - k * nSize;
            }
            DrawSerieMarker(pDC, x, y, nId, nSize, info.crColor, bSymbol);
        }
        ++nCount;
    }
    // Columns of two rounded up, plus one spare: three series of size 10 take 10 * (1 + 2) = 30.
    // Below, a Y axis rounds up rows of three, so four series take 20 and none take 0.
    if (IsXAxis())
        return nSize * (1 + (nCount + 1) / 2);
    return nSize * ((nCount + 2) / 3);
}
