// The navigation tree: every menu command a second time, in folders whose open state is kept, with
// pictures that show each bar's state.

#include "platform/BusyCursor.h"
#include "resources/icons/NavTreeImages.h"
#include "base/LangStrings.h"
#include "frame/MainFrame.h"
#include "frame/MenuCommands.h"

namespace
{

const QColor kTreeBackground(190, 210, 250);
const QColor kNormalText(0, 0, 0);
const QColor kGreyText(128, 128, 128);

} // namespace

QTreeWidgetItem* CMainFrame::NavTreeItem(int iData) const
{
    const auto& items = m_mapTreeItem;
    const auto it = items.find(iData);
    return it != items.end() ? it->second : nullptr;
}

void CMainFrame::InitNavigationTree()
{
    if (m_pTree == nullptr)
        return;
    m_pTree->m_bExpandNotify = 0;
    RebuildNavigationTree();
    CreateNavTreeImages();
    RefreshNavigationTree();
    m_pTree->m_bExpandNotify = 1;
}

int CMainFrame::RebuildNavigationTree()
{
    if (m_pTree == nullptr)
        return -2;
    auto& items = m_mapTreeItem;
    items.clear();
    m_pTree->clear();
    for (const NavTree::SNode& node : NavTree::Nodes())
    {
        QTreeWidgetItem* pItem = nullptr;
        if (node.iParentData == 0)
            pItem = new QTreeWidgetItem(m_pTree); // owned by the tree
        else
            pItem = new QTreeWidgetItem(items.at(node.iParentData)); // owned by its folder
        pItem->setText(0, LoadLangString(node.iTextId));
        pItem->setData(0, Qt::UserRole, node.iData);
        items[node.iData] = pItem;
        m_pTree->SetItemColor(pItem, kTreeBackground);
        m_pTree->SetItemColorFont(pItem, kNormalText);
        m_pTree->SetItemBold(pItem, false);
    }
    QPalette palette = m_pTree->palette();
    palette.setColor(QPalette::Base, kTreeBackground);
    palette.setColor(QPalette::Text, kNormalText);
    m_pTree->setPalette(palette);
    UpdateNavTreeItems();
    return 1;
}

bool CMainFrame::CreateNavTreeImages()
{
    // The pictures are drawn on demand; the list only has to know every index.
    return static_cast<int>(NavTreeImages::All().size()) == NavTreeImages::kImageCount;
}

void CMainFrame::RelocalizeNavigationTree()
{
    if (m_pTree == nullptr)
        return;
    BeginBusyCursor();
    m_pTree->m_bExpandNotify = 0;
    RebuildNavigationTree();
    RefreshNavigationTree();
    MarkShownPageInTree();
    m_pTree->m_bExpandNotify = 1;
    EndBusyCursor();
}

int CMainFrame::GetNavTreeItemImage(int iBarIndex) const
{
    const int iState = iBarIndex >= 0 && iBarIndex <= 7
                           ? m_sTreeCtrl.ai[static_cast<std::size_t>(STreeCtrlStruct::FIRST_BAR + iBarIndex)]
                           : -1;
    return NavTree::BarStateImage(iBarIndex, iState, m_bViewCommandsEnabled != 0);
}

void CMainFrame::RefreshNavigationTree()
{
    if (m_pTree == nullptr)
        return;
    for (int i = 0; i < STreeCtrlStruct::FOLDERS; ++i)
    {
        QTreeWidgetItem* pFolder = NavTreeItem(NavTree::FolderData(i));
        if (pFolder == nullptr)
            continue;
        const bool bOpen = m_sTreeCtrl.ai[static_cast<std::size_t>(i)] == 1;
        if (pFolder->isExpanded() != bOpen)
            pFolder->setExpanded(bOpen);
        pFolder->setIcon(0, NavTreeImages::Icon(bOpen ? NavTreeImages::IMG_FOLDER_OPEN : NavTreeImages::IMG_FOLDER_CLOSED));
    }
    for (const NavTree::SNode& node : NavTree::Nodes())
    {
        if (node.iFolderIndex >= 0)
            continue;
        QTreeWidgetItem* pItem = NavTreeItem(node.iData);
        if (pItem == nullptr)
            continue;
        int iImage = NavTree::FixedImageOf(node.iData);
        if (const int iBar = NavTree::BarStateIndexOf(node.iData); iBar >= 0)
            iImage = GetNavTreeItemImage(iBar);
        if (iImage >= 0)
            pItem->setIcon(0, NavTreeImages::Icon(iImage));
    }
}

void CMainFrame::UpdateNavTreeItems()
{
    if (m_pTree == nullptr)
        return;
    // The display items name sensors on a multi-sensor interface, channels otherwise.
    for (int i = 0; i < 4; ++i)
    {
        QTreeWidgetItem* pItem = NavTreeItem(5321 + i);
        if (pItem == nullptr)
            continue;
        QString strText;
        if (LinkView().m_nCountActivePorts > 1)
            strText = LoadLangString(5111) + u' ' + QString::number(i + 1);
        else if (i < 2)
            strText = LoadLangString(5320) + (i == 0 ? QStringLiteral(" A") : QStringLiteral(" B"));
        pItem->setText(0, strText);
        // An item without text stands for a channel that does not exist: not shown at all.
        pItem->setHidden(strText.isEmpty());
    }
    const auto grey = [this](int iData, bool bGrey) {
        if (QTreeWidgetItem* pItem = NavTreeItem(iData))
            m_pTree->SetItemColorFont(pItem, bGrey ? kGreyText : kNormalText);
    };
    const auto state = [this](int i) { return m_sTreeCtrl.ai[static_cast<std::size_t>(i)]; };
    for (int i = 0; i < 4; ++i)
        grey(5321 + i, state(STreeCtrlStruct::FIRST_BAR + i) == 2 || m_bViewCommandsEnabled == 0);
    grey(5431, state(STreeCtrlStruct::FIRST_BAR + 4) == 2 || m_bViewCommandsEnabled == 0);
    grey(5140, state(STreeCtrlStruct::DIAGRAM_BAR) == 2 || m_bViewCommandsEnabled == 0);
    grey(5034, state(STreeCtrlStruct::NAVI_BAR) == 2);
    grey(5035, state(STreeCtrlStruct::STATUS_BAR) == 2);
    grey(5015, m_bRecordingAvailable == 0);
    grey(5016, m_bRecordingAvailable == 0);
}

int CMainFrame::ToggleTreeFolder(int iData)
{
    const int iFolder = NavTree::FolderIndexOf(iData);
    if (iFolder < 0)
        return 0;
    int32_t& iState = m_sTreeCtrl.ai[static_cast<std::size_t>(iFolder)];
    if (iState == 0)
        iState = 1;
    else if (iState == 1)
        iState = 0;
    else
        return 0;
    RefreshNavigationTree();
    return 1;
}

int CMainFrame::OnNavTreeCommand(const QString& strEvent, const QString&, int iData)
{
    // The language items work even while the documentation page holds the user.
    if ((iData < 5037 || iData > 5041) && !CanLeaveDocumentationPage())
    {
        NameShownPageAfterClick(iData);
        return 1;
    }
    if (strEvent == QLatin1String(CMyTreeCtrl::TXT_ON_TVN_ITEMEXPANDED))
    {
        ToggleTreeFolder(iData);
        return 0;
    }
    if (const int iBar = NavTree::DigitalViewBarOf(iData); iBar >= 0)
    {
        if (m_bViewCommandsEnabled != 0)
            OnDigitalView(iBar);
        return 0;
    }
    if (const int iCommand = NavTree::CommandOf(iData); iCommand != 0)
        OnCommand(iCommand);
    NameShownPageAfterClick(iData);
    return 0;
}

void CMainFrame::NameShownPageAfterClick(int iData)
{
    const int iCommand = NavTree::CommandOf(iData);
    NameShownPage(iCommand != 0 ? ModeOfCommand(iCommand) : 0, EPageRoad::Tree);
}

void CMainFrame::NameShownPage(int iAskedMode, EPageRoad eRoad)
{
    // The user chose a page; what stays marked is the page shown, whether the window went there
    // or refused.
    MarkShownPageInTree();
    if (iAskedMode == 0 || iAskedMode == m_iActivDisplayMenu || m_pTree == nullptr)
        return;
    // The status bar names the page shown instead of the page refused (whose item the mouse may
    // still rest on), or gives the program's state where that page's item has no prompt.
    int iShownData = 0;
    for (const NavTree::SNode& node : NavTree::Nodes())
    {
        const int iNodeCommand = NavTree::CommandOf(node.iData);
        if (iNodeCommand != 0 && ModeOfCommand(iNodeCommand) == m_iActivDisplayMenu)
            iShownData = node.iData;
    }
    const std::optional<int> prompt = iShownData != 0 ? NavTree::PromptOf(iShownData) : std::nullopt;
    if (!prompt)
        ShowStatusMessage(0);
    else if (eRoad == EPageRoad::Tree)
    {
        // The tree keeps it as the prompt of the item under the mouse.
        m_pTree->SetPromptForItem(iShownData, true);
        OnSetMessageString(IDC_NAVIGATION_TREE);
    }
    else
        OnSetMessageString(*prompt);
}

void CMainFrame::MarkShownPageInTree()
{
    if (m_pTree == nullptr)
        return;
    QTreeWidgetItem* pShown = nullptr;
    for (const NavTree::SNode& node : NavTree::Nodes())
    {
        const int iCommand = NavTree::CommandOf(node.iData);
        if (iCommand != 0 && ModeOfCommand(iCommand) == m_iActivDisplayMenu)
            pShown = NavTreeItem(node.iData);
    }
    if (pShown == m_pTree->currentItem() && (pShown == nullptr || pShown->isSelected()))
        return;
    // Marking an item scrolls to it, which would open its folder: the folders keep the state
    // the user gave them.
    const bool bAutoScroll = m_pTree->hasAutoScroll();
    m_pTree->setAutoScroll(false);
    if (pShown != nullptr)
        m_pTree->setCurrentItem(pShown);
    else
    {
        m_pTree->clearSelection();
        m_pTree->setCurrentItem(nullptr);
    }
    m_pTree->setAutoScroll(bAutoScroll);
}
