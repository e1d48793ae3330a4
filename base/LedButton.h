#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QVector>

class QPainter;

// What the button shows in one of its states.
struct LedData
{
    QColor crText;
    QColor crBk;
    QPixmap hIcon;
    int nIconWidth = 0;
    int nIconHeight = 0;
};

// A button that paints itself: one of several states, each an icon (a lamp) with the button's
// text in the state's colours on the state's background. It starts with two states, both in the
// system's button colours and without icon; owners set the count and the icons once and then
// switch states with SetState. Its tool tip is Qt's own: silent until the owner gives a text.
class CLedButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class ETextAlign
    {
        Left,
        Centre,
        Right
    };

    explicit CLedButton(QWidget* pParent = nullptr);
    ~CLedButton() override;

    // Clears every icon, makes the table n states long with system colours.
    void SetStateCount(int nCount, bool bRepaint = true);
    int GetStateCount() const { return m_nStateCount; }
    // Loads an icon of the program at cx x cy pixels (0, 0: its own size); false for a state
    // outside the table or an icon the program does not have (the state is then without icon).
    bool LoadStateIcon(int nState, int nIconResourceId, int cx = 0, int cy = 0);
    // false (and the state without icon) for a null picture or a state outside the table.
    bool SetStateIcon(int nState, const QPixmap& icon);
    void ClearStateIcon(int nState);
    void ResetStateColors(bool bRepaint);
    // The state's background; the system's button face for a state at or beyond the count.
    QColor GetStateBkColor(int nState) const;
    const LedData* GetStateData(int nState) const;

    // A state below the count becomes current; the button repaints unless the state was
    // already current.
    void SetState(int nState);
    int GetState() const { return m_nCurrentState; }

    // Icon at the right edge and the text left of it (else the icon is at the left).
    void SetIconRight(bool bRight);
    void SetTextAlign(ETextAlign eAlign);

    // Where paintEvent puts the icon and the text.
    QRect IconRect() const;
    QRect TextRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;
    virtual void DrawBackground(QPainter& painter, const QRect& rect);

private:
    bool IsValidState(int nState) const { return nState >= 0 && nState < m_nStateCount; }
    void DrawText(QPainter& painter, const QRect& rect);
    void Repaint(bool bRepaint);

    QVector<LedData> m_aLedData;
    int m_nCurrentState = 0;
    int m_nStateCount = 0;
    bool m_bDisabled = false;
    bool m_bIconRight = false;
    ETextAlign m_eTextAlign = ETextAlign::Left;
};
