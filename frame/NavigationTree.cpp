/*
 * Holds the fixed content of the navigation tree and the control that reports what the user does
 * in it. The lookup functions translate an entry's data number into its folder, command, bar,
 * picture or prompt, and the control reads that same number from the Qt::UserRole data of its
 * items. Mouse moves look up a prompt, store it and notify the prompt target; left clicks and
 * opened or closed folders go to the click callback. HitTest decides for both moves and clicks
 * which item is meant. Colours and bold type are kept in a map by item pointer, which is emptied
 * when the model is reset.
 */
#include "frame/NavigationTree.h"

#include "frame/MenuCommands.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace NavTree
{

namespace
{

// The position is the folder index, so the order must agree with iFolderIndex in Nodes(): 5020
// stands at 2 in both.
constexpr std::array<int, 7> kFolders{5014, 5019, 5020, 5028, 5029, 5037, 5042};

struct SItemCommand
{
    int iData;
    int iCommand;
};

// The four channel entries and 5431 are left out on purpose of the lookup: CommandOf gives 0 for
// them, and DigitalViewBarOf names their bar.
constexpr SItemCommand kCommands[] = {
    {5015, ID_SAVE_MEASVALUE},
    {5016, ID_SAVE_DIAGRAM},
    {5017, ID_PRINT},
    {5018, ID_APP_EXIT_CMD},
    {5021, ID_MODE_SENSOR_CONNECTION},
    {5022, ID_MODE_SENSOR_INFORMATION},
    {5023, ID_MODE_MEASURE_CONFIGURATION},
    {5024, ID_MODE_DOCUMENTATION},
    {5025, ID_MODE_SENSOR_CALIBRATION},
    {5026, ID_MODE_MEASURE_AND_DIAGRAM},
    {5027, ID_MODE_DIAGNOSTIC},
    {5140, ID_VIEW_DIAGRAM},
    {5034, ID_VIEW_NAVIGATIONBAR},
    {5035, ID_VIEW_STATUSBAR},
    {5036, ID_VIEW_RESET},
    {5038, ID_LANGUAGE_GERMAN},
    {5039, ID_LANGUAGE_ENGLISH},
    {5040, ID_LANGUAGE_FRENCH},
    {5041, ID_LANGUAGE_SPANISH},
    {5043, ID_HELP_INFO},
    {5044, ID_HELP_NOTE},
};

struct SItemImage
{
    int iData;
    int iImage;
};

// Shares no entry with kBarItems, whose pictures follow the state of a bar.
constexpr SItemImage kImages[] = {
    {5015, 16}, {5016, 17}, {5017, 18}, {5018, 19}, {5021, 22}, {5022, 23}, {5023, 24}, {5024, 25},
    {5025, 26}, {5026, 27}, {5036, 31}, {5038, 3},  {5039, 4},  {5040, 7},  {5043, 34}, {5044, 35},
};

// The position is the bar-state index. It is not the bar number of DigitalViewBarOf: 5431 has
// state index 4 but bar 6.
constexpr std::array<int, 8> kBarItems{5321, 5322, 5323, 5324, 5431, 5140, 5034, 5035};

} // namespace

// Each parent stands before its children, so a single pass can create the tree. Text id and data
// are equal except for 5025, which shows text 5925. The list is built on the first call and the
// reference stays valid afterwards.
const std::vector<SNode>& Nodes()
{
    static const std::vector<SNode> nodes{
        {5014, 5014, 0, 0},    {5015, 5015, 5014, -1}, {5016, 5016, 5014, -1}, {5017, 5017, 5014, -1},
        {5018, 5018, 5014, -1}, {5019, 5019, 0, 1},    {5026, 5026, 5019, -1}, {5020, 5020, 5019, 2},
        {5021, 5021, 5020, -1}, {5022, 5022, 5020, -1}, {5023, 5023, 5020, -1}, {5024, 5024, 5020, -1},
        {5025, 5925, 5020, -1}, {5028, 5028, 0, 3},    {5140, 5140, 5028, -1}, {5034, 5034, 5028, -1},
        {5035, 5035, 5028, -1}, {5036, 5036, 5028, -1}, {5029, 5029, 5028, 4},  {5321, 5321, 5029, -1},
        {5322, 5322, 5029, -1}, {5323, 5323, 5029, -1}, {5324, 5324, 5029, -1}, {5431, 5431, 5029, -1},
        {5037, 5037, 0, 5},    {5038, 5038, 5037, -1}, {5039, 5039, 5037, -1}, {5040, 5040, 5037, -1},
        {5042, 5042, 0, 6},    {5043, 5043, 5042, -1}, {5044, 5044, 5042, -1},
    };
    return nodes;
}

int FolderData(int iFolderIndex)
{
    // Checked while still signed, as a negative index would become a huge one in the cast below.
    // The 0 returned is also the parent value of root entries.
    if (iFolderIndex < 0 || iFolderIndex >= static_cast<int>(kFolders.size()))
        return 0;
    return kFolders[static_cast<std::size_t>(iFolderIndex)];
}

// Reverse of FolderData: 5029 gives 4, and FolderData(4) gives 5029.
int FolderIndexOf(int iData)
{
    for (std::size_t i = 0; i < kFolders.size(); ++i)
    {
        if (kFolders[i] == iData)
            return static_cast<int>(i);
    }
    return -1;
}

int CommandOf(int iData)
{
    for (const SItemCommand& entry : kCommands)
    {
        if (entry.iData == iData)
            return entry.iCommand;
    }
    return 0;
}

int DigitalViewBarOf(int iData)
{
    // The four channel entries are consecutive, so 5323 gives bar 2.
    if (iData >= 5321 && iData <= 5324)
        return iData - 5321;
    if (iData == 5431)
        return 6;
    return -1;
}

int BarStateIndexOf(int iData)
{
    for (std::size_t i = 0; i < kBarItems.size(); ++i)
    {
        if (kBarItems[i] == iData)
            return static_cast<int>(i);
    }
    return -1;
}

int FixedImageOf(int iData)
{
    for (const SItemImage& entry : kImages)
    {
        if (entry.iData == iData)
            return entry.iImage;
    }
    return -1;
}

int BarStateImage(int iBarIndex, int iState, bool bViewCommandsEnabled)
{
    // While the view commands are off, the state is ignored for indices 0 to 5. The navigation and
    // status bars, 6 and 7, still show their own state.
    if (iBarIndex >= 0 && iBarIndex <= 5 && !bViewCommandsEnabled)
        return 12;
    switch (iState)
    {
    case 0:
        return 11;
    case 1:
        return 10;
    case 2:
        return 12;
    case 3:
        return 13;
    default:
        return 14;
    }
}

// The ranges below work by offset and need consecutive numbers on both sides, in the item data and
// in EMenuCommand. For example, 5023 is 2 past 5021 and gives 10005 + 2 = 10007,
// ID_MODE_MEASURE_CONFIGURATION. Inserting an id in the middle of a range would shift the prompts
// behind it.
std::optional<int> PromptOf(int iData)
{
    switch (iData)
    {
    case 5014:
    case 5019:
    case 5020:
    case 5029:
    case 5037:
    case 5042:
        // These folders share the general prompt of the tree.
        return IDC_NAVIGATION_TREE;
    case 5140:
        return ID_VIEW_DIAGRAM;
    case 5431:
        return ID_VIEW_IO_NIO;
    default:
        break;
    }
    if (iData >= 5015 && iData <= 5018)
        return ID_SAVE_MEASVALUE + (iData - 5015);
    if (iData >= 5021 && iData <= 5026)
        return ID_MODE_SENSOR_CONNECTION + (iData - 5021);
    if (iData >= 5034 && iData <= 5036)
        return ID_VIEW_NAVIGATIONBAR + (iData - 5034);
    if (iData >= 5038 && iData <= 5041)
        return ID_LANGUAGE_GERMAN + (iData - 5038);
    if (iData == 5043 || iData == 5044)
        return ID_HELP_INFO + (iData - 5043);
    if (iData >= 5321 && iData <= 5324)
        return ID_VIEW_CHANNEL_A + (iData - 5321);
    // Folder 5028 ends here too, as it is in neither the switch nor a range.
    return std::nullopt;
}

} // namespace NavTree

CMyTreeCtrl::CMyTreeCtrl(QWidget* pParent) : QTreeWidget(pParent)
{
    setColumnCount(1);
    header()->hide();
    setRootIsDecorated(true);
    // Without tracking, Qt sends move events only while a button is held, and hovering would give
    // no prompts.
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(true);
    // Opening and closing share one slot, so the callback is not told which of the two happened.
    connect(this, &QTreeWidget::itemExpanded, this, &CMyTreeCtrl::OnExpandedOrCollapsed);
    connect(this, &QTreeWidget::itemCollapsed, this, &CMyTreeCtrl::OnExpandedOrCollapsed);
    // Items that go away take their style entries with them.
    connect(model(), &QAbstractItemModel::modelReset, this, [this] { m_mapItemStyle.clear(); });
}

CMyTreeCtrl::~CMyTreeCtrl()
{
    // The tree's base empties the model after this part is gone: it must not reach the style map.
    disconnect(model(), nullptr, this, nullptr);
}

CMyTreeCtrl::SColorFont& CMyTreeCtrl::StyleOf(QTreeWidgetItem* pItem)
{
    // Creates an entry with no colours and normal weight when the item has none yet. A map keeps
    // references valid when other entries are added.
    return m_mapItemStyle[pItem];
}

// Writes all three attributes each time, so changing one keeps the others. An unset colour is
// written as an empty QVariant, which lets the tree's default colour show again.
void CMyTreeCtrl::ApplyStyle(QTreeWidgetItem* pItem)
{
    const SColorFont& style = StyleOf(pItem);
    pItem->setData(0, Qt::ForegroundRole, style.text.isValid() ? QVariant(style.text) : QVariant());
    pItem->setData(0, Qt::BackgroundRole, style.background.isValid() ? QVariant(style.background) : QVariant());
    // Starts from the tree's font on each call, so bold can be switched off as well as on.
    QFont font = this->font();
    font.setBold(style.bBold);
    pItem->setFont(0, font);
}

void CMyTreeCtrl::SetItemColor(QTreeWidgetItem* pItem, const QColor& background)
{
    if (pItem == nullptr)
        return;
    StyleOf(pItem).background = background;
    ApplyStyle(pItem);
}

void CMyTreeCtrl::SetItemColorFont(QTreeWidgetItem* pItem, const QColor& text)
{
    if (pItem == nullptr)
        return;
    StyleOf(pItem).text = text;
    ApplyStyle(pItem);
}

void CMyTreeCtrl::SetItemBold(QTreeWidgetItem* pItem, bool bBold)
{
    if (pItem == nullptr)
        return;
    StyleOf(pItem).bBold = bBold;
    ApplyStyle(pItem);
}

bool CMyTreeCtrl::IsItemBold(QTreeWidgetItem* pItem) const
{
    // Uses find rather than StyleOf, so that asking adds no entry; an item without one is not
    // bold.
    const auto it = m_mapItemStyle.find(pItem);
    return it != m_mapItemStyle.end() && it->second.bBold;
}

bool CMyTreeCtrl::SetPromptForItem(int iData, bool bStore)
{
    const std::optional<int> prompt = NavTree::PromptOf(iData);
    // The stored prompt stays as it was when the data has none.
    if (!prompt)
        return false;
    if (bStore)
        m_iHoverPrompt = *prompt;
    return true;
}

int CMyTreeCtrl::WidthForWholeTexts() const
{
    int iWidest = 0;
    for (int i = 0; i < topLevelItemCount(); ++i)
    {
        // Walks the subtree with its own stack of items and depths; the order does not matter for
        // a maximum.
        std::vector<std::pair<const QTreeWidgetItem*, int>> pending{{topLevelItem(i), 0}};
        while (!pending.empty())
        {
            // Copies the pair, so it remains usable after pop_back.
            const auto [pItem, iDepth] = pending.back();
            pending.pop_back();
            if (pItem->isHidden())
                continue;
            // With a decorated root, a top-level item is indented by one step and its child by
            // two: at 20 pixels a step that is 20 and 40. A hidden item has been skipped before
            // this, together with its children.
            const int iIndent = (iDepth + (rootIsDecorated() ? 1 : 0)) * indentation();
            iWidest = std::max(iWidest, iIndent + sizeHintForIndex(indexFromItem(pItem)).width());
            for (int c = 0; c < pItem->childCount(); ++c)
                pending.emplace_back(pItem->child(c), iDepth + 1);
        }
    }
    // Room for the scroll bar is included even while it is not shown, so its appearance does not
    // cut off texts.
    return iWidest + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

QTreeWidgetItem* CMyTreeCtrl::HitTest(const QPoint& point) const
{
    // Matches anywhere in the row; the checks below narrow the hit to the text and a margin around
    // it.
    QTreeWidgetItem* pItem = itemAt(point);
    if (pItem == nullptr)
        return nullptr;
    const QRect row = visualItemRect(pItem);
    // The text starts after the item's picture, drawn at the style's small icon size unless the
    // tree was given its own.
    const int iIconWidth = iconSize().isValid()
                               ? iconSize().width()
                               : style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    // With a row starting at 40 and a 16 pixel picture, the text starts at 60. A text 100 pixels
    // wide is then hit from x = 42 to x = 166.
    const int iTextLeft = row.left() + (pItem->icon(0).isNull() ? 0 : iIconWidth + 4);
    QFont font = pItem->font(0);
    // Measured in the item's own font, because bold text is wider.
    const int iTextRight = iTextLeft + QFontMetrics(font).horizontalAdvance(pItem->text(0)) + 6;
    if (point.y() < row.top() || point.y() > row.bottom())
        return nullptr;
    if (point.x() < iTextLeft - 18 || point.x() > iTextRight)
        return nullptr;
    return pItem;
}

void CMyTreeCtrl::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (m_pPromptTarget != nullptr)
    {
        if (QTreeWidgetItem* pItem = HitTest(pEvent->position().toPoint()))
        {
            m_strHoverText = pItem->text(0);
            m_iHoverData = pItem->data(0, Qt::UserRole).toInt();
            // Moves within the same item send nothing more.
            if (m_iHoverData != m_iLastHoverData)
            {
                m_iLastHoverData = m_iHoverData;
                // Must come before the notification, which passes only the tree's id; the prompt
                // itself is read from the stored value.
                SetPromptForItem(m_iHoverData, true);
                m_pPromptTarget->OnSetMessageString(IDC_NAVIGATION_TREE);
            }
        }
        else
        {
            // Leaving the items sends the general prompt once.
            if (m_iHoverPrompt >= 0)
            {
                m_iHoverPrompt = IDC_NAVIGATION_TREE;
                m_pPromptTarget->OnSetMessageString(IDC_NAVIGATION_TREE);
            }
            m_iHoverData = 0;
            // Forgetting the last item makes a return to it count as a change, so its prompt is
            // sent again.
            m_iLastHoverData = 0;
            // A negative value marks the general prompt as sent, so further moves over empty space
            // stay quiet.
            m_iHoverPrompt = -5;
        }
    }
    QTreeWidget::mouseMoveEvent(pEvent);
}

void CMyTreeCtrl::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // The base class handles the release first, so its own click signals go out before the
    // callback runs.
    QTreeWidget::mouseReleaseEvent(pEvent);
    if (pEvent->button() != Qt::LeftButton || !m_clickCallback)
        return;
    if (QTreeWidgetItem* pItem = HitTest(pEvent->position().toPoint()))
    {
        const QString strText = pItem->text(0);
        // Text and data are read out before the call, and the item is not used afterwards, so the
        // callback may rebuild the tree.
        m_clickCallback(strText, strText, pItem->data(0, Qt::UserRole).toInt());
    }
}

void CMyTreeCtrl::OnExpandedOrCollapsed(QTreeWidgetItem* pItem)
{
    if (m_bExpandNotify != 1 || !m_clickCallback || pItem == nullptr)
        return;
    // Blocks this slot during the callback, so folders that the callback opens or closes cause no
    // nested notification.
    m_bExpandNotify = 0;
    m_clickCallback(QString::fromLatin1(TXT_ON_TVN_ITEMEXPANDED), pItem->text(0), pItem->data(0, Qt::UserRole).toInt());
    m_bExpandNotify = 1;
}
