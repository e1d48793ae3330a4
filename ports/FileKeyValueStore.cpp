/*
 * Keeps the inherited in-memory table in step with a text file. The constructor reads the file
 * once; after that a change goes to the base class first, and then Save writes the whole of
 * m_sections again. Values pass through Escape on the way out and Unescape on the way in, so that
 * an entry stays on one line. Load and Save hold m_mutex while they work on the table.
 */
#include "ports/FileKeyValueStore.h"

#include "ports/PortLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A backslash at the very end has no partner and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size())
        {
            out += text[i];
            continue;
        }
        char next = text[++i];
        // An escaped backslash falls through to next itself. Taking both characters at once keeps
        // a stored \\n a backslash and an n, not a line feed.
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}
} // namespace

CFileKeyValueStore::CFileKeyValueStore(std::string path) : m_strPath(std::move(path))
{
    Load();
}

void CFileKeyValueStore::Write(const std::string& section, const std::string& key, const std::string& value)
{
    CMemoryKeyValueStore::Write(section, key, value);
    Save();
}

void CFileKeyValueStore::Remove(const std::string& section, const std::string& key)
{
    CMemoryKeyValueStore::Remove(section, key);
    Save();
}

void CFileKeyValueStore::RemoveSection(const std::string& section)
{
    CMemoryKeyValueStore::RemoveSection(section);
    Save();
}

bool CFileKeyValueStore::IsSaved() const
{
    std::lock_guard lock(m_mutex);
    return m_bSaved;
}

void CFileKeyValueStore::Load()
{
    std::ifstream in(m_strPath);
    if (!in)
        return; // a missing file is an empty table
    std::lock_guard lock(m_mutex);
    std::string line;
    std::string section;
    while (std::getline(in, line))
    {
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
        {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        // The first = splits the line, so a value may hold more of them: k=a=b gives key k and
        // value a=b.
        auto eq = line.find('=');
        if (eq == std::string::npos || section.empty())
            continue; // not ours: skipped rather than failing the whole table
        m_sections[section][line.substr(0, eq)] = Unescape(line.substr(eq + 1));
    }
}

void CFileKeyValueStore::Save()
{
    std::lock_guard lock(m_mutex);
    std::ostringstream text;
    for (const auto& [section, values] : m_sections)
    {
        text << '[' << section << "]\n";
        for (const auto& [key, value] : values)
            text << key << '=' << Escape(value) << '\n';
    }
    const std::string temp = m_strPath + ".tmp";
    std::ofstream out(temp, std::ios::trunc);
    out << text.str();
    // Closing flushes the buffer, so a failed write shows in the stream state before the rename
    // replaces the old file.
    out.close();
    if (!out || std::rename(temp.c_str(), m_strPath.c_str()) != 0)
    {
        // Taken before std::remove, which can change errno.
        const int error = errno;
        std::remove(temp.c_str());
        m_bSaved = false;
        PortLog("Port table " + m_strPath + " could not be saved: " + std::strerror(error));
        return;
    }
    m_bSaved = true;
}
