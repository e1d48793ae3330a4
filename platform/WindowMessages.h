#pragma once

#include <QObject>
#include <QtGlobal>

// Numbered messages between the program's windows. A window that takes messages derives from
// CMessageReceiver (besides QObject) and handles (number, first parameter, second parameter).
//
// Post: the message is queued and handled after the current handler has returned, in posting
// order, on the receiver's thread; posting is allowed from any thread. A message posted to a
// window that is destroyed before it is handled is dropped.
// Send: the receiver's handler runs at once, on the caller's (user-interface) thread, and its
// result is returned.
class CMessageReceiver
{
public:
    virtual ~CMessageReceiver() = default;
    virtual qintptr OnWindowMessage(unsigned int nMessage, quintptr wParam, qintptr lParam) = 0;
};

class CWindowMessages
{
public:
    // false when the target is missing or takes no messages.
    static bool Post(QObject* pTarget, unsigned int nMessage, quintptr wParam = 0, qintptr lParam = 0);
    // 0 when the target is missing or takes no messages.
    static qintptr Send(QObject* pTarget, unsigned int nMessage, quintptr wParam = 0, qintptr lParam = 0);

    // A window travels as the first parameter of the registrations.
    template <class T> static quintptr ParamOf(T* pObject) { return reinterpret_cast<quintptr>(pObject); }
    template <class T> static T* ObjectOf(quintptr wParam) { return reinterpret_cast<T*>(wParam); }
};
