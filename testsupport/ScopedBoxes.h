#pragma once

#include "platform/MessageBoxService.h"
#include "platform/ScriptedBoxPresenter.h"

#include <memory>
#include <utility>

// Boxes and modal dialogs answered by a script while it lives: installs a scripted presenter (or a
// test's own kind of it) and puts back the presenter it replaced. Read the record through it.
template <class TPresenter = CScriptedBoxPresenter> class TScopedBoxes
{
public:
    template <class... TArgs> explicit TScopedBoxes(TArgs&&... args)
    {
        auto pPresenter = std::make_unique<TPresenter>(std::forward<TArgs>(args)...);
        m_pPresenter = pPresenter.get();
        m_pPrevious = CMessageBoxService::InstallPresenter(std::move(pPresenter));
    }
    ~TScopedBoxes() { CMessageBoxService::InstallPresenter(std::move(m_pPrevious)); }
    TScopedBoxes(const TScopedBoxes&) = delete;
    TScopedBoxes& operator=(const TScopedBoxes&) = delete;

    TPresenter* Get() const { return m_pPresenter; }
    TPresenter* operator->() const { return m_pPresenter; }
    TPresenter& operator*() const { return *m_pPresenter; }

private:
    TPresenter* m_pPresenter = nullptr;
    std::unique_ptr<CBoxPresenter> m_pPrevious;
};

using CScopedBoxes = TScopedBoxes<>;
