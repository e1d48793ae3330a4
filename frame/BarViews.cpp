#include "frame/BarViews.h"

#include "display/AFormChannelX.h"
#include "display/AFormDiagram.h"
#include "display/AFormLight.h"
#include "platform/MessageIds.h"
#include "platform/WindowMessages.h"
#include "frame/DiagramFrameHost.h"
#include "frame/MainFrame.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace
{

// A bar's view until the view of its kind takes its place: an empty area that registers like it.
class CPlainBarView : public QWidget
{
public:
    CPlainBarView(QWidget* pBar, const char* pszName) : QWidget(pBar)
    {
        setObjectName(QLatin1String(pszName));
        setMinimumSize(120, 40);
    }
};

unsigned int RegistrationOf(EBarView eView)
{
    switch (eView)
    {
    case EBarView::Light:
        return WM_REGISTER_LIGHT_VIEW;
    case EBarView::Diagram:
        return WM_REGISTER_DIAGRAM_VIEW;
    default:
        return WM_REGISTER_CHANNEL_VIEW + static_cast<unsigned int>(eView);
    }
}

const char* NameOf(EBarView eView)
{
    static const char* const aszNames[] = {"ChannelViewA",  "ChannelViewB",  "ChannelViewC", "ChannelViewD",
                                           "ChannelViewP1", "ChannelViewP2", "LightView",    "DiagramView"};
    return aszNames[static_cast<int>(eView)];
}

} // namespace

QWidget* CreateBarView(EBarView eView, QWidget* pBar, CMainFrame& rFrame)
{
    if (eView <= EBarView::ChannelP2)
    {
        // A channel bar carries its channel's view; it registers with the main window.
        CAFormChannelX* pChannelView = CreateChannelView(static_cast<int>(eView), pBar); // owned by the bar
        pChannelView->setObjectName(QLatin1String(NameOf(eView)));
        pChannelView->OnInitialUpdate(&rFrame);
        return pChannelView;
    }
    if (eView == EBarView::Diagram)
    {
        // The diagram form registers itself at its first update and then creates its window.
        auto* pDiagram = new CAFormDiagram(pBar); // owned by the bar
        pDiagram->SetOwnedHost(MakeFrameDiagramHost(rFrame));
        pDiagram->OnInitialUpdate(&rFrame);
        return pDiagram;
    }
    if (eView == EBarView::Light)
    {
        // The OK/not-OK light registers itself at its first update.
        auto* pLight = new CAFormLight(pBar); // owned by the bar
        pLight->setObjectName(QLatin1String(NameOf(eView)));
        pLight->setMinimumSize(120, 40);
        pLight->OnInitialUpdate(&rFrame);
        return pLight;
    }
    auto* pView = new CPlainBarView(pBar, NameOf(eView)); // owned by the bar
    const unsigned int nMessage = RegistrationOf(eView);
    CWindowMessages::Post(&rFrame, nMessage, CWindowMessages::ParamOf(pView), nMessage);
    return pView;
}

// The views' announcements reach the main window as queued registration messages, so a view can
// announce itself before it is fully set up and the main window takes it up afterwards.
void CMainFrame::RegisterChannelView(CAFormChannelX& rView)
{
    CWindowMessages::Post(this, WM_REGISTER_CHANNEL_VIEW + static_cast<unsigned int>(rView.Channel()),
                          CWindowMessages::ParamOf(&rView), CAFormChannelX::kRegistrationMark);
}

void CMainFrame::RegisterDiagramView(CAFormDiagram& rView)
{
    CWindowMessages::Post(this, WM_REGISTER_DIAGRAM_VIEW, CWindowMessages::ParamOf(&rView),
                          CAFormDiagram::REGISTRATION_TAG);
}

void CMainFrame::RegisterLightView(CAFormLight& rView)
{
    CWindowMessages::Post(this, WM_REGISTER_LIGHT_VIEW, CWindowMessages::ParamOf(&rView),
                          CAFormLight::REGISTRATION_TAG);
}
