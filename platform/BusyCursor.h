#pragma once

// The wait cursor over the whole program, counted: every Begin needs one End, and the normal
// cursor returns with the last End. An End without a Begin does nothing.
class CBusyCursor
{
public:
    static void Begin();
    static void End();
    static int Count();

    // Begin for the lifetime of a scope.
    class CScope
    {
    public:
        CScope() { Begin(); }
        ~CScope() { End(); }
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;
    };
};
