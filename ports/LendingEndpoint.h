#pragma once
// CLendingEndpoint: one port manager's mailbox for the lending messages, as a Unix-domain socket in
// a per-user folder (the runtime folder). Sending to every socket of the folder stands for a
// broadcast to all top-level windows; sending to one stands for a posted message to one window.
// A message is accepted only from a peer that runs as the same user (checked by the socket's peer
// credentials), so another user on the machine can neither take a port away nor return one.
//
// Threads: the endpoint receives on a thread of its own and hands each accepted message to the
// handler there; sending may happen on any thread.

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "ports/LendingMessage.h"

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
    // To every endpoint of the folder, this one included; the number reached.
    int Broadcast(const SLendingMessage& message);

    // The user whose peers are accepted (this process's user unless a test pretends otherwise).
    void SetAcceptedUid(uid_t uid) { m_uAcceptedUid = uid; }
    int GetRefusedPeerCount() const { return m_nRefused.load(); }

private:
    void Run();
    void ReceiveOne(int fdListen);

    Handler m_handler;
    std::string m_strFolder;
    std::string m_strName;
    std::string m_strPath;
    std::atomic<uid_t> m_uAcceptedUid;
    std::atomic<int> m_nRefused{0};
    int m_fdListen = -1;
    int m_fdStop = -1;
    std::thread m_thread;
};

// $XDG_RUNTIME_DIR/tq7-lending, else a per-user folder in the temp folder.
std::string DefaultLendingFolder();
// The folder every new lending partner of this process uses; empty: the default. Tests give each
// of their runs a folder of its own.
void SetLendingFolder(const std::string& strFolder);
std::string GetLendingFolder();
