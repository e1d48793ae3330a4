/*
 * Builds a modal text dialog with two clickable labels under a rich-edit control and fills it when
 * it is first shown. The language offset has to be set before that, because the show event runs
 * OnInitDialog, which picks the text file and the link texts from it. The labels act as links only
 * through the event filter, which hands a left-button release to the click handlers. These read
 * the address back from the label, so the label's text is the one place where an address is kept.
 */
#include "frame/DlgAdvice.h"

#include "platform/MessageBoxService.h"
#include "platform/WebLink.h"
#include "base/ImageResources.h"
#include "base/LangStrings.h"
#include "base/RichEditCtrlExtended.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace
{

constexpr int IDS_NOTES_TITLE = 5044;
// Title of the licence text.
const QColor kTitleColour(255, 0, 0);
// Text colour of the two links (blue 200).
const QColor kLinkColour(0, 0, 200);

// Font, palette and cursor only give the look of a link; the caller has to install the event
// filter that makes the label react. The label starts as kNoLink, which the click handlers refuse.
QLabel* MakeLinkLabel(QWidget* pParent)
{
    auto* pLabel = new QLabel(QString::fromLatin1(CDlgAdvice::kNoLink), pParent);
    QFont font = pLabel->font();
    font.setUnderline(true);
    pLabel->setFont(font);
    QPalette colours = pLabel->palette();
    colours.setColor(QPalette::WindowText, kLinkColour);
    pLabel->setPalette(colours);
    pLabel->setCursor(Qt::PointingHandCursor);
    return pLabel;
}

} // namespace

CDlgAdvice::CDlgAdvice(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("Dialog%1").arg(IDD));
    m_pText = new CRichEditCtrlExtended(this);
    m_pText->setMinimumSize(560, 380);
    m_pWebLink = MakeLinkLabel(this);
    m_pMailLink = MakeLinkLabel(this);
    m_pWebLink->installEventFilter(this);
    m_pMailLink->installEventFilter(this);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* pLinks = new QHBoxLayout;
    pLinks->addWidget(m_pWebLink);
    pLinks->addSpacing(24);
    pLinks->addWidget(m_pMailLink);
    pLinks->addStretch(1);
    auto* pMain = new QVBoxLayout(this);
    // Only the text has a stretch factor, so it takes the extra height when the dialog grows.
    pMain->addWidget(m_pText, 1);
    pMain->addLayout(pLinks);
    pMain->addWidget(pButtons);
}

int CDlgAdvice::Show(QWidget* pParent, int iLanguageOffset)
{
    CDlgAdvice dialog(pParent);
    dialog.SetLanguageOffset(NotesLanguage(iLanguageOffset));
    dialog.SetTitle(LoadLangString(IDS_NOTES_TITLE));
    return CMessageBoxService::RunModal(dialog);
}

int CDlgAdvice::NotesLanguage(int iFrameOffset)
{
    // Other offsets pass through unchanged, so an unknown one still reaches FillText and
    // SetLinkTexts and takes their default branch.
    return iFrameOffset == 4000 ? LANG_FRENCH : iFrameOffset;
}

void CDlgAdvice::SetTitle(const QString& strTitle)
{
    // Kept as well as shown, because OnInitDialog sets the window title from m_strTitle again and
    // would otherwise blank it.
    m_strTitle = strTitle;
    setWindowTitle(strTitle);
}

QString CDlgAdvice::WebAddress(bool bGerman)
{
    return bGerman ? QStringLiteral("https://de.tervik-placeholder.example")
                   : QStringLiteral("https://www.tervik-placeholder.example");
}

// The address comes without a scheme, as the label shows it; OnClickMail adds "mailto:" on the
// click.
QString CDlgAdvice::MailAddress(bool bGerman)
{
    return bGerman ? QStringLiteral("info@de.tervik-placeholder.example")
                   : QStringLiteral("info@tervik-placeholder.example");
}

void CDlgAdvice::OnInitDialog()
{
    // A dialog that is hidden and shown again comes here once more; the flag keeps it from being
    // filled a second time.
    if (m_bInitDone)
        return;
    m_bInitDone = true;
    setWindowTitle(m_strTitle);
    FillText();
    SetLinkTexts();
}

void CDlgAdvice::SetLinkTexts()
{
    // When no address case matches, both labels keep the kNoLink text from MakeLinkLabel and a
    // click opens nothing.
    switch (m_iLanguageOffset)
    {
    case LANG_GERMAN:
        m_pWebLink->setText(WebAddress(true));
        m_pMailLink->setText(MailAddress(true));
        break;
    case LANG_ENGLISH:
    case LANG_FRENCH:
    case LANG_SPANISH:
        m_pWebLink->setText(WebAddress(false));
        m_pMailLink->setText(MailAddress(false));
        break;
    default: // no addresses for an unknown language
        break;
    }
}

void CDlgAdvice::FillText()
{
    m_pText->ResetLineCounter();
    bool bGerman = false;
    switch (m_iLanguageOffset)
    {
    case LANG_GERMAN:
        bGerman = true;
        break;
    case LANG_ENGLISH:
    case LANG_FRENCH:
    case LANG_SPANISH:
        break;
    default:
        return;
    }
    QFile file(LicenceTextPath(bGerman));
    // Text mode turns CR LF into a plain line feed, so the split lines carry no carriage return.
    // If the file does not open, the dialog still gets its links, as OnInitDialog goes on with
    // SetLinkTexts.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // One line of the file is one line of the dialog: "= " the title, "== " a section heading,
    // an empty line one more line feed, '#' a note of the file that is not shown.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // A file that ends in a line feed gives one more empty string here, and so one more line feed
    // at the end of the text.
    for (const QString& strLine : lines)
    {
        // Skipped before AddNewLines, so a note leaves no blank line behind.
        if (strLine.startsWith(u'#'))
            continue;
        // The blank belongs to the mark: "== Scope" becomes the heading "Scope", while "==Scope"
        // is shown as plain text with its signs.
        if (strLine.startsWith(QLatin1String("== ")))
            m_pText->AddText(strLine.mid(3), true);
        else if (strLine.startsWith(QLatin1String("= ")))
            m_pText->AppendText(strLine.mid(2), kTitleColour, true);
        else
            m_pText->AddText(strLine, false);
        m_pText->AddNewLines(1);
    }
    // Show the text from its start.
    m_pText->GetLineCounter(true);
    m_pText->moveCursor(QTextCursor::Start);
    m_pText->verticalScrollBar()->setValue(0);
}

// The result tells whether WebLinkUrl accepted the address, not whether anything could be started
// for it.
QUrl CDlgAdvice::OpenLink(const QString& strAddress)
{
    const QUrl url = WebLinkUrl(strAddress);
    if (url.isValid())
        OpenWebLink(strAddress);
    return url;
}

QUrl CDlgAdvice::OnClickWeb()
{
    const QString strText = m_pWebLink->text();
    if (strText == QLatin1String(kNoLink))
        return QUrl();
    return OpenLink(strText);
}

QUrl CDlgAdvice::OnClickMail()
{
    QString strText = m_pMailLink->text();
    if (strText == QLatin1String(kNoLink))
        return QUrl();
    if (strText.contains(u'@'))
        strText.prepend(QStringLiteral("mailto:"));
    return OpenLink(strText);
}

void CDlgAdvice::showEvent(QShowEvent* pEvent)
{
    OnInitDialog();
    QDialog::showEvent(pEvent);
}

bool CDlgAdvice::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The type is tested first, since the cast to QMouseEvent holds only for mouse events.
    if (pEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton)
    {
        if (pWatched == m_pWebLink)
        {
            OnClickWeb();
            return true;
        }
        if (pWatched == m_pMailLink)
        {
            OnClickMail();
            return true;
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}
