#include "api/schedule/ScheduleGroup.h"

#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "api/core/EnumText.h"
#include "api/core/Exception.h"
#include "api/http/HTTPClient.h"
#include "api/schedule/GroupSchedulableObject.h"
#include "api/schedule/Schedule.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixServer.h"
#include "communication/ScheduleCommands.h"

namespace API {

namespace Commands = Orvanta::Communication::ScheduleGroup;

namespace {

const char* const kScheduleGroupStatus[] = {"configure", "prepared", "started", "stopped", "error"};

// Members of one class, ordered by identity and held through weak handles:
// a member that has been destroyed counts as absent and its entry is
// dropped the next time the set is walked or its address is met again.
template <class T>
class MemberSet {
public:
    void Insert(T& member) {
        const GroupSchedulableObject* key = &member;
        auto found = members_.find(key);
        if (found != members_.end() && found->second.handle.get()) return;
        if (found != members_.end()) members_.erase(found);
        members_.emplace(key, Entry{proxy::Proxy<GroupSchedulableObject>(&member), &member});
    }

    // True when `member` was in the set.
    bool Erase(T& member) {
        auto found = members_.find(&member);
        if (found == members_.end()) return false;
        const bool alive = found->second.handle.get() != nullptr;
        members_.erase(found);
        return alive;
    }

    // Calls `visit` with each live member in identity order.
    template <class Visit>
    void ForEach(Visit visit) {
        for (auto it = members_.begin(); it != members_.end();) {
            if (!it->second.handle.get()) {
                it = members_.erase(it);
                continue;
            }
            visit(*it->second.object);
            ++it;
        }
    }

    // Live members, without dropping anything (for const readers).
    template <class Visit>
    void ForEachLive(Visit visit) const {
        for (const auto& entry : members_) {
            if (entry.second.handle.get()) visit(*entry.second.object);
        }
    }

    // Clears the group reference of every live member, then empties the set.
    void Release() {
        ForEach([](T& member) { member.UnsetScheduleGroup(); });
        members_.clear();
    }

private:
    struct Entry {
        proxy::Proxy<GroupSchedulableObject> handle;
        T* object;
    };
    std::map<const GroupSchedulableObject*, Entry> members_;
};

// One server's share of a group operation: its members' ids, streams
// first, then HTTP clients, then schedules.
using ServerShares = std::vector<std::pair<KestrixServer*, std::vector<Orvanta::RPC::RemoteId>>>;

void AddShare(ServerShares& shares, KestrixServer* server, const Orvanta::RPC::RemoteId& id) {
    for (auto& share : shares) {
        if (share.first == server) {
            share.second.push_back(id);
            return;
        }
    }
    shares.emplace_back(server, std::vector<Orvanta::RPC::RemoteId>{id});
}

}  // namespace

class ScheduleGroup::Impl {
public:
    // Servers in the order their first member was met.
    ServerShares Shares() {
        ServerShares shares;
        // Streams join here, before the HTTP clients.
        httpClients.ForEach([&](HTTPClient& client) { AddShare(shares, client.ServerGet(), client.getRemoteId()); });
        schedules.ForEach([&](Schedule& schedule) {
            KestrixServer* server = schedule.ServerGet();
            if (!server) throw std::runtime_error("There is no server");
            AddShare(shares, server, schedule.getRemoteId());
        });
        return shares;
    }

    template <class Command>
    void Send(ScheduleGroupStatus next) {
        for (auto& share : Shares()) share.first->getClient().do_send<Command>(std::make_tuple(share.second));
        status = next;
    }

    void Release() {
        schedules.Release();
        httpClients.Release();
    }

    MemberSet<Schedule> schedules;
    MemberSet<HTTPClient> httpClients;
    ScheduleGroupStatus status = ScheduleGroupStatus::Configuration;
};

std::string ConvertScheduleGroupStatusToString(ScheduleGroupStatus status) {
    return EnumText::Of(kScheduleGroupStatus, status);
}

ScheduleGroup::ScheduleGroup(Kestrix& root) : AbstractObject(root, "ScheduleGroup"), impl_(new Impl) {}

ScheduleGroup::~ScheduleGroup() {
    if (impl_) impl_->Release();
    delete impl_;
}

ScheduleGroup::Impl& ScheduleGroup::impl() const {
    if (!impl_) throw std::logic_error("ScheduleGroup: used after Finalize");
    return *impl_;
}

bool ScheduleGroup::Initialize() {
    RegisterAttribute("Number of members", &ScheduleGroup::MembersLengthGet);
    RegisterAttribute("Status", [this] { return ConvertScheduleGroupStatusToString(StatusGet()); });
    return AbstractObject::Initialize();
}

bool ScheduleGroup::Finalize() {
    Impl* state = impl_;
    impl_ = nullptr;
    state->Release();
    delete state;
    return AbstractObject::Finalize();
}

namespace {

template <class T>
void AddMember(ScheduleGroup::Impl& state, MemberSet<T>& set, T& member) {
    if (state.status == ScheduleGroupStatus::Started) throw PrivateExceptions::ScheduleNotPrepared();
    set.Insert(member);
    state.status = ScheduleGroupStatus::Configuration;
}

template <class T>
void RemoveMember(MemberSet<T>& set, T& member) {
    if (set.Erase(member)) member.UnsetScheduleGroup();
}

}  // namespace

void ScheduleGroup::MembersAdd(Schedule& schedule) { AddMember(impl(), impl().schedules, schedule); }

void ScheduleGroup::MembersAdd(HTTPClient& client) { AddMember(impl(), impl().httpClients, client); }

void ScheduleGroup::MembersRemove(Schedule& schedule) { RemoveMember(impl().schedules, schedule); }

void ScheduleGroup::MembersRemove(HTTPClient& client) { RemoveMember(impl().httpClients, client); }

void ScheduleGroup::MembersRemove(GroupSchedulableObject& object) {
    if (auto* client = dynamic_cast<HTTPClient*>(&object)) return MembersRemove(*client);
    if (auto* schedule = dynamic_cast<Schedule*>(&object)) return MembersRemove(*schedule);
}

void ScheduleGroup::MembersClear() { impl().Release(); }

std::vector<AbstractObject*> ScheduleGroup::MembersGet() const {
    std::vector<AbstractObject*> members;
    impl().httpClients.ForEachLive([&](HTTPClient& client) { members.push_back(&client); });
    return members;
}

int64_t ScheduleGroup::MembersLengthGet() const { return static_cast<int64_t>(MembersGet().size()); }

ScheduleGroupStatus ScheduleGroup::StatusGet() const { return impl().status; }

void ScheduleGroup::Prepare() { impl().Send<Commands::Prepare>(ScheduleGroupStatus::Prepared); }

void ScheduleGroup::Start() {
    Impl& state = impl();
    if (state.status != ScheduleGroupStatus::Prepared) throw PrivateExceptions::ScheduleNotPrepared();
    state.Send<Commands::Start>(ScheduleGroupStatus::Started);
}

void ScheduleGroup::Stop() {
    Impl& state = impl();
    if (state.status != ScheduleGroupStatus::Started) throw PrivateExceptions::ScheduleNotPrepared();
    state.Send<Commands::Stop>(ScheduleGroupStatus::Stopped);
}

}  // namespace API
