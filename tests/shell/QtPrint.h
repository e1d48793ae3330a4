#pragma once

// Lets GoogleTest print QString values as readable text in failure messages.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& str, std::ostream* pOut)
{
    *pOut << '"' << str.toStdString() << '"';
}
