/*
 * Builds a group box of counter labels, check boxes and number edits, and answers whether a login
 * name belongs to a developer. The constructor creates every control once and stores the pointers;
 * the Show methods then write numbers into the labels, while Counter, Box and Edit find a control
 * by position or id. No signals are connected here, so reacting to the button, boxes and edits is
 * left to the user of the class. The developer check is static and touches no control: it only
 * compares a name with two lists, which can come from the profile.
 */
#include "measure/ProcessMonitor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ProfileStore.h"
#include "base/LangStrings.h"
#include "base/LedButton.h"

namespace
{
// Caption statics and their texts: the seven counter rows first, in counter order.
struct SCaption
{
    int iId;
    int iText;
};
// The order matters, because the constructor places captions by index: 0 to 6 label the counter
// rows, 7 the restarts, 8 and 9 the gap rows and 10 the start value. m_apCaption has the same
// fixed size of 11 and must grow with this table.
constexpr std::array<SCaption, 11> kCaptions{{
    {1411, 5942}, // single missing values
    {1380, 5943}, // incomplete receive lines
    {1366, 5944}, // remainder lengths
    {1389, 5945}, // largest receive length
    {1367, 5946}, // ... of the last 100 receptions
    {1412, 5947}, // largest queue length
    {1445, 5946}, // ... of the last 100 receptions
    {1368, 5948}, // restart attempts of the trigger
    {1781, 5951}, // one gap
    {1782, 5952}, // two gaps
    {1783, 5953}, // from value number
}};
constexpr int IDS_GROUP = 5940;
constexpr int IDS_ABORT_GROUP = 5941;
constexpr int IDS_OFF = 5949;
constexpr int IDS_ARTIFICIAL = 5950;
constexpr int IDC_ABORT_GROUP = 1413;
// Runs parallel to m_apEdit: the edit with the id at index i is stored at index i, which is what
// Edit relies on.
constexpr std::array<int, 7> kEditIds{1771, 1772, 1773, 1774, 1775, 1776, 1784};

QString IdName(int iId)
{
    return QString::number(iId);
}

// Splits at semicolons and trims each entry, so " ab; ;cd" gives "ab" and "cd". Blank entries must
// go, since an empty name part would be contained in every login name.
QStringList SplitList(const QString& strList)
{
    QStringList list;
    for (const QString& str : strList.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!str.trimmed().isEmpty())
            list.push_back(str.trimmed());
    return list;
}
} // namespace

// Every control gets its numeric id as object name and ends up under this group box in the Qt
// object tree, which deletes it.
CProcessMonitor::CProcessMonitor(QWidget* pParent) : QGroupBox(pParent)
{
    setObjectName(IdName(IDC_GROUP));
    auto* pGrid = new QGridLayout(this);
    for (std::size_t i = 0; i < kCaptions.size(); ++i)
    {
        m_apCaption[i] = new QLabel(this);
        m_apCaption[i]->setObjectName(IdName(kCaptions[i].iId));
    }
    m_pOff = new QPushButton(this);
    m_pOff->setObjectName(IdName(IDC_MONITOR_OFF));
    pGrid->addWidget(m_pOff, 0, SENSORS, Qt::AlignRight);

    for (int c = 0; c < COUNTERS; ++c)
    {
        pGrid->addWidget(m_apCaption[static_cast<std::size_t>(c)], c + 1, 0);
        for (int s = 0; s < SENSORS; ++s)
        {
            auto* pLabel = new QLabel(QStringLiteral("0"), this);
            // Sensor s takes the row's first id plus s, so row 0 covers 1381 to 1384 and row 1
            // starts at 1385.
            pLabel->setObjectName(IdName(kCounterIds[static_cast<std::size_t>(c)] + s));
            pLabel->setMinimumWidth(48);
            pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_apCounter[static_cast<std::size_t>(c)][static_cast<std::size_t>(s)] = pLabel;
            pGrid->addWidget(pLabel, c + 1, s + 1);
        }
    }
    pGrid->addWidget(m_apCaption[7], COUNTERS + 1, 0);
    m_pRestarts = new QLabel(QStringLiteral("0"), this);
    m_pRestarts->setObjectName(IdName(IDC_RESTARTS));
    m_pRestarts->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pGrid->addWidget(m_pRestarts, COUNTERS + 1, 1);

    m_pAbortGroup = new QGroupBox(this);
    m_pAbortGroup->setObjectName(IdName(IDC_ABORT_GROUP));
    // The layout installs itself on the group, so no pointer is kept; AdoptStatusLed fetches it
    // through layout().
    new QVBoxLayout(m_pAbortGroup);
    pGrid->addWidget(m_pAbortGroup, COUNTERS + 2, 0, 1, SENSORS + 1);

    m_pArtificial = new QCheckBox(this);
    m_pArtificial->setObjectName(IdName(IDC_ARTIFICIAL));
    m_pOneGap = new QCheckBox(this);
    m_pOneGap->setObjectName(IdName(IDC_ONE_GAP));
    m_pTwoGaps = new QCheckBox(this);
    m_pTwoGaps->setObjectName(IdName(IDC_TWO_GAPS));
    for (std::size_t i = 0; i < kEditIds.size(); ++i)
    {
        auto* pEdit = new QLineEdit(QStringLiteral("0"), this);
        pEdit->setObjectName(IdName(kEditIds[i]));
        // The byte edits take a byte as read from the wire, either signed or unsigned.
        pEdit->setValidator(new QIntValidator(-128, 1000000, pEdit));
        pEdit->setMaximumWidth(80);
        // The edits and both gap boxes start disabled, and nothing in this class enables them;
        // only the artificial-values box is usable at first.
        pEdit->setEnabled(false);
        m_apEdit[i] = pEdit;
    }
    m_pOneGap->setEnabled(false);
    m_pTwoGaps->setEnabled(false);
    const int iRow = COUNTERS + 3;
    pGrid->addWidget(m_pArtificial, iRow, 0, 1, SENSORS + 1);
    // Edit must already find each listed id, so this runs after the loop that fills m_apEdit. The
    // list gives the order from left to right, which for two gaps is not the numeric order.
    auto AddGapRow = [&](int iRowOf, QCheckBox* pBox, QLabel* pCaption, std::initializer_list<int> edits)
    {
        auto* pLine = new QHBoxLayout;
        pLine->addWidget(pBox);
        pLine->addWidget(pCaption);
        for (int iId : edits)
            pLine->addWidget(Edit(iId));
        pLine->addStretch(1);
        pGrid->addLayout(pLine, iRowOf, 0, 1, SENSORS + 1);
    };
    AddGapRow(iRow + 1, m_pOneGap, m_apCaption[8], {1771, 1772});
    AddGapRow(iRow + 2, m_pTwoGaps, m_apCaption[9], {1773, 1775, 1774, 1776});
    auto* pFrom = new QHBoxLayout;
    pFrom->addWidget(m_apCaption[10]);
    pFrom->addWidget(Edit(IDC_FROM_VALUE));
    pFrom->addStretch(1);
    pGrid->addLayout(pFrom, iRow + 3, 0, 1, SENSORS + 1);
    pGrid->setColumnStretch(0, 1);
    // Comes last because it writes to all captions, boxes and groups without null checks.
    SetLanguageTexts();
}

// Can be called again after a language change; counter values and edit contents stay as they are.
void CProcessMonitor::SetLanguageTexts()
{
    setTitle(LoadLangString(IDS_GROUP));
    m_pAbortGroup->setTitle(LoadLangString(IDS_ABORT_GROUP));
    m_pOff->setText(LoadLangString(IDS_OFF));
    m_pArtificial->setText(LoadLangString(IDS_ARTIFICIAL));
    for (std::size_t i = 0; i < kCaptions.size(); ++i)
        m_apCaption[i]->setText(LoadLangString(kCaptions[i].iText));
}

void CProcessMonitor::AdoptStatusLed(CLedButton* pLed)
{
    // Adding the LED to the layout makes the abort group its parent, so the group then also
    // deletes it. A null pointer is ignored.
    if (pLed != nullptr)
        m_pAbortGroup->layout()->addWidget(pLed);
}

// Both indices count from 0; outside the table the result is null, which lets ShowCounter drop
// such a value silently.
QLabel* CProcessMonitor::Counter(int iCounter, int iSensor) const
{
    if (iCounter < 0 || iCounter >= COUNTERS || iSensor < 0 || iSensor >= SENSORS)
        return nullptr;
    return m_apCounter[static_cast<std::size_t>(iCounter)][static_cast<std::size_t>(iSensor)];
}

void CProcessMonitor::ShowCounter(int iCounter, int iSensor, int iValue)
{
    if (QLabel* pLabel = Counter(iCounter, iSensor))
        pLabel->setText(QString::number(iValue));
}

void CProcessMonitor::ShowTriggerRestarts(int nRestarts)
{
    m_pRestarts->setText(QString::number(nRestarts));
}

QCheckBox* CProcessMonitor::Box(int iId) const
{
    switch (iId)
    {
    case IDC_ARTIFICIAL:
        return m_pArtificial;
    case IDC_ONE_GAP:
        return m_pOneGap;
    case IDC_TWO_GAPS:
        return m_pTwoGaps;
    default:
        return nullptr;
    }
}

QLineEdit* CProcessMonitor::Edit(int iId) const
{
    for (std::size_t i = 0; i < kEditIds.size(); ++i)
        if (kEditIds[i] == iId)
            return m_apEdit[i];
    return nullptr;
}

int CProcessMonitor::EditValue(int iId) const
{
    const QLineEdit* pEdit = Edit(iId);
    // Empty or unparsable text, such as a lone minus sign, gives 0, as does an unknown id, so
    // callers can't tell these from an entered 0.
    return pEdit != nullptr ? pEdit->text().trimmed().toInt() : 0;
}

// A name matches when it equals an entry of names or contains an entry of parts; with both lists
// empty nobody matches. Callers passing their own parts must leave out empty strings, which would
// match every non-empty name.
bool CProcessMonitor::IsDeveloper(const QString& strUser, const QStringList& names, const QStringList& parts)
{
    if (strUser.isEmpty())
        return false;
    if (names.contains(strUser, Qt::CaseSensitive))
        return true;
    for (const QString& strPart : parts)
        if (strUser.contains(strPart, Qt::CaseSensitive))
            return true;
    return false;
}

// Reads both profile entries anew on each call, so nothing is cached between calls.
bool CProcessMonitor::IsDeveloper(const QString& strUser, const CProfileStore& rProfile)
{
    const QString strSection = QString::fromLatin1(kProfileSection);
    return IsDeveloper(strUser,
                       SplitList(rProfile.GetProfileString(strSection, QString::fromLatin1(kUserNamesEntry))),
                       SplitList(rProfile.GetProfileString(strSection, QString::fromLatin1(kUserPartsEntry))));
}
