/*
 * Feeds the link from port messages: only WM_PORT_DATA reaches COM_OnReceive, with wParam passed
 * as an int and lParam as a byte pointer.
 */
#include "protocol/ComPortOwner.h"

#include "platform/MessageIds.h"
#include "protocol/ComPort.h"

CComPortOwner::CComPortOwner(CComPort& rLink) : m_rLink(rLink) {}

void CComPortOwner::PostToOwner(std::function<void()> call)
{
    QMetaObject::invokeMethod(&m_context, std::move(call), Qt::QueuedConnection);
}

void CComPortOwner::OnPortMessage(unsigned int nMsgId, uintptr_t wParam, intptr_t lParam)
{
    if (nMsgId == WM_PORT_DATA)
        m_rLink.COM_OnReceive(static_cast<int>(wParam), reinterpret_cast<const uint8_t*>(lParam));
}
