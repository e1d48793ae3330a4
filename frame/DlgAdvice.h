#pragma once

#include <QDialog>
#include <QUrl>

class CRichEditCtrlExtended;
class QLabel;

// The notes dialog: the program's licence conditions (German, or English for the other
// languages) with the maker's web and e-mail addresses as links below them.
class CDlgAdvice : public QDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 191;
    static constexpr int IDC_TEXT = 1365;
    static constexpr int IDC_WEB_LINK = 1242;
    static constexpr int IDC_MAIL_LINK = 1243;
    // Shown for an address the dialog has none for; never opened.
    static constexpr const char* kNoLink = "n.a.";

    explicit CDlgAdvice(QWidget* pParent = nullptr);

    // Runs the dialog modally in the given language (4000 is taken as French) with the title
    // text of the current language.
    static int Show(QWidget* pParent, int iLanguageOffset);

    // Set by the caller before the dialog is shown.
    void SetLanguageOffset(int iOffset) { m_iLanguageOffset = iOffset; }
    void SetTitle(const QString& strTitle);
    // The dialog's language for the main window's offset: 4000 (which only reaches a few
    // French texts) is taken as French.
    static int NotesLanguage(int iFrameOffset);

    // Title, licence text and links; runs once, when the dialog is first shown.
    void OnInitDialog();
    void SetLinkTexts();
    void FillText();
    // Open the address of the link (a mail address as mailto:); the URL opened, or an invalid
    // one when there was nothing to open or it was refused.
    QUrl OnClickWeb();
    QUrl OnClickMail();

    CRichEditCtrlExtended* TextControl() const { return m_pText; }
    QLabel* WebLink() const { return m_pWebLink; }
    QLabel* MailLink() const { return m_pMailLink; }

    // The maker's addresses: German for offset 0, international otherwise. Placeholders in the
    // reserved .example domain until the maker's real addresses are known.
    static QString WebAddress(bool bGerman);
    static QString MailAddress(bool bGerman);

protected:
    void showEvent(QShowEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QUrl OpenLink(const QString& strAddress);

    int m_iLanguageOffset = 0;
    QString m_strTitle;
    CRichEditCtrlExtended* m_pText = nullptr;
    QLabel* m_pWebLink = nullptr;
    QLabel* m_pMailLink = nullptr;
    bool m_bInitDone = false;
};
