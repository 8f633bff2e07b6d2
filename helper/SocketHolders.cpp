/*
 * Finds which processes hold the other end of a local socket. peerInode() asks the kernel over
 * netlink for the inode of the peer socket, and of() then searches the descriptor tables under the
 * proc root for that inode. Both return none when the question could not be answered, which is
 * different from an empty list of holders.
 */
#include "helper/SocketHolders.h"

#include "shared/core/OwnedFd.h"
#include "system/ProcDirectory.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace sorvik {
namespace {

// Sent to the kernel as one block: the netlink header followed directly by the request.
struct PeerQuery
{
    nlmsghdr header;
    unix_diag_req request;
};

// The UNIX_DIAG_PEER attribute of the kernel's answer about socket `inode`.
std::optional<ino_t> peerAttribute(const char *data, std::size_t length, ino_t inode)
{
    const auto *header = reinterpret_cast<const nlmsghdr *>(data);
    // The kernel may answer with an error message instead, which has another type. The length test
    // also keeps the subtraction below from wrapping.
    if (!NLMSG_OK(header, length) || header->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
        header->nlmsg_len < NLMSG_LENGTH(sizeof(unix_diag_msg)))
        return std::nullopt;
    const auto *message = static_cast<const unix_diag_msg *>(NLMSG_DATA(header));
    if (message->udiag_ino != inode)
        return std::nullopt;
    auto *attribute = reinterpret_cast<const rtattr *>(message + 1);
    // What follows the fixed part is attributes: a message of 40 bytes with a 16-byte header and a
    // 16-byte unix_diag_msg leaves 8, room for one attribute with a 4-byte inode.
    unsigned int left = header->nlmsg_len - NLMSG_LENGTH(sizeof *message);
    for (; RTA_OK(attribute, left); attribute = RTA_NEXT(attribute, left)) {
        if (attribute->rta_type == UNIX_DIAG_PEER && RTA_PAYLOAD(attribute) >= sizeof(std::uint32_t)) {
            std::uint32_t peer = 0;
            std::memcpy(&peer, RTA_DATA(attribute), sizeof peer);
            return peer == 0 ? std::nullopt : std::optional<ino_t>(peer);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<ino_t> SocketHolders::peerInode(int fd)
{
    struct stat ours = {};
    if (::fstat(fd, &ours) != 0 || !S_ISSOCK(ours.st_mode))
        return std::nullopt;
    const OwnedFd diag(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!diag.isValid())
        return std::nullopt;
    PeerQuery query = {};
    query.header.nlmsg_len = sizeof query;
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST;
    query.request.sdiag_family = AF_UNIX;
    // All state bits are set, so the socket is found whatever state it is in.
    query.request.udiag_states = ~0u;
    query.request.udiag_ino = static_cast<std::uint32_t>(ours.st_ino);
    query.request.udiag_show = UDIAG_SHOW_PEER;
    // The kernel can check a cookie besides the inode; these values tell it to go by the inode
    // alone.
    query.request.udiag_cookie[0] = INET_DIAG_NOCOOKIE;
    query.request.udiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel = {};
    // The port id stays 0, which addresses the kernel.
    kernel.nl_family = AF_NETLINK;
    if (::sendto(diag.get(), &query, sizeof query, 0, reinterpret_cast<const sockaddr *>(&kernel), sizeof kernel) !=
        static_cast<ssize_t>(sizeof query))
        return std::nullopt;
    alignas(nlmsghdr) std::array<char, 8192> answer;
    ssize_t received;
    do
        received = ::recv(diag.get(), answer.data(), answer.size(), 0);
    while (received < 0 && errno == EINTR);
    if (received <= 0)
        return std::nullopt;
    // The full inode goes along to be compared with the 32-bit one in the answer, so a number cut
    // short in the request cannot match.
    return peerAttribute(answer.data(), static_cast<std::size_t>(received), ours.st_ino);
}

std::optional<std::vector<pid_t>> SocketHolders::of(ino_t socketInode, const std::filesystem::path &procRoot)
{
    const ProcDirectory proc(procRoot);
    const auto pids = proc.pids();
    if (!pids)
        return std::nullopt;
    // The link of a socket in /proc/<pid>/fd reads like "socket:[12345]".
    const std::string target = "socket:[" + std::to_string(socketInode) + "]";
    std::vector<pid_t> holders;
    for (const pid_t pid : *pids) {
        const std::string table = std::to_string(pid) + "/fd";
        std::error_code error;
        // The error code form does not throw when a process ends during the search; its table then
        // simply yields no more entries.
        for (std::filesystem::directory_iterator it(procRoot / table, error), end; !error && it != end;
             it.increment(error)) {
            if (proc.readLink(table + "/" + it->path().filename().string()) == target) {
                // One match is enough, so a process with several descriptors for the socket is
                // listed once.
                holders.push_back(pid);
                break;
            }
        }
    }
    return holders;
}

} // namespace sorvik
