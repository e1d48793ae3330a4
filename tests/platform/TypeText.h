#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Types the text into the widget one key at a time, as a user does. QTest::keyClicks knows keys
// for ASCII only; any other character (a folder name of the machine, such as "ü") comes as a key
// press that carries its text, as from a keyboard layout or an input method, so the widget edits
// exactly as with keyClicks.
inline void TypeText(QWidget* pWidget, const QString& strText)
{
    for (qsizetype i = 0; i < strText.size(); ++i)
    {
        const QChar ch = strText.at(i);
        if (ch.unicode() < 0x80)
        {
            QTest::keyClick(pWidget, static_cast<char>(ch.unicode()));
            continue;
        }
        // A character outside the basic plane is one key with both halves of its pair.
        const qsizetype n = ch.isHighSurrogate() && i + 1 < strText.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, pWidget, Qt::Key_unknown, strText.mid(i, n), Qt::NoModifier);
        i += n - 1;
    }
}
