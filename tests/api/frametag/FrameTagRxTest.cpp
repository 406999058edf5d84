// The receive-side tag over a receiver that records its tag commands: the
// guarded format change, the drops that follow each change, the parsing of
// format texts, and the receiver's copy of a transmit tag's settings.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/frametag/FrameTagFormat.h"
#include "api/frametag/FrameTagMetrics.h"
#include "api/frametag/FrameTagRx.h"
#include "api/frametag/TaggedRx.h"
#include "tests/api/frametag/FrameTagTestSupport.h"

namespace {

using tagtest::Failure;
using API::FrameTagRx;
using API::FrameTagType;

class Root : public API::AbstractObject {
public:
    Root() : AbstractObject(nullptr, "Root") {}
    bool Initialize() override { return AbstractObject::Initialize(); }
    bool Finalize() override { return AbstractObject::Finalize(); }
};

// A receiver whose server state lives in its fields; every tag command is
// written to `sent` ("SetTagFormat 0/2", "GetTagPosition", ...). While
// `failing` is set every command is recorded and then refused.
class RecordingRx : public API::TaggedRx {
public:
    RecordingRx(API::AbstractObject& parent, FrameTagType type) : TaggedRx(parent, "RecordingRx", type) {
        // The record's type follows the tag type, and the tests expect an untouched time-stamp
        // receiver to report "0/0".
        format.type = type == FrameTagType::TimeStamp ? packet::TimeStamp : packet::SequenceNumber;
    }
    bool Initialize() override { return TaggedRx::Initialize(); }
    bool Finalize() override { return TaggedRx::Finalize(); }
    // The attempt is logged before the refusal, so a refused filter still shows in `filters` while
    // `filter` keeps its old value.
    void FilterSet(const std::string& f) override {
        filters.push_back(f);
        if (failing) throw API::ConfigError("refused");
        filter = f;
    }
    std::string FilterGet() const override { return filter; }
    std::string filter = "unset";
    std::vector<std::string> filters;

    // Record throws before the assignment when `failing` is set, so a refused command leaves the
    // server state unchanged.
    void SetTagFormat(const packet::TagFormat& f) override {
        Record("SetTagFormat " + Text(f));
        format = f;
    }
    void SetTagMetrics(const packet::TagMetrics& m) override {
        Record("SetTagMetrics " + std::to_string(m.length) + "/" + std::to_string(m.alignment));
        metrics = m;
    }
    void SetTagPosition(API::FrameTag::frame_position_type p) override {
        Record("SetTagPosition " + std::to_string(p));
        position = p;
    }
    // Only the code is reset; the type stays as the receiver's.
    void SetDefaultTagFormat() override {
        Record("SetDefaultTagFormat");
        format.format = 0;
    }
    void SetDefaultTagMetrics() override {
        Record("SetDefaultTagMetrics");
        // The defaults equal the starting metrics 10/2 and position 10, so a restore shows only in
        // the log and not in the state.
        metrics = packet::TagMetrics{10, 2};
    }
    void SetDefaultTagPosition() override {
        Record("SetDefaultTagPosition");
        position = 10;
    }
    // The getters are const but still log, through the mutable `sent`.
    packet::TagFormat GetTagFormat() const override {
        Record("GetTagFormat");
        return format;
    }
    packet::TagMetrics GetTagMetrics() const override {
        Record("GetTagMetrics");
        return metrics;
    }
    API::FrameTag::frame_position_type GetTagPosition() const override {
        Record("GetTagPosition");
        return position;
    }

    static std::string Text(const packet::TagFormat& f) {
        return std::to_string(f.type) + "/" + std::to_string(f.format);
    }
    // What was sent since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(sent);
        return out;
    }

    packet::TagFormat format;
    packet::TagMetrics metrics{10, 2};
    API::FrameTag::frame_position_type position = 10;
    bool failing = false;

private:
    // The line is pushed before the throw, so refused commands still appear in Take.
    void Record(const std::string& line) const {
        sent.push_back(line);
        if (failing) throw API::ConfigError("refused");
    }
    mutable std::vector<std::string> sent;
};

class FrameTagRxTest : public ::testing::Test {
protected:
    // Creating through ChildObject already runs Initialize; the filter test sees the empty filter
    // applied before any explicit call.
    RecordingRx& receiver(FrameTagType type = FrameTagType::TimeStamp) {
        receivers_.push_back(API::ChildObject<RecordingRx>::Create(new RecordingRx(root_, type)));
        return *receivers_.back().Get();
    }
    // A second receiver's format object with this record (type, code).
    const API::FrameTagFormat& otherFormat(int type, int code) {
        // Type 1 picks a sequence-number receiver. The record is then overwritten, so the format
        // object built from that receiver's GetTagFormat holds (type, code).
        RecordingRx& other = receiver(type == 1 ? FrameTagType::SequenceNumber : FrameTagType::TimeStamp);
        other.format.type = static_cast<packet::TagType>(type);
        other.format.format = code;
        return *other.FrameTagGet()->FormatGet();
    }

    // The base object is declared before the receivers, so C++ destroys it after every child built
    // on it.
    Root root_;
    std::vector<API::ChildObject<RecordingRx>> receivers_;
};

TEST_F(FrameTagRxTest, TheTagIsMadeOnceWithTheReceiversTypeAndSendsNothing) {
    RecordingRx& rx = receiver(FrameTagType::SequenceNumber);
    FrameTagRx* tag = rx.FrameTagGet();
    // Repeated calls return the same tag object, and making it sends no tag command.
    EXPECT_EQ(rx.FrameTagGet(), tag);
    EXPECT_EQ(tag->TypeGet(), FrameTagType::SequenceNumber);
    EXPECT_EQ(tag->GetKestrixTaggedRx(), &rx);
    EXPECT_EQ(rx.Take(), std::vector<std::string>{});
}

TEST_F(FrameTagRxTest, InitializeAppliesTheEmptyFilterThroughTheReceiversOwnFilterSet) {
    RecordingRx& rx = receiver();
    EXPECT_EQ(rx.filters, std::vector<std::string>{""});
    EXPECT_EQ(rx.FilterGet(), "");
    EXPECT_EQ(rx.Take(), std::vector<std::string>{});

    // This one is built directly rather than through Create, so Initialize runs here, with the
    // refusal already switched on.
    RecordingRx refused(root_, FrameTagType::SequenceNumber);
    refused.failing = true;
    EXPECT_EQ(Failure([&] { refused.Initialize(); }), "API::ConfigError: Config error: refused");
    EXPECT_EQ(refused.filters, std::vector<std::string>{""});
    EXPECT_EQ(refused.FilterGet(), "unset");
}

TEST_F(FrameTagRxTest, FormatSetSendsOnlyARealChangeOfTheSameType) {
    struct Row {
        const char* name;
        int type, code;        // the argument's record; type -1: the tag's own format object
        std::vector<std::string> sent;
        std::string failure;
        bool dropsCache;
    };
    // The own object is not even compared with the server. An equal record reads the server but
    // sends nothing. A new code of the same type is sent. Another type is refused after the read.
    const Row rows[] = {
        {"own object", -1, 0, {}, "", false},
        {"equal record", 0, 0, {"GetTagFormat"}, "", false},
        {"same type", 0, 2, {"GetTagFormat", "SetTagFormat 0/2"}, "", true},
        {"other type",
         1,
         0,
         {"GetTagFormat"},
         "API::PrivateExceptions::InvalidArgumentException: Invalid argument: FrameTagFormat is for different Frame "
         "Tag Type",
         false},
    };
    for (const Row& row : rows) {
        RecordingRx& rx = receiver();
        FrameTagRx* tag = rx.FrameTagGet();
        // Metrics cached as well, to see what the change drops.
        tag->MetricsGet();
        const API::FrameTagFormat& argument = row.type < 0 ? *tag->FormatGet() : otherFormat(row.type, row.code);
        // Clears the GetTagFormat sent while building the argument, so only FormatSet's own
        // traffic is checked.
        rx.Take();
        EXPECT_EQ(Failure([&] { tag->FormatSet(argument); }), row.failure) << row.name;
        EXPECT_EQ(rx.Take(), row.sent) << row.name;
        API::FrameTagFormat* formatAfter = tag->FormatGet();
        tag->MetricsGet();
        // After a real change both cached objects are dropped, so both are fetched again.
        // Otherwise both come from the cache with no command.
        EXPECT_EQ(rx.Take(), row.dropsCache ? (std::vector<std::string>{"GetTagFormat", "GetTagMetrics"})
                                            : std::vector<std::string>{})
            << row.name;
        // In the "same type" row the receiver now holds 0/2, so the rebuilt format object reads
        // "0/2". Every other row still reads the original "0/0".
        EXPECT_EQ(RecordingRx::Text(formatAfter->GetPacketTagFormat()), row.dropsCache ? "0/2" : "0/0") << row.name;
    }
}

TEST_F(FrameTagRxTest, TheTypeComparedIsTheServersNotTheTagsOwn) {
    // A time-stamp receiver whose server reports a sequence-number format
    // accepts sequence-number formats.
    RecordingRx& rx = receiver(FrameTagType::TimeStamp);
    // The tag was made as TimeStamp, but the server now reports type 1, sequence number.
    rx.format = packet::TagFormat{packet::SequenceNumber, 0};
    const API::FrameTagFormat& wanted = otherFormat(1, 1);
    rx.Take();
    rx.FrameTagGet()->FormatSet(wanted);
    // The argument's type 1 is checked against the server's type 1, not the tag's TimeStamp, so
    // 1/1 is sent.
    EXPECT_EQ(rx.Take(), (std::vector<std::string>{"GetTagFormat", "SetTagFormat 1/1"}));
}

TEST_F(FrameTagRxTest, FormatTextsParseForTheCurrentTypeOnlyAndAlwaysSend) {
    struct Row {
        FrameTagType type;
        const char* text;
        std::vector<std::string> sent;
        std::string failure;
    };
    // The lower-case first text still parses to code 2. The second text matches the current 0/0
    // and is sent anyway, unlike FormatSet. A text for the other type fails after the read, naming
    // the enum of the current type.
    const Row rows[] = {
        {FrameTagType::TimeStamp, "timestamp-10nanoseconds", {"GetTagFormat", "SetTagFormat 0/2"}, ""},
        {FrameTagType::TimeStamp, "TimeStamp-Microseconds", {"GetTagFormat", "SetTagFormat 0/0"}, ""},
        {FrameTagType::SequenceNumber, "SequenceNumber-0_CRC", {"GetTagFormat", "SetTagFormat 1/1"}, ""},
        {FrameTagType::TimeStamp,
         "SequenceNumber-0_CRC",
         {"GetTagFormat"},
         "API::PrivateExceptions::ParseEnumException: Failed to parse enum string: TimeStampFormat: "
         "SequenceNumber-0_CRC"},
        {FrameTagType::SequenceNumber,
         "TimeStamp-Microseconds",
         {"GetTagFormat"},
         "API::PrivateExceptions::ParseEnumException: Failed to parse enum string: SequenceNumberFormat: "
         "TimeStamp-Microseconds"},
    };
    for (const Row& row : rows) {
        RecordingRx& rx = receiver(row.type);
        EXPECT_EQ(Failure([&] { rx.FrameTagGet()->FormatSetFromString(row.text); }), row.failure) << row.text;
        EXPECT_EQ(rx.Take(), row.sent) << row.text;
    }
}

TEST_F(FrameTagRxTest, EachChangeDropsWhatItChangesOnlyOnceTheReceiverAccepted) {
    struct Row {
        const char* name;
        std::function<void(FrameTagRx&)> change;
        const char* sent;
        bool formatDropped, metricsDropped;
    };
    // A format change drops the metrics too. Setting equal metrics is still sent and still drops
    // the metrics. Position changes drop neither cached object.
    const Row rows[] = {
        {"FormatSetFromString same text", [](FrameTagRx& t) { t.FormatSetFromString("TimeStamp-Microseconds"); },
         "SetTagFormat 0/0", true, true},
        {"FormatDefaultSet", [](FrameTagRx& t) { t.FormatDefaultSet(); }, "SetDefaultTagFormat", true, true},
        {"MetricsSet equal", [](FrameTagRx& t) { t.MetricsSet(*t.MetricsGet()); }, "SetTagMetrics 10/2", false,
         true},
        {"MetricsDefaultSet", [](FrameTagRx& t) { t.MetricsDefaultSet(); }, "SetDefaultTagMetrics", false, true},
        {"PositionSet", [](FrameTagRx& t) { t.PositionSet(4294967295u); }, "SetTagPosition 4294967295", false,
         false},
        {"PositionDefaultSet", [](FrameTagRx& t) { t.PositionDefaultSet(); }, "SetDefaultTagPosition", false,
         false},
    };
    for (const Row& row : rows) {
        // Each change runs twice. When refused, the command is still logged but nothing is
        // dropped, so no rebuild follows.
        for (bool failing : {false, true}) {
            RecordingRx& rx = receiver();
            FrameTagRx* tag = rx.FrameTagGet();
            tag->FormatGet();
            tag->MetricsGet();
            rx.Take();
            rx.failing = failing;
            const std::string failure = Failure([&] { row.change(*tag); });
            // Switched off before the rebuild check, so the getters can log without throwing.
            rx.failing = false;
            const std::string at = std::string(row.name) + (failing ? " refused" : "");
            EXPECT_EQ(failure, failing ? "API::ConfigError: Config error: refused" : "") << at;
            EXPECT_EQ(rx.Take(), std::vector<std::string>{row.sent}) << at;
            // A dropped object is built anew from the receiver.
            tag->FormatGet();
            tag->MetricsGet();
            std::vector<std::string> rebuilt;
            if (row.formatDropped && !failing) rebuilt.push_back("GetTagFormat");
            if (row.metricsDropped && !failing) rebuilt.push_back("GetTagMetrics");
            EXPECT_EQ(rx.Take(), rebuilt) << at;
        }
    }
}

TEST_F(FrameTagRxTest, AFormatOfUnknownTypeIsRefusedAndAskedForAgain) {
    RecordingRx& rx = receiver();
    // Type 7 is neither TimeStamp nor SequenceNumber.
    rx.format = packet::TagFormat{static_cast<packet::TagType>(7), 0};
    FrameTagRx* tag = rx.FrameTagGet();
    // The refused format is not cached, so the next call asks the server again and sees the
    // repaired record.
    EXPECT_EQ(Failure([&] { tag->FormatStringGet(); }),
              "API::TechnicalError: Technical error: Frame tag format of unknown tag type 7");
    rx.format = packet::TagFormat{packet::TimeStamp, 1};
    // Record 0/1 reads back as the time-stamp CRC text.
    EXPECT_EQ(tag->FormatStringGet(), "TimeStamp-Microseconds_CRC");
    EXPECT_EQ(rx.Take(), (std::vector<std::string>{"GetTagFormat", "GetTagFormat"}));
}

TEST_F(FrameTagRxTest, DefaultsAreRestoredFormatThenMetricsThenPosition) {
    RecordingRx& rx = receiver();
    // The three defaults are sent in this fixed order: format, metrics, position.
    rx.FrameTagDefaultSet();
    EXPECT_EQ(rx.Take(),
              (std::vector<std::string>{"SetDefaultTagFormat", "SetDefaultTagMetrics", "SetDefaultTagPosition"}));
}

TEST_F(FrameTagRxTest, TheDescriptionAsksForThePositionAndShowsOnlyCachedObjects) {
    RecordingRx& rx = receiver();
    FrameTagRx* tag = rx.FrameTagGet();
    // The position is fetched anew for every description. Format and metrics are listed only when
    // already cached, so neither appears yet.
    EXPECT_EQ(tag->DescriptionGet(), "FrameTagRx: {\n  Position: 10\n  Type: TimeStamp\n}\n");
    tag->MetricsGet();
    EXPECT_EQ(tag->DescriptionGet(),
              "FrameTagRx: {\n  Position: 10\n  Type: TimeStamp\n"
              "  FrameTagMetrics: {\n    Alignment: 2\n    Length: 10\n  }\n}\n");
    // The position was asked twice, once per description, and the metrics once, when cached.
    EXPECT_EQ(rx.Take(), (std::vector<std::string>{"GetTagPosition", "GetTagMetrics", "GetTagPosition"}));
}

}  // namespace
