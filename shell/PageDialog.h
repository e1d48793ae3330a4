#pragma once

#include <QWidget>

// A page of the main view (or a modeless child window of a page), made in two steps as the
// view needs them: constructed without a parent, then created as a child of its parent window.
// Its dialog id names the page and doubles as its operating-mode id.
class CPageDialog : public QWidget
{
    Q_OBJECT

public:
    explicit CPageDialog(int nDialogId, QWidget* pParent = nullptr);

    // Puts the page into pParent (hidden) and runs its first initialisation; false when the
    // page cannot be built.
    bool Create(QWidget* pParent);
    bool IsCreated() const { return m_bCreated; }
    int DialogId() const { return m_nDialogId; }

protected:
    // The page's one-time set-up once it has its parent window.
    virtual bool OnInitDialog() { return true; }

private:
    const int m_nDialogId;
    bool m_bCreated = false;
};
