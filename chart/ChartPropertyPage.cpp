/*
 * Builds the controls a chart property page needs and keeps them in a map by id, through which
 * captions are set, texts read and items enabled. Signals from most controls run through
 * HandleChange, which drops them while the page fills itself and otherwise calls the derived
 * page's OnChange. The button row leads to the virtual OnOK, OnCancel and OnApply, and the first
 * two then ask the surrounding property window to close. The rest draws the icons of list entries,
 * runs the font chooser and converts numbers to and from edit text.
 */
#include "chart/ChartPropertyPage.h"

#include "chart/ColorButton.h"
#include "chart/IChartPropertyWindow.h"
#include "chart/Markers.h"
#include "chart/XGraph.h"
#include "platform/MessageBoxService.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>

#include <cmath>
#include <limits>

CChartPropertyPage::CChartPropertyPage(int nDialogId, QWidget* pParent)
    : QWidget(pParent), m_nDialogId(nDialogId)
{
    setObjectName(QStringLiteral("ChartPropertyPage%1").arg(nDialogId));
}

// Each control is kept as a QPointer, so an entry turns null when its widget is destroyed instead
// of dangling. Registering an id again replaces the earlier entry.
template <class T> T* CChartPropertyPage::Register(int nId, T* pControl)
{
    pControl->setObjectName(QStringLiteral("ctrl%1").arg(nId));
    m_controls[nId] = pControl;
    return pControl;
}

QWidget* CChartPropertyPage::GetDlgItem(int nId) const
{
    // A lookup with find adds no entry for an unknown id, which operator[] would do.
    const auto it = m_controls.find(nId);
    return it == m_controls.end() ? nullptr : it->second.data();
}

bool CChartPropertyPage::SetDlgItemText(int nId, const QString& strText)
{
    // A missing control is null here; each cast below then gives null too and the result is false.
    QWidget* pControl = GetDlgItem(nId);
    if (auto* pLabel = dynamic_cast<QLabel*>(pControl))
    {
        pLabel->setText(strText);
        return true;
    }
    if (auto* pButton = dynamic_cast<QAbstractButton*>(pControl))
    {
        // A colour button shows its colour, not a caption.
        if (dynamic_cast<CColorButton*>(pButton))
            return false;
        pButton->setText(strText);
        return true;
    }
    if (auto* pEdit = dynamic_cast<QLineEdit*>(pControl))
    {
        pEdit->setText(strText);
        return true;
    }
    return false;
}

QString CChartPropertyPage::GetDlgItemText(int nId) const
{
    QWidget* pControl = GetDlgItem(nId);
    if (auto* pLabel = dynamic_cast<QLabel*>(pControl))
        return pLabel->text();
    if (auto* pButton = dynamic_cast<QAbstractButton*>(pControl))
        return pButton->text();
    if (auto* pEdit = dynamic_cast<QLineEdit*>(pControl))
        return pEdit->text();
    // Combo boxes can be read by id, but SetDlgItemText has no branch for them and gives false.
    if (auto* pCombo = dynamic_cast<QComboBox*>(pControl))
        return pCombo->currentText();
    return QString();
}

bool CChartPropertyPage::IsApplyEnabled() const
{
    // A page without an Apply button counts as not enabled.
    const QWidget* pApply = GetDlgItem(IDC_PAGE_APPLY);
    return pApply && pApply->isEnabled();
}

void CChartPropertyPage::EnableApply(bool bEnable)
{
    SetItemEnabled(IDC_PAGE_APPLY, bEnable);
}

void CChartPropertyPage::SetItemEnabled(int nId, bool bEnable)
{
    if (QWidget* pControl = GetDlgItem(nId))
        pControl->setEnabled(bEnable);
}

void CChartPropertyPage::ApplyTemplateTexts(const ChartTextSource& texts)
{
    // Calling an empty std::function would throw, so without a text source the captions stay as
    // they are.
    if (!texts)
        return;
    for (const SPageText& text : m_templateTexts)
    {
        // The control number -2 stands for the page's own title, not for an entry in the control
        // map.
        if (text.nControl == -2)
            setWindowTitle(texts(text.nStringId));
        else
            SetDlgItemText(text.nControl, texts(text.nStringId));
    }
}

IChartPropertyWindow* CChartPropertyPage::PropertyWindow() const
{
    // window() gives the topmost widget above the page, or the page itself when it has no parent;
    // the cast gives null when that widget is no property window. The lookup is made on each call,
    // so a page moved to another parent finds its new window.
    return dynamic_cast<IChartPropertyWindow*>(window());
}

void CChartPropertyPage::InvalidateGraph()
{
    if (m_pGraph)
    {
        m_pGraph->Invalidate();
        m_pGraph->update();
    }
}

void CChartPropertyPage::OnOK()
{
    // The values are written before the window is told to close. A page outside a property window
    // still applies, but closes nothing.
    OnApply();
    if (IChartPropertyWindow* pWindow = PropertyWindow())
        pWindow->OnOK();
}

void CChartPropertyPage::OnCancel()
{
    if (IChartPropertyWindow* pWindow = PropertyWindow())
        pWindow->OnCancel();
}

void CChartPropertyPage::keyPressEvent(QKeyEvent* pEvent)
{
    // Only inside the property window; the label dialog closes on them as dialogs do.
    if (PropertyWindow() && IsSwallowedKey(pEvent))
    {
        // Accepting the event stops it here; otherwise it would travel up to the dialog, which
        // acts on these keys.
        pEvent->accept();
        return;
    }
    QWidget::keyPressEvent(pEvent);
}

bool IsSwallowedKey(const QKeyEvent* pEvent)
{
    // Return is the key of the main block, Enter that of the number pad; Qt reports them as
    // different keys.
    const int nKey = pEvent->key();
    return nKey == Qt::Key_Escape || nKey == Qt::Key_Return || nKey == Qt::Key_Enter;
}

void CChartPropertyPage::HandleChange()
{
    if (!m_bFilling)
        OnChange();
}

// ---------------------------------------------------------------------------------------------
// Controls

QLabel* CChartPropertyPage::MakeLabel(int nId, const QString& strText)
{
    auto* pLabel = new QLabel(strText, this);
    // Id 0 marks a label that nobody looks up; it stays out of the map and gets no object name.
    return nId ? Register(nId, pLabel) : pLabel;
}

QCheckBox* CChartPropertyPage::MakeCheck(int nId)
{
    auto* pCheck = Register(nId, new QCheckBox(this));
    // clicked comes from the user's click and not from setChecked, so filling the page raises no
    // change here.
    connect(pCheck, &QCheckBox::clicked, this, [this] { HandleChange(); });
    return pCheck;
}

QRadioButton* CChartPropertyPage::MakeRadio(int nId)
{
    auto* pRadio = Register(nId, new QRadioButton(this));
    connect(pRadio, &QRadioButton::clicked, this, [this] { HandleChange(); });
    return pRadio;
}

QSpinBox* CChartPropertyPage::MakeSpin(int nId, int nMin, int nMax)
{
    auto* pSpin = Register(nId, new QSpinBox(this));
    // The range is set before the signal is connected: a range of 1 to 5 moves the spin box from
    // its initial 0 to 1, which would otherwise already report a change.
    pSpin->setRange(nMin, nMax);
    pSpin->setKeyboardTracking(true);
    // valueChanged also fires for setValue, so code that fills a spin box must hold a CFillGuard.
    connect(pSpin, &QSpinBox::valueChanged, this, [this] { HandleChange(); });
    return pSpin;
}

QComboBox* CChartPropertyPage::MakeCombo(int nId)
{
    auto* pCombo = Register(nId, new QComboBox(this));
    // Only a choice of the user is a change.
    connect(pCombo, &QComboBox::activated, this, [this] { HandleChange(); });
    return pCombo;
}

QLineEdit* CChartPropertyPage::MakeEdit(int nId)
{
    auto* pEdit = Register(nId, new QLineEdit(this));
    // textEdited, unlike textChanged, stays silent when setText writes the edit.
    connect(pEdit, &QLineEdit::textEdited, this, [this] { HandleChange(); });
    return pEdit;
}

CColorButton* CChartPropertyPage::MakeColour(int nId)
{
    auto* pButton = Register(nId, new CColorButton(this));
    // A chosen colour enables Apply directly and does not run OnChange, so a page has to fetch the
    // colour from the button when it applies.
    pButton->SetNotify([this] { EnableApply(true); });
    return pButton;
}

QPushButton* CChartPropertyPage::MakeButton(int nId, const QString& strText)
{
    auto* pButton = Register(nId, new QPushButton(strText, this));
    // Enter inside a page presses no button.
    pButton->setAutoDefault(false);
    pButton->setDefault(false);
    return pButton;
}

QDateEdit* CChartPropertyPage::MakeDate(int nId)
{
    auto* pDate = Register(nId, new QDateEdit(this));
    pDate->setCalendarPopup(true);
    pDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // This signal also fires when the program sets the date; only the filling flag tells the two
    // apart. The same holds for MakeTime.
    connect(pDate, &QDateEdit::dateTimeChanged, this, [this] { HandleChange(); });
    return pDate;
}

QTimeEdit* CChartPropertyPage::MakeTime(int nId)
{
    auto* pTime = Register(nId, new QTimeEdit(this));
    pTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    connect(pTime, &QTimeEdit::dateTimeChanged, this, [this] { HandleChange(); });
    return pTime;
}

QWidget* CChartPropertyPage::MakeButtonRow()
{
    auto* pRow = new QWidget(this);
    auto* pLayout = new QHBoxLayout(pRow);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addStretch(1);
    QPushButton* pOk = MakeButton(IDC_PAGE_OK, QStringLiteral("OK"));
    QPushButton* pCancel = MakeButton(IDC_PAGE_CANCEL);
    QPushButton* pApply = MakeButton(IDC_PAGE_APPLY);
    for (QPushButton* pButton : {pOk, pCancel, pApply})
    {
        // MakeButton makes the page the parent; the move into the row leaves the map entries
        // valid, as they point to the widgets themselves.
        pButton->setParent(pRow);
        pLayout->addWidget(pButton);
    }
    connect(pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(pApply, &QPushButton::clicked, this, [this] { OnApply(); });
    // Apply starts disabled because nothing has been changed yet.
    pApply->setEnabled(false);
    return pRow;
}

// ---------------------------------------------------------------------------------------------
// Drawn list entries

namespace
{
// Any number outside 1 to 4 gives a solid line, including 5, the null pen.
Qt::PenStyle QtPenStyle(int nStyle)
{
    switch (nStyle)
    {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

Qt::BrushStyle QtBrushStyle(int nStyle)
{
    switch (nStyle)
    {
    case 0:
        return Qt::HorPattern;
    case 1:
        return Qt::VerPattern;
    case 2:
        return Qt::BDiagPattern;
    case 3:
        return Qt::FDiagPattern;
    case 4:
        return Qt::CrossPattern;
    case 5:
        return Qt::DiagCrossPattern;
    default:
        return Qt::SolidPattern;
    }
}
} // namespace

QIcon CChartPropertyPage::PenStyleIcon(int nStyle, int nWidth)
{
    QPixmap pixmap(nWidth, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QPen pen(Qt::black, 1, QtPenStyle(nStyle));
    // A flat cap ends each dash at its exact length; Qt's default square cap would lengthen the
    // dashes and narrow the gaps.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(0, 6, nWidth, 6);
    return QIcon(pixmap);
}

QIcon CChartPropertyPage::MarkerIcon(int nSymbol)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is converted to a pixmap below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        CDCEx dc(&painter);
        DrawMarker(nSymbol, 2, 2, 10, RGB(0, 0, 0), &dc);
    }
    return QIcon(QPixmap::fromImage(image));
}

QIcon CChartPropertyPage::FillStyleIcon(int nStyle)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    // Hatch brushes paint only their lines, so the white fill from above shows between them.
    painter.fillRect(QRect(0, 0, 16, 16), QBrush(Qt::black, QtBrushStyle(nStyle)));
    painter.setPen(Qt::gray);
    // The outline of a drawn rectangle reaches one pixel past its width and height: 15 covers
    // pixels 0 to 15, the whole icon.
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

bool CChartPropertyPage::ChooseFont(QWidget* pParent, SLogFont& font)
{
    QFontDialog dialog(pParent);
    dialog.setObjectName(QStringLiteral("FontChooser"));
    if (CMessageBoxService::RunModal(dialog) != IDOK)
        return false;
    const QFont chosen = dialog.currentFont();
    // The result is built apart from the caller's font, which therefore stays untouched on cancel
    // and keeps no old field values on success.
    SLogFont result;
    result.strFaceName = chosen.family();
    // A negative height is the character height in pixels (points at 96 pixels per inch).
    const int nPixels = chosen.pixelSize() > 0
                            ? chosen.pixelSize()
                            : static_cast<int>(std::lround(chosen.pointSizeF() * 96.0 / 72.0));
    result.nHeight = -std::max(1, nPixels);
    result.nWeight = static_cast<int>(chosen.weight());
    result.bItalic = chosen.italic();
    result.bUnderline = chosen.underline();
    result.bStrikeOut = chosen.strikeOut();
    font = result;
    return true;
}

// ---------------------------------------------------------------------------------------------

QString FormatDoubleField(double fValue)
{
    // Fifteen significant digits hide binary rounding: 0.1 shows as 0.1, not 0.10000000000000001.
    // Very large or small values appear with an exponent.
    return QString::number(fValue, 'g', 15);
}

bool ParseDoubleField(const QString& strText, double& fValue)
{
    QString strNumber = strText.trimmed();
    // A comma counts as the decimal point: "3,5" gives 3.5, while "1.234,5" becomes "1.234.5" and
    // is refused, so group separators are not supported.
    strNumber.replace(QLatin1Char(','), QLatin1Char('.'));
    bool bOk = false;
    const double fRead = strNumber.toDouble(&bOk);
    if (!bOk || !std::isfinite(fRead))
        return false;
    fValue = fRead;
    return true;
}
