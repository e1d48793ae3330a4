/*
 * Gives the queued owner one handler that sorts messages by id and ignores unknown ones.
 */
#include "link/ComPortOwner.h"

#include "platform/MessageIds.h"
#include "link/ComPort.h"

#include <utility>

// The handler holds rLink by reference, so the link must outlive it.
CComPortOwner::CComPortOwner(CComPort& rLink, std::function<void(uint32_t)> onPortEvent)
    : CQueuedPortOwner(
          [&rLink, onEvent = std::move(onPortEvent)](unsigned int nMsgId, uintptr_t wParam, intptr_t lParam)
          {
              // wParam is the byte count, lParam the buffer's address.
              if (nMsgId == WM_PORT_DATA)
                  rLink.COM_OnMainPortData(static_cast<int>(wParam), reinterpret_cast<const uint8_t*>(lParam));
              else if (nMsgId == WM_PORT_EVENT && onEvent)
                  onEvent(static_cast<uint32_t>(wParam));
          })
{
}
