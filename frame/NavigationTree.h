#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

// Where the tree's hover prompts go: the main window shows the prompt of the given id (the
// tree's control id asks for the prompt of the item under the mouse).
class IPromptTarget
{
public:
    virtual ~IPromptTarget() = default;
    virtual void OnSetMessageString(int iId) = 0;
};

// The navigation tree's entries: every menu command a second time, in folders. The item data of
// an entry is the German-range id of its text.
namespace NavTree
{
// One entry in tree order: folders at the root, their children in order, the two nested folders
// last in their parent.
struct SNode
{
    int iData;
    int iTextId;
    int iParentData;  // 0 at the root
    int iFolderIndex; // 0..6 for a folder, -1 for an item
};

const std::vector<SNode>& Nodes();
// The folder with this index (0..6); 0 when there is none.
int FolderData(int iFolderIndex);
// 0..6 for a folder's data, -1 otherwise.
int FolderIndexOf(int iData);
// The menu command an item runs; 0 when it runs none (folders, the bar items).
int CommandOf(int iData);
// The bar an item shows or hides (0..3 channels A..D, 6 OK/NOK); -1 for other items.
int DigitalViewBarOf(int iData);
// The bar-state index (0..7: A, B, C, D, OK/NOK, diagram, navigation, status) an item shows the
// state of; -1 for other items.
int BarStateIndexOf(int iData);
// The image an item shows when its picture does not depend on a state; -1 otherwise.
int FixedImageOf(int iData);
// The image of a bar state: 0 hidden, 1 shown, 2 toggle, 3 not in use, other unknown; the
// view bars (index 0..5) show "toggle" while the view commands are off.
int BarStateImage(int iBarIndex, int iState, bool bViewCommandsEnabled);
// The prompt id of an item's hover text; nullopt for items without one.
std::optional<int> PromptOf(int iData);
} // namespace NavTree

// The navigation tree control: item colours and fonts per item, a click callback, hover prompts
// for the main window's status bar and a notification when a folder is opened or closed.
class CMyTreeCtrl : public QTreeWidget
{
    Q_OBJECT

public:
    // (event text, item text, item data) → result; a click passes the item text as event text,
    // an opened or closed folder passes TXT_ON_TVN_ITEMEXPANDED.
    using ClickCallback = std::function<int(const QString& strEvent, const QString& strItem, int iData)>;
    static constexpr const char* TXT_ON_TVN_ITEMEXPANDED = "TXT_ON_TVN_ITEMEXPANDED";

    explicit CMyTreeCtrl(QWidget* pParent = nullptr);
    ~CMyTreeCtrl() override;

    void SetClickCallback(ClickCallback callback) { m_clickCallback = std::move(callback); }
    void SetPromptTarget(IPromptTarget* pTarget) { m_pPromptTarget = pTarget; }
    IPromptTarget* PromptTarget() const { return m_pPromptTarget; }

    void SetItemColor(QTreeWidgetItem* pItem, const QColor& background);
    void SetItemColorFont(QTreeWidgetItem* pItem, const QColor& text);
    void SetItemBold(QTreeWidgetItem* pItem, bool bBold);
    bool IsItemBold(QTreeWidgetItem* pItem) const;

    // Looks up the prompt of an item's data; with bStore it becomes the prompt the main window
    // reads. False for data without a prompt.
    bool SetPromptForItem(int iData, bool bStore);
    bool OnMenuSelectPrompt(int iData) { return SetPromptForItem(iData, false); }
    int GetHoverItem() const { return m_iHoverPrompt; }

    // The width the tree needs to show the text of every item whole, whichever folders are open:
    // the widest item with its indentation, the frame and room for the vertical scroll bar.
    int WidthForWholeTexts() const;

    // The item under a point, by the tree's hit rule (the text row, from 18 pixels left of the
    // text to its end); null when none.
    QTreeWidgetItem* HitTest(const QPoint& point) const;

    // Expansion notifications pass on only while this is 1; the main window clears it while it
    // rebuilds the tree.
    int m_bExpandNotify = 1;
    QString m_strHoverText;
    int m_iHoverData = 0;
    int m_iHoverPrompt = -3;
    int m_iLastHoverData = 0;

protected:
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    struct SColorFont
    {
        QColor text;       // invalid = not set
        QColor background; // invalid = not set
        bool bBold = false;
    };

    SColorFont& StyleOf(QTreeWidgetItem* pItem);
    void ApplyStyle(QTreeWidgetItem* pItem);
    void OnExpandedOrCollapsed(QTreeWidgetItem* pItem);

    ClickCallback m_clickCallback;
    IPromptTarget* m_pPromptTarget = nullptr;
    std::map<const QTreeWidgetItem*, SColorFont> m_mapItemStyle;
};
