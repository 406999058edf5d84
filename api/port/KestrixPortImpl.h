// The private state of a traffic port: its layer slots, child lists,
// counter results and capabilities.
//
// Each area defines the port methods of its own children next to its
// classes and reaches the state through KestrixPort::impl(). The members'
// order is the release order, backwards: the port's Finalize destroys the
// state, which releases the members from the last declared to the first,
// each list first to last.
#pragma once

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/port/KestrixPort.h"
#include "communication/Capabilities.h"

namespace API {

class Layer2Configuration;
class Layer3Configuration;

class KestrixPortImpl {
public:
    KestrixPortImpl(KestrixPort& owner, KestrixInterface& interface) : port(&owner), interface(&interface) {}

    // Fills `capabilities` unless already built; see CapabilityListGet.
    void initializeCapabilities();

    // Layer2NotSet when the port has no layer 2.
    void requireLayer2() const {
        if (!layer2) throw PrivateExceptions::Layer2NotSet();
    }
    // Creates a child of kind T on the port and appends it to `list`.
    template <class T>
    T* add(ChildObjects<T>& list) {
        return list.Add(new T(*port));
    }
    // `add` for a layer-2.5 kind, which needs a layer 2 (nothing is sent
    // otherwise).
    template <class T>
    T* addLayer25(ChildObjects<T>& list) {
        requireLayer2();
        return add(list);
    }
    // Fills the layer-3 slot with a new T; Layer2NotSet or Layer3AlreadySet
    // leave it unchanged.
    template <class T>
    T* setLayer3() {
        requireLayer2();
        if (layer3) throw PrivateExceptions::Layer3AlreadySet();
        return SetChild(layer3, new T(*port));
    }
    // The layer 3 as a T, or null when it is of the other kind;
    // Layer3NotSet when the slot is empty.
    template <class T>
    T* getLayer3() const {
        if (!layer3) throw PrivateExceptions::Layer3NotSet();
        return dynamic_cast<T*>(layer3.Get());
    }

    KestrixPort* port;
    KestrixInterface* interface;
    ChildObject<KestrixPortResultSnapshot> snapshot;
    ChildObject<KestrixPortResultHistory> history;
    ChildObject<Layer2Configuration> layer2;
    ChildObjects<VLANTag> vlanTags;
    ChildObjects<PPPoEClient> pppoeClients;
    ChildObject<Layer3Configuration> layer3;
    ChildObjects<HTTPServer> httpServers;
    ChildObjects<HTTPClient> httpClients;
    ChildObjects<HTTPMultiClient> httpMultiClients;
    ChildObjects<HTTPMultiServer> httpMultiServers;
    ChildObjects<RTPProtocol> rtpSessions;
    ChildObjects<RTCPProtocol> rtcpSessions;
    ChildObjects<TelnetClient> telnetClients;
    ChildObjects<TCPTunnel> tunnels;
    ChildObjects<Stream> streams;
    ChildObjects<LatencyBasic> latencyBasics;
    ChildObjects<LatencyDistribution> latencyDistributions;
    ChildObjects<OutOfSequence> outOfSequences;
    ChildObjects<TriggerBasic> basicTriggers;
    ChildObjects<TriggerSizeDistribution> sizeDistributionTriggers;
    ChildObjects<CaptureRawPacket> rawCaptures;
    Orvanta::Communication::CapabilityList capabilityRecords;
    ChildObjects<Capability> capabilities;
};

}  // namespace API
