// The commands of the main window's menu, keys and navigation tree, and what each menu item shows.

#include "base/FrameModePages.h"
#include "base/WndImage.h"
#include "frame/DlgAdvice.h"
#include "frame/DlgInfo.h"
#include "frame/MainFrame.h"
#include "frame/MenuCommands.h"
#include "frame/OperatingModes.h"
#include "platform/MessageBoxService.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>

namespace
{

// The save dialog of a file type: overwrite prompt, default extension, opened in the folder the
// documentation page names for such files; empty when cancelled.
QString AskSavePath(QWidget* pParent, const QString& strExtension, const QString& strFolder)
{
    QFileDialog dialog(pParent);
    // The folder named in the settings may not exist, so it passes through OutputDialogFolder,
    // which looks for an existing one.
    dialog.setDirectory(CMainFrame::OutputDialogFolder(strFolder));
    dialog.setObjectName(QStringLiteral("SaveDialog_") + strExtension);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets this one: "run1" becomes "run1.csv" when strExtension
    // is "csv".
    dialog.setDefaultSuffix(strExtension);
    dialog.setNameFilter(QStringLiteral("(*.%1)").arg(strExtension));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    // Cancelling and an empty selection both end as an empty string, which is what the callers
    // test before they start any output.
    if (CMessageBoxService::RunModal(dialog) != IDOK || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString CMainFrame::OutputDialogFolder(const QString& strFolder)
{
    // A folder that is not there (yet: the automatic saving makes it) gives its nearest existing
    // parent, and nothing at all the user's documents; never the program's working folder.
    if (!strFolder.isEmpty())
    {
        // The path is made absolute and cleaned first, so that each step up removes one real
        // folder. If only /data exists, /data/a/b goes to /data/a and then returns /data.
        for (QString strPath = QDir::cleanPath(QDir(strFolder).absolutePath()); !strPath.isEmpty();)
        {
            if (QDir(strPath).exists())
                return strPath;
            const QString strParent = QFileInfo(strPath).path();
            // A root is its own parent, so an unchanged path means there is nothing left to climb.
            // Without this break a root that does not exist would loop forever.
            if (strParent == strPath)
                break;
            strPath = strParent;
        }
    }
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void CMainFrame::OnCommand(int iCommand)
{
    // Mode commands are handled before the switch; ModeOfCommand gives 0 for the ids that are not
    // modes. OnUpdateCommand splits them in the same way.
    if (const int iMode = ModeOfCommand(iCommand); iMode != 0)
    {
        SwitchOperatingMode(iMode);
        NameShownPage(iMode, EPageRoad::CommandOrKey);
        return;
    }
    switch (iCommand)
    {
    case ID_SAVE_MEASVALUE:
    {
        // The menu item is disabled only when no recording is available, so a command given while
        // the CSV writer is busy still arrives here and is dropped.
        if (m_bRecordingAvailable == 0 || IsCsvWriterBusy())
            return;
        const QString strPath = AskSavePath(this, QStringLiteral("csv"),
                                            DocumentationData().settings.Paths().strMwTargetDirectory);
        if (!strPath.isEmpty())
            StartManualCsvSave(strPath);
        return;
    }
    case ID_SAVE_DIAGRAM:
    {
        if (m_bRecordingAvailable == 0 || IsCsvWriterBusy())
            return;
        const QString strPath = AskSavePath(this, QStringLiteral("bmp"),
                                            DocumentationData().settings.Paths().strDmTargetDirectory);
        // A cancelled dialog leaves before the busy cursor, the stored file name and the bar size
        // are touched.
        if (strPath.isEmpty())
            return;
        BeginBusyCursor();
        // The view is given no path in the call below, so the name is stored in the member before
        // the view is asked to save.
        m_strDiagramFile = strPath;
        SizeDiagramBarForOutput(-1);
        if (auto* pView = ViewAs<IFrameDiagramOutputView>(VT_DIAGRAM_VIEW))
            pView->SaveDiagramPictureSoon();
        return;
    }
    case ID_PRINT:
        // The bar is sized and the resulting rectangle kept before the view is asked to print.
        m_rcPrintDiagram = SizeDiagramBarForOutput(4);
        if (auto* pView = ViewAs<IFrameDiagramOutputView>(VT_DIAGRAM_VIEW))
            pView->PrintDiagramSoon();
        return;
    case ID_APP_EXIT_CMD:
        // As the window's own close: after the command has returned.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    case ID_VIEW_NAVIGATIONBAR:
        OnNavigationBar();
        return;
    case ID_VIEW_STATUSBAR:
        OnStatusBar();
        return;
    case ID_VIEW_RESET:
        OnResetViews();
        return;
    case ID_LANGUAGE_GERMAN:
        SwitchLanguage(LANG_OFFSET_GERMAN);
        return;
    case ID_LANGUAGE_ENGLISH:
        SwitchLanguage(LANG_OFFSET_ENGLISH);
        return;
    case ID_LANGUAGE_FRENCH:
        SwitchLanguage(LANG_OFFSET_FRENCH);
        return;
    case ID_LANGUAGE_SPANISH:
        SwitchLanguage(LANG_OFFSET_SPANISH);
        return;
    case ID_HELP_INFO:
        CDlgInfo::Show(this);
        return;
    case ID_HELP_NOTE:
        // An offset of 4000 opens the note with the French offset; other offsets are passed on
        // unchanged.
        CDlgAdvice::Show(this, m_iLanguageOffset == 4000 ? LANG_OFFSET_FRENCH : m_iLanguageOffset);
        return;
    case ID_VIEW_DIAGRAM:
        OnDiagram();
        return;
    case ID_VIEW_CHANNEL_A:
    case ID_VIEW_CHANNEL_B:
    case ID_VIEW_CHANNEL_C:
    case ID_VIEW_CHANNEL_D:
        // The subtraction needs the four channel ids to be consecutive and in order:
        // ID_VIEW_CHANNEL_C gives bar 2.
        OnDigitalView(iCommand - ID_VIEW_CHANNEL_A);
        return;
    case ID_VIEW_IO_NIO:
        // Bar 6 is the one CreateBars makes after the six channel bars 0 to 5.
        OnDigitalView(6);
        return;
    case ID_VIEW_AROUND_TRIGGER:
        OnAroundTrigger();
        return;
    default:
        return;
    }
}

SCommandUi CMainFrame::OnUpdateCommand(int iCommand)
{
    // Ids without a case below return this object as constructed.
    SCommandUi ui;
    const auto state = [this](int i) { return m_sTreeCtrl.ai[static_cast<std::size_t>(i)]; };
    // A view bar's item: usable while the view commands are on and its state is hidden or shown.
    const auto barItem = [this, &state](int iState, const QDockWidget* pBar)
    {
        SCommandUi barUi;
        const int iValue = state(iState);
        // The state value decides only whether the item can be used. A state of 2, or view
        // commands switched off, disables it and thereby also clears its check mark.
        barUi.bEnabled = m_bViewCommandsEnabled != 0 && (iValue == 0 || iValue == 1);
        // The check mark follows the widget's real visibility, not the stored state, and a missing
        // bar counts as not visible.
        barUi.bChecked = barUi.bEnabled && pBar != nullptr && pBar->isVisible();
        return barUi;
    };
    if (const int iMode = ModeOfCommand(iCommand); iMode != 0)
    {
        ui.bChecked = m_iActivDisplayMenu == iMode;
        return ui;
    }
    switch (iCommand)
    {
    case ID_SAVE_MEASVALUE:
    case ID_SAVE_DIAGRAM:
        ui.bEnabled = m_bRecordingAvailable != 0;
        break;
    case ID_LANGUAGE_GERMAN:
        ui.bChecked = m_iLanguageOffset == LANG_OFFSET_GERMAN;
        break;
    case ID_LANGUAGE_ENGLISH:
        ui.bChecked = m_iLanguageOffset == LANG_OFFSET_ENGLISH;
        break;
    case ID_LANGUAGE_FRENCH:
        ui.bChecked = m_iLanguageOffset == LANG_OFFSET_FRENCH;
        break;
    case ID_LANGUAGE_SPANISH:
        ui.bChecked = m_iLanguageOffset == LANG_OFFSET_SPANISH;
        // The item stays disabled even while its language is the current one and it carries the
        // check mark.
        ui.bEnabled = false;
        break;
    case ID_VIEW_DIAGRAM:
        ui = barItem(STreeCtrlStruct::DIAGRAM_BAR, m_pDiagramBar);
        break;
    case ID_VIEW_CHANNEL_A:
    case ID_VIEW_CHANNEL_B:
    case ID_VIEW_CHANNEL_C:
    case ID_VIEW_CHANNEL_D:
    {
        // One offset serves both tables: channel B gives 1, which picks state entry FIRST_BAR + 1
        // and view bar 1.
        const int i = iCommand - ID_VIEW_CHANNEL_A;
        ui = barItem(STreeCtrlStruct::FIRST_BAR + i, m_aViewBar[static_cast<std::size_t>(i)]);
        break;
    }
    case ID_VIEW_IO_NIO:
        // Here the two indices differ: the state entry comes right after the four channels'
        // entries, while the widget is the last of the view bars.
        ui = barItem(STreeCtrlStruct::FIRST_BAR + 4, m_aViewBar[VIEW_BARS - 1]);
        break;
    case ID_VIEW_NAVIGATIONBAR:
    case ID_VIEW_STATUSBAR:
    {
        const bool bNavi = iCommand == ID_VIEW_NAVIGATIONBAR;
        const int iValue = state(bNavi ? STreeCtrlStruct::NAVI_BAR : STreeCtrlStruct::STATUS_BAR);
        // Both pointers are cast to QWidget because the two branches of the conditional need one
        // common type.
        const QWidget* pBar = bNavi ? static_cast<QWidget*>(m_pNaviBar) : static_cast<QWidget*>(m_pStatusBar);
        // Unlike the view bars' items, these two do not depend on m_bViewCommandsEnabled.
        ui.bEnabled = iValue == 0 || iValue == 1;
        ui.bChecked = ui.bEnabled && pBar != nullptr && pBar->isVisible();
        break;
    }
    case ID_VIEW_AROUND_TRIGGER:
    {
        // qobject_cast gives null when nothing is registered or the object is no widget, and the
        // item is then unchecked.
        const auto* pDialog = qobject_cast<QWidget*>(RegisteredView(VT_TRIGGER_DIALOG));
        ui.bChecked = pDialog != nullptr && pDialog->isVisible();
        break;
    }
    default:
        break;
    }
    return ui;
}
