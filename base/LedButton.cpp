/*
 * Keeps one LedData per state and paints the current one. SetStateCount changes the table and
 * m_nStateCount together, and state numbers passed in are checked against that count. Colours come
 * from the palette, icons from the program's resources or a given pixmap. Painting happens later
 * in paintEvent, which takes its layout from IconRect and TextRect.
 */
#include "base/LedButton.h"

#include "base/ImageResources.h"

#include <QEvent>
#include <QIcon>
#include <QPainter>

namespace
{

// Gap between the icon and the text.
constexpr int kIconTextGap = 3;

} // namespace

CLedButton::CLedButton(QWidget* pParent) : QAbstractButton(pParent)
{
    SetStateCount(2, false);
}

CLedButton::~CLedButton()
{
    for (int nState = 0; nState < m_nStateCount; ++nState)
        ClearStateIcon(nState);
    m_aLedData.clear();
}

void CLedButton::Repaint(bool bRepaint)
{
    if (bRepaint)
        update();
}

// The old icons are cleared while the old count still applies. The new entries hold no valid
// colours until ResetStateColors fills them. A negative count becomes 0. The current state number
// is kept; if it lies beyond the new table, painting uses the system colours and no icon.
void CLedButton::SetStateCount(int nCount, bool bRepaint)
{
    for (int nState = 0; nState < m_nStateCount; ++nState)
        ClearStateIcon(nState);
    m_nStateCount = std::max(nCount, 0);
    m_aLedData = QVector<LedData>(m_nStateCount);
    ResetStateColors(bRepaint);
}

bool CLedButton::LoadStateIcon(int nState, int nIconResourceId, int cx, int cy)
{
    if (!IsValidState(nState))
        return false;
    QPixmap icon;
    const QString strPath = IconResourcePath(nIconResourceId);
    // Without a path or after a failed load the pixmap stays null, and SetStateIcon then empties
    // the state and returns false. Scaling stretches to exactly cx x cy, without keeping the
    // proportions.
    if (!strPath.isEmpty() && icon.load(strPath) && cx > 0 && cy > 0)
        icon = icon.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return SetStateIcon(nState, icon);
}

bool CLedButton::SetStateIcon(int nState, const QPixmap& icon)
{
    if (!IsValidState(nState))
        return false;
    // Clearing comes before the null test, so a null picture also removes the previous icon. No
    // repaint is requested here.
    ClearStateIcon(nState);
    if (icon.isNull())
        return false;
    LedData& data = m_aLedData[nState];
    data.hIcon = icon;
    data.nIconWidth = icon.width();
    data.nIconHeight = icon.height();
    return true;
}

void CLedButton::ClearStateIcon(int nState)
{
    if (!IsValidState(nState))
        return;
    LedData& data = m_aLedData[nState];
    data.hIcon = QPixmap();
    data.nIconWidth = 0;
    data.nIconHeight = 0;
}

void CLedButton::ResetStateColors(bool bRepaint)
{
    const QColor crText = palette().color(QPalette::ButtonText);
    const QColor crBk = palette().color(QPalette::Button);
    for (LedData& data : m_aLedData)
    {
        data.crText = crText;
        data.crBk = crBk;
    }
    Repaint(bRepaint);
}

QColor CLedButton::GetStateBkColor(int nState) const
{
    if (!IsValidState(nState))
        return palette().color(QPalette::Button);
    return m_aLedData[nState].crBk;
}

// The pointer leads into the state table, so do not keep it across SetStateCount, which replaces
// that table.
const LedData* CLedButton::GetStateData(int nState) const
{
    return IsValidState(nState) ? &m_aLedData[nState] : nullptr;
}

void CLedButton::SetState(int nState)
{
    if (nState == m_nCurrentState)
        return;
    // A number outside the table leaves the current state as it is, though the repaint below still
    // follows.
    if (IsValidState(nState))
        m_nCurrentState = nState;
    update();
}

void CLedButton::SetIconRight(bool bRight)
{
    m_bIconRight = bRight;
    update();
}

void CLedButton::SetTextAlign(ETextAlign eAlign)
{
    m_eTextAlign = eAlign;
    update();
}

// With a 16 x 16 icon on the right of a 100 x 24 button, x is 100 - 16 = 84 and y is (24 - 16) / 2
// = 4.
QRect CLedButton::IconRect() const
{
    const LedData* pData = GetStateData(m_nCurrentState);
    const int w = pData ? pData->nIconWidth : 0;
    const int h = pData ? pData->nIconHeight : 0;
    const int x = m_bIconRight ? width() - w : 0;
    return QRect(x, (height() - h) / 2, w, h);
}

// The text gets the width the icon and the gap leave over: for a 16-pixel icon on a 100-pixel
// button, 81 pixels on either side. The width never drops below 0 on a narrow button.
QRect CLedButton::TextRect() const
{
    const QRect icon = IconRect();
    if (m_bIconRight)
        return QRect(0, 0, std::max(icon.left() - kIconTextGap, 0), height());
    const int left = icon.width() + kIconTextGap;
    return QRect(left, 0, std::max(width() - left, 0), height());
}

QSize CLedButton::sizeHint() const
{
    int nIconWidth = 0;
    int nIconHeight = 0;
    // The largest icon of all states counts, so the hint stays the same when the state changes.
    for (const LedData& data : m_aLedData)
    {
        nIconWidth = std::max(nIconWidth, data.nIconWidth);
        nIconHeight = std::max(nIconHeight, data.nIconHeight);
    }
    const QSize textSize = fontMetrics().size(0, text());
    // One gap lies between icon and text, two more are margin: a 16-pixel icon and 40 pixels of
    // text give 16 + 3 + 40 + 6 = 65.
    return QSize(nIconWidth + kIconTextGap + textSize.width() + 2 * kIconTextGap,
                 std::max(nIconHeight, textSize.height()) + 4);
}

void CLedButton::DrawBackground(QPainter& painter, const QRect& rect)
{
    painter.fillRect(rect, GetStateBkColor(m_nCurrentState));
}

void CLedButton::DrawText(QPainter& painter, const QRect& rect)
{
    const QString strText = text();
    if (strText.isEmpty())
        return;
    int flags = Qt::AlignVCenter | Qt::TextWordWrap;
    switch (m_eTextAlign)
    {
    case ETextAlign::Centre:
        flags |= Qt::AlignHCenter;
        break;
    case ETextAlign::Right:
        flags |= Qt::AlignRight;
        break;
    case ETextAlign::Left:
        flags |= Qt::AlignLeft;
        break;
    }
    if (m_bDisabled)
    {
        // Engraved: a light copy one pixel down and right, the shadow colour in place.
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(rect.translated(1, 1), flags, strText);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawText(rect, flags, strText);
        return;
    }
    const LedData* pData = GetStateData(m_nCurrentState);
    painter.setPen(pData ? pData->crText : palette().color(QPalette::ButtonText));
    painter.drawText(rect, flags, strText);
}

void CLedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // DrawText reads this flag, so it must be set before the text is drawn. The background goes
    // first because it fills the whole button.
    m_bDisabled = !isEnabled();
    DrawBackground(painter, rect());
    const LedData* pData = GetStateData(m_nCurrentState);
    if (pData != nullptr && !pData->hIcon.isNull())
    {
        // QIcon derives the greyed picture from the normal one, so no separate disabled icon is
        // stored.
        const QPixmap icon =
            m_bDisabled ? QIcon(pData->hIcon).pixmap(pData->hIcon.size(), QIcon::Disabled) : pData->hIcon;
        painter.drawPixmap(IconRect(), icon);
    }
    painter.setFont(font());
    DrawText(painter, TextRect());
}

void CLedButton::changeEvent(QEvent* pEvent)
{
    QAbstractButton::changeEvent(pEvent);
    // The system's colours changed: every state takes the new button colours.
    if (pEvent->type() == QEvent::ApplicationPaletteChange)
        ResetStateColors(true);
}
