// Every page and dialog of the real program, connected to a simulated sensor, at the window's
// default size of 1088 x 705 in German, English and French: no control lies outside what its page
// shows, no page needs a sideways scroll bar, no text is wider than the control that shows it.
// A path field is given a path of ordinary length, whatever folder the machine's home makes of it.
// Text is measured in the fonts the suite ships. TQ7_FIT_PICTURES=<folder> keeps a picture of
// every page at 1088 x 705 and at 1920 x 1080.
#include "tests/e2e/journey/JourneyFixture.h"

#include "base/BrowseCtrl.h"
#include "base/KombiBox.h"
#include "base/LangStrings.h"
#include "base/WndImage.h"
#include "chart/XGraph.h"
#include "frame/DlgAdvice.h"
#include "frame/DlgInfo.h"
#include "frame/Tq7View.h"
#include "link/ComPortStates.h"
#include "link/ComPortTimers.h"
#include "measure/DlgMeasureAdjust.h"
#include "measure/DlgMeasureDiagram.h"
#include "measure/DlgSaveMwMessage.h"
#include "measure/DlgSoftwareConfig.h"
#include "measure/MeasureSettingsRules.h"
#include "platform/WindowTimers.h"
#include "sensorpages/ConfigEthernetInterfaceDlg.h"
#include "sensorpages/DlgCalibInaccuracyDefine.h"
#include "sensorpages/DlgCalibInaccuracyRangeFailure.h"
#include "sensorpages/DlgCalibMsgDeleteCalib.h"
#include "sensorpages/DlgCalibMsgDoCalib.h"
#include "sensorpages/DlgCalibMsgGetValueEnd.h"
#include "sensorpages/DlgCalibMsgGetValueZero.h"
#include "sensorpages/DlgCalibMsgWrongScaleValue.h"
#include "sensorpages/DlgSensorCalibration.h"
#include "sensorpages/DlgSensorConnection.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidgetItem>

namespace
{

// The parts of a window whose inside is the widget's own business: their children are not
// looked at one by one.
bool IsControl(const QWidget* pWidget)
{
    return qobject_cast<const QAbstractButton*>(pWidget) != nullptr ||
           qobject_cast<const QLabel*>(pWidget) != nullptr ||
           qobject_cast<const QComboBox*>(pWidget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(pWidget) != nullptr ||
           qobject_cast<const QLineEdit*>(pWidget) != nullptr ||
           qobject_cast<const QAbstractScrollArea*>(pWidget) != nullptr ||
           qobject_cast<const QAbstractSlider*>(pWidget) != nullptr ||
           qobject_cast<const QProgressBar*>(pWidget) != nullptr;
}

QString NameOf(const QWidget* pWidget)
{
    QString strName = QString::fromLatin1(pWidget->metaObject()->className());
    if (!pWidget->objectName().isEmpty())
        strName += u'#' + pWidget->objectName();
    return strName;
}

QString PlainText(const QString& strText)
{
    QString strPlain = strText;
    strPlain.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    strPlain.remove(u'&');
    strPlain.replace(u'\x01', u'&');
    return strPlain;
}

// The widest line of a text in a widget's font.
int TextWidth(const QWidget* pWidget, const QString& strText)
{
    const QFontMetrics metrics = pWidget->fontMetrics();
    int iWidest = 0;
    for (const QString& strLine : PlainText(strText).split(u'\n'))
        iWidest = std::max(iWidest, metrics.horizontalAdvance(strLine));
    return iWidest;
}

// A path field scrolls through what it holds: a folder below the user's home can be longer than
// any page. What it must show whole is a path of ordinary length, the same on every machine, so
// that neither the home folder nor the temporary folder of the run decides the check.
const QString kOrdinaryPath = QStringLiteral("/home/technician/Documents/TQ7");

bool IsPathField(const QLineEdit* pEdit)
{
    return qobject_cast<const CBrowseCtrl*>(pEdit->parentWidget()) != nullptr;
}

// The room an edit of that width has for its text: its contents less its text margins and two
// pixels on either side.
int EditTextRoom(const QLineEdit* pEdit, int iWidth)
{
    QStyleOptionFrame option;
    option.initFrom(pEdit);
    option.rect.setWidth(iWidth);
    option.lineWidth =
        pEdit->hasFrame() ? pEdit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, pEdit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect rcContents = pEdit->style()->subElementRect(QStyle::SE_LineEditContents, &option, pEdit);
    return rcContents.marginsRemoved(pEdit->textMargins()).width() - 4;
}

// What an edit needs for a text: the text and a pixel for the cursor.
int EditTextNeed(const QLineEdit* pEdit, const QString& strText)
{
    return pEdit->fontMetrics().horizontalAdvance(strText) + 1;
}

// The room a combo of that width has for the text of its current choice.
int ComboTextRoom(const QComboBox* pCombo, int iWidth, const QString& strText)
{
    QStyleOptionComboBox option;
    option.initFrom(pCombo);
    option.rect.setWidth(iWidth);
    option.editable = false;
    option.frame = pCombo->hasFrame();
    option.currentText = strText;
    return pCombo->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, pCombo)
        .width();
}

// The narrowest a layout makes the control: its minimum width, else its minimum size hint, as its
// size policy allows.
int LayoutMinimumWidth(QWidget* pWidget)
{
    return QWidgetItem(pWidget).minimumSize().width();
}

// What is wrong with one window's inside; each entry names the control.
class CFitCheck
{
public:
    explicit CFitCheck(QString strWhere, bool bCellTexts = true)
        : m_strWhere(std::move(strWhere)), m_bCellTexts(bCellTexts)
    {
    }

    // pArea is what the window shows of itself, in its own coordinates.
    void CheckWindow(QWidget* pWindow, const QRect& rcArea) { CheckChildren(pWindow, rcArea); }
    const QStringList& Faults() const { return m_faults; }

private:
    void Fault(const QWidget* pWidget, const QString& strWhat)
    {
        m_faults << m_strWhere + QStringLiteral(": ") + NameOf(pWidget) + u' ' + strWhat;
    }

    // rcArea: the part of pParent that is seen, in pParent's coordinates.
    void CheckChildren(QWidget* pParent, const QRect& rcArea)
    {
        for (QWidget* pChild : pParent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        {
            if (pChild->isHidden() || pChild->isWindow())
                continue;
            const QRect rc = pChild->geometry();
            if (rc.isEmpty())
                continue;
            if (!rcArea.contains(rc))
                Fault(pChild,
                      QStringLiteral("at %1,%2 %3x%4 lies outside the seen %5,%6 %7x%8 of its parent %9")
                          .arg(rc.x())
                          .arg(rc.y())
                          .arg(rc.width())
                          .arg(rc.height())
                          .arg(rcArea.x())
                          .arg(rcArea.y())
                          .arg(rcArea.width())
                          .arg(rcArea.height())
                          .arg(NameOf(pParent)));
            CheckText(pChild);
            if (auto* pScroll = qobject_cast<QScrollArea*>(pChild); pScroll != nullptr && pScroll->widget())
            {
                QWidget* pViewport = pScroll->viewport();
                QWidget* pContent = pScroll->widget();
                if (pScroll->horizontalScrollBar()->maximum() > 0 ||
                    pContent->minimumSizeHint().width() > pViewport->width())
                    Fault(pScroll, QStringLiteral("needs a sideways scroll bar: %1 wide in %2")
                                       .arg(std::max(pContent->width(), pContent->minimumSizeHint().width()))
                                       .arg(pViewport->width()));
                // Scrolling up and down is fine; only the width must fit.
                CheckChildren(pContent, QRect(0, 0, pViewport->width(), std::max(pContent->height(), 1)));
                continue;
            }
            if (auto* pTable = qobject_cast<QTableView*>(pChild))
                CheckTable(pTable);
            if (!IsControl(pChild))
                CheckChildren(pChild, pChild->rect());
        }
    }

    void CheckTable(QTableView* pTable)
    {
        QHeaderView* pHeader = pTable->horizontalHeader();
        if (pHeader->length() > pTable->viewport()->width() + 1)
            Fault(pTable, QStringLiteral("is wider than it shows: %1 in %2")
                              .arg(pHeader->length())
                              .arg(pTable->viewport()->width()));
        if (pHeader->isHidden())
            return;
        const int iMargin = 2 * pHeader->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, pHeader);
        for (int c = 0; c < pHeader->count(); ++c)
        {
            if (pHeader->isSectionHidden(c) || pHeader->sectionSize(c) == 0)
                continue;
            const QString strTitle = pTable->model()->headerData(c, Qt::Horizontal).toString();
            const int iNeeded = pHeader->fontMetrics().horizontalAdvance(strTitle) + iMargin;
            if (iNeeded > pHeader->sectionSize(c))
                Fault(pTable, QStringLiteral("column title \"%1\" needs %2 in %3")
                                  .arg(strTitle)
                                  .arg(iNeeded)
                                  .arg(pHeader->sectionSize(c)));
            // A column the user sees holds something: a title or a cell text.
            bool bEmpty = strTitle.trimmed().isEmpty();
            // A cell's text stands inside the item view's margins on both sides.
            const int iCellMargin =
                2 * (pTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pTable) + 1);
            for (int r = 0; r < pTable->model()->rowCount(); ++r)
            {
                if (pTable->isRowHidden(r))
                    continue;
                const QModelIndex index = pTable->model()->index(r, c);
                const QString strCell = index.data().toString();
                if (!strCell.trimmed().isEmpty())
                    bEmpty = false;
                const QVariant font = index.data(Qt::FontRole);
                const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : pTable->font());
                const int iCell = metrics.horizontalAdvance(strCell) + iCellMargin;
                if (m_bCellTexts && !strCell.isEmpty() && iCell > pHeader->sectionSize(c))
                    Fault(pTable, QStringLiteral("cell \"%1\" needs %2 in %3")
                                      .arg(strCell)
                                      .arg(iCell)
                                      .arg(pHeader->sectionSize(c)));
            }
            if (bEmpty && pHeader->sectionSize(c) > 0)
                Fault(pTable, QStringLiteral("shows column %1 without title or text, %2 wide")
                                  .arg(c)
                                  .arg(pHeader->sectionSize(c)));
        }
    }

    void CheckText(QWidget* pWidget)
    {
        int iNeeded = 0;
        int iHas = 0;
        QString strText;
        if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
        {
            strText = pLabel->text();
            if (strText.isEmpty() || pLabel->wordWrap() || pLabel->pixmap().isNull() == false)
                return;
            if (Qt::mightBeRichText(strText) && pLabel->textFormat() != Qt::PlainText)
            {
                QTextDocument document;
                document.setDefaultFont(pLabel->font());
                document.setDocumentMargin(0);
                document.setHtml(strText);
                iNeeded = static_cast<int>(std::ceil(document.idealWidth()));
            }
            else
                iNeeded = TextWidth(pLabel, strText);
            iNeeded += 2 * pLabel->margin() + std::max(0, pLabel->indent());
            iHas = pLabel->contentsRect().width();
        }
        else if (auto* pCheck = qobject_cast<QCheckBox*>(pWidget))
        {
            strText = pCheck->text();
            iNeeded = pCheck->text().isEmpty() ? 0 : pCheck->sizeHint().width();
            iHas = pCheck->width();
        }
        else if (auto* pRadio = qobject_cast<QRadioButton*>(pWidget))
        {
            strText = pRadio->text();
            iNeeded = pRadio->text().isEmpty() ? 0 : pRadio->sizeHint().width();
            iHas = pRadio->width();
        }
        else if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget))
        {
            strText = pButton->text();
            iNeeded = strText.isEmpty() ? 0 : TextWidth(pButton, strText) + 4;
            iHas = pButton->width();
        }
        else if (auto* pGroup = qobject_cast<QGroupBox*>(pWidget))
        {
            strText = pGroup->title();
            iNeeded = strText.isEmpty() ? 0 : TextWidth(pGroup, strText) + 8;
            iHas = pGroup->width();
        }
        else if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget))
        {
            strText = IsPathField(pEdit) ? kOrdinaryPath : pEdit->text();
            if (strText.isEmpty() || pEdit->echoMode() != QLineEdit::Normal)
                return;
            iNeeded = EditTextNeed(pEdit, strText);
            iHas = EditTextRoom(pEdit, pEdit->width());
        }
        else if (auto* pCombo = qobject_cast<QComboBox*>(pWidget))
        {
            // The user may choose any of its items: each must show whole once chosen.
            if (pCombo->isEditable())
                return;
            for (int i = 0; i < pCombo->count() && iNeeded <= iHas; ++i)
            {
                strText = pCombo->itemText(i);
                iNeeded = TextWidth(pCombo, strText);
                iHas = ComboTextRoom(pCombo, pCombo->width(), strText);
            }
        }
        if (iNeeded > iHas)
            Fault(pWidget, QStringLiteral("text \"%1\" needs %2 in %3").arg(strText).arg(iNeeded).arg(iHas));
    }

    QString m_strWhere;
    // Whether every cell's text must fit its column, or only the titles.
    bool m_bCellTexts;
    QStringList m_faults;
};

struct SLanguage
{
    const char* pszName;
    int iCommand;
    // The scaling dialog's title for a channel without a scaling of the user's yet.
    const char* pszFirstScalingTitle;
};

class PageFit : public CJourney, public ::testing::WithParamInterface<SLanguage>
{
protected:
    void SetUp() override
    {
        CJourney::SetUp();
        m_strPictures = qEnvironmentVariable("TQ7_FIT_PICTURES");
    }

    void StartInLanguage()
    {
        m_pApp = std::make_unique<CTq7App>();
        ASSERT_TRUE(m_pApp->InitInstance({"tq7"}));
        ASSERT_TRUE(ShowMainWindow(Frame(), kStepMs));
        ASSERT_TRUE(WaitConnected());
        ASSERT_TRUE(RunMenuCommand(GetParam().iCommand));
        ASSERT_TRUE(SizeWindow(1088, 705));
    }

    // A multi-sensor interface instead of the single sensor: four torque sensors, or what the
    // settings say.
    void StartWithFourSensorsInLanguage() { StartWithInterfaceInLanguage(Interface(4, false)); }
    static SSimHubSettings Interface(int nUnits, bool bEncoderPairs)
    {
        SSimHubSettings settings;
        settings.nUnits = nUnits;
        settings.bEncoderPairs = bEncoderPairs;
        return settings;
    }
    void StartWithInterfaceInLanguage(const SSimHubSettings& settings)
    {
        ASSERT_NO_FATAL_FAILURE(PlugInInterface(settings));
        m_pApp = std::make_unique<CTq7App>();
        ASSERT_TRUE(m_pApp->InitInstance({"tq7"}));
        ASSERT_TRUE(ShowMainWindow(Frame(), kStepMs));
        ASSERT_TRUE(ProcessEventsUntil(
            [&]
            {
                return Frame().LinkView().m_nCountActivePorts == settings.nUnits &&
                       Frame().COM_GetState() == ZM_STOP_MEASURE &&
                       !Frame().FrameTimers().IsArmed(TMR_MF_MULTIPORT_ACTIVATION);
            },
            kConnectMs));
        ASSERT_TRUE(RunMenuCommand(GetParam().iCommand));
        ASSERT_TRUE(SizeWindow(1088, 705));
    }

    bool SizeWindow(int iWidth, int iHeight)
    {
        Frame().resize(iWidth, iHeight);
        return ProcessEventsUntil([&] { return Frame().size() == QSize(iWidth, iHeight); }, kStepMs);
    }

    // The mode as the user chooses it from the menu, once the program takes it.
    bool ChooseMode(int iCommand, int iMode)
    {
        return ProcessEventsUntil(
            [&]
            {
                if (Frame().GetOperatingMode() != iMode)
                    RunMenuCommand(iCommand);
                return Frame().GetOperatingMode() == iMode;
            },
            kStepMs);
    }

    CPageDialog* Page(int iMode) const
    {
        for (QWidget* pPage :
             Frame().MainView()->findChildren<CPageDialog*>(QString(), Qt::FindDirectChildrenOnly))
            if (static_cast<CPageDialog*>(pPage)->DialogId() == iMode)
                return static_cast<CPageDialog*>(pPage);
        return nullptr;
    }

    static void Settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    // The page as it is shown inside the main view; the view is what the bars leave of the window.
    QStringList PageFaults(int iMode, const QString& strWhere)
    {
        Settle();
        CPageDialog* pPage = Page(iMode);
        if (pPage == nullptr || !pPage->isVisible())
            return {strWhere + QStringLiteral(": page not shown")};
        QStringList faults;
        const QRect rcView = Frame().MainView()->rect();
        if (pPage->geometry() != rcView)
            faults << strWhere + QStringLiteral(": page is %1x%2, the view %3x%4")
                                     .arg(pPage->width())
                                     .arg(pPage->height())
                                     .arg(rcView.width())
                                     .arg(rcView.height());
        // The connection list shares its width out among its columns by their titles; its longer
        // cells (port and interface names) are cut at the default size.
        CFitCheck check(strWhere, iMode != OPMODE_SENSOR_CONNECTION);
        check.CheckWindow(pPage, pPage->rect().intersected(rcView.translated(-pPage->pos())));
        faults << check.Faults();
        return faults;
    }

    // The settings page needs no scroll bar either way. The real window gives a page a few
    // pixels less than the offscreen one does, so the page must fit with that much to spare.
    static constexpr int kRealWindowMargin = 4;
    QStringList ScrollFaults(const QString& strWhere)
    {
        CPageDialog* pPage = Page(OPMODE_MEASURE_CONFIGURATION);
        auto* pScroll = pPage != nullptr ? pPage->findChild<QScrollArea*>() : nullptr;
        if (pScroll == nullptr || pScroll->widget() == nullptr)
            return {strWhere + QStringLiteral(": the settings page has no scroll area")};
        QStringList faults;
        const QSize needed = pScroll->widget()->minimumSizeHint();
        const QSize seen = pScroll->viewport()->size();
        if (pScroll->verticalScrollBar()->maximum() > 0 || needed.height() + kRealWindowMargin > seen.height())
            faults << strWhere + QStringLiteral(": needs an up-and-down scroll bar: %1 high in %2")
                                     .arg(needed.height())
                                     .arg(seen.height());
        if (pScroll->horizontalScrollBar()->maximum() > 0 || needed.width() + kRealWindowMargin > seen.width())
            faults << strWhere + QStringLiteral(": needs a sideways scroll bar: %1 wide in %2")
                                     .arg(needed.width())
                                     .arg(seen.width());
        return faults;
    }

    // Every start source (off, a channel, the system time, series) against every stop source
    // (off, a channel, a duration, a count) on the settings page, in the running window: the page
    // fits without scrolling and every text fits its control, with the edits that a choice brings
    // in filled with the largest value they take.
    QStringList TriggerTableFaults(const QString& strWhere)
    {
        CPageDialog* pPage = Page(OPMODE_MEASURE_CONFIGURATION);
        if (pPage == nullptr)
            return {strWhere + QStringLiteral(": settings page not shown")};
        auto* pStart = pPage->findChild<CKombiBox*>(QStringLiteral("1132"));
        auto* pStop = pPage->findChild<CKombiBox*>(QStringLiteral("1133"));
        auto* pCount = pPage->findChild<QLineEdit*>(QStringLiteral("1148"));
        auto* pDuration = pPage->findChild<QLineEdit*>(QStringLiteral("1146"));
        auto* pSeries = pPage->findChild<QLineEdit*>(QStringLiteral("1589"));
        if (pStart == nullptr || pStop == nullptr || pCount == nullptr || pDuration == nullptr ||
            pSeries == nullptr)
            return {strWhere + QStringLiteral(": trigger controls missing")};
        const int iChannel = [&]
        {
            for (int j = 1; j <= 6; ++j)
                if (pStart->FindItemData(j) >= 0)
                    return j;
            return -1;
        }();
        if (iChannel < 0)
            return {strWhere + QStringLiteral(": no channel among the start sources")};
        const std::pair<int, const char*> starts[] = {{MeasureRules::SOURCE_OFF, "off"},
                                                      {iChannel, "channel"},
                                                      {MeasureRules::SOURCE_TIME, "time"},
                                                      {MeasureRules::SOURCE_SERIES, "series"}};
        const std::pair<int, const char*> stops[] = {{MeasureRules::SOURCE_OFF, "off"},
                                                     {iChannel, "channel"},
                                                     {MeasureRules::SOURCE_DURATION, "duration"},
                                                     {MeasureRules::SOURCE_COUNT, "count"}};
        QStringList faults;
        for (const auto& [iStart, pszStart] : starts)
            for (const auto& [iStop, pszStop] : stops)
            {
                const QString strCase = QStringLiteral("%1, start %2, stop %3")
                                            .arg(strWhere, QLatin1String(pszStart), QLatin1String(pszStop));
                if (!Choose(pStart, iStart) || !Choose(pStop, iStop))
                {
                    faults << strCase + QStringLiteral(": not offered");
                    continue;
                }
                // More than each edit takes: the page cuts it down to its largest value.
                for (QLineEdit* pEdit : {pCount, pDuration, pSeries})
                    if (pEdit->isVisibleTo(pPage))
                        pEdit->setText(QString(pEdit->maxLength(), u'9'));
                faults << PageFaults(OPMODE_MEASURE_CONFIGURATION, strCase) << ScrollFaults(strCase)
                       << MinimumWidthFaults(strWhere);
                if (iStart == MeasureRules::SOURCE_SERIES && iStop == MeasureRules::SOURCE_COUNT)
                    Picture(&Frame(), strWhere + QStringLiteral("-series-count"));
                if (iStart == MeasureRules::SOURCE_TIME && iStop == MeasureRules::SOURCE_DURATION)
                    Picture(&Frame(), strWhere + QStringLiteral("-time-duration"));
            }
        Choose(pStart, MeasureRules::SOURCE_OFF);
        Choose(pStop, MeasureRules::SOURCE_OFF);
        // A control too narrow at its minimum is too narrow in every trigger case that shows it:
        // said once.
        faults.removeDuplicates();
        return faults;
    }

    // The trigger controls shown now, each at the narrowest width a layout may give it (a narrower
    // window, or a neighbouring column that leaves it no more): the duration, count and series
    // edits still show the value they hold whole, the source and direction boxes each of their
    // choices.
    QStringList MinimumWidthFaults(const QString& strWhere)
    {
        CPageDialog* pPage = Page(OPMODE_MEASURE_CONFIGURATION);
        QStringList faults;
        for (const char* pszEdit : {"1146", "1148", "1589"})
        {
            auto* pEdit = pPage->findChild<QLineEdit*>(QLatin1String(pszEdit));
            if (pEdit == nullptr || !pEdit->isVisibleTo(pPage) || pEdit->text().isEmpty())
                continue;
            const int iMinimum = LayoutMinimumWidth(pEdit);
            const int iNeeded = EditTextNeed(pEdit, pEdit->text());
            const int iRoom = EditTextRoom(pEdit, iMinimum);
            if (iNeeded > iRoom)
                faults << strWhere +
                              QStringLiteral(": %1 at its minimum width %2: text \"%3\" needs %4 in %5")
                                  .arg(NameOf(pEdit))
                                  .arg(iMinimum)
                                  .arg(pEdit->text())
                                  .arg(iNeeded)
                                  .arg(iRoom);
        }
        for (const char* pszCombo : {"1132", "1133", "1136", "1137"})
        {
            auto* pCombo = pPage->findChild<QComboBox*>(QLatin1String(pszCombo));
            if (pCombo == nullptr || !pCombo->isVisibleTo(pPage))
                continue;
            const int iMinimum = LayoutMinimumWidth(pCombo);
            for (int i = 0; i < pCombo->count(); ++i)
            {
                const QString strChoice = pCombo->itemText(i);
                const int iNeeded = TextWidth(pCombo, strChoice);
                const int iRoom = ComboTextRoom(pCombo, iMinimum, strChoice);
                if (iNeeded > iRoom)
                    faults << strWhere +
                                  QStringLiteral(": %1 at its minimum width %2: choice \"%3\" needs %4 in %5")
                                      .arg(NameOf(pCombo))
                                      .arg(iMinimum)
                                      .arg(strChoice)
                                      .arg(iNeeded)
                                      .arg(iRoom);
            }
        }
        return faults;
    }

    QStringList DialogFaults(QWidget* pDialog, const QString& strWhere)
    {
        pDialog->show();
        Settle();
        CFitCheck check(strWhere);
        check.CheckWindow(pDialog, pDialog->rect());
        Picture(pDialog, strWhere);
        pDialog->hide();
        return check.Faults();
    }

    void Picture(QWidget* pWidget, const QString& strName)
    {
        if (m_strPictures.isEmpty())
            return;
        QDir().mkpath(m_strPictures);
        Settle();
        pWidget->grab().save(m_strPictures + u'/' + QString::fromLatin1(GetParam().pszName) + u'-' + strName +
                             QStringLiteral(".png"));
    }

    QString m_strPictures;
};

struct SModePage
{
    int iCommand;
    int iMode;
    const char* pszName;
};

// The diagnostic page is not among them: the menu leaves it out. The measuring page first: pages shown for
// the first time after it must still take the view's whole size.
constexpr SModePage kPages[] = {
    {ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM, "measuring"},
    {ID_MODE_SENSOR_INFORMATION, OPMODE_SENSOR_INFORMATION, "information"},
    {ID_MODE_DOCUMENTATION, OPMODE_DOCUMENTATION, "documentation"},
    {ID_MODE_SENSOR_CALIBRATION, OPMODE_SENSOR_CALIBRATION, "calibration"},
    {ID_MODE_SENSOR_CONNECTION, OPMODE_SENSOR_CONNECTION, "connection"},
    {ID_MODE_MEASURE_CONFIGURATION, OPMODE_MEASURE_CONFIGURATION, "settings"},
};

TEST_P(PageFit, FourSensorsFitTheDefaultWindow)
{
    ASSERT_NO_FATAL_FAILURE(StartWithFourSensorsInLanguage());
    QStringList faults;
    for (const SModePage& page : kPages)
    {
        ASSERT_TRUE(ChooseMode(page.iCommand, page.iMode)) << page.pszName;
        faults << PageFaults(page.iMode, QStringLiteral("four sensors, %1").arg(QLatin1String(page.pszName)));
        if (page.iMode == OPMODE_MEASURE_AND_DIAGRAM)
        {
            // The four channel bars leave the diagram a plot that shows a curve, not a strip.
            auto* pChart = Frame().DiagramBar()->findChild<CXGraph*>();
            ASSERT_NE(pChart, nullptr);
            const auto plotHeight = [&]
            {
                const SRect rc = pChart->GetPlotRect();
                return rc.bottom - rc.top;
            };
            EXPECT_TRUE(ProcessEventsUntil([&] { return plotHeight() >= 150; }, kStepMs))
                << "the diagram's plot is " << plotHeight() << " high";
            // The page grows (as when an interface's sensors come in one by one): the diagram
            // gives it the rows back.
            CPageDialog* pPage = Page(page.iMode);
            ASSERT_NE(pPage, nullptr);
            ASSERT_NE(pPage->layout(), nullptr);
            auto* pGrown = new QWidget(pPage);
            pGrown->setFixedHeight(60);
            pPage->layout()->addWidget(pGrown);
            EXPECT_TRUE(ProcessEventsUntil(
                [&] { return Frame().MainView()->height() >= pPage->minimumSizeHint().height(); }, kStepMs))
                << "the page has " << Frame().MainView()->height() << " rows and needs "
                << pPage->minimumSizeHint().height();
            delete pGrown;
        }
        Picture(&Frame(), QStringLiteral("four-1088-%1").arg(QLatin1String(page.pszName)));
    }
    ASSERT_TRUE(ChooseMode(ID_MODE_MEASURE_CONFIGURATION, OPMODE_MEASURE_CONFIGURATION));
    faults << TriggerTableFaults(QStringLiteral("four-sensors"));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();

    ASSERT_TRUE(SizeWindow(1920, 1080));
    for (const SModePage& page : kPages)
    {
        ASSERT_TRUE(ChooseMode(page.iCommand, page.iMode)) << page.pszName;
        Settle();
        Picture(&Frame(), QStringLiteral("four-1920-%1").arg(QLatin1String(page.pszName)));
        if (page.iMode != OPMODE_MEASURE_AND_DIAGRAM)
            continue;
        // The four channel bars beside the page keep their height; the diagram takes the rest.
        EXPECT_TRUE(ProcessEventsUntil([&] { return Frame().DiagramBar()->height() > 1080 / 3; }, kStepMs))
            << Frame().DiagramBar()->height();
    }
}

TEST_P(PageFit, EveryPageFitsTheDefaultWindow)
{
    ASSERT_NO_FATAL_FAILURE(StartInLanguage());
    QStringList faults;
    for (const SModePage& page : kPages)
    {
        ASSERT_TRUE(ChooseMode(page.iCommand, page.iMode)) << page.pszName;
        faults << PageFaults(page.iMode, QString::fromLatin1(page.pszName));
        Picture(&Frame(), QStringLiteral("1088-%1").arg(QLatin1String(page.pszName)));
        // Entering a mode leaves the window at the size the user gave it.
        if (Frame().size() != QSize(1088, 705))
            faults << QStringLiteral("%1: the window became %2x%3")
                          .arg(QLatin1String(page.pszName))
                          .arg(Frame().width())
                          .arg(Frame().height());
    }
    // A threshold trigger brings its direction, value and unit rows in.
    ASSERT_TRUE(ChooseMode(ID_MODE_MEASURE_CONFIGURATION, OPMODE_MEASURE_CONFIGURATION));
    for (const char* pszSource : {"1132", "1133"})
    {
        auto* pSource = Page(OPMODE_MEASURE_CONFIGURATION)->findChild<QComboBox*>(QLatin1String(pszSource));
        ASSERT_NE(pSource, nullptr);
        const int iThreshold = pSource->findData(QVariant::fromValue<qint64>(1));
        ASSERT_GE(iThreshold, 0);
        pSource->setCurrentIndex(iThreshold);
        emit pSource->activated(iThreshold);
    }
    faults << PageFaults(OPMODE_MEASURE_CONFIGURATION, QStringLiteral("settings with threshold triggers"));
    Picture(&Frame(), QStringLiteral("1088-settings-threshold"));
    faults << TriggerTableFaults(QStringLiteral("one-sensor"));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();

    // On a large window the diagram takes the height the measuring page does not need.
    ASSERT_TRUE(SizeWindow(1920, 1080));
    for (const SModePage& page : kPages)
    {
        ASSERT_TRUE(ChooseMode(page.iCommand, page.iMode)) << page.pszName;
        Settle();
        Picture(&Frame(), QStringLiteral("1920-%1").arg(QLatin1String(page.pszName)));
        if (page.iMode != OPMODE_MEASURE_AND_DIAGRAM)
            continue;
        // A window the user made that high keeps the measuring mode's larger minimum.
        EXPECT_EQ(Frame().minimumHeight(), 735);
        CPageDialog* pPage = Page(page.iMode);
        ASSERT_NE(pPage, nullptr);
        EXPECT_TRUE(ProcessEventsUntil(
            [&] { return Frame().MainView()->height() <= pPage->minimumSizeHint().height() + 10; }, kStepMs))
            << "the page has " << Frame().MainView()->height() << " rows and needs "
            << pPage->minimumSizeHint().height();
    }
}

TEST_P(PageFit, EveryDialogFitsItsTexts)
{
    ASSERT_NO_FATAL_FAILURE(StartInLanguage());
    QStringList faults;
    {
        CDlgInfo dialog(&Frame());
        faults << DialogFaults(&dialog, QStringLiteral("info"));
    }
    {
        CDlgAdvice dialog(&Frame());
        faults << DialogFaults(&dialog, QStringLiteral("advice"));
    }
    {
        CConfigEthernetInterfaceDlg dialog(Frame().GetLanguageOffset(), QStringLiteral("COM7"), &Frame());
        faults << DialogFaults(&dialog, QStringLiteral("module"));
    }
    {
        CDlgSaveMwMessage dialog(
            &Frame(), [](int) {}, [](const QRect&) {});
        faults << DialogFaults(&dialog, QStringLiteral("save-notice"));
    }
    if (CDlgStartUp* pStartUp = Frame().StartUpDialog())
        faults << DialogFaults(pStartUp, QStringLiteral("start-up"));
    {
        // A channel's first scaling of the user's, then a change of it: the title reads as a
        // sentence of the language.
        CDlgSoftwareConfig::SSensorSide side;
        side.strGroup = LoadLangString(5321);
        side.strQuantity = LoadLangString(5030) + u':';
        side.strFullScale = QStringLiteral("5,00");
        side.strUnit = QStringLiteral("N·m");
        side.dFullScale = 5.0;
        side.dAduFullScale = 500000.0;
        side.iLanguage = Frame().GetLanguageOffset();
        CDlgSoftwareConfig first(&Frame(), 0, false, 0.0, QString(), side);
        EXPECT_EQ(first.windowTitle(), QString::fromUtf8(GetParam().pszFirstScalingTitle));
        faults << DialogFaults(&first, QStringLiteral("scaling-first"));
        CDlgSoftwareConfig change(&Frame(), 0, false, 0.5, QStringLiteral("kg"), side);
        EXPECT_EQ(change.windowTitle(), LoadLangString(5335));
        faults << DialogFaults(&change, QStringLiteral("scaling-change"));
    }

    ASSERT_TRUE(ChooseMode(ID_MODE_SENSOR_CALIBRATION, OPMODE_SENSOR_CALIBRATION));
    auto* pCalibration = Frame().ViewAs<CDlgSensorCalibration>(CMainFrame::VT_PAGE_SENSOR_CALIBRATION);
    ASSERT_NE(pCalibration, nullptr);
    std::vector<std::pair<const char*, std::unique_ptr<QDialog>>> steps;
    steps.emplace_back("calib-begin", std::make_unique<CDlgCalibMsgDoCalib>(*pCalibration, pCalibration));
    steps.emplace_back("calib-delete",
                       std::make_unique<CDlgCalibMsgDeleteCalib>(*pCalibration, pCalibration));
    steps.emplace_back("calib-wrong-scale",
                       std::make_unique<CDlgCalibMsgWrongScaleValue>(*pCalibration, pCalibration));
    steps.emplace_back("calib-range-failure",
                       std::make_unique<CDlgCalibInaccuracyRangeFailure>(*pCalibration, pCalibration));
    steps.emplace_back("calib-uncertainty",
                       std::make_unique<CDlgCalibInaccuracyDefine>(*pCalibration, pCalibration));
    for (auto& [pszName, pDialog] : steps)
        faults << DialogFaults(pDialog.get(), QString::fromLatin1(pszName));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// Two pairs of a torque sensor and a quadrature encoder: the lists of the information page name
// the encoders in full, and the settings and measuring pages fit as with four torque sensors.
TEST_P(PageFit, EncoderPairsFitTheDefaultWindow)
{
    ASSERT_NO_FATAL_FAILURE(StartWithInterfaceInLanguage(Interface(4, true)));
    QStringList faults;
    for (const SModePage& page : kPages)
    {
        if (page.iMode != OPMODE_SENSOR_INFORMATION && page.iMode != OPMODE_MEASURE_CONFIGURATION &&
            page.iMode != OPMODE_MEASURE_AND_DIAGRAM)
            continue;
        ASSERT_TRUE(ChooseMode(page.iCommand, page.iMode)) << page.pszName;
        faults << PageFaults(page.iMode,
                             QStringLiteral("encoder pairs, %1").arg(QLatin1String(page.pszName)));
        Picture(&Frame(), QStringLiteral("pairs-1088-%1").arg(QLatin1String(page.pszName)));
    }
    ASSERT_TRUE(ChooseMode(ID_MODE_MEASURE_CONFIGURATION, OPMODE_MEASURE_CONFIGURATION));
    faults << TriggerTableFaults(QStringLiteral("encoder-pairs"));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// One torque sensor and its quadrature encoder on an interface: the measuring page's box of the
// encoder's physical power, and then (the encoder measuring the angle) the box that zeroes the
// angle at the start, each alone in its group, are whole.
TEST_P(PageFit, OneEncoderPairsBoxesFitTheMeasuringPage)
{
    ASSERT_NO_FATAL_FAILURE(StartWithInterfaceInLanguage(Interface(2, true)));
    ASSERT_TRUE(ChooseMode(ID_MODE_MEASURE_CONFIGURATION, OPMODE_MEASURE_CONFIGURATION));
    auto* pSettings = Frame().ViewAs<CDlgMeasureAdjust>(CMainFrame::VT_PAGE_MEASURE_ADJUST);
    auto* pMeasuring = Frame().ViewAs<CDlgMeasureDiagram>(CMainFrame::VT_PAGE_MEASURE_DIAGRAM);
    ASSERT_NE(pSettings, nullptr);
    ASSERT_NE(pMeasuring, nullptr);
    auto* pPower = pSettings->findChild<QCheckBox*>(QStringLiteral("1566"));
    auto* pAngle = pSettings->findChild<QRadioButton*>(QStringLiteral("1562"));
    ASSERT_NE(pPower, nullptr);
    ASSERT_NE(pAngle, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return pPower->isVisibleTo(pSettings) && pPower->isEnabled(); }, kStepMs));
    if (!pPower->isChecked())
        pPower->click();
    QStringList faults;
    ASSERT_TRUE(ChooseMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    ASSERT_TRUE(ProcessEventsUntil([&] { return pMeasuring->IsPhysicalPowerBoxShown(0); }, kStepMs));
    faults << PageFaults(OPMODE_MEASURE_AND_DIAGRAM, QStringLiteral("one encoder, physical power"));
    Picture(&Frame(), QStringLiteral("encoder-1088-physical-power"));

    ASSERT_TRUE(ChooseMode(ID_MODE_MEASURE_CONFIGURATION, OPMODE_MEASURE_CONFIGURATION));
    ASSERT_TRUE(ProcessEventsUntil([&] { return pAngle->isVisibleTo(pSettings) && pAngle->isEnabled(); }, kStepMs));
    pAngle->click();
    // The encoder restarts in its new mode and the interface is read again; the page waits for it.
    ASSERT_TRUE(ProcessEventsUntil([&] { return pSettings->isEnabled(); }, kConnectMs));
    ASSERT_TRUE(ProcessEventsUntil(
        [&]
        {
            if (Frame().GetOperatingMode() != OPMODE_MEASURE_AND_DIAGRAM)
                RunMenuCommand(ID_MODE_MEASURE_AND_DIAGRAM);
            return Frame().GetOperatingMode() == OPMODE_MEASURE_AND_DIAGRAM && pMeasuring->IsAngleZeroBoxShown(0);
        },
        kConnectMs));
    faults << PageFaults(OPMODE_MEASURE_AND_DIAGRAM, QStringLiteral("one encoder, angle zeroing"));
    Picture(&Frame(), QStringLiteral("encoder-1088-angle-zero"));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// The settings page of a two-sensor interface with series as the start: the page fits without
// scrolling, before and after Accept (which hides itself once it has sent the settings).
TEST_P(PageFit, SeriesStartOfTwoSensorsFitsWithoutScrolling)
{
    ASSERT_NO_FATAL_FAILURE(StartWithInterfaceInLanguage(Interface(2, false)));
    ASSERT_TRUE(ChooseMode(ID_MODE_MEASURE_CONFIGURATION, OPMODE_MEASURE_CONFIGURATION));
    CPageDialog* pPage = Page(OPMODE_MEASURE_CONFIGURATION);
    ASSERT_NE(pPage, nullptr);
    ASSERT_TRUE(Choose(pPage->findChild<CKombiBox*>(QStringLiteral("1132")), MeasureRules::SOURCE_SERIES));
    auto* pAccept = pPage->findChild<QPushButton*>(QStringLiteral("1460"));
    ASSERT_NE(pAccept, nullptr);
    auto* pScroll = pPage->findChild<QScrollArea*>();
    ASSERT_NE(pScroll, nullptr);
    // Fails when the page needs to scroll, or when Accept is shown where the view does not reach.
    const auto scrollFaults = [&](const QString& strWhere)
    {
        Settle();
        QStringList faults = PageFaults(OPMODE_MEASURE_CONFIGURATION, strWhere);
        QWidget* pContent = pScroll->widget();
        if (pScroll->verticalScrollBar()->maximum() > 0 ||
            pContent->minimumSizeHint().height() > pScroll->viewport()->height())
            faults << strWhere + QStringLiteral(": needs an up-and-down scroll bar: %1 high in %2")
                                     .arg(std::max(pContent->height(), pContent->minimumSizeHint().height()))
                                     .arg(pScroll->viewport()->height());
        if (pAccept->isVisible())
        {
            const QRect rcAccept(pAccept->mapTo(pScroll->viewport(), QPoint(0, 0)), pAccept->size());
            if (!pScroll->viewport()->rect().contains(rcAccept))
                faults << strWhere + QStringLiteral(": Accept at %1,%2 lies outside the view %3x%4")
                                         .arg(rcAccept.x())
                                         .arg(rcAccept.y())
                                         .arg(pScroll->viewport()->width())
                                         .arg(pScroll->viewport()->height());
        }
        return faults;
    };
    QStringList faults = scrollFaults(QStringLiteral("two sensors, series start"));
    Picture(&Frame(), QStringLiteral("two-1088-settings-series"));

    ASSERT_TRUE(ProcessEventsUntil([&] { return pAccept->isVisible() && pAccept->isEnabled(); }, kStepMs));
    pAccept->click();
    // Accept hides itself once every sensor's settings are sent.
    ASSERT_TRUE(ProcessEventsUntil([&] { return pAccept->isHidden() && pAccept->isEnabled(); }, kStepMs));
    faults << scrollFaults(QStringLiteral("two sensors, series start, accepted"));
    Picture(&Frame(), QStringLiteral("two-1088-settings-accepted"));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, PageFit,
                         ::testing::Values(SLanguage{"de", ID_LANGUAGE_GERMAN, "Skalierung Erstellen"},
                                           SLanguage{"en", ID_LANGUAGE_ENGLISH, "Scaling Create"},
                                           SLanguage{"fr", ID_LANGUAGE_FRENCH, "Créer de l'échelle"}),
                         [](const auto& info) { return std::string(info.param.pszName); });

// The interface is pulled out: no bar that is still shown keeps a sensor's number in its title.
TEST_P(PageFit, ChannelBarsLoseTheSensorNumbersWithTheInterface)
{
    ASSERT_NO_FATAL_FAILURE(StartWithFourSensorsInLanguage());
    ASSERT_TRUE(ChooseMode(ID_MODE_MEASURE_AND_DIAGRAM, OPMODE_MEASURE_AND_DIAGRAM));
    const QString strSensor = LoadLangString(5111);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            return Frame().ViewBar(0)->isVisible() && Frame().ViewBar(0)->windowTitle().startsWith(strSensor);
        },
        kStepMs));
    m_pHub->Stop();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Frame().LinkView().m_nCountActivePorts < 1; }, kConnectMs));
    Settle();
    for (int i = 0; i < 4; ++i)
    {
        QDockWidget* pBar = Frame().ViewBar(static_cast<std::size_t>(i));
        EXPECT_TRUE(ProcessEventsUntil(
            [&] { return !pBar->isVisible() || pBar->windowTitle() == LoadLangString(5331 + i); }, kStepMs))
            << i << " " << pBar->isVisible() << " " << pBar->windowTitle().toStdString();
    }
    // The navigation tree names the views by channel again as well.
    QStringList tree;
    for (QTreeWidgetItemIterator it(Frame().NavigationTree()); *it != nullptr; ++it)
        tree << (*it)->text(0);
    EXPECT_FALSE(tree.contains(strSensor + QStringLiteral(" 1"))) << tree.join(u',').toStdString();
    Picture(&Frame(), QStringLiteral("four-interface-gone"));
}

// A cell of a list that breaks its text at blanks over the lines of its row: laid out in the cell's
// width inside its margins, no line is wider than the cell and every line has room in the row, or
// the list cuts it ("nicht unterst...").
bool IsWholeInCell(const QTableView& rTable, int iRow, int iColumn, const QString& strText)
{
    const int iGrid = rTable.showGrid() ? 1 : 0;
    const int iWidth = rTable.columnWidth(iColumn) - iGrid -
                       2 * (rTable.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &rTable) + 1);
    const qreal dHeight = rTable.rowHeight(iRow) - iGrid;
    const QVariant font = rTable.model()->index(iRow, iColumn).data(Qt::FontRole);
    QTextLayout layout(strText, font.isValid() ? font.value<QFont>() : rTable.font());
    QTextOption option;
    option.setWrapMode(rTable.wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    bool bWhole = true;
    qreal dLines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
    {
        line.setLineWidth(iWidth);
        dLines += line.height();
        bWhole = bWhole && line.naturalTextWidth() <= iWidth && dLines <= dHeight;
    }
    layout.endLayout();
    return bWhole;
}

QStringList CutCells(const QTableView& rTable, const QString& strWhere)
{
    QStringList faults;
    for (int r = 0; r < rTable.model()->rowCount(); ++r)
        for (int c = 0; c < rTable.model()->columnCount(); ++c)
        {
            const QString strCell = rTable.model()->index(r, c).data().toString();
            if (rTable.indexWidget(rTable.model()->index(r, c)) == nullptr &&
                !IsWholeInCell(rTable, r, c, strCell))
                faults << QStringLiteral("%1: row %2 cuts \"%3\" in %4 x %5")
                              .arg(strWhere)
                              .arg(r)
                              .arg(strCell)
                              .arg(rTable.columnWidth(c))
                              .arg(rTable.rowHeight(r));
        }
    return faults;
}

// The connection list shows its rows whole: a sensor the program does not support beside the
// active one, and every row while a new search checks the interfaces. The status column has room
// for every state it can show.
TEST_P(PageFit, TheConnectionListCutsNoState)
{
    SSimSensorSettings older;
    older.byStatorRev = 5;
    older.iSerialNumber = 4711;
    CSensorSimulator unsupported(older);
    const std::string strUnsupported =
        (std::filesystem::path(m_home.Path().toStdString()) / "tq7-sim1").string();
    std::string strError;
    ASSERT_TRUE(unsupported.Start(&strError, strUnsupported)) << strError;
    ListSimulatedPorts(m_sysfs, {{m_strLink}, {strUnsupported}});
    ASSERT_NO_FATAL_FAILURE(StartInLanguage());
    ASSERT_TRUE(ChooseMode(ID_MODE_SENSOR_CONNECTION, OPMODE_SENSOR_CONNECTION));
    auto* pPage = Frame().ViewAs<CDlgSensorConnection>(CMainFrame::VT_PAGE_SENSOR_CONNECTION);
    ASSERT_NE(pPage, nullptr);
    const QTableWidget& list = pPage->List();
    const auto rowsRead = [&](int iFirst, int iSecond)
    {
        return pPage->GetRowStatusText(0) == LoadLangString(iFirst).toStdString() &&
               pPage->GetRowStatusText(1) == LoadLangString(iSecond).toStdString();
    };
    ASSERT_TRUE(ProcessEventsUntil([&] { return rowsRead(5125, 5133); }, kStepMs))
        << pPage->GetRowStatusText(1);
    Settle();
    QStringList faults = CutCells(list, QStringLiteral("found"));
    Picture(&Frame(), QStringLiteral("connection-not-supported"));

    // Whatever state a port is in, as the link's records carry it.
    const std::pair<int, const char*> states[] = {{0, ""},
                                                  {0, "Lantronix CPR Port"},
                                                  {1, ""},
                                                  {PORT_REC_COMPATIBLE, ""},
                                                  {PORT_REC_NO_ANSWER, ""},
                                                  {PORT_REC_NOT_COMPATIBLE, ""},
                                                  {PORT_REC_CONNECTED, ""},
                                                  {PORT_REC_LISTED, ""}};
    for (const auto& [iState, pszPort] : states)
    {
        const QString strState =
            QString::fromStdString(CDlgSensorConnection::StatusTextOfState(iState, pszPort));
        if (!IsWholeInCell(list, 0, CDlgSensorConnection::CONNCOL_STATUS, strState))
            faults << QStringLiteral("state %1 \"%2\" is cut in %3")
                          .arg(iState)
                          .arg(strState)
                          .arg(list.columnWidth(CDlgSensorConnection::CONNCOL_STATUS));
    }

    // A new search: every row reads that its interface is being checked.
    auto* pRefresh =
        pPage->findChild<QPushButton*>(QStringLiteral("Control%1").arg(CDlgSensorConnection::IDC_REFRESH));
    ASSERT_NE(pRefresh, nullptr);
    QTest::mouseClick(pRefresh, Qt::LeftButton);
    ASSERT_TRUE(ProcessEventsUntil([&] { return rowsRead(5355, 5355); }, kStepMs));
    faults << CutCells(list, QStringLiteral("searching"));
    Picture(&Frame(), QStringLiteral("connection-searching"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return rowsRead(5125, 5133) && pRefresh->isEnabled(); }, kConnectMs))
        << pPage->GetRowStatusText(0);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    CloseProgram();
}

} // namespace
