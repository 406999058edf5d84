/*
 * Checks the error-message catalogue against CatalogueCases. It covers each row's message with and
 * without information, and that the catalogue holds exactly those keys and regenerates
 * identically. It also checks what the one-argument form returns and how unknown or differently
 * cased keys fall back to themselves. Finally it checks that inserted information is not expanded
 * again and which texts count as having a placeholder.
 */
#include "api/core/ErrorMessages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "CatalogueCases.h"

namespace {

class CatalogueRowTest : public ::testing::TestWithParam<CatalogueCases::Row> {};

TEST_P(CatalogueRowTest, MessageWithAndWithoutInfo) {
    const CatalogueCases::Row& row = GetParam();
    EXPECT_EQ(API::GetErrorMessage(row.key, "X"), row.withInfo);
    EXPECT_EQ(API::GetErrorMessage(row.key, ""), row.withoutInfo);
    // The one-argument form echoes an unknown key unchanged, so a different answer proves the key
    // has a row.
    EXPECT_NE(API::GetErrorMessage(row.key), row.key) << "no catalogue row";
}

INSTANTIATE_TEST_SUITE_P(AllRows, CatalogueRowTest, ::testing::ValuesIn(CatalogueCases::kRows),
                         [](const ::testing::TestParamInfo<CatalogueCases::Row>& info) {
                             return std::string(info.param.key);
                         });

TEST(ErrorCatalogue, HoldsExactlyTheKnownRows) {
    const API::Detail::ErrorMessages& all = API::Detail::GetAllErrorMessages();
    std::set<std::string> expected;
    for (const auto& row : CatalogueCases::kRows) expected.insert(row.key);
    std::set<std::string> actual;
    for (const auto& entry : all) actual.insert(entry.first);
    EXPECT_EQ(actual, expected);
    // Regenerating the catalogue must compare equal to the stored one GetAllErrorMessages returns.
    EXPECT_EQ(API::Detail::GenerateErrorMessages(), all);
}

TEST(ErrorCatalogue, OneArgumentFormReturnsTheTemplate) {
    EXPECT_EQ(API::GetErrorMessage("RouterRequired"), "A router is required to reach %s");
    EXPECT_EQ(API::GetErrorMessage("Layer2EthIINotSet"), "Layer 2 set, but is not EthII");
    EXPECT_EQ(API::GetErrorMessage("Foo"), "Foo");
    EXPECT_EQ(API::GetErrorMessage(""), "");
}

TEST(ErrorCatalogue, UnknownKeyStandsForItself) {
    // An unknown key acts as a template without a placeholder: ". Info: " is appended only when
    // information is given.
    EXPECT_EQ(API::GetErrorMessage("Foo", "x"), "Foo. Info: x");
    EXPECT_EQ(API::GetErrorMessage("Foo", ""), "Foo");
    EXPECT_EQ(API::GetErrorMessage("", "x"), ". Info: x");
    EXPECT_EQ(API::GetErrorMessage("", ""), "");
}

TEST(ErrorCatalogue, KeysAreCaseSensitive) {
    EXPECT_EQ(API::GetErrorMessage("domainerror", "x"), "domainerror. Info: x");
    EXPECT_EQ(API::GetErrorMessage("DOMAINERROR"), "DOMAINERROR");
}

TEST(ErrorCatalogue, InsertedInformationIsNotSearchedAgain) {
    EXPECT_EQ(API::GetErrorMessage("DomainError", "%s"), "Domain error: %s");
    EXPECT_EQ(API::GetErrorMessage("DomainError", ": %s"), "Domain error: : %s");
    EXPECT_EQ(API::GetErrorMessage("MaxVLANCountExceeded", "2"),
              "Too many VLAN tags. Maximum allowed number of VLAN tags is 2.");
}

TEST(ErrorCatalogue, PlaceholderTest) {
    EXPECT_TRUE(API::ErrorMessageHasArgument("Invalid port number %s"));
    EXPECT_FALSE(API::ErrorMessageHasArgument("Router solicitation failed"));
    // The percent sign is followed by a space, not "s", so it is not a placeholder.
    EXPECT_FALSE(API::ErrorMessageHasArgument("100% s"));
    EXPECT_FALSE(API::ErrorMessageHasArgument(""));
}

}  // namespace
