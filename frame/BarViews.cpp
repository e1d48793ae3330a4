#include "frame/BarViews.h"

#include "display/AFormChannelX.h"
#include "display/AFormDiagram.h"
#include "display/AFormLight.h"
#include "display/DisplayFrameHost.h"
#include "platform/MessageIds.h"
#include "platform/WindowMessages.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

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

QWidget* CreateBarView(EBarView eView, QWidget* pBar, IDisplayFrameHost& rHost, QObject& rFrameWindow,
                       std::unique_ptr<IDiagramFormHost> pDiagramHost)
{
    if (eView <= EBarView::ChannelP2)
    {
        // A channel bar carries its channel's view; it registers with the main window.
        CAFormChannelX* pChannelView = CreateChannelView(static_cast<int>(eView), pBar); // owned by the bar
        pChannelView->setObjectName(QLatin1String(NameOf(eView)));
        pChannelView->OnInitialUpdate(&rHost);
        return pChannelView;
    }
    if (eView == EBarView::Diagram)
    {
        // The diagram form registers itself at its first update and then creates its window.
        auto* pDiagram = new CAFormDiagram(pBar); // owned by the bar
        pDiagram->SetOwnedHost(std::move(pDiagramHost));
        pDiagram->OnInitialUpdate(&rHost);
        return pDiagram;
    }
    if (eView == EBarView::Light)
    {
        // The OK/not-OK light registers itself at its first update.
        auto* pLight = new CAFormLight(pBar); // owned by the bar
        pLight->setObjectName(QLatin1String(NameOf(eView)));
        pLight->setMinimumSize(120, 40);
        pLight->OnInitialUpdate(&rHost);
        return pLight;
    }
    auto* pView = new CPlainBarView(pBar, NameOf(eView)); // owned by the bar
    const unsigned int nMessage = RegistrationOf(eView);
    CWindowMessages::Post(&rFrameWindow, nMessage, CWindowMessages::ParamOf(pView), nMessage);
    return pView;
}
