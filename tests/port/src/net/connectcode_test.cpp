/*
 * Connect codes: the phrase tables' rules, the codes of known addresses,
 * case and separators, the port groups, buffer sizes and the menu
 * conversions.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <set>
#include <string>

#include "connectcode.h"
#include "connectcode_tables.h"

namespace {

u32 addrValue(u32 a, u32 b, u32 c, u32 d)
{
	return a | b << 8 | c << 16 | d << 24;
}

bool isSeparator(char c)
{
	return c == ' ' || (c >= '\t' && c <= '\r') || c == ',' || c == '-' || c == '.';
}

std::string encode(u32 addr, u16 port)
{
	char buf[256];
	EXPECT_GT(connectCodeEncodeWithPort(addr, port, buf, sizeof(buf)), 0);
	return buf;
}

} // namespace

// Every code must decode to the value that made it: within a table no two
// phrases are equal, none is empty, upper-case or padded, and none is
// another phrase of its table followed by a separator (the longest match
// would swallow the next group).
TEST(ConnectCodeTables, PhrasesAreDistinctAndNoneExtendsAnotherPastASeparator)
{
	for (s32 slot = 0; slot < CONNECTCODE_SLOTS; slot++) {
		std::set<std::string> seen;
		for (s32 i = 0; i < CONNECTCODE_WORDS; i++) {
			const char *p = connectCodePhrase(slot, i);
			ASSERT_NE(p, nullptr);
			const std::string phrase = p;
			ASSERT_FALSE(phrase.empty()) << slot << ":" << i;
			EXPECT_TRUE(seen.insert(phrase).second) << "duplicate '" << phrase << "' in table " << slot;
			EXPECT_FALSE(isSeparator(phrase.front()) || isSeparator(phrase.back())) << phrase;
			for (char c : phrase) {
				EXPECT_FALSE(c >= 'A' && c <= 'Z') << phrase;
			}
		}
		for (const std::string &p : seen) {
			for (const std::string &q : seen) {
				if (p.size() > q.size() && p.compare(0, q.size(), q) == 0) {
					EXPECT_FALSE(isSeparator(p[q.size()])) << "'" << p << "' is '" << q << "' plus a separator";
				}
			}
		}
	}
	EXPECT_EQ(connectCodePhrase(4, 0), nullptr);
	EXPECT_EQ(connectCodePhrase(0, 256), nullptr);
}

// The test above is only as good as its check: a table holding a phrase and
// the same phrase with a separator and more after it breaks a round trip.
TEST(ConnectCodeTables, EveryIndexOfEverySlotRoundTrips)
{
	for (s32 i = 0; i < CONNECTCODE_WORDS; i++) {
		const u32 v = addrValue((u32)i, (u32)(255 - i), (u32)((i * 7) & 255), (u32)((i * 13 + 5) & 255));
		char buf[128];
		ASSERT_GT(connectCodeEncode(v, buf, sizeof(buf)), 0);
		u32 back = 0;
		ASSERT_EQ(connectCodeDecode(buf, &back), 0) << buf;
		EXPECT_EQ(back, v) << buf;
		for (u32 port : {(u32)i << 8 | (u32)(255 - i), (u32)(255 - i) << 8 | (u32)i}) {
			const std::string code = encode(v, (u16)port);
			u32 a = 0;
			u16 p = 0;
			ASSERT_EQ(connectCodeDecodeWithPort(code.c_str(), &a, &p), 0) << code;
			EXPECT_EQ(a, v);
			EXPECT_EQ(p, port) << code;
		}
	}
	std::mt19937 rng(161);
	for (s32 n = 0; n < 2000; n++) {
		const u32 v = rng();
		const u16 port = (u16)rng();
		u32 a = 0;
		u16 p = 0;
		const std::string code = encode(v, port);
		ASSERT_EQ(connectCodeDecodeWithPort(code.c_str(), &a, &p), 0) << code;
		EXPECT_EQ(a, v);
		EXPECT_EQ(p, port);
	}
}

TEST(ConnectCode, KnownAddressesAndPorts)
{
	const u32 addr = addrValue(1, 2, 3, 4);
	EXPECT_EQ(encode(addr, 27100), "thin bee jogging to the gym");
	EXPECT_EQ(encode(addr, 27101), "thin bee jogging to the gym scaly camera");
	char buf[64];
	EXPECT_EQ(connectCodeEncode(addr, buf, sizeof(buf)), (s32)strlen("thin bee jogging to the gym"));
	EXPECT_STREQ(buf, "thin bee jogging to the gym");

	struct {
		const char *code;
		s32 rc;
		u32 addr;
		u16 port;
	} cases[] = {
		{"thin bee jogging to the gym", 0, addr, 27100},
		{"thin bee jogging to the gym scaly camera", 0, addr, 27101},
		{"Thin, BEE - jogging to . the gym", 0, addr, 27100},
		{"  THIN\tbee\njogging to,the gym  ", 0, addr, 27100},
		{"thin-bee-jogging to-the gym-scaly-camera-", 0, addr, 27101},
		/* Phrases holding separators are one group. */
		{"fat flea belly-sliding to the park", 0, addrValue(0, 0, 254, 0), 27100},
		{"fat flea running to shangri-la", 0, addrValue(0, 0, 0, 158), 27100},
		{"fat flea running to area 51", 0, addrValue(0, 0, 0, 146), 27100},
		/* A group glued to the next one does not match. */
		{"thinbee jogging to the gym", -1, 0, 0},
		{"thin beejogging to the gym", -1, 0, 0},
		{"thin bee jogging to the gymscaly camera", -1, 0, 0},
		{"thin bee jogging to the gym scalycamera", -1, 0, 0},
		/* Five groups, or a fifth that is no adjective, or a seventh. */
		{"thin bee jogging to the gym scaly", -1, 0, 0},
		{"thin bee jogging to the gym camera camera", -1, 0, 0},
		{"thin bee jogging to the gym scaly camera camera", -1, 0, 0},
		{"thin bee jogging to", -1, 0, 0},
		{"", -1, 0, 0},
		{"   ", -1, 0, 0},
		{"bee thin jogging to the gym", -1, 0, 0},
	};
	for (const auto &c : cases) {
		u32 a = 0xdeadbeef;
		u16 p = 0;
		EXPECT_EQ(connectCodeDecodeWithPort(c.code, &a, &p), c.rc) << "'" << c.code << "'";
		if (c.rc == 0) {
			EXPECT_EQ(a, c.addr) << c.code;
			EXPECT_EQ(p, c.port) << c.code;
		}
	}
	u32 a = 0;
	EXPECT_EQ(connectCodeDecodeWithPort("thin bee jogging to the gym", &a, nullptr), 0);
	EXPECT_EQ(a, addr);
}

// The four-group decoder takes separators only after its groups, but keeps
// the value it read.
TEST(ConnectCode, FourGroupDecodeRefusesTrailingTextButKeepsTheValue)
{
	const u32 addr = addrValue(1, 2, 3, 4);
	u32 v = 0;
	EXPECT_EQ(connectCodeDecode("thin bee jogging to the gym ,-. ", &v), 0);
	EXPECT_EQ(v, addr);
	v = 0;
	EXPECT_EQ(connectCodeDecode("thin bee jogging to the gym scaly camera", &v), -1);
	EXPECT_EQ(v, addr);
	v = 7;
	EXPECT_EQ(connectCodeDecode("thin bee jogging", &v), -1);
	EXPECT_EQ(v, 7u);
	EXPECT_EQ(connectCodeDecode(nullptr, &v), -1);
	EXPECT_EQ(connectCodeDecode("thin bee jogging to the gym", nullptr), -1);
	EXPECT_EQ(connectCodeDecodeWithPort(nullptr, &v, nullptr), -1);
}

TEST(ConnectCode, EncodersRefuseShortBuffersWithoutWritingThem)
{
	char buf[40];
	memset(buf, 'Z', sizeof(buf));
	EXPECT_EQ(connectCodeEncode(addrValue(1, 2, 3, 4), buf, 31), -1);
	EXPECT_EQ(buf[0], 'Z');
	EXPECT_EQ(connectCodeEncodeWithPort(addrValue(1, 2, 3, 4), 27101, buf, 31), -1);
	EXPECT_EQ(buf[0], 'Z');
	EXPECT_EQ(connectCodeEncode(1, nullptr, 64), -1);
	EXPECT_EQ(connectCodeEncode(addrValue(1, 2, 3, 4), buf, 32), 27);

	// 32 bytes or more, but too few for this code: refused, not cut (a cut
	// code can decode to another address).
	const u32 wide = addrValue(144, 154, 240, 144);
	char big[128];
	ASSERT_GT(connectCodeEncodeWithPort(wide, 1, big, sizeof(big)), 40);
	memset(buf, 'Z', sizeof(buf));
	EXPECT_EQ(connectCodeEncodeWithPort(wide, 1, buf, 32), -1);
	EXPECT_EQ(buf[0], '\0');
}

TEST(ConnectCodeMenu, CodeToAddressText)
{
	char buf[64];
	EXPECT_EQ(netMenuConnectCodeToAddrString("thin bee jogging to the gym", buf, sizeof(buf)), 1);
	EXPECT_STREQ(buf, "1.2.3.4:27100");
	EXPECT_EQ(netMenuConnectCodeToAddrString("Thin Bee Jogging To The Gym Scaly Camera", buf, sizeof(buf)), 1);
	EXPECT_STREQ(buf, "1.2.3.4:27101");
	/* Address 0.0.0.0 (four first phrases) and port 0 are no server. */
	EXPECT_EQ(netMenuConnectCodeToAddrString("fat flea running to the park", buf, sizeof(buf)), 0);
	EXPECT_EQ(netMenuConnectCodeToAddrString("thin bee jogging to the gym fat flea", buf, sizeof(buf)), 0);
	EXPECT_EQ(netMenuConnectCodeToAddrString("not a code", buf, sizeof(buf)), 0);
	EXPECT_EQ(netMenuConnectCodeToAddrString("thin bee jogging to the gym", nullptr, 64), 0);
	EXPECT_EQ(netMenuConnectCodeToAddrString("thin bee jogging to the gym", buf, 0), 0);
	EXPECT_EQ(netMenuConnectCodeToAddrString("thin bee jogging to the gym", buf, 8), 0);
	EXPECT_EQ(netMenuConnectCodeToAddrString(nullptr, buf, sizeof(buf)), 0);
}

TEST(ConnectCodeMenu, AddressTextToCode)
{
	struct {
		const char *text;
		const char *code; /* null: refused */
	} cases[] = {
		{"1.2.3.4", "thin bee jogging to the gym"},
		{"1.2.3.4:27100", "thin bee jogging to the gym"},
		{" \t1.2.3.4:27101\n", "thin bee jogging to the gym scaly camera"},
		{"1.2.3.4:1", "thin bee jogging to the gym fat ant"},
		{"1.2.3.4:65535", "thin bee jogging to the gym orderly tome"},
		{"1.2.3.256", nullptr},
		{"1.2.3.4:0", nullptr},
		{"1.2.3.4:70000", nullptr},
		{"1.2.3.4:99999999999", nullptr},
		{"1.2.3.4 x", nullptr},
		{"1.2.3", nullptr},
		{"1.2.3.4.5", nullptr},
		{"1.2.3.4:", nullptr},
		{"1..3.4", nullptr},
		{"-1.2.3.4", nullptr},
		{"1.2.3.4 :80", nullptr},
		{"host:27100", nullptr},
		{"", nullptr},
	};
	for (const auto &c : cases) {
		char buf[128] = "unchanged";
		const s32 rc = netMenuAddrStringToConnectCode(c.text, buf, sizeof(buf));
		EXPECT_EQ(rc, c.code ? 1 : 0) << "'" << c.text << "'";
		if (c.code) {
			EXPECT_STREQ(buf, c.code) << c.text;
		}
	}
	char small[31];
	EXPECT_EQ(netMenuAddrStringToConnectCode("1.2.3.4", small, sizeof(small)), 0);
	EXPECT_EQ(netMenuAddrStringToConnectCode(nullptr, small, sizeof(small)), 0);
}
