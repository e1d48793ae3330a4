#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdlib>

// Pictures of windows for looking at, taken only when TQ7_SHOT_DIR names a folder; TQ7_SHOT_LANG
// (de, en, fr, es) chooses the language the program test switches to first.
inline int ShotLanguageOffset()
{
    const char* pszLang = std::getenv("TQ7_SHOT_LANG");
    const QString strLang = pszLang != nullptr ? QString::fromLatin1(pszLang) : QString();
    return strLang == "en"   ? 1000
           : strLang == "fr" ? 2000
           : strLang == "es" ? 3000
           : strLang == "de" ? 0
                             : -1;
}

inline void SaveShot(QWidget* pWidget, const char* pszName)
{
    const char* pszDir = std::getenv("TQ7_SHOT_DIR");
    if (pszDir == nullptr || pWidget == nullptr)
        return;
    const char* pszLang = std::getenv("TQ7_SHOT_LANG");
    QDir().mkpath(QString::fromLocal8Bit(pszDir));
    // Layouts are redone on posted events: let them run before the picture is taken.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    pWidget->grab().save(QString::fromLocal8Bit(pszDir) + "/" + pszName + "-" +
                         QString::fromLatin1(pszLang != nullptr ? pszLang : "xx") + ".png");
}
