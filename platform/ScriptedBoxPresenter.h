#pragma once

#include "platform/MessageBoxService.h"

#include <deque>
#include <vector>

// Answers boxes and modal dialogs from a script instead of showing them, and records what was
// asked. A box without a scripted answer gets the answer of its first button (OK or Yes, Retry,
// Abort); a dialog without one is rejected (IDCANCEL). Install it with
// CMessageBoxService::InstallPresenter and keep a pointer to read the record.
class CScriptedBoxPresenter : public CBoxPresenter
{
public:
    struct SDialogRecord
    {
        QString strObjectName;
        QString strTitle;
        // The folder a file dialog opened in, empty for other dialogs.
        QString strDirectory;
    };

    void QueueBoxAnswer(int nAnswer) { m_boxAnswers.push_back(nAnswer); }
    void QueueDialogResult(int nResult) { m_dialogResults.push_back(nResult); }

    const std::vector<SBoxRequest>& Boxes() const { return m_boxes; }
    const std::vector<SDialogRecord>& Dialogs() const { return m_dialogs; }
    void ClearRecord();

    int ShowBox(QWidget* pParent, const SBoxRequest& request) override;
    int RunDialog(QDialog& dialog) override;

private:
    std::deque<int> m_boxAnswers;
    std::deque<int> m_dialogResults;
    std::vector<SBoxRequest> m_boxes;
    std::vector<SDialogRecord> m_dialogs;
};
