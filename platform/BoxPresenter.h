#pragma once

#include <QString>

class QDialog;
class QWidget;

// Answers of message boxes and modal dialogs, numbered as the callers compare them.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
// Show() returns this when the box was queued instead of shown (see below).
constexpr int BOX_DEFERRED = 0;

enum class EBoxButtons
{
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel,
    RetryCancel,
    AbortRetryIgnore
};

enum class EBoxIcon
{
    None,
    Information,
    Warning,
    Error,
    Question
};

// Which of a box's buttons Enter presses, counted in the order EBoxButtons names them.
enum class EBoxDefault
{
    First,
    Second,
    Third
};

struct SBoxRequest
{
    QString strText;
    QString strCaption;
    EBoxButtons eButtons = EBoxButtons::Ok;
    EBoxIcon eIcon = EBoxIcon::None;
    EBoxDefault eDefault = EBoxDefault::First;
};

// The answer the default button of a request gives (its first button where the request names a
// button the box does not have).
int DefaultAnswerOf(const SBoxRequest& request);

// What actually puts a box or a modal dialog in front of the user: real boxes in the program,
// a script in tests.
class CBoxPresenter
{
public:
    virtual ~CBoxPresenter() = default;
    virtual int ShowBox(QWidget* pParent, const SBoxRequest& request) = 0;
    // Result of the dialog: IDOK when accepted, IDCANCEL when rejected, else the code it ended with.
    virtual int RunDialog(QDialog& dialog) = 0;
};
