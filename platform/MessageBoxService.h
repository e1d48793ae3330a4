#pragma once

#include <QString>

#include <functional>
#include <memory>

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

// The one way the program shows message boxes and modal dialogs.
//
// A modal box runs a nested event loop, which may delete the object whose handler is still on
// the stack. So while a receive handler runs (marked by a CReceiveScope), Show() does not open
// the box: it queues it to appear after the handler has returned and gives BOX_DEFERRED.
class CMessageBoxService
{
public:
    // Marks the running code as a receive handler for its lifetime; scopes nest.
    class CReceiveScope
    {
    public:
        CReceiveScope();
        ~CReceiveScope();
        CReceiveScope(const CReceiveScope&) = delete;
        CReceiveScope& operator=(const CReceiveScope&) = delete;
    };

    static int Show(QWidget* pParent, const SBoxRequest& request);
    static int Show(QWidget* pParent, const QString& strText, EBoxButtons eButtons = EBoxButtons::Ok,
                    EBoxIcon eIcon = EBoxIcon::None, const QString& strCaption = QString());
    // Always queued: the box appears once the current handler has returned; onAnswer (if any)
    // then gets the answer. A parent destroyed meanwhile is not used.
    static void ShowLater(QWidget* pParent, const SBoxRequest& request,
                          std::function<void(int)> onAnswer = std::function<void(int)>());
    static int RunModal(QDialog& dialog);

    static bool InReceiveHandler();

    // Replaces the presenter (nullptr restores the real boxes) and returns the previous one.
    static std::unique_ptr<CBoxPresenter> InstallPresenter(std::unique_ptr<CBoxPresenter> pPresenter);
};
