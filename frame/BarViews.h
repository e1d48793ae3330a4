#pragma once

#include <memory>

class IDiagramFormHost;
class IDisplayFrameHost;
class QObject;
class QWidget;

// The views the main window's docking bars carry.
enum class EBarView
{
    ChannelA,
    ChannelB,
    ChannelC,
    ChannelD,
    ChannelP1,
    ChannelP2,
    Light,  // the OK/not-OK light
    Diagram // the diagram form
};

// Makes the view of a bar as a child of pBar. The view announces itself once to the main window,
// as every view does at its first update (channel views with their channel's message, the light
// and the diagram view with theirs) through rHost; a plain view posts its registration to
// rFrameWindow. The diagram form is given pDiagramHost.
QWidget* CreateBarView(EBarView eView, QWidget* pBar, IDisplayFrameHost& rHost, QObject& rFrameWindow,
                       std::unique_ptr<IDiagramFormHost> pDiagramHost = {});
