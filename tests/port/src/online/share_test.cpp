// The share service on the test's clock with real keys and real sockets on
// loopback, the real mod manager and packer over a mods folder of the
// test's own, and the real file transfer answering requests: the receive
// checks, the allowance per sender and kind, the friends' aggregate and
// statistics, the public list file as python3's json reads it, the minute
// broadcasts, and requests served and refused.
#include <sys/stat.h>

#include <map>

#include "config.h"
#include "filetransfer.h"
#include "fs.h"
#include "assetcatalog.h"
#include "listenroom.h"
#include "modmgr.h"
#include "modmigrate.h"
#include "peer_fixture.h"
#include "playerstats.h"
#include "share.h"
#include "zip_fixture.h"

using namespace peerfix;

namespace {

/* A QVSHR frame as the protocol lays it out, signed with the peer's key. */
std::vector<u8> shareFrame(const Peer &p, u8 kind, u32 target, const std::vector<u8> &payload, u32 seq = 0)
{
	// Layout: 22 header bytes, the payload, 32 bytes of public key and 64 of signature, 118
	// besides the payload. The header starts zeroed, so byte 7, which has no assignment below,
	// goes out as 0; the python3 friend asserts that value.
	std::vector<u8> f(SHARE_HEADER_SIZE, 0);
	memcpy(f.data(), "QVSHR", 5);
	f[5] = SHARE_FRAME_VERSION;
	f[6] = kind;
	wr32(&f[8], p.handle);
	wr32(&f[12], target);
	wr32(&f[16], seq);
	// The length field counts the payload alone, not the key and signature behind it. It is 16
	// bits wide, so a payload has to stay below 65,536 bytes for the frame to describe itself.
	wr16(&f[20], (u16)payload.size());
	f.insert(f.end(), payload.begin(), payload.end());
	f.insert(f.end(), p.pub, p.pub + 32);
	// Room for the signature is added before signing, so f.size() - 64 is its offset. The signed
	// length stops after the key: header, payload and key are covered together with the domain
	// tag, and the tag itself does not travel in the frame.
	f.resize(f.size() + 64);
	p.sign(f, SHARE_HEADER_SIZE + payload.size() + 32, g_ShareDomainTag, SHARE_TAG_SIZE, f.size() - 64);
	return f;
}

// One length byte, then the text without a terminator: "Alpha" becomes 05 and five letters. A text
// above 255 bytes would wrap the length byte and break the records after it.
void putText(std::vector<u8> &b, const std::string &s)
{
	b.push_back((u8)s.size());
	b.insert(b.end(), s.begin(), s.end());
}

void put32(std::vector<u8> &b, u32 v)
{
	// Lowest byte first whatever the host's byte order: 2048 (0x800) is written 00 08 00 00.
	for (int i = 0; i < 4; i++) {
		b.push_back((u8)(v >> (8 * i)));
	}
}

// One mod as a manifest carries it. With hash set, the record ends in a flag of 1 and 32 filler
// bytes; otherwise the flag is 0 and nothing follows it.
struct ModRecord {
	std::string id, name, version;
	u32 size;
	bool hash = false;
};

// A negative count writes the true number of records. Another value writes a count that may
// disagree with them, such as 5 in front of a single record, to see how the reader copes. The
// count is one byte.
std::vector<u8> modsPayload(const std::vector<ModRecord> &mods, int count = -1)
{
	std::vector<u8> b{ (u8)(count < 0 ? mods.size() : (size_t)count) };
	for (const ModRecord &m : mods) {
		putText(b, m.id);
		putText(b, m.name);
		putText(b, m.version);
		put32(b, m.size);
		b.push_back(m.hash ? 1 : 0);
		if (m.hash) {
			// The hash's content is a constant because the receiver is expected to step over it;
			// what matters is that its 32 bytes are there to be skipped.
			b.insert(b.end(), 32, 0xab);
		}
	}
	return b;
}

// Four 32-bit words, 16 bytes in all, with the last one left at 0. Tests lengthen or shorten the
// result by a byte to probe the minimum size.
std::vector<u8> statsPayload(u32 kills, u32 deaths, u32 missions)
{
	std::vector<u8> b;
	put32(b, kills);
	put32(b, deaths);
	put32(b, missions);
	put32(b, 0);
	return b;
}

// A request is just the mod's id with its length byte in front.
std::vector<u8> requestPayload(const std::string &id)
{
	std::vector<u8> b;
	putText(b, id);
	return b;
}

/* A received frame, taken apart (and its signature checked against pub). */
struct Got {
	u8 kind = 0;
	u32 sender = 0, target = 0, seq = 0;
	std::vector<u8> payload;
	// Stays false whenever parse gives up early, so a test that checks signedOk also catches a
	// frame that could not be taken apart.
	bool signedOk = false;
};

Got parse(const std::vector<u8> &f, const u8 *pub)
{
	Got g;
	// The minimum size is checked first because the reads at fixed offsets below, the length field
	// at byte 20 among them, rely on it.
	if (f.size() < SHARE_FRAME_OVERHEAD || memcmp(f.data(), "QVSHR", 5) != 0) {
		return g;
	}
	const u16 len = rd16(&f[20]);
	// The size must match exactly: 16 payload bytes mean 134 in the frame. A frame that is longer
	// or shorter comes back as an empty Got.
	if (f.size() != (size_t)len + SHARE_FRAME_OVERHEAD) {
		return g;
	}
	g.kind = f[6];
	g.sender = rd32(&f[8]);
	g.target = rd32(&f[12]);
	g.seq = rd32(&f[16]);
	g.payload.assign(f.begin() + SHARE_HEADER_SIZE, f.begin() + SHARE_HEADER_SIZE + len);
	// Rebuilds what the sender signed: the frame up to and including the key, with the domain tag
	// appended. The signature's own 64 bytes are left out.
	std::vector<u8> msg(f.begin(), f.begin() + SHARE_HEADER_SIZE + len + 32);
	msg.insert(msg.end(), g_ShareDomainTag, g_ShareDomainTag + SHARE_TAG_SIZE);
	// Two conditions: the key inside the frame is the expected one, and the signature verifies
	// with it. Without the first, a frame signed properly by some other key could not be told
	// apart by its key field.
	g.signedOk = memcmp(&f[SHARE_HEADER_SIZE + len], pub, 32) == 0
		&& ed25519Verify(&f[SHARE_HEADER_SIZE + len + 32], msg.data(), msg.size(), pub) == 1;
	return g;
}

/* The ids of a public mods payload. */
std::vector<std::string> announcedIds(const std::vector<u8> &p)
{
	std::vector<std::string> ids;
	// Starts behind the count byte. at(0) in the loop condition throws on an empty payload, while
	// the later reads are unchecked and rely on a well-formed manifest.
	size_t off = 1;
	for (u32 i = 0; i < p.at(0); i++) {
		std::string id(p.begin() + (long)off + 1, p.begin() + (long)off + 1 + p[off]);
		// Three length-prefixed texts are stepped over in turn: id, name and version. Each step
		// reads the length byte at the current offset, so their order matters.
		off += 1 + p[off];
		off += 1 + p[off];
		off += 1 + p[off];
		// Four bytes of size and the hash flag. This fits records whose flag is 0; a record with a
		// hash would need 32 bytes more.
		off += 5;
		ids.push_back(id);
	}
	// Ending exactly at the payload's end shows that the count byte agrees with the records and
	// that nothing trails them.
	EXPECT_EQ(off, p.size());
	return ids;
}

std::string modJson(const std::string &id, const std::string &name, const std::string &version = "1.0")
{
	// The texts go in unescaped, so callers must not pass quotes or backslashes.
	return "{\"id\":\"" + id + "\",\"name\":\"" + name + "\",\"version\":\"" + version + "\"}";
}

/* The online fixture, the share service bound to a free port, the file
 * transfer, and a mods folder of the test's own for the real manager. */
class Share : public Online {
protected:
	std::string root, oldCwd;
	// Owns the strings that argv points into. Changing args after argv is filled could leave those
	// pointers dangling, so both are members and live as long as the test.
	std::vector<std::string> args;
	std::vector<char *> argv;

	void SetUp() override
	{
		Online::SetUp();
		root = cwd() + "/modroot";
		oldCwd = cwd();
		// The folder is emptied before each test, so mods and saves of the previous one cannot
		// show up in the manager's scan.
		ASSERT_EQ(0, system(("rm -rf '" + root + "' && mkdir -p '" + root + "/mods' '" + root + "/save'").c_str()));
		ASSERT_EQ(0, chdir(root.c_str()));
		// The one-shot migration has run for this folder: folder mods stay folders.
		writeFile(root + "/mods/" + modMigrateSentinelName(), "done\n");
		args = { "qv_online_share_test", "--savedir", root + "/save", "--basedir", root };
		argv.clear();
		for (std::string &s : args) {
			argv.push_back(s.data());
		}
		// The closing null pointer follows the C convention for argv and is not part of the count,
		// which comes from args.size().
		argv.push_back(nullptr);
		sysInitArgs((s32)args.size(), argv.data());
		fsInit();
		// Whatever a previous test left in the manager is dropped and the list of enabled mods
		// emptied. The manager is started again by startMods, once the test has put its mods in
		// the folder.
		modmgrShutdown();
		configSetFromString("Mods.EnabledMods", "");
		assetCatalogInit();

		shareResetForTest();
		fileTransferResetForTest();
		listeningRoomInit();
		// Both services run on the fixture's clock, so a wait of a minute is a call of advance.
		// The hooks are set after the resets; tests that reset the share service midway set its
		// clock again as well.
		g_ShareMsClock = msClock;
		g_FileTransferMsClock = msClock;
		// Port 0 lets the system pick a free port, so runs side by side do not collide.
		// shareLocalPort tells which one it was.
		g_ShareBindPort = 0;
		g_FileTransferBindPort = 0;
	}

	void TearDown() override
	{
		shareResetForTest();
		fileTransferResetForTest();
		listeningRoomInit();
		modmgrShutdown();
		// The working directory goes back before the base fixture tears down, since SetUp changed
		// it after the base had been set up.
		EXPECT_EQ(0, chdir(oldCwd.c_str()));
		Online::TearDown();
	}

	static void writeFile(const std::string &path, const std::string &bytes)
	{
		// The path stands in single quotes inside the shell command, so it must not contain one
		// itself. Missing parent folders are created, which lets a mod's files be given as
		// "data/x.txt".
		shell("mkdir -p \"$(dirname '" + path + "')\"");
		// The stream is a temporary: it is flushed and closed at the end of this statement, so the
		// file is complete when the helper returns.
		std::ofstream(path, std::ios::binary) << bytes;
	}

	void folderMod(const std::string &dir, const std::string &json, const std::map<std::string, std::string> &files = {})
	{
		writeFile(root + "/mods/" + dir + "/mod.json", json);
		for (const auto &f : files) {
			writeFile(root + "/mods/" + dir + "/" + f.first, f.second);
		}
	}

	/* An archive mod written by python3's zipfile. */
	void archiveMod(const std::string &file, const std::string &json)
	{
		// The path and the JSON sit in raw triple-quoted python literals, so the JSON's double
		// quotes need no escaping. Three single quotes in a row would end the literal early.
		const std::string py = "import zipfile\nz = zipfile.ZipFile(r'''" + root + "/mods/" + file
			+ "''', 'w')\nz.writestr('mod.json', r'''" + json + "''')\nz.writestr('data/a.txt', 'payload')\nz.close()\n";
		// A failing ASSERT in a helper returns from the helper alone; the test goes on and would
		// then fail where it looks for the mod.
		ASSERT_EQ(0, zipfix::python(py));
	}

	void startMods()
	{
		// Shut down first, so that init starts afresh with the folder's present content. Mods must
		// therefore be written before this call.
		modmgrShutdown();
		modmgrInit();
		ASSERT_NE(modmgrGetModsDir(), nullptr);
	}

	/* The share service (and the file transfer) on free ports, frames to
	 * friends going to the given peer's port. */
	void startShare(const Peer *to = nullptr)
	{
		// Without a peer the port that frames are sent to stays as it was; tests that only receive
		// do not need it.
		if (to) {
			g_SharePeerPort = to->port;
		}
		shareInit();
		ASSERT_NE(0, shareLocalPort());
	}

	/* A friend with an endpoint on loopback. */
	void reachable(const Peer &p) { ASSERT_EQ(1, socialFriendUpdateEndpoint(p.handle, 0x7f000001u, p.port, 3600)); }

	// Hands the frame straight to the receive function, with no socket in between. The source
	// address is loopback for every peer, so whatever is counted per address is shared by all of
	// them; p gives only the source port.
	void toShare(const Peer &p, const std::vector<u8> &f) { shareReceiveDatagram(f.data(), (u32)f.size(), loopback(), p.port); }

	/* Every share frame waiting on the peer's socket, taken apart. */
	std::vector<Got> frames(Peer &p)
	{
		// Reads what has arrived and checks each frame against our own identity's key, since it is
		// the service that signed them.
		std::vector<Got> out;
		for (const std::vector<u8> &f : p.received()) {
			out.push_back(parse(f, identityGetPubkey()));
		}
		return out;
	}
};

// [SECTION] receiving

TEST_F(Share, DropsMalformedForeignAndForgedFramesBeforeDispatch)
{
	Peer rook("Rook"), stranger("Stranger"), blocked("Blocked");
	rook.befriend();
	blocked.befriend();
	ASSERT_EQ(1, socialBlockAdd(codeOf(blocked.handle).c_str(), "Blocked"));
	startShare();
	const u32 me = socialMyHandle();
	const std::vector<u8> good = shareFrame(rook, SHARE_KIND_PROFILE_STATS, me, statsPayload(1, 2, 3));
	// 118 bytes of header, key and signature around the 16 bytes of statistics. The cases below
	// are mostly this frame with one thing changed.
	ASSERT_EQ(good.size(), 118u + 16u);

	Peer other("Other");
	struct Case {
		const char *what;
		std::vector<u8> frame;
	};
	std::vector<Case> cases;
	cases.push_back({ "117 bytes", std::vector<u8>(good.begin(), good.begin() + 117) });
	{
		// An empty payload makes a frame of 118 bytes, so dropping one leaves 117. Unlike the case
		// before it, its length field of 0 does not already disagree with so short a frame by 16
		// bytes.
		std::vector<u8> f = shareFrame(rook, SHARE_KIND_PROFILE_STATS, me, {});
		f.pop_back(); // 117 bytes of an empty payload
		cases.push_back({ "117-byte empty frame", f });
	}
	{
		std::vector<u8> f = good;
		f[5] = 2;
		cases.push_back({ "version 2", f });
	}
	{
		std::vector<u8> f = good;
		memcpy(f.data(), "QVSHX", 5);
		cases.push_back({ "magic", f });
	}
	{
		std::vector<u8> f = good;
		// The real payload has 16 bytes; 17 here and 15 in the next case are the nearest wrong
		// values on either side.
		wr16(&f[20], 17);
		cases.push_back({ "length field above the size", f });
	}
	{
		std::vector<u8> f = good;
		wr16(&f[20], 15);
		cases.push_back({ "length field below the size", f });
	}
	{
		std::vector<u8> f = good;
		f.push_back(0);
		cases.push_back({ "a trailing byte", f });
	}
	{
		// Built and signed properly, with a length field that matches, so what speaks against it
		// is the payload limit of 1,024 bytes, passed by one.
		std::vector<u8> f = shareFrame(rook, SHARE_KIND_PROFILE_STATS, me, std::vector<u8>(1025, 0));
		cases.push_back({ "payload of 1,025", f });
	}
	cases.push_back({ "addressed to another friend",
		shareFrame(rook, SHARE_KIND_PROFILE_STATS, other.handle, statsPayload(9, 9, 9)) });
	cases.push_back({ "addressed to no one", shareFrame(rook, SHARE_KIND_PROFILE_STATS, 0, statsPayload(9, 9, 9)) });
	cases.push_back({ "stranger", shareFrame(stranger, SHARE_KIND_PROFILE_STATS, me, statsPayload(9, 9, 9)) });
	cases.push_back({ "blocked friend", shareFrame(blocked, SHARE_KIND_PROFILE_STATS, me, statsPayload(9, 9, 9)) });
	{
		std::vector<u8> f = good;
		// Flips the lowest bit of the kills value. The length, addresses and key all still fit,
		// which leaves the signature check to notice.
		f[SHARE_HEADER_SIZE] ^= 1; // payload changed after signing
		cases.push_back({ "spoiled signature", f });
	}
	{
		// Another key claiming the friend's handle.
		std::vector<u8> f = shareFrame(other, SHARE_KIND_PROFILE_STATS, me, statsPayload(9, 9, 9));
		// The handle is replaced first and the frame signed again after it, so the signature is
		// genuine for the key in the frame. What remains wrong is that this key does not produce
		// rook's handle.
		wr32(&f[8], rook.handle);
		other.sign(f, SHARE_HEADER_SIZE + 16 + 32, g_ShareDomainTag, SHARE_TAG_SIZE, f.size() - 64);
		cases.push_back({ "key not binding the handle", f });
	}
	for (const Case &c : cases) {
		// Six seconds pass the five-second allowance, so a drop cannot be put down to the frame
		// before it.
		advance(6000);
		toShare(rook, c.frame);
		// All three possible senders are checked after each case, so a frame credited to the wrong
		// friend would show as well.
		EXPECT_EQ(nullptr, shareProfileFor(rook.handle)) << c.what;
		EXPECT_EQ(nullptr, shareProfileFor(stranger.handle)) << c.what;
		EXPECT_EQ(nullptr, shareProfileFor(blocked.handle)) << c.what;
	}
	// None of them used up the friend's allowance: the good frame passes at once.
	toShare(rook, good);
	const share_profile_t *pr = shareProfileFor(rook.handle);
	ASSERT_NE(nullptr, pr);
	EXPECT_EQ(1u, pr->kills);
	EXPECT_EQ(2u, pr->deaths);
	EXPECT_EQ(3u, pr->missions_completed);
	// The time of receipt comes from the test's clock, which has not moved since the good frame
	// was handed over.
	EXPECT_EQ(clockMs(), pr->last_seen_ms);
}

TEST_F(Share, BindsTheFirstKeyAndRefusesAnotherForTheSameFriend)
{
	Peer rook("Rook");
	rook.befriend();
	startShare();
	// The first accepted frame also stores the sender's key with the friend, which the next checks
	// read back from the friend list.
	toShare(rook, shareFrame(rook, SHARE_KIND_PROFILE_STATS, socialMyHandle(), statsPayload(5, 0, 0)));
	ASSERT_NE(nullptr, shareProfileFor(rook.handle));
	ASSERT_TRUE(socialFriendByHandle(rook.handle)->has_pubkey);
	EXPECT_EQ(0, memcmp(socialFriendByHandle(rook.handle)->pubkey, rook.pub, 32));

	// The same agent name on a new key derives another handle: a frame
	// carrying the old handle with the new key does not bind and is dropped.
	Peer rotated("Rook");
	// Built with the new key's own handle, then given the old one and signed again, so the
	// signature holds and the mismatch between key and handle is the one thing left to refuse.
	std::vector<u8> f = shareFrame(rotated, SHARE_KIND_PROFILE_STATS, socialMyHandle(), statsPayload(6, 0, 0));
	wr32(&f[8], rook.handle);
	rotated.sign(f, SHARE_HEADER_SIZE + 16 + 32, g_ShareDomainTag, SHARE_TAG_SIZE, f.size() - 64);
	advance(6000);
	toShare(rook, f);
	// The value of the first frame is still there: 5, not the 6 that the other key tried to
	// report.
	EXPECT_EQ(5u, shareProfileFor(rook.handle)->kills);

	// A frame to our bootstrap handle (a friend who added us before we
	// loaded an agent) is ours too.
	toShare(rook, shareFrame(rook, SHARE_KIND_PROFILE_STATS, socialDeriveHandleFromPubkey(identityGetPubkey()),
		statsPayload(8, 0, 0)));
	// The frame before was refused and did not use up rook's allowance, so this one passes without
	// another advance and replaces 5 by 8.
	EXPECT_EQ(8u, shareProfileFor(rook.handle)->kills);
}

TEST_F(Share, AllowsOneFramePerSenderAndKindEveryFiveSeconds)
{
	Peer rook("Rook"), wren("Wren");
	rook.befriend();
	wren.befriend();
	startShare();
	const u32 me = socialMyHandle();
	// Each frame is built with a kills value of its own, so the stored profile tells which frame
	// was the last to be taken.
	auto stats = [&](const Peer &p, u32 kills) {
		return shareFrame(p, SHARE_KIND_PROFILE_STATS, me, statsPayload(kills, 0, 0));
	};
	auto mods = [&](const Peer &p, const char *name) {
		return shareFrame(p, SHARE_KIND_PUBLIC_MODS, me, modsPayload({ { "m.one", name, "1", 10 } }));
	};
	// First stats, then after gap ms the second frame: is it dispatched?
	struct Case {
		const char *what;
		u32 gapMs;
		bool secondIsMods;
		bool otherSender;
		bool passes;
	} cases[] = {
		{ "same kind 3 s apart", 3000, false, false, false },
		{ "same kind 4,999 ms apart", 4999, false, false, false },
		{ "same kind 5 s apart", 5000, false, false, true },
		{ "another kind 3 s apart", 3000, true, false, true },
		{ "another kind at once", 0, true, false, true },
		{ "another friend at once", 0, false, true, true },
	};
	u32 kills = 100;
	for (const Case &c : cases) {
		// Every case starts with empty allowances, profiles and aggregate. The clock and port
		// hooks are set again after the reset.
		shareResetForTest();
		g_ShareMsClock = msClock;
		g_ShareBindPort = 0;
		advance(60000);
		toShare(rook, stats(rook, ++kills));
		ASSERT_NE(nullptr, shareProfileFor(rook.handle)) << c.what;
		advance(c.gapMs);
		const Peer &second = c.otherSender ? wren : rook;
		if (c.secondIsMods) {
			toShare(second, mods(second, "Second"));
			// The aggregate was empty after the reset, so its size of 1 or 0 is the verdict on the
			// second frame.
			EXPECT_EQ(c.passes ? 1 : 0, shareAggregateModCount()) << c.what;
		} else {
			toShare(second, stats(second, ++kills));
			const share_profile_t *pr = shareProfileFor(second.handle);
			// In the first case the frames carry 101 and 102. The second is refused, the profile
			// stays at 101, and the comparison gives false as the table expects. For another
			// friend a refusal would leave no profile at all, hence the null check.
			EXPECT_EQ(c.passes, pr && pr->kills == kills) << c.what;
		}
	}
}

TEST_F(Share, ForgedFramesDoNotUseUpAFriendsAllowance)
{
	Peer rook("Rook"), forger("Forger");
	rook.befriend();
	startShare();
	std::vector<u8> forged = shareFrame(forger, SHARE_KIND_PROFILE_STATS, socialMyHandle(), statsPayload(666, 0, 0));
	// Patched after signing: the key does not belong to the handle, and the signature no longer
	// covers the bytes as they stand.
	wr32(&forged[8], rook.handle);
	toShare(forger, forged);
	// Far less than five seconds. If the forged frame had been charged to rook, the genuine one
	// would be refused here.
	advance(100);
	toShare(rook, shareFrame(rook, SHARE_KIND_PROFILE_STATS, socialMyHandle(), statsPayload(7, 0, 0)));
	ASSERT_NE(nullptr, shareProfileFor(rook.handle));
	EXPECT_EQ(7u, shareProfileFor(rook.handle)->kills);
}

TEST_F(Share, LimitsFramesPerSourceAddressBeforeSignatureWork)
{
	Peer rook("Rook");
	rook.befriend();
	startShare();
	// A flood of spoiled frames from one address uses up its allowance; a
	// good frame from that address in the same second is then not read.
	std::vector<u8> bad = shareFrame(rook, SHARE_KIND_PROFILE_STATS, socialMyHandle(), statsPayload(1, 0, 0));
	// Spoils the last byte of the signature, so everything before the signature check looks right.
	bad.back() ^= 1;
	// The clock stands still during the loop, so all 40 frames fall into the same moment and none
	// of the address's allowance comes back.
	for (int i = 0; i < 40; i++) {
		toShare(rook, bad);
	}
	const std::vector<u8> good = shareFrame(rook, SHARE_KIND_PROFILE_STATS, socialMyHandle(), statsPayload(2, 0, 0));
	toShare(rook, good);
	EXPECT_EQ(nullptr, shareProfileFor(rook.handle));
	// From another address it passes.
	shareReceiveDatagram(good.data(), (u32)good.size(), htonl(0x7f000002u), rook.port);
	EXPECT_NE(nullptr, shareProfileFor(rook.handle));
}

// [SECTION] aggregate and statistics

TEST_F(Share, KeepsFriendsPublicModsByOwnerAndId)
{
	Peer rook("Rook"), wren("Wren");
	rook.befriend();
	wren.befriend();
	startShare(&rook);
	const u32 me = socialMyHandle();
	LogMark log;
	toShare(rook, shareFrame(rook, SHARE_KIND_PUBLIC_MODS, me,
		modsPayload({ { "alpha.pack", "Alpha", "1.0", 2048 }, { "beta_pack", "Beta", "2", 4096, true } })));
	ASSERT_EQ(2, shareAggregateModCount());
	char line[96];
	snprintf(line, sizeof(line), "SHARE: mods manifest from 0x%08x (now 2 aggregate)", rook.handle);
	EXPECT_EQ(1u, log.count(line));
	// Entries keep the order in which they arrived: alpha.pack at 0, beta_pack at 1.
	const share_mod_entry_t *b = shareAggregateModAt(1);
	EXPECT_EQ(rook.handle, b->owner_handle);
	EXPECT_STREQ("beta_pack", b->mod_id);
	EXPECT_STREQ("Beta", b->display_name);
	EXPECT_STREQ("2", b->version);
	EXPECT_EQ(4096u, b->size_bytes);
	EXPECT_EQ(0, b->has_sha256); // a carried hash is skipped

	// The same owner and id update the entry; the same id from another owner is another entry.
	advance(6000);
	// This manifest no longer names beta_pack, yet three entries are expected below. A manifest
	// adds and updates; leaving a mod out does not remove it from the aggregate.
	toShare(rook, shareFrame(rook, SHARE_KIND_PUBLIC_MODS, me, modsPayload({ { "alpha.pack", "Alpha II", "1.1", 1 } })));
	toShare(wren, shareFrame(wren, SHARE_KIND_PUBLIC_MODS, me, modsPayload({ { "alpha.pack", "Wren's", "9", 3 } })));
	ASSERT_EQ(3, shareAggregateModCount());
	EXPECT_STREQ("Alpha II", shareAggregateModAt(0)->display_name);
	EXPECT_STREQ("1.1", shareAggregateModAt(0)->version);
	EXPECT_EQ(clockMs(), shareAggregateModAt(0)->last_seen_ms);
	EXPECT_EQ(wren.handle, shareAggregateModAt(2)->owner_handle);
	snprintf(line, sizeof(line), "SHARE: mods manifest from 0x%08x (now 3 aggregate)", wren.handle);
	EXPECT_EQ(1u, log.count(line));
}

TEST_F(Share, ReadsRecordsOnlyWhileTheyFitAndCutsLongTexts)
{
	Peer rook("Rook");
	rook.befriend();
	startShare();
	const u32 me = socialMyHandle();
	// Both are longer than their fields, which hold 63 and 15 characters.
	const std::string longName(80, 'n'), longVersion(40, 'v');
	struct Case {
		const char *what;
		std::vector<u8> payload;
		std::vector<std::string> ids;
	};
	std::vector<u8> cut = modsPayload({ { "a1", "A", "1", 1 }, { "a2", "B", "1", 1 } });
	// A record ends in four bytes of size and one flag byte, so cutting three removes the flag and
	// half of the size.
	cut.resize(cut.size() - 3); // the second record's size is cut short
	std::vector<u8> hashCut = modsPayload({ { "h1", "A", "1", 1 }, { "h2", "B", "1", 1, true } });
	// Leaves 31 of the 32 hash bytes that the flag announces. The record is then not taken at all,
	// rather than kept without its hash.
	hashCut.pop_back();
	const Case cases[] = {
		{ "count above the records", modsPayload({ { "c1", "A", "1", 1 } }, 5), { "c1" } },
		{ "count below the records", modsPayload({ { "d1", "A", "1", 1 }, { "d2", "B", "1", 1 } }, 1), { "d1" } },
		{ "a record cut short", cut, { "a1" } },
		{ "a hash cut short", hashCut, { "h1" } },
		{ "long name and version", modsPayload({ { "l1", longName, longVersion, 1 } }), { "l1" } },
		{ "unsafe ids are not listed", modsPayload({ { "..", "A", "1", 1 }, { ".x", "B", "1", 1 }, { "ok", "C", "1", 1 } }),
			{ "ok" } },
		{ "an empty payload", {}, {} },
	};
	for (const Case &c : cases) {
		// Empties the aggregate and the allowances between cases. The socket is not opened again,
		// as the frames go to the receive function directly.
		shareResetForTest();
		g_ShareMsClock = msClock;
		advance(6000);
		toShare(rook, shareFrame(rook, SHARE_KIND_PUBLIC_MODS, me, c.payload));
		std::vector<std::string> got;
		for (s32 i = 0; i < shareAggregateModCount(); i++) {
			got.push_back(shareAggregateModAt(i)->mod_id);
		}
		// Compares ids in order, so a record that should have been dropped and one that is missing
		// both show.
		EXPECT_EQ(c.ids, got) << c.what;
	}
	shareResetForTest();
	g_ShareMsClock = msClock;
	advance(6000);
	toShare(rook, shareFrame(rook, SHARE_KIND_PUBLIC_MODS, me, modsPayload({ { "l1", longName, longVersion, 1 } })));
	ASSERT_EQ(1, shareAggregateModCount());
	// The cut texts keep 63 and 15 characters, which leaves a byte for the terminator in fields of
	// 64 and 16.
	EXPECT_EQ(std::string(63, 'n'), shareAggregateModAt(0)->display_name);
	EXPECT_EQ(std::string(15, 'v'), shareAggregateModAt(0)->version);
}

TEST_F(Share, HoldsAtMostSixtyFourAggregateEntries)
{
	std::vector<std::unique_ptr<Peer>> peers;
	for (int i = 0; i < 3; i++) {
		peers.emplace_back(new Peer(("F" + std::to_string(i)).c_str()));
		peers.back()->befriend();
	}
	startShare();
	for (int i = 0; i < 3; i++) {
		std::vector<ModRecord> recs;
		// Three friends with 30 mods each offer 90 entries. Ids repeat between friends but count
		// separately, because an entry belongs to an owner and an id.
		for (int k = 0; k < 30; k++) {
			recs.push_back({ "m" + std::to_string(k), "M", "1", 1 });
		}
		toShare(*peers[i], shareFrame(*peers[i], SHARE_KIND_PUBLIC_MODS, socialMyHandle(), modsPayload(recs)));
	}
	EXPECT_EQ(SHARE_MAX_AGGREGATE, shareAggregateModCount());
	// The first two friends fill 0 to 59, so the third gets the four places 60 to 63 with m0 to
	// m3. The rest of its manifest is dropped, and no older entry gives way.
	EXPECT_EQ(peers[2]->handle, shareAggregateModAt(63)->owner_handle);
	EXPECT_STREQ("m3", shareAggregateModAt(63)->mod_id);
}

TEST_F(Share, KeepsStatisticsOfAtLeastSixteenBytes)
{
	Peer rook("Rook");
	rook.befriend();
	startShare();
	// 15 bytes, one short of the four words.
	std::vector<u8> shortStats = statsPayload(1, 2, 3);
	shortStats.pop_back();
	toShare(rook, shareFrame(rook, SHARE_KIND_PROFILE_STATS, socialMyHandle(), shortStats));
	EXPECT_EQ(nullptr, shareProfileFor(rook.handle));
	// Exactly the five seconds that let another frame of the same kind through, in case the short
	// one was charged to the friend.
	advance(5000);
	// A value near the top of the unsigned range, which would show if it were read as signed or
	// added to anything. The 17th byte appended below must not prevent the first 16 from being
	// read.
	std::vector<u8> longer = statsPayload(0xfffffffeu, 2, 3);
	longer.push_back(9);
	toShare(rook, shareFrame(rook, SHARE_KIND_PROFILE_STATS, socialMyHandle(), longer));
	ASSERT_NE(nullptr, shareProfileFor(rook.handle));
	EXPECT_EQ(0xfffffffeu, shareProfileFor(rook.handle)->kills);
	// Unknown kinds are ignored.
	advance(5000);
	toShare(rook, shareFrame(rook, 9, socialMyHandle(), statsPayload(4, 4, 4)));
	EXPECT_EQ(0xfffffffeu, shareProfileFor(rook.handle)->kills);
}

// [SECTION] public list file

TEST_F(Share, WritesThePublicListAsJsonPythonReadsAndLoadsItBack)
{
	folderMod("Quote", modJson("quote.mod", "Q", "1"));
	folderMod("Plain", modJson("plain", "Plain Mod", "2.5"));
	startMods();
	startShare();
	const std::string name = "Say \"hi\" \\ back\ttab\nline\x01 \xc3\xa9 \xff";
	EXPECT_EQ(1, shareModPublicAdd("quote.mod", name.c_str(), "v\"1\\", 1234));
	EXPECT_EQ(1, shareModPublicAdd("plain", "", "", 0)); // name, version and size from the manager
	ASSERT_EQ(2, shareModPublicCount());
	// Empty texts and a size of 0 are filled in from the manager, here the name in the mod's
	// mod.json.
	EXPECT_STREQ("Plain Mod", shareModPublicNameAt(1));

	const std::string path = sharePublicListPath();
	EXPECT_EQ(home + "/social/mod-public.json", path);
	EXPECT_EQ(
		"[['quote.mod', 'Say \"hi\" \\\\ back\\ttab\\nline\\x01 \u00e9 \ufffd', 'v\"1\\\\', 1234], ['plain', 'Plain Mod', "
		"'2.5', " + std::to_string(modmgrFindMod("plain")->size_bytes) + "]] 1\n",
		py(path, "[[m[\"id\"], m[\"name\"], m[\"version\"], m[\"size\"]] for m in d[\"mods\"]], d[\"version\"]"));
	// The layout: two-blank indents, one mod a line.
	const std::string text = textOf(path);
	// Stops just before the accented letter; the python3 comparison above has already covered how
	// it and the broken byte are written.
	const std::string head = "{\n  \"version\": 1,\n  \"mods\": [\n"
							 "    { \"id\": \"quote.mod\", \"name\": \"Say \\\"hi\\\" \\\\ back\\ttab\\nline\\u0001 ";
	EXPECT_EQ(0u, text.rfind(head, 0))
		<< text;
	EXPECT_NE(std::string::npos, text.find("\"size\": 1234 },\n    { \"id\": \"plain\""));
	// The closing text is nine characters long, so finding it at size - 9 means the file ends
	// there, with its last newline and nothing behind.
	EXPECT_EQ(text.size() - 9, text.rfind(" }\n  ]\n}\n"));
	EXPECT_FALSE(FileExists(path + ".tmp"));

	// Read back by the next start, escapes and all.
	shareResetForTest();
	// shareInit reads the list from the file, so after the reset the two entries can only have
	// come from there.
	g_ShareBindPort = 0;
	shareInit();
	ASSERT_EQ(2, shareModPublicCount());
	EXPECT_STREQ("quote.mod", shareModPublicIdAt(0));
	// The broken byte was replaced by U+FFFD, the bytes ef bf bd, when the file was written. The
	// name read back holds the replacement, not the 0xff that was passed in.
	EXPECT_EQ("Say \"hi\" \\ back\ttab\nline\x01 \xc3\xa9 \xef\xbf\xbd", std::string(shareModPublicNameAt(0)));
	EXPECT_EQ(nullptr, shareModPublicIdAt(2));

	// 1 means an entry was removed and the file written again, 0 that there was none with this id.
	EXPECT_EQ(1, shareModPublicRemove("quote.mod"));
	EXPECT_EQ(0, shareModPublicRemove("quote.mod"));
	EXPECT_EQ("['plain']\n", py(path, "[m[\"id\"] for m in d[\"mods\"]]"));
	EXPECT_EQ(1, shareModPublicRemove("plain"));
	// Removing the last mod keeps the file, with an empty list in the same layout.
	EXPECT_EQ("{\n  \"version\": 1,\n  \"mods\": [\n  ]\n}\n", textOf(path));
}

TEST_F(Share, RefusesUnsafeUnknownAndSixtyFifthModsAndKeepsTheFileForADuplicate)
{
	folderMod("Real", modJson("real", "Real"));
	startMods();
	startShare();
	// The id is well formed, but the manager does not know it: -1, as for the malformed ids below.
	EXPECT_EQ(-1, shareModPublicAdd("ghost", "Ghost", "1", 1)); // not installed
	for (const char *bad : { "", ".real", "real.", "re..al", "re/al", "re al", "../real" }) {
		EXPECT_EQ(-1, shareModPublicAdd(bad, "X", "1", 1)) << bad;
	}
	EXPECT_EQ(0, shareModPublicCount());
	// A refused add must not leave an empty list file behind either.
	EXPECT_FALSE(FileExists(sharePublicListPath()));

	EXPECT_EQ(1, shareModPublicAdd("real", "Real", "1", 1));
	struct stat before;
	ASSERT_EQ(0, stat(sharePublicListPath(), &before));
	// 0 stands for a mod that is already listed. The new name, version and size are ignored.
	EXPECT_EQ(0, shareModPublicAdd("real", "Other name", "2", 2));
	struct stat after;
	ASSERT_EQ(0, stat(sharePublicListPath(), &after));
	// Replacing the file by a newly written one would give it another inode, so equal numbers show
	// that the duplicate caused no write.
	EXPECT_EQ(before.st_ino, after.st_ino); // not rewritten
	EXPECT_STREQ("Real", shareModPublicNameAt(0));

	// A list of 64 (read from its file) takes no 65th.
	std::string text = "{\"version\":1,\"mods\":[";
	for (int i = 0; i < 64; i++) {
		text += std::string(i ? "," : "") + "{\"id\":\"m" + std::to_string(i) + "\",\"name\":\"M\",\"version\":\"1\",\"size\":1}";
	}
	text += "]}";
	// The text replaces the list in memory and the result is the number of entries kept. It is 64
	// and not 65, so "real" from before is gone.
	EXPECT_EQ(64, sharePublicListApplyText(text.data(), (u32)text.size()));
	// "real" is installed and no longer listed, so the limit is the one reason left for the
	// refusal.
	EXPECT_EQ(-1, shareModPublicAdd("real", "Real", "1", 1));
	EXPECT_EQ(64, shareModPublicCount());
}

TEST_F(Share, LoaderKeepsSafeUniqueEntriesOfAWellFormedFile)
{
	struct Case {
		const char *what;
		std::string text;
		std::vector<std::string> ids;
	} cases[] = {
		{ "two", R"({"version":1,"mods":[{"id":"a","name":"A","version":"1","size":5},{"id":"b"}]})", { "a", "b" } },
		{ "duplicates and unsafe ids", R"({"mods":[{"id":"a"},{"id":"a"},{"id":"..x"},{"id":".a"},{"id":"c/d"},{"id":7},{"id":"e"}]})",
			{ "a", "e" } },
		{ "not an object", "[1,2]", {} },
		{ "damaged", R"({"mods":[{"id":"a"},)", {} },
		{ "mods not a list", R"({"mods":{"id":"a"}})", {} },
		{ "elements not objects", R"({"mods":["a",{"id":"b"}]})", { "b" } },
		{ "empty", "", {} },
	};
	for (const Case &c : cases) {
		// Each text replaces the list of the case before. After "a" and "e" the text that is not
		// an object must leave an empty list, so unreadable input clears it instead of keeping the
		// old one.
		sharePublicListApplyText(c.text.data(), (u32)c.text.size());
		std::vector<std::string> got;
		for (s32 i = 0; i < shareModPublicCount(); i++) {
			got.push_back(shareModPublicIdAt(i));
		}
		EXPECT_EQ(c.ids, got) << c.what;
	}
	// 4294967296 is one more than 32 bits hold and clamps to 4294967295, which itself is kept as
	// it is. A size given as a string reads as 0.
	const std::string sizes = R"({"mods":[{"id":"a","size":4294967296},{"id":"b","size":-3},{"id":"c","size":"7"},)"
							  R"({"id":"d","size":4294967295,"name":")" + std::string(70, 'x') + R"(","version":"1234567890123456789"}]})";
	ASSERT_EQ(4, sharePublicListApplyText(sizes.data(), (u32)sizes.size()));
	// Sizes out of range clamp or read as 0; texts are cut to their fields
	// (seen in the file the next change writes).
	EXPECT_EQ(std::string(63, 'x'), shareModPublicNameAt(3));
	ASSERT_EQ(1, shareModPublicRemove("b"));
	// The result for d: 63 letters of the 70 in its name, and 15 digits of the 19 in its version.
	EXPECT_EQ("[['a', 4294967295], ['c', 0], ['d', 4294967295, 63, '123456789012345']]\n",
		py(sharePublicListPath(), "[[m[\"id\"], m[\"size\"]] + ([len(m[\"name\"]), m[\"version\"]] if m[\"id\"] == \"d\" else []) "
								  "for m in d[\"mods\"]]"));

	// A file above 256 KiB is not read.
	std::string big = R"({"mods":[{"id":"a"}],"pad":")" + std::string(SHARE_PUBLIC_FILE_MAX, ' ') + "\"}";
	// The padding alone has the full permitted length, so the few characters around it push the
	// file over the limit.
	writeFile(sharePublicListPath(), big);
	shareInit();
	// The entries from the texts above are gone as well: a start that cannot take the file begins
	// with an empty list.
	EXPECT_EQ(0, shareModPublicCount());
	big.resize(0);
	writeFile(sharePublicListPath(), R"({"mods":[{"id":"a"}]})");
	// Calling shareInit again reads the file again, and a small one is accepted after the large
	// one was refused.
	shareInit();
	EXPECT_EQ(1, shareModPublicCount());
}

// [SECTION] broadcasts

TEST_F(Share, BroadcastsModsAndStatisticsOnceAMinuteToReachableFriends)
{
	folderMod("Alpha", modJson("alpha", "Alpha", "1.2"));
	startMods();
	Peer rook("Rook"), silent("Silent");
	rook.befriend();
	silent.befriend(); // no endpoint: nothing goes to it
	reachable(rook);
	startShare(&rook);
	ASSERT_EQ(1, shareModPublicAdd("alpha", "", "", 0));
	statIncrement("kills.total", 12);
	statIncrement("deaths.total", 5);
	statIncrement("missions.completed", 3);

	LogMark log;
	// The first tick broadcasts at once; the minute counts from there.
	shareTick();
	std::vector<Got> got = frames(rook);
	// Nothing is hosted in the listening room, so the mods and the statistics are the two frames
	// sent.
	ASSERT_EQ(2u, got.size());
	EXPECT_EQ(SHARE_KIND_PUBLIC_MODS, got[0].kind);
	EXPECT_EQ(SHARE_KIND_PROFILE_STATS, got[1].kind);
	for (const Got &g : got) {
		EXPECT_TRUE(g.signedOk);
		EXPECT_EQ(socialMyHandle(), g.sender);
		EXPECT_EQ(rook.handle, g.target);
	}
	// The sequence numbers come from one counter for all kinds, not from one for each.
	EXPECT_EQ(got[0].seq + 1, got[1].seq);
	EXPECT_EQ(std::vector<std::string>{ "alpha" }, announcedIds(got[0].payload));
	// Offsets in the payload: the count at 0, the id's length and five letters at 1 to 6, the name
	// at 7 to 12, the version at 13 to 16, the size at 17 to 20 and the hash flag at 21.
	const std::vector<u8> &m = got[0].payload;
	// id, name, version, size, no hash
	EXPECT_EQ(std::string("\x05" "Alpha" "\x03" "1.2", 10), std::string(m.begin() + 7, m.begin() + 17));
	EXPECT_EQ(modmgrFindMod("alpha")->size_bytes, rd32(&m[17]));
	EXPECT_EQ(0, m[21]);
	EXPECT_EQ(statsPayload(12, 5, 3), got[1].payload);
	EXPECT_EQ(1u, log.count("SHARE: public mods manifest broadcast (1/1 mods)"));

	// One millisecond short of the minute nothing may go out; the advance of 1 below completes it.
	advance(59999);
	shareTick();
	EXPECT_TRUE(rook.received().empty());
	advance(1);
	shareTick();
	got = frames(rook);
	ASSERT_EQ(2u, got.size());
	// The first round used 0 and 1, so the second starts at 2. The idle tick in between used no
	// number.
	EXPECT_EQ(got[0].seq, 2u);
	EXPECT_TRUE(silent.received().empty());

	// Appearing offline, nothing goes out.
	socialVisibilitySet(SOCIAL_VIS_APPEAR_OFFLINE);
	// A broadcast is due again by now, so an empty socket shows that the visibility setting holds
	// it back.
	advance(60000);
	shareTick();
	EXPECT_TRUE(rook.received().empty());
}

TEST_F(Share, StaysClosedUntilTheHubStartsIt)
{
	// The main tick runs from the first frame, with "--no-net" too.
	Peer rook("Rook");
	rook.befriend();
	reachable(rook);
	// Port, friendship and endpoint are all in place, so the calls below could reach rook if the
	// service were open.
	g_SharePeerPort = rook.port;
	shareTick();
	shareBroadcastProfileStats();
	EXPECT_EQ(-1, shareSendModRequest(rook.handle, "pub"));
	EXPECT_EQ(0, shareLocalPort());
	EXPECT_TRUE(rook.received().empty());
	shareInit();
	shareTick();
	EXPECT_EQ(1u, frames(rook).size()); // statistics
	shareShutdown();
	// Long enough for the next broadcast to be due, so the silence that follows comes from the
	// shutdown and not from the minute's wait.
	advance(60000);
	shareTick();
	EXPECT_EQ(-1, shareSendModRequest(rook.handle, "pub"));
	EXPECT_TRUE(rook.received().empty());
}

TEST_F(Share, AnnouncesOnlyValidModsAmongTheFirstThirtyTwo)
{
	// Installs m08 to m39, while the list below names m00 to m39. The first eight listed mods are
	// thus unknown to the manager.
	for (int i = 8; i < 40; i++) {
		char id[8];
		snprintf(id, sizeof(id), "m%02d", i);
		folderMod(id, modJson(id, id));
	}
	startMods();
	Peer rook("Rook");
	rook.befriend();
	reachable(rook);
	startShare(&rook);
	std::string text = "{\"mods\":[";
	for (int i = 0; i < 40; i++) {
		char id[8];
		snprintf(id, sizeof(id), "m%02d", i);
		text += std::string(i ? "," : "") + "{\"id\":\"" + id + "\",\"name\":\"" + id + "\",\"version\":\"1\",\"size\":1}";
	}
	text += "]}";
	// The list from a text takes ids that are not installed; whether a mod exists is checked when
	// it is announced.
	ASSERT_EQ(40, sharePublicListApplyText(text.data(), (u32)text.size()));
	LogMark log;
	shareBroadcastPublicMods();
	std::vector<Got> got = frames(rook);
	ASSERT_EQ(1u, got.size());
	std::vector<std::string> want;
	// The first 32 listed are m00 to m31. Without the missing m00 to m07 that leaves 24, and m32
	// to m39 do not move up to fill the gap.
	for (int i = 8; i < 32; i++) {
		char id[8];
		snprintf(id, sizeof(id), "m%02d", i);
		want.push_back(id);
	}
	EXPECT_EQ(want, announcedIds(got[0].payload));
	// The log gives the mods announced, then the mods listed.
	EXPECT_EQ(1u, log.count("SHARE: public mods manifest broadcast (24/40 mods)"));
}

TEST_F(Share, StopsTheManifestBeforeARecordPastTheLimit)
{
	// Twelve valid mods with long names: each record takes 1 + 21 + 1 + 63 +
	// 1 + 15 + 5 = 107 bytes, so nine fit in 1,024 with the count byte.
	for (int i = 0; i < 12; i++) {
		char id[24];
		snprintf(id, sizeof(id), "long-mod-id-number-%02d", i);
		folderMod(id, modJson(id, std::string(63, 'N'), std::string(15, '9')));
	}
	startMods();
	Peer rook("Rook");
	rook.befriend();
	reachable(rook);
	startShare(&rook);
	for (int i = 0; i < 12; i++) {
		char id[24];
		snprintf(id, sizeof(id), "long-mod-id-number-%02d", i);
		// Empty texts make the list take name and version from the manager, so each record carries
		// the full 63 and 15 characters.
		ASSERT_EQ(1, shareModPublicAdd(id, "", "", 0)) << id;
	}
	shareBroadcastPublicMods();
	std::vector<Got> got = frames(rook);
	ASSERT_EQ(1u, got.size());
	// Nine records make 1 + 9 × 107 = 964 bytes; a tenth would bring 1,071. The record that does
	// not fit is left out whole, and the count byte says 9.
	EXPECT_EQ(9u, announcedIds(got[0].payload).size());
	EXPECT_LE(got[0].payload.size(), (size_t)SHARE_PAYLOAD_MAX);
}

TEST_F(Share, BroadcastsTheHostedTrackListFirst)
{
	Peer rook("Rook");
	rook.befriend();
	reachable(rook);
	startShare(&rook);
	ASSERT_EQ(0, listeningRoomHostBegin());
	ASSERT_EQ(0, listeningRoomHostAddTrack("music.one", "One"));
	ASSERT_EQ(0, listeningRoomHostAddTrack("music.two", ""));
	// Tracks are numbered from 0, so this plays the second one, whose record below ends in 1 while
	// the first ends in 0.
	ASSERT_EQ(0, listeningRoomHostPlayTrack(1));
	LogMark log;
	shareTick();
	std::vector<Got> got = frames(rook);
	ASSERT_EQ(2u, got.size()); // the room, then statistics (no public mods)
	EXPECT_EQ(SHARE_KIND_LISTEN_ROOM, got[0].kind);
	std::vector<u8> want{ 2 };
	putText(want, "music.one");
	putText(want, "One");
	put32(want, 0);
	want.push_back(0);
	// The track was added with an empty title, so its id goes out in the title's place.
	putText(want, "music.two");
	putText(want, "music.two");
	put32(want, 0);
	want.push_back(1);
	EXPECT_EQ(want, got[0].payload);
	EXPECT_EQ(1u, log.count("SHARE: listening-room manifest broadcast (2 tracks)"));

	// 32 tracks of long texts: only what fits in 1,024 bytes goes, and the
	// count says how many.
	listeningRoomLeave();
	listeningRoomHostBegin();
	for (int i = 0; i < 32; i++) {
		char id[64];
		// Two digits and 61 letters make an id of 63 characters. With a title of 63, two length
		// bytes, four bytes of zero and the playing flag, a record takes 133 bytes.
		snprintf(id, sizeof(id), "%02d%s", i, std::string(61, 't').c_str());
		ASSERT_EQ(0, listeningRoomHostAddTrack(id, std::string(63, 'N').c_str()));
	}
	// Called directly instead of through a tick, so no statistics frame follows and the minute
	// does not matter.
	shareBroadcastListeningRoom();
	got = frames(rook);
	ASSERT_EQ(1u, got.size());
	EXPECT_EQ(7, got[0].payload[0]); // 1 + 7 × 133 = 932; an eighth would pass 1,024
	EXPECT_EQ(1u + 7u * 133u, got[0].payload.size());
}

// [SECTION] requests

TEST_F(Share, ServesPublicFolderAndArchiveModsThroughFileTransfer)
{
	// 63 characters is the longest id a request can carry whole, and the three marks in the middle
	// are the ones an id may contain besides letters and digits.
	const std::string longId = std::string(30, 'a') + "-._" + std::string(30, 'b');
	ASSERT_EQ(63u, longId.size());
	folderMod("Folder", modJson(longId, "Folder Mod"), { { "data/x.txt", "folder payload" } });
	archiveMod("arch.qvmod", modJson("arch.mod", "Archive Mod"));
	startMods();
	ASSERT_NE(nullptr, modmgrFindMod("arch.mod"));
	ASSERT_TRUE(modmgrFindMod("arch.mod")->is_archive);
	Peer rook("Rook"), rookFiles("RookFiles");
	rook.befriend();
	reachable(rook);
	// File transfer frames go to a second peer's socket, so they do not mix with the share frames
	// that rook receives.
	g_FileTransferPeerPort = rookFiles.port;
	fileTransferInit();
	startShare(&rook);
	ASSERT_EQ(1, shareModPublicAdd(longId.c_str(), "", "", 0));
	ASSERT_EQ(1, shareModPublicAdd("arch.mod", "", "", 0));

	LogMark log;
	toShare(rook, shareFrame(rook, SHARE_KIND_MOD_REQUEST, socialMyHandle(), requestPayload(longId)));
	// A folder mod is packed into the outbox under its id, and this archive is what gets sent.
	const std::string packed = home + "/social/outbox/mods/" + longId + ".qvmod";
	char line[800];
	snprintf(line, sizeof(line), "SHARE: mod offer -> 0x%08x packaged=%s", rook.handle, packed.c_str());
	EXPECT_EQ(1u, log.count(line));
	// The packed archive holds the folder, as python's zipfile reads it.
	EXPECT_EQ("['data/x.txt', 'mod.json'] b'folder payload'\n",
		shell(std::string(QV_PYTHON3) + " -c 'import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
			"print(sorted(n for n in z.namelist() if not n.endswith(\"/\")), z.read(\"data/x.txt\"))' '" + packed + "' 2>&1"));
	std::vector<std::vector<u8>> ft = rookFiles.received();
	ASSERT_FALSE(ft.empty());
	EXPECT_EQ(0, memcmp(ft[0].data(), "QVFTX", 5));
	EXPECT_EQ(1, fileTransferActiveSendCount());

	// A later request packs again over the same file.
	advance(6000);
	// The second request finds the archive of the first already in the outbox and must still lead
	// to an offer.
	toShare(rook, shareFrame(rook, SHARE_KIND_MOD_REQUEST, socialMyHandle(), requestPayload(longId)));
	EXPECT_EQ(2u, log.count(line));

	advance(6000);
	toShare(rook, shareFrame(rook, SHARE_KIND_MOD_REQUEST, socialMyHandle(), requestPayload("arch.mod")));
	snprintf(line, sizeof(line), "SHARE: mod offer -> 0x%08x archive=", rook.handle);
	// An archive mod is offered from its own place in the mods folder, with no packed copy, which
	// is why the log line says archive= instead of packaged=.
	EXPECT_EQ(1u, log.count((line + std::string(modmgrFindMod("arch.mod")->archive_path)).c_str()));
	// The test acknowledges no transfer, so all three requests still count as active sends.
	EXPECT_EQ(3, fileTransferActiveSendCount());
}

TEST_F(Share, RefusesRequestsForUnsafeNonPublicAndVanishedMods)
{
	folderMod("Pub", modJson("pub", "Pub"));
	folderMod("Private", modJson("private", "Private"));
	// The extra file keeps the folder from being empty once its mod.json is removed below.
	folderMod("Bad", modJson("bad.pack", "Bad"), { { "data/a.txt", "x" } });
	startMods();
	Peer rook("Rook"), rookFiles("RookFiles");
	rook.befriend();
	reachable(rook);
	g_FileTransferPeerPort = rookFiles.port;
	fileTransferInit();
	startShare(&rook);
	ASSERT_EQ(1, shareModPublicAdd("pub", "", "", 0));
	ASSERT_EQ(1, shareModPublicAdd("bad.pack", "", "", 0));
	// Public once, now gone from the manager.
	const std::string listed = textOf(sharePublicListPath());
	// Cuts the file's text before the closing bracket of the list and appends one more entry, as
	// if "gone" had been made public earlier. Adding it the usual way would be refused, since it
	// is not installed.
	const std::string withGone = listed.substr(0, listed.find("\n  ]")) + ",\n    { \"id\": \"gone\" }\n  ]\n}\n";
	ASSERT_EQ(3, sharePublicListApplyText(withGone.data(), (u32)withGone.size()));
	// The folder of a public mod that can no longer be packed: its manifest is gone.
	ASSERT_EQ(0, system(("rm '" + root + "/mods/Bad/mod.json'").c_str()));

	char who[16];
	snprintf(who, sizeof(who), "0x%08x", rook.handle);
	const std::string w = who;
	struct Case {
		const char *what;
		std::vector<u8> payload;
		std::string warning;
	} cases[] = {
		{ "leading dot", requestPayload(".pub"), "SHARE: unsafe mod id request from " + w },
		{ "two dots", requestPayload("p..ub"), "SHARE: unsafe mod id request from " + w },
		{ "trailing dot", requestPayload("pub."), "SHARE: unsafe mod id request from " + w },
		{ "a slash", requestPayload("../pub"), "SHARE: unsafe mod id request from " + w },
		{ "empty", requestPayload(""), "SHARE: unsafe mod id request from " + w },
		{ "64 characters", requestPayload(std::string(64, 'p')), "" },
		{ "not public", requestPayload("private"), "SHARE: non-public mod \"private\" requested from " + w },
		{ "gone", requestPayload("gone"), "SHARE: public mod \"gone\" no longer valid; ignoring request from " + w },
		{ "length past the payload", std::vector<u8>{ 5, 'p', 'u', 'b' }, "" },
		{ "no payload", std::vector<u8>{}, "" },
	};
	for (const Case &c : cases) {
		// Puts each request beyond the five-second allowance; otherwise the second case would be
		// dropped before its id was looked at.
		advance(6000);
		LogMark log;
		toShare(rook, shareFrame(rook, SHARE_KIND_MOD_REQUEST, socialMyHandle(), c.payload));
		// Cases with no warning text are judged by the absence of an offer and of file frames
		// alone.
		if (!c.warning.empty()) {
			EXPECT_EQ(1u, log.count(c.warning.c_str())) << c.what;
		}
		EXPECT_EQ(0u, log.count("SHARE: mod offer")) << c.what;
		EXPECT_TRUE(rookFiles.received().empty()) << c.what;
	}
	// 64 characters are cut to 63, which is not public.
	EXPECT_EQ(0, fileTransferActiveSendCount());

	// A folder mod the manager still lists whose folder fails to pack.
	modinfo *bad = modmgrFindMod("bad.pack");
	// The manager has not scanned again since the manifest was deleted, so it still lists the mod
	// as valid. The request thus gets past the checks of the table above and fails at packing.
	ASSERT_NE(nullptr, bad);
	ASSERT_TRUE(bad->valid);
	advance(6000);
	LogMark log;
	toShare(rook, shareFrame(rook, SHARE_KIND_MOD_REQUEST, socialMyHandle(), requestPayload("bad.pack")));
	// Two lines are expected: one from the packing with its result code and detail, one from the
	// request handler that gives up and names the sender.
	EXPECT_EQ(1u, log.count("SHARE: public folder mod \"bad.pack\" failed to package for transfer rc=-2 detail="));
	EXPECT_EQ(1u, log.count(("SHARE: public folder mod \"bad.pack\" could not be packaged; ignoring request from " + w).c_str()));
	EXPECT_TRUE(rookFiles.received().empty());

	// The one that is public is served.
	advance(6000);
	// Closes the test with a request that succeeds under the same setup, so the silence above was
	// not due to a missing route to the peer.
	toShare(rook, shareFrame(rook, SHARE_KIND_MOD_REQUEST, socialMyHandle(), requestPayload("pub")));
	EXPECT_FALSE(rookFiles.received().empty());
}

TEST_F(Share, SendsModRequestsOnlyToReachableFriends)
{
	Peer rook("Rook"), far("Far"), stranger("Stranger"), blocked("Blocked");
	rook.befriend();
	far.befriend(); // no endpoint
	blocked.befriend();
	reachable(rook);
	// The blocked friend has an endpoint too, so its refusal cannot be mistaken for that of the
	// friend without one.
	reachable(blocked);
	ASSERT_EQ(1, socialBlockAdd(codeOf(blocked.handle).c_str(), "Blocked"));
	startShare(&rook);
	struct Case {
		const char *what;
		u32 handle;
		const char *id;
	} refused[] = {
		{ "handle 0", 0, "pub" },
		{ "unsafe id", rook.handle, "a..b" },
		{ "empty id", rook.handle, "" },
		{ "null id", rook.handle, nullptr },
		{ "blocked", blocked.handle, "pub" },
		{ "not a friend", stranger.handle, "pub" },
		{ "no endpoint", far.handle, "pub" },
	};
	for (const Case &c : refused) {
		EXPECT_EQ(-1, shareSendModRequest(c.handle, c.id)) << c.what;
	}
	// -1 must also mean that nothing was sent on the way to the refusal.
	EXPECT_TRUE(rook.received().empty());

	LogMark log;
	ASSERT_EQ(0, shareSendModRequest(rook.handle, "pub.mod"));
	std::vector<Got> got = frames(rook);
	ASSERT_EQ(1u, got.size());
	EXPECT_TRUE(got[0].signedOk);
	EXPECT_EQ(SHARE_KIND_MOD_REQUEST, got[0].kind);
	EXPECT_EQ(requestPayload("pub.mod"), got[0].payload);
	char line[96];
	snprintf(line, sizeof(line), "SHARE: mod request -> 0x%08x mod_id=\"pub.mod\"", rook.handle);
	EXPECT_EQ(1u, log.count(line));
}

TEST_F(Share, ARequestGoesBothWaysBetweenTwoServicesOverRealSockets)
{
	// The friend's request arrives on the service's own socket; the tick's
	// drain reads it and serves it.
	folderMod("Pub", modJson("pub", "Pub"));
	startMods();
	Peer rook("Rook"), rookFiles("RookFiles");
	rook.befriend();
	reachable(rook);
	g_FileTransferPeerPort = rookFiles.port;
	fileTransferInit();
	startShare(&rook);
	ASSERT_EQ(1, shareModPublicAdd("pub", "", "", 0));
	const std::vector<u8> req = shareFrame(rook, SHARE_KIND_MOD_REQUEST, socialMyHandle(), requestPayload("pub"));
	// The result is the number of bytes sent, so equality means the whole frame left as one
	// datagram.
	ASSERT_EQ((s32)req.size(), platUdpSendTo(rook.sock, loopback(), shareLocalPort(), req.data(), (u32)req.size()));
	LogMark log;
	// Loopback delivers at once; the loop only covers a scheduler delay.
	for (int i = 0; i < 200 && !log.count("SHARE: mod offer"); i++) {
		// Each tick empties the service's socket. At 10 ms a round, 200 rounds allow about two
		// seconds before the check below fails.
		shareTick();
		if (!log.count("SHARE: mod offer")) {
			usleep(10000);
		}
	}
	EXPECT_EQ(1u, log.count("SHARE: mod offer"));
	EXPECT_FALSE(rookFiles.received().empty());
}

// [SECTION] a python3 friend

/* A friend in python3 (python3-cryptography for Ed25519): prints its handle,
 * key and port, checks the layout and signature of every frame it receives
 * until it has the kinds named, then sends one statistics frame of its own
 * to our port. */
const char kPythonShareFriend[] = R"PY(
import socket, struct, sys, hashlib
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey, Ed25519PublicKey
from cryptography.hazmat.primitives import serialization
me, our_port, want = int(sys.argv[1]), int(sys.argv[2]), sorted(int(k) for k in sys.argv[3].split(","))
key = Ed25519PrivateKey.generate()
pub = key.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)
handle = struct.unpack("<I", hashlib.sha256(pub + b"Py" + b"qorvane-social-hdl-1\n").digest()[:4])[0]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
s.settimeout(10)
print(handle, pub.hex(), s.getsockname()[1], flush=True)
seen = []
while sorted(seen) != want:
    d, _ = s.recvfrom(4096)
    magic, ver, kind, res, sender, target, seq, ln = struct.unpack("<5sBBBIIIH", d[:22])
    assert magic == b"QVSHR" and ver == 1 and res == 0 and target == handle and len(d) == 118 + ln, d[:22]
    Ed25519PublicKey.from_public_bytes(d[22 + ln:54 + ln]).verify(d[54 + ln:], d[:54 + ln] + b"qv-share-v1")
    print("ok kind=%d seq=%d len=%d sender=%d" % (kind, seq, ln, sender), flush=True)
    seen.append(kind)
body = b"QVSHR" + struct.pack("<BBBIIIH", 1, 3, 0, handle, me, 0, 16) + struct.pack("<IIII", 42, 7, 3, 0) + pub
s.sendto(body + key.sign(body + b"qv-share-v1"), ("127.0.0.1", our_port))
print("sent", flush=True)
)PY";

TEST_F(Share, APython3FriendVerifiesOurFramesAndOursAcceptsItsOwn)
{
	folderMod("Alpha", modJson("alpha", "Alpha"));
	startMods();
	// Started without startShare, because the friend's port is not known until the script has
	// printed it.
	shareInit();
	ASSERT_EQ(1, shareModPublicAdd("alpha", "", "", 0));
	const std::string script = cwd() + "/share_friend.py";
	std::ofstream(script) << kPythonShareFriend;
	// The script gets our handle, our port and the kinds to wait for: 2 for public mods, 3 for
	// statistics. Its error output joins the same pipe, so a failed assertion appears in the
	// compared text.
	const std::string cmd = std::string(QV_PYTHON3) + " '" + script + "' " + std::to_string(socialMyHandle()) + " "
		+ std::to_string(shareLocalPort()) + " 2,3 2>&1";
	FILE *py = popen(cmd.c_str(), "r");
	ASSERT_NE(nullptr, py);
	char line[512];
	// Blocks until the script prints its first line. By then its socket is bound, so frames sent
	// afterwards wait there even if it is not reading yet.
	ASSERT_NE(nullptr, fgets(line, sizeof(line), py));
	unsigned long handle = 0, port = 0;
	char pubhex[80] = {};
	// The 32-byte key makes 64 hex digits, and %64s adds a terminator, which fits the 80 bytes of
	// pubhex.
	ASSERT_EQ(3, sscanf(line, "%lu %64s %lu", &handle, pubhex, &port)) << line;
	ASSERT_EQ(1, socialFriendAdd(codeOf((u32)handle).c_str(), "Py"));
	ASSERT_EQ(1, socialFriendUpdateEndpoint((u32)handle, 0x7f000001u, (u16)port, 3600));
	g_SharePeerPort = (u16)port;

	shareTick(); // the first tick broadcasts: public mods, then statistics
	std::string out;
	while (fgets(line, sizeof(line), py)) {
		out += line;
		// Stops at the script's closing line or at an error. If neither comes, the script's
		// ten-second receive timeout ends it, the pipe closes and fgets returns null.
		if (!strncmp(line, "sent", 4) || strstr(line, "Error")) {
			break;
		}
	}
	char want[256];
	// The mods payload adds up as the count byte, 1 + 5 for the id, 1 + 5 for the name, 1 + 3 for
	// version 1.0, and 5 for size and flag: 22 bytes.
	snprintf(want, sizeof(want), "ok kind=2 seq=0 len=%u sender=%u\nok kind=3 seq=1 len=16 sender=%u\nsent\n",
		1u + 1 + 5 + 1 + 5 + 1 + 3 + 5, socialMyHandle(), socialMyHandle());
	EXPECT_EQ(want, out);
	// Its statistics arrive on our socket and the tick's drain reads them.
	for (int i = 0; i < 200 && !shareProfileFor((u32)handle); i++) {
		// Further ticks within the same minute send nothing new; they are here to read the socket.
		shareTick();
		if (!shareProfileFor((u32)handle)) {
			usleep(10000);
		}
	}
	// Waits for the script to exit, so no process outlives the test.
	pclose(py);
	const share_profile_t *pr = shareProfileFor((u32)handle);
	ASSERT_NE(nullptr, pr);
	EXPECT_EQ(42u, pr->kills);
	EXPECT_EQ(7u, pr->deaths);
	EXPECT_EQ(3u, pr->missions_completed);
}

} // namespace
