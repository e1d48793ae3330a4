/*
 * Box requests go to one replaceable presenter, made on first use, unless a depth counter says
 * that a receive handler is on the stack. Then the request is copied into a lambda queued on the
 * application object, and a later turn of the event loop shows it. Counter and presenter are
 * shared without a lock, so the calls have to come from the user-interface thread.
 */
#include "platform/MessageBoxService.h"

#include "platform/QtBoxPresenter.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace
{

int g_nReceiveDepth = 0;

std::unique_ptr<CBoxPresenter>& Presenter()
{
    static std::unique_ptr<CBoxPresenter> s_pPresenter;
    if (!s_pPresenter)
        s_pPresenter = std::make_unique<CQtBoxPresenter>();
    return s_pPresenter;
}

} // namespace

CMessageBoxService::CReceiveScope::CReceiveScope()
{
    ++g_nReceiveDepth;
}

CMessageBoxService::CReceiveScope::~CReceiveScope()
{
    --g_nReceiveDepth;
}

bool CMessageBoxService::InReceiveHandler()
{
    return g_nReceiveDepth > 0;
}

int CMessageBoxService::Show(QWidget* pParent, const SBoxRequest& request)
{
    if (InReceiveHandler())
    {
        ShowLater(pParent, request);
        return BOX_DEFERRED;
    }
    return Presenter()->ShowBox(pParent, request);
}

int CMessageBoxService::Show(QWidget* pParent, const QString& strText, EBoxButtons eButtons, EBoxIcon eIcon,
                             const QString& strCaption)
{
    return Show(pParent, SBoxRequest{strText, strCaption, eButtons, eIcon});
}

void CMessageBoxService::ShowLater(QWidget* pParent, const SBoxRequest& request,
                                   std::function<void(int)> onAnswer)
{
    QCoreApplication* pApp = QCoreApplication::instance();
    // Without an application there is no event loop to queue on: the request is dropped and
    // onAnswer is not called.
    if (pApp == nullptr)
        return;
    // Turns null if the parent dies before the queued call runs, instead of dangling.
    QPointer<QWidget> parent(pParent);
    QMetaObject::invokeMethod(
        pApp,
        [parent, request, onAnswer = std::move(onAnswer)]
        {
            // Still inside a receive handler (a nested loop)? Then wait for the next turn.
            if (InReceiveHandler())
            {
                ShowLater(parent.data(), request, onAnswer);
                return;
            }
            const int nAnswer = Presenter()->ShowBox(parent.data(), request);
            if (onAnswer)
                onAnswer(nAnswer);
        },
        Qt::QueuedConnection);
}

int CMessageBoxService::RunModal(QDialog& dialog)
{
    return Presenter()->RunDialog(dialog);
}

std::unique_ptr<CBoxPresenter> CMessageBoxService::InstallPresenter(std::unique_ptr<CBoxPresenter> pPresenter)
{
    // Presenter() fills an empty slot first, so the caller gets a presenter back even if none was
    // used before.
    std::unique_ptr<CBoxPresenter> pPrevious = std::move(Presenter());
    Presenter() = pPresenter ? std::move(pPresenter) : std::make_unique<CQtBoxPresenter>();
    return pPrevious;
}
