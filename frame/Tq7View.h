#pragma once

#include "frame/DlgQvBk.h"

#include <QPlainTextEdit>
#include <QPointer>

#include <array>
#include <memory>

class CDlgSensorConnection;
class CDlgSensorInformationPxa;
class CDlgMeasureAdjust;
class CDlgDocumentation;
class CDlgSensorCalibration;
class CDlgMeasureDiagram;
class CDlgDiagnostic;
class CDlgAroundTriggers;
class IMainViewHost;
class CPageDialog;
class IDocumentationHost;
class IDiagnosticHost;
class IPageFrameHost;
class ISensorConnectionHost;
class IMeasureAdjustHost;
class IMeasureDiagramHost;
class ISensorCalibrationHost;
class ISensorInformationHost;

// The hosts the main window gives its view and the view's pages: small objects it owns.
struct SPageHosts
{
    IMainViewHost* pView = nullptr;
    IPageFrameHost* pPageFrame = nullptr; // every page's
    ISensorConnectionHost* pSensorConnection = nullptr;
    IDocumentationHost* pDocumentation = nullptr;
    IDiagnosticHost* pDiagnostic = nullptr;
    ISensorInformationHost* pSensorInformation = nullptr;
    ISensorCalibrationHost* pSensorCalibration = nullptr;
    IMeasureAdjustHost* pMeasureAdjust = nullptr;
    IMeasureDiagramHost* pMeasureDiagram = nullptr;
};

// Where and how large the start page's logo is drawn.
struct SLogoPlacement
{
    int x = 0;
    int y = 0;
    double dZoom = 0.0;
};

// The main window's only view: a read-only, caret-less edit area that owns the eight operating-
// mode pages and the around-trigger window. It builds them, announces itself and them once to
// the main window, sizes the start page's logo and routes keys to the main window first.
//
// The pages are constructed, created, hidden, registered and destroyed in one fixed order:
// 131, 133, 202, 135, 136, 137, 138, 139.
class CTq7View : public QPlainTextEdit, public IBackdropView
{
    Q_OBJECT

public:
    static constexpr int kLogoWidth = 161; // pixels at zoom 1

    explicit CTq7View(QWidget* pParent = nullptr);
    ~CTq7View() override;

    // Gives the view and its pages their hosts (before the pages are created).
    void SetPageHosts(const SPageHosts& hosts);
    // Creates the pages inside the view, hides them and registers everything with the main
    // window (once).
    void OnInitialUpdate();
    void RegisterPagesWithFrame();
    // The size handling of the view; also called by the main window to lay the pages out again.
    void OnSize(int cx, int cy);
    void PlaceBackdropLogo() override { OnSize(width(), height()); }
    // Destroys the pages in their order.
    void OnDestroy();

    // Logo factor for the smaller side m of the client area, before the 1.3 enlargement.
    static double LogoFactor(int m);
    static SLogoPlacement ComputeLogoPlacement(int cx, int cy);

    bool IsFirstUpdatePending() const { return m_bFirstUpdate != 0; }
    CDlgQvBk* BackdropPage() const { return m_pDlgTOBk.get(); }
    CDlgSensorConnection* SensorConnectionPage() const { return m_pDlgSensorConnection.get(); }
    CDlgMeasureDiagram* MeasureDiagramPage() const { return m_pDlgMeasureDiagram.get(); }
    CDlgAroundTriggers* AroundTriggersDialog() const;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    static constexpr std::size_t kPageCount = 8;

    // The eight pages in their fixed order.
    std::array<CPageDialog*, kPageCount> Pages() const;
    void ConstructAroundTriggersDialog();
    bool PreTranslateMessage(QObject* pReceiver, QEvent* pEvent);
    IMainViewHost* Frame() const;

    QPointer<QWidget> m_pMainFrame;
    IMainViewHost* m_pHost = nullptr;
    std::unique_ptr<CDlgQvBk> m_pDlgTOBk;
    std::unique_ptr<CDlgSensorConnection> m_pDlgSensorConnection;
    std::unique_ptr<CDlgSensorInformationPxa> m_pDlgSensorInformation;
    std::unique_ptr<CDlgMeasureAdjust> m_pDlgMeasureAdjust;
    std::unique_ptr<CDlgDocumentation> m_pDlgDocumentation;
    std::unique_ptr<CDlgSensorCalibration> m_pDlgSensorCalibration;
    std::unique_ptr<CDlgMeasureDiagram> m_pDlgMeasureDiagram;
    std::unique_ptr<CDlgDiagnostic> m_pDlgDiagnostic;
    // A child of the measure-and-diagram page, destroyed with it.
    QPointer<CDlgAroundTriggers> m_pDlgAroundTriggers;
    int m_bFirstUpdate = 1;
};
