// The texts of the multicast enumerations: what parses (exactly for the
// versions, in any case for the filters), what each value prints, and the
// errors of texts and values without a meaning.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "api/core/ChildObject.h"
#include "api/core/Exception.h"
#include "api/multicast/MulticastEnumerations.h"

namespace {

using API::IGMPVersion;
using API::MulticastSourceFilter;

// The class and message of what `call` throws ("" when nothing).
std::string ErrorOf(const std::function<void()>& call) {
    // API::Exception is caught first so that its getMessage text is reported, and other
    // std::exception types report what(); a throw of any other type is not caught here and reaches
    // the test.
    try {
        call();
    } catch (const API::Exception& e) {
        return API::Detail::ExceptionTypeName(e) + ": " + e.getMessage();
    } catch (const std::exception& e) {
        return API::Detail::ExceptionTypeName(e) + ": " + e.what();
    }
    // An empty result means the call returned normally, and each table row relies on this to tell
    // success from failure.
    return "";
}

// Versions parse only from the exact texts "1" to "3": a leading space, a "v" prefix, a leading
// zero and out-of-range digits all fail. Filters parse in any letter case but refuse a trailing
// space.
TEST(MulticastEnumerationsTest, ParsingTakesTheExactVersionTextsAndAnyCaseOfTheFilters) {
    struct Row {
        std::string text;
        std::string parsed;  // the value's text, or the error
    };
    // The refused text is appended verbatim after the prefix's trailing space, so the empty text
    // expects the prefix alone.
    const std::string badVersion =
        "API::PrivateExceptions::ParseEnumException: Failed to parse enum string: "
        "Not a valid IGMP version: ";
    const std::vector<Row> versions = {
        {"1", "1"},
        {"2", "2"},
        {"3", "3"},
        {"4", badVersion + "4"},
        {"0", badVersion + "0"},
        {"", badVersion},
        {" 2", badVersion + " 2"},
        {"v2", badVersion + "v2"},
        {"01", badVersion + "01"},
        {"IGMPv1", badVersion + "IGMPv1"},
    };
    for (const Row& row : versions) {
        std::string got;
        // A parse and a print run in one call, so a success is checked by its printed text, such
        // as "INCLUDE" printing "include". On a throw, `got` stays empty and the error string is
        // compared instead.
        const std::string error = ErrorOf([&] { got = API::IGMPVersionToString(API::ParseIGMPVersion(row.text)); });
        EXPECT_EQ(error.empty() ? got : error, row.parsed) << row.text;
    }
    const std::string badFilter =
        "API::PrivateExceptions::ParseEnumException: Failed to parse enum string: "
        "Not a valid Multicast filter: ";
    const std::vector<Row> filters = {
        {"include", "include"},
        {"INCLUDE", "include"},
        {"Exclude", "exclude"},
        {"eXcLuDe", "exclude"},
        {"include ", badFilter + "include "},
        {"", badFilter},
        {"Inclusive", badFilter + "Inclusive"},
    };
    for (const Row& row : filters) {
        std::string got;
        const std::string error =
            ErrorOf([&] { got = API::MulticastFilterToString(API::ParseMulticastFilter(row.text)); });
        EXPECT_EQ(error.empty() ? got : error, row.parsed) << row.text;
    }
}

// The stream operators write the same texts, and nothing for a value
// without one.
TEST(MulticastEnumerationsTest, ValuesWithoutATextAreRefused) {
    std::ostringstream os;
    // Three values are chained with no separator, so the expected text is their printed forms run
    // together: "2", "exclude", "include".
    os << IGMPVersion::IGMPv2 << MulticastSourceFilter::Exclude << MulticastSourceFilter::Include;
    EXPECT_EQ(os.str(), "2excludeinclude");
    // Values 0 and 4 fall outside the IGMP versions and 2 outside the filters, so printing each
    // throws InvalidEnumException naming the enum and the raw number. The stream rows show
    // operator<< throws the same way.
    const std::vector<std::pair<std::function<void()>, std::string>> rows = {
        {[] { API::IGMPVersionToString(static_cast<IGMPVersion>(0)); },
         "API::InvalidEnumException<API::IGMPVersion>: localhost\tInvalidEnumException\tAPI::IGMPVersion: 0"},
        {[] { API::IGMPVersionToString(static_cast<IGMPVersion>(4)); },
         "API::InvalidEnumException<API::IGMPVersion>: localhost\tInvalidEnumException\tAPI::IGMPVersion: 4"},
        {[] { API::MulticastFilterToString(static_cast<MulticastSourceFilter>(2)); },
         "API::InvalidEnumException<API::MulticastSourceFilter>: "
         "localhost\tInvalidEnumException\tAPI::MulticastSourceFilter: 2"},
        {[&] { os << static_cast<IGMPVersion>(255); },
         "API::InvalidEnumException<API::IGMPVersion>: localhost\tInvalidEnumException\tAPI::IGMPVersion: 255"},
        {[&] { os << static_cast<MulticastSourceFilter>(7); },
         "API::InvalidEnumException<API::MulticastSourceFilter>: "
         "localhost\tInvalidEnumException\tAPI::MulticastSourceFilter: 7"},
    };
    for (const auto& row : rows) EXPECT_EQ(ErrorOf(row.first), row.second);
    // The stream text is unchanged after the two throwing writes, so a refused value writes
    // nothing.
    EXPECT_EQ(os.str(), "2excludeinclude");
}

}  // namespace
