#pragma once

#include <QDialog>

#include <optional>

#include "platform/MessageBoxService.h"
#include "sensorpages/SensorCalibrationHost.h"

class CDlgSensorCalibration;
class QLabel;
class QPushButton;

// What the step dialogs of a calibration share: they work on the members of the calibration page
// that made them, open where the last step dialog was left (the page's m_rcStepDialog), announce
// themselves once to the main window when the link must reach them, and give their view-table
// slot up when they go.
//
// A step dialog is shown window-modal without a nested event loop (open()): the page carries on
// in its finished() handler, so what the link reports while a dialog waits reaches the page's
// state and never a loop the link would have to leave first. The codes are IDOK and IDCANCEL.
class CCalibStepDialog : public QDialog
{
    Q_OBJECT

public:
    CCalibStepDialog(CDlgSensorCalibration& rPage, int nTemplateId, std::optional<ECalibDialogSlot> optSlot,
                     QWidget* pParent);
    ~CCalibStepDialog() override;

    int TemplateId() const { return m_nTemplateId; }
    // Escape and the close box end the dialog with IDCANCEL.
    void reject() override { done(IDCANCEL); }

protected:
    // The dialog's one-time set-up (after it has registered); then what every showing does.
    virtual void OnFirstShow() {}
    virtual void OnShow() = 0;
    void showEvent(QShowEvent* pEvent) override;

    // Moves to the page's shared step rectangle (position and size), when one is stored.
    void MoveToStepRect();
    // Keeps this dialog's rectangle as the page's shared step rectangle.
    void StoreStepRect();
    ISensorCalibrationHost* Host() const;
    QPushButton* AddButton(int nId, QWidget* pParent);
    QLabel* AddText(int nId, QWidget* pParent);

    CDlgSensorCalibration& m_rPage;

private:
    const int m_nTemplateId;
    const std::optional<ECalibDialogSlot> m_optSlot;
    bool m_bFirstInit = true;
};
