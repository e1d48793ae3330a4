#pragma once

#include "chart/ChartTypes.h"
#include "chart/DCEx.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <span>

class IChartPropertyWindow;
class CColorButton;
class CXGraph;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimeEdit;

// One text of a page's template: the control and the German-range string id of its text.
struct SPageText
{
    int nControl;
    int nStringId;
};

// Control ids every property page (and the label dialog) has.
constexpr int IDC_PAGE_OK = 1;
constexpr int IDC_PAGE_CANCEL = 2;
constexpr int IDC_PAGE_APPLY = 5002;

// What the property pages of the chart share: their controls found by id (the owner sets their
// texts by id), the Apply button that the first change enables and Apply disables again, and the
// reading and writing of all controls in one step.
//
// Controls the page writes itself report no change: only what the user does enables Apply.
class CChartPropertyPage : public QWidget
{
public:
    CChartPropertyPage(int nDialogId, QWidget* pParent);

    int DialogId() const { return m_nDialogId; }
    void SetGraph(CXGraph* pGraph) { m_pGraph = pGraph; }
    CXGraph* Graph() const { return m_pGraph; }

    // The control with that id; null when the page has none.
    QWidget* GetDlgItem(int nId) const;
    // Sets the caption of a label, button, check box or radio button; false when the page has no
    // control of that id or it shows no caption.
    bool SetDlgItemText(int nId, const QString& strText);
    QString GetDlgItemText(int nId) const;
    bool IsApplyEnabled() const;

    // Reads the controls into the page's fields (true) or writes the fields into the controls.
    virtual void UpdateData(bool bSaveAndValidate) = 0;
    // Writes the page's fields into the chart.
    virtual void OnApply() = 0;
    // Apply, then closes the property window.
    virtual void OnOK();
    // Closes the property window without applying.
    virtual void OnCancel();

    // Icons of the drawn list entries: a line in pen style 0..4, one of the chart's marker
    // symbols, a fill brush (0..5 hatches, 6 solid).
    static QIcon PenStyleIcon(int nStyle, int nWidth);
    static QIcon MarkerIcon(int nSymbol);
    static QIcon FillStyleIcon(int nStyle);
    // A font chosen in the font chooser (modal); false when the user cancelled.
    static bool ChooseFont(QWidget* pParent, SLogFont& font);
    // Sets the captions of the page's template from the owner's texts.
    void ApplyTemplateTexts(const ChartTextSource& texts);

protected:
    // The change handler of the page; runs for changes the user makes.
    virtual void OnChange() {}
    void EnableApply(bool bEnable);
    void SetItemEnabled(int nId, bool bEnable);
    // The captions of the page's template by string id; they are set by ApplyTemplateTexts.
    void SetTemplateTexts(std::span<const SPageText> texts) { m_templateTexts = texts; }
    // The property window the page sits in, or null for a page on its own.
    IChartPropertyWindow* PropertyWindow() const;
    // The chart repaints everything.
    void InvalidateGraph();

    QLabel* MakeLabel(int nId, const QString& strText = QString());
    QCheckBox* MakeCheck(int nId);
    QRadioButton* MakeRadio(int nId);
    QSpinBox* MakeSpin(int nId, int nMin, int nMax);
    QComboBox* MakeCombo(int nId);
    QLineEdit* MakeEdit(int nId);
    CColorButton* MakeColour(int nId);
    QPushButton* MakeButton(int nId, const QString& strText = QString());
    QDateEdit* MakeDate(int nId);
    QTimeEdit* MakeTime(int nId);
    // The row of OK, Cancel and Apply at the page's bottom.
    QWidget* MakeButtonRow();
    // Another id for a control the page has already (a spin control and its edit are one).
    void AddAlias(int nId, QWidget* pControl) { m_controls[nId] = pControl; }

    // Esc and Enter inside a page neither close the property window nor press a button.
    void keyPressEvent(QKeyEvent* pEvent) override;

    // Runs the page's change handler unless the page is writing its controls.
    void HandleChange();

    // Set while the page writes its controls.
    class CFillGuard
    {
    public:
        explicit CFillGuard(CChartPropertyPage& page) : m_page(page), m_bPrevious(page.m_bFilling)
        {
            page.m_bFilling = true;
        }
        ~CFillGuard() { m_page.m_bFilling = m_bPrevious; }
        CFillGuard(const CFillGuard&) = delete;
        CFillGuard& operator=(const CFillGuard&) = delete;

    private:
        CChartPropertyPage& m_page;
        bool m_bPrevious;
    };

    CXGraph* m_pGraph = nullptr;

private:
    template <class T> T* Register(int nId, T* pControl);

    const int m_nDialogId;
    std::span<const SPageText> m_templateTexts;
    bool m_bFilling = false;
    std::map<int, QPointer<QWidget>> m_controls;
};

// Esc, Enter and Return: the property window and its pages take them without acting.
bool IsSwallowedKey(const QKeyEvent* pEvent);

// A number as the edits of the pages show it, and back; a text that is no number leaves fValue
// as it was and gives false.
QString FormatDoubleField(double fValue);
bool ParseDoubleField(const QString& strText, double& fValue);
