/*
 * Connects channel views with the shared channel values. A registration message carries the slot
 * number in its offset; Register stores the view there and hands it the values. As field gate of
 * the values, the table passes the question about a field on to the view in that slot. The
 * destructor undoes both links, so the values object must outlive the table.
 */
#include "display/ChannelViewTable.h"

#include "display/AFormChannelX.h"
#include "platform/MessageIds.h"

CChannelViewTable::CChannelViewTable(CChannelValues& rValues) : m_rValues(rValues)
{
    m_rValues.SetFieldGate(this);
}

CChannelViewTable::~CChannelViewTable()
{
    // Views that outlive the table no longer read values that may go with it.
    for (const QPointer<CAFormChannelX>& pView : m_apView)
    {
        if (pView)
            pView->SetChannelValues(nullptr);
    }
    m_rValues.SetFieldGate(nullptr);
}

bool CChannelViewTable::OnRegisterMessage(unsigned int nMessage, QObject* pWindow)
{
    if (nMessage < WM_REGISTER_CHANNEL_VIEW || nMessage >= WM_REGISTER_CHANNEL_VIEW + kChannelCount)
        return false;
    return Register(static_cast<int>(nMessage - WM_REGISTER_CHANNEL_VIEW),
                    qobject_cast<CAFormChannelX*>(pWindow));
}

bool CChannelViewTable::Register(int iChannel, CAFormChannelX* pView)
{
    // The QPointer turns null when its view is destroyed, which frees the slot for a new view;
    // while the first one lives, a second is refused.
    if (!IsValidChannel(iChannel) || pView == nullptr || m_apView[static_cast<std::size_t>(iChannel)])
        return false;
    m_apView[static_cast<std::size_t>(iChannel)] = pView;
    pView->SetChannelValues(&m_rValues);
    return true;
}

CAFormChannelX* CChannelViewTable::View(int iChannel) const
{
    return IsValidChannel(iChannel) ? m_apView[static_cast<std::size_t>(iChannel)].data() : nullptr;
}

bool CChannelViewTable::IsFieldUpdateAllowed(int iChannel, EChannelField eField) const
{
    // A channel without a view has nothing to protect; its texts are kept for a later view.
    const CAFormChannelX* pView = View(iChannel);
    return pView == nullptr || pView->IsFieldUpdateAllowed(eField);
}

void CChannelViewTable::LocalizeChannelViews()
{
    for (const QPointer<CAFormChannelX>& pView : m_apView)
    {
        if (pView)
            pView->LocalizeTexts();
    }
}
