// One VLAN tag in a port's layer-2.5 stack.
//
// Created by KestrixPort::Layer25VlanAdd and owned by the port's VLAN list.
// The tag has no remote id: on servers with stacking its commands carry the
// port's id and the tag's position (fixed when it is added), else only the
// port's id. Getters and setters wait on the network unless answered from
// the cache; values are cached only once the server accepted or reported
// them. Removing a tag sends nothing: it stays on the server.
#pragma once

#include "api/core/PrivateImpl.h"
#include "api/core/Proxy.h"
#include "api/port/Layer25Configuration.h"

namespace API {

class VLANTag : public Layer25Configuration, public proxy::Proxiable<VLANTag> {
public:
    // Sends "VLAN.AddVLANTag", then "VLAN.GetCount" when the server lists it.
    explicit VLANTag(KestrixPort& port);
    ~VLANTag() override;

    // Registers "ID", "TPID", "Priority" and "DropEligible".
    bool Initialize() override;
    bool Finalize() override;

    int IDGet() const;
    void IDSet(int id);
    int PriorityGet() const;
    void PrioritySet(int priority);
    bool DropEligibleGet() const;
    void DropEligibleSet(bool enable);
    // Never cached; without stacking kept on the client only (0x8100 at first).
    int ProtocolIDGet() const;
    void ProtocolIDSet(int protocolId);

private:
    struct Impl;
    Impl& impl() const { return impl_.Get(); }
    PrivateImpl<VLANTag, Impl> impl_;
};

}  // namespace API
