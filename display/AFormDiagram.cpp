#include "display/AFormDiagram.h"

#include "base/LangStrings.h"
#include "base/NumberText.h"
#include "chart/PreparedImages.h"
#include "display/DisplayFrameHost.h"
#include "platform/MessageBoxService.h"
#include "platform/WindowTimers.h"

#include <QBackingStore>
#include <QDir>
#include <QElapsedTimer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace
{
// Colours of the curves 0..5 (red in the low byte).
constexpr std::array<unsigned int, kChannelCount> kCurveColours = {0xFF0000, 0x0000FF, 0x008000,
                                                                   0x4F4F2F, 0x0080FF, 0x000080};
constexpr unsigned int kUnusedAxisColour = 0xC0C0C0;
// The view follows the newest minute when more is recorded and the display period is short.
constexpr double kScrollWindowSeconds = 60.0;
constexpr int kShortestViewPeriod = 450;
constexpr int kFastRateViewPeriod = 3600;

const SChannelRecord& EmptyRecord()
{
    static const SChannelRecord record;
    return record;
}
} // namespace

bool PrepareDiagramRecording(IDiagramRecording& diagram,
                             const std::array<uint8_t, kChannelCount>& abChannelUsed, int nMaxPoints)
{
    std::array<bool, kChannelCount> abInUse{};
    for (std::size_t i = 0; i < abInUse.size(); ++i)
        abInUse[i] = abChannelUsed[i] != 0;
    if (std::none_of(abInUse.begin(), abInUse.end(), [](bool b) { return b; }))
        abInUse[CHANNEL_A] = true;
    if (!diagram.ReallocateStorage(nMaxPoints, abInUse))
        return false;
    diagram.MapChannelsToCurves();
    return true;
}

SDiagramChannelAxes DiagramChannelAxes(const SDiagramSettings& settings)
{
    auto yAxis = [&](int j) -> const SDiagramAxisSetting&
    { return settings.sAxis[static_cast<std::size_t>(j + 1)]; };
    const int iXMeasurand = settings.sAxis[0].iMeasurand;
    SDiagramChannelAxes axes;
    if (iXMeasurand >= AXIS_MEASURAND_CHANNEL_A)
    {
        for (int k = 0; k < kChannelCount; ++k)
        {
            for (int j = 0; j < kChannelCount; ++j)
            {
                if (yAxis(j).iMeasurand == k + AXIS_MEASURAND_CHANNEL_A)
                {
                    axes.aiChannelAxis[static_cast<std::size_t>(k)] = j;
                    break;
                }
            }
        }
    }
    // Channels without an axis of their own take the free Y axes (shown, no measurand) in turn.
    if (iXMeasurand != AXIS_MEASURAND_OFF)
    {
        int n = 0;
        for (int k = 0; k < kChannelCount; ++k)
        {
            const auto i = static_cast<std::size_t>(k);
            if (axes.aiChannelAxis[i] != -1 || k + AXIS_MEASURAND_CHANNEL_A == iXMeasurand)
                continue;
            for (int j = n; j <= 3; ++j)
            {
                if (yAxis(j).bShown && yAxis(j).iMeasurand < 1)
                {
                    axes.aiChannelAxis[i] = j;
                    ++n;
                    break;
                }
            }
        }
    }
    for (int j = 0; j < 5; ++j)
    {
        const auto it = std::find(axes.aiChannelAxis.begin(), axes.aiChannelAxis.end(), j);
        axes.aiAxisChannel[static_cast<std::size_t>(j)] =
            it == axes.aiChannelAxis.end() ? -1 : static_cast<int>(it - axes.aiChannelAxis.begin());
    }
    return axes;
}

CAFormDiagram::CAFormDiagram(QWidget* pParent)
    : QWidget(pParent), m_pTimers(std::make_unique<CWindowTimers>([this](unsigned int nId) { OnTimer(nId); }))
{
    setObjectName(QStringLiteral("DiagramView"));
    m_adSample.fill(0.0);
}

CAFormDiagram::~CAFormDiagram()
{
    m_pTimers.reset();
}

void CAFormDiagram::OnInitialUpdate(IDisplayFrameHost* pHost)
{
    if (!m_bFirstUpdate)
        return;
    m_pFrameHost = pHost;
    if (m_pFrameHost != nullptr)
        m_pFrameHost->RegisterDiagramView(*this);
    m_pGraphWnd = new CGraphicDisplayWnd(); // owned by this form once created inside it
    m_pGraphWnd->Create(this, ID_GRAPH_PLACEHOLDER);
    m_pGraphWnd->SetOutputFolderSource([this]
                                       { return m_pHost ? m_pHost->DiagramOutputFolder() : QString(); });
    m_pGraphWnd->show();
    for (int i = 0; i < kChannelCount; ++i)
        m_pGraphWnd->SetCurveLineWidth(i, 1);
    ApplyLanguageTexts();
    m_bFirstUpdate = false;
    resizeEvent(nullptr);
}

void CAFormDiagram::resizeEvent(QResizeEvent* pEvent)
{
    if (pEvent)
        QWidget::resizeEvent(pEvent);
    // The diagram window sits on the form with a narrow margin, as the bar lays it out.
    if (m_pGraphWnd)
        m_pGraphWnd->setGeometry(9, 9, std::max(0, width() - 19), std::max(0, height() - 19));
}

namespace
{
// How long a window shown for the first time holds its painting back for the worker at most.
constexpr qint64 kWindowPictureWaitMs = 1000;
} // namespace

void CAFormDiagram::PrepareWindowPicture()
{
    // A window shown for the first time gets its own picture at its first paint, and the first
    // writing of that fresh memory costs a page fault for every page, far more than the painting
    // itself: the picture is made now and its memory made ready on the worker, and the window's
    // painting waits for that (a second at most) instead of paying for it in one turn. Only a
    // form that is a window of its own holds its painting back: the window it sits in otherwise
    // (the main window, shown long before a recording) is none of the form's business.
    QWidget* pWindow = window();
    QBackingStore* pStore = pWindow->backingStore();
    if (pWindow != this || pStore == nullptr || pStore->size() == pWindow->size() ||
        !pWindow->updatesEnabled())
        return;
    pStore->resize(pWindow->size());
    QPaintDevice* pDevice = pStore->paintDevice();
    if (pDevice == nullptr || pDevice->devType() != QInternal::Image)
        return;
    const std::shared_ptr<const std::atomic<bool>> pbReady =
        CPreparedImages::Touch(*static_cast<const QImage*>(pDevice));
    pWindow->setUpdatesEnabled(false);
    auto* pPoll = new QTimer(pWindow);
    pPoll->setInterval(1);
    QElapsedTimer waited;
    waited.start();
    connect(pPoll, &QTimer::timeout, pWindow,
            [pPoll, pWindow, pbReady, waited]
            {
                if (!pbReady->load(std::memory_order_acquire) && waited.elapsed() < kWindowPictureWaitMs)
                    return;
                pPoll->stop();
                pPoll->deleteLater();
                pWindow->setUpdatesEnabled(true);
            });
    pPoll->start();
}

void CAFormDiagram::showEvent(QShowEvent* pEvent)
{
    QWidget::showEvent(pEvent);
    PrepareWindowPicture();
    if (m_pHost && m_pHost->IsStartUpComplete() && !m_bFirstUpdate)
        ApplyLanguageTexts();
}

void CAFormDiagram::FitToBar(QWidget* pBar, int nLeft, int nTop, int nRight, int nBottom)
{
    if (!pBar || !pBar->isAncestorOf(this))
        return;
    setGeometry(0, 0, nRight - nLeft, nBottom - nTop);
    if (m_pGraphWnd)
        m_pGraphWnd->setGeometry(nLeft + 9, nTop + 9, nRight - nLeft - 19, nBottom - nTop - 19);
}

// ---------------------------------------------------------------------------------------------
// Recording set-up

bool CAFormDiagram::ReallocateStorage(int nMaxPoints, std::span<const bool> abChannelInUse)
{
    return m_pGraphWnd && m_pGraphWnd->ReallocateStorage(nMaxPoints, abChannelInUse);
}

void CAFormDiagram::MapChannelsToCurves()
{
    const SDiagramSettings settings = m_pHost ? m_pHost->DiagramSettings() : SDiagramSettings{};
    auto yAxis = [&](int j) -> const SDiagramAxisSetting&
    { return settings.sAxis[static_cast<std::size_t>(j + 1)]; };

    m_iXMeasurand = settings.sAxis[0].iMeasurand;
    m_bXAxisShown = settings.sAxis[0].bShown;
    for (int k = 0; k < kChannelCount; ++k)
    {
        const auto i = static_cast<std::size_t>(k);
        m_abCurveInUse[i] = yAxis(k).bShown && yAxis(k).iMeasurand > 0;
        m_aiYMeasurand[i] = yAxis(k).iMeasurand;
    }
    const SDiagramChannelAxes axes = DiagramChannelAxes(settings);
    m_aiChannelAxis = axes.aiChannelAxis;
    m_aiAxisChannel = axes.aiAxisChannel;
    // The start forgets the measurand of an axis that draws nothing; the sensors' curves are
    // those of that state.
    std::array<int, kChannelCount> aiDrawn{};
    for (std::size_t i = 0; i < aiDrawn.size(); ++i)
        aiDrawn[i] = m_abCurveInUse[i] ? m_aiYMeasurand[i] : -1;
    m_aiSensorCurve = SensorCurves(aiDrawn);
    m_bMapped = true;
}

void CAFormDiagram::SetCurveUse(int iCurve, bool bInUse, int iMeasurand)
{
    if (iCurve < 0 || iCurve >= kChannelCount)
        return;
    const auto i = static_cast<std::size_t>(iCurve);
    // Only a sensor or power channel is drawn as a curve, as at the start of a recording.
    const bool bDrawn = bInUse && iMeasurand >= AXIS_MEASURAND_CHANNEL_A;
    m_abCurveInUse[i] = bDrawn;
    m_aiYMeasurand[i] = iMeasurand;
    if (!m_pGraphWnd)
        return;
    // The axis of a curve that holds no points of a recording is named at once after what it is to
    // show: the diagram names its axes whenever it shows, not only from the next start.
    const bool bHoldsPoints =
        m_bStarted && std::find(m_aiStoredCurve.begin(), m_aiStoredCurve.end(), iCurve) != m_aiStoredCurve.end();
    if (!bHoldsPoints)
        ApplyCurveCaption(iCurve);
    // Before the first recording the axis shows (or hides) with its title, as the start will
    // show it; there are no points to draw yet.
    if (!m_bStarted)
    {
        m_pGraphWnd->showCurve(iCurve, false, bDrawn, false);
        return;
    }
    // A diagram that holds a recording follows the box at once, not with its next refresh (which
    // at high rates is seconds away, and after the end of a run never comes). A curve is shown at
    // once only when it holds that sensor's points; another measurand waits for the next start.
    if (bDrawn)
    {
        const int iChannel = iMeasurand - AXIS_MEASURAND_CHANNEL_A;
        if (iChannel >= kChannelCount || m_aiStoredCurve[static_cast<std::size_t>(iChannel)] != iCurve)
            return;
        ApplyCurveCaption(iCurve);
        m_pGraphWnd->SetAxisColor(iCurve, 0U);
    }
    // A curve already drawn (or hidden) as asked keeps its axes as they stand: the page names the
    // curves each time it is shown, and fitting the axes to the points anew would undo the view
    // the user chose (the cursor's and a scrolled view keep their ranges and ticks).
    if (m_pGraphWnd->IsCurveShown(iCurve) == bDrawn)
        return;
    m_pGraphWnd->showCurve(iCurve, bDrawn, bDrawn, bDrawn);
}

void CAFormDiagram::SetXAxisUse(int iMeasurand, bool bShown)
{
    // A recording keeps the X axis it was drawn against until the next start.
    if (m_bStarted || !m_pGraphWnd)
        return;
    m_iXMeasurand = bShown ? iMeasurand : -1;
    m_bXAxisShown = bShown;
    ApplyXAxisCaption();
}

void CAFormDiagram::SetPointLimit(bool bEnabled, int nMaxCount)
{
    m_bPointLimit = bEnabled;
    m_nPointLimit = nMaxCount;
}

int CAFormDiagram::GetMaxPointCount() const
{
    const std::array<uint8_t, kChannelCount> abUsed =
        m_pHost ? m_pHost->ChannelUsed() : std::array<uint8_t, kChannelCount>{};
    int nMax = 0;
    for (int k = 0; k < kChannelCount; ++k)
    {
        if (abUsed[static_cast<std::size_t>(k)])
            nMax = std::max(nMax, m_anPointCount[static_cast<std::size_t>(k)]);
    }
    return nMax;
}

void CAFormDiagram::ResetPointCount(int iChannel)
{
    if (iChannel >= 0 && iChannel < kChannelCount)
        m_anPointCount[static_cast<std::size_t>(iChannel)] = 0;
}

bool CAFormDiagram::StartGraph(bool bClear)
{
    // Each start consumes the mapping: a start on an old one would file samples under curves of
    // another configuration. It is refused, and the program goes on.
    if (!m_bMapped)
    {
        CMessageBoxService::Show(this, QStringLiteral("Error:\nGRAPH isn't ready to start."), EBoxButtons::Ok,
                                 EBoxIcon::Error);
        return false;
    }
    m_bStarted = true;
    m_bGraphMeasureStart = true;
    m_bAxesSettled = false;
    m_nSettleCountdown = 2;
    // The curves and axes set below are painted once, as the start ends, not once each.
    const CGraphicDisplayWnd::CRedrawHold hold(m_pGraphWnd);

    if (bClear && m_pGraphWnd)
    {
        for (int k = 0; k < kChannelCount; ++k)
        {
            m_pGraphWnd->ClearCurve(k);
            ResetPointCount(k);
            m_aiStoredCurve[static_cast<std::size_t>(k)] = -1;
        }
        m_pGraphWnd->OnCommand(ID_DIAGRAM_RESET);
        m_pGraphWnd->OnCommand(ID_DIAGRAM_ZOOM_OUT);
    }
    // A recording starts with the axes choosing their steps, whatever mode the last one ended in.
    if (m_pGraphWnd)
        m_pGraphWnd->RestoreAutoStep();

    const SDiagramSettings settings = m_pHost ? m_pHost->DiagramSettings() : SDiagramSettings{};
    m_dSampleInterval = settings.dSampleInterval;
    const unsigned int nReduction = m_pHost ? static_cast<unsigned int>(m_pHost->ReductionFactor()) : 1U;
    m_dDisplayPeriod = nReduction * m_dSampleInterval;

    if (!m_bXAxisShown)
        m_iXMeasurand = -1;
    for (int k = 0; k < kChannelCount; ++k)
    {
        const auto i = static_cast<std::size_t>(k);
        if (!m_abCurveInUse[i])
            m_aiYMeasurand[i] = -1;
        if (m_pGraphWnd)
            m_pGraphWnd->SetAxisColor(k, m_abCurveInUse[i] ? 0U : kUnusedAxisColour);
    }
    ApplyCurveSettings();

    if (m_iXMeasurand >= AXIS_MEASURAND_TIME && m_iXMeasurand <= AXIS_MEASURAND_CHANNEL_P2)
    {
        m_dX = m_iXMeasurand == AXIS_MEASURAND_TIME ? 0.0 : -1000.0;
        m_dXMin = 1e99;
        m_dXMax = -1e99;
    }

    m_nViewPeriod = static_cast<int>(m_dSampleInterval * 1000.0);
    if (m_nViewPeriod >= kShortestViewPeriod)
        m_nViewPeriod = (2 * m_nViewPeriod) / 3;
    if (m_nViewPeriod < kShortestViewPeriod)
        m_nViewPeriod = kShortestViewPeriod;

    m_bMapped = false;
    m_pTimers->Arm(TIMER_REFRESH, m_nViewPeriod);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Samples

int CAFormDiagram::TimeModeCurve(int iChannel, bool bSeveralSensors, int iSelection)
{
    if (!bSeveralSensors && iSelection == 4)
        return iChannel == 0 ? 1 : 0;
    if (!bSeveralSensors && iSelection == 2)
        return 0;
    return iChannel;
}

std::array<int, kChannelCount> CAFormDiagram::SensorCurves(const std::array<int, kChannelCount>& aiYMeasurand)
{
    // A Y axis may show another sensor than its position (settings kept from an earlier
    // connection, or moved by a change of another axis); its curve must then draw that sensor, or
    // the axis title and the values disagree. A channel no axis names keeps its own curve when that
    // is free, else the first free one, so that its points are still counted and stored.
    std::array<int, kChannelCount> aiCurve{};
    aiCurve.fill(-1);
    std::array<bool, kChannelCount> abTaken{};
    for (int k = 0; k < kChannelCount; ++k)
    {
        const auto it = std::find(aiYMeasurand.begin(), aiYMeasurand.end(), k + AXIS_MEASURAND_CHANNEL_A);
        if (it == aiYMeasurand.end())
            continue;
        const auto j = static_cast<std::size_t>(it - aiYMeasurand.begin());
        aiCurve[static_cast<std::size_t>(k)] = static_cast<int>(j);
        abTaken[j] = true;
    }
    for (int k = 0; k < kChannelCount; ++k)
    {
        auto& rCurve = aiCurve[static_cast<std::size_t>(k)];
        if (rCurve != -1)
            continue;
        if (!abTaken[static_cast<std::size_t>(k)])
            rCurve = k;
        else
        {
            const auto it = std::find(abTaken.begin(), abTaken.end(), false);
            if (it == abTaken.end())
                continue;
            rCurve = static_cast<int>(it - abTaken.begin());
        }
        abTaken[static_cast<std::size_t>(rCurve)] = true;
    }
    return aiCurve;
}

const SChannelRecord& CAFormDiagram::RecordOfChannel(int iChannel) const
{
    if (!m_pHost)
        return EmptyRecord();
    const bool bSeveral = m_pHost->CountActivePorts() >= 2;
    const int iRecord = bSeveral ? m_pHost->ChannelSensor(iChannel) : iChannel;
    return iRecord >= 0 && iRecord < kChannelCount ? m_pHost->ChannelRecord(iRecord) : EmptyRecord();
}

int CAFormDiagram::PointDecimals(int iChannel, int iCurve) const
{
    // A sensor measured but shown on no axis is still recorded on a curve of its own; the decimals
    // of that curve's axis belong to no channel (none at all when the axis is off), and rounding to
    // them would turn 0.34 N·m into 0 in the diagram and the measured-value file.
    if (iCurve >= 0 && iCurve < kChannelCount &&
        m_aiYMeasurand[static_cast<std::size_t>(iCurve)] == iChannel + AXIS_MEASURAND_CHANNEL_A)
        return m_anDecimals[static_cast<std::size_t>(iCurve)];
    return ChannelDecimals(iChannel);
}

double CAFormDiagram::AddSample(const std::array<double, kChannelCount>& adValues, bool bSeveralSensors,
                                const std::array<uint8_t, kChannelCount>& abPresent, int iSelection,
                                double dXInOut)
{
    if (m_bPointLimit && m_anPointCount[0] >= m_nPointLimit)
        return dXInOut;

    const std::array<uint8_t, kChannelCount> abUsed = m_pHost ? m_pHost->ChannelUsed() : abPresent;
    std::array<double, kChannelCount> adValue = adValues;
    for (int k = 0; k < kChannelCount; ++k)
    {
        const auto i = static_cast<std::size_t>(k);
        if (abUsed[i])
            adValue[i] = RoundToDecimals(adValue[i], RecordOfChannel(k).m_iDecimals);
        m_adSample[i] = abPresent[i] ? adValue[i] : DIAGRAM_ABSENT_VALUE;
    }
    if (!m_bGraphMeasureStart)
        return dXInOut;

    const bool bChannelMode = IsChannelMode();
    if (bChannelMode)
        m_dX = adValue[static_cast<std::size_t>(m_iXMeasurand - AXIS_MEASURAND_CHANNEL_A)];
    m_dXMin = std::min(m_dXMin, m_dX);
    m_dXMax = std::max(m_dXMax, m_dX);

    if (!m_bAxesSettled && --m_nSettleCountdown == 0)
        m_bAxesSettled = true;
    for (int k = 0; k < kChannelCount; ++k)
    {
        const auto i = static_cast<std::size_t>(k);
        m_adLastValues[i] = abPresent[i] ? adValue[i] : 0.0;
    }

    const bool bRecording = m_pHost && m_pHost->IsRecording();
    auto filter = [this](int iRing, double x, double& dOut)
    { return m_pHost ? m_pHost->FilterValue(iRing, x, dOut) : false; };

    double dX = m_dX;
    if (bChannelMode)
    {
        double dMean = 0.0;
        if (filter(0, m_dX, dMean))
            dX = RoundToDecimals(dMean, m_nXDecimals);
        else if (bRecording)
            dX = dMean;
        else
            dX = RoundToDecimals(m_dX, m_nXDecimals);
    }

    for (int k = 0; k < kChannelCount; ++k)
    {
        const auto i = static_cast<std::size_t>(k);
        if (!abPresent[i])
            continue;
        int iCurve = 0;
        if (bChannelMode)
        {
            if (k + AXIS_MEASURAND_CHANNEL_A == m_iXMeasurand)
                continue;
            iCurve = m_aiChannelAxis[i];
        }
        else
        {
            iCurve = bSeveralSensors ? m_aiSensorCurve[i] : TimeModeCurve(k, bSeveralSensors, iSelection);
        }
        const int nDecimals = PointDecimals(k, iCurve);
        double dY = 0.0;
        double dMean = 0.0;
        if (filter(k + 1, m_adLastValues[i], dMean))
            dY = RoundToDecimals(dMean, nDecimals);
        else if (bRecording)
            continue;
        else
            dY = RoundToDecimals(m_adLastValues[i], nDecimals);
        m_anPointCount[i] = iCurve < 0 || !m_pGraphWnd ? -1 : m_pGraphWnd->AddPoint(iCurve, dX, dY);
        if (iCurve >= 0)
            m_aiStoredCurve[i] = iCurve;
    }

    if (!bChannelMode)
    {
        dXInOut = m_dX;
        m_dX += m_dSampleInterval;
    }
    if (dXInOut >= 2.0)
        dXInOut += 1e-8;
    return dXInOut;
}

// ---------------------------------------------------------------------------------------------
// View refresh

void CAFormDiagram::UpdateView(EViewRefresh eMode)
{
    const bool bFinal = eMode == EViewRefresh::Final;
    if (m_pHost && m_pHost->IsWaitingForTrigger())
    {
        m_pTimers->Kill(TIMER_REFRESH);
        if (!bFinal)
            m_pTimers->Arm(TIMER_REFRESH, 50);
        return;
    }
    m_pTimers->Kill(TIMER_REFRESH);

    const bool bChannelMode = IsChannelMode();
    bool bFull = true;
    if (m_iXMeasurand == AXIS_MEASURAND_TIME)
        bFull = m_dXMax < kScrollWindowSeconds || bFinal;
    else if (bChannelMode)
        bFull = m_bStarted || bFinal;

    const bool bBarShown = m_pHost && m_pHost->IsDiagramBarShown();
    if (m_pGraphWnd && (bFull || (m_bAxesSettled && bBarShown)))
    {
        for (int i = 0; i < kChannelCount; ++i)
        {
            if (m_abCurveInUse[static_cast<std::size_t>(i)])
            {
                m_pGraphWnd->showCurve(i, true, true, true);
                if (bFull)
                    m_pGraphWnd->SetAxisAutoScale(i, true);
            }
            else
            {
                m_pGraphWnd->showCurve(i, false, false, false);
            }
        }
        // Before the first sample there is no recorded range to show.
        if (m_dXMin <= m_dXMax)
        {
            if (!bChannelMode && m_dXMax >= kScrollWindowSeconds && !bFinal && m_dDisplayPeriod < 0.05)
                m_pGraphWnd->SetScrollWidth(kScrollWindowSeconds);
            else
                m_pGraphWnd->SetXRange(m_dXMin, m_dXMax);
        }
    }
    if (m_dSampleInterval < 0.02)
        m_nViewPeriod = kFastRateViewPeriod;
    if (!bFinal)
        m_pTimers->Arm(TIMER_REFRESH, m_nViewPeriod);
}

void CAFormDiagram::OnTimer(unsigned int nId)
{
    switch (nId)
    {
    case TIMER_REFRESH:
        UpdateView(EViewRefresh::Timer);
        break;
    case TIMER_AUTO_SAVE:
    case TIMER_SAVE:
    case TIMER_PRINT:
        SaveGraphAndRestore(nId);
        break;
    default:
        m_pTimers->Kill(nId);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Captions, formats and texts

QString CAFormDiagram::GetChannelCaption(int iMeasurand, bool bTwoLines) const
{
    QString strName;
    QString strUnit;
    const bool bSeveral = m_pHost && m_pHost->CountActivePorts() >= 2;
    if (iMeasurand == AXIS_MEASURAND_OFF)
    {
        strName = LoadLangString(5158);
        strUnit = QStringLiteral("N.L");
    }
    else if (iMeasurand == AXIS_MEASURAND_TIME)
    {
        strName = LoadLangString(5256);
        strUnit = LoadLangString(5190);
    }
    else if (iMeasurand >= AXIS_MEASURAND_CHANNEL_A && iMeasurand <= AXIS_MEASURAND_CHANNEL_P2)
    {
        const int iChannel = iMeasurand - AXIS_MEASURAND_CHANNEL_A;
        if (!bSeveral)
        {
            strName = LoadLangString(5319 + iMeasurand);
            strUnit = m_pHost ? m_pHost->ChannelRecord(iChannel).SelectedUnitText() : QString();
        }
        else
        {
            if (iMeasurand >= 6)
                strName = QStringLiteral("P%1").arg(iMeasurand - 5);
            else
                strName = QStringLiteral("%1.%2").arg(LoadLangString(5111).left(4)).arg(iMeasurand - 1);
            strUnit = RecordOfChannel(iChannel).SelectedUnitText();
        }
    }
    else
    {
        strName = QStringLiteral("n.a.");
        strUnit = QStringLiteral("default");
    }
    return strName + (bTwoLines ? QStringLiteral("\n[") : QStringLiteral(" [")) + strUnit + QLatin1Char(']');
}

int CAFormDiagram::ChannelDecimals(int iChannel) const
{
    const int iRecord = m_pHost ? m_pHost->ChannelSensor(iChannel) : iChannel;
    const int n =
        m_pHost && iRecord >= 0 && iRecord < kChannelCount ? m_pHost->ChannelRecord(iRecord).m_iDecimals : 0;
    return std::clamp(n, 0, 8);
}

QString CAFormDiagram::MakeChannelFormat(int iChannel, int& nDecimals, int nDecimalsGiven) const
{
    nDecimals = nDecimalsGiven < 0 ? ChannelDecimals(iChannel) : std::clamp(nDecimalsGiven, 0, 8);
    return QStringLiteral("%0.") + QString::number(nDecimals) + QLatin1Char('f');
}

QString CAFormDiagram::GetAxisFormat(int iMeasurand, int& nDecimals) const
{
    switch (iMeasurand)
    {
    case AXIS_MEASURAND_TIME:
        return QStringLiteral("%0.2f");
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
        return MakeChannelFormat(iMeasurand - AXIS_MEASURAND_CHANNEL_A, nDecimals);
    case 3:
        if (m_pHost && m_pHost->CountActivePorts() < 2 && m_pHost->IsPxaWithDigitalInput())
        {
            nDecimals = 0;
            return QStringLiteral("%0.1f");
        }
        return MakeChannelFormat(CHANNEL_B, nDecimals);
    default:
        return QStringLiteral("n.a.");
    }
}

void CAFormDiagram::ApplyCurveSettings()
{
    if (!m_pGraphWnd)
        return;
    const CGraphicDisplayWnd::CRedrawHold hold(m_pGraphWnd);
    ApplyXAxisCaption();
    for (int i = 0; i < kChannelCount; ++i)
        ApplyCurveCaption(i);
}

void CAFormDiagram::ApplyXAxisCaption()
{
    if (m_iXMeasurand < AXIS_MEASURAND_TIME)
    {
        m_pGraphWnd->SetXAxisLabel(QString());
        m_bXAxisShown = false;
    }
    else
    {
        m_pGraphWnd->SetXAxisLabel(GetChannelCaption(m_iXMeasurand, false));
        GetAxisFormat(m_iXMeasurand, m_nXDecimals);
    }
}

void CAFormDiagram::ApplyCurveCaption(int i)
{
    const auto k = static_cast<std::size_t>(i);
    const int c = m_aiYMeasurand[k];
    if (c >= AXIS_MEASURAND_CHANNEL_A)
    {
        m_pGraphWnd->SetAxisLabel(i, GetChannelCaption(c, true));
        m_pGraphWnd->SetCurveName(i, GetChannelCaption(c, false));
        m_pGraphWnd->SetAxisFormat(i, GetAxisFormat(c, m_anDecimals[k]));
        m_pGraphWnd->SetCurveColor(i, kCurveColours[k]);
    }
    else
    {
        m_pGraphWnd->SetAxisLabel(i, QString());
        m_pGraphWnd->SetCurveName(i, QString());
        m_pGraphWnd->SetAxisFormat(i, QStringLiteral("%0.0f"));
        m_abCurveInUse[k] = 0;
    }
}

void CAFormDiagram::SetMenuTexts(int iLanguageOffset)
{
    struct SMenuTexts
    {
        const char* pszZoomIn;
        const char* pszZoomOut;
        const char* pszPan;
        const char* pszCursor;
        const char* pszGrid;
        const char* pszLegend;
        const char* pszPrint;
        const char* pszSavePicture;
        const char* pszSaveFailed;
    };
    static constexpr SMenuTexts kGerman = {"Zoom in",
                                           "Zoom out",
                                           "Verschieben",
                                           "Cursor",
                                           "Raster ein/aus",
                                           "Legende anzeigen",
                                           "Diagramm drucken",
                                           "Diagramm als Bild speichern...",
                                           "Das Bild konnte nicht gespeichert werden:"};
    static constexpr SMenuTexts kEnglish = {"Zoom in",
                                            "Zoom out",
                                            "Scrolling",
                                            "Cursor",
                                            "Grid on/off",
                                            "show Legend",
                                            "Print diagram",
                                            "Save diagram as picture...",
                                            "The picture could not be saved:"};
    static constexpr SMenuTexts kFrench = {"Zoom avant",
                                           "Zoom arrière",
                                           "Défilement",
                                           "Curseur",
                                           "Grille oui/non",
                                           "Afficher la légende",
                                           "Imprimer le diagramme",
                                           "Enregistrer le diagramme comme image...",
                                           "L'image n'a pas pu être enregistrée :"};
    // Every language other than German and French reads the English set.
    const SMenuTexts& t = iLanguageOffset == LANG_GERMAN   ? kGerman
                          : iLanguageOffset == LANG_FRENCH ? kFrench
                                                           : kEnglish;
    m_pGraphWnd->SetMenuTextSelect(QString());
    m_pGraphWnd->SetMenuTextZoomIn(QString::fromUtf8(t.pszZoomIn));
    m_pGraphWnd->SetMenuTextZoomOut(QString::fromUtf8(t.pszZoomOut));
    m_pGraphWnd->SetMenuTextPan(QString::fromUtf8(t.pszPan));
    m_pGraphWnd->SetMenuTextCursor(QString::fromUtf8(t.pszCursor));
    m_pGraphWnd->SetMenuTextGrid(QString::fromUtf8(t.pszGrid));
    m_pGraphWnd->SetMenuTextFitX(QString());
    m_pGraphWnd->SetMenuTextFitY(QString());
    m_pGraphWnd->SetMenuTextLegend(QString::fromUtf8(t.pszLegend));
    m_pGraphWnd->SetMenuTextCurveOnOff(QString());
    m_pGraphWnd->SetMenuTextMeasure(QString());
    m_pGraphWnd->SetMenuTextReset(QString());
    m_pGraphWnd->SetMenuTextProperties(QString());
    m_pGraphWnd->SetChartOutputMenuTexts(QString::fromUtf8(t.pszPrint), QString::fromUtf8(t.pszSavePicture),
                                         QString::fromUtf8(t.pszSaveFailed));
}

void CAFormDiagram::ApplyLanguageTexts()
{
    if (!m_pGraphWnd)
        return;
    const int iOffset = m_pHost ? m_pHost->LanguageOffset() : g_iLanguageOffset;
    SetMenuTexts(iOffset);
    const QChar chSeparator = DecimalSeparatorOf(iOffset);
    m_pGraphWnd->SetDecimalSeparator(chSeparator.isNull() ? QChar(QLatin1Char('.')) : chSeparator);

    // The property pages' texts in the current language, like every other text of the form.
    m_pGraphWnd->LoadDialogTexts();
    m_pGraphWnd->LoadTipTexts();
    ApplyCurveSettings();
    m_pGraphWnd->update();
}

// ---------------------------------------------------------------------------------------------
// Pictures

bool CAFormDiagram::CreateOutputDirectory(const QString& strPath)
{
    return !strPath.isEmpty() && QDir().mkpath(strPath);
}

void CAFormDiagram::AutoSaveDiagram()
{
    m_bGraphMeasureStart = false;
    if (!m_pHost || m_pHost->IsWaitingForTrigger())
        return;
    const SDiagramAutoSave setting = m_pHost->AutoSaveSetting();
    if (!setting.bEnabled)
    {
        m_pHost->ShowReadyAfterRecording(false);
        return;
    }
    if (!CreateOutputDirectory(setting.strDirectory))
    {
        m_pHost->ShowReadyAfterRecording(true);
        CMessageBoxService::Show(this,
                                 LoadLangString(5289) + QStringLiteral(" '") + setting.strDirectory +
                                     QStringLiteral("' ") + LoadLangString(5290),
                                 EBoxButtons::Ok, EBoxIcon::None);
        return;
    }
    m_strAutoSaveFile = m_pHost->PrepareDiagramFileName();
    m_pHost->SizeDiagramBarForOutput();
    m_pTimers->Arm(TIMER_AUTO_SAVE, 1);
}

void CAFormDiagram::SaveDiagramPictureSoon()
{
    m_pTimers->Arm(TIMER_SAVE, 1);
}

void CAFormDiagram::PrintDiagramSoon()
{
    m_pTimers->Arm(TIMER_PRINT, 1);
}

void CAFormDiagram::SaveGraphAndRestore(unsigned int nTimer)
{
    m_pTimers->Kill(nTimer);
    if (!m_pHost || !m_pGraphWnd)
        return;
    switch (nTimer)
    {
    case TIMER_AUTO_SAVE:
        m_pGraphWnd->SaveGraphBitmap(m_strAutoSaveFile);
        m_pHost->RestoreDiagramBar();
        if (!m_pHost->IsSensorLostDuringMeasurement())
            m_pHost->ShowReadyAfterRecording(true);
        else
            m_pHost->EndBusyCursor();
        m_pHost->ContinueAfterAutoSavedPicture();
        break;
    case TIMER_SAVE:
        m_pGraphWnd->SaveGraphBitmap(m_pHost->ChosenDiagramFile());
        m_pHost->RestoreDiagramBar();
        m_pHost->EndBusyCursor();
        break;
    case TIMER_PRINT:
        m_pGraphWnd->SaveGraphBitmap(m_pHost->PrintDiagramFile());
        m_pHost->RestoreDiagramBar();
        m_pHost->PrintMeasurement();
        m_pHost->EndBusyCursor();
        break;
    default:
        break;
    }
}
