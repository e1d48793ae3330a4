#include "display/AFormChannelX.h"
#include "display/AFormDiagram.h"
#include "display/AFormLight.h"
#include "display/DisplayFrameHost.h"
#include "frame/FrameHosts.h"
#include "platform/MessageIds.h"
#include "platform/WindowMessages.h"

#include <QWidget>
#include <memory>

namespace
{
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
} // namespace

void CFrameDisplayHost::RegisterChannelView(CAFormChannelX& rView)
{
    CWindowMessages::Post(&m_rWindow, WM_REGISTER_CHANNEL_VIEW + static_cast<unsigned int>(rView.Channel()),
                          CWindowMessages::ParamOf(&rView), CAFormChannelX::kRegistrationMark);
}

void CFrameDisplayHost::RegisterDiagramView(CAFormDiagram& rView)
{
    CWindowMessages::Post(&m_rWindow, WM_REGISTER_DIAGRAM_VIEW, CWindowMessages::ParamOf(&rView),
                          CAFormDiagram::REGISTRATION_TAG);
}

void CFrameDisplayHost::RegisterLightView(CAFormLight& rView)
{
    CWindowMessages::Post(&m_rWindow, WM_REGISTER_LIGHT_VIEW, CWindowMessages::ParamOf(&rView),
                          CAFormLight::REGISTRATION_TAG);
}

void CFrameDisplayHost::TakeKeyboardFocus()
{
    m_rWindow.setFocus();
}

std::unique_ptr<IDisplayFrameHost> MakeDisplayHost(QWidget& rWindow)
{
    return std::make_unique<CFrameDisplayHost>(rWindow);
}
