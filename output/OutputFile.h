#pragma once

#include <QString>

#include <cstddef>
#include <memory>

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

private:
    explicit COutputFile(int fd) : m_fd(fd) {}
    int m_fd = -1;
    int m_iError = 0;
};
