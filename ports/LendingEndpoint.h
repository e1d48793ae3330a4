#pragma once
// CLendingEndpoint: one port manager's mailbox for the lending messages, as a Unix-domain socket in
// a per-user folder (the runtime folder). Sending to every socket of the folder stands for a
// broadcast to all top-level windows; sending to one stands for a posted message to one window.
// A message is accepted only from a peer that runs as the same user (checked by the socket's peer
// credentials), so another user on the machine can neither take a port away nor return one, and
// only when the sender it names is an endpoint of the connecting process (endpoint names begin
// with the process id), so no process can speak for another one's endpoint.
//
// Threads: the endpoint receives on a thread of its own and hands each accepted message to the
// handler there; sending may happen on any thread. Many peers may be connected at once: each is
// read only when its message is there, so a peer that connects and sends nothing holds up nobody
// and is dropped after a short while.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ports/LendingMessage.h"

// A connection to one endpoint of the folder: made first, so a lender knows the asking endpoint is
// there before it lets its port go, then used to deliver the answer.
// Logs a refused lending message: the first ones as they come, then only their count, so a flood
// of forged messages cannot fill a log.
void LogLendingRefusal(const std::string& strLine);

class CLendingConnection
{
public:
    CLendingConnection() = default;
    explicit CLendingConnection(int fd) : m_fd(fd) {}
    ~CLendingConnection();
    CLendingConnection(CLendingConnection&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    CLendingConnection& operator=(CLendingConnection&&) = delete;
    CLendingConnection(const CLendingConnection&) = delete;

    bool IsConnected() const { return m_fd >= 0; }
    // True once the whole message is in the peer's receive queue.
    bool Send(const SLendingMessage& message);

private:
    int m_fd = -1;
};

class CLendingEndpoint
{
public:
    using Handler = std::function<void(const SLendingMessage& message)>;

    // The folder's sockets are the partners; none: DefaultLendingFolder().
    explicit CLendingEndpoint(Handler handler, std::string strFolder = {});
    ~CLendingEndpoint();
    CLendingEndpoint(const CLendingEndpoint&) = delete;
    CLendingEndpoint& operator=(const CLendingEndpoint&) = delete;

    // Creates the folder (owner-only) and the socket and starts receiving; false (reason in the port
    // log) when the folder is not the user's own or the socket cannot be made.
    bool Start();
    void Stop();
    // This endpoint's name (the file name of its socket).
    const std::string& GetName() const { return m_strName; }
    const std::string& GetFolder() const { return m_strFolder; }

    bool SendTo(const std::string& strEndpoint, const SLendingMessage& message);
    CLendingConnection Connect(const std::string& strEndpoint);
    // True while an endpoint of that name listens (a borrower that has ended has none).
    bool IsListening(const std::string& strEndpoint);
    // To every endpoint of the folder, this one included; the number reached.
    int Broadcast(const SLendingMessage& message);

    // The user whose peers are accepted (this process's user unless a test pretends otherwise).
    void SetAcceptedUid(uid_t uid) { m_uAcceptedUid = uid; }
    // Messages refused: another user, a sender that is not the connecting process's endpoint, a
    // malformed message.
    int GetRefusedPeerCount() const { return m_nRefused.load(); }
    // Called on the receiving thread about every LENDING_TICK_MS while the endpoint runs (a lender
    // looks after its borrower there).
    void SetTickHandler(std::function<void()> tick);

    static constexpr int LENDING_TICK_MS = 250;
    // A connected peer that has sent nothing for this long is dropped.
    static constexpr int LENDING_PEER_IDLE_MS = 2000;
    // Peers connected at once; the one waiting longest is dropped to make room.
    static constexpr size_t LENDING_MAX_PEERS = 64;

private:
    struct SPeer
    {
        int fd = -1;
        pid_t pid = 0;
        int64_t nSinceMs = 0;
    };

    void Run();
    void Accept();
    // False when the peer is done with (message taken, refused, hung up).
    bool ReadPeer(const SPeer& peer);
    void DropPeer(size_t nIndex);
    void Refuse(const std::string& strWhy);

    Handler m_handler;
    std::string m_strFolder;
    std::string m_strName;
    std::string m_strPath;
    std::atomic<uid_t> m_uAcceptedUid;
    std::atomic<int> m_nRefused{0};
    int m_fdListen = -1;
    int m_fdStop = -1;
    std::vector<SPeer> m_peers; // receiving thread only
    std::mutex m_csTick;
    std::function<void()> m_tick;
    std::thread m_thread;
};

// $XDG_RUNTIME_DIR/tq7-lending, else a per-user folder in the temp folder.
std::string DefaultLendingFolder();
// The folder every new lending partner of this process uses; empty: the default. Tests give each
// of their runs a folder of its own.
void SetLendingFolder(const std::string& strFolder);
std::string GetLendingFolder();
