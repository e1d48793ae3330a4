#include "platform/WindowMessages.h"

#include <QMetaObject>

bool CWindowMessages::Post(QObject* pTarget, unsigned int nMessage, quintptr wParam, qintptr lParam)
{
    if (pTarget == nullptr || dynamic_cast<CMessageReceiver*>(pTarget) == nullptr)
        return false;
    // The target is the context object of the queued call: Qt drops the call when the target is
    // destroyed first. The receiver is looked up again at delivery, after any destruction began.
    return QMetaObject::invokeMethod(
        pTarget,
        [pTarget, nMessage, wParam, lParam]
        {
            if (auto* pReceiver = dynamic_cast<CMessageReceiver*>(pTarget))
                pReceiver->OnWindowMessage(nMessage, wParam, lParam);
        },
        Qt::QueuedConnection);
}

qintptr CWindowMessages::Send(QObject* pTarget, unsigned int nMessage, quintptr wParam, qintptr lParam)
{
    auto* pReceiver = dynamic_cast<CMessageReceiver*>(pTarget);
    return pReceiver != nullptr ? pReceiver->OnWindowMessage(nMessage, wParam, lParam) : 0;
}
