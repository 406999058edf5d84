/*
 * Implements a VLAN tag on a port's layer-2.5 stack. The constructor adds a tag on the server,
 * then picks one of two command sets. When the server implements "VLAN.GetCount", indexed commands
 * address this tag by its position; otherwise plain commands address the port's single tag. ID,
 * priority and drop-eligible go through per-setting caches in the tag's state, while the protocol
 * id bypasses them. The port's Layer25Vlan methods create, list and remove tags through the
 * vlanTags list in its state.
 */
#include "api/port/VLANTag.h"

#include <iomanip>
#include <sstream>
#include <tuple>

#include "api/core/CachedSetting.h"
#include "api/port/KestrixPortImpl.h"
#include "communication/Exceptions.h"
#include "communication/PortCommands.h"

namespace API {

namespace Detail {

namespace VLAN = Orvanta::Communication::VLAN;

// Both variants send through the port's client and address the port's remote id; a tag has no
// remote id of its own.
class RemoteVLANTag {
public:
    explicit RemoteVLANTag(KestrixPort* port) : port_(port) {}
    virtual ~RemoteVLANTag() = default;
    virtual int getProtocolId() = 0;
    virtual void setProtocolId(int protocolId) = 0;
    virtual int getId() = 0;
    virtual void setId(int id) = 0;
    virtual int getPriority() = 0;
    virtual void setPriority(int priority) = 0;
    virtual bool getDropEligible() = 0;
    virtual void setDropEligible(bool enable) = 0;

protected:
    const Orvanta::RPC::RemoteId& id() const { return port_->getRemoteId(); }
    template <class Cmd>
    typename Cmd::result_type send(const typename Cmd::argument_type& args) {
        return port_->getClient().do_send<Cmd>(args);
    }

private:
    KestrixPort* port_;
};

// Commands addressed by the tag's position in the port's stack.
class RemoteVLANTag_WithStacking : public RemoteVLANTag {
public:
    RemoteVLANTag_WithStacking(KestrixPort* port, int index) : RemoteVLANTag(port), index_(index) {}

    int getProtocolId() override {
        const int value = send<VLAN::GetProtocolIdByIndex>(std::make_tuple(id(), index_));
        // A negative reply is not returned as a protocol id; it is thrown as InvalidConfig
        // carrying that value.
        if (value < 0) throw Orvanta::Communication::InvalidConfig(value);
        return value;
    }
    void setProtocolId(int value) override { send<VLAN::SetProtocolIdByIndex>(std::make_tuple(id(), index_, value)); }
    int getId() override { return send<VLAN::GetIdByIndex>(std::make_tuple(id(), index_)); }
    void setId(int value) override { send<VLAN::SetIdByIndex>(std::make_tuple(id(), index_, value)); }
    int getPriority() override { return send<VLAN::GetPriorityByIndex>(std::make_tuple(id(), index_)); }
    void setPriority(int value) override { send<VLAN::SetPriorityByIndex>(std::make_tuple(id(), index_, value)); }
    bool getDropEligible() override { return send<VLAN::GetDropEligibleByIndex>(std::make_tuple(id(), index_)); }
    void setDropEligible(bool value) override {
        send<VLAN::SetDropEligibleByIndex>(std::make_tuple(id(), index_, value));
    }

private:
    int index_;
};

// The port's single tag; the protocol id lives on the client only.
class RemoteVLANTag_WithoutStacking : public RemoteVLANTag {
public:
    explicit RemoteVLANTag_WithoutStacking(KestrixPort* port) : RemoteVLANTag(port) {}

    // Nothing is sent. The value lives only in this object and starts at 0x8100 for every new tag.
    int getProtocolId() override { return protocolId_; }
    void setProtocolId(int value) override { protocolId_ = value; }
    int getId() override { return send<VLAN::GetId>(std::make_tuple(id())); }
    void setId(int value) override { send<VLAN::SetId>(std::make_tuple(id(), value)); }
    int getPriority() override { return send<VLAN::GetPriority>(std::make_tuple(id())); }
    void setPriority(int value) override { send<VLAN::SetPriority>(std::make_tuple(id(), value)); }
    bool getDropEligible() override { return send<VLAN::GetDropEligible>(std::make_tuple(id())); }
    void setDropEligible(bool value) override { send<VLAN::SetDropEligible>(std::make_tuple(id(), value)); }

private:
    int protocolId_ = 0x8100;
};

}  // namespace Detail

struct VLANTag::Impl {
    KestrixPort& port;
    std::unique_ptr<Detail::RemoteVLANTag> remote;
    CachedSetting<int> id;
    CachedSetting<int> priority;
    CachedSetting<bool> dropEligible;

    // A cached setting: asked of the server once, sent on change.
    template <class T>
    T get(CachedSetting<T> Impl::*setting, T (Detail::RemoteVLANTag::*read)()) {
        // The member pointers pick both the cache and the remote call, so one body serves all
        // three settings. The remote read runs only when the cache asks for it.
        return (this->*setting).get([&] { return ((*remote).*read)(); });
    }
    template <class T>
    void set(CachedSetting<T> Impl::*setting, void (Detail::RemoteVLANTag::*write)(T), T value) {
        (this->*setting).set(value, [&](T v) { ((*remote).*write)(v); });
    }
};

// The tag is added before the count is asked, so the count includes it and count - 1 is its index.
// A third tag on a port reads a count of 3 and uses index 2.
VLANTag::VLANTag(KestrixPort& port)
    : Layer25Configuration(port, "VLANTag"), impl_(new Impl{port, nullptr, {}, {}, {}}) {
    const Orvanta::RPC::Client& client = port.getClient();
    client.do_send<Orvanta::Communication::VLAN::AddVLANTag>(std::make_tuple(port.getRemoteId()));
    // The variant depends only on the server's command table and is chosen once, here.
    if (client.hasCommandImpl("VLAN.GetCount")) {
        const int count = client.do_send<Orvanta::Communication::VLAN::GetCount>(std::make_tuple(port.getRemoteId()));
        impl_->remote.reset(new Detail::RemoteVLANTag_WithStacking(&port, count - 1));
    } else {
        impl_->remote.reset(new Detail::RemoteVLANTag_WithoutStacking(&port));
    }
}

VLANTag::~VLANTag() = default;

bool VLANTag::Initialize() {
    RegisterAttribute("ID", &VLANTag::IDGet);
    // Printed as at least four lowercase hex digits, so 0x88a8 shows as "0x88a8" and 0x8100 as
    // "0x8100". In stacking mode each read of this attribute asks the server.
    RegisterAttribute("TPID", [this] {
        std::ostringstream os;
        os << "0x" << std::hex << std::setw(4) << std::setfill('0')
           << static_cast<unsigned int>(ProtocolIDGet());
        return os.str();
    });
    RegisterAttribute("Priority", &VLANTag::PriorityGet);
    RegisterAttribute("DropEligible", [this] { return DropEligibleGet() ? "1" : "0"; });
    return Layer25Configuration::Initialize();
}

bool VLANTag::Finalize() {
    impl_.Release();
    return Layer25Configuration::Finalize();
}

int VLANTag::IDGet() const { return impl().get(&Impl::id, &Detail::RemoteVLANTag::getId); }

void VLANTag::IDSet(int id) { impl().set(&Impl::id, &Detail::RemoteVLANTag::setId, id); }

int VLANTag::PriorityGet() const { return impl().get(&Impl::priority, &Detail::RemoteVLANTag::getPriority); }

void VLANTag::PrioritySet(int priority) {
    impl().set(&Impl::priority, &Detail::RemoteVLANTag::setPriority, priority);
}

bool VLANTag::DropEligibleGet() const {
    return impl().get(&Impl::dropEligible, &Detail::RemoteVLANTag::getDropEligible);
}

void VLANTag::DropEligibleSet(bool enable) {
    impl().set(&Impl::dropEligible, &Detail::RemoteVLANTag::setDropEligible, enable);
}

// The protocol id is not cached. With stacking every call is a server round trip; without stacking
// the local value is returned.
int VLANTag::ProtocolIDGet() const { return impl().remote->getProtocolId(); }

void VLANTag::ProtocolIDSet(int protocolId) { impl().remote->setProtocolId(protocolId); }

// addLayer25 throws Layer2NotSet before the tag's constructor runs, so without a layer 2 no
// AddVLANTag is sent.
VLANTag* KestrixPort::Layer25VlanAdd() { return impl().addLayer25(impl().vlanTags); }
std::vector<VLANTag*> KestrixPort::Layer25VlanGet() { return impl().vlanTags.Objects(); }
void KestrixPort::Layer25VlanRemove(VLANTag& tag) { impl().vlanTags.Remove(&tag); }

}  // namespace API
