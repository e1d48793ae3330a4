#pragma once

#include "platform/BoxPresenter.h"

#include <QString>

#include <functional>
#include <memory>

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
