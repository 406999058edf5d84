// The error table of one server connection: turns an RPC error (a message
// and a list of server-side type names, most general first) into the
// client exception of the most specific name the table knows, stamped with
// the connection's host.
//
// One table per connection. UnreachableError is what the connection reports
// for the RPC client's own "ConnectionError" (KestrixServerUnreachable for a
// traffic server, RallexUnreachable for a rendezvous server); every other
// entry is the same for both kinds.
//
//   auto table = std::make_shared<ErrorTable<KestrixServerUnreachable>>(host);
//   table->Fill();
//   ErrorTable<KestrixServerUnreachable>::Install(table, client);
//
// Threads: Fill and Register only before the table is shared (Install);
// afterwards Translate is read-only and may run on any thread, including
// the client's I/O thread, which maps the error of a request that finds
// the connection closed.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/core/Exception.h"
#include "communication/Exceptions.h"
#include "rpc/Client.h"
#include "rpc/Exception.h"
#include "rpc/Logger.h"

namespace API {

template <class UnreachableError>
class ErrorTable {
public:
    // Never returns normally: throws the client exception.
    using Handler = std::function<void(const Orvanta::RPC::Exception&)>;

    // Appended to the missing command's name for "UnknownCommand".
    static constexpr const char* kUpdateServerHint = ". Please update your server.";

    explicit ErrorTable(std::string host) : host_(std::move(host)) {}

    // Registers the 52 server-side error types, then "ConnectionError" and
    // "UnknownCommand": 54 entries.
    void Fill();

    // One entry: under the last type name of a default-built ServerError, a
    // handler that throws ClientError built from the error's message.
    // Replaces an entry stored under that name.
    template <class ServerError, class ClientError>
    void Register() {
        const ServerError probe;
        const std::string host = host_;
        entries_[probe.getTypeNames().back()] = [host](const Orvanta::RPC::Exception& error) {
            ClientError exception(error.getMessage());
            exception.setServer(host);
            throw exception;
        };
    }
    void Register(const std::string& name, Handler handler) { entries_[name] = std::move(handler); }

    // Throws the translation of the most specific known name; TechnicalError
    // "<last name> (<message>)", after one WARNING line, when no name is
    // known. Returns only if a registered handler returns.
    void Translate(const Orvanta::RPC::Exception& error) const {
        const std::vector<std::string>& names = error.getTypeNames();
        for (auto name = names.rbegin(); name != names.rend(); ++name) {
            auto entry = entries_.find(*name);
            if (entry != entries_.end()) {
                entry->second(error);
                return;
            }
        }
        // An empty list has no name of its own: what() stands in ("Exception").
        const std::string last = names.empty() ? std::string(error.what()) : names.back();
        ORVANTA_LOG(WARNING) << "No exception dispatcher for name=" << last << " value=" << error.getMessage();
        TechnicalError fallback(last + " (" + error.getMessage() + ")");
        fallback.setServer(host_);
        throw fallback;
    }

    // Makes `table` the client's exception mapper: an RPC error in flight is
    // translated, any other exception passes unchanged. The mapper shares
    // the table, so the table lives as long as the client may call it.
    static void Install(std::shared_ptr<const ErrorTable> table, Orvanta::RPC::Client& client) {
        client.setExceptionMapper([table]() {
            try {
                throw;
            } catch (const Orvanta::RPC::Exception& error) {
                table->Translate(error);
            }
        });
    }

    bool Contains(const std::string& name) const { return entries_.count(name) != 0; }
    std::size_t size() const { return entries_.size(); }
    // The names, in byte-wise order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : entries_) names.push_back(entry.first);
        return names;
    }
    const std::string& HostGet() const { return host_; }

private:
    std::string host_;
    std::map<std::string, Handler> entries_;
};

template <class UnreachableError>
void ErrorTable<UnreachableError>::Fill() {
    namespace C = ::Orvanta::Communication;
    namespace P = ::API::PrivateExceptions;
    Register<C::TechnicalError, TechnicalError>();
    Register<C::DomainError, DomainError>();
    Register<C::ConfigError, ConfigError>();
    Register<C::InitializationError, InitializationError>();
    Register<C::InProgressError, InProgressError>();
    Register<C::AddressResolutionFailed, AddressResolutionFailed>();
    Register<C::DHCPFailed, DHCPFailed>();
    Register<C::RouterRequired, RouterRequired>();
    Register<C::RouterSolicitationFailed, RouterSolicitationFailed>();
    Register<C::TCPAlreadyConnected, TCPAlreadyConnected>();
    Register<C::TCPConnectionRefused, TCPConnectionRefused>();
    Register<C::TCPConnectionTimeout, TCPConnectionTimeout>();
    Register<C::TCPConnectionResetByPeer, TCPConnectionResetByPeer>();
    Register<C::TCPConnectionAborted, TCPConnectionAborted>();
    Register<C::PortNumberAlreadyUsed, PortNumberAlreadyUsed>();
    Register<C::BadIPAddress, P::BadIPAddress>();
    Register<C::BadIPv4Address, P::BadIPv4Address>();
    Register<C::BadIPv6Address, P::BadIPv6Address>();
    Register<C::BadMACAddress, P::BadMACAddress>();
    Register<C::IncompleteConfig, P::IncompleteConfig>();
    Register<C::InvalidConfig, P::InvalidConfig>();
    Register<C::UnsupportedConfig, P::UnsupportedConfig>();
    Register<C::NotAllowed, P::NotAllowed>();
    Register<C::ProtocolInUse, P::ProtocolInUse>();
    Register<C::SessionAlreadyExists, P::SessionAlreadyExists>();
    Register<C::ConfigAttemptedDuringRun, P::ConfigAttemptedDuringRun>();
    Register<C::HTTPRestartNotAllowed, P::HTTPRestartNotAllowed>();
    Register<C::DuplicateAddressDetected, P::DuplicateAddressDetected>();
    Register<C::SessionUnavailable, P::SessionUnavailable>();
    Register<C::InvalidWindowScaleFactor, P::InvalidWindowScaleFactor>();
    Register<C::InvalidRequestSize, P::InvalidRequestSize>();
    Register<C::InvalidRequestURI, P::InvalidRequestURI>();
    Register<C::InvalidPortNumber, P::InvalidPortNumber>();
    Register<C::InvalidCongestionAvoider, P::InvalidCongestionAvoider>();
    Register<C::InvalidRangeBoundaries, P::InvalidRangeBoundaries>();
    Register<C::BadFilter, P::BadFilter>();
    Register<C::UnsupportedRxCounter, P::UnsupportedRxCounter>();
    Register<C::FrameSizeExceedsMDL, P::FrameSizeExceedsMDL>();
    Register<C::FrameTooSmall, P::FrameTooSmall>();
    Register<C::BadFrameLength, P::BadFrameLength>();
    Register<C::InvalidDestination, P::InvalidDestination>();
    Register<C::MaxVLANCountExceeded, P::MaxVLANCountExceeded>();
    Register<C::PPPoEDiscoveryTimeout, P::PPPoEDiscoveryTimeout>();
    Register<C::PPPoEServiceNameError, P::PPPoEServiceNameError>();
    Register<C::UnknownMobileDevice, P::UnknownMobileDevice>();
    Register<C::OnlyOneFrameAllowed, P::OnlyOneFrameAllowed>();
    Register<C::DeviceAlreadyLocked, P::DeviceAlreadyLocked>();
    Register<C::DeviceNotLocked, P::DeviceNotLocked>();
    Register<C::DeviceUnavailable, P::DeviceUnavailable>();
    Register<C::MaxNumberOfDevicesLocked, P::MaxNumberOfDevicesLocked>();
    Register<C::UnsupportedOSError, P::UnsupportedOSError>();
    Register<C::SystemError, P::SystemError>();

    // The RPC client's own errors.
    const Orvanta::RPC::Client::ConnectionError connectionError("", 0);
    const std::string host = host_;
    Register(connectionError.getTypeNames().back(), [host](const Orvanta::RPC::Exception& error) {
        UnreachableError exception(error.getMessage());
        exception.setServer(host);
        throw exception;
    });
    const Orvanta::RPC::UnknownCommand unknownCommand("");
    Register(unknownCommand.getTypeNames().back(), [host](const Orvanta::RPC::Exception& error) {
        UnsupportedFeature exception(error.getMessage() + kUpdateServerHint);
        exception.setServer(host);
        throw exception;
    });
}

extern template class ErrorTable<KestrixServerUnreachable>;
extern template class ErrorTable<RallexUnreachable>;

}  // namespace API
