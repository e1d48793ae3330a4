/*
 * Finds the IPv4 address that belongs to a COM port and tests whether a host answers there. Lookup
 * takes an address stored in the profile first and only otherwise runs the configured command,
 * whose output goes through ParseServiceOneAddress. Echo tries an ICMP socket inside the process
 * and turns to an external ping program when no such socket can be opened. The typing filter and
 * the address parser share one set of allowed characters.
 */
#include "sensorpages/XpicoAddress.h"

#include "platform/ProfileStore.h"
#include "sensorpages/SetDefaults.h"

#include <QProcess>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Applies once to the start and once to the finish, so with the second granted after a kill a
// command can hold Lookup for about 9.4 seconds.
constexpr int COMMAND_WAIT_MS = 4200;
const char* const kAllowed = "0123456789.";
const char* const kNoService1 = "nl Die Ausgabe von CprMgrCmd/portinfo ist leer bzw. enhält keinen korrekten "
                                "Eintrag \"Service 1\".\nPrüfen Sie "
                                "Bitte die Kabelverbindung zu XPico";
const char* const kNoAddress = "nl Fehler beim Versuch die IP Adresse vom XPico zu ermitteln";

bool IsAllowed(QChar ch)
{
    // strchr also finds the terminating zero of kAllowed, so a zero character has to be excluded
    // by itself. Characters from 128 on are refused before toLatin1 could turn them into zero.
    return ch.unicode() < 128 && std::strchr(kAllowed, ch.toLatin1()) != nullptr && ch.unicode() != 0;
}

QString LeadingAddress(const QString& strText)
{
    int n = 0;
    while (n < strText.size() && IsAllowed(strText[n]))
        ++n;
    return strText.left(n);
}

// An echo through the unprivileged ICMP datagram socket; nullopt when the system allows none, with
// the reason in strWhy.
std::optional<bool> EchoBySocket(const in_addr& address, int iTimeoutMs, QString& strWhy)
{
    const int iSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (iSocket < 0)
    {
        strWhy = QStringLiteral("ICMP echo socket: %1 (net.ipv4.ping_group_range)")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        // No value means that the way itself is closed, and EchoBy goes on to ping; false means
        // that the host stayed silent.
        return std::nullopt;
    }
    // The kernel fills in the identifier and the checksum of a datagram echo.
    unsigned char abyPacket[8 + 12] = {};
    abyPacket[0] = ICMP_ECHO;
    // Low byte of the sequence number, which is sent high byte first: the sequence is 1.
    abyPacket[7] = 1;
    // Eleven characters and the terminating zero fill the 12 bytes behind the 8-byte header
    // exactly.
    std::memcpy(abyPacket + 8, "Data Buffer", 12);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr = address;
    bool bReply = false;
    // A failed send skips the wait and ends as false, so an unreachable network counts as no reply
    // and not as a missing way.
    if (::sendto(iSocket, abyPacket, sizeof abyPacket, 0, reinterpret_cast<const sockaddr*>(&peer),
                 sizeof peer) == static_cast<ssize_t>(sizeof abyPacket))
    {
        // A fixed end on the steady clock: neither a change of the system time nor a packet of
        // another kind lengthens the wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
        while (!bReply)
        {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                    .count();
            if (left <= 0)
                break;
            pollfd pfd{iSocket, POLLIN, 0};
            if (::poll(&pfd, 1, static_cast<int>(left)) <= 0)
                break;
            unsigned char abyReply[128];
            const ssize_t n = ::recv(iSocket, abyReply, sizeof abyReply, 0);
            // This socket delivers the ICMP message without an IP header, so the type is byte 0.
            // Anything shorter than a header or of another type leaves the loop waiting for the
            // time left.
            bReply = n >= 8 && abyReply[0] == ICMP_ECHOREPLY;
        }
    }
    ::close(iSocket);
    return bReply;
}
} // namespace

QString XpicoAddress::ParseServiceOneAddress(const QString& strOutput)
{
    for (const QString& strLine : strOutput.split(QLatin1Char('\n')))
    {
        if (!strLine.startsWith(QStringLiteral("Service 1")))
            continue;
        QString strRest = strLine.mid(9).trimmed();
        if (strRest.startsWith(QLatin1Char(':')))
            strRest = strRest.mid(1).trimmed();
        // The first matching line decides, even when it holds no address.
        return LeadingAddress(strRest);
    }
    return QString();
}

QStringList XpicoAddress::PortInfoCommand(const QString& strConfigured, const QString& strCom)
{
    // Splitting comes before the replacement, so a port text with blanks stays inside its one
    // argument.
    QStringList arguments = QProcess::splitCommand(strConfigured);
    for (QString& strArgument : arguments)
        strArgument.replace(QStringLiteral("%COM%"), strCom);
    return arguments;
}

QString XpicoAddress::CommunityName()
{
    const CProfileStore profile;
    const QString strName =
        profile.GetProfileString(QString::fromLatin1(kSection), QString::fromLatin1(kCommunityEntry))
            .trimmed();
    return strName.isEmpty() ? QString::fromLatin1(CSetDefaults::DEFAULT_COMMUNITY) : strName;
}

QString XpicoAddress::Lookup(const QString& strCom, const std::function<void(const QString&)>& message)
{
    const CProfileStore profile;
    const QString strSection = QString::fromLatin1(kSection);
    // The stored entry is cut like the command's output, so one that does not begin with a digit
    // or dot counts as missing and the command is tried.
    const QString strStored =
        LeadingAddress(profile.GetProfileString(strSection, QStringLiteral("COM") + strCom).trimmed());
    if (!strStored.isEmpty())
        return strStored;
    QString strAddress;
    const QStringList command =
        PortInfoCommand(profile.GetProfileString(strSection, QString::fromLatin1(kCommandEntry)), strCom);
    if (command.isEmpty())
        message(QStringLiteral("can't ascertain the path to Lantronix utilities"));
    else
    {
        QProcess process;
        // The address line is found whether the command writes it to standard output or to
        // standard error.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(command.front(), command.mid(1));
        if (!process.waitForStarted(COMMAND_WAIT_MS))
            message(QStringLiteral("Error(%1) by execution of %2")
                        .arg(static_cast<int>(process.error()))
                        .arg(command.front()));
        else
        {
            if (!process.waitForFinished(COMMAND_WAIT_MS))
            {
                process.kill();
                // Lets the killed process end, so that its remaining output can be collected and
                // it is not destroyed while running.
                process.waitForFinished(1000);
            }
            // Whatever the command wrote is read, however long it took to write it.
            strAddress = ParseServiceOneAddress(QString::fromLocal8Bit(process.readAll()));
            if (strAddress.isEmpty())
                message(QString::fromUtf8(kNoService1));
        }
    }
    // Also reached after a more specific message, so a failed lookup reports its cause first and
    // then this general text.
    if (strAddress.isEmpty())
        message(QString::fromUtf8(kNoAddress));
    return strAddress;
}

XpicoAddress::EEchoResult XpicoAddress::Echo(const QString& strAddress, int iTimeoutMs, QString* pstrWhy)
{
    return EchoBy(strAddress, iTimeoutMs, true, QStringLiteral("ping"), pstrWhy);
}

XpicoAddress::EEchoResult XpicoAddress::EchoBy(const QString& strAddress, int iTimeoutMs, bool bSocket,
                                               const QString& strPingProgram, QString* pstrWhy)
{
    in_addr address{};
    // Text that is not a complete dotted address is answered with NoReply; nothing is sent and
    // *pstrWhy stays as it was.
    if (::inet_pton(AF_INET, strAddress.toLatin1().constData(), &address) != 1)
        return EEchoResult::NoReply;
    QString strWhySocket = QStringLiteral("ICMP echo socket not tried");
    // Only a missing value falls through to ping; a host that was silent on the socket is not
    // asked a second time.
    if (bSocket)
        if (const std::optional<bool> bReply = EchoBySocket(address, iTimeoutMs, strWhySocket))
            return *bReply ? EEchoResult::Reply : EEchoResult::NoReply;
    QProcess ping;
    // The -W option gets whole seconds, rounded up and at least 1: 1500 ms gives 2499 / 1000 = 2,
    // and 0 ms gives 1.
    ping.start(strPingProgram, {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
                                QString::number(std::max(1, (iTimeoutMs + 999) / 1000)), strAddress});
    if (!ping.waitForStarted(2000))
    {
        // Neither way can be tried: that is not a module that stays silent.
        if (pstrWhy != nullptr)
            *pstrWhy = strWhySocket + QStringLiteral("; ") + strPingProgram + QStringLiteral(": ") +
                       ping.errorString();
        return EEchoResult::Unavailable;
    }
    // Three seconds beyond the reply time leave the program room to start up and end by itself.
    if (!ping.waitForFinished(iTimeoutMs + 3000))
    {
        ping.kill();
        ping.waitForFinished(1000);
        return EEchoResult::NoReply;
    }
    return ping.exitStatus() == QProcess::NormalExit && ping.exitCode() == 0 ? EEchoResult::Reply
                                                                             : EEchoResult::NoReply;
}

QString XpicoAddress::FilterIpAddressText(const QString& strText, const QString& strLast, int iMaxLength)
{
    if (strText.size() > iMaxLength)
        return strLast;
    int iFirstBad = -1;
    int iLastBad = -1;
    for (int i = 0; i < strText.size(); ++i)
        if (!IsAllowed(strText[i]))
        {
            if (iFirstBad < 0)
                iFirstBad = i;
            iLastBad = i;
        }
    // Everything from the first to the last bad character goes, allowed ones between them
    // included: "1a2b3" becomes "13".
    if (iFirstBad >= 0)
        return strText.left(iFirstBad) + strText.mid(iLastBad + 1);
    if (strText.count(QLatin1Char('.')) > 3)
    {
        QString strFiltered = strText;
        strFiltered.remove(strFiltered.lastIndexOf(QLatin1Char('.')), 1);
        return strFiltered;
    }
    return strText;
}

bool XpicoAddress::IsValidIpAddress(const QString& strText)
{
    int nValid = 0;
    for (const QString& strPart : strText.split(QLatin1Char('.'), Qt::SkipEmptyParts))
    {
        bool bNumber = false;
        const int iValue = strPart.toInt(&bNumber);
        if (!bNumber || iValue < 0 || iValue >= 256)
            break;
        ++nValid;
    }
    return nValid >= 4;
}
