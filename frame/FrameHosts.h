#pragma once

// The small hosts through which the main window's view, pages, bars and start-up dialog reach the
// window. Each host is one file (FrameXHost.cpp) holding its class and its maker; the window owns
// what the makers return and wires the parts together.

#include <array>
#include <memory>

class CChannelSetup;
class CChannelValues;
class CChannelViewTable;
class CMainFrame;
class IDiagnosticHost;
class IDisplayFrameHost;
class IDocumentationHost;
class IMainViewHost;
class IMeasureAdjustHost;
class IMeasureDiagramHost;
class IPageFrameHost;
class ISensorCalibrationHost;
class ISensorConnectionHost;
class ISensorInformationHost;
class IStartUpHost;
class QWidget;
struct SChannelSettings;

// What the user chose for the search and connection, kept by the window (its settings and timers
// read it) and set by the connection page through its host.
struct SConnectionChoices
{
    // The start-up dialog's only-USB choice ("SearchForOnlyUSBPorts").
    bool bSearchForOnlyUsbPorts = false;
    // Multi-sensor activation: attempts so far, the chosen group and the group slot per sensor.
    int iActivationAttempts = 0;
    int iChosenGroup = -1;
    std::array<int, 4> aiSensorGroup{-1, -1, -1, -1};
};

std::unique_ptr<IMainViewHost> MakeViewHost(CMainFrame& frame);
std::unique_ptr<IPageFrameHost> MakePageFrameHost(CMainFrame& frame);
std::unique_ptr<IDisplayFrameHost> MakeDisplayHost(QWidget& rWindow);
std::unique_ptr<IStartUpHost> MakeStartUpHost(CMainFrame& frame);
std::unique_ptr<ISensorConnectionHost> MakeSensorConnectionHost(CMainFrame& frame,
                                                                SConnectionChoices& rChoices);
std::unique_ptr<IDocumentationHost> MakeDocumentationHost(CMainFrame& frame);
std::unique_ptr<IDiagnosticHost> MakeDiagnosticHost(CMainFrame& frame);
std::unique_ptr<ISensorInformationHost> MakeSensorInformationHost(CMainFrame& frame);
std::unique_ptr<ISensorCalibrationHost> MakeSensorCalibrationHost(CMainFrame& frame);
std::unique_ptr<IMeasureAdjustHost> MakeMeasureAdjustHost(CMainFrame& frame, SChannelSettings& rSettings,
                                                          CChannelValues& rValues,
                                                          const CChannelSetup& rSetup,
                                                          const CChannelViewTable& rViews);
std::unique_ptr<IMeasureDiagramHost> MakeMeasureDiagramHost(CMainFrame& frame, CChannelValues& rValues);
