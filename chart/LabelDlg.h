#pragma once

#include "chart/ChartPropertyPage.h"

#include <QDialog>

class CXGraphLabel;
class CXGraphTextBox;
class CLabelDlg;

// The controls of the label dialog.
class CLabelPage : public CChartPropertyPage
{
public:
    static constexpr int IDC_CURVE = 6071;
    static constexpr int IDC_BACK_COLOUR = 6007;
    static constexpr int IDC_BORDER = 6054;
    static constexpr int IDC_ALIGNMENT = 6056;
    static constexpr int IDC_TRANSPARENT = 6078;
    static constexpr int IDC_FONT = 6068;

    CLabelPage(CLabelDlg& dialog, QWidget* pParent);

    // The box the dialog edits; a label also has an alignment and a curve it is tied to.
    void SetLabel(CXGraphTextBox* pBox);
    CXGraphTextBox* Box() const { return m_pBox; }
    CXGraphLabel* Label() const { return m_pLabel; }

    void OnInitDialog();
    void UpdateData(bool bSaveAndValidate) override;
    void OnApply() override;
    void OnOK() override;
    void OnCancel() override;
    void OnFont();

    bool m_bBorder = false;
    int m_nAlignment = -1;
    int m_nCurve = -1;
    bool m_bTransparent = false;

protected:
    void OnChange() override { EnableApply(true); }

private:
    CLabelDlg& m_dialog;
    CXGraphTextBox* m_pBox = nullptr;
    CXGraphLabel* m_pLabel = nullptr;
    QWidget* m_pAlignmentCaption = nullptr;
    QWidget* m_pCurveCaption = nullptr;
};

// The dialog of one free text label of the chart: background colour, border, alignment, the curve
// it is tied to, transparency and font; for a data notation the same without alignment and curve
// (it stands at its point). Its texts are the same in every language.
class CLabelDlg : public QDialog
{
public:
    static constexpr int IDD = 5012;

    explicit CLabelDlg(QWidget* pParent);

    // The label (or notation) and its chart; set before the dialog runs.
    void SetLabel(CXGraphTextBox* pBox, CXGraph* pGraph);
    CLabelPage* Page() const { return m_pPage; }

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    CLabelPage* m_pPage = nullptr;
    bool m_bInitialised = false;
};
