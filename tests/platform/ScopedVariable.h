#pragma once

#include <QByteArray>
#include <QtGlobal>

// Sets an environment variable for one scope (unset when value is null) and gives it back its
// previous value, or its absence, at the end of the scope.
class CScopedVariable
{
public:
    // Only remembers the variable: the test may change it, the scope's end restores it.
    explicit CScopedVariable(const char* name) : m_name(name), m_old(qgetenv(name)) {}

    CScopedVariable(const char* name, const char* value) : CScopedVariable(name)
    {
        if (value == nullptr)
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    ~CScopedVariable()
    {
        if (m_old.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_old);
    }

    CScopedVariable(const CScopedVariable&) = delete;
    CScopedVariable& operator=(const CScopedVariable&) = delete;

private:
    const char* m_name;
    QByteArray m_old;
};
