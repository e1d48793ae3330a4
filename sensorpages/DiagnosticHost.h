#pragma once

#include <QRect>

#include <optional>

class ILinkOperations;
class ILinkTimerHost;

// What the diagnostic page needs of the main window: the link whose scan records it groups and
// whose raw requests it sends, the timer table the frame's steps run from, and the frame's state.
class IDiagnosticHost
{
public:
    virtual ~IDiagnosticHost() = default;

    virtual ILinkOperations& DiagnosticLink() = 0;
    // The frame's timer table: the activation of the groups found runs as a frame step.
    virtual ILinkTimerHost& DiagnosticTimers() = 0;
    // True while the main window is still being set up: the page neither lays itself out nor
    // stops a measurement then.
    virtual bool IsFrameInitPending() const = 0;
    virtual void EndBusyCursor() = 0;
    virtual void PressStop() = 0;
    // The client rectangle of the main view the page fills; none without a view.
    virtual std::optional<QRect> MainViewClientRect() const = 0;
};
