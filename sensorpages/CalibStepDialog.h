#pragma once

#include <QDialog>

#include <initializer_list>
#include <optional>
#include <vector>

#include "platform/MessageBoxService.h"
#include "sensorpages/SensorCalibrationHost.h"

class CCalibRunShared;
class QBoxLayout;
class QLabel;
class QProgressBar;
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
    CCalibStepDialog(CCalibRunShared& rPage, int nTemplateId, std::optional<ECalibDialogSlot> optSlot,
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
    // Grows the dialog until the texts set on showing fit.
    void FitToTexts();
    // Keeps this dialog's rectangle as the page's shared step rectangle.
    void StoreStepRect();
    ISensorCalibrationHost* Host() const;
    QPushButton* AddButton(int nId, QWidget* pParent);
    QLabel* AddText(int nId, QWidget* pParent);

    // The buttons at the right of the dialog's last row: OK (Next, Yes, Back) and, unless the
    // dialog only tells something, Cancel (No).
    struct SButtonRow
    {
        QPushButton* pOk = nullptr;
        QPushButton* pCancel = nullptr;
    };
    SButtonRow AddButtonRow(QBoxLayout* pLayout, bool bWithCancel = true);
    // The bottom of a step that acquires readings: the progress of the page's acquisition above
    // the Next and Cancel buttons.
    struct SProgressRow
    {
        QProgressBar* pProgress = nullptr;
        SButtonRow buttons;
    };
    SProgressRow AddProgressRow(QBoxLayout* pLayout, int nProgressId);
    // Shows how far the page's acquisition has come.
    void ShowProgress(QProgressBar* pProgress) const;

    CCalibRunShared& m_rPage;

private:
    const int m_nTemplateId;
    const std::optional<ECalibDialogSlot> m_optSlot;
    bool m_bFirstInit = true;
};

// A yes-or-no question of the calibration: its texts one under the other, Yes (IDOK) and No
// (IDCANCEL) below them. No ends the dialog; what Yes does is the question's own.
class CCalibQuestionDialog : public CCalibStepDialog
{
    Q_OBJECT

public:
    CCalibQuestionDialog(CCalibRunShared& rPage, int nTemplateId, std::optional<ECalibDialogSlot> optSlot,
                         std::initializer_list<int> textIds, QWidget* pParent);

protected:
    // The title and the two buttons' texts in the current language.
    void SetQuestionTexts(int nTitleId);
    QLabel* Text(std::size_t nIndex) const { return m_texts.at(nIndex); }
    QPushButton* YesButton() const { return m_buttons.pOk; }
    QPushButton* NoButton() const { return m_buttons.pCancel; }

private:
    std::vector<QLabel*> m_texts;
    SButtonRow m_buttons;
};
