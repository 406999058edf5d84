/*
 * Base for a connection's service facts. The five identity getters go through Cached, which calls
 * the subclass's matching Impl once through a member pointer and keeps its text. ResolveHostname
 * turns a host name into a dotted IPv4 string and falls back to the host itself. The five
 * attributes are registered only after the base initialisation succeeds.
 */
#include "api/server/ServiceInfo.h"

#include <netdb.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "communication/IPv4Address.h"

namespace API {

ServiceInfo::ServiceInfo(AbstractObject& parent, const std::string& name) : AbstractObject(parent, name) {}

bool ServiceInfo::Initialize() {
    const bool initialized = AbstractObject::Initialize();
    if (initialized) {
        RegisterAttribute("Type", &ServiceInfo::TypeGet);
        RegisterAttribute("Series", &ServiceInfo::SeriesGet);
        RegisterAttribute("Version", &ServiceInfo::VersionGet);
        RegisterAttribute("MachineID", &ServiceInfo::MachineIDGet);
        RegisterAttribute("ServiceID", &ServiceInfo::ServiceIDGet);
    }
    return initialized;
}

bool ServiceInfo::Finalize() { return AbstractObject::Finalize(); }

// The present flag, not an empty text, marks a cached fact, so an empty reply is kept too; if
// fetch throws, nothing is stored and the next call asks again.
std::string ServiceInfo::Cached(Cache& cache, Fetch fetch) const {
    if (!cache.present) {
        // Calling through the member pointer dispatches virtually, so the subclass's Impl runs.
        std::string text = (this->*fetch)();
        cache.text = std::move(text);
        cache.present = true;
    }
    return cache.text;
}

std::string ServiceInfo::TypeGet() const { return Cached(type_, &ServiceInfo::TypeGetImpl); }

std::string ServiceInfo::SeriesGet() const { return Cached(series_, &ServiceInfo::SeriesGetImpl); }

std::string ServiceInfo::VersionGet() const { return Cached(version_, &ServiceInfo::VersionGetImpl); }

std::string ServiceInfo::MachineIDGet() const { return Cached(machineId_, &ServiceInfo::MachineIDGetImpl); }

std::string ServiceInfo::ServiceIDGet() const { return Cached(serviceId_, &ServiceInfo::ServiceIDGetImpl); }

std::string ServiceInfo::ResolveHostname(const std::string& host) const {
    try {
        hostent entry;
        hostent* result = nullptr;
        int error = 0;
        // Starts at 1024 bytes; each ERANGE doubles it (2048, 4096, … up to 1048576), and a
        // further ERANGE at that size ends the loop with rc still ERANGE, so the host is returned
        // as given.
        std::vector<char> buffer(1024);
        int rc;
        // The reentrant form of gethostbyname; grows its buffer as asked.
        while ((rc = gethostbyname_r(host.c_str(), &entry, buffer.data(), buffer.size(), &result, &error)) == ERANGE &&
               buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
        }
        if (rc != 0 || !result || result->h_addrtype != AF_INET || result->h_length != 4 || !result->h_addr_list ||
            !result->h_addr_list[0]) {
            return host;
        }
        Orvanta::IPv4Address address;
        std::array<unsigned char, 4> bytes;
        std::memcpy(bytes.data(), result->h_addr_list[0], 4);
        const std::string dotted = std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
                                   std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
        if (!address.assign(dotted)) return host;
        return address.toString();
    } catch (const std::exception&) {
        return host;
    }
}

}  // namespace API
