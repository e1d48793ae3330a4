#pragma once

#include "shell/PageDialog.h"

#include <QPointer>

// The around-trigger window: how the trigger channel's value stands against the start and stop
// triggers while a measurement runs. A child window of the measure-and-diagram page.
class CDlgAroundTriggers : public CPageDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 221;

    explicit CDlgAroundTriggers(QWidget* pParent);

    void SetMainFrame(QObject* pMainFrame) { m_pMainFrame = pMainFrame; }
    QObject* MainFrame() const { return m_pMainFrame; }

private:
    QPointer<QObject> m_pMainFrame;
};
