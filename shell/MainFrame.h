#pragma once

#include "platform/WindowMessages.h"

#include <QMainWindow>
#include <QPointer>

#include <array>

class CTq7View;
class QEvent;

// The program's main window: the hub where the view and the pages announce themselves. This is
// its first stage: it holds the main view, takes the registrations of the view and the mode
// pages into its view table, and leaves the keys to the window's own handling.
class CMainFrame : public QMainWindow, public CMessageReceiver
{
    Q_OBJECT

public:
    // View-table slots of the registrations this window takes so far.
    static constexpr int VT_PAGE_BACKDROP = 7;
    static constexpr int VT_PAGE_DIAGNOSTIC = 14;
    static constexpr int VT_TRIGGER_DIALOG = 23;
    static constexpr int VT_COUNT = 24;

    CMainFrame();
    ~CMainFrame() override;

    // Builds the window with its view; false when that fails.
    bool LoadFrame(const QString& strTitle);
    CTq7View* MainView() const { return m_pView; }

    // 1 when the main window consumes the key or mouse event before the window it is meant for.
    virtual int HandleShortcutKey(QObject* pReceiver, QEvent* pEvent);

    qintptr OnWindowMessage(unsigned int nMessage, quintptr wParam, qintptr lParam) override;
    QObject* RegisteredView(int nSlot) const;
    QObject* RegisteredMainView() const { return m_pMainView.data(); }

    // Current operating mode (the page's dialog id); 0 before the first switch.
    int m_iActivDisplayMenu = 0;
    // Set until every view and page has registered and the start-up has completed.
    int m_bInitPending = 1;

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void SaveSettings();

    CTq7View* m_pView = nullptr; // child of this window
    QPointer<QObject> m_pMainView;
    std::array<QPointer<QObject>, VT_COUNT> m_apView;
};
