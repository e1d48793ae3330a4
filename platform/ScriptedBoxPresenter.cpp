/*
 * Plays the user's part: each request is first copied into a record and then answered from the
 * front of a queue, so answers are used up in the order they were queued. Boxes and dialogs have
 * separate queues.
 */
#include "platform/ScriptedBoxPresenter.h"

#include <QFileDialog>

#include <QDialog>

namespace
{

int FirstAnswerOf(EBoxButtons eButtons)
{
    switch (eButtons)
    {
    case EBoxButtons::Ok:
    case EBoxButtons::OkCancel:
        return IDOK;
    case EBoxButtons::YesNo:
    case EBoxButtons::YesNoCancel:
        return IDYES;
    case EBoxButtons::RetryCancel:
        return IDRETRY;
    case EBoxButtons::AbortRetryIgnore:
        return IDABORT;
    }
    return IDOK;
}

} // namespace

// Empties the record only; answers still queued stay for the next box or dialog.
void CScriptedBoxPresenter::ClearRecord()
{
    m_boxes.clear();
    m_dialogs.clear();
}

int CScriptedBoxPresenter::ShowBox(QWidget*, const SBoxRequest& request)
{
    m_boxes.push_back(request);
    if (m_boxAnswers.empty())
        return FirstAnswerOf(request.eButtons);
    const int nAnswer = m_boxAnswers.front();
    m_boxAnswers.pop_front();
    return nAnswer;
}

int CScriptedBoxPresenter::RunDialog(QDialog& dialog)
{
    // The cast gives null for a dialog that is not a QFileDialog, which leaves the recorded folder
    // empty.
    const auto* pFileDialog = qobject_cast<const QFileDialog*>(&dialog);
    m_dialogs.push_back({dialog.objectName(), dialog.windowTitle(),
                         pFileDialog ? pFileDialog->directory().absolutePath() : QString()});
    if (m_dialogResults.empty())
        return IDCANCEL;
    const int nResult = m_dialogResults.front();
    m_dialogResults.pop_front();
    return nResult;
}
