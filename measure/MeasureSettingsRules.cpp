/*
 * Turns the settings record of a measurement into consistent choices: sampling rates, diagram
 * axes, trigger fields, edit-box texts, limit flags and the scale factor. The functions hold no
 * state of their own; they read and change the SMeasureSettings and SAxisContext passed in, or
 * return small result structs. A change of axis enters through SetAxisMeasurand or ApplyXAxis,
 * which hand over to a time-based or a channel-based layout. Those layouts read the bActive flags
 * of the channel rows, so the flags must be up to date first. Caps on duration and count derive
 * from MAX_RECORDED_VALUES shared among the channels in use.
 */
#include "measure/MeasureSettingsRules.h"

#include "base/Environment.h"
#include "base/LangStrings.h"
#include "base/NumberText.h"

#include <QFileInfo>

#include <cmath>
#include <cstdio>

namespace MeasureRules
{
namespace
{
// A rate is known elsewhere by its position in kRates, so the order matters: DurationUnitOfRate,
// IsSlowMeasureRate and OfferedRates compare against fixed positions. Inserting an entry shifts
// them all, and stored indices too.
struct SRate
{
    int iTextId;
    double dInterval;
};
constexpr SRate kRates[] = {
    {5169, 0.0002},   {5170, 0.0004}, {5171, 0.0008},    {5172, 0.001}, {5173, 0.002},
    {5174, 0.004},    {5175, 0.005},  {5305, 1.0 / 185}, {5176, 0.01},  {5177, 0.02},
    {5306, 1.0 / 33}, {5178, 0.04},   {5179, 0.05},      {5180, 0.1},   {5181, 1.0},
    {5182, 1.2},      {5183, 3.0},    {5184, 6.0},       {5185, 60.0},  {5186, 3600.0},
};
constexpr int RATE_COUNT = static_cast<int>(sizeof(kRates) / sizeof(kRates[0]));
constexpr int IDS_NOT_AVAILABLE = 5129;
constexpr int IDS_MEASURE_POINTS = 5193;
constexpr int IDS_LIMIT_NOTE = 5435;

// Rows outside 0..5 count as inactive, so callers can pass a computed row such as k - 1 or m - 2
// without checking it first.
bool RowActive(const SMeasureSettings& r, int iRow)
{
    return iRow >= 0 && iRow < 6 && r.sChannel[static_cast<std::size_t>(iRow)].bActive != 0;
}

// Measurand m (2..7) is a channel row m - 2 that is in use.
bool MeasurandActive(const SMeasureSettings& r, int m)
{
    return m >= AXIS_CHANNEL_A && m <= AXIS_P2 && RowActive(r, m - AXIS_CHANNEL_A);
}

// The index is not checked here; k must lie in 0..AXIS_COUNT - 1, with 0 to 6 being the axes used
// below.
SMeasureSettings::SAxis& Axis(SMeasureSettings& r, int k)
{
    return r.sAxis[static_cast<std::size_t>(k)];
}

void ClearOffers(SMeasureSettings::SAxis& a)
{
    a.abAllowed.fill(0);
}

// m indexes the array directly, so a measurand that may come from outside has to be checked
// against 0..7 before the call.
void Offer(SMeasureSettings::SAxis& a, int m, bool bOffer)
{
    a.abAllowed[static_cast<std::size_t>(m)] = bOffer ? 1 : 0;
}

// One sensor: Y1 and Y2 share channels A (2) and B (3); choosing one on an axis moves the other.
void ApplyTwoChannelRule(SMeasureSettings& r, int iAxis, int iOld, int iNew)
{
    SMeasureSettings::SAxis& self = Axis(r, iAxis);
    SMeasureSettings::SAxis& other = Axis(r, iAxis == 1 ? 2 : 1);
    if (iNew != AXIS_OFF)
    {
        // With only two channels to share, taking one leaves exactly the other: choosing 3 gives 2
        // here, choosing 2 gives 3.
        const int iOtherChannel = iNew == 2 ? 3 : 2;
        if (iNew >= 0 && iNew < 8)
            Offer(other, iNew, false);
        Offer(other, iOtherChannel, true);
        // An axis coming from off must stop offering the channel that remains for the other axis.
        // Example: Y1 goes from off to 2, so Y2 loses 2 and keeps 3, and Y1 loses 3.
        if (iOld == AXIS_OFF)
            Offer(self, iOtherChannel, false);
        return;
    }
    // Switching this axis off frees its channel, so the other axis may pick either one, and this
    // axis offers its old channel again to let the user return to it.
    Offer(other, 2, true);
    Offer(other, 3, true);
    if (iOld >= 0 && iOld < 8)
        Offer(self, iOld, true);
    // Both Y axes off would leave a diagram without a curve, so Y1 goes back to channel A. The
    // nested call passes a channel, not off, so it cannot recurse again.
    if (Axis(r, 1).iMeasurand == AXIS_OFF && Axis(r, 2).iMeasurand == AXIS_OFF)
    {
        Axis(r, 1).iMeasurand = AXIS_CHANNEL_A;
        ApplyTwoChannelRule(r, 1, AXIS_OFF, AXIS_CHANNEL_A);
    }
}

// One sensor: neither Y axis offers the channel the other one shows (choosing it would leave the
// other axis without its channel), and each keeps offering its own. Offers left from an earlier
// state (a language switch, axes read from the sensor) cannot bring a shown channel back.
void KeepYAxesApart(SMeasureSettings& r)
{
    SMeasureSettings::SAxis& y1 = Axis(r, 1);
    SMeasureSettings::SAxis& y2 = Axis(r, 2);
    // Two passes are needed: the first withdraws what the other axis shows, the second gives each
    // axis its own channel back. In a single pass, a later withdrawal could remove a channel that
    // an axis is showing itself.
    for (SMeasureSettings::SAxis* pAxis : {&y1, &y2})
    {
        const SMeasureSettings::SAxis& other = pAxis == &y1 ? y2 : y1;
        if (other.iMeasurand >= AXIS_CHANNEL_A && other.iMeasurand < 8 && other.bShown != 0)
            Offer(*pAxis, other.iMeasurand, false);
    }
    for (SMeasureSettings::SAxis* pAxis : {&y1, &y2})
        if (pAxis->iMeasurand >= 0 && pAxis->iMeasurand < 8 && pAxis->bShown != 0)
            Offer(*pAxis, pAxis->iMeasurand, true);
}

// Several sensors: every sensor keeps an axis of its own. Axes revisited after axis a took m keep
// their measurand unless another axis now holds it; then they take the first free sensor.
void ApplyMultiSensorRule(SMeasureSettings& r, const SAxisContext& ctx, int iAxis, int m)
{
    // The last Y axis that can carry a curve: channels in use plus active power rows, less one
    // when X shows a measurand instead of time. With 3 channels, P1 active and X on a channel this
    // is 3 + 1 - 1 = 3.
    const int iLast = std::min(6, ctx.iChannelsInUse + (RowActive(r, 4) ? 1 : 0) + (RowActive(r, 5) ? 1 : 0) -
                                      (Axis(r, AXIS_X).iMeasurand != AXIS_TIME ? 1 : 0));
    std::array<bool, 8> abUsed{};
    abUsed[0] = true;
    auto markUsed = [&](int k)
    {
        if (k >= 0 && k < 8)
            abUsed[static_cast<std::size_t>(k)] = true;
    };
    // X counts as a holder in any state, a Y axis only when it is shown or lies within iLast;
    // measurands left on hidden axes beyond that do not block a sensor.
    auto heldByOther = [&](int j, int k)
    {
        for (int i = 0; i < AXIS_COUNT; ++i)
            if (i != j && (i == AXIS_X || Axis(r, i).bShown != 0 || i <= iLast) && Axis(r, i).iMeasurand == k)
                return true;
        return false;
    };
    if (m != AXIS_OFF)
    {
        markUsed(Axis(r, AXIS_X).iMeasurand);
        // An axis before iAxis that already shows m has to be revisited, so the loop below starts
        // there; without one it starts right after iAxis. The caller has already written m into
        // iAxis.
        int iEarlier = -1;
        for (int j = 1; j < iAxis; ++j)
        {
            const int k = Axis(r, j).iMeasurand;
            if (k != AXIS_OFF)
                markUsed(k);
            if (k == m)
                iEarlier = j;
        }
        markUsed(m);
        for (int j = iEarlier >= 1 ? iEarlier : iAxis + 1; j <= iLast; ++j)
        {
            SMeasureSettings::SAxis& a = Axis(r, j);
            if (j == iAxis || a.iMeasurand == AXIS_OFF)
                continue;
            if (!heldByOther(j, a.iMeasurand))
            {
                markUsed(a.iMeasurand);
                continue;
            }
            // The first active sensor that is neither used nor held is taken. Example: Y1 to Y3
            // show 2, 3, 4 and Y3 is set to 2; Y1 then finds 2 and 3 used and takes 4, while Y2
            // keeps 3.
            for (int k = AXIS_CHANNEL_A; k <= AXIS_P2; ++k)
                if (MeasurandActive(r, k) && !abUsed[static_cast<std::size_t>(k)] && !heldByOther(j, k))
                {
                    a.iMeasurand = k;
                    markUsed(k);
                    break;
                }
        }
    }
    // If a Y axis in this range still shows something, nothing more is done. Otherwise Y1 receives
    // the first active measurand that X does not show, so the diagram does not lose its last
    // curve.
    const int iCheckLast = m != AXIS_OFF ? iLast : std::min(6, ctx.iChannelsInUse);
    for (int j = 1; j <= iCheckLast; ++j)
        if (Axis(r, j).iMeasurand != AXIS_OFF)
            return;
    for (int k = AXIS_CHANNEL_A; k <= AXIS_P2; ++k)
        if (MeasurandActive(r, k) && Axis(r, AXIS_X).iMeasurand != k)
        {
            Axis(r, 1).iMeasurand = k;
            return;
        }
}

QString StripZeros(const QString& s)
{
    return CEnvironment::StripTrailingZeros(s);
}

QString PrintfDouble(const char* pFormat, double d)
{
    // Large enough for the longest plain double: %f of the greatest finite value needs 309 integer
    // digits, a point and six decimals. pFormat must consume exactly one double.
    char buf[400];
    std::snprintf(buf, sizeof buf, pFormat, d);
    return QString::fromLatin1(buf);
}

// Run-of-nines rounding of the target display; S has no sign.
QString RoundNines(const QString& s)
{
    const qsizetype iPoint = s.indexOf(QLatin1Char('.'));
    QString w = s;
    if (iPoint >= 0)
        w.remove(iPoint, 1);
    // The point is removed so that a run of nines can cross it. Four nines count at any place,
    // three only from the fifth digit on and two only from the sixth, so a short run near the
    // front, as in 1.99, is left alone.
    qsizetype p = w.indexOf(QStringLiteral("9999"));
    qsizetype run = 4;
    if (p < 0 && w.size() >= 4)
    {
        p = w.indexOf(QStringLiteral("999"), 4);
        run = 3;
    }
    if (p < 0 && w.size() >= 5)
    {
        p = w.indexOf(QStringLiteral("99"), 5);
        run = 2;
    }
    if (p < 0)
        return s;
    // Adding one to the digits up to the end of the run carries through the nines; the digits
    // after it are dropped. "1.9999" gives 19999 + 1 = 20000 and, with the point back, "2.0000".
    const QString strCut = w.left(p + run);
    const QString strNew = QString::number(strCut.toLongLong() + 1);
    // The growth in length caused by the carry moves the point along: "9.9999" is cut to 9999,
    // becomes 10000, so g is 1 and the result is "10.000".
    const qsizetype g = strNew.size() - strCut.size();
    QString result = strNew;
    if (iPoint >= 0)
    {
        // When the cut ended before the point, the lost integer places are refilled with zeros to
        // keep the magnitude: "99991.5" becomes 10000 and then "100000".
        if (result.size() > iPoint)
            result.insert(iPoint + g, QLatin1Char('.'));
        else
            while (result.size() < iPoint + g)
                result.append(QLatin1Char('0'));
    }
    else
        while (result.size() < s.size() + g)
            result.append(QLatin1Char('0'));
    return StripZeros(result);
}

// At most six characters (five digits and a point), the integer places kept as zeros.
QString LimitLength(QString r)
{
    const qsizetype iPoint = r.indexOf(QLatin1Char('.'));
    // Six characters are fine only if one of them is the point; six plain digits are already too
    // long.
    if (!(r.size() > 6 || (r.size() > 5 && iPoint < 0)))
        return r;
    if (iPoint >= 0 && iPoint <= 5)
    {
        // This cuts and does not round: "12.34567" becomes "12.345". With the point in sixth
        // place, "12345.67" would end in a bare point, which is chopped to give "12345".
        r = r.left(6);
        if (r.size() == 6 && r[5] == QLatin1Char('.'))
            r.chop(1);
        return r;
    }
    // Numbers with more than five integer places keep their first five digits and get zeros up to
    // the point: "1234567.8" becomes "1234500".
    const qsizetype iEnd = iPoint >= 0 ? iPoint : r.size();
    QString result = r.left(5);
    while (result.size() < iEnd)
        result.append(QLatin1Char('0'));
    return result;
}

// Reads digits up to the first other character; an empty text or one starting with a sign gives 0.
// Reading stops once the value passes 10^12, which avoids overflow and still leaves it far above
// the limits the edit checks compare it with.
long long LeadingInteger(const QString& s)
{
    long long n = 0;
    for (const QChar c : s)
    {
        if (!c.isDigit())
            break;
        n = n * 10 + (c.unicode() - '0');
        if (n > 1000000000000LL)
            break;
    }
    return n;
}

// Drops separators and signs without interpreting them, so "1.000" reads as 1000, not as 1.
QString DigitsOnly(const QString& s)
{
    QString out;
    for (const QChar c : s)
        if (c.isDigit())
            out.append(c);
    return out;
}
} // namespace

// --- value tables -------------------------------------------------------------------------------
int GetMeasureRateTextId(int i)
{
    return i >= 0 && i < RATE_COUNT ? kRates[i].iTextId : 0;
}

// An unknown index yields one second rather than 0, so that the result can be used as a divisor.
double SampleIntervalOfRate(int i)
{
    return i >= 0 && i < RATE_COUNT ? kRates[i].dInterval : 1.0;
}

// Positions 15 to 18 of kRates are the intervals from 1.2 s to 60 s, position 19 is 3600 s;
// anything else, including an invalid index, is planned in seconds.
int DurationUnitOfRate(int i)
{
    if (i >= 15 && i <= 18)
        return IDS_UNIT_MINUTES;
    return i == 19 ? IDS_UNIT_HOURS : IDS_UNIT_SECONDS;
}

// True from the 1.2 s interval on, which is also where DurationUnitOfRate leaves seconds; the two
// bounds belong together.
bool IsSlowMeasureRate(int i)
{
    return i > 14;
}

// An unknown unit id counts as seconds. The result is therefore at least 1, and CountDurationText
// relies on that when it divides by it.
int GetDurationUnitSeconds(int iUnitId)
{
    if (iUnitId == IDS_UNIT_MINUTES)
        return 60;
    return iUnitId == IDS_UNIT_HOURS ? 3600 : 1;
}

// Sources 1 to 4 map to the consecutive ids 5321 to 5324, the two power sources share one text,
// and an unknown source gets the "not available" id.
int GetStartSourceTextId(int s)
{
    if (s == 0)
        return 5188;
    if (s >= 1 && s <= 4)
        return 5320 + s;
    if (s == 5 || s == 6)
        return 5033;
    if (s == 7)
        return 5159;
    return s == 8 ? 5430 : IDS_NOT_AVAILABLE;
}

// Differs from the start table only for off, 7 and 8: a stop is timed or counted where a start is
// timed or taken from a series.
int GetStopSourceTextId(int s)
{
    if (s == 0)
        return 5189;
    if (s >= 1 && s <= 4)
        return 5320 + s;
    if (s == 5 || s == 6)
        return 5033;
    if (s == 7)
        return 5160;
    return s == 8 ? 5161 : IDS_NOT_AVAILABLE;
}

int GetDirectionTextId(int d)
{
    if (d == 0)
        return 5162;
    return d == 1 ? 5163 : IDS_NOT_AVAILABLE;
}

int GetSignTextId(int s)
{
    return s == 1 ? 5254 : 5253;
}

// Measurands 2 to 5 give 5321 to 5324, the same texts as trigger sources 1 to 4, because a
// measurand is its source number plus one. The power measurands have no text here.
int GetAxisMeasurandTextId(int m)
{
    if (m == 0)
        return 5158;
    if (m == 1)
        return 5256;
    return m >= 2 && m <= 5 ? 5319 + m : IDS_NOT_AVAILABLE;
}

// Powers of two from 2 for n = 1 to 512 for n = 9; 0 or a value out of range means a factor of 1,
// that is, no averaging.
int GetAveragingFactor(int n)
{
    return n >= 1 && n <= 9 ? 1 << n : 1;
}

// Here m_byDigitalInput is 0 for the variant with the input and 1 for the one without. The stator
// id is checked too, so this is not the negation of IsPxaWithoutDigitalInput: a record can fail
// both.
bool IsPxaWithDigitalInput(const SSensorRecord& r)
{
    return r.m_byDeviceKind == 1 && r.m_byDigitalInput == 0 && r.m_byStatorId == 5;
}

bool IsPxaWithoutDigitalInput(const SSensorRecord& r)
{
    return r.m_byDeviceKind == 1 && r.m_byDigitalInput == 1;
}

// --- measure rate and capacity ------------------------------------------------------------------
SRateRange OfferedRates(const SRateInputs& in)
{
    SRateRange range;
    // As positions in kRates, 12 is 0.05 s and 18 is 60 s; several sensors together are thus not
    // offered the slower rates.
    range.iLast = in.nSensors > 1 ? 12 : 18;
    // These stators start at position 13, an interval of 0.1 s, whatever the baud rate and the
    // channels are.
    if (in.byStatorType == 4 || (in.byStatorType == 5 && in.byStatorRev <= 4))
    {
        range.iFirst = 13;
        return range;
    }
    // Several sensors count as one channel each; a single sensor does so only if exactly one of A
    // and B is active. An encoder sensor overrides both cases.
    bool bOneChannel = in.nSensors > 1 || (in.nSensors == 1 && in.bChannelAActive != in.bChannelBActive);
    if (in.bEncoderSensor)
        bOneChannel = false;
    const bool bFast = in.iBaudRate == 230400;
    // Both the second channel and the slower line cost one position. One channel at 230400 baud
    // starts at 0.0002 s, two channels at a lower rate at 0.0008 s.
    range.iFirst = bOneChannel ? (bFast ? 0 : 1) : (bFast ? 1 : 2);
    return range;
}

// A stored index is kept only if it is still offered; otherwise the fastest offered rate replaces
// it.
int ChooseRateIndex(const SRateRange& range, int iStored)
{
    return iStored >= range.iFirst && iStored <= range.iLast ? iStored : range.iFirst;
}

double CapDurationToValueLimit(int iChannelsInUse, double dDuration, double dInterval)
{
    const int n = ChannelsForBound(iChannelsInUse);
    if (dInterval <= 0.0)
        return dDuration;
    // With two channels at 0.001 s each channel may hold 20000000 values, so a longer duration is
    // cut to 20000 s. The division by n is an integer one and rounds the share down, which keeps
    // the total within the limit.
    if (n * dDuration / dInterval > MAX_RECORDED_VALUES)
        return (MAX_RECORDED_VALUES / n) * dInterval;
    return dDuration;
}

double CapCountToValueLimit(int iChannelsInUse, double dCount)
{
    const double dCap = static_cast<double>(MAX_RECORDED_VALUES / ChannelsForBound(iChannelsInUse));
    return dCount > dCap ? dCap : dCount;
}

// --- diagram axes -------------------------------------------------------------------------------
void ResetAxisAssignment(SMeasureSettings& r)
{
    SMeasureSettings::SAxis& x = Axis(r, AXIS_X);
    x.iMeasurand = AXIS_TIME;
    x.bShown = 1;
    ClearOffers(x);
    Offer(x, AXIS_TIME, true);
    for (int m = AXIS_CHANNEL_A; m <= AXIS_P2; ++m)
        Offer(x, m, MeasurandActive(r, m));
    // Y axis i belongs to channel row i - 1 and so to measurand i + 1. Besides its own measurand
    // it offers only off, and an inactive row leaves it hidden.
    for (int i = 1; i <= 6; ++i)
    {
        SMeasureSettings::SAxis& y = Axis(r, i);
        const bool bActive = RowActive(r, i - 1);
        y.iMeasurand = bActive ? i + 1 : AXIS_OFF;
        y.bShown = bActive ? 1 : 0;
        ClearOffers(y);
        Offer(y, AXIS_OFF, true);
        Offer(y, i + 1, bActive);
    }
}

bool AssignAxesForTwoChannels(SMeasureSettings& r)
{
    const bool a = RowActive(r, 0);
    const bool b = RowActive(r, 1);
    SMeasureSettings::SAxis& x = Axis(r, AXIS_X);
    SMeasureSettings::SAxis& y1 = Axis(r, 1);
    SMeasureSettings::SAxis& y2 = Axis(r, 2);
    x.bShown = y1.bShown = (a || b) ? 1 : 0;
    y2.bShown = (a && b) ? 1 : 0;
    // With a single active channel it has to be drawn over time, so X is reset and Y2 is off. With
    // both active the measurands stay as they are and only visibility and offers are renewed.
    if (a && !b)
    {
        x.iMeasurand = AXIS_TIME;
        y1.iMeasurand = 2;
        y2.iMeasurand = AXIS_OFF;
    }
    else if (b && !a)
    {
        x.iMeasurand = AXIS_TIME;
        y1.iMeasurand = 3;
        y2.iMeasurand = AXIS_OFF;
    }
    else if (!a && !b)
        x.iMeasurand = y1.iMeasurand = y2.iMeasurand = AXIS_OFF;
    for (int i = 3; i <= 6; ++i)
        Axis(r, i).bShown = 0;
    // Off is offered only while X shows time and both channels run. With one channel on X, just
    // one curve is left and it must not be switched off.
    const bool bOff = x.iMeasurand == AXIS_TIME && a && b;
    Offer(x, AXIS_OFF, false);
    Offer(y1, AXIS_OFF, bOff);
    Offer(y2, AXIS_OFF, bOff);
    Offer(x, AXIS_TIME, true);
    Offer(y1, AXIS_TIME, false);
    Offer(y2, AXIS_TIME, false);
    // X may take a channel only if another remains for Y, and a Y axis offers only what neither X
    // nor the other Y axis shows. The measurands must be settled before this loop runs.
    for (int m = 2; m <= 3; ++m)
    {
        const bool bActive = m == 2 ? a : b;
        Offer(x, m, bActive && a && b);
        Offer(y1, m, bActive && x.iMeasurand != m && y2.iMeasurand != m);
        Offer(y2, m, bActive && x.iMeasurand != m && y1.iMeasurand != m);
    }
    return true;
}

// One sensor goes to the two-channel layout; several sensors each get their own axis over time.
// Without a sensor only modes 0 and 1 lay out anything. The early returns leave bKeepAxesOnce set
// for a later call.
EAxisResult AssignAxesTimeBased(SMeasureSettings& r, SAxisContext& ctx, int iMode)
{
    if (ctx.nSensors == 1 || (ctx.nSensors <= 0 && (iMode == 0 || iMode == 1)))
    {
        AssignAxesForTwoChannels(r);
        return EAxisResult::Done;
    }
    if (ctx.nSensors <= 0)
        return EAxisResult::Unchanged;
    // Only the four channel rows count, so active power rows alone are not enough. The axes are
    // left untouched in this case.
    if (!RowActive(r, 0) && !RowActive(r, 1) && !RowActive(r, 2) && !RowActive(r, 3))
        return EAxisResult::NoChannelActive;
    for (int k = 0; k < AXIS_COUNT; ++k)
    {
        SMeasureSettings::SAxis& a = Axis(r, k);
        const bool bShown = k == AXIS_X || RowActive(r, k - 1);
        a.bShown = bShown ? 1 : 0;
        const int iKept = a.iMeasurand;
        ClearOffers(a);
        if (k == AXIS_X)
        {
            Offer(a, AXIS_TIME, true);
            if (ctx.iChannelsInUse > 1)
                for (int m = AXIS_CHANNEL_A; m <= AXIS_P2; ++m)
                    Offer(a, m, MeasurandActive(r, m));
        }
        else if (bShown)
        {
            Offer(a, k + 1, true);
            Offer(a, AXIS_OFF, ctx.iChannelsInUse > 1);
        }
        // A kept measurand the axis cannot offer now (one of a single sensor's channel layout
        // before the interface's sensors were added) would title the axis with another sensor
        // than its curve draws; it gives way to the axis' own sensor.
        const bool bKeep = ctx.bKeepAxesOnce && iKept >= 0 && iKept < static_cast<int>(a.abAllowed.size()) &&
                           a.abAllowed[static_cast<std::size_t>(iKept)] != 0;
        a.iMeasurand = bKeep ? iKept : bShown ? k + 1 : AXIS_OFF;
    }
    // The request to keep the axes holds for one layout only; left set, it would carry old choices
    // into the next one as well.
    ctx.bKeepAxesOnce = false;
    return EAxisResult::Done;
}

// Puts channel row c on X and spreads the others over the Y axes. Mode 1 keeps the axes, except
// that a sole channel falls back to time. Mode 2 renews offers and visibility but not the
// measurands of Y1 to Y4. Other modes assign those anew.
bool AssignAxesByChannel(SMeasureSettings& r, SAxisContext& ctx, int c, int iMode)
{
    if (iMode == 1)
    {
        if (ctx.iChannelsInUse == 1)
            AssignAxesTimeBased(r, ctx, 0);
        return true;
    }
    SMeasureSettings::SAxis& x = Axis(r, AXIS_X);
    x.iMeasurand = c + 2;
    x.bShown = 1;
    ClearOffers(x);
    Offer(x, AXIS_TIME, true);
    for (int m = AXIS_CHANNEL_A; m <= AXIS_P2; ++m)
        Offer(x, m, MeasurandActive(r, m));
    // X uses up one channel only if it shows one of A to D, not a power. With 3 channels in use
    // and X on B two Y axes remain; if rows 0 to 2 are active they receive A and C.
    int n = ctx.iChannelsInUse - (x.iMeasurand < AXIS_P1 ? 1 : 0);
    n = std::clamp(n, 0, 4);
    for (int i = 1; i <= n; ++i)
    {
        SMeasureSettings::SAxis& y = Axis(r, i);
        y.bShown = 1;
        ClearOffers(y);
        Offer(y, AXIS_OFF, true);
        for (int m = 2; m <= 5; ++m)
            Offer(y, m, MeasurandActive(r, m) && x.iMeasurand != m);
        if (iMode == 2)
            continue;
        for (int m = 2; m <= 5; ++m)
        {
            // Only the axes before i are compared, since those have already been assigned in this
            // pass; later ones still hold old values.
            bool bUsed = !MeasurandActive(r, m) || x.iMeasurand == m;
            for (int j = 1; j < i && !bUsed; ++j)
                bUsed = Axis(r, j).iMeasurand == m;
            if (!bUsed)
            {
                y.iMeasurand = m;
                break;
            }
        }
    }
    for (int i = n + 1; i <= 4; ++i)
    {
        SMeasureSettings::SAxis& y = Axis(r, i);
        y.iMeasurand = AXIS_OFF;
        y.bShown = 0;
        ClearOffers(y);
    }
    SMeasureSettings::SAxis& y5 = Axis(r, 5);
    SMeasureSettings::SAxis& y6 = Axis(r, 6);
    // Axes 5 and 6 are kept for the power channels and disappear while X itself shows that power.
    // Their measurands are not changed here.
    y5.bShown = (ctx.abPowerOn[0] && x.iMeasurand != AXIS_P1) ? 1 : 0;
    y6.bShown = (ctx.abPowerOn[1] && x.iMeasurand != AXIS_P2) ? 1 : 0;
    ClearOffers(y5);
    ClearOffers(y6);
    Offer(y5, AXIS_OFF, true);
    Offer(y6, AXIS_OFF, true);
    Offer(y5, AXIS_P1, y5.bShown != 0);
    Offer(y5, AXIS_P2, y5.bShown != 0);
    Offer(y6, AXIS_P2, y6.bShown != 0);
    return true;
}

// Entry point for a user's choice on one axis. It stores the choice first and then repairs the
// other axes, by a new layout for X, the two-channel rule for one sensor or the multi-sensor rule.
// An axis out of range changes nothing.
SAxisChange SetAxisMeasurand(SMeasureSettings& r, SAxisContext& ctx, int iAxis, int m)
{
    SAxisChange change;
    if (iAxis < 0 || iAxis >= AXIS_COUNT)
    {
        change.eResult = EAxisResult::Unchanged;
        return change;
    }
    // Must be read before the overwrite, because the swap and the two-channel rule both need the
    // channel the axis gave up.
    const int iOld = Axis(r, iAxis).iMeasurand;
    Axis(r, iAxis).iMeasurand = m;
    if (iAxis == AXIS_X)
    {
        if (m == AXIS_TIME)
            change.eResult = AssignAxesTimeBased(r, ctx, 0);
        else
            AssignAxesByChannel(r, ctx, m - 2, 0);
        if (Axis(r, 1).iMeasurand == AXIS_OFF && Axis(r, 2).iMeasurand == AXIS_OFF)
            Axis(r, 1).iMeasurand = AXIS_CHANNEL_A;
        return change;
    }
    if (ctx.nSensors <= 1)
    {
        if (iAxis <= 2)
        {
            // A channel the other Y axis shows moves to this axis; the other takes this axis'
            // old channel, so both keep one (the two never show the same channel).
            if (iAxis >= 1 && m >= AXIS_CHANNEL_A)
            {
                // Example: Y1 shows 2 and Y2 shows 3; choosing 3 on Y1 hands 2 to Y2. If this axis
                // was off there is nothing to hand over and the other one goes off.
                SMeasureSettings::SAxis& other = Axis(r, iAxis == 1 ? 2 : 1);
                if (other.iMeasurand == m)
                    other.iMeasurand = iOld >= AXIS_CHANNEL_A ? iOld : AXIS_OFF;
            }
            ApplyTwoChannelRule(r, iAxis, iOld, m);
            // Has to follow the swap and the two-channel rule, since it corrects the offers
            // according to the final measurands.
            KeepYAxesApart(r);
        }
        if (RowActive(r, 0) && RowActive(r, 1))
        {
            change.bSelectionChanged = true;
            change.eSelection = (Axis(r, 1).iMeasurand == 3 && Axis(r, 2).iMeasurand == 2)
                                    ? EChannelSelection::AAndBWithBFirst
                                    : EChannelSelection::AAndB;
        }
        return change;
    }
    ApplyMultiSensorRule(r, ctx, iAxis, m);
    return change;
}

// Mode 0 leaves everything alone. Mode 1 returns X to time while several sensors change channels
// or when iSerialCompare is not 1; a channel that stays on X is then mostly kept as laid out.
// Other modes lay out the axes anew.
EAxisResult ApplyXAxis(SMeasureSettings& r, SAxisContext& ctx, int iMode)
{
    SMeasureSettings::SAxis& x = Axis(r, AXIS_X);
    if (iMode == 0)
        return EAxisResult::Unchanged;
    if (iMode == 1 && ((ctx.nSensors > 1 && ctx.bChannelChanging) || ctx.iSerialCompare != 1))
        x.iMeasurand = AXIS_TIME;
    if (x.iMeasurand == AXIS_TIME)
        return AssignAxesTimeBased(r, ctx, 0);
    if (x.iMeasurand >= AXIS_CHANNEL_A && x.iMeasurand <= AXIS_P2)
    {
        AssignAxesByChannel(r, ctx, x.iMeasurand - 2, iMode == 1 ? 1 : 0);
        return EAxisResult::Done;
    }
    // X shows neither time nor a channel or power here, so time is the fallback.
    x.iMeasurand = AXIS_TIME;
    return AssignAxesTimeBased(r, ctx, iMode == 1 ? 1 : 0);
}

// iChannel counts from 0, its measurand from 2. X is searched first, so a channel shown there
// gives 0; -1 means no axis shows it. The axes 5 and 6 are not searched.
int FindAxisOfChannel(const SMeasureSettings& r, int nSensors, int iChannel)
{
    const int iLast = nSensors > 1 ? 4 : 2;
    for (int k = 0; k <= iLast; ++k)
        if (r.sAxis[static_cast<std::size_t>(k)].iMeasurand == iChannel + 2)
            return k;
    return -1;
}

// Several sensors give a fixed 6, whether or not the rows are active. One sensor gives 2 only if
// both channels are active and the check box of the second is shown.
int ShownYAxisCount(const SMeasureSettings& r, int nSensors)
{
    if (nSensors > 1)
        return 6;
    return r.sChannel[1].bCheckShown != 0 && RowActive(r, 0) && RowActive(r, 1) ? 2 : 1;
}

// --- channels -----------------------------------------------------------------------------------
SFrameChannels ApplyChannelsToFrame(const SMeasureSettings& r, int nSensors)
{
    SFrameChannels out;
    if (nSensors > 1)
    {
        for (int i = 0; i < 6; ++i)
            out.abShown[static_cast<std::size_t>(i)] = RowActive(r, i);
        return out;
    }
    out.bSetSelection = true;
    const bool a = RowActive(r, 0);
    const bool b = RowActive(r, 1);
    // B is chosen whenever A is inactive, even if B is inactive as well, so the frame still shows
    // one channel.
    if (!a)
    {
        out.eSelection = EChannelSelection::OnlyB;
        out.abShown[1] = true;
    }
    else if (!b)
    {
        out.eSelection = EChannelSelection::OnlyA;
        out.abShown[0] = true;
    }
    else
    {
        out.eSelection =
            r.sAxis[1].iMeasurand == 3 ? EChannelSelection::AAndBWithBFirst : EChannelSelection::AAndB;
        out.abShown[0] = out.abShown[1] = true;
        out.bTwoChannelsInUse = true;
    }
    return out;
}

// Counts rows 0 to 3 only; the power rows 4 and 5 are left out.
int CountActiveChannels(const SMeasureSettings& r)
{
    int n = 0;
    for (int i = 0; i < 4; ++i)
        n += RowActive(r, i) ? 1 : 0;
    return n;
}

// Clears the channel rows and leaves only the first active. Axes and trigger sources are not
// touched; ResetAxisAssignment reads bActive, so it has to run after this if the axes are to
// match.
void ResetMeasureDefaults(SMeasureSettings& r)
{
    for (auto& c : r.sChannel)
        c = {};
    r.sChannel[0].bActive = 1;
    r.sChannel[4].bCheckEnabled = 1;
    r.sChannel[5].bCheckEnabled = 1;
    r.iDurationUnitId = IDS_UNIT_SECONDS;
    r.dSampleInterval = 0.001;
    r.dTrigStartValue = 0.0;
    r.dTrigStopValue = 0.0;
    r.dMeasureDuration = 1.0;
    r.dNumberOfMeasurements = 1.0;
    r.iNumberOfSeries = 1;
}

// The list ends at the user slot or at the first negative unit id, whichever comes first. The user
// unit appears in brackets and only with a factor other than 0. As nothing is skipped in between,
// a position in the list equals the unit index.
std::vector<SUnitItem> UnitComboItems(const std::vector<QString>& astrUnit, const std::vector<int>& aiUnitId,
                                      int iUserSlot, double dUserFactor)
{
    std::vector<SUnitItem> items;
    const std::size_t n = std::min(astrUnit.size(), aiUnitId.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        if (static_cast<int>(i) == iUserSlot)
        {
            if (dUserFactor != 0.0)
                items.push_back({QLatin1Char('[') + astrUnit[i] + QLatin1Char(']'), static_cast<int>(i)});
            break;
        }
        if (aiUnitId[i] < 0)
            break;
        items.push_back({astrUnit[i], static_cast<int>(i)});
    }
    return items;
}

// --- triggers -----------------------------------------------------------------------------------
void UpdateStartSourceFields(SMeasureSettings& r, int nSensors, int64_t tNow)
{
    r.bTrigStartBySeries = 0;
    const int s = r.iTrigStartSource;
    if (s == SOURCE_OFF)
    {
        r.bTrigStartHasValue = 0;
        r.bTrigStartByTime = 0;
    }
    else if (s >= 1 && s <= 6)
    {
        r.bTrigStartHasValue = 1;
        // Only source 2 of a single sensor keeps its chosen direction; for the other thresholds it
        // goes back to 0.
        if (s != 2 || nSensors > 1)
            r.iTrigStartDirection = 0;
        r.bTrigStartByTime = 0;
        r.dTrigStartValue = 0.0;
    }
    else if (s == SOURCE_TIME)
    {
        r.bTrigStartHasValue = 0;
        r.bTrigStartByTime = 1;
        // The same lead of 15 as in StartTimeNotInPast, so a freshly chosen start time is not
        // already over.
        r.tTrigStartTime = tNow + 15;
    }
    else if (s == SOURCE_SERIES)
    {
        r.bTrigStartHasValue = 0;
        r.bTrigStartByTime = 0;
        r.bTrigStartBySeries = 1;
    }
}

void UpdateStopSourceFields(SMeasureSettings& r, int nSensors)
{
    const int s = r.iTrigStopSource;
    if (s == SOURCE_OFF)
    {
        r.bTrigStopHasValue = r.bTrigStopByDuration = r.bTrigStopByCount = 0;
    }
    else if (s >= 1 && s <= 6)
    {
        r.bTrigStopHasValue = 1;
        if (s != 2 || nSensors > 1)
            r.iTrigStopDirection = 0;
        r.bTrigStopByDuration = r.bTrigStopByCount = 0;
        r.dTrigStopValue = 0.0;
    }
    else if (s == SOURCE_DURATION)
    {
        r.bTrigStopHasValue = 0;
        r.bTrigStopByDuration = 1;
        r.bTrigStopByCount = 0;
        // Starts with one whole unit: 1, 60 or 3600 seconds. In minutes at an interval of 0.001 s
        // the count becomes 60 / 0.001 = 60000. An interval close to 0 would make the quotient
        // useless, hence the fixed 1.
        r.dMeasureDuration = GetDurationUnitSeconds(r.iDurationUnitId);
        r.dNumberOfMeasurements = r.dSampleInterval < 0.000001 ? 1.0 : r.dMeasureDuration / r.dSampleInterval;
    }
    else if (s == SOURCE_COUNT)
    {
        r.bTrigStopHasValue = 0;
        r.bTrigStopByDuration = 0;
        r.bTrigStopByCount = 1;
        r.dNumberOfMeasurements = 1.0;
    }
}

// A time equal to now counts as past too and is moved ahead.
int64_t StartTimeNotInPast(int64_t tPicked, int64_t tNow)
{
    return tPicked <= tNow ? tNow + 15 : tPicked;
}

SEditResult SeriesEditChanged(const QString& strText)
{
    SEditResult out;
    out.strText = strText;
    // Removes one leading zero per call: "007" becomes "07" while the value is already 7. A lone
    // "0" stays here and is raised to "1" by the range check below.
    if (out.strText.startsWith(QLatin1Char('0')) && out.strText.size() > 1)
    {
        out.strText.remove(0, 1);
        out.bRewrite = true;
    }
    long long n = LeadingInteger(out.strText);
    if (n < 1)
    {
        out.strText = QStringLiteral("1");
        out.bRewrite = true;
        n = 1;
    }
    else if (n > 1000)
    {
        out.strText = QStringLiteral("1000");
        out.bRewrite = true;
        n = 1000;
    }
    out.dValue = static_cast<double>(n);
    return out;
}

SEditResult CountEditChanged(const QString& strText, int iChannelsInUse)
{
    SEditResult out;
    out.strText = strText;
    // The integer share per channel, for example 13333333 with three channels; a larger entry is
    // replaced by this number.
    const long long cap = MAX_RECORDED_VALUES / ChannelsForBound(iChannelsInUse);
    if (LeadingInteger(strText) > cap)
    {
        out.strText = QString::number(cap);
        out.bRewrite = true;
    }
    out.dValue = ReadNumberText(DigitsOnly(out.strText));
    return out;
}

SEditResult DurationEditChanged(const QString& strText, int iUnitSeconds, int iChannelsInUse,
                                double dInterval, int iReduction)
{
    SEditResult out;
    out.strText = strText;
    const int ch = ChannelsForBound(iChannelsInUse);
    const int red = iReduction < 1 ? 1 : iReduction;
    const double u = iUnitSeconds < 1 ? 1.0 : iUnitSeconds;
    const double n = static_cast<double>(LeadingInteger(strText));
    // 50000 s on one channel at 0.001 s would need 50000000 values and is rewritten to 40000. The
    // added 0.1 means that an entry right at the limit is rewritten as well, to the same number. A
    // reduction allows a correspondingly longer time.
    if (dInterval > 0.0 && u * n * ch / dInterval / red + 0.1 > MAX_RECORDED_VALUES)
    {
        out.strText =
            QString::number(static_cast<long long>((MAX_RECORDED_VALUES / ch) * dInterval / u * red));
        out.bRewrite = true;
    }
    QString filtered;
    for (const QChar c : out.strText)
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(','))
            filtered.append(c);
    double v = ReadNumberText(filtered);
    // Zero or an entry without a usable number becomes one unit, so the duration stays positive.
    // The value returned is in seconds, while the text stays in the chosen unit.
    if (v <= 0.0)
    {
        v = 1.0;
        out.strText = QStringLiteral("1");
        out.bRewrite = true;
    }
    out.dValue = u * v;
    return out;
}

QString ExpectedPointsText(const SMeasureSettings& r, int iChannelsInUse, int iReduction, int iLanguage)
{
    const int ch = ChannelsForBound(iChannelsInUse);
    const unsigned red = iReduction < 1 ? 1u : static_cast<unsigned>(iReduction);
    QString s = LoadLangString(r.iDurationUnitId);
    bool bNote = false;
    if (r.dMeasureDuration > 0.0 && r.dSampleInterval > 0.0)
    {
        const double p = r.dMeasureDuration / r.dSampleInterval / red;
        // p is per channel, so it is multiplied by the channels before the comparison. Above the
        // limit the possible share appears in whole millions instead: three channels give 13333333
        // and thus 13, followed by the limit note.
        if (ch * p <= 39999999.0)
            s += QStringLiteral(" (") + QString::number(static_cast<long long>(p));
        else
        {
            const long long mio = static_cast<long long>(((MAX_RECORDED_VALUES / ch) + 0.1) / 1000000);
            s += QStringLiteral(" (") + QString::number(mio) + QLatin1Char(' ') +
                 (iLanguage == 1000 ? QStringLiteral("millions") : QStringLiteral("Mio."));
            bNote = true;
        }
    }
    else
        s += QStringLiteral(" (0 ");
    s += QLatin1Char(' ') + LoadLangString(IDS_MEASURE_POINTS) +
         (bNote ? LoadLangString(IDS_LIMIT_NOTE) : QString()) + QLatin1Char(')');
    return s;
}

QString CountDurationText(const SMeasureSettings& r, int iChannelsInUse, int iReduction, int iLanguage,
                          long long llCountEditValue)
{
    const int ch = ChannelsForBound(iChannelsInUse);
    const double u = GetDurationUnitSeconds(r.iDurationUnitId);
    // The time the count takes, in the chosen unit: 90000 values at 0.001 s in minutes give 1.5.
    const double x = r.dNumberOfMeasurements * r.dSampleInterval / u * (iReduction < 1 ? 1 : iReduction);
    QString t = StripZeros(PrintfDouble("%0.4f", x));
    QChar sep = QLatin1Char('.');
    if (iLanguage == 1000)
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    else if (iLanguage == 0 || iLanguage == 2000 || iLanguage == 3000 || iLanguage == 4000)
    {
        t.replace(QLatin1Char('.'), QLatin1Char(','));
        sep = QLatin1Char(',');
    }
    const qsizetype p = t.indexOf(sep);
    // Shortens to about four digits: "12.3456" becomes "12.34", "1234.5" becomes "1234", and
    // longer integer parts lose only their decimals. Values below 1 keep their decimals, as
    // cutting would cost them significant digits.
    if (!t.startsWith(QLatin1Char('0')) && p >= 0)
    {
        if (p < 4)
            t = t.left(5);
        else if (p == 4)
            t = t.left(4);
        else
            t = t.left(p);
    }
    // True from the cap itself on, so the note also appears for an entry that CountEditChanged has
    // just cut down to the cap.
    const bool bNote = llCountEditValue > MAX_RECORDED_VALUES / ch - 1;
    return LoadLangString(IDS_MEASURE_POINTS) + QStringLiteral(" (") + t + QLatin1Char(' ') +
           LoadLangString(r.iDurationUnitId) + (bNote ? LoadLangString(IDS_LIMIT_NOTE) : QString()) +
           QLatin1Char(')');
}

// --- limits -------------------------------------------------------------------------------------
int LimitConditions(const QString& l1, const QString& u1, const QString& l2, const QString& u2)
{
    // Bit 1 stands for the first pair of limits, bit 2 for the second; one filled bound is enough.
    // Only the second upper limit given yields 2.
    return ((!l1.isEmpty() || !u1.isEmpty()) ? 1 : 0) | ((!l2.isEmpty() || !u2.isEmpty()) ? 2 : 0);
}

// k = 0 asks whether no pair is set at all, 1 and 2 ask for the bit of one pair, and any other k
// counts as off.
bool IsLimitConditionOff(int c, int k)
{
    if (k == 0)
        return c == 0;
    if (k == 1)
        return (c & 1) == 0;
    if (k == 2)
        return (c & 2) == 0;
    return true;
}

std::array<double, 6> ValuesForLimits(const std::array<double, 6>& adMaximum,
                                      const std::array<double, 6>& adPeak, int iStopSource,
                                      int iStopDirection, int nSensors)
{
    std::array<double, 6> values = adMaximum;
    const int iLastRow = nSensors > 1 ? 4 : 2;
    // A stop threshold on a channel in direction 0 takes that channel's peak instead of its
    // maximum. Sources count from 1 and rows from 0, so source 3 replaces entry 2. Power, timed
    // and counted stops keep the maximum.
    if (iStopDirection == 0 && iStopSource >= 1 && iStopSource <= iLastRow)
        values[static_cast<std::size_t>(iStopSource - 1)] = adPeak[static_cast<std::size_t>(iStopSource - 1)];
    return values;
}

EProgramCheck CheckProgramPath(const QString& strPath)
{
    const QString s = strPath.trimmed();
    if (s.isEmpty() || s == QStringLiteral("n.a."))
        return EProgramCheck::None;
    // The length is taken from the untrimmed text, while the file is looked up by the trimmed one.
    // A directory does not count as a program and ends as Missing.
    if (strPath.size() >= 1024)
        return EProgramCheck::TooLong;
    const QFileInfo info(s);
    return info.exists() && info.isFile() ? EProgramCheck::Run : EProgramCheck::Missing;
}

// --- software scaling ---------------------------------------------------------------------------
QString FormatScaleValue(double dTarget)
{
    // Infinity and NaN print as words, which the digit handling below cannot process.
    if (!std::isfinite(dTarget))
        return QStringLiteral("0");
    const bool bNegative = dTarget < 0.0;
    // The sign is taken off because RoundNines expects none, and is put back at the end unless the
    // value was rounded to "0", which avoids "-0".
    const QString s = StripZeros(PrintfDouble("%f", std::fabs(dTarget)));
    QString result = LimitLength(RoundNines(s));
    if (bNegative && result != QStringLiteral("0"))
        result.prepend(QLatin1Char('-'));
    return result;
}

SScaleResult ComputeScaleFactor(double dReference, double dTarget, double dFullScale, double dAduFullScale,
                                double dDisplayFactor)
{
    SScaleResult out;
    // Written as a negation so that NaN, for which the comparison is false, is rejected too.
    if (!(dReference >= 1e-9))
    {
        out.eCheck = EScaleCheck::ReferenceNotPositive;
        return out;
    }
    if (dFullScale == 0.0 || dAduFullScale == 0.0)
    {
        out.eCheck = EScaleCheck::NoFullScale;
        return out;
    }
    // Both full scales occur as divisors, which is why 0 is ruled out before. Target 100 at
    // reference 50, full scales 10 and 5 and display factor 1 run through 2, 20, 4, 20 to a factor
    // of 2.
    const double f =
        dTarget / dReference * dFullScale / dAduFullScale * dAduFullScale / dFullScale * dDisplayFactor;
    // Catches an overflow and a target that is not a finite number; dFactor then keeps its
    // default.
    if (!std::isfinite(f))
    {
        out.eCheck = EScaleCheck::NoFullScale;
        return out;
    }
    out.dFactor = f;
    return out;
}
} // namespace MeasureRules
