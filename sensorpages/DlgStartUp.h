#pragma once

#include "protocol/link/ILinkStartUp.h"

#include <QDialog>

class ILinkTimerHost;
class QLabel;
class QProgressBar;

// The start-up dialog (197): shown once per run while the first sensor search looks for sensors,
// with the search's progress. It announces itself to the main window directly when it is made.
class CDlgStartUp : public QDialog, public ILinkStartUp
{
    Q_OBJECT

public:
    static constexpr int IDD = 197;

    // pTimerHost: the main window, on which the dialog starts the search.
    CDlgStartUp(QWidget* pParent, ILinkTimerHost* pTimerHost);

    // The first search of the run begins shortly after the dialog is shown.
    void StartSearchSoon();

    bool GetOnlyUsb() override { return m_bOnlyUsb; }
    void SetOnlyUsb(bool bOnlyUsb) { m_bOnlyUsb = bOnlyUsb; }
    void SetSearchActive(bool bActive) override { m_bSearchActive = bActive; }
    bool IsSearchActive() const { return m_bSearchActive; }
    void StartSearchProgress(int nPorts) override;
    void StepSearchProgress(ESearchProgressStep eStep) override;
    void PortSearchDone(int iPort) override;
    void EndSearchProgress() override;
    void Hide() override { hide(); }
    void ShowSensorNotFound() override;

private:
    static constexpr int kStepsPerPort = 10;

    ILinkTimerHost* m_pTimerHost = nullptr;
    QLabel* m_pText = nullptr;
    QProgressBar* m_pProgress = nullptr;
    bool m_bOnlyUsb = false;
    bool m_bSearchActive = false;
};
