#pragma once

class QEvent;
class QObject;

// What the main view needs of the window it sits in: the operating mode shown, whether the
// start-up is still under way, and the window's shortcut keys, offered before the view's own.
class IMainViewHost
{
public:
    virtual ~IMainViewHost() = default;

    virtual int GetOperatingMode() const = 0;
    // True until every view and page has registered and the start-up has completed.
    virtual bool IsFrameInitPending() const = 0;
    // 1 when the window consumes the key or mouse event before the window it is meant for.
    virtual int HandleShortcutKey(QObject* pReceiver, QEvent* pEvent) = 0;
};
