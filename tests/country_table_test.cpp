/*
 * Checks that the country table has no repeated key or code, that its codes are three characters
 * long and that certain rows exist.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "localization/country_table.h"

namespace flagtable {
namespace {

TEST(CountryTable, KeysAndCodesAreUniqueAndSpecialCodesPresent) {
    std::set<std::string_view> keys, codes;
    for (const auto& row : kCountryTable) {
        keys.insert(row.key);
        codes.insert(row.code);
        EXPECT_EQ(row.code.size(), 3u) << row.key;
    }
    // A set drops duplicates, so one repeated key leaves it smaller than kCountryCount.
    EXPECT_EQ(keys.size(), kCountryCount);
    EXPECT_EQ(codes.size(), kCountryCount);
    for (auto code : {"HKJ", "UNK", "TMP", "RSM", "WAL"}) EXPECT_TRUE(codes.count(code)) << code;
    for (auto key : {"Equatorial Quinea", "Guetemala", "Cote D'ivoire", "São Tomé And Príncipe",
                     "Saint Kitts and Nevis"})
        EXPECT_TRUE(keys.count(key)) << key;
}

}  // namespace
}  // namespace flagtable
