#pragma once
// Fakes shared by the port tests: a port list with a few named entries and an owner that queues
// the manager's calls and runs them when the test asks, as the program's window thread would.

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ports/PortList.h"
#include "ports/PortOwner.h"

// The message numbers the port tests give the manager for its state events and its data.
inline constexpr unsigned int kEventMsg = 2200;
inline constexpr unsigned int kDataMsg = 2000;

// Polls pred until it holds or the limit has passed; true when it holds. The limit only keeps a
// broken test from hanging: on a loaded machine (two cores, sanitizers) threads may take long to be
// scheduled, so it is far above what any condition needs when things work.
inline bool WaitUntil(const std::function<bool()>& pred,
                      std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred())
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            return pred();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class CFakePortList : public IPortList
{
public:
    struct SEntry
    {
        std::string strDisplayName;
        std::string strLink;
        PortFactory pFactory;
        bool bPresent = true;
    };

    // Adds an entry found by its port name, its display name and its link.
    void Add(const std::string& strPortName, const std::string& strLink, PortFactory pFactory,
             const std::string& strDescription = "Test Port")
    {
        std::lock_guard lock(m_cs);
        m_entries[strPortName] = SEntry{strPortName + "   " + strDescription, strLink, pFactory, true};
    }
    bool IsPresent(const std::string& strPortName)
    {
        std::lock_guard lock(m_cs);
        return m_entries.at(strPortName).bPresent;
    }
    int RefreshCount()
    {
        std::lock_guard lock(m_cs);
        return m_nRefreshes;
    }

    void RefreshPortList() override
    {
        std::lock_guard lock(m_cs);
        ++m_nRefreshes;
    }
    void EnsurePortListed(const std::string& strName) override
    {
        if (Find(strName) == nullptr)
        {
            RefreshPortList();
        }
    }
    std::string GetDisplayNameOf(const std::string& strName) override
    {
        const SEntry* p = Find(strName);
        return p != nullptr ? p->strDisplayName : strName;
    }
    std::string GetSymbolicLinkOf(const std::string& strName) override
    {
        const SEntry* p = Find(strName);
        return p != nullptr ? p->strLink : strName;
    }
    bool IsSameEntry(const std::string& strName1, const std::string& strName2) override
    {
        return Find(strName1) == Find(strName2);
    }
    PortFactory GetFactory(const std::string& strName) override
    {
        const SEntry* p = Find(strName);
        return p != nullptr ? p->pFactory : &CreatePortDefault;
    }
    void MarkPortPresent(const std::string& strName, bool bPresent) override
    {
        std::lock_guard lock(m_cs);
        if (SEntry* p = FindLocked(strName))
        {
            p->bPresent = bPresent;
        }
    }

private:
    static std::string Lower(std::string strText)
    {
        for (char& c : strText)
        {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return strText;
    }
    const SEntry* Find(const std::string& strName)
    {
        std::lock_guard lock(m_cs);
        return FindLocked(strName);
    }
    SEntry* FindLocked(const std::string& strName)
    {
        for (auto& [strPortName, entry] : m_entries)
        {
            // Port names in any letter case, as the program's list finds them.
            const std::string strLower = Lower(strName);
            if (strLower == Lower(strPortName) || strLower == Lower(strPortName + ":") ||
                strName == entry.strDisplayName || strName == entry.strLink)
            {
                return &entry;
            }
        }
        return nullptr;
    }

    std::mutex m_cs;
    std::map<std::string, SEntry> m_entries;
    int m_nRefreshes = 0;
};

// Queues the manager's calls; the test thread plays the owner's thread and runs them.
class CQueueOwner : public IPortOwner
{
public:
    struct SMessage
    {
        unsigned int nMsgId;
        uintptr_t wParam;
        intptr_t lParam;
        std::string strBytes; // the bytes of a data message
    };

    explicit CQueueOwner(unsigned int nDataMsgId = 2000) : m_nDataMsgId(nDataMsgId) {}

    void PostToOwner(std::function<void()> call) override
    {
        {
            std::lock_guard lock(m_cs);
            m_calls.push_back(std::move(call));
        }
        m_cv.notify_all();
    }
    void OnPortMessage(unsigned int nMsgId, uintptr_t wParam, intptr_t lParam) override
    {
        SMessage message{nMsgId, wParam, lParam, {}};
        if (nMsgId == m_nDataMsgId)
        {
            message.strBytes.assign(reinterpret_cast<const char*>(lParam), wParam);
        }
        messages.push_back(message);
    }

    // Runs queued calls until pred holds or the time is up; true when pred holds.
    bool PumpUntil(const std::function<bool()>& pred,
                   std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!pred())
        {
            std::function<void()> call;
            {
                std::unique_lock lock(m_cs);
                if (!m_cv.wait_until(lock, deadline, [this] { return !m_calls.empty(); }))
                {
                    return pred();
                }
                call = std::move(m_calls.front());
                m_calls.pop_front();
            }
            call();
        }
        return true;
    }
    // Runs what is queued now.
    void PumpPending()
    {
        for (;;)
        {
            std::function<void()> call;
            {
                std::lock_guard lock(m_cs);
                if (m_calls.empty())
                {
                    return;
                }
                call = std::move(m_calls.front());
                m_calls.pop_front();
            }
            call();
        }
    }
    size_t QueuedCount()
    {
        std::lock_guard lock(m_cs);
        return m_calls.size();
    }
    // Drops the queued calls without running them, as an owner that goes away does.
    void DropQueued()
    {
        std::lock_guard lock(m_cs);
        m_calls.clear();
    }
    std::string ReceivedBytes() const
    {
        std::string strAll;
        for (const SMessage& message : messages)
        {
            strAll += message.strBytes;
        }
        return strAll;
    }
    int CountEvents(unsigned int nEventMsgId, uintptr_t dwBits) const
    {
        int n = 0;
        for (const SMessage& message : messages)
        {
            n += message.nMsgId == nEventMsgId && message.wParam == dwBits ? 1 : 0;
        }
        return n;
    }

    std::vector<SMessage> messages; // owner's thread only

private:
    unsigned int m_nDataMsgId;
    std::mutex m_cs;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_calls;
};
