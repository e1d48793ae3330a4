#pragma once

#include "chart/ChartPropertyPage.h"

#include <array>

class CXGraphDataSerie;

// The curve page of the property window: one series's line, colour, markers, fill and title.
class CCurveDlg : public CChartPropertyPage
{
public:
    static constexpr int IDD = 5004;
    static constexpr int IDC_FILL_TO = 1000;
    static constexpr int IDC_LINE_WIDTH_SPIN = 6006;
    static constexpr int IDC_MARKER_SIZE_SPIN = 6023;
    static constexpr int IDC_MARKER_SYMBOL = 6060;
    static constexpr int IDC_LINE_COLOUR = 6007;
    static constexpr int IDC_LINE_TYPE = 6034;
    static constexpr int IDC_LINE_WIDTH = 6035;
    static constexpr int IDC_LINE_STYLE = 6008;
    static constexpr int IDC_MARKERS = 6038;
    static constexpr int IDC_VISIBLE = 6009;
    static constexpr int IDC_FILL = 6011;
    static constexpr int IDC_TRANSPARENT = 6012;
    static constexpr int IDC_TITLE = 6010;
    static constexpr int IDC_MARKER_NUMBER = 6062;
    static constexpr int IDC_MARKER_SYMBOL_KIND = 6059;
    static constexpr int IDC_MARKER_SIZE = 6022;
    // The fill radios in the order of their index: six hatches, then solid.
    static constexpr std::array<int, 7> kFillRadios = {6045, 6027, 6028, 6042, 6043, 6031, 6032};

    explicit CCurveDlg(QWidget* pParent);

    // The page's captions: control and German-range string id (-2 the tab). The template is
    // captioned from them, and the live display hands the property window the same texts.
    static std::span<const SPageText> Texts();

    // The series the page edits (its index in the chart).
    void SetSerie(int nSerie) { m_nSerie = nSerie; }
    int SerieIndex() const { return m_nSerie; }
    CXGraphDataSerie* Serie() const;
    // Takes the series's values into the controls and fills the lists; nothing without a series.
    void FillFromSerie();
    void UpdateData(bool bSaveAndValidate) override;
    void OnApply() override;

    int m_nLineType = -1;
    int m_nLineWidth = 1;
    int m_nLineStyle = -1;
    bool m_bMarkers = false;
    bool m_bVisible = false;
    bool m_bFill = false;
    int m_nFillStyle = -1;
    bool m_bTransparent = false;
    QString m_strTitle;
    int m_nMarkerKind = 0;
    int m_nMarkerSymbol = 0;
    int m_nMarkerSize = 1;
    int m_nFillTo = -1;

protected:
    void OnChange() override;

private:
    void ApplyEnablingRules();

    int m_nSerie = -1;
};
