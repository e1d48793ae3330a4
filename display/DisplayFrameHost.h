#pragma once

class CAFormChannelX;
class CAFormDiagram;
class CAFormLight;

// What the views in the main window's bars (channel views, diagram form, OK/not-OK light) need of
// the main window: to be announced once, and the keyboard for the main window's menu keys.
class IDisplayFrameHost
{
public:
    virtual ~IDisplayFrameHost() = default;

    // Announce a view; the main window takes it up from its event queue, so a view may announce
    // itself while it is still being set up.
    virtual void RegisterChannelView(CAFormChannelX& rView) = 0;
    virtual void RegisterDiagramView(CAFormDiagram& rView) = 0;
    virtual void RegisterLightView(CAFormLight& rView) = 0;
    // Alt pressed inside a docked view: the main window takes the keyboard focus.
    virtual void TakeKeyboardFocus() = 0;
};
