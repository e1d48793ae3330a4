#include "base/BrowseCtrl.h"

#include "platform/MessageBoxService.h"
#include "base/LangStrings.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace
{

// "The path is too long ... and was not taken:" followed by the path's start.
constexpr int IDS_PATH_TOO_LONG = 5961;
// How much of a refused path the warning shows.
constexpr int kShownPathStart = 122;

} // namespace

CBrowseCtrl::CBrowseCtrl(QWidget* pParent) : QWidget(pParent)
{
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(2);
    m_pEdit = new QLineEdit(this);
    m_pButton = new QToolButton(this);
    m_pButton->setText(QStringLiteral("..."));
    pLayout->addWidget(m_pEdit, 1);
    pLayout->addWidget(m_pButton);
    connect(m_pEdit, &QLineEdit::textChanged, this, &CBrowseCtrl::PathChanged);
    connect(m_pButton, &QToolButton::clicked, this, &CBrowseCtrl::OnBrowse);
}

bool CBrowseCtrl::SetPathChecked(const QString& strPath)
{
    if (strPath.isEmpty())
        return false;
    if (strPath.size() > kMaxPathLength)
    {
        // A stored path this long is corrupt or foreign: keep the previous one and say why.
        const QString strText = LoadLangString(IDS_PATH_TOO_LONG)
                                    .arg(QString::number(strPath.size()), QString::number(kMaxPathLength),
                                         strPath.left(kShownPathStart) + QStringLiteral("{...}"));
        CMessageBoxService::Show(this, strText, EBoxButtons::Ok, EBoxIcon::Warning);
        return false;
    }
    m_pEdit->setText(strPath);
    m_strPath = strPath;
    return true;
}

QString CBrowseCtrl::GetPathName() const
{
    return m_pEdit->text();
}

void CBrowseCtrl::SetButtonToolTip(const QString& strToolTip)
{
    m_pButton->setToolTip(strToolTip);
}

void CBrowseCtrl::OnBrowse()
{
    const QString strStart = m_pEdit->text();
    const QString strChosen = m_eKind == EBrowseKind::Folder
                                  ? QFileDialog::getExistingDirectory(this, m_strTitle, strStart)
                                  : QFileDialog::getOpenFileName(this, m_strTitle, strStart, m_strFilter);
    if (!strChosen.isEmpty())
        SetPathChecked(strChosen);
}
