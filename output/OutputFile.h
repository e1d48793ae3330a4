#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>
#include <string>

// Where the bytes of an output file go. Writing is all or nothing per call; a failure keeps its
// system error for the message.
class IOutputSink
{
public:
    virtual ~IOutputSink() = default;
    virtual bool Write(const char* pData, std::size_t nBytes) = 0;
    // Flushes and closes; false when the last bytes could not be stored.
    virtual bool Close() = 0;
    virtual long long Length() const = 0;
    virtual int LastError() const = 0;
    // Cuts the file back to nLength bytes (after a failed write); false when it cannot.
    virtual bool Truncate(long long /*nLength*/) { return false; }
    // What the file holds from nFrom on (to find the last whole row after a failed write); false
    // when it cannot be read back.
    virtual bool ReadBack(long long /*nFrom*/, std::string& /*strOut*/) const { return false; }
};

// An output file opened the way the writers need it: created when absent, its contents kept,
// every write going to its end. Safe to use from one thread at a time; the CSV worker takes it over
// for the rows and hands it back.
class COutputFile final : public IOutputSink
{
public:
    ~COutputFile() override;
    // Opens (creates) the file for appending; null with errno kept in *piError on failure.
    static std::unique_ptr<COutputFile> OpenForAppend(const QString& strPath, int* piError = nullptr);

    bool Write(const char* pData, std::size_t nBytes) override;
    bool Close() override;
    long long Length() const override;
    int LastError() const override { return m_iError; }
    bool Truncate(long long nLength) override;
    bool ReadBack(long long nFrom, std::string& strOut) const override;

private:
    COutputFile(int fd, QByteArray path) : m_fd(fd), m_path(std::move(path)) {}
    int m_fd = -1;
    QByteArray m_path;
    int m_iError = 0;
};
