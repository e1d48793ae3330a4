/*
 * Buffers painting in an off-screen picture and copies it to the target on destruction. Without a
 * picture, when printing or when the target has no painter, callers get the target's own painter
 * and nothing is copied. The target must outlive this object.
 */
#include "chart/MemDC_Tervik.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

CMemDC_Tervik::CMemDC_Tervik(CDCEx* pTarget, const SRect& rc, const SRect& rcLimit)
    : m_pTarget(pTarget), m_rc(rc), m_rcLimit(rcLimit)
{
    if (m_pTarget->m_bPrinting || !m_pTarget->GetPainter())
        return;
    // At least one pixel each way, since an empty image cannot be painted on.
    m_image = QImage(std::max(1, rc.Width()), std::max(1, rc.Height()), QImage::Format_RGB32);
    // The picture keeps the target's resolution, so text measured in it matches the target.
    if (const QPaintDevice* pDevice = m_pTarget->GetDevice())
    {
        // Dots per inch become dots per metre, rounded: 96 / 0.0254 gives 3780.
        m_image.setDotsPerMeterX(static_cast<int>(pDevice->logicalDpiX() / 0.0254 + 0.5));
        m_image.setDotsPerMeterY(static_cast<int>(pDevice->logicalDpiY() / 0.0254 + 0.5));
    }
    m_image.fill(Qt::white);
    m_pPainter = std::make_unique<QPainter>(&m_image);
    m_pPainter->translate(-rc.left, -rc.top);
}

CMemDC_Tervik::~CMemDC_Tervik()
{
    if (!m_pPainter)
        return;
    // Painting must end before the picture is read.
    m_pPainter->end();
    QPainter* pTarget = m_pTarget->GetPainter();
    const SRect rcCopy = m_rcLimit.IsEmpty() ? m_rc : m_rcLimit;
    pTarget->save();
    pTarget->setCompositionMode(QPainter::CompositionMode_Source);
    pTarget->drawImage(
        QPoint(rcCopy.left, rcCopy.top), m_image,
        QRect(rcCopy.left - m_rc.left, rcCopy.top - m_rc.top, rcCopy.Width(), rcCopy.Height()));
    pTarget->restore();
}

QPainter* CMemDC_Tervik::GetPainter() const
{
    return m_pPainter ? m_pPainter.get() : m_pTarget->GetPainter();
}
