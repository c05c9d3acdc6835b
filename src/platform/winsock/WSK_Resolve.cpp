// Host and service look-up: this machine's name, IPv4 addresses of a host, ports of a service.
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/winsock/WSK_Winsock.h"
#include "platform/winsock/WSK_Internal.h"

namespace {

// The one host record gethostbyname hands out, valid until its next call (as WinSock's is).
struct HostRecord {
    std::string name;
    // In network byte order, as the resolver gave them.
    std::vector<wsk::u_long> addresses;
    // Points into addresses and ends with a null pointer, so it must be rebuilt whenever addresses
    // changes.
    std::vector<char*> addressList;
    char* aliases[1] = {nullptr};
    wsk::hostent entry{};
};

struct ServiceRecord {
    std::string name;
    std::string protocol;
    char* aliases[1] = {nullptr};
    wsk::servent entry{};
};

// One record per thread: a look-up overwrites the result of the same thread's previous one but
// leaves other threads' results alone.
thread_local HostRecord host;
thread_local ServiceRecord service;

constexpr size_t kMaxAddresses = 16;

}  // namespace

namespace wsk {

int gethostname(char* name, int length)
{
    if (!name || length <= 0) return _WSK_Fail(EFAULT);
    // The zeroed last byte is never offered to the system, so even a name that was cut short stays
    // terminated.
    char buffer[256] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return _WSK_Fail(errno);
    // The terminator needs room too: a name of 5 letters fits a length of 6 but not of 5.
    if (std::strlen(buffer) >= size_t(length)) return _WSK_Fail(EFAULT);
    std::strcpy(name, buffer);
    return 0;
}

hostent* gethostbyname(const char* name)
{
    if (!name) {
        WSASetLastError(WSAEFAULT);
        return nullptr;
    }
    addrinfo hints{};
    hints.ai_family = PF_INET;
    // Naming one socket type keeps the resolver from listing the same address once for each type.
    hints.ai_socktype = ::SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(name, nullptr, &hints, &found);
    if (status != 0) {
        WSASetLastError(status == EAI_NONAME || status == EAI_NODATA ? WSAHOST_NOT_FOUND
                        : status == EAI_AGAIN                      ? WSATRY_AGAIN
                                                                   : WSANO_RECOVERY);
        return nullptr;
    }
    host.name = name;
    host.addresses.clear();
    for (const addrinfo* a = found; a && host.addresses.size() < kMaxAddresses; a = a->ai_next) {
        const u_long address = reinterpret_cast<const ::sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
        bool seen = false;
        for (const u_long known : host.addresses) seen = seen || known == address;
        if (!seen) host.addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    // Pointers are taken only now that addresses has stopped growing; a later push_back could move
    // its storage and leave them dangling.
    host.addressList.clear();
    for (u_long& address : host.addresses) host.addressList.push_back(reinterpret_cast<char*>(&address));
    host.addressList.push_back(nullptr);
    host.entry.h_name = host.name.data();
    host.entry.h_aliases = host.aliases;
    host.entry.h_addrtype = short(AF_INET);
    host.entry.h_length = short(sizeof(u_long));
    host.entry.h_addr_list = host.addressList.data();
    return &host.entry;
}

servent* getservbyname(const char* name, const char* protocol)
{
    if (!name) {
        WSASetLastError(WSAEFAULT);
        return nullptr;
    }
    ::servent result{};
    ::servent* found = nullptr;
    // The strings of the result lie in this local buffer, so they are copied into the thread's
    // record before returning.
    char buffer[1024];
    // An empty protocol is treated like NULL, which matches a service under any protocol.
    const char* proto = protocol && *protocol ? protocol : nullptr;
    // An unknown service can come back as status 0 with no entry, so both are tested.
    if (::getservbyname_r(name, proto, &result, buffer, sizeof buffer, &found) != 0 || !found) {
        WSASetLastError(WSANO_DATA);
        return nullptr;
    }
    service.name = found->s_name ? found->s_name : name;
    service.protocol = found->s_proto ? found->s_proto : "";
    service.entry.s_name = service.name.data();
    service.entry.s_aliases = service.aliases;
    // The port stays in network byte order; one that does not fit a signed short keeps its 16 bits
    // and merely reads as negative.
    service.entry.s_port = short(found->s_port);
    service.entry.s_proto = service.protocol.data();
    return &service.entry;
}

}  // namespace wsk
