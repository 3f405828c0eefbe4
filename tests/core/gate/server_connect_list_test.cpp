/*
 * Tests how server entries are found and filled. Lookups compare a name exactly against each
 * entry's domain or resolved address. A failed resolution still sets FConnect. Two text checks
 * decide whether a string holds a dotted IPv4 address or a plain decimal server id.
 */
#include "core/gate/server_connect_list.hpp"

#include <gtest/gtest.h>

#include "core/gate/address_pattern.hpp"
#include "core/gate/current_server.hpp"

namespace launcher::gate {
namespace {

TEST(TServerConnectList, FindsByDomainOrAddressExactly) {
    TServerConnectList list;
    EXPECT_EQ(list.GetServer("gate.example"), nullptr);
    TServerConnectInfo& first = list.AddDomain("gate.example");
    first.FIP = "10.0.0.1";
    TServerConnectInfo& second = list.AddDomain("10.0.0.1");
    EXPECT_EQ(list.GetServer("gate.example"), &first);
    EXPECT_EQ(list.GetServer("10.0.0.1"), &first);  // the first entry wins
    EXPECT_EQ(list.GetServer("GATE.example"), nullptr);
    EXPECT_EQ(second.FDomain, "10.0.0.1");
    EXPECT_EQ(second.FIP, "");
}

// An empty address still sets FConnect but leaves FIP empty; a later real address is stored.
TEST(RecordLookup, AFailedLookupLeavesNoAddressButCounts) {
    TServerConnectInfo entry;
    entry.FDomain = "gate.example";
    RecordLookup(entry, "");
    EXPECT_TRUE(entry.FConnect);
    EXPECT_EQ(entry.FIP, "");
    RecordLookup(entry, "127.0.0.1");
    EXPECT_EQ(entry.FIP, "127.0.0.1");
}

// Each of the four parts must be at most 255. The search is not anchored, so a valid address
// inside longer text counts.
TEST(ContainsDottedIpv4, FindsAnAddressAnywhere) {
    const struct {
        const char* text;
        bool found;
    } cases[] = {
        {"127.0.0.1", true},
        {"255.255.255.255", true},
        {"gate-10.1.2.3.example", true},
        {"1.2.3", false},
        {"gate.example", false},
        {"", false},
        {"256.256.256.256", false},
        {"a.b.c.d", false},
        {"999.1.2.3", true},  // "99.1.2.3" is inside: the search is not anchored
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContainsDottedIpv4(c.text), c.found) << c.text;
}

// Only an optional single sign followed by decimal digits within the int32 range parses. Leading
// space, hex, trailing letters, two signs and 2147483648 give no value.
TEST(ParseSrvid, DecimalIntegersOnly) {
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"12", 12},  {"-7", -7},         {"+3", 3},      {"2147483647", 2147483647},
        {"", {}},    {"12a", {}},        {"0x1A", {}},   {" 5", {}},
        {"+-5", {}}, {"2147483648", {}}, {"服务器", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseSrvid(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace launcher::gate
