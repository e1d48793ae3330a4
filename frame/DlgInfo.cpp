/*
 * Shows a modal box with a logo and three text labels on a coloured background. The constructor
 * only lays out empty widgets; the first show event runs OnInitDialog, which loads the texts and
 * puts the image window in place of the placeholder label.
 */
#include "frame/DlgInfo.h"

#include "platform/MessageBoxService.h"
#include "platform/ProfileStore.h"
#include "base/ImageResources.h"
#include "base/LangStrings.h"
#include "frame/FrameApplication.h"
#include "base/WndImage.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// Light blue (red 190, green 210, blue 250), the program's information background.
const QColor kInfoBackground(190, 210, 250);
constexpr int IDS_INFO_TITLE = 5043;
constexpr int IDS_VERSION = 5275;
constexpr int kLogoSide = 128;

} // namespace

CDlgInfo::CDlgInfo(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("Dialog%1").arg(IDD));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kInfoBackground);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);

    m_pPlaceholder = new QLabel(this);
    // The fixed square decides the logo's size, as the bitmap is later stretched to it.
    m_pPlaceholder->setFixedSize(kLogoSide, kLogoSide);
    m_pProduct = new QLabel(this);
    QFont productFont = m_pProduct->font();
    productFont.setBold(true);
    // Relative to the label's own font, so 9 points become 18 and the heading follows the font in
    // use.
    productFont.setPointSizeF(productFont.pointSizeF() * 2.0);
    m_pProduct->setFont(productFont);
    m_pVersion = new QLabel(this);
    m_pRights = new QLabel(this);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* pTexts = new QVBoxLayout;
    pTexts->addWidget(m_pProduct);
    pTexts->addWidget(m_pVersion);
    pTexts->addSpacing(8);
    pTexts->addWidget(m_pRights);
    pTexts->addStretch(1);
    auto* pTop = new QHBoxLayout;
    pTop->addWidget(m_pPlaceholder, 0, Qt::AlignTop);
    pTop->addSpacing(16);
    pTop->addLayout(pTexts, 1);
    auto* pMain = new QVBoxLayout(this);
    pMain->setContentsMargins(16, 16, 16, 12);
    pMain->addLayout(pTop, 1);
    pMain->addWidget(pButtons);
    setMinimumWidth(420);
}

QString CDlgInfo::RightsNotice()
{
    // The name is the profile store's key text, so changing that key also changes this notice.
    return QStringLiteral("Copyright \u00A9") + u' ' + QLatin1String(CProfileStore::kCompanyKey);
}

void CDlgInfo::OnInitDialog()
{
    if (m_bInitDone)
        return;
    m_bInitDone = true;

    // The logo fills the placeholder's square, stretched to it.
    m_pLogo = new CWndImage;
    // A successful attach takes the placeholder over, so the pointer is cleared and the label must
    // not be used afterwards.
    if (m_pLogo->AttachToStatic(m_pPlaceholder))
        m_pPlaceholder = nullptr;
    m_pLogo->SetBackgroundBrush(kInfoBackground);
    m_pLogo->LoadBitmapResource(IDB_LOGO);
    m_pLogo->SetBlitMode(CWndImage::BLIT_STRETCH);

    setWindowTitle(LoadLangString(IDS_INFO_TITLE));
    m_pProduct->setText(QStringLiteral("TQ7"));
    // Shows kNumber in full, whereas ForProfile cuts it at the first character that is neither
    // digit nor dot.
    m_pVersion->setText(LoadLangString(IDS_VERSION) + u' ' + QLatin1String(ProgramVersion::kNumber));
    m_pRights->setText(RightsNotice());
}

void CDlgInfo::showEvent(QShowEvent* pEvent)
{
    OnInitDialog();
    QDialog::showEvent(pEvent);
}

int CDlgInfo::Show(QWidget* pParent)
{
    CDlgInfo dialog(pParent);
    return CMessageBoxService::RunModal(dialog);
}
