// The social store: handles and the key-binding rules (checked against
// python's SHA-256 with the project's label), trust on first use, the
// friend and block lists at their limits, endpoints on a clock of the
// test's own, and the three files read back by python3's json module and by
// the store itself.
#include <gtest/gtest.h>

#include <time.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "connectcode.h"
#include "ed25519.h"
#include "identity.h"
#include "log_fixture.h"
#include "social.h"

namespace {

// Gives the base of the test folder. When getcwd fails, as with a path longer than the buffer, "."
// stands in for it and paths stay relative to the working directory.
std::string cwd()
{
	char buf[4096];
	return getcwd(buf, sizeof(buf)) ? buf : ".";
}

// Runs a command through the shell and returns what it wrote to standard output. The exit status
// is dropped, so a command that fails without output looks the same as one with nothing to say: an
// empty string.
std::string shell(const std::string &cmd)
{
	std::string out;
	FILE *p = popen(cmd.c_str(), "r");
	if (!p) {
		return out;
	}
	char buf[4096];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), p)) > 0) {
		out.append(buf, n);
	}
	pclose(p);
	return out;
}

std::string textOf(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

void writeText(const std::string &path, const std::string &text)
{
	std::ofstream(path, std::ios::binary) << text;
}

// Turns a handle into its connect code, the form the friend and block calls take. The check is
// EXPECT and not ASSERT because gtest's ASSERT macros return without a value, which a function
// returning a string cannot do.
std::string code(u32 handle)
{
	char buf[96];
	EXPECT_EQ(0, socialEncodeHandle(handle, buf, sizeof(buf)));
	return buf;
}

std::string hex(const u8 *b, size_t n)
{
	std::string s;
	char two[3];
	for (size_t i = 0; i < n; i++) {
		snprintf(two, sizeof(two), "%02x", b[i]);
		s += two;
	}
	return s;
}

/* The handle python computes for these bytes (hex) with the label every peer uses. */
u32 pythonHandle(const std::string &hexBytes)
{
	// The doubled backslash leaves a backslash and an n for python, whose bytes literal makes them
	// one newline byte. The label comes after the data, and "<I" reads the first four digest bytes
	// as little-endian: 01 02 03 04 gives 0x04030201.
	const std::string out = shell(std::string(QV_PYTHON3)
		+ " -c 'import hashlib,struct,sys; d=bytes.fromhex(sys.argv[1]) + b\"qorvane-social-hdl-1\\n\"; "
		  "print(struct.unpack(\"<I\", hashlib.sha256(d).digest()[:4])[0])' " + hexBytes);
	// If python prints nothing, strtoul turns the empty text into 0.
	return (u32)strtoul(out.c_str(), nullptr, 10);
}

// The time the store sees, in seconds. start() puts it back to 1000, and so does restart(), so a
// test that needs another time after a restart must set it after that call.
u64 s_Clock = 1000;
u64 fakeClock(void)
{
	return s_Clock;
}

struct Keys {
	u8 priv[32], pub[32];
	// A constructor cannot use ASSERT, since that macro returns a value-less statement gtest
	// allows only in void functions; a failed key generation is recorded and the test goes on.
	Keys() { EXPECT_EQ(1, ed25519GenerateKeypair(priv, pub)); }
};

/* A fresh per-user folder, a new identity and a ready store on the test's clock. */
class Social : public ::testing::Test {
protected:
	// Folder of the store's three files, set in SetUp without a trailing slash, so paths are built
	// as dir + "/friends.json".
	std::string dir;

	void SetUp() override
	{
		const std::string xdg = cwd() + "/xdg";
		// The folder has the same name for every test, so deleting it first is what keeps one
		// test's friends, blocks and identity out of the next.
		ASSERT_EQ(0, system(("rm -rf '" + xdg + "' && mkdir -p '" + xdg + "/qorvanevell'").c_str()));
		// Must come before identityInit and socialInit: both keep their files below this folder.
		setenv("XDG_DATA_HOME", xdg.c_str(), 1);
		dir = xdg + "/qorvanevell/social";
		// Both modules are reset before either starts. The identity then has to come up before the
		// store, because the store derives its own handle from the identity's key or device id.
		identityResetForTest();
		socialResetForTest();
		identityInit();
		start();
	}

	void TearDown() override
	{
		socialResetForTest();
		identityResetForTest();
	}

	void start()
	{
		socialInit();
		// Goes in after socialInit, because a reset followed by an init puts the store's own clock
		// back.
		g_SocialUnixClock = fakeClock;
		s_Clock = 1000;
	}

	/* Reads the store's files again, as the next start would. */
	void restart()
	{
		// Nothing is saved here, so only what earlier calls already wrote to disk comes back. The
		// identity is left alone, so the key stays the same across the restart.
		socialResetForTest();
		start();
	}

	/* A file as python3's json module reads it. */
	nlohmann::json py(const char *name)
	{
		// Going through python checks the file with a second, independent parser; json.dumps then
		// hands it back on standard output.
		const std::string out = shell(std::string(QV_PYTHON3)
			+ " -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1]))))' '" + dir + "/" + name + "'");
		// The last argument turns parse exceptions off: output that is not JSON gives a discarded
		// value instead of throwing.
		return nlohmann::json::parse(out, nullptr, false);
	}
};

TEST_F(Social, HandlesArePythonsDerivationWithTheLabel)
{
	const u8 *pub = identityGetPubkey();
	ASSERT_NE(nullptr, pub);
	// Twenty characters and the newline make 21 bytes, so the array has no terminating zero. A
	// terminator would show up here as 22 and, if hashed by sizeof, would change every handle.
	EXPECT_EQ(21u, sizeof(g_SocialHandleLabel));
	EXPECT_EQ('\n', g_SocialHandleLabel[20]);
	// Without an agent name the hash covers the 32 key bytes and the 21 label bytes, 53 in all.
	EXPECT_EQ(pythonHandle(hex(pub, 32)), socialMyHandle());
	EXPECT_EQ(code(socialMyHandle()), socialMyConnectCode());

	// A 20-character agent name binds only its first 15 bytes, as a peer sees them in presence frames.
	const u32 before = socialMyHandle();
	LogMark mark;
	socialRebindToActiveAgent("ABCDEFGHIJKLMNOPQRST");
	const std::string fifteen = "ABCDEFGHIJKLMNO";
	// The name's bytes stand between key and label: 32 + 15 + 21 = 68 bytes, with no terminator or
	// length for the name.
	EXPECT_EQ(pythonHandle(hex(pub, 32) + hex((const u8 *)fifteen.data(), 15)), socialMyHandle());
	EXPECT_EQ(socialDeriveHandleFromPubkeyAgent(pub, fifteen.c_str()), socialMyHandle());
	EXPECT_STREQ("ABCDEFGHIJKLMNO", socialMyAgentName());
	char line[256];
	// The expected text stops at the quote that opens the code, so the log is matched on the old
	// and new handle; the code itself is checked separately.
	snprintf(line, sizeof(line), "SOCIAL: rebind agent='ABCDEFGHIJKLMNO' handle=0x%08x->0x%08x code=\"", before,
		socialMyHandle());
	EXPECT_EQ(1u, mark.count(line));
	EXPECT_EQ(code(socialMyHandle()), socialMyConnectCode());

	// The same agent again changes nothing and logs nothing; no name is "Agent".
	socialRebindToActiveAgent("ABCDEFGHIJKLMNO");
	// The stored name is already the cut one, so the 15-character name equals it and the count
	// stays at the one rebind from before.
	EXPECT_EQ(1u, mark.count("SOCIAL: rebind"));
	socialRebindToActiveAgent(nullptr);
	EXPECT_STREQ("Agent", socialMyAgentName());
	EXPECT_EQ(socialDeriveHandleFromPubkeyAgent(pub, "Agent"), socialMyHandle());

	EXPECT_EQ(0u, socialDeriveHandleFromPubkeyAgent(nullptr, "Rook"));
	// An empty name adds no bytes to the hash, which leaves exactly the bootstrap handle.
	EXPECT_EQ(socialDeriveHandleFromPubkey(pub), socialDeriveHandleFromPubkeyAgent(pub, ""));
}

TEST_F(Social, HandleBindsKeyByItsBootstrapOrAgentName)
{
	// The first key owns both handles below; the second plays the stranger whose key must not
	// match them.
	Keys p, q;
	const u32 boot = socialDeriveHandleFromPubkey(p.pub);
	const u32 rook = socialDeriveHandleFromPubkeyAgent(p.pub, "Rook");
	// These rows have to run while the friend list is empty. The row without a name expects 0 only
	// because no stored friend can supply "Rook" yet; once the friend is added, the same question
	// gets 1.
	const struct {
		const char *name;
		u32 handle;
		const u8 *key;
		const char *agent;
		s32 want;
	} cases[] = {
		{ "bootstrap", boot, p.pub, nullptr, 1 },
		{ "bootstrap of another key", boot, q.pub, nullptr, 0 },
		{ "agent-bound with the frame's name", rook, p.pub, "Rook", 1 },
		{ "agent-bound with another name", rook, p.pub, "Ace", 0 },
		{ "agent-bound without a name, no friend", rook, p.pub, nullptr, 0 },
		{ "no key", boot, nullptr, nullptr, 0 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.want, socialHandleBindsPubkeyForAgent(c.handle, c.key, c.agent)) << c.name;
	}
	EXPECT_EQ(1, socialHandleBindsPubkey(boot, p.pub));

	// Presence stored the friend's agent name: frames without a name verify against it.
	ASSERT_EQ(1, socialFriendAdd(code(rook).c_str(), "Rook"));
	EXPECT_EQ(1, socialHandleBindsPubkey(rook, p.pub));
	EXPECT_EQ(0, socialHandleBindsPubkey(rook, q.pub));
	// The stored name is part of the proof: with "Other" the store hashes the same key to a
	// different handle, so the right key no longer verifies without a name in the frame.
	EXPECT_EQ(1, socialFriendUpdateAgentName(code(rook).c_str(), "Other"));
	EXPECT_EQ(0, socialHandleBindsPubkey(rook, p.pub));
}

TEST_F(Social, TrustOnFirstUseKeepsTheFirstKey)
{
	Keys p, q;
	// An arbitrary handle, derived from neither key. Binding still succeeds, so it compares only
	// with a key already stored; whether a key fits a handle is what socialHandleBindsPubkey
	// answers.
	const u32 h = 0x11223344;
	EXPECT_EQ(0, socialFriendBindPubkey(h, p.pub)); // no such friend
	ASSERT_EQ(1, socialFriendAdd(code(h).c_str(), "Rook"));
	EXPECT_EQ(0, socialFriendBindPubkey(h, nullptr));
	LogMark mark;
	// Results of the bind: 1 for a key now stored or equal to the stored one, -1 for a different
	// key, 0 when there is no friend, no key or no ready store.
	EXPECT_EQ(1, socialFriendBindPubkey(h, p.pub));
	EXPECT_EQ(1u, mark.count("SOCIAL: TOFU bind pubkey for handle=0x11223344 agent=\"Rook\""));
	// No save is called here: the bind itself has written the file.
	EXPECT_EQ(hex(p.pub, 32), py("friends.json")["friends"][0]["pubkey"]);
	EXPECT_EQ(1, socialFriendBindPubkey(h, p.pub));
	EXPECT_EQ(-1, socialFriendBindPubkey(h, q.pub));
	// A refused key must leave the first one in place, or a second attempt with it would pass.
	EXPECT_EQ(0, memcmp(socialFriendByHandle(h)->pubkey, p.pub, 32));
	EXPECT_EQ(1u, mark.count("TOFU"));
	// The bound key survives a restart.
	restart();
	EXPECT_EQ(-1, socialFriendBindPubkey(h, q.pub));
	EXPECT_EQ(1, socialFriendBindPubkey(h, p.pub));
	socialResetForTest();
	EXPECT_EQ(0, socialFriendBindPubkey(h, p.pub)); // not ready
}

TEST_F(Social, AddingFriendsFollowsTheRules)
{
	LogMark mark;
	EXPECT_EQ(-1, socialFriendAdd(socialMyConnectCode(), "Me"));
	char self[64];
	snprintf(self, sizeof(self), "SOCIAL: refused self-friend (handle 0x%08x)", socialMyHandle());
	EXPECT_EQ(1u, mark.count(self));
	EXPECT_EQ(-1, socialFriendAdd("", "x"));
	EXPECT_EQ(-1, socialFriendAdd(nullptr, "x"));
	EXPECT_EQ(-1, socialFriendAdd("not a connect code", "x"));
	EXPECT_EQ(0, socialFriendCount());

	const std::string c = code(0x01020304);
	EXPECT_EQ(1, socialFriendAdd(c.c_str(), "Rook"));
	EXPECT_EQ(1u, mark.count("SOCIAL: friend added handle=0x01020304 agent=\"Rook\""));
	// 0 means already a friend, not failure: the count stays at one while the name is refreshed.
	// An empty name is taken as no news and keeps the old one.
	EXPECT_EQ(0, socialFriendAdd(c.c_str(), "Rook2"));
	EXPECT_STREQ("Rook2", socialFriendByCode(c.c_str())->agent_name);
	EXPECT_EQ(0, socialFriendAdd(c.c_str(), ""));
	EXPECT_STREQ("Rook2", socialFriendByCode(c.c_str())->agent_name);
	EXPECT_EQ(1, socialFriendCount());
	EXPECT_EQ(nullptr, socialFriendByCode(""));

	// Names are cut to their fields.
	EXPECT_EQ(1, socialFriendAdd(code(0x05060708).c_str(), "ABCDEFGHIJKLMNOPQRST"));
	EXPECT_STREQ("ABCDEFGHIJKLMNO", socialFriendByHandle(0x05060708)->agent_name);
	EXPECT_EQ(1, socialFriendSetNickname(code(0x05060708).c_str(), std::string(40, 'n').c_str()));
	// Forty characters are cut to 31, while agent names are cut to 15.
	EXPECT_EQ(std::string(31, 'n'), socialFriendByHandle(0x05060708)->nickname);
	// Any nonzero value is stored as 1, so 7 reads back as 1.
	EXPECT_EQ(1, socialFriendSetMuted(code(0x05060708).c_str(), 7));
	EXPECT_EQ(1, socialFriendByHandle(0x05060708)->muted);
	// A null name is refused with 0; an empty string is accepted by this call and clears the name,
	// as the display test relies on.
	EXPECT_EQ(0, socialFriendUpdateAgentName(code(0x05060708).c_str(), nullptr));
	EXPECT_EQ(0, socialFriendSetMuted("nobody", 1));
}

TEST_F(Social, AFullListRefusesEvenAFriendAlreadyInIt)
{
	for (u32 i = 0; i < SOCIAL_MAX_FRIENDS; i++) {
		ASSERT_EQ(1, socialFriendAdd(code(0x10000 + i).c_str(), "F")) << i;
	}
	EXPECT_EQ(SOCIAL_MAX_FRIENDS, socialFriendCount());
	EXPECT_EQ(-1, socialFriendAdd(code(0x20000).c_str(), "New"));
	// This handle is the sixth entry, yet the answer is -1 and not 0: the limit is tested before
	// the search for an existing friend, so a full list does not refresh names through this call
	// either.
	EXPECT_EQ(-1, socialFriendAdd(code(0x10005).c_str(), "Renamed"));
	EXPECT_STREQ("F", socialFriendByHandle(0x10005)->agent_name);
	// All 128 are written and read back.
	EXPECT_EQ(SOCIAL_MAX_FRIENDS, (s32)py("friends.json")["friends"].size());
	restart();
	EXPECT_EQ(SOCIAL_MAX_FRIENDS, socialFriendCount());
	// Order survives the file: the last index, 127, holds 0x10000 + 127 = 0x1007F.
	EXPECT_EQ(0x10000u + 127, socialFriendAt(127)->handle);
}

TEST_F(Social, RemovingShiftsTheListAndClearsTheFreedSlot)
{
	for (u32 i = 0; i < 3; i++) {
		ASSERT_EQ(1, socialFriendAdd(code(0x300 + i).c_str(), "F"));
	}
	EXPECT_EQ(1, socialFriendRemove(code(0x300).c_str()));
	EXPECT_EQ(0, socialFriendRemove(code(0x300).c_str()));
	ASSERT_EQ(2, socialFriendCount());
	EXPECT_EQ(0x301u, socialFriendAt(0)->handle);
	EXPECT_EQ(0x302u, socialFriendAt(1)->handle);
	// The array is longer than the count, so the index has to be checked against the count, not
	// against the array's size.
	EXPECT_EQ(nullptr, socialFriendAt(2));
	// Looking up handle 0 must not find an emptied slot.
	EXPECT_EQ(nullptr, socialFriendByHandle(0));
}

TEST_F(Social, BlockingAFriendRemovesThemAndWritesBothFiles)
{
	const std::string c = code(0x0A0B0C0D);
	ASSERT_EQ(1, socialFriendAdd(c.c_str(), "Rook"));
	LogMark mark;
	// One call does both halves, adding the block and dropping the friend; the repeat returns 0
	// because the code is already blocked.
	EXPECT_EQ(1, socialBlockAdd(c.c_str(), "Rook"));
	EXPECT_EQ(1u, mark.count("SOCIAL: blocked handle=0x0a0b0c0d agent=\"Rook\""));
	EXPECT_EQ(0, socialBlockAdd(c.c_str(), "Rook"));
	EXPECT_EQ(0, socialFriendCount());
	EXPECT_EQ(1, socialBlockIs(c.c_str()));
	EXPECT_EQ(1, socialBlockIsHandle(0x0A0B0C0D));
	EXPECT_EQ(0, py("friends.json")["friends"].size());
	const nlohmann::json b = py("blocks.json");
	ASSERT_EQ(1u, b["blocks"].size());
	EXPECT_EQ(c, b["blocks"][0]["code"]);
	EXPECT_EQ("Rook", b["blocks"][0]["agent"]);
	// The file holds the handle as a plain decimal number, here 168496141, beside the code that
	// spells the same value.
	EXPECT_EQ(0x0A0B0C0Du, b["blocks"][0]["handle"]);
	// Adding does not consult the block list.
	EXPECT_EQ(1, socialFriendAdd(c.c_str(), "Rook"));
	EXPECT_EQ(1, socialBlockRemove(c.c_str()));
	EXPECT_EQ(0, socialBlockRemove(c.c_str()));
	EXPECT_EQ(0, socialBlockCount());

	// The block list is empty again at this point, so the loop fills it exactly and the next new
	// code is the first one over the limit.
	for (u32 i = 0; i < SOCIAL_MAX_BLOCKS; i++) {
		ASSERT_EQ(1, socialBlockAdd(code(0x40000 + i).c_str(), "B"));
	}
	EXPECT_EQ(-1, socialBlockAdd(code(0x50000).c_str(), "B"));
	EXPECT_EQ(-1, socialBlockAdd("", "B"));
}

TEST_F(Social, EndpointsExpireAndTtlZeroIsNeverReturned)
{
	const u32 h = 0x0B0B0B0B;
	ASSERT_EQ(1, socialFriendAdd(code(h).c_str(), "Rook"));
	u32 ip = 0;
	u16 port = 0;
	// The update reports success even with a lifetime of 0: address and port are stored, but the
	// expiry is 0 and not the current time, so the getter refuses them.
	EXPECT_EQ(1, socialFriendUpdateEndpoint(h, 0x7F000001, 27105, 0));
	EXPECT_EQ(0, socialFriendGetEndpoint(h, &ip, &port));
	EXPECT_EQ(0x7F000001u, socialFriendByHandle(h)->endpoint_ipv4);
	EXPECT_EQ(0u, socialFriendByHandle(h)->endpoint_ttl_unix);

	EXPECT_EQ(1, socialFriendUpdateEndpoint(h, 0x7F000001, 27105, 60));
	// Lifetimes are turned into absolute times when stored: 1000 + 60 = 1060. The getter compares
	// with strict order, so 1059 is still good and 1060 is not.
	EXPECT_EQ(1060u, socialFriendByHandle(h)->endpoint_ttl_unix);
	s_Clock = 1059;
	EXPECT_EQ(1, socialFriendGetEndpoint(h, &ip, &port));
	EXPECT_EQ(0x7F000001u, ip);
	EXPECT_EQ(27105, port);
	// Both outputs may be null, which asks only whether a live endpoint exists.
	EXPECT_EQ(1, socialFriendGetEndpoint(h, nullptr, nullptr));
	s_Clock = 1060;
	EXPECT_EQ(0, socialFriendGetEndpoint(h, &ip, &port));
	EXPECT_EQ(0, socialFriendUpdateEndpoint(0x99, 1, 2, 3));

	// Not saved by itself; the next save writes it, and a stale one read back stays stale.
	EXPECT_EQ(0u, py("friends.json")["friends"][0].count("endpoint"));
	// The clock stands at 1060 here, so lastSeen becomes 1060 and happens to equal the endpoint's
	// expiry checked below.
	EXPECT_EQ(1, socialFriendTouchSeen(code(h).c_str()));
	socialSave();
	const nlohmann::json f = py("friends.json")["friends"][0];
	EXPECT_EQ(0x7F000001u, f["endpoint"]["ipv4"]);
	EXPECT_EQ(27105, f["endpoint"]["port"]);
	EXPECT_EQ(1060, f["endpoint"]["ttl"]);
	EXPECT_EQ(1060, f["lastSeen"]);
	restart();
	// Set after restart(), which put the clock back to 1000. At 2000 the loaded expiry of 1060 has
	// passed; back at 1000 the same entry is live again, so loading neither drops nor renews it.
	s_Clock = 2000;
	EXPECT_EQ(0, socialFriendGetEndpoint(h, &ip, &port));
	s_Clock = 1000;
	EXPECT_EQ(1, socialFriendGetEndpoint(h, &ip, &port));
}

TEST_F(Social, TheStoresClockIsTheCalendarsSoFileTimesOutliveARestart)
{
	// The store's own clock, not the test's: times in the files must mean the same after a reboot.
	socialResetForTest();
	// Calls socialInit directly, because start() would put the test's clock in place of the one
	// under test.
	socialInit();
	const u64 before = (u64)time(nullptr);
	const u64 now = g_SocialUnixClock();
	// One second of slack each way, since the two readings may come from clocks that tick over at
	// slightly different moments.
	EXPECT_GE(now + 1, before);
	EXPECT_LE(now, (u64)time(nullptr) + 1);
}

TEST_F(Social, DisplayTextPrefersTheNickname)
{
	const std::string c = code(0x0C0C0C0C);
	ASSERT_EQ(1, socialFriendAdd(c.c_str(), "Rook"));
	char out[64];
	ASSERT_EQ(1, socialFriendSetNickname(c.c_str(), "Ace"));
	socialFormatDisplay(socialFriendByCode(c.c_str()), out, sizeof(out));
	EXPECT_STREQ("Ace: Rook", out);
	ASSERT_EQ(1, socialFriendSetNickname(c.c_str(), nullptr));
	socialFormatDisplay(socialFriendByCode(c.c_str()), out, sizeof(out));
	EXPECT_STREQ("Rook", out);
	ASSERT_EQ(1, socialFriendUpdateAgentName(c.c_str(), ""));
	socialFormatDisplay(socialFriendByCode(c.c_str()), out, sizeof(out));
	// With neither nickname nor agent name, the connect code is what remains to show.
	EXPECT_EQ(c, out);
	ASSERT_EQ(1, socialFriendSetNickname(c.c_str(), "Ace"));
	socialFormatDisplay(socialFriendByCode(c.c_str()), out, sizeof(out));
	// The separator is written whenever there is a nickname, even with nothing to follow it.
	EXPECT_STREQ("Ace: ", out);
	socialFormatDisplay(nullptr, out, sizeof(out));
	EXPECT_STREQ("", out);
	// The marker proves that a size of 0 writes nothing, not even a terminator.
	out[0] = 'x';
	socialFormatDisplay(socialFriendByCode(c.c_str()), out, 0);
	EXPECT_EQ('x', out[0]);
}

TEST_F(Social, FriendsFileHasItsLayoutAndPythonReadsIt)
{
	// Start-up reads; it writes nothing.
	EXPECT_NE(0, access((dir + "/friends.json").c_str(), F_OK));
	const std::string a = code(1), b = code(2);
	ASSERT_EQ(1, socialFriendAdd(a.c_str(), "Rook"));
	// Compares the whole file byte for byte, so spacing, key order and the closing newline are all
	// fixed. A friend without a key or endpoint has no such fields, rather than empty ones.
	EXPECT_EQ("{\n  \"version\": 1,\n  \"friends\": [\n    {\"code\": \"" + a
			+ "\", \"agent\": \"Rook\", \"nick\": \"\", \"handle\": 1, \"muted\": false, \"lastSeen\": 0}\n  ]\n}\n",
		textOf(dir + "/friends.json"));
	// Quotes and backslashes escaped, control characters dropped.
	ASSERT_EQ(1, socialFriendAdd(b.c_str(), "a\"b\\c\x01" "d"));
	// In the name above, the literal is split before the d because a hex escape swallows every hex
	// digit after it: unsplit, \x01d would be the single character 0x1d.
	const nlohmann::json f = py("friends.json");
	ASSERT_EQ(2u, f["friends"].size());
	EXPECT_EQ(1, f["version"]);
	EXPECT_EQ("a\"b\\cd", f["friends"][1]["agent"]);
	EXPECT_EQ(2u, f["friends"][1]["handle"]);
	EXPECT_EQ(false, f["friends"][1]["muted"]);
	EXPECT_EQ(0u, f["friends"][1].count("pubkey"));
	// Entries are joined by a comma at the end of the line, with none after the last.
	EXPECT_NE(std::string::npos, textOf(dir + "/friends.json").find("\"lastSeen\": 0},\n    {\"code\""));
	restart();
	EXPECT_STREQ("a\"b\\cd", socialFriendByHandle(2)->agent_name);

	// Nothing temporary is left beside the files.
	EXPECT_EQ("blocks.json\nfriends.json\npresence.json\n", shell("ls -A '" + dir + "'"));
	// Only friends were added in this test, so a friend save writes the other two files as well;
	// an empty list keeps its brackets on separate lines.
	EXPECT_EQ("{\n  \"version\": 1,\n  \"blocks\": [\n  ]\n}\n", textOf(dir + "/blocks.json"));
}

TEST_F(Social, VisibilityAndMaskRewriteOnlyThePresenceFile)
{
	ASSERT_EQ(1, socialFriendAdd(code(7).c_str(), "Rook"));
	EXPECT_EQ(SOCIAL_VIS_FRIENDS_ONLY, socialVisibilityGet());
	// Both notices are on by default: social is bit 1 and invites is bit 2, together 3.
	EXPECT_EQ(3u, socialNotifMaskGet());
	// Adding the friend wrote these files. With them deleted, a file that exists later must have
	// been written by the call in between.
	unlink((dir + "/friends.json").c_str());
	unlink((dir + "/presence.json").c_str());
	socialVisibilitySet(SOCIAL_VIS_FRIENDS_ONLY); // unchanged: nothing written
	socialVisibilitySet(3);                       // out of range: ignored
	EXPECT_NE(0, access((dir + "/presence.json").c_str(), F_OK));
	socialVisibilitySet(SOCIAL_VIS_APPEAR_OFFLINE);
	EXPECT_EQ(SOCIAL_VIS_APPEAR_OFFLINE, socialVisibilityGet());
	EXPECT_NE(0, access((dir + "/friends.json").c_str(), F_OK));
	nlohmann::json p = py("presence.json");
	EXPECT_EQ(1, p["version"]);
	EXPECT_EQ("appear_offline", p["visibility"]);
	EXPECT_EQ(true, p["notify"]["social"]);
	EXPECT_EQ(true, p["notify"]["invites"]);
	// The value passed is 2 | 4 = 6; the bit 4 has no meaning to the store and is gone when the
	// mask is read back as 2.
	socialNotifMaskSet(SOCIAL_NOTIF_INVITES | 4);
	EXPECT_EQ(1, socialNotifIsSet(SOCIAL_NOTIF_INVITES));
	EXPECT_EQ(0, socialNotifIsSet(SOCIAL_NOTIF_SOCIAL));
	p = py("presence.json");
	EXPECT_EQ(false, p["notify"]["social"]);
	EXPECT_EQ(true, p["notify"]["invites"]);
	// Appear-offline survives a restart; the mask keeps only its two known bits.
	restart();
	EXPECT_EQ(SOCIAL_VIS_APPEAR_OFFLINE, socialVisibilityGet());
	EXPECT_EQ(SOCIAL_NOTIF_INVITES, socialNotifMaskGet());
}

TEST_F(Social, FriendsReaderTakesWhatTheTextAllows)
{
	const std::string c1 = code(0x111), c2 = code(0x222), c3 = code(0x333);
	const std::string key63(63, 'a'), key64 = std::string(32, 'A') + std::string(32, 'f');
	// One text with many cases: an unknown version, a "friends" key nested in another object that
	// must not be taken for the list, a nested unknown value to skip, and an end in the middle of
	// a string.
	const std::string text = "{\"version\": 9, \"other\": {\"friends\": [1]}, \"friends\": [\n"
		"  {\"code\": \"" + c1 + "\", \"agent\": \"One\", \"pubkey\": \"" + key63 + "\", \"extra\": [1, {\"a\": 2}]},\n"
		"  {\"code\": \"\", \"agent\": \"dropped\"},\n"
		"  {\"code\": \"" + c2 + "\", \"handle\": 0, \"muted\": true, \"lastSeen\": 77, \"pubkey\": \"" + key64
		+ "\", \"endpoint\": {\"ipv4\": 16909060, \"port\": 27106, \"ttl\": 5000}},\n"
		"  {\"code\": \"" + c3 + "\", \"handle\": 4660, \"nick\": \"" + std::string(40, 'n') + "\"},\n"
		"  {\"code\": \"" + code(0x444) + "\", \"agent\": \"cut here";
	// Of five entries, the one with an empty code and the one cut short are dropped. The three
	// complete ones before the cut still count.
	EXPECT_EQ(3, socialFriendsApplyText(text.data(), text.size()));
	ASSERT_EQ(3, socialFriendCount());
	const social_friend_t *a = socialFriendAt(0);
	EXPECT_EQ(0x111u, a->handle); // no handle: decoded from the code
	EXPECT_STREQ("One", a->agent_name);
	EXPECT_EQ(0, a->has_pubkey); // 63 digits are no key
	const social_friend_t *b = socialFriendAt(1);
	EXPECT_EQ(0x222u, b->handle); // handle 0: decoded too
	EXPECT_EQ(1, b->muted);
	EXPECT_EQ(77u, b->last_seen_unix);
	ASSERT_EQ(1, b->has_pubkey);
	EXPECT_EQ(std::string(32, 'a') + std::string(32, 'f'), hex(b->pubkey, 32)); // either case
	// 16909060 is 0x01020304.
	EXPECT_EQ(16909060u, b->endpoint_ipv4);
	EXPECT_EQ(27106, b->endpoint_port);
	EXPECT_EQ(5000u, b->endpoint_ttl_unix);
	const social_friend_t *c = socialFriendAt(2);
	// The code spells 0x333 but the file says 4660, which is 0x1234: a nonzero stored handle wins
	// without being compared with the code.
	EXPECT_EQ(4660u, c->handle); // a stored handle is kept
	EXPECT_EQ(std::string(31, 'n'), c->nickname);

	// A text that is no object reads nothing and keeps the list.
	const char *notObject = "  [{\"friends\": []}]";
	EXPECT_EQ(0, socialFriendsApplyText(notObject, strlen(notObject)));
	EXPECT_EQ(3, socialFriendCount());
	// Beyond 128 entries are dropped; a code that does not decode keeps handle 0.
	std::string many = "{\"friends\": [";
	// Entries 0 to 127 are kept, 128 and 129 dropped. The new list replaces the three friends from
	// before, so index 0 is the undecodable entry.
	for (int i = 0; i < 130; i++) {
		many += std::string(i ? "," : "") + "{\"code\": \"" + (i == 0 ? std::string("no such words") : code(0x9000 + i))
			+ "\"}";
	}
	many += "]}";
	EXPECT_EQ(SOCIAL_MAX_FRIENDS, socialFriendsApplyText(many.data(), many.size()));
	EXPECT_EQ(0u, socialFriendAt(0)->handle);
	EXPECT_EQ(0x9000u + 127, socialFriendAt(127)->handle);
	// Elements that are no objects end the list.
	const std::string scalars = "{\"friends\": [{\"code\": \"" + c1 + "\"}, 5, {\"code\": \"" + c2 + "\"}]}";
	// The number ends the reading, so the valid entry after it is not reached.
	EXPECT_EQ(1, socialFriendsApplyText(scalars.data(), scalars.size()));
}

TEST_F(Social, BlocksAndPresenceReadersFollowTheSameRules)
{
	const std::string blocks = "{\"blocks\": [{\"code\": \"" + code(0x55) + "\", \"agent\": \"Bad\"}, {\"agent\": \"x\"}, "
		"{\"code\": \"" + code(0x66) + "\", \"handle\": 9}]}";
	// The middle entry has no code and is dropped without ending the list, unlike a value that is
	// no object.
	EXPECT_EQ(2, socialBlocksApplyText(blocks.data(), blocks.size()));
	EXPECT_EQ(0x55u, socialBlockAt(0)->handle);
	EXPECT_STREQ("Bad", socialBlockAt(0)->agent_name);
	EXPECT_EQ(9u, socialBlockAt(1)->handle);

	// The rows run in order on one store and lean on each other. The second has no "notify" and
	// keeps the mask 1 left by the first. In the third an unknown visibility gives friends-only,
	// and the missing "social" counts as off, so only invites remains: 2. In the fourth the number
	// 1 is not true, so the mask is 0.
	const struct {
		const char *text;
		s32 vis;
		u32 mask;
	} cases[] = {
		{ "{\"visibility\": \"public\", \"notify\": {\"social\": true, \"invites\": false}}", SOCIAL_VIS_PUBLIC, 1 },
		{ "{\"visibility\": \"appear_offline\"}", SOCIAL_VIS_APPEAR_OFFLINE, 1 },
		{ "{\"visibility\": \"weird\", \"notify\": {\"invites\": true}}", SOCIAL_VIS_FRIENDS_ONLY, 2 },
		{ "{\"notify\": {\"social\": 1}}", SOCIAL_VIS_FRIENDS_ONLY, 0 },
		{ "not json", SOCIAL_VIS_FRIENDS_ONLY, 0 },
	};
	for (const auto &c : cases) {
		socialPresenceApplyText(c.text, strlen(c.text));
		EXPECT_EQ(c.vis, socialVisibilityGet()) << c.text;
		EXPECT_EQ(c.mask, socialNotifMaskGet()) << c.text;
	}
}

TEST_F(Social, FilesOnDiskLoadAtStartAndOversizedOnesAreIgnored)
{
	const std::string c = code(0x777);
	writeText(dir + "/friends.json", "{\"friends\": [{\"code\": \"" + c + "\", \"agent\": \"Disk\"}]}");
	// "invites" is absent and so counts as off; with social off too the mask is 0, which the ready
	// line shows as notify=0x0.
	writeText(dir + "/presence.json", "{\"visibility\": \"appear_offline\", \"notify\": {\"social\": false}}");
	LogMark mark;
	restart();
	EXPECT_EQ(1, socialFriendCount());
	EXPECT_EQ(0x777u, socialFriendAt(0)->handle);
	EXPECT_EQ(SOCIAL_VIS_APPEAR_OFFLINE, socialVisibilityGet());
	char ready[160];
	snprintf(ready, sizeof(ready), "SOCIAL: ready handle=0x%08x code=\"%s\" friends=1 blocks=0 vis=appear_offline notify=0x0",
		socialMyHandle(), socialMyConnectCode());
	EXPECT_EQ(1u, mark.count(ready));

	std::string big = "{\"friends\": [{\"code\": \"" + c + "\"}], \"pad\": \"";
	// The padding alone is as long as the limit, so the file as a whole is over it. The friend
	// stands before the padding: a reader that merely stopped at the limit would still find it,
	// and the count of 0 shows the file is refused whole.
	big += std::string(SOCIAL_FILE_MAX, 'x') + "\"}";
	writeText(dir + "/friends.json", big);
	restart();
	EXPECT_EQ(0, socialFriendCount());
}

TEST_F(Social, WithoutAKeyTheHandleComesFromTheDeviceUuid)
{
	// A copy others can read leaves the identity without a key.
	socialResetForTest();
	identityResetForTest();
	const std::string path = cwd() + "/xdg/qorvanevell/qv-identity.dat";
	// SetUp's identityInit wrote this file. Giving group and others read access makes the next
	// identityInit come up without a key.
	ASSERT_EQ(0, chmod(path.c_str(), 0644));
	identityInit();
	// Stops the test here if a key is present, since the checks below would then follow the
	// ordinary key path.
	ASSERT_EQ(nullptr, identityGetPubkey());
	start();
	// The 16 device id bytes take the key's place in the hash: 16 + 21 = 37 bytes with the label.
	EXPECT_EQ(pythonHandle(hex(identityGet()->device_uuid, 16)), socialMyHandle());
	const u32 h = socialMyHandle();
	socialRebindToActiveAgent("Rook");
	// Without a key the agent name is still recorded, but it does not enter the handle.
	EXPECT_EQ(h, socialMyHandle());
	EXPECT_STREQ("Rook", socialMyAgentName());
}

TEST_F(Social, NotReadyRefusesChanges)
{
	socialResetForTest();
	EXPECT_EQ(0, socialIsReady());
	// Encoding works on a store that is not ready, so the refusal comes from the store's state and
	// not from a bad code.
	EXPECT_EQ(-1, socialFriendAdd(code(5).c_str(), "x"));
	EXPECT_EQ(-1, socialBlockAdd(code(5).c_str(), "x"));
	EXPECT_EQ(0, socialFriendRemove(code(5).c_str()));
	EXPECT_EQ(0, socialFriendUpdateEndpoint(5, 1, 1, 1));
	// Eight bytes are too few for a code, and the encoder reports -1 rather than success with a
	// cut one.
	char out[8];
	EXPECT_EQ(-1, socialEncodeHandle(5, out, sizeof(out)));
	EXPECT_EQ(-1, socialEncodeHandle(5, nullptr, 64));
	u32 h = 0;
	EXPECT_EQ(-1, socialDecodeHandle(nullptr, &h));
	EXPECT_EQ(-1, socialDecodeHandle("words that are not a code", &h));
	// The round trip uses a value with the top bit set, which a signed or narrower step on the way
	// would spoil.
	EXPECT_EQ(0, socialDecodeHandle(code(0xDEADBEEF).c_str(), &h));
	EXPECT_EQ(0xDEADBEEFu, h);
}

} // namespace
