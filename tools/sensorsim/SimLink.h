#pragma once

#include <string>

// A stable name for the simulator's pseudo-terminal (such as /tmp/tq7-sim0), so the program can be
// told the port once although the pseudo-terminal gets a new number each run. Only a symbolic link
// is ever replaced or removed; the link is removed only while it still points at our terminal.
class CSimLink
{
public:
    CSimLink() = default;
    ~CSimLink();
    CSimLink(const CSimLink&) = delete;
    CSimLink& operator=(const CSimLink&) = delete;

    // Points strLink at strTarget, replacing an older link of that name. False, with the reason in
    // *pError, when the name belongs to something that is not a link or cannot be made.
    bool Create(const std::string& strLink, const std::string& strTarget, std::string* pError);
    void Remove();

    const std::string& Path() const { return m_strLink; }

private:
    std::string m_strLink;
    std::string m_strTarget;
};
