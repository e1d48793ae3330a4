#pragma once

#include "chart/ChartTypes.h"

#include <QPushButton>

#include <functional>

class QColorDialog;

// A button that shows a colour; a click opens the colour chooser, and a colour chosen there
// becomes the button's colour and is reported to the owner (the pages enable their Apply on it).
class CColorButton : public QPushButton
{
public:
    explicit CColorButton(QWidget* pParent = nullptr);

    COLORREF GetColor() const { return m_crColor; }
    // Sets the colour without reporting it.
    void SetColor(COLORREF crColor);
    // The owner's handler of a colour the user chose.
    void SetNotify(std::function<void()> onChange) { m_onChange = std::move(onChange); }
    // Opens the colour chooser (modal) with the button's colour; true when a colour was taken.
    bool ChooseColor();

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    COLORREF m_crColor = 0;
    std::function<void()> m_onChange;
};
