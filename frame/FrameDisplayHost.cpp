#include "frame/FrameDisplayHost.h"

#include "display/AFormChannelX.h"
#include "display/AFormDiagram.h"
#include "display/AFormLight.h"
#include "platform/MessageIds.h"
#include "platform/WindowMessages.h"

#include <QWidget>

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
