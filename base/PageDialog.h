#pragma once

#include <QWidget>

#include <memory>

class CWindowTimers;
class QEvent;
class QObject;

// What every page needs of the main window it sits in.
class IPageFrameHost
{
public:
    virtual ~IPageFrameHost() = default;
    // Offers a key or mouse event meant for the page or one of its controls to the main window's
    // shortcuts; true when the main window took it.
    virtual bool OfferShortcut(QObject* pReceiver, QEvent* pEvent) = 0;
};

// A page of the main view (or a modeless child window of a page), made in two steps as the
// view needs them: constructed without a parent, then created as a child of its parent window.
// Its dialog id names the page and doubles as its operating-mode id.
class CPageDialog : public QWidget
{
    Q_OBJECT

public:
    explicit CPageDialog(int nDialogId, QWidget* pParent = nullptr);
    ~CPageDialog() override;

    // Puts the page into pParent (hidden) and runs its first initialisation; false when the
    // page cannot be built.
    bool Create(QWidget* pParent);
    bool IsCreated() const { return m_bCreated; }
    int DialogId() const { return m_nDialogId; }

    // The page's one-shot timers, armed by the link through the main window: arming an armed id
    // replaces its delay; the page's OnTimer runs once per arming.
    void SetTimer(unsigned uId, unsigned uDelayMs);
    void KillTimer(unsigned uId);
    CWindowTimers& Timers();
    // Runs the step of a timer the main window keeps for this page.
    void RunTimerStep(unsigned uId) { OnTimer(uId); }
    // Re-applies the page's texts in the current language; false when a text is missing.
    virtual bool SetLanguageTexts() { return true; }
    // The key and mouse handling the mode pages share: an event meant for the page or one of its
    // controls is offered to the main window's shortcuts first; true when the main window took it.
    virtual bool PreTranslateMessage(QObject* pReceiver, QEvent* pEvent);
    // The main window; found through the page's window when not set.
    void SetFrameHost(IPageFrameHost* pHost) { m_pFrameHost = pHost; }

protected:
    // The page's one-time set-up once it has its parent window.
    virtual bool OnInitDialog() { return true; }
    // The step of a page timer; the timer is already killed.
    virtual void OnTimer(unsigned uId) { (void)uId; }

private:
    const int m_nDialogId;
    bool m_bCreated = false;
    std::unique_ptr<CWindowTimers> m_pTimers;
    IPageFrameHost* m_pFrameHost = nullptr;
};
