#pragma once

#include "chart/DCEx.h"

#include <QImage>

#include <memory>

class QPainter;

// Flicker-free painting: a picture of a rectangle of the target that is drawn first and copied
// onto the target in one piece when this object goes. On a printing target it draws directly.
class CMemDC_Tervik
{
public:
    // rcLimit, when not empty, is the only part copied back.
    CMemDC_Tervik(CDCEx* pTarget, const SRect& rc, const SRect& rcLimit = SRect{});
    ~CMemDC_Tervik();
    CMemDC_Tervik(const CMemDC_Tervik&) = delete;
    CMemDC_Tervik& operator=(const CMemDC_Tervik&) = delete;

    // Draws into the picture in the target's coordinates (the picture's origin is the rectangle's
    // top-left corner), or into the target itself when it prints.
    QPainter* GetPainter() const;
    bool IsDirect() const { return !m_pPainter; }

private:
    CDCEx* m_pTarget;
    SRect m_rc;
    SRect m_rcLimit;
    QImage m_image;
    std::unique_ptr<QPainter> m_pPainter;
};
