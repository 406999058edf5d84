/*
 * Implements schedule groups. Each member kind has its own MemberSet, indexed by MemberKind and
 * holding members through weak handles. Prepare, Start and Stop gather live members' ids into
 * per-server shares and send one command per server, moving the status from Configuration to
 * Prepared, then to Started and to Stopped. Adding a member is refused while Started and otherwise
 * resets the status to Configuration, so a new Prepare is needed. MembersGet orders kinds by their
 * kListedAt rank.
 */
#include "api/schedule/ScheduleGroup.h"

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "api/core/EnumText.h"
#include "api/core/Exception.h"
#include "api/schedule/GroupSchedulableObject.h"
#include "api/server/Kestrix.h"
#include "api/server/KestrixServer.h"
#include "communication/ScheduleCommands.h"

namespace API {

namespace ScheduleGroupCommands = Orvanta::Communication::ScheduleGroup;

namespace {

// Texts for ConvertScheduleGroupStatusToString, looked up by status through EnumText::Of.
const char* const kScheduleGroupStatus[] = {"configure", "prepared", "started", "stopped", "error"};

// Members of one kind, ordered by identity and held through weak handles:
// a member that has been destroyed counts as absent and its entry is
// dropped the next time the set is walked or its address is met again.
class MemberSet {
public:
    void Insert(GroupSchedulableObject& member, const ScheduleGroup::MemberAccess& access) {
        auto found = members_.find(&member);
        // A member already present and alive is left as is, and its access is not replaced; a dead
        // entry at the same address is erased and replaced.
        if (found != members_.end() && found->second.handle.get()) return;
        if (found != members_.end()) members_.erase(found);
        members_.emplace(&member, Entry{proxy::Proxy<GroupSchedulableObject>(&member), &access});
    }

    // True when `member` was in the set.
    bool Erase(GroupSchedulableObject& member) {
        // A dead entry at this address is removed too but reports false, so callers do not touch a
        // destroyed object.
        auto found = members_.find(&member);
        if (found == members_.end()) return false;
        const bool alive = found->second.handle.get() != nullptr;
        members_.erase(found);
        return alive;
    }

    // Calls `visit` with each live member and its access, in identity order.
    template <class Visit>
    void ForEach(Visit visit) {
        for (auto it = members_.begin(); it != members_.end();) {
            GroupSchedulableObject* member = it->second.handle.get();
            if (!member) {
                // erase returns the next position, so dead entries are dropped while walking
                // without invalidating the loop.
                it = members_.erase(it);
                continue;
            }
            visit(*member, *it->second.access);
            ++it;
        }
    }

    // Live members, without dropping anything (for const readers).
    template <class Visit>
    void ForEachLive(Visit visit) const {
        for (const auto& entry : members_) {
            if (GroupSchedulableObject* member = entry.second.handle.get()) visit(*member, *entry.second.access);
        }
    }

    // Clears the group reference of every live member, then empties the set.
    void Release() {
        // ForEach skips destroyed members, so only live ones are told to forget the group.
        ForEach([](GroupSchedulableObject& member, const ScheduleGroup::MemberAccess&) { member.UnsetScheduleGroup(); });
        members_.clear();
    }

private:
    // access is held by address, so each MemberAccess passed to Insert must outlive the member's
    // entry.
    struct Entry {
        proxy::Proxy<GroupSchedulableObject> handle;
        const ScheduleGroup::MemberAccess* access;
    };
    // Keyed by address, so walks run in address order, not insertion order.
    std::map<const GroupSchedulableObject*, Entry> members_;
};

// One server's share of a group operation: its members' ids, kind by kind
// in list order.
using ServerShares = std::vector<std::pair<KestrixServer*, std::vector<Orvanta::RPC::RemoteId>>>;

// A linear search keeps servers in first-seen order: members on servers A, B, A give [(A, [id1,
// id3]), (B, [id2])].
void AddShare(ServerShares& shares, KestrixServer* server, const Orvanta::RPC::RemoteId& id) {
    for (auto& share : shares) {
        if (share.first == server) {
            share.second.push_back(id);
            return;
        }
    }
    shares.emplace_back(server, std::vector<Orvanta::RPC::RemoteId>{id});
}

#define KESTRIX_SCHEDULE_GROUP_LISTED_AT(Class, ListedAt) ListedAt,
// Each kind's ListedAt value, in kind order; its length fixes kKindCount and the size of the sets
// array.
constexpr int kListedAt[] = {KESTRIX_SCHEDULE_GROUP_MEMBER_KINDS(KESTRIX_SCHEDULE_GROUP_LISTED_AT)};
#undef KESTRIX_SCHEDULE_GROUP_LISTED_AT
constexpr std::size_t kKindCount = sizeof(kListedAt) / sizeof(kListedAt[0]);

}  // namespace

class ScheduleGroup::Impl {
public:
    // Members are told to forget the group before the sets disappear.
    ~Impl() { Release(); }

    // Servers in the order their first member was met.
    ServerShares Shares() {
        ServerShares shares;
        for (MemberSet& set : sets) {
            set.ForEach([&](GroupSchedulableObject& member, const MemberAccess& access) {
                KestrixServer* server = access.server(member);
                // Shares are built completely before any command goes out, so a member without a
                // server aborts the whole operation with nothing sent.
                if (!server) throw std::runtime_error("There is no server");
                AddShare(shares, server, access.remoteId(member));
            });
        }
        return shares;
    }

    template <class Command>
    void Send(ScheduleGroupStatus next) {
        // If a later server's request throws, earlier servers have already received the command
        // and the status is not updated.
        for (auto& share : Shares()) share.first->getClient().do_send<Command>(std::make_tuple(share.second));
        status = next;
    }

    // Kind by kind, in the reverse of list order.
    void Release() {
        // `i-- > 0` runs i from kKindCount - 1 down to 0.
        for (std::size_t i = kKindCount; i-- > 0;) sets[i].Release();
    }

    MemberSet sets[kKindCount];
    ScheduleGroupStatus status = ScheduleGroupStatus::Configuration;
};

std::string ConvertScheduleGroupStatusToString(ScheduleGroupStatus status) {
    return EnumText::Of(kScheduleGroupStatus, status);
}

// The status starts as Configuration (the Impl default).
ScheduleGroup::ScheduleGroup(Kestrix& root) : AbstractObject(root, "ScheduleGroup"), impl_(new Impl) {}

ScheduleGroup::~ScheduleGroup() = default;

bool ScheduleGroup::Initialize() {
    RegisterAttribute("Number of members", &ScheduleGroup::MembersLengthGet);
    RegisterAttribute("Status", [this] { return ConvertScheduleGroupStatusToString(StatusGet()); });
    return AbstractObject::Initialize();
}

bool ScheduleGroup::Finalize() {
    // Releasing the Impl makes every live member forget this group.
    impl_.Release();
    return AbstractObject::Finalize();
}

void ScheduleGroup::AddMember(GroupSchedulableObject& member, const MemberAccess& access) {
    Impl& state = impl();
    // Any status other than Started falls back to Configuration: a member added while Prepared
    // makes the next Start throw until Prepare runs again.
    if (state.status == ScheduleGroupStatus::Started) throw PrivateExceptions::ScheduleNotPrepared();
    // The kind is used directly as an index, so it must be below kKindCount.
    state.sets[static_cast<int>(access.kind)].Insert(member, access);
    state.status = ScheduleGroupStatus::Configuration;
}

void ScheduleGroup::RemoveMember(GroupSchedulableObject& member, MemberKind kind) {
    // The member is told only when a live entry was removed; removing a member never changes the
    // status.
    if (impl().sets[static_cast<int>(kind)].Erase(member)) member.UnsetScheduleGroup();
}

void ScheduleGroup::MembersRemove(GroupSchedulableObject& object) {
    bool alive = false;
    // Erase is written first so `||` never skips it: every set is searched even after a match.
    for (MemberSet& set : impl().sets) alive = set.Erase(object) || alive;
    if (alive) object.UnsetScheduleGroup();
}

void ScheduleGroup::MembersClear() { impl().Release(); }

std::vector<AbstractObject*> ScheduleGroup::MembersGet() const {
    std::vector<AbstractObject*> members;
    const Impl& state = impl();
    // Ranks run from 1 to kKindCount; for kListedAt {2, 1}, kind 1's members come first, then kind
    // 0's, each kind in address order.
    for (std::size_t rank = 1; rank <= kKindCount; ++rank) {
        for (std::size_t kind = 0; kind < kKindCount; ++kind) {
            if (static_cast<std::size_t>(kListedAt[kind]) != rank) continue;
            state.sets[kind].ForEachLive([&](GroupSchedulableObject& member, const MemberAccess& access) {
                members.push_back(access.object(member));
            });
        }
    }
    return members;
}

// Builds the whole member vector just to count it.
int64_t ScheduleGroup::MembersLengthGet() const { return static_cast<int64_t>(MembersGet().size()); }

ScheduleGroupStatus ScheduleGroup::StatusGet() const { return impl().status; }

// No status check: Prepare is sent from any status, including Started.
void ScheduleGroup::Prepare() { impl().Send<ScheduleGroupCommands::Prepare>(ScheduleGroupStatus::Prepared); }

void ScheduleGroup::Start() {
    Impl& state = impl();
    // Start needs Prepared; after Stop the status is Stopped, so Prepare must run before another
    // Start.
    if (state.status != ScheduleGroupStatus::Prepared) throw PrivateExceptions::ScheduleNotPrepared();
    state.Send<ScheduleGroupCommands::Start>(ScheduleGroupStatus::Started);
}

void ScheduleGroup::Stop() {
    Impl& state = impl();
    // Stop is accepted only while Started, and it raises the same exception type as Start.
    if (state.status != ScheduleGroupStatus::Started) throw PrivateExceptions::ScheduleNotPrepared();
    state.Send<ScheduleGroupCommands::Stop>(ScheduleGroupStatus::Stopped);
}

}  // namespace API
