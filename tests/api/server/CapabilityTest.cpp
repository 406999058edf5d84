// Capabilities with their typed values, and the cached service facts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/core/CountedInstance.h"
#include "api/core/Exception.h"
#include "api/server/Capability.h"
#include "api/server/CapabilityValue.h"
#include "api/server/ServiceInfo.h"
#include "support/ObjectModelSupport.h"

namespace {

namespace Comm = Orvanta::Communication;
namespace PE = API::PrivateExceptions;
using API::CapabilityValue;
using omtest::Node;

// The message of the BadCastException a call raises, or "" when it raises none.
std::string BadCastMessage(const std::function<void()>& call) {
    // Only BadCastException is caught, so any other exception leaves the helper and fails the
    // test; an empty string therefore means the call succeeded.
    try {
        call();
    } catch (const PE::BadCastException& e) {
        return e.GetAdditionalInfo();
    }
    return "";
}

// A port-like owner of capabilities.
class CapabilityTest : public ::testing::Test {
protected:
    // Builds a record with version "2.1.0", wraps it in an API::Capability whose parent is owner_,
    // and hands it to capabilities_. Indexes into capabilities_ therefore follow the order of add
    // calls, and later checks rely on that.
    template <class T>
    API::Capability* add(Comm::CapabilityType type, T value, const std::string& description = "What it is") {
        Comm::Capability<T> record(type, value, "2.1.0");
        record.setDescription(description);
        return capabilities_.Add(new API::Capability(owner_.Get(), record));
    }
    // at() throws std::out_of_range when the value child has no getter registered under the name.
    static std::string ValueAttribute(const API::Capability& capability, const std::string& name) {
        return capability.ValueGet()->GetAttributeGetters().at(name)();
    }

    // owner_ is declared before capabilities_, so it is destroyed after them. Each capability is
    // created with owner_ as its parent, and this order keeps the parent alive while they are
    // released.
    API::ChildObject<Node> owner_{new Node(nullptr, "Port")};
    API::ChildObjects<API::Capability> capabilities_;
};

// The description nests the value child's block, indented two more spaces, after the capability's
// own fields, which are listed in alphabetical order; a true flag prints as "yes".
TEST_F(CapabilityTest, DescribesNameRecordTextsAndTheValueChild) {
    API::Capability* c = add(Comm::CapabilityType::TxLatency, true, "Latency tags");
    EXPECT_EQ("Tx.Latency", c->NameGet());
    EXPECT_EQ(Comm::CapabilityType::TxLatency, c->TypeGet());
    EXPECT_EQ(
        "Capability: {\n"
        "  Description: Latency tags\n"
        "  Name: Tx.Latency\n"
        "  Version Added: 2.1.0\n"
        "  Capability.Value: {\n"
        "    Type: Boolean\n"
        "    Value: yes\n"
        "  }\n"
        "}\n",
        c->DescriptionGet());
}

// Each row's lambda captures by reference and adds a capability only when it is called. Rows run
// in table order, so capabilities_[0] to [3] match the rows, and the checks after the loop depend
// on that.
TEST_F(CapabilityTest, TypedGettersFollowTheValueType) {
    struct Case {
        std::string name;
        std::function<API::Capability*()> make;
        CapabilityValue::Type type;
        std::string typeText;
        std::string valueText;
        std::string booleanError;  // "" when BooleanGet succeeds
        std::string stringError;
        bool integerFails;
    };
    // Per row: flags also answer IntegerGet, integers refuse BooleanGet and StringGet, and strings
    // refuse both BooleanGet and IntegerGet. An empty string prints as "(empty)".
    const std::vector<Case> cases = {
        {"true flag", [&] { return add(Comm::CapabilityType::IPv4, true); }, CapabilityValue::BOOLEAN, "Boolean", "yes",
         "", "Capability value is not a string!", false},
        {"false flag", [&] { return add(Comm::CapabilityType::IPv6, false); }, CapabilityValue::BOOLEAN, "Boolean", "no",
         "", "Capability value is not a string!", false},
        {"negative number", [&] { return add(Comm::CapabilityType::VlanStacking, -5LL); }, CapabilityValue::INTEGER,
         "Integer", "-5", "Capability value is not a boolean!", "Capability value is not a string!", false},
        {"empty text", [&] { return add(Comm::CapabilityType::PacketDump, std::string()); }, CapabilityValue::STRING,
         "String", "(empty)", "Capability value is not a boolean!", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // make runs once per row, so each row adds exactly one capability.
        CapabilityValue* v = c.make()->ValueGet();
        EXPECT_EQ(c.type, v->TypeGet());
        EXPECT_EQ(c.booleanError, BadCastMessage([v] { v->BooleanGet(); }));
        EXPECT_EQ(c.stringError, BadCastMessage([v] { v->StringGet(); }));
        if (c.integerFails) {
            EXPECT_THROW(v->IntegerGet(), PE::BadCastException);
        } else {
            EXPECT_NO_THROW(v->IntegerGet());
        }
        const std::string text = v->DescriptionGet();
        EXPECT_EQ("Capability.Value: {\n  Type: " + c.typeText + "\n  Value: " + c.valueText + "\n}\n", text);
    }
    // Flags read as integers give 1 for true and 0 for false.
    EXPECT_EQ(1, capabilities_[0]->ValueGet()->IntegerGet());
    EXPECT_EQ(0, capabilities_[1]->ValueGet()->IntegerGet());
    EXPECT_EQ(-5, capabilities_[2]->ValueGet()->IntegerGet());
    EXPECT_EQ("", capabilities_[3]->ValueGet()->StringGet());
}

TEST_F(CapabilityTest, UpdatesKeepTheTypeAndSetTheNamedFields) {
    CapabilityValue* number = add(Comm::CapabilityType::TxOutOfSequence, 3LL)->ValueGet();
    const std::vector<std::pair<std::int64_t, bool>> integerCases = {{0, false}, {7, true}, {-7, false}};
    for (const auto& c : integerCases) {
        // Updating with 0, 7 or -7 keeps the INTEGER type, so BooleanGet still throws whatever the
        // number is.
        number->Update(c.first);
        EXPECT_EQ(c.first, number->IntegerGet());
        EXPECT_EQ(CapabilityValue::INTEGER, number->TypeGet());
        EXPECT_THROW(number->BooleanGet(), PE::BadCastException);
    }

    CapabilityValue* flag = add(Comm::CapabilityType::TcpRestart, true)->ValueGet();
    flag->Update(false);
    EXPECT_EQ(0, flag->IntegerGet());
    EXPECT_FALSE(flag->BooleanGet());
    flag->Update(true);
    EXPECT_EQ(1, flag->IntegerGet());
    // The boolean flag then reads true after the update with 5.
    flag->Update(std::int64_t(5));  // a number never changes a flag's type
    EXPECT_EQ(CapabilityValue::BOOLEAN, flag->TypeGet());
    EXPECT_TRUE(flag->BooleanGet());
    // capabilities_[1] is the flag, because the number was added first in this test; its "Value"
    // attribute text follows the boolean form.
    EXPECT_EQ("yes", ValueAttribute(*capabilities_[1].Get(), "Value"));

    CapabilityValue* text = add(Comm::CapabilityType::HttpRequestUri, std::string("a"))->ValueGet();
    // The string literal form updates the string field, so StringGet reads "b".
    text->Update("b");
    EXPECT_EQ("b", text->StringGet());
}

// A record update replaces the description and version but keeps the name, the type and the same
// value child object; only that child's field changes, to 9.
TEST_F(CapabilityTest, RecordUpdateChangesTextsAndValueOnly) {
    API::Capability* c = add(Comm::CapabilityType::RxLatencyBasic, 1LL, "old");
    CapabilityValue* value = c->ValueGet();
    Comm::Capability<long long> newer(Comm::CapabilityType::RxLatencyBasic, 9, "3.0.0");
    newer.setDescription("new");
    c->Update(newer);
    EXPECT_EQ("new", c->CapabilityDescriptionGet());
    EXPECT_EQ("3.0.0", c->VersionAddedGet());
    EXPECT_EQ("Rx.Latency.Basic", c->NameGet());
    EXPECT_EQ(Comm::CapabilityType::RxLatencyBasic, c->TypeGet());
    EXPECT_EQ(value, c->ValueGet());
    EXPECT_EQ(9, value->IntegerGet());

    // A record of another value kind updates that field, the type stays.
    c->Update(Comm::Capability<bool>(Comm::CapabilityType::RxLatencyBasic, false, "3.1.0"));
    // The false flag lands in the integer value as 0, and the type stays INTEGER.
    EXPECT_EQ(CapabilityValue::INTEGER, value->TypeGet());
    EXPECT_EQ(0, value->IntegerGet());
}

// Clearing capabilities_ destroys the capability. Its value child must be finalized with it, so
// the leak checker stops tracking that child and the owner is left with no metadata children.
TEST_F(CapabilityTest, ReleaseFinalizesTheValueChild) {
    API::Capability* c = add(Comm::CapabilityType::IPv4, true);
    const API::CountedInstance* value = c->ValueGet();
    EXPECT_TRUE(API::LeakChecker::Instance().Contains(value));
    capabilities_.Clear();
    EXPECT_FALSE(API::LeakChecker::Instance().Contains(value));
    EXPECT_TRUE(owner_->GetMetaDataChildren().empty());
}

// Numbers 0 to 2 print their names; any other number prints the fixed text followed by the number,
// as 7 shows.
TEST(CapabilityValueTypeTest, TextForm) {
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "Boolean"}, {1, "Integer"}, {2, "String"}, {7, "Unknown capability value type 7"}};
    for (const auto& c : cases) {
        std::ostringstream os;
        os << static_cast<CapabilityValue::Type>(c.first);
        EXPECT_EQ(c.second, os.str());
    }
}

// ---- service information ---------------------------------------------------------

// Answers each fact from a script; a fact whose script says "fail" throws.
class FakeServiceInfo : public API::ServiceInfo {
public:
    // The name given here is the heading of the description text.
    explicit FakeServiceInfo(API::AbstractObject& parent) : ServiceInfo(parent, "FakeServiceInfo") {}
    bool Initialize() override { return ServiceInfo::Initialize(); }
    bool Finalize() override { return ServiceInfo::Finalize(); }

    // Records every Impl call in order; it is mutable because the Impl overrides are const.
    mutable std::vector<std::string> asked;
    // The n-th Type call uses entry n, clamped to the last entry, so the first call fails and
    // every later call answers "traffic".
    std::vector<std::string> typeAnswers{"fail", "traffic"};

protected:
    std::string TypeGetImpl() const override {
        // The count is read before push_back, so the first call sees 0 and gets "fail", and the
        // second sees 1 and gets "traffic". A call that throws is still recorded.
        const std::string answer = typeAnswers.at(std::min<std::size_t>(count("Type"), typeAnswers.size() - 1));
        asked.push_back("Type");
        if (answer == "fail") throw std::runtime_error("server busy");
        return answer;
    }
    std::string SeriesGetImpl() const override { return note("Series", "S3"); }
    std::string VersionGetImpl() const override { return note("Version", "2.24.1"); }
    // An empty answer appears as "(empty)" in the description.
    std::string MachineIDGetImpl() const override { return note("MachineID", ""); }
    std::string ServiceIDGetImpl() const override { return note("ServiceID", "svc-7"); }

private:
    std::size_t count(const std::string& fact) const { return std::count(asked.begin(), asked.end(), fact); }
    std::string note(const std::string& fact, const std::string& answer) const {
        asked.push_back(fact);
        return answer;
    }
};

class ServiceInfoTest : public ::testing::Test {
protected:
    FakeServiceInfo* info() { return info_.Get(); }
    API::ChildObject<Node> server_{new Node(nullptr, "Server")};
    // server_ is declared first, so it is already constructed when this initializer dereferences
    // it. The fake is initialized before any test runs.
    API::ChildObject<FakeServiceInfo> info_{[this] {
        API::ChildObject<FakeServiceInfo> handle(new FakeServiceInfo(*server_.Get()));
        handle->Initialize();
        return handle;
    }()};
};

// The failed first call is not cached, so the second asks again. The third call is served from the
// cache, so only two Type entries are recorded.
TEST_F(ServiceInfoTest, FactIsAskedUntilOneCallSucceedsThenCached) {
    EXPECT_THROW(info()->TypeGet(), std::runtime_error);
    EXPECT_EQ("traffic", info()->TypeGet());
    EXPECT_EQ("traffic", info()->TypeGet());
    EXPECT_EQ((std::vector<std::string>{"Type", "Type"}), info()->asked);
}

// The description lists facts by name and asks each one that is not yet cached. A fact that throws
// is printed as the caught message instead of propagating.
TEST_F(ServiceInfoTest, DescriptionAsksEachMissingFactOnce) {
    EXPECT_EQ(
        "FakeServiceInfo: {\n"
        "  MachineID: (empty)\n"
        "  Series: S3\n"
        "  ServiceID: svc-7\n"
        "  Type: (Caught exception: server busy)\n"
        "  Version: 2.24.1\n"
        "}\n",
        info()->DescriptionGet());
    const std::string second = info()->DescriptionGet();
    EXPECT_NE(std::string::npos, second.find("  Type: traffic\n"));
    // The second description asks only Type, the one fact the first pass failed to cache.
    EXPECT_EQ((std::vector<std::string>{"MachineID", "Series", "ServiceID", "Type", "Version", "Type"}), info()->asked);
}

// An IPv4 literal comes back as is, and localhost maps to 127.0.0.1. An address with no IPv4 form
// and a name that cannot be looked up are both returned unchanged.
TEST_F(ServiceInfoTest, ResolveHostnameGivesDottedIPv4OrTheTextUnchanged) {
    // None of these asks a name server.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"192.0.2.1", "192.0.2.1"},
        {"localhost", "127.0.0.1"},
        {"::1", "::1"},                      // no IPv4 entry
        {"bad host name", "bad host name"},  // not a host name: the lookup fails at once
    };
    // The input is streamed into the message so a failing case names itself.
    for (const auto& c : cases) EXPECT_EQ(c.second, info()->ResolveHostname(c.first)) << c.first;
}

}  // namespace
