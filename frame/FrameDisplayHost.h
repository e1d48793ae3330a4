#pragma once

#include "display/DisplayFrameHost.h"

class QWidget;

// The bars' views' view of the main window: their announcements go to the window as queued
// registration messages, so a view may announce itself before it is fully set up and the window
// takes it up afterwards; Alt in a docked view gives the window the keyboard focus. The main window
// owns it and hands it to the views it makes for its bars.
class CFrameDisplayHost final : public IDisplayFrameHost
{
public:
    explicit CFrameDisplayHost(QWidget& rWindow) : m_rWindow(rWindow) {}

    void RegisterChannelView(CAFormChannelX& rView) override;
    void RegisterDiagramView(CAFormDiagram& rView) override;
    void RegisterLightView(CAFormLight& rView) override;
    void TakeKeyboardFocus() override;

private:
    QWidget& m_rWindow;
};
