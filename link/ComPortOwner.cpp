#include "link/ComPortOwner.h"

#include "platform/MessageIds.h"
#include "link/ComPort.h"

CComPortOwner::CComPortOwner(CComPort& rLink)
    : CQueuedPortOwner(
          [&rLink](unsigned int nMsgId, uintptr_t wParam, intptr_t lParam)
          {
              if (nMsgId == WM_PORT_DATA)
                  rLink.COM_OnReceive(static_cast<int>(wParam), reinterpret_cast<const uint8_t*>(lParam));
          })
{
}
