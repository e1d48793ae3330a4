// The time axis of a recording as the diagram window draws it while the recording grows: its tick
// labels never run into each other, with a decimal comma or a decimal point.
#include "display/GraphicDisplayWnd.h"

#include "base/LangStrings.h"
#include "base/NumberText.h"
#include "chart/XGraph.h"
#include "tests/chart/RecordingDC.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace
{

struct STickLabel
{
    QString strText;
    SRect rc;
};

// The X axis' tick labels of one drawing, left to right: the texts in its scale font standing
// centred just below its line.
std::vector<STickLabel> XTickLabels(const CRecordingDC& dc, const CXGraphAxis& axis)
{
    std::vector<STickLabel> labels;
    for (const SDrawn& drawn : dc.Of(SDrawn::Text))
    {
        if (drawn.font == axis.m_ScaleFont && (drawn.nFormat & DT_CENTER) &&
            drawn.rc.top == axis.m_nOriginY + axis.m_nTickSize)
            labels.push_back({drawn.strText, drawn.rc});
    }
    return labels;
}

} // namespace

struct STimeAxisLanguage
{
    int iOffset;
    const char* pszName;
};

// The diagram's chart as the main window gives it at 1088 x 705, and a narrower one.
struct STimeAxisSize
{
    QSize size;
    const char* pszName;
};

class DiagramTimeAxis : public ::testing::TestWithParam<std::tuple<STimeAxisLanguage, STimeAxisSize>>
{
protected:
    void TearDown() override { SetLanguageOffset(LANG_GERMAN); }
};

TEST_P(DiagramTimeAxis, TickLabelsNeverRunTogetherWhileTheRecordingGrows)
{
    const STimeAxisLanguage& language = std::get<0>(GetParam());
    const QSize size = std::get<1>(GetParam()).size;
    SetLanguageOffset(language.iOffset);
    QWidget parent;
    parent.resize(size);
    CGraphicDisplayWnd wnd;
    CGraphicDisplayWnd::ResetStorageMessage();
    ASSERT_TRUE(wnd.Create(&parent, 1209));
    wnd.setGeometry(0, 0, size.width(), size.height());
    parent.show();
    const bool abInUse[6] = {true, false, false, false, false, false};
    ASSERT_TRUE(wnd.ReallocateStorage(1000, abInUse));
    wnd.AddPoint(0, 0.0, 0.0);
    wnd.AddPoint(0, 0.5, 1.0);
    wnd.showCurve(0, true, true, true);
    wnd.SetDecimalSeparator(DecimalSeparatorOf(language.iOffset));
    wnd.SetXAxisLabel(LoadLangString(5256) + QStringLiteral(" [") + LoadLangString(5190) + QLatin1Char(']'));
    CXGraph& graph = *wnd.Graph();
    const SRect rcChart{0, 0, graph.width(), graph.height()};
    // One canvas for every drawing of this size: only the last drawing's record is read.
    CCanvas canvas(graph.width(), graph.height());
    // A plain recording (the axis chooses its step at each drawing), then one watched with the
    // cursor (the axis keeps the step its range was given). The range grows by 4 % a drawing
    // from 1 s to 100 s, so every step the axis takes on the way is drawn several times.
    for (const bool bCursor : {false, true})
    {
        if (bCursor)
            wnd.OnCommand(ID_DIAGRAM_CURSOR);
        for (double fTo = 1.0; fTo <= 100.0; fTo *= 1.04)
        {
            wnd.SetXRange(0.0, fTo);
            canvas.DC().m_aDrawn.clear();
            graph.DrawChart(&canvas.DC(), rcChart);
            const CXGraphAxis& x = graph.GetXAxis(0);
            const std::vector<STickLabel> labels = XTickLabels(canvas.DC(), x);
            ASSERT_GE(labels.size(), 2u) << language.pszName << " 0.." << fTo;
            for (std::size_t i = 0; i + 1 < labels.size(); ++i)
            {
                EXPECT_LT(labels[i].rc.right, labels[i + 1].rc.left)
                    << language.pszName << " " << size.width() << " px, 0.." << fTo << " s"
                    << (x.m_bAutoStep ? "" : " (cursor)") << ", step " << x.m_fStep << ": '"
                    << labels[i].strText.toStdString() << "' runs into '"
                    << labels[i + 1].strText.toStdString() << "'";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndSizes, DiagramTimeAxis,
                         ::testing::Combine(::testing::Values(STimeAxisLanguage{LANG_GERMAN, "de"},
                                                              STimeAxisLanguage{LANG_ENGLISH, "en"},
                                                              STimeAxisLanguage{LANG_FRENCH, "fr"}),
                                            ::testing::Values(STimeAxisSize{QSize(780, 330), "wide"},
                                                              STimeAxisSize{QSize(520, 300), "narrow"})),
                         [](const ::testing::TestParamInfo<DiagramTimeAxis::ParamType>& info) {
                             return std::string(std::get<0>(info.param).pszName) + "_" +
                                    std::get<1>(info.param).pszName;
                         });
