#pragma once

#include "platform/BoxPresenter.h"

// Shows real message boxes and runs real modal dialogs.
class CQtBoxPresenter : public CBoxPresenter
{
public:
    int ShowBox(QWidget* pParent, const SBoxRequest& request) override;
    int RunDialog(QDialog& dialog) override;
};
