// Administration and bans: the token's sources and lengths, the failure
// records, the listings, the ban file, and a real dedicated server of ours
// administered by raw ENet peers sending CLC_ADMIN from three loopback
// addresses. (The network environment is set up in netquery_test.cpp.)
#include <gtest/gtest.h>

#include <enet/enet.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fs.h"
#include "log_fixture.h"
#include "net_internal.h"
#include "net_loopback.h"
#include "net_rawpeer.h"
#include "netadmin.h"
#include "romdata.h"
#include "strutil.h"
#include "system.h"

namespace {

using netraw::RawPeer;
using netloop::clcAuth;
using netloop::runUntil;

// Compared against log lines and the ban file as well as used to log in, so it has to be a string
// that would not turn up in either by chance. Being an array, it has a sizeof of 33, terminator
// included, which the command-line test relies on.
const char kToken32[] = "k3Yq9w0PzR7tLm2VbX8cN4sJ6hD1fGaE"; /* 32 characters */

// Reads the whole file in binary mode, so line ends are compared as written. A file that cannot be
// opened gives an empty string rather than a failure.
std::string slurp(const char *path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream s;
	s << f.rdbuf();
	return s.str();
}

// The unnamed stream is destroyed at the end of its statement, so the text is flushed and closed
// before chmod runs. Setting the mode last lets a test make a read-only file, and chmod, unlike
// file creation, is not narrowed by the umask.
void writeFile(const char *path, const std::string &text, mode_t mode)
{
	std::ofstream(path, std::ios::binary) << text;
	chmod(path, mode);
}

bool logHas(const LogMark &m, const char *text)
{
	return m.count(text) > 0;
}

// Searches the text of each line since the mark for a plain substring. It is used for the negative
// checks, that a token does not appear anywhere in the log.
bool logMentions(const LogMark &m, const char *secret)
{
	for (const std::string &l : m.lines()) {
		if (l.find(secret) != std::string::npos) {
			return true;
		}
	}
	return false;
}

// Feeds token pairs straight to serverAdminInit. The rows fix three length bands: 15 characters
// are refused, 20 are accepted with a warning, 32 are accepted quietly. The last row shows that a
// command-line token wins even when the file's value would be too short.
TEST(NetAdminToken, LengthsAndSources)
{
	struct Case {
		const char *cli;
		const char *file;
		s32 enabled;
		const char *logged;
		bool securityWarning;
	};
	const Case cases[] = {
		{"", "", 0, "ADMIN: no admin token configured — RCON disabled", false},
		{"abcdefghijklmno", "", 0,
			"ADMIN: token from --admin-token CLI is shorter than 16 characters — rejected (use a long random secret)",
			false},
		{"abcdefghijklmnopqrst", "", 1, "ADMIN: SECURITY — token from --admin-token CLI is only 20 characters", true},
		{kToken32, "", 1, "ADMIN: token loaded from --admin-token CLI (RCON enabled)", false},
		{"", kToken32, 1, "ADMIN: token loaded from server.ini [Admin] Token (RCON enabled)", false},
		{kToken32, "abc", 1, "ADMIN: token loaded from --admin-token CLI (RCON enabled)", false},
	};
	for (const Case &c : cases) {
		// A new mark for each row keeps the third row's SECURITY line from being counted in the
		// fourth, which expects none.
		LogMark mark;
		serverAdminInit(c.cli, c.file);
		EXPECT_EQ(serverAdminEnabled(), c.enabled) << c.cli << "|" << c.file;
		EXPECT_TRUE(logHas(mark, c.logged)) << c.logged;
		EXPECT_EQ(logHas(mark, "SECURITY"), c.securityWarning) << c.cli;
		// These 15 letters are the whole second token and the start of the 20-letter one, so a
		// single search covers both, including a log line that cuts the longer token short.
		EXPECT_FALSE(logMentions(mark, "abcdefghijklmno")) << "the token is never logged";
		EXPECT_FALSE(logMentions(mark, kToken32));
	}
	serverAdminInit(kToken32, "");
	EXPECT_EQ(serverAdminVerifyToken(kToken32), 1);
	// Same length as the real token and different in the last character alone, so a comparison
	// that stops early or checks just the length would be caught.
	EXPECT_EQ(serverAdminVerifyToken("k3Yq9w0PzR7tLm2VbX8cN4sJ6hD1fGaF"), 0);
	EXPECT_EQ(serverAdminVerifyToken(""), 0);
	serverAdminInit("", "");
	EXPECT_EQ(serverAdminVerifyToken(kToken32), 0) << "disabled";
}

// Writes the token file with four modes and starts the admin code on each. Read permission for
// group or others keeps RCON disabled although the token itself is long enough; 0600 and 0400 are
// accepted. The file has a CR LF and a second line, so verification succeeds only if both are cut
// off.
TEST(NetAdminToken, TheFileMustBeTheOwnersAloneAndOnlyItsFirstLineCounts)
{
	char path[FS_PATH_MAX];
	ASSERT_TRUE(fsFullPath("$S/admin-token", path, sizeof(path)));
	serverAdminReset();
	struct Case {
		mode_t mode;
		s32 enabled;
		const char *logged;
	};
	const Case cases[] = {
		{0644, 0, "can be read by other users"},
		{0640, 0, "can be read by other users"},
		{0600, 1, "(RCON enabled)"},
		{0400, 1, "(RCON enabled)"},
	};
	for (const Case &c : cases) {
		// Begin each row without a file: an ordinary user could not reopen one left read-only for
		// writing.
		remove(path);
		writeFile(path, std::string(kToken32) + "\r\nsecond line\n", c.mode);
		LogMark mark;
		serverAdminStart();
		EXPECT_EQ(serverAdminEnabled(), c.enabled) << std::oct << c.mode;
		EXPECT_TRUE(logHas(mark, c.logged)) << std::oct << c.mode;
		EXPECT_FALSE(logMentions(mark, kToken32));
		if (c.enabled) {
			EXPECT_EQ(serverAdminVerifyToken(kToken32), 1) << "the first line, without its line end";
			EXPECT_TRUE(logHas(mark, path)) << "the label names the file";
		}
	}
	remove(path);
	// With the file gone, the same start call has to disable administration again, although the
	// last row had enabled it.
	LogMark mark;
	serverAdminStart();
	EXPECT_EQ(serverAdminEnabled(), 0);
	EXPECT_TRUE(logHas(mark, "ADMIN: no admin token configured"));
}

// Checks that taking the token wipes it from the argument vector, that it beats a valid token
// file, and that it survives a second server start. The order matters: the arguments are installed
// first, then taken, and only then is the server side started.
TEST(NetAdminToken, ACommandLineTokenLeavesTheArgumentsAndWinsOverTheFile)
{
	// A writable copy, because the argument is overwritten in place and kToken32 is const.
	char tok[sizeof(kToken32)];
	memcpy(tok, kToken32, sizeof(kToken32));
	char a0[] = "test", a1[] = "--savedir", a2[] = "./save", a3[] = "--admin-token";
	char *argv[] = {a0, a1, a2, a3, tok};
	sysInitArgs(5, argv);
	char path[FS_PATH_MAX];
	ASSERT_TRUE(fsFullPath("$S/admin-token", path, sizeof(path)));
	writeFile(path, "another-token-of-enough-length-xx\n", 0600);
	serverAdminReset();
	LogMark mark;
	serverAdminTakeCommandLine();
	// Covers the 32 token bytes; the 33rd is the terminator, which is zero anyway.
	for (size_t i = 0; i + 1 < sizeof(tok); i++) {
		EXPECT_EQ(tok[i], '\0') << "byte " << i << " of the argument";
	}
	serverAdminStart();
	EXPECT_TRUE(logHas(mark, "ADMIN: token loaded from --admin-token CLI (RCON enabled)"));
	EXPECT_EQ(serverAdminVerifyToken(kToken32), 1);
	// By now the argument is blank and the file holds a different token, so this start can succeed
	// only from a copy kept inside the admin code.
	serverAdminStart();
	EXPECT_EQ(serverAdminVerifyToken(kToken32), 1) << "kept for the next server start";
	EXPECT_FALSE(logMentions(mark, kToken32));
	remove(path);
	// Static, so the replacement vector still exists if the arguments are looked at after this
	// test returns; argv and its strings live on this stack frame.
	static const char *plain[] = {"test", "--savedir", "./save"};
	sysInitArgs(3, (char **)plain);
	serverAdminReset();
}

// Covers the sliding window for one record, the address hash, and the table that maps a hash to
// its record. The third failure locks out when the first of the three is less than 60,000 ms old:
// 60999 - 1000 = 59,999 locks, 61000 - 1000 = 60,000 does not.
TEST(NetAdminFailures, ThirdFailureWithinSixtySecondsLocksOut)
{
	struct Case {
		const char *what;
		std::vector<u32> times;
		// The result expected from each call, index for index with times, so both lists in a row
		// need the same length.
		std::vector<s32> locked;
	};
	const Case cases[] = {
		{"three quick", {1000, 2000, 3000}, {0, 0, 1}},
		{"the first expired", {1000, 62000, 63000}, {0, 0, 0}},
		{"exactly 59,999 ms", {1000, 2000, 60999}, {0, 0, 1}},
		{"60,000 ms", {1000, 2000, 61000}, {0, 0, 0}},
		{"more than eight", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 0, 1, 1, 1, 1, 1, 1, 1, 1}},
	};
	for (const Case &c : cases) {
		// A zeroed record is the valid "no failures yet" state; one per row keeps the rows
		// independent.
		adminauthfail rec = {};
		for (size_t i = 0; i < c.times.size(); i++) {
			EXPECT_EQ(adminauthfail_on_failure(&rec, c.times[i]), c.locked[i]) << c.what << " #" << i;
		}
	}
	// Null hashes like no input at all, giving FNV-1a's 32-bit starting value.
	EXPECT_EQ(adminauth_ip_hash_str(nullptr), 0x811C9DC5u);
	EXPECT_EQ(adminauth_ip_hash_str("a"), 0xE40C292Cu); /* FNV-1a's published value */
	netmsgAdminAuthRateResetAll();
	/* Seventeen addresses: the last shares a full table's home entry. */
	adminauthfail *first = adminauth_ip_bucket(0x10);
	EXPECT_EQ(adminauth_ip_bucket(0x10), first);
	// The hashes run from 0x20 to 0x100 in steps of 16, so their low four bits are zero like those
	// of 0x10. They compete for the same home entry, and each must be placed elsewhere while the
	// table has room.
	for (u32 i = 1; i < 16; i++) {
		EXPECT_NE(adminauth_ip_bucket(0x10 + i * 16), first);
	}
	EXPECT_EQ(adminauth_ip_bucket(0x1000), first) << "home entry 0 taken over";
	// The table is shared by the whole process, so leave no made-up addresses in it for the tests
	// that follow.
	netmsgAdminAuthRateResetAll();
}

// Fills the client table with lobby players and lists them twice: once into the full-size buffer,
// where the last player must still appear, and once into 300 bytes, where the end is replaced by
// the truncation line. The returned length excludes the terminator.
TEST(NetAdminListing, AStatusThatDoesNotFitEndsWithTheTruncationLine)
{
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		netClientReset(&g_NetClients[i]);
		g_NetClients[i].state = CLSTATE_LOBBY;
		snprintf(g_NetClients[i].settings.name, sizeof(g_NetClients[i].settings.name), "player%02d", i);
	}
	char out[ADMIN_LISTING_MAX];
	const u32 n = netmsgAdminStatusListing(out, sizeof(out));
	EXPECT_EQ(strlen(out), n);
	EXPECT_NE(strstr(out, "  [31] player31  state=3  room=255  addr=<local>\n"), nullptr) << "fits in 4,096";
	const u32 small = netmsgAdminStatusListing(out, 300);
	EXPECT_LT(small, 300u);
	const char *cut = "\n(truncated)\n";
	ASSERT_GE(small, strlen(cut));
	// The marker has to be the very end of the text, so its own length must have been reserved
	// before the players' lines used up the 300 bytes.
	EXPECT_STREQ(out + small - strlen(cut), cut);
	EXPECT_EQ(strncmp(out, "Players: ", 9), 0);
	// g_NetClients is global; without this, later tests would start with a table full of lobby
	// players.
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		netClientReset(&g_NetClients[i]);
	}
}

// [SECTION] ban file

TEST(NetBans, FileLinesAsTheFormatSays)
{
	serverBansReset();
	std::string text = "; comment\n# also\n\n127.0.0.9\n10.0.0.1\tonlyname\n10.0.0.2\tbob\t1700000000\tspam\tand more\r\n"
		"\tnoaddr\t1\tx\n";
	for (s32 i = 0; i < 260; i++) {
		text += "10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256) + "\tn\t1\tr\n";
	}
	LogMark mark;
	EXPECT_EQ(serverBansParse(text.data(), (u32)text.size()), SERVER_BANS_MAX);
	EXPECT_EQ(mark.count("BANS: entry cap 256 reached; remaining file lines skipped"), 1u);
	const server_ban_entry *e0 = serverBansGetEntry(0);
	ASSERT_NE(e0, nullptr);
	EXPECT_STREQ(e0->addr, "10.0.0.1") << "a line without a tab is no entry";
	EXPECT_STREQ(e0->name, "") << "one tab: the address only";
	const server_ban_entry *e1 = serverBansGetEntry(1);
	EXPECT_STREQ(e1->addr, "10.0.0.2");
	EXPECT_STREQ(e1->name, "bob");
	EXPECT_EQ(e1->timestamp, 1700000000ull);
	EXPECT_STREQ(e1->reason, "spam and more") << "further tabs stay in the reason (as blanks)";
	EXPECT_STREQ(serverBansGetEntry(2)->addr, "10.1.0.0") << "an empty address is skipped";
	serverBansReset();
}

// Addresses match by value rather than by spelling: shortened and full IPv6 forms are equal, and
// an IPv4 address equals its IPv4-mapped IPv6 form. Text that is no address, such as a host name,
// is compared without regard to case.
TEST(NetBans, AddressesCompareAsBytesAndBanChecksIgnoreThePort)
{
	struct Case {
		const char *a;
		const char *b;
		s32 eq;
	};
	const Case cases[] = {
		{"2001:db8::1", "2001:0db8:0000::0001", 1},
		{"127.0.0.1", "::ffff:127.0.0.1", 1},
		{"127.0.0.1", "127.0.0.2", 0},
		{"Host.Example", "host.example", 1},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(banAddrEq(c.a, c.b), c.eq) << c.a << " " << c.b;
	}
	serverBansReset();
	EXPECT_EQ(serverBansIsBanned("10.0.0.2:5000"), 0) << "never loaded";
	const char text[] = "10.0.0.2\tb\t1\tr\n2001:db8::7\tc\t1\tr\n";
	// The size is passed without the literal's terminator, since the parser works from a length.
	serverBansParse(text, sizeof(text) - 1);
	EXPECT_EQ(serverBansIsBanned("10.0.0.2:5000"), 1);
	EXPECT_EQ(serverBansIsBanned("10.0.0.2"), 1);
	EXPECT_EQ(serverBansIsBanned("10.0.0.3:5000"), 0);
	// An IPv6 address has colons of its own, so the brackets are what separates it from the port.
	EXPECT_EQ(serverBansIsBanned("[2001:db8:0::7]:27100"), 1);
	EXPECT_EQ(serverBansIsBanned(""), 0);
	serverBansReset();
}

// Follows one ban file through load, add, update, removal and a failed save. The steps build on
// each other: the entry written by hand is first invisible to removal, then gets loaded by the
// first add, and can be removed after that.
TEST(NetBans, SavedAtomicallyAndRemovalNeedsALoadedList)
{
	char path[FS_PATH_MAX];
	ASSERT_TRUE(fsFullPath("$S/bans.ini", path, sizeof(path)));
	writeFile(path, "10.9.9.9\tx\t1\tr\n", 0644);
	serverBansReset();
	EXPECT_EQ(serverBansRemove("10.9.9.9"), 0) << "before any ban was added the file is not read";
	// The name holds a tab and a byte of value 1. A tab separates the fields of a line, so if it
	// were saved unchanged the rest of the name would be read back as the timestamp.
	EXPECT_EQ(serverBansAdd("10.0.0.7", "name\twith\x01tab", "why"), 1);
	EXPECT_EQ(serverBansGetCount(), 2) << "the first add loads the file";
	const std::string saved = slurp(path);
	// rfind with position 0 can match just at the start, so this is a prefix check. The doubled
	// backslashes mean that the header shows a literal \t, not a tab.
	EXPECT_EQ(saved.rfind("; QV2 dedicated-server ban list\n; Format: <ip>\\t<name>\\t<timestamp>\\t<reason>\n", 0), 0u);
	EXPECT_NE(saved.find("10.9.9.9\tx\t1\tr\n"), std::string::npos);
	EXPECT_NE(saved.find("10.0.0.7\tnamewithtab\t"), std::string::npos) << "no control characters in the file";
	char tmp[FS_PATH_MAX];
	fsFullPath("$S/bans.ini.tmp", tmp, sizeof(tmp));
	struct stat st;
	EXPECT_NE(stat(tmp, &st), 0) << "no temporary file left";
	// An address already listed is updated in place. The null name leaves the stored name alone
	// while the reason is replaced, as the listing below shows.
	EXPECT_EQ(serverBansAdd("10.0.0.7", nullptr, "again"), 1);
	EXPECT_EQ(serverBansGetCount(), 2) << "an update";
	char list[256];
	serverBansList(list, sizeof(list));
	EXPECT_NE(strstr(list, "10.0.0.7  namewithtab  again\n"), nullptr);
	EXPECT_EQ(serverBansRemove("10.9.9.9"), 1);
	EXPECT_EQ(serverBansRemove("10.9.9.9"), 0);
	EXPECT_EQ(slurp(path).find("10.9.9.9"), std::string::npos);
	/* A file without write permission: the list keeps the change, the old file stays. */
	chmod(path, 0444);
	const std::string before = slurp(path);
	LogMark mark;
	EXPECT_EQ(serverBansAdd("10.0.0.8", "n", "r"), 1);
	EXPECT_EQ(slurp(path), before);
	EXPECT_EQ(mark.count("BANS: MoveFileExA"), 1u);
	chmod(path, 0644);
	remove(path);
	serverBansReset();
}

// [SECTION] over the wire

std::vector<u8> clcAdmin(u8 sub, const char *token, std::function<void(netbuf *)> more = nullptr)
{
	std::vector<u8> mem(600);
	netbuf b = {mem.data(), (u32)mem.size(), 0, 0, 0};
	netbufWriteU8(&b, CLC_ADMIN);
	netbufWriteU8(&b, sub);
	netbufWriteStr(&b, token);
	if (more) {
		more(&b);
	}
	mem.resize(b.wp);
	return mem;
}

struct Reply {
	u8 code;
	std::string text;
};

// Decodes the SVC_ADMIN messages among the events a peer has gathered so far, in order of arrival.
// It starts from the first event on each call, so the size of the result can be used as a counter.
std::vector<Reply> replies(const RawPeer &p)
{
	std::vector<Reply> out;
	for (const netraw::RawEvent &e : p.events) {
		if (e.type != ENET_EVENT_TYPE_RECEIVE || e.bytes.empty() || e.bytes[0] != SVC_ADMIN) {
			continue;
		}
		// The reader takes a non-const pointer and returns strings that point into the buffer, so
		// it works on a copy, and the text is stored in the Reply before that copy goes away.
		std::vector<u8> copy = e.bytes;
		netbuf b;
		netbufStartReadData(&b, copy.data(), (u32)copy.size());
		netbufReadU8(&b);
		const u8 code = netbufReadU8(&b);
		const char *t = netbufReadStr(&b);
		out.push_back({code, t ? t : "<bad>"});
	}
	return out;
}

/* A joined raw peer: connected, authenticated, its slot known. */
struct Joined {
	std::unique_ptr<RawPeer> p;
	// 0xFF means that no slot was given, which is how the tests recognise a refused connection.
	u8 slot = 0xFF;
};

// Connects from the given loopback address, sends the authentication once the connection is up,
// and stops at the server's answer or at a disconnect. Peers already connected must be passed in
// others so that they are serviced during the wait. A refusal is no failure here; callers check
// slot or disconnected().
Joined join(const char *from, u16 port, const char *name, std::vector<RawPeer *> others)
{
	Joined j;
	j.p = RawPeer::clientFrom(from, port, NET_PROTOCOL_VER);
	others.push_back(j.p.get());
	// The condition below is evaluated again and again, so the flag keeps the authentication from
	// being sent more than once.
	bool sent = false;
	runUntil(others, [&] {
		if (j.p->connected() && !sent) {
			j.p->send(clcAuth(name));
			sent = true;
		}
		return j.p->find(ENET_EVENT_TYPE_RECEIVE, SVC_AUTH) || j.p->disconnected();
	});
	if (const netraw::RawEvent *a = j.p->find(ENET_EVENT_TYPE_RECEIVE, SVC_AUTH)) {
		j.slot = a->bytes[1];
	}
	return j;
}

/* Sends one CLC_ADMIN and waits for the next SVC_ADMIN (and a disconnect when wanted). */
Reply ask(RawPeer &p, const std::vector<u8> &msg, std::vector<RawPeer *> others = {}, bool untilGone = false)
{
	const size_t before = replies(p).size();
	p.send(msg);
	others.push_back(&p);
	runUntil(others, [&] { return replies(p).size() > before && (!untilGone || p.disconnected()); });
	const std::vector<Reply> r = replies(p);
	return r.size() > before ? r.back() : Reply{0xFF, "<none>"};
}

// Plays one server's life with three addresses: C is locked out, A becomes admin and bans B, the
// server restarts with the ban in place, and A lifts it. Separate addresses matter because
// failures and bans are kept by address; C's lock-out must not touch A.
TEST(NetAdminWire, StatusLockOutBanAcrossARestartAndUnban)
{
	const u16 port = 21801;
	char tokenPath[FS_PATH_MAX], bansPath[FS_PATH_MAX];
	ASSERT_TRUE(fsFullPath("$S/admin-token", tokenPath, sizeof(tokenPath)));
	ASSERT_TRUE(fsFullPath("$S/bans.ini", bansPath, sizeof(bansPath)));
	// The ban list is expected to be empty further down, so no file may be left from an earlier
	// run.
	remove(bansPath);
	writeFile(tokenPath, std::string(kToken32) + "\n", 0600);
	serverAdminReset();
	serverBansReset();
	netmsgAdminAuthRateResetAll();
	g_NetDedicated = 1;
	LogMark all;
	ASSERT_EQ(netStartServer(port, 8), 0);
	EXPECT_EQ(serverAdminEnabled(), 1);

	/* C: unauthenticated status, then three wrong tokens. */
	Joined c = join("127.0.0.3", port, "c", {});
	ASSERT_NE(c.slot, 0xFF);
	// This refusal must not count as a failed login. If it did, the second wrong token would
	// already be the third failure and would not get code 1.
	Reply r = ask(*c.p, clcAdmin(ADMIN_SUB_STATUS, ""));
	EXPECT_EQ(r.code, 2);
	EXPECT_EQ(r.text, "Not authenticated.  Send ADMIN_AUTH with a valid token first.");
	r = ask(*c.p, clcAdmin(ADMIN_SUB_AUTH, "wrong-token-number-one-xxxxxxxxx"));
	EXPECT_EQ(r.code, 1);
	EXPECT_EQ(r.text, "Invalid admin token.");
	r = ask(*c.p, clcAdmin(ADMIN_SUB_AUTH, "wrong-token-number-two-xxxxxxxxx"));
	EXPECT_EQ(r.code, 1);
	// The third failure brings a reply and then a disconnect, so wait for both before looking at
	// the reason.
	r = ask(*c.p, clcAdmin(ADMIN_SUB_AUTH, "wrong-token-number-three-xxxxxxx"), {}, true);
	EXPECT_EQ(r.code, 6);
	EXPECT_EQ(r.text, "Too many failed admin authentication attempts.");
	ASSERT_NE(c.p->disconnected(), nullptr);
	EXPECT_EQ(c.p->disconnected()->data, (u32)DISCONNECT_ADMIN_AUTH);
	EXPECT_EQ(all.count("NET: ADMIN_SUB_AUTH rate limit — disconnect client"), 1u);

	/* A: the token; B: a player to ban. */
	Joined a = join("127.0.0.1", port, "a", {});
	Joined b = join("127.0.0.2", port, "b", {a.p.get()});
	ASSERT_NE(a.slot, 0xFF);
	ASSERT_NE(b.slot, 0xFF);
	// ask adds the peer it sends from, so the list needs just B, who has to be serviced while A
	// talks to the server.
	std::vector<RawPeer *> both = {b.p.get()};
	r = ask(*a.p, clcAdmin(ADMIN_SUB_AUTH, kToken32), both);
	EXPECT_EQ(r.code, 0);
	EXPECT_EQ(r.text, "Admin authenticated.");
	r = ask(*a.p, clcAdmin(ADMIN_SUB_STATUS, ""), both);
	EXPECT_EQ(r.code, 17);
	EXPECT_EQ(r.text.rfind("Players: ", 0), 0u) << r.text;
	EXPECT_NE(r.text.find(" / 8  Tick: "), std::string::npos) << r.text;
	EXPECT_NE(r.text.find("] b  state="), std::string::npos) << r.text;
	EXPECT_NE(r.text.find("addr=127.0.0.2:"), std::string::npos) << r.text;
	r = ask(*a.p, clcAdmin(ADMIN_SUB_BANLIST, ""), both);
	EXPECT_EQ(r.code, 16);
	EXPECT_EQ(r.text, "(no bans)\n");
	// Slot 40 lies outside a server opened for 8 clients, so the number from the message has to be
	// range-checked before it is used.
	r = ask(*a.p, clcAdmin(ADMIN_SUB_KICK, "", [](netbuf *m) {
		netbufWriteU8(m, 40);
		netbufWriteStr(m, "");
	}), both);
	EXPECT_EQ(r.code, 4);
	EXPECT_EQ(r.text, "No such client.");
	r = ask(*a.p, clcAdmin(9, ""), both);
	EXPECT_EQ(r.code, 3);
	EXPECT_EQ(r.text, "Unknown admin subcode.");
	const u8 bslot = b.slot;
	r = ask(*a.p, clcAdmin(ADMIN_SUB_BAN, "", [bslot](netbuf *m) {
		netbufWriteU8(m, bslot);
		netbufWriteStr(m, "aimbot");
	}), both);
	EXPECT_EQ(r.code, 0);
	EXPECT_EQ(r.text, "Banned.");
	// The reply goes to A while B's disconnect travels on another connection, so it may arrive
	// later and needs its own wait.
	ASSERT_TRUE(runUntil({a.p.get(), b.p.get()}, [&] { return b.p->disconnected() != nullptr; }));
	const std::string file = slurp(bansPath);
	EXPECT_NE(file.find("\n127.0.0.2\tb\t"), std::string::npos) << file;
	EXPECT_NE(file.find("\taimbot\n"), std::string::npos) << file;
	Joined b2 = join("127.0.0.2", port, "b", {a.p.get()});
	ASSERT_NE(b2.p->disconnected(), nullptr);
	EXPECT_EQ(b2.p->disconnected()->data, (u32)DISCONNECT_BANNED);

	/* A restart reads the list again: B stays out. */
	netDisconnect();
	// Forget the list in memory, so that a ban after the restart can only have come from the file.
	serverBansReset();
	ASSERT_EQ(netStartServer(port, 8), 0);
	Joined b3 = join("127.0.0.2", port, "b", {});
	ASSERT_NE(b3.p->disconnected(), nullptr);
	EXPECT_EQ(b3.p->disconnected()->data, (u32)DISCONNECT_BANNED);
	Joined a2 = join("127.0.0.1", port, "a", {});
	ASSERT_NE(a2.slot, 0xFF);
	// The correct token inside another subcommand grants nothing: admin rights belong to a
	// connection and start with ADMIN_SUB_AUTH. That is also why the later messages can leave the
	// token empty.
	r = ask(*a2.p, clcAdmin(ADMIN_SUB_UNBAN, kToken32, [](netbuf *m) { netbufWriteStr(m, "127.0.0.2"); }));
	EXPECT_EQ(r.code, 2) << "a new connection is not an admin yet";
	r = ask(*a2.p, clcAdmin(ADMIN_SUB_AUTH, kToken32));
	EXPECT_EQ(r.code, 0);
	r = ask(*a2.p, clcAdmin(ADMIN_SUB_BANLIST, ""));
	EXPECT_EQ(r.code, 16);
	EXPECT_EQ(r.text, "127.0.0.2  b  aimbot\n");
	r = ask(*a2.p, clcAdmin(ADMIN_SUB_UNBAN, "", [](netbuf *m) { netbufWriteStr(m, "127.0.0.2"); }));
	EXPECT_EQ(r.code, 0);
	EXPECT_EQ(r.text, "Unbanned.");
	r = ask(*a2.p, clcAdmin(ADMIN_SUB_UNBAN, "", [](netbuf *m) { netbufWriteStr(m, "127.0.0.2"); }));
	EXPECT_EQ(r.code, 4);
	EXPECT_EQ(r.text, "Address not in ban list.");
	r = ask(*a2.p, clcAdmin(ADMIN_SUB_UNBAN, "", [](netbuf *m) { netbufWriteStr(m, ""); }));
	EXPECT_EQ(r.code, 3);
	EXPECT_EQ(r.text, "Missing address.");
	Joined b4 = join("127.0.0.2", port, "b", {a2.p.get()});
	EXPECT_NE(b4.slot, 0xFF) << "unbanned";

	EXPECT_FALSE(logMentions(all, kToken32)) << "the token is in no log line";
	EXPECT_EQ(slurp(bansPath).find(kToken32), std::string::npos);
	netDisconnect();
	g_NetDedicated = 0;
	remove(tokenPath);
	remove(bansPath);
	serverAdminReset();
	serverBansReset();
}

// With no token from either source, even a well-formed one is refused with code 1 and a text of
// its own. The connection stays open, and the test then uses it for a malformed message.
TEST(NetAdminWire, WithoutATokenEveryAuthenticationIsRefusedAndCounted)
{
	const u16 port = 21802;
	char tokenPath[FS_PATH_MAX];
	ASSERT_TRUE(fsFullPath("$S/admin-token", tokenPath, sizeof(tokenPath)));
	remove(tokenPath);
	serverAdminReset();
	netmsgAdminAuthRateResetAll();
	g_NetDedicated = 1;
	ASSERT_EQ(netStartServer(port, 8), 0);
	Joined c = join("127.0.0.4", port, "c", {});
	ASSERT_NE(c.slot, 0xFF);
	Reply r = ask(*c.p, clcAdmin(ADMIN_SUB_AUTH, kToken32));
	EXPECT_EQ(r.code, 1);
	EXPECT_EQ(r.text, "Admin RCON is not enabled on this server.");
	/* A malformed message: cut inside its token. */
	LogMark mark;
	// The string's length field is 40, low byte first, but a single byte follows, so reading the
	// token runs past the end of the packet.
	c.p->send({CLC_ADMIN, 0, 40, 0, 'x'});
	runUntil({c.p.get()}, [&] { return mark.count("NET: malformed CLC_ADMIN from client") > 0; });
	EXPECT_EQ(mark.count("NET: malformed CLC_ADMIN from client"), 1u);
	netDisconnect();
	g_NetDedicated = 0;
}

} // namespace
