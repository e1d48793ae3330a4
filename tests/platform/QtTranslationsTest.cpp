#include "platform/QtTranslations.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace
{

QString YesText()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
}

// Qt's own buttons and dialogs speak the program's language, switched with it and back.
TEST(QtTranslations, QtsOwnTextsFollowTheLanguageChosen)
{
    struct SCase
    {
        const char* pszLanguage;
        const char* pszYes;
    } const cases[] = {{"de", "&Ja"}, {"fr", "&Oui"}, {"en", "&Yes"}, {"de", "&Ja"}};
    for (const SCase& c : cases)
    {
        ASSERT_TRUE(InstallQtTranslations(QString::fromLatin1(c.pszLanguage)))
            << c.pszLanguage << " from " << QtTranslationsFolder().toStdString();
        EXPECT_EQ(InstalledQtLanguage(), QString::fromLatin1(c.pszLanguage));
        EXPECT_EQ(YesText(), QString::fromUtf8(c.pszYes)) << c.pszLanguage;
    }
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Save As"));

    // A language without a catalogue leaves Qt in English.
    EXPECT_FALSE(InstallQtTranslations(QStringLiteral("xx")));
    EXPECT_EQ(InstalledQtLanguage(), QStringLiteral("en"));
    EXPECT_EQ(YesText(), QStringLiteral("&Yes"));
}

} // namespace
