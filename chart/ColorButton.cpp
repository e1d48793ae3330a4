/*
 * Paints a push button with an inset colour field and, on a click, runs the modal colour chooser,
 * storing and reporting the colour only when it was accepted.
 */
#include "chart/ColorButton.h"

#include "platform/MessageBoxService.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionButton>

CColorButton::CColorButton(QWidget* pParent) : QPushButton(pParent)
{
    setAutoDefault(false);
    setMinimumSize(40, 22);
    connect(this, &QPushButton::clicked, this, [this] { ChooseColor(); });
}

void CColorButton::SetColor(COLORREF crColor)
{
    // The top byte is cleared, so the stored value keeps the 0x00BBGGRR form.
    m_crColor = crColor & 0xFFFFFF;
    update();
}

bool CColorButton::ChooseColor()
{
    QColorDialog dialog(ToQColor(m_crColor), this);
    dialog.setObjectName(QStringLiteral("ColourChooser"));
    if (CMessageBoxService::RunModal(dialog) != IDOK)
        return false;
    const QColor chosen = dialog.currentColor();
    if (!chosen.isValid())
        return false;
    SetColor(FromQColor(chosen));
    // The handler runs after the colour is stored, so it can already read the new one through
    // GetColor.
    if (m_onChange)
        m_onChange();
    return true;
}

void CColorButton::paintEvent(QPaintEvent* pEvent)
{
    QPushButton::paintEvent(pEvent);
    QPainter painter(this);
    const QRect rc = rect().adjusted(5, 5, -6, -6);
    painter.setPen(isEnabled() ? Qt::black : Qt::gray);
    painter.setBrush(isEnabled() ? ToQColor(m_crColor) : palette().color(QPalette::Button));
    painter.drawRect(rc);
}
