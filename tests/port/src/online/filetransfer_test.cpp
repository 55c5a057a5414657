// Peer file transfer: the frame checks, files received in any order into
// the inbox with their sidecars, sends with a window of chunks, resends of
// lost frames and abandoned sends, receiver expiry, peer-supplied names,
// the cap on receives in progress, received mods installed through the
// real mod manager (asked for, unasked, the prompt queue, damaged
// archives), and music turned into a mod. Friends are real peers on
// loopback with their own keys and sockets; the test's own clock.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <set>

#include "assetcatalog.h"
#include "config.h"
#include "filetransfer.h"
#include "fs.h"
#include "matchconfig.h"
#include "modmgr.h"
#include "modmigrate.h"
#include "peer_fixture.h"
#include "sha256.h"
#include "system.h"

using namespace peerfix;

namespace {

// The sequence number in the acknowledgement of an INIT. Chunks count from 0, so it cannot be
// taken for the acknowledgement of chunk 0.
const u32 kInitSeq = 0xFFFFFFFFu;

// Repeatable filler: the same length and seed give the same bytes on each run. The top byte of the
// state is used because the low bits of a generator modulo 2^32 repeat after short periods.
std::string noise(size_t n, u32 seed)
{
	std::string s(n, '\0');
	u32 x = seed * 2654435761u + 1;
	for (size_t i = 0; i < n; i++) {
		x = x * 1664525u + 1013904223u;
		s[i] = (char)(x >> 24);
	}
	return s;
}

// The raw 32 bytes as they travel in a frame, not hex text.
std::string sha256Of(const std::string &bytes)
{
	u8 d[32];
	sha256Hash(bytes.data(), bytes.size(), d);
	return std::string((const char *)d, 32);
}

// realpath needs an existing path. For a missing one the text comes back unchanged, so a
// comparison then fails on the plain path.
std::string canonical(const std::string &p)
{
	char buf[PATH_MAX];
	return realpath(p.c_str(), buf) ? std::string(buf) : p;
}

/* One QVFTX frame as a peer builds it. */
struct Ft {
	// The defaults describe an INIT with no content. A test sets the fields it needs, including
	// wrong ones, since frameOf does not check that they agree.
	u8 type = FT_TYPE_INIT;
	u32 target = 0;
	u64 tid = 1;
	u32 seq = 0;
	u32 total = 0;
	u64 size = 0;
	// These four may be shorter than their place in the frame; frameOf leaves zeros after them.
	std::string sha;
	std::string kind;
	std::string name;
	std::string data;
};

// Layout: magic at 0, version 5, type 6, sender 8, target 12, transfer id 16, sequence 24, chunk
// total 28, size 32, digest 40, kind 72, name 104, data 200 up to 1224. The sender's public key
// and the signature follow and bring the frame to 1320 bytes. The sender is taken from the Peer
// and not from Ft, so a test that forges it has to patch the bytes.
std::vector<u8> frameOf(const Peer &p, const Ft &f)
{
	std::vector<u8> v(FT_FRAME_SIZE, 0);
	memcpy(v.data(), "QVFTX", 5);
	v[5] = FT_FRAME_VERSION;
	v[6] = f.type;
	wr32(&v[8], p.handle);
	wr32(&v[12], f.target);
	// Both 64-bit values go in lowest byte first: a transfer id of 0x0102 puts 02 at offset 16 and
	// 01 at 17.
	for (int i = 0; i < 8; i++) {
		v[16 + i] = (u8)(f.tid >> (8 * i));
		v[32 + i] = (u8)(f.size >> (8 * i));
	}
	wr32(&v[24], f.seq);
	wr32(&v[28], f.total);
	memcpy(&v[40], f.sha.data(), f.sha.size() < 32 ? f.sha.size() : 32);
	memcpy(&v[72], f.kind.data(), f.kind.size() < 32 ? f.kind.size() : 32);
	// A name of 96 bytes or more fills its field and leaves no terminating zero, a case the
	// receiver has to cope with.
	memcpy(&v[104], f.name.data(), f.name.size() < 96 ? f.name.size() : 96);
	memcpy(&v[200], f.data.data(), f.data.size() < 1024 ? f.data.size() : 1024);
	memcpy(&v[FT_SIGNED_SIZE], p.pub, 32);
	// Signing comes last because the signature covers the body written above. A test that alters
	// the body afterwards must sign again, unless a bad signature is what it wants.
	p.sign(v, FT_SIGNED_SIZE, g_FileTransferDomainTag, FT_TAG_SIZE, FT_SIGNED_SIZE + 32);
	return v;
}

/* A frame the service sent, checked: size, magic, our key and signature. */
struct Got {
	// The strings hold the digest and the data at full field width, but kind and name cut at their
	// first zero.
	u8 type;
	u32 from, to, seq, total;
	u64 tid, size;
	std::string sha, kind, name, data;
};

// Returns false before writing to g when the frame fails a check. Size is compared first, so the
// fixed offsets used below lie inside the buffer.
bool parse(const std::vector<u8> &v, Got *g)
{
	if (v.size() != FT_FRAME_SIZE || memcmp(v.data(), "QVFTX", 5) != 0 || v[5] != FT_FRAME_VERSION) {
		return false;
	}
	std::vector<u8> msg(v.begin(), v.begin() + FT_SIGNED_SIZE);
	// The signed message is the body followed by the domain tag. The tag itself is not in the
	// frame, so it has to be added here to verify.
	msg.insert(msg.end(), g_FileTransferDomainTag, g_FileTransferDomainTag + FT_TAG_SIZE);
	if (memcmp(&v[FT_SIGNED_SIZE], identityGetPubkey(), 32) != 0
			|| ed25519Verify(&v[FT_SIGNED_SIZE + 32], msg.data(), msg.size(), identityGetPubkey()) != 1) {
		return false;
	}
	g->type = v[6];
	g->from = rd32(&v[8]);
	g->to = rd32(&v[12]);
	g->tid = rd64(&v[16]);
	g->seq = rd32(&v[24]);
	g->total = rd32(&v[28]);
	g->size = rd64(&v[32]);
	g->sha.assign((const char *)&v[40], 32);
	// strnlen stops at the field's width, so a kind or name with no terminating zero does not run
	// into the next field.
	g->kind = std::string((const char *)&v[72], strnlen((const char *)&v[72], 32));
	g->name = std::string((const char *)&v[104], strnlen((const char *)&v[104], 96));
	// The data is kept at its full 1024 bytes, so that tests can check the zeros after a short
	// last chunk.
	g->data.assign((const char *)&v[200], 1024);
	return true;
}

// Runs the real service in this process against Peer objects that own a key and a socket. Frames
// go in through give(), straight to the receive function, or through wire(), over the socket and
// one tick. What the service answers is read back with frames() or acks(). Time moves only through
// the test's clock, so the timeouts do not depend on the machine.
class FileTransfer : public Online {
protected:
	std::string oldCwd;

	void SetUp() override
	{
		Online::SetUp();
		// Remembered here because ReceivedMods changes the directory after this SetUp has run.
		oldCwd = cwd();
		// The reset comes before the clock and port are set, so that it cannot undo them, and
		// before the init that uses them.
		fileTransferResetForTest();
		g_FileTransferMsClock = msClock;
		// Port 0 lets the system choose a free port; the tests ask for it with
		// fileTransferLocalPort().
		g_FileTransferBindPort = 0;
		chatInit();
		fileTransferInit();
		ASSERT_NE(0, fileTransferLocalPort());
	}

	// The service is reset first and the mod manager shut down after it, then the directory is
	// restored, all before the base class tears down what they stand on.
	void TearDown() override
	{
		fileTransferResetForTest();
		modmgrShutdown();
		EXPECT_EQ(0, chdir(oldCwd.c_str()));
		Online::TearDown();
	}

	/* A friend whose endpoint presence confirmed: our frames go to its socket. */
	void reachable(Peer &p)
	{
		// The peer has to be a friend first, because the endpoint is recorded on the friend's
		// entry.
		p.befriend();
		ASSERT_EQ(1, socialFriendUpdateEndpoint(p.handle, 0x7f000001u, p.port, 300));
		// One global holds the port for all friends, so the last peer made reachable is the one
		// that gets our frames. A test with several must call this for the wanted one last.
		g_FileTransferPeerPort = p.port;
	}

	/* Hands a frame to the receive path as from the peer's socket; replies go there. */
	void give(const Peer &p, const Ft &f) { give(p, frameOf(p, f)); }
	// No socket and no tick are involved: the frame has been handled when this returns. The source
	// port is the peer's, so answers arrive on its socket.
	void give(const Peer &p, const std::vector<u8> &v)
	{
		fileTransferReceiveDatagram(v.data(), (u32)v.size(), loopback(), p.port);
	}
	/* Sends a frame from the peer's socket to ours and ticks once. */
	void wire(const Peer &p, const Ft &f)
	{
		const std::vector<u8> v = frameOf(p, f);
		// A full send is asserted, since a datagram that never left would look like a frame the
		// service dropped.
		ASSERT_EQ((s32)v.size(), platUdpSendTo(p.sock, loopback(), fileTransferLocalPort(), v.data(), (u32)v.size()));
		fileTransferTick();
	}

	/* Every frame waiting on the peer's socket (the service sends synchronously). */
	std::vector<Got> frames(Peer &p)
	{
		std::vector<Got> out;
		u8 buf[2048];
		u32 a;
		u16 port;
		// The batch ends when nothing has arrived for 20 ms of real time. The test's clock stands
		// still meanwhile, so reading cannot set off a resend or a timeout.
		while (platUdpWaitReadable(p.sock, 20) == 1) {
			const s32 n = platUdpRecvFrom(p.sock, buf, sizeof(buf), &a, &port);
			if (n <= 0) {
				break;
			}
			Got g;
			EXPECT_TRUE(parse(std::vector<u8>(buf, buf + n), &g)) << "a frame that is not ours, signed";
			out.push_back(g);
		}
		return out;
	}

	// Empties the socket: frames of another type or transfer read on the way are gone afterwards.
	// The sequence numbers keep their order of arrival, so tests can compare whole lists.
	std::vector<u32> acks(Peer &p, u64 tid)
	{
		std::vector<u32> out;
		for (const Got &g : frames(p)) {
			if (g.type == FT_TYPE_ACK && g.tid == tid) {
				EXPECT_EQ(g.from, socialMyHandle());
				EXPECT_EQ(g.to, p.handle);
				EXPECT_EQ(g.total, 0u);
				out.push_back(g.seq);
			}
		}
		return out;
	}

	// Describes the bytes truthfully. Tests that need a false INIT change the returned fields
	// before framing it.
	Ft init(u64 tid, const std::string &name, const std::string &bytes, const char *kind = "file")
	{
		Ft f;
		f.type = FT_TYPE_INIT;
		f.target = socialMyHandle();
		f.tid = tid;
		f.size = bytes.size();
		// Rounded up to whole chunks: 3000 bytes give 4023 / 1024 = 3, and exactly 1024 bytes give
		// 1.
		f.total = (u32)((bytes.size() + 1023) / 1024);
		f.sha = sha256Of(bytes);
		f.kind = kind;
		f.name = name;
		return f;
	}

	Ft chunk(u64 tid, const std::string &bytes, u32 seq)
	{
		Ft f;
		f.type = FT_TYPE_CHUNK;
		f.target = socialMyHandle();
		f.tid = tid;
		f.seq = seq;
		f.total = (u32)((bytes.size() + 1023) / 1024);
		// The last piece may be shorter than 1024, and frameOf pads it with zeros. A sequence
		// number that starts beyond the end makes substr throw, so frames with such numbers are
		// made by changing seq afterwards.
		f.data = bytes.substr((size_t)seq * 1024, 1024);
		return f;
	}

	/* A whole file from the peer, through the receive path in order. */
	void receive(Peer &p, u64 tid, const std::string &name, const std::string &bytes, const char *kind)
	{
		give(p, init(tid, name, bytes, kind));
		// Empty content sends no chunk at all, since 0 is not below a size of 0.
		for (u32 s = 0; s * 1024 < bytes.size(); s++) {
			give(p, chunk(tid, bytes, s));
		}
		// The acknowledgements are thrown away here, so that a later acks() or frames() starts
		// with an empty socket.
		frames(p);
	}

	// Only builds the path. The caller gives the folder and the name as stored, which may differ
	// from the announced name.
	std::string inbox(const char *kindFolder, const std::string &agent, const std::string &name)
	{
		return std::string(fileTransferInboxRoot()) + "/" + kindFolder + "/" + agent + "/" + name;
	}

	std::string writeLocal(const std::string &name, const std::string &bytes)
	{
		const std::string dir = home + "/out";
		// The result is ignored because the folder exists from the second call on.
		mkdir(dir.c_str(), 0700);
		const std::string path = dir + "/" + name;
		// The temporary stream closes at the end of this statement, so the whole file is on disk
		// before a send opens it.
		std::ofstream(path, std::ios::binary) << bytes;
		return path;
	}
};

TEST(FileTransferKinds, ClassifiesByLastExtensionWithLimits)
{
	// The rows cover case ("pack.QVMOD"), the last of two extensions ("song.mp3.txt" is a plain
	// file), a dot in a folder name ("dir.mp3/readme"), a dot with nothing after it, and an
	// extension that starts like a known one but runs on.
	const struct {
		const char *name;
		s32 kind;
	} rows[] = {
		{ "pack.QVMOD", FT_KIND_MOD }, { "x.zip", FT_KIND_MOD }, { "s.Flac", FT_KIND_MUSIC },
		{ "a.ogg", FT_KIND_MUSIC }, { "p.jpeg", FT_KIND_IMAGE }, { "p.BMP", FT_KIND_IMAGE },
		{ "g.save", FT_KIND_SAVE }, { "g.sav", FT_KIND_SAVE }, { "r.qvrep", FT_KIND_REPLAY },
		{ "r.replay", FT_KIND_REPLAY }, { "noext", FT_KIND_FILE }, { "song.mp3.txt", FT_KIND_FILE },
		{ "trailing.", FT_KIND_FILE }, { "dir.mp3/readme", FT_KIND_FILE }, { "", FT_KIND_FILE },
		{ "x.mp3aaaaaaaaaaaaaaaaaa", FT_KIND_FILE },
	};
	for (const auto &r : rows) {
		EXPECT_EQ(fileTransferClassifyByExt(r.name), r.kind) << r.name;
	}
	EXPECT_EQ(fileTransferClassifyByExt(nullptr), FT_KIND_FILE);
	const char *names[] = { "file", "mod", "music", "image", "save", "replay" };
	// In MiB: 50, 250, 50, 25, 5 and 100, in the order of the names above. The loop uses its index
	// as the kind, so both tables must follow the numbering of the FT_KIND constants.
	const u64 limits[] = { 52428800ull, 262144000ull, 52428800ull, 26214400ull, 5242880ull, 104857600ull };
	for (s32 k = 0; k < FT_KIND_COUNT; k++) {
		EXPECT_STREQ(fileTransferKindName(k), names[k]);
		EXPECT_EQ(fileTransferKindSizeLimit(k), limits[k]);
	}
	// Numbers outside the table, on either side, read as "file" instead of indexing past it.
	EXPECT_STREQ(fileTransferKindName(99), "file");
	EXPECT_STREQ(fileTransferKindName(-1), "file");
}

// Each bad frame is wrong in one respect where possible, so a row fails when its own check is gone
// and not because another one caught it. Being dropped means no acknowledgement and no new
// receiver.
TEST_F(FileTransfer, DropsEveryFrameThatFailsACheck)
{
	Peer rook("Rook"), stranger("Nobody"), other("Other"), blocked("Shade");
	rook.befriend();
	blocked.befriend();
	ASSERT_EQ(1, socialBlockAdd(codeOf(blocked.handle).c_str(), "Shade"));
	const std::string bytes = noise(3000, 1);
	// Raised before each case, so the first valid INIT is transfer 101, which the chunk after the
	// loop relies on.
	u64 tid = 100;
	struct Case {
		const char *what;
		std::function<std::vector<u8>(u64)> make;
		size_t wantAcks;
	};
	const std::vector<Case> cases = {
		{ "a valid INIT", [&](u64 t) { return frameOf(rook, init(t, "f.bin", bytes)); }, 1 },
		{ "1319 bytes", [&](u64 t) { auto v = frameOf(rook, init(t, "f.bin", bytes)); v.pop_back(); return v; }, 0 },
		{ "1321 bytes", [&](u64 t) { auto v = frameOf(rook, init(t, "f.bin", bytes)); v.push_back(0); return v; }, 0 },
		{ "bad magic", [&](u64 t) { auto v = frameOf(rook, init(t, "f.bin", bytes)); v[4] = 'Y'; return v; }, 0 },
		{ "version 2",
			[&](u64 t) {
				auto v = frameOf(rook, init(t, "f.bin", bytes));
				v[5] = 2;
				// Signed again after the change, so that the version is the one thing wrong.
				rook.sign(v, FT_SIGNED_SIZE, g_FileTransferDomainTag, FT_TAG_SIZE, FT_SIGNED_SIZE + 32);
				return v;
			},
			0 },
		{ "a stranger", [&](u64 t) { return frameOf(stranger, init(t, "f.bin", bytes)); }, 0 },
		{ "a blocked friend", [&](u64 t) { return frameOf(blocked, init(t, "f.bin", bytes)); }, 0 },
		{ "a key the handle does not bind",
			[&](u64 t) {
				auto v = frameOf(other, init(t, "f.bin", bytes));
				// The frame carries the other peer's key and a signature that matches it, but
				// Rook's handle. Checking the signature against the key in the frame passes, so
				// the tie between handle and key has to refuse it.
				wr32(&v[8], rook.handle);
				other.sign(v, FT_SIGNED_SIZE, g_FileTransferDomainTag, FT_TAG_SIZE, FT_SIGNED_SIZE + 32);
				return v;
			},
			0 },
		{ "a spoiled signature", [&](u64 t) { auto v = frameOf(rook, init(t, "f.bin", bytes)); v[1300] ^= 1; return v; }, 0 },
		{ "a changed body", [&](u64 t) { auto v = frameOf(rook, init(t, "f.bin", bytes)); v[110] ^= 1; return v; }, 0 },
		{ "another domain tag",
			[&](u64 t) {
				auto v = frameOf(rook, init(t, "f.bin", bytes));
				// A correct signature by the right key, made for another purpose. It must not
				// count here, or signed messages could be moved between protocols.
				const u8 tag[FT_TAG_SIZE] = { 'q', 'v', '-', 'c', 'h', 'a', 't', '1' };
				rook.sign(v, FT_SIGNED_SIZE, tag, FT_TAG_SIZE, FT_SIGNED_SIZE + 32);
				return v;
			},
			0 },
		{ "another recipient",
			[&](u64 t) {
				Ft f = init(t, "f.bin", bytes);
				f.target = socialMyHandle() + 1;
				return frameOf(rook, f);
			},
			0 },
		{ "size 0",
			[&](u64 t) {
				Ft f = init(t, "f.bin", bytes);
				f.size = 0;
				f.total = 0;
				return frameOf(rook, f);
			},
			0 },
		{ "a chunk total that does not match the size",
			[&](u64 t) {
				Ft f = init(t, "f.bin", bytes);
				// 3000 bytes need 3 chunks, so 4 contradicts the size.
				f.total = 4;
				return frameOf(rook, f);
			},
			0 },
		{ "a save one byte over its limit",
			[&](u64 t) {
				Ft f = init(t, "big.sav", bytes, "save");
				f.size = 5242881;
				// 5242880 bytes are 5120 chunks, and one byte more needs 5121. Size and total
				// agree, so the limit for saves is the only reason to refuse.
				f.total = 5121;
				return frameOf(rook, f);
			},
			0 },
		{ "a save exactly at its limit",
			[&](u64 t) {
				Ft f = init(t, "full.sav", bytes, "save");
				f.size = 5242880;
				f.total = 5120;
				return frameOf(rook, f);
			},
			1 },
		{ "a CHUNK of no transfer", [&](u64 t) { return frameOf(rook, chunk(t, bytes, 0)); }, 0 },
	};
	for (const Case &c : cases) {
		LogMark log;
		// The valid INITs stay open as receivers while the loop goes on, so the count is compared
		// with the one before each case and not with zero.
		const s32 before = fileTransferActiveReceiveCount();
		give(rook, c.make(++tid));
		EXPECT_EQ(acks(rook, tid).size(), c.wantAcks) << c.what;
		EXPECT_EQ(fileTransferActiveReceiveCount(), before + (s32)c.wantAcks) << c.what;
		if (strstr(c.what, "over its limit")) {
			EXPECT_EQ(log.count("FT: refusing oversize save (5242881 > 5242880) from 0x"), 1u);
		}
	}
	// A chunk past the total of an existing transfer is dropped, as is an
	// ACK or REJECT for a send that does not exist: nothing answers.
	Ft c = chunk(101, bytes, 0);
	// Chunks 0 to 2 exist for 3000 bytes, so 3 is the first number past the end. It is set after
	// building chunk 0, because chunk() cannot cut a piece that starts at byte 3072.
	c.seq = 3;
	give(rook, c);
	Ft a;
	a.type = FT_TYPE_ACK;
	a.tid = 999;
	give(rook, a);
	a.type = FT_TYPE_REJECT;
	give(rook, a);
	EXPECT_TRUE(frames(rook).empty());
}

// Follows one transfer from its INIT to the stored file, the sidecar and the chat history, over
// the real socket.
TEST_F(FileTransfer, ReceivesChunksInAnyOrderIntoTheInboxWithASidecar)
{
	Peer rook("Rook");
	rook.befriend();
	// 5137 bytes: five full chunks and a sixth, number 5, with 17 bytes. Only the announced size
	// tells the receiver where the padding begins.
	const std::string bytes = noise(5 * 1024 + 17, 2);
	// A quote and a control character: both become '_' in the stored name, while the sidecar keeps
	// the announced one.
	const std::string announced = "mix\"tape\x01.bin";
	const u64 tid = 0x1122334455667788ull;
	LogMark log;
	wire(rook, init(tid, announced, bytes));
	EXPECT_EQ(acks(rook, tid), std::vector<u32>{ kInitSeq });
	// A repeated INIT (its acknowledgement lost) is acknowledged again, no second receiver.
	wire(rook, init(tid, announced, bytes));
	EXPECT_EQ(acks(rook, tid), std::vector<u32>{ kInitSeq });
	EXPECT_EQ(fileTransferActiveReceiveCount(), 1);
	const std::string dest = inbox("files", "Rook", "mix_tape_.bin");
	struct stat st;
	ASSERT_EQ(0, stat((dest + ".part").c_str(), &st)) << "chunks go to a part file beside the destination";
	EXPECT_EQ(st.st_mode & 0777, 0600u);

	// Chunk 1 is held back, so the file cannot complete here. The last chunk comes first, which
	// means data is placed by number, and chunk 2 comes twice, as after a lost acknowledgement.
	const u32 order[] = { 5, 2, 2, 0, 4, 3 };
	std::vector<u32> want;
	for (u32 s : order) {
		wire(rook, chunk(tid, bytes, s));
		want.push_back(s);
	}
	EXPECT_EQ(acks(rook, tid), want) << "each chunk acknowledged, the duplicate again";
	// Six frames have arrived for a file of six chunks, so a receiver that counted the duplicate
	// would finish here with a hole.
	EXPECT_FALSE(FileExists(dest)) << "not complete before the last chunk";
	wire(rook, chunk(tid, bytes, 1));
	EXPECT_EQ(acks(rook, tid), std::vector<u32>{ 1 });
	EXPECT_EQ(fileTransferActiveReceiveCount(), 0);
	EXPECT_EQ(textOf(dest), bytes);
	EXPECT_FALSE(FileExists(dest + ".part"));
	char done[900];
	snprintf(done, sizeof(done), "FT: complete <- 0x%08x kind=file size=%zu path=%s", rook.handle, bytes.size(),
		dest.c_str());
	EXPECT_EQ(1u, log.count(done));
	char want1[256];
	// The log keeps the quote and shows the control character as '?', unlike the file name, where
	// both are '_'.
	snprintf(want1, sizeof(want1), "FT: init <- 0x%08x kind=file size=%zu chunks=6 name=\"mix\"tape?.bin\"", rook.handle,
		bytes.size());
	EXPECT_EQ(log.count(want1), 1u) << "control characters never reach the log";

	// The sidecar, as python reads it, in the order its fields are written.
	const std::string meta = dest + ".meta.json";
	EXPECT_EQ(py(meta, "list(d.keys())"),
		"['sender_handle', 'sender_agent', 'received_at', 'original_name', 'sha256', 'size_bytes', 'kind']\n");
	// Python compares the name itself and prints True, so no quote or control character has to
	// pass through the shell's output.
	EXPECT_EQ(py(meta, "(d[\"sender_handle\"], d[\"sender_agent\"], d[\"original_name\"] == \"mix\\x22tape\\x01.bin\", d[\"kind\"])"),
		"(" + std::to_string(rook.handle) + ", 'Rook', True, 'file')\n");
	EXPECT_EQ(py(meta, "(d[\"size_bytes\"], d[\"received_at\"])"), "(" + std::to_string(bytes.size()) + ", 1700000000)\n");
	// sha256sum works out the digest of the stored file independently, so the sidecar is not
	// checked against the program's own hash code.
	EXPECT_EQ(shell("sha256sum '" + dest + "' | cut -c1-64"), py(meta, "d[\"sha256\"]"));
	EXPECT_FALSE(FileExists(meta + ".tmp"));
	ASSERT_EQ(0, stat(meta.c_str(), &st));
	EXPECT_EQ(st.st_mode & 0777, 0600u) << "the sidecar is as private as the file it describes";
	ASSERT_EQ(0, stat(dest.c_str(), &st));
	EXPECT_EQ(st.st_mode & 0777, 0600u);

	// The chat history gains the attachment.
	ASSERT_GE(chatHistoryCount(rook.handle), 1);
	const chat_message_t *m = chatHistoryAt(rook.handle, chatHistoryCount(rook.handle) - 1);
	// A plain file is kind 0 in the kind table, so the chat stores 6 for it instead. That lies
	// just past the table, and fileTransferKindName therefore gives "file" for it.
	EXPECT_EQ(m->attachment_kind, (u32)FT_ATTACHMENT_KIND_FILE) << "kind 0 would mean no attachment";
	EXPECT_STREQ(fileTransferKindName((s32)m->attachment_kind), "file");
	EXPECT_EQ(m->attachment_size, bytes.size());
	EXPECT_STREQ(m->attachment_name, "mix_tape_.bin");
	EXPECT_EQ(std::string(m->attachment_path), dest);
	// ... and its file keeps it, with the name and path.
	EXPECT_EQ(py(chatFile(rook.handle), "d[\"messages\"][-1][\"att\"]"),
		"{'kind': 6, 'size': " + std::to_string(bytes.size()) + ", 'name': 'mix_tape_.bin', 'path': '" + dest + "'}\n");

	// A chunk after completion belongs to no transfer: dropped unanswered.
	wire(rook, chunk(tid, bytes, 0));
	EXPECT_TRUE(acks(rook, tid).empty());
}

TEST_F(FileTransfer, DigestMismatchStoresNothing)
{
	Peer rook("Rook");
	rook.befriend();
	const std::string bytes = noise(2500, 3);
	std::string spoiled = bytes;
	// Byte 2000 lies in chunk 1, which holds 1024 to 2047. The INIT announces the digest of the
	// unspoiled bytes, so each frame is valid by itself and the mismatch shows when the whole is
	// hashed.
	spoiled[2000] ^= 0x55;
	LogMark log;
	give(rook, init(7, "x.bin", bytes));
	for (u32 s = 0; s < 3; s++) {
		give(rook, chunk(7, spoiled, s));
	}
	EXPECT_EQ(1u, log.count("FT: hash mismatch on transfer 7 from 0x"));
	EXPECT_FALSE(FileExists(inbox("files", "Rook", "x.bin")));
	// The part file has to go as well, or failed transfers would pile up beside the stored files.
	EXPECT_FALSE(FileExists(inbox("files", "Rook", "x.bin.part")));
	EXPECT_FALSE(FileExists(inbox("files", "Rook", "x.bin.meta.json")));
	EXPECT_EQ(fileTransferActiveReceiveCount(), 0);
}

// The stored name is the last piece after a slash or a backslash. A piece that is empty, "." or
// ".." becomes "received", and reserved or control characters become '_'. Names ending like a
// sidecar or a part file, in either case, get a '_' so that they cannot pass for one.
TEST_F(FileTransfer, PeerNamesStayInsideTheInbox)
{
	Peer rook("Rook");
	rook.befriend();
	const struct {
		const char *announced;
		const char *stored;
	} rows[] = {
		{ ".", "received" }, { "..", "received" }, { "../x", "x" }, { "../../../../etc/passwd", "passwd" },
		{ "a\\..\\..\\b.txt", "b.txt" }, { "c:\\w\\..", "received" }, { "q:a?b|c<d>e*.txt", "q_a_b_c_d_e_.txt" },
		{ "///", "received" }, { "", "received" }, { "/abs/olute", "olute" }, { "tab\there", "tab_here" },
		// Never the name of a file kept beside another one.
		{ "x.bin.meta.json", "x.bin.meta.json_" }, { "x.bin.PART", "x.bin.PART_" },
	};
	u64 tid = 500;
	const std::string root = canonical(fileTransferInboxRoot());
	for (const auto &r : rows) {
		// The content includes the announced name, so a file left by an earlier row cannot satisfy
		// this one.
		const std::string bytes = "payload of " + std::string(r.announced);
		receive(rook, ++tid, r.announced, bytes, "file");
		const std::string dest = inbox("files", "Rook", r.stored);
		EXPECT_EQ(textOf(dest), bytes) << r.announced;
		// rfind with position 0 tests for a prefix. Both sides are resolved first, so ".." or a
		// link in the path cannot hide a way out of the folder.
		EXPECT_EQ(canonical(dest).rfind(root + "/files/Rook/", 0), 0u) << r.announced;
		// Several rows are stored as "received", so each file and its sidecar are removed before
		// the next row arrives.
		platRemove(dest.c_str());
		platRemove((dest + ".meta.json").c_str());
	}
	// A 120-character name keeps 95.
	receive(rook, ++tid, std::string(120, 'n'), "long", "file");
	EXPECT_EQ(textOf(inbox("files", "Rook", std::string(95, 'n'))), "long");
	// One that fills the 95 ends in '_' in place of its last character.
	receive(rook, ++tid, std::string(90, 'n') + ".part", "full", "file");
	// 90 letters and ".part" are 95 characters already, which leaves no room to add a '_', so
	// ".part" becomes ".par_".
	EXPECT_EQ(textOf(inbox("files", "Rook", std::string(90, 'n') + ".par_")), "full");
}

TEST_F(FileTransfer, AgentFolderFollowsTheKindAndAnUnnamedFriendIsAnonymous)
{
	Peer rook("Rook");
	rook.befriend();
	receive(rook, 1, "tune.ogg", "ogg bytes", "music");
	receive(rook, 2, "shot.png", "png bytes", "image");
	// The kind name comes from the peer as free text. One that is not known must still lead to a
	// fixed folder and never become a folder name.
	receive(rook, 3, "thing", "bytes", "what-is-this");
	EXPECT_EQ(textOf(inbox("music", "Rook", "tune.ogg")), "ogg bytes");
	EXPECT_EQ(textOf(inbox("images", "Rook", "shot.png")), "png bytes");
	EXPECT_EQ(textOf(inbox("files", "Rook", "thing")), "bytes") << "an unknown kind name is a file";
	Peer ghost("");
	ASSERT_EQ(1, socialFriendAdd(codeOf(ghost.handle).c_str(), ""));
	receive(ghost, 4, "a.sav", "save bytes", "save");
	// With no nickname there is nothing to name the folder after, so "anonymous" is used both here
	// and in the sidecar.
	EXPECT_EQ(textOf(inbox("saves", "anonymous", "a.sav")), "save bytes");
	EXPECT_EQ(py(inbox("saves", "anonymous", "a.sav") + ".meta.json", "(d[\"sender_agent\"], d[\"kind\"])"),
		"('anonymous', 'save')\n");
}

TEST_F(FileTransfer, ReceiverSilentForThirtySecondsIsDropped)
{
	Peer rook("Rook");
	rook.befriend();
	const std::string bytes = noise(4000, 4);
	give(rook, init(9, "slow.bin", bytes));
	// One chunk of four is given, so the transfer has a part file on disk to clean up and cannot
	// finish.
	give(rook, chunk(9, bytes, 0));
	const std::string part = inbox("files", "Rook", "slow.bin.part");
	ASSERT_TRUE(FileExists(part));
	LogMark log;
	// The clock has not moved since the chunk, so this is exactly the time of silence.
	advance(30000);
	fileTransferTick();
	EXPECT_EQ(fileTransferActiveReceiveCount(), 1) << "30,000 ms is not yet more than 30,000";
	advance(1);
	fileTransferTick();
	EXPECT_EQ(fileTransferActiveReceiveCount(), 0);
	EXPECT_EQ(log.count("FT: receiver timed out tid=9"), 1u);
	EXPECT_FALSE(FileExists(part));
}

TEST_F(FileTransfer, ReceivesInProgressStayUnderTheReserveCap)
{
	Peer rook("Rook");
	rook.befriend();
	g_FileTransferReceiveReserveMax = 8192;
	// Together 10000 bytes, over the cap of 8192, while either one fits alone. The cap counts
	// announced sizes, so b is refused before a has sent any data.
	const std::string a = noise(6000, 5), b = noise(4000, 6);
	give(rook, init(1, "a.bin", a));
	EXPECT_EQ(acks(rook, 1), std::vector<u32>{ kInitSeq });
	LogMark log;
	give(rook, init(2, "b.bin", b));
	// The same INIT again, as a sender repeats it when no answer comes. It has to be refused
	// again, without another log line.
	give(rook, init(2, "b.bin", b));
	EXPECT_TRUE(acks(rook, 2).empty()) << "6000 + 4000 bytes would pass the cap";
	EXPECT_EQ(log.count("more from 0x"), 1u) << "the sender's repeats are logged once";
	EXPECT_EQ(fileTransferActiveReceiveCount(), 1);
	for (u32 s = 0; s < 6; s++) {
		give(rook, chunk(1, a, s));
	}
	frames(rook);
	give(rook, init(2, "b.bin", b));
	EXPECT_EQ(acks(rook, 2), std::vector<u32>{ kInitSeq }) << "admitted once the first is done";
	// The table is the other bound: 8 receives, a ninth waits.
	g_FileTransferReceiveReserveMax = FT_RECEIVE_RESERVE_MAX;
	// Transfers 10 to 16 are seven, and transfer 2 is still open, which makes eight.
	for (u64 t = 10; t < 17; t++) {
		give(rook, init(t, "f" + std::to_string(t), b));
	}
	EXPECT_EQ(fileTransferActiveReceiveCount(), 8);
	LogMark full;
	// Its 4000 bytes would fit the raised cap, so the table is what stops it.
	give(rook, init(30, "ninth", b));
	EXPECT_EQ(full.count("FT: receiver table full"), 1u);
	EXPECT_TRUE(acks(rook, 30).empty());
}

// Plays the receiving side by hand over a link that loses chunks and acknowledgements by rule, so
// the number of copies of each chunk is known in advance.
TEST_F(FileTransfer, SendKeepsAWindowResendsLostChunksAndEnds)
{
	Peer rook("Rook");
	reachable(rook);
	// 307201 bytes: 300 full chunks and a last one with a single byte.
	const std::string bytes = noise(300 * 1024 + 1, 7);
	const std::string path = writeLocal("data.bin", bytes);
	LogMark log;
	ASSERT_EQ(0, fileTransferSendFile(rook.handle, path.c_str()));
	EXPECT_EQ(fileTransferActiveSendCount(), 1);
	std::vector<Got> got = frames(rook);
	ASSERT_EQ(got.size(), 1u);
	const Got in = got[0];
	EXPECT_EQ(in.type, FT_TYPE_INIT);
	EXPECT_EQ(in.from, socialMyHandle());
	EXPECT_EQ(in.to, rook.handle);
	EXPECT_EQ(in.seq, 0u);
	EXPECT_EQ(in.total, 301u);
	EXPECT_EQ(in.size, bytes.size());
	EXPECT_EQ(in.sha, sha256Of(bytes));
	EXPECT_EQ(in.kind, "file");
	EXPECT_EQ(in.name, "data.bin");
	char line[200];
	snprintf(line, sizeof(line), "FT: send -> 0x%08x kind=file size=%zu chunks=301 file=\"data.bin\"", rook.handle,
		bytes.size());
	EXPECT_EQ(log.count(line), 1u);
	// Nothing moves before the INIT is acknowledged.
	fileTransferTick();
	EXPECT_TRUE(frames(rook).empty());

	Ft ack;
	ack.type = FT_TYPE_ACK;
	ack.target = socialMyHandle();
	ack.tid = in.tid;
	ack.seq = kInitSeq;
	// wire() ticks after sending, so the first burst of chunks is already waiting when the loop
	// starts.
	wire(rook, ack);

	std::map<u32, std::string> data;
	std::map<u32, std::vector<u32>> sentAt;
	std::set<u32> unacked;
	bool ended = false;
	size_t maxOutstanding = 0, maxBurst = 0;
	// The bound of 400 rounds, 20 seconds of test time, keeps a send that never ends from hanging
	// the test.
	for (int round = 0; round < 400 && !ended; round++) {
		const std::vector<Got> batch = frames(rook);
		size_t chunksNow = 0;
		std::vector<u32> toAck;
		for (const Got &g : batch) {
			ASSERT_EQ(g.tid, in.tid);
			if (g.type == FT_TYPE_END) {
				ended = true;
				continue;
			}
			ASSERT_EQ(g.type, FT_TYPE_CHUNK);
			ASSERT_LT(g.seq, 301u);
			EXPECT_EQ(g.total, 301u);
			chunksNow++;
			sentAt[g.seq].push_back(clockMs());
			// Entered before the loss is decided: to the sender a lost chunk is still outstanding,
			// and its window must count it.
			unacked.insert(g.seq);
			// Every seventh chunk's first two copies are lost, as is the
			// acknowledgement of every eleventh chunk's first copy.
			const size_t copies = sentAt[g.seq].size();
			// A lost chunk: neither stored nor acknowledged, so the sender has to send it again
			// twice.
			if (g.seq % 7 == 3 && copies <= 2) {
				continue;
			}
			data[g.seq] = g.data;
			// The chunk arrived but its acknowledgement is lost. The data is kept, and the second
			// copy is acknowledged like a first one.
			if (g.seq % 11 == 5 && copies == 1) {
				continue;
			}
			toAck.push_back(g.seq);
		}
		maxBurst = std::max(maxBurst, chunksNow);
		maxOutstanding = std::max(maxOutstanding, unacked.size());
		for (u32 s : toAck) {
			ack.seq = s;
			const std::vector<u8> v = frameOf(rook, ack);
			// Sent without a tick in between, so the acknowledgements of one batch are all waiting
			// when the single tick below runs.
			platUdpSendTo(rook.sock, loopback(), fileTransferLocalPort(), v.data(), (u32)v.size());
			unacked.erase(s);
		}
		advance(50);
		fileTransferTick();
	}
	ASSERT_TRUE(ended) << "END after the last acknowledgement";
	EXPECT_EQ(fileTransferActiveSendCount(), 0);
	snprintf(line, sizeof(line), "FT: send complete -> 0x%08x tid=%llu", rook.handle, (unsigned long long)in.tid);
	EXPECT_EQ(log.count(line), 1u);
	EXPECT_LE(maxOutstanding, (size_t)FT_WINDOW_CHUNKS);
	EXPECT_GT(maxOutstanding, 64u) << "more than one tick's burst in flight";
	EXPECT_LE(maxBurst, 64u);
	std::string whole;
	for (u32 s = 0; s < 301; s++) {
		// The last chunk gives one byte, since the remaining 1023 are padding and not part of the
		// file.
		ASSERT_EQ(data.count(s), 1u) << s;
		whole += s == 300 ? data[s].substr(0, 1) : data[s];
	}
	EXPECT_EQ(whole, bytes);
	EXPECT_EQ(data[300], std::string(1, bytes.back()) + std::string(1023, '\0')) << "the last chunk: 1 byte, zeros after";
	for (const auto &kv : sentAt) {
		const std::vector<u32> &t = kv.second;
		// Chunk 3 needs 3 copies and chunk 5 needs 2. Chunk 38 fits both rules (38 = 5 * 7 + 3 = 3
		// * 11 + 5) and needs 3, because by its third copy the second rule no longer applies.
		const size_t want = kv.first % 7 == 3 ? 3 : kv.first % 11 == 5 ? 2 : 1;
		EXPECT_EQ(t.size(), want) << "chunk " << kv.first;
		for (size_t i = 1; i < t.size(); i++) {
			// The time between copies shows that resends come from the timeout and not from each
			// tick.
			EXPECT_GE(t[i] - t[i - 1], FT_RESEND_MS) << "chunk " << kv.first;
		}
	}
}

TEST_F(FileTransfer, AbandonsAFrameUnansweredThroughTwelveResends)
{
	Peer rook("Rook");
	reachable(rook);
	LogMark log;
	const std::string path = writeLocal("one.bin", "tiny");
	ASSERT_EQ(0, fileTransferSendFile(rook.handle, path.c_str()));
	size_t inits = frames(rook).size();
	for (int i = 0; i < 30 && fileTransferActiveSendCount(); i++) {
		// 249 ms and then 1 ms bring each step to the edge of the 250 ms wait, which shows that
		// the resend is neither early nor late.
		advance(249);
		fileTransferTick();
		EXPECT_TRUE(frames(rook).empty()) << "not before 250 ms";
		advance(1);
		fileTransferTick();
		inits += frames(rook).size();
	}
	// The wait after the twelfth resend abandons the send instead of sending a fourteenth INIT.
	// The limit of 30 steps only guards against a send that never gives up.
	EXPECT_EQ(inits, 13u) << "the INIT and 12 resends";
	char line[128];
	snprintf(line, sizeof(line), "FT: send abandoned (no init ack) -> 0x%08x", rook.handle);
	EXPECT_EQ(log.count(line), 1u);

	ASSERT_EQ(0, fileTransferSendFile(rook.handle, path.c_str()));
	std::vector<Got> got = frames(rook);
	ASSERT_EQ(got.size(), 1u);
	Ft ack;
	ack.type = FT_TYPE_ACK;
	ack.target = socialMyHandle();
	ack.tid = got[0].tid;
	ack.seq = kInitSeq;
	// With the INIT acknowledged, the same limit is now tried on a chunk. The tick inside wire()
	// sends its first copy.
	wire(rook, ack);
	size_t chunks = 0;
	for (int i = 0; i < 40 && fileTransferActiveSendCount(); i++) {
		for (const Got &g : frames(rook)) {
			EXPECT_EQ(g.type, FT_TYPE_CHUNK);
			EXPECT_EQ(g.seq, 0u);
			// The length is given because the literal contains a zero: four letters and the first
			// byte of the padding.
			EXPECT_EQ(g.data.substr(0, 5), std::string("tiny\0", 5));
			chunks++;
		}
		// The socket is read before the clock moves, so the last copy is counted in the round
		// whose tick then abandons the send.
		advance(250);
		fileTransferTick();
	}
	EXPECT_EQ(chunks, 13u);
	snprintf(line, sizeof(line), "FT: send abandoned (no chunk ack) -> 0x%08x seq=0", rook.handle);
	EXPECT_EQ(log.count(line), 1u);
}

TEST_F(FileTransfer, RefusedSends)
{
	Peer rook("Rook"), stranger("Nobody"), mute("Mute"), shade("Shade");
	// Shade gets an endpoint before being blocked, so the block alone refuses that send. Rook is
	// made reachable last because the shared port must end up as Rook's.
	reachable(shade);
	ASSERT_EQ(1, socialBlockAdd(codeOf(shade.handle).c_str(), "Shade"));
	mute.befriend(); // no endpoint
	reachable(rook);
	const std::string ok = writeLocal("ok.bin", "x");
	const std::string empty = writeLocal("empty.bin", "");
	const std::string limit = home + "/out/limit.sav", over = home + "/out/over.sav";
	// truncate sets the exact sizes without writing megabytes: one file at the limit and one a
	// single byte over.
	ASSERT_EQ(0, system(("truncate -s 5242880 '" + limit + "' && truncate -s 5242881 '" + over + "'").c_str()));
	LogMark log;
	const struct {
		const char *what;
		u32 handle;
		std::string path;
		s32 want;
	} rows[] = {
		{ "an empty file", rook.handle, empty, -1 },
		{ "a missing file", rook.handle, home + "/out/none.bin", -1 },
		{ "a folder", rook.handle, home + "/out", -1 },
		{ "a stranger", stranger.handle, ok, -1 },
		{ "a friend without endpoint", mute.handle, ok, -1 },
		{ "a blocked handle", shade.handle, ok, -1 },
		{ "handle 0", 0, ok, -1 },
		{ "no path", rook.handle, "", -1 },
		{ "a save one byte over", rook.handle, over, -1 },
		{ "a save at its limit", rook.handle, limit, 0 },
	};
	for (const auto &r : rows) {
		EXPECT_EQ(fileTransferSendFile(r.handle, r.path.c_str()), r.want) << r.what;
	}
	EXPECT_EQ(log.count(("FT: refusing oversize local file " + over + " (5242881 bytes)").c_str()), 1u);
	EXPECT_EQ(log.count(("FT: cannot open " + home + "/out/none.bin").c_str()), 1u);
	// Only the save at its limit was accepted; the refused rows must not hold a place in the
	// table.
	EXPECT_EQ(fileTransferActiveSendCount(), 1);
	// Eight senders at most.
	for (int i = 0; i < 7; i++) {
		EXPECT_EQ(0, fileTransferSendFile(rook.handle, ok.c_str()));
	}
	// The one from the rows and seven more fill the eight places.
	EXPECT_EQ(-1, fileTransferSendFile(rook.handle, ok.c_str()));
	// A REJECT from the recipient drops its send; one from anyone else does not.
	std::vector<Got> got = frames(rook);
	// The first frame on the socket is the INIT of a send still in progress, and its transfer id
	// is what a REJECT names.
	ASSERT_FALSE(got.empty());
	Ft rej;
	rej.type = FT_TYPE_REJECT;
	rej.target = socialMyHandle();
	rej.tid = got[0].tid;
	Peer other("Other");
	other.befriend();
	// A friend with a valid signature and the right transfer id, but not the recipient. Without
	// that check one friend could cancel what goes to another.
	give(other, rej);
	EXPECT_EQ(fileTransferActiveSendCount(), 8);
	LogMark rl;
	give(rook, rej);
	EXPECT_EQ(fileTransferActiveSendCount(), 7);
	EXPECT_EQ(rl.count("FT: peer 0x"), 1u);
}

TEST_F(FileTransfer, MusicBecomesAModFolder)
{
	const std::string src = writeLocal("Track 01 (final).MP3", noise(20000, 8));
	char out[512];
	LogMark log;
	ASSERT_EQ(0, fileTransferConvertMusicToMod(src.c_str(), "My Song", nullptr, "DJ X", nullptr, "", out, sizeof(out)));
	// The id is creator, dot and name in lower case, with the spaces turned into '_'. It also
	// names the folder.
	const std::string dir = home + "/mods/installed/dj_x.my_song";
	EXPECT_EQ(std::string(out), dir);
	EXPECT_EQ(textOf(dir + "/audio/Track 01 (final).MP3"), textOf(src));
	// Listing the items checks the order of the fields too. The null description is written as an
	// empty text and the null tags as "music,user-converted".
	EXPECT_EQ(py(dir + "/mod.json", "list(d.items())"),
		"[('id', 'dj_x.my_song'), ('name', 'My Song'), ('version', '1.0.0'), ('creator', 'DJ X'), ('description', ''), "
		"('tags', 'music,user-converted'), ('_converted_from', {'source': 'Track 01 (final).MP3', 'type': 'music'})]\n");
	EXPECT_EQ(log.count(("FT: converted " + src + " -> mod \"dj_x.my_song\" at " + dir).c_str()), 1u);
	// Quotes and a non-ASCII name: escaped JSON, an ASCII slug; the output cut to its buffer.
	char small[8];
	ASSERT_EQ(0, fileTransferConvertMusicToMod(src.c_str(), "\xc3\xa9t\xc3\xa9 \"2\"", "a \\ b", "!!", "x,y", "2.0", small,
		sizeof(small)));
	// Seven characters and the terminator fill the buffer. The call still returns 0, so a cut path
	// does not count as a failure.
	EXPECT_EQ(strlen(small), 7u);
	// Each byte that does not fit becomes '_'. "!!" gives two, and each é is two bytes and gives
	// two, so "été" is "__t__". The space, the quote, the 2 and the other quote add "__2_".
	const std::string d2 = home + "/mods/installed/__.__t____2_";
	EXPECT_EQ(py(d2 + "/mod.json", "(d[\"name\"], d[\"description\"], d[\"tags\"], d[\"version\"])"),
		"('été \"2\"', 'a \\\\ b', 'x,y', '2.0')\n");
	const struct {
		const char *src, *name, *creator;
	} refused[] = {
		{ "", "n", "c" }, { nullptr, "n", "c" }, { "SRC", "", "c" }, { "SRC", "n", "" }, { "SRC", nullptr, "c" },
	};
	for (const auto &r : refused) {
		// "SRC" stands for the real music file, so that in those rows the name or the creator is
		// the one thing missing.
		const std::string s = r.src && strcmp(r.src, "SRC") == 0 ? src : (r.src ? r.src : "");
		EXPECT_EQ(-1, fileTransferConvertMusicToMod(r.src ? s.c_str() : nullptr, r.name, nullptr, r.creator, nullptr,
			nullptr, out, sizeof(out)));
	}
	const std::string notMusic = writeLocal("notes.txt", "la la");
	// Refused for its extension, though the file exists; the next call has a music extension but
	// no file.
	EXPECT_EQ(-1, fileTransferConvertMusicToMod(notMusic.c_str(), "n", nullptr, "c", nullptr, nullptr, out, sizeof(out)));
	EXPECT_EQ(-1, fileTransferConvertMusicToMod((home + "/out/gone.ogg").c_str(), "n", nullptr, "c", nullptr, nullptr, out,
		sizeof(out)));
}

// [received mods]

/* A mods folder of the test's own under a fresh root (the current directory), read by the real manager. */
class ReceivedMods : public FileTransfer {
protected:
	std::string root;

	void SetUp() override
	{
		// Must run before the chdir below, since it records the directory that TearDown returns
		// to.
		FileTransfer::SetUp();
		root = cwd() + "/modroot";
		ASSERT_EQ(0, system(("rm -rf '" + root + "' && mkdir -p '" + root + "/mods' '" + root + "/save'").c_str()));
		// Each test moves into its own emptied root, so mods left by another test are not found.
		ASSERT_EQ(0, chdir(root.c_str()));
		std::ofstream(root + "/mods/" + modMigrateSentinelName()) << "done\n";
		// The arguments outlive the test: the system layer keeps the pointers.
		static std::vector<std::string> args;
		static std::vector<char *> argv;
		// The list is complete before pointers into it are taken, because a vector that grows may
		// move its strings and leave the pointers stale.
		args = { "qv_ft_test", "--savedir", root + "/save", "--basedir", root };
		argv.clear();
		for (std::string &a : args) {
			argv.push_back(a.data());
		}
		// argv ends in a null pointer as in main, while the count passed below is taken from args
		// and leaves it out.
		argv.push_back(nullptr);
		sysInitArgs((s32)args.size(), argv.data());
		fsInit();
		// An earlier test in this process may have left the manager running, so it is shut down
		// before it starts again on this root.
		modmgrShutdown();
		configSetFromString("Mods.EnabledMods", "");
		modmgrSetSizeThresholdMB(50);
		assetCatalogInit();
		modmgrInit();
		ASSERT_NE(modmgrGetModsDir(), nullptr);
		// Resolved on both sides, so a link in the path to the build folder makes no difference.
		ASSERT_EQ(canonical(modmgrGetModsDir()), canonical(root + "/mods"));
	}

	/* A .qvmod written by python3's zipfile; its bytes. */
	std::string qvmod(const std::string &id, const std::string &name, const std::string &extra = "")
	{
		// Each call overwrites the same build file, so callers work with the returned bytes. It
		// lies outside the mods folder and is not itself an installed mod.
		const std::string path = root + "/build.qvmod";
		// extra goes in just before the closing brace and must start with its own comma. The JSON
		// is passed in single quotes on the command line, so the id, name and extra must not
		// contain one.
		const std::string json = "{\"id\":\"" + id + "\",\"name\":\"" + name + "\",\"version\":\"1.0\"" + extra + "}";
		const std::string prog = "import zipfile,sys\nz = zipfile.ZipFile(sys.argv[1], 'w')\nz.writestr('mod.json', sys.argv[2])\n"
			"z.writestr('data/readme.txt', 'hello ' + sys.argv[2])\nz.close()\n";
		std::ofstream(root + "/mk.py") << prog;
		EXPECT_EQ(0, system((std::string(QV_PYTHON3) + " '" + root + "/mk.py' '" + path + "' '" + json + "'").c_str()));
		return textOf(path);
	}

	const modinfo_t *mod(const char *id) { return modmgrFindMod(id); }
	// A missing folder gives an empty listing, so this can be called before the first install.
	std::string installedList() { return shell("ls -A '" + root + "/mods/installed' 2>/dev/null"); }
	std::string enabledFile() { return textOf(root + "/save/mods-enabled.json"); }
};

TEST_F(ReceivedMods, AskedForModIsInstalledAndEnabledAtOnce)
{
	Peer rook("Rook");
	rook.befriend();
	// The request is recorded before the archive arrives; it is what turns an unasked mod into one
	// that is enabled without a prompt.
	fileTransferExpectModFrom(rook.handle, "alpha");
	LogMark log;
	receive(rook, 1, "alpha.qvmod", qvmod("alpha", "Alpha"), "mod");
	ASSERT_NE(mod("alpha"), nullptr);
	EXPECT_EQ(mod("alpha")->enabled, 1);
	EXPECT_EQ(fileTransferPendingModEnableCount(), 0);
	EXPECT_EQ(log.count("FT: installed received mod archive 'alpha' through shared .qvmod installer"), 1u);
	// The reason in brackets tells this path from an accepted prompt, which logs its own.
	EXPECT_EQ(log.count("FT: enabled received mod 'alpha' (friend request-download)"), 1u);
	EXPECT_NE(enabledFile().find("\"alpha\""), std::string::npos);
	EXPECT_TRUE(FileExists(inbox("mods", "Rook", "alpha.qvmod"))) << "the archive stays in the inbox";
	const chat_message_t *m = chatHistoryAt(rook.handle, chatHistoryCount(rook.handle) - 1);
	ASSERT_NE(m, nullptr);
	EXPECT_EQ(m->attachment_kind, (u32)FT_KIND_MOD);

	// The request is used up: the same friend's next unasked archive waits for the player.
	receive(rook, 2, "beta.qvmod", qvmod("beta", "Beta"), "mod");
	// Rook is still the same trusted-looking friend, so only the used-up request can explain why
	// this one waits.
	EXPECT_EQ(mod("beta")->enabled, 0);
	EXPECT_EQ(fileTransferPendingModEnableCount(), 1);
}

TEST_F(ReceivedMods, UnaskedModsWaitDisabledBehindThePrompt)
{
	Peer rook("Rook"), wren("Wren");
	rook.befriend();
	wren.befriend();
	const struct {
		const char *what;
		std::function<void()> before;
	} rows[] = {
		{ "nobody asked", [] {} },
		{ "asked another friend", [&] { fileTransferExpectModFrom(wren.handle, "m2"); } },
		{ "asked for another mod", [&] { fileTransferExpectModFrom(rook.handle, "other"); } },
		{ "asked more than 10 minutes ago",
			[&] {
				fileTransferExpectModFrom(rook.handle, "m4");
				// One millisecond past the limit; the case after the loop waits exactly the limit
				// and still counts.
				advance(FT_EXPECT_MOD_MS + 1);
			} },
	};
	s32 i = 0;
	for (const auto &r : rows) {
		// i serves as the number in the mod id, as the transfer id and as the expected length of
		// the queue, which grows by one a row. The ids "m2" and "m4" in the requests above depend
		// on it.
		i++;
		r.before();
		const std::string id = "m" + std::to_string(i);
		LogMark log;
		receive(rook, (u64)i, id + ".qvmod", qvmod(id, "Mod " + id), "mod");
		ASSERT_NE(mod(id.c_str()), nullptr) << r.what;
		EXPECT_EQ(mod(id.c_str())->enabled, 0) << r.what;
		char line[160];
		snprintf(line, sizeof(line), "FT: queued enable prompt for received mod '%s' from 0x%08x", id.c_str(), rook.handle);
		EXPECT_EQ(log.count(line), 1u) << r.what;
		EXPECT_EQ(fileTransferPendingModEnableCount(), i);
	}
	// Just inside 10 minutes still counts.
	fileTransferExpectModFrom(rook.handle, "m5");
	advance(FT_EXPECT_MOD_MS);
	receive(rook, 5, "m5.qvmod", qvmod("m5", "Mod m5"), "mod");
	// Enabled directly, so it takes no place in the queue, which still holds m1 to m4.
	EXPECT_EQ(mod("m5")->enabled, 1);

	// A fifth prompt does not fit: the mod stays installed and disabled.
	LogMark full;
	// The queue holds four. What is lost with a full queue is the question and not the mod.
	receive(rook, 6, "m6.qvmod", qvmod("m6", "Mod m6"), "mod");
	EXPECT_EQ(mod("m6")->enabled, 0);
	EXPECT_EQ(fileTransferPendingModEnableCount(), 4);
	EXPECT_EQ(full.count("FT: received mod 'm6' installed disabled; enable prompt queue full"), 1u);

	// Oldest first: peek names the mod and the friend; accept enables, decline keeps it off.
	char id[64], name[128];
	u32 sender = 0;
	ASSERT_EQ(1, fileTransferPendingModEnablePeek(id, sizeof(id), name, sizeof(name), &sender));
	EXPECT_STREQ(id, "m1");
	EXPECT_STREQ(name, "Mod m1");
	EXPECT_EQ(sender, rook.handle);
	LogMark acc;
	EXPECT_EQ(0, fileTransferPendingModEnableAccept());
	EXPECT_EQ(mod("m1")->enabled, 1);
	EXPECT_EQ(acc.count("FT: enabled received mod 'm1' (accepted received-mod prompt)"), 1u);
	EXPECT_NE(enabledFile().find("\"m1\""), std::string::npos);
	// Peek does not remove the prompt, and it accepts a null name and sender when only the id is
	// wanted.
	ASSERT_EQ(1, fileTransferPendingModEnablePeek(id, sizeof(id), nullptr, 0, nullptr));
	EXPECT_STREQ(id, "m2");
	fileTransferPendingModEnableDecline();
	EXPECT_EQ(acc.count("FT: received mod 'm2' kept disabled by user"), 1u);
	EXPECT_EQ(mod("m2")->enabled, 0);
	EXPECT_EQ(fileTransferPendingModEnableCount(), 2);
	// A prompt whose mod went away fails and goes.
	ASSERT_EQ(0, system(("rm -f '" + root + "/mods/installed/m3.qvmod'").c_str()));
	// The manager goes on listing m3 until it reads the folder again, so the rescan has to come
	// before the accept.
	modmgrRescanDirectory();
	EXPECT_EQ(-1, fileTransferPendingModEnableAccept());
	EXPECT_EQ(acc.count("FT: pending received mod 'm3' is no longer installed"), 1u);
	// The failed accept still removes its prompt, from two to one. Otherwise the dead entry would
	// block those behind it.
	EXPECT_EQ(fileTransferPendingModEnableCount(), 1);
	fileTransferPendingModEnableDecline();
	// With the queue empty, peek gives 0 and accept gives -1, without touching a mod.
	EXPECT_EQ(0, fileTransferPendingModEnablePeek(id, sizeof(id), name, sizeof(name), &sender));
	EXPECT_EQ(-1, fileTransferPendingModEnableAccept());
}

// One mod is installed and enabled first, and the state around it is recorded. Each bad archive is
// then compared with that record: the folder, the manager's count, the enabled list and the prompt
// queue.
TEST_F(ReceivedMods, DamagedOrUnaskedReplacingArchivesChangeNothing)
{
	Peer rook("Rook");
	rook.befriend();
	fileTransferExpectModFrom(rook.handle, "alpha");
	receive(rook, 1, "alpha.qvmod", qvmod("alpha", "Alpha"), "mod");
	ASSERT_EQ(mod("alpha")->enabled, 1);
	const std::string installed = textOf(root + "/mods/installed/alpha.qvmod");
	const std::string list = installedList(), enabled = enabledFile();
	const s32 count = modmgrGetCount();
	// A complete archive that is never installed as such. Cut in half it loses the directory that
	// a zip keeps at its end, and under a .zip name its contents are fine and only the extension
	// is wrong.
	std::string good = qvmod("delta", "Delta");
	// The last two rows try the two ways to replace alpha: by carrying its id under another file
	// name, and by carrying another id under its file name.
	const struct {
		const char *what;
		std::string name;
		std::string bytes;
		const char *line;
	} rows[] = {
		{ "a cut archive", "cut.qvmod", good.substr(0, good.size() / 2), "FT: received mod archive rejected: " },
		{ "not a zip", "noise.qvmod", noise(3000, 9), "FT: received mod archive rejected: " },
		{ "a bad mod id", "bad.qvmod", qvmod("b,c", "Bad"), "FT: received mod archive rejected: Invalid characters in mod id" },
		{ "a .zip, not .qvmod", "z.zip", good, "FT: received mod archive rejected: Expected a .qvmod archive" },
		{ "an unasked archive of an installed id", "other-name.qvmod", qvmod("alpha", "Evil Alpha"),
			"FT: received mod archive install failed: a mod 'alpha'" },
		{ "an unasked archive of an installed file name", "alpha.qvmod", qvmod("omega", "Omega"),
			"FT: received mod archive install failed: a mod 'omega'" },
	};
	u64 tid = 10;
	for (const auto &r : rows) {
		LogMark log;
		receive(rook, ++tid, r.name, r.bytes, "mod");
		EXPECT_EQ(log.count(r.line), 1u) << r.what;
		EXPECT_EQ(installedList(), list) << r.what;
		EXPECT_EQ(modmgrGetCount(), count) << r.what;
		EXPECT_EQ(enabledFile(), enabled) << r.what;
		EXPECT_EQ(fileTransferPendingModEnableCount(), 0) << r.what;
		// A refused archive is still a completed transfer, so its file remains for the player to
		// look at.
		EXPECT_TRUE(FileExists(inbox("mods", "Rook", r.name))) << r.what << ": left in the inbox";
	}
	EXPECT_EQ(textOf(root + "/mods/installed/alpha.qvmod"), installed);
	EXPECT_EQ(mod("alpha")->enabled, 1);
	// Asked for again, the friend's update replaces it.
	fileTransferExpectModFrom(rook.handle, "alpha");
	const std::string v2 = qvmod("alpha", "Alpha 2");
	receive(rook, 50, "alpha.qvmod", v2, "mod");
	EXPECT_EQ(textOf(root + "/mods/installed/alpha.qvmod"), v2);
	// The name comes from the new mod.json, so the manager has read the replacement and not just
	// stored it.
	EXPECT_STREQ(mod("alpha")->name, "Alpha 2");
	EXPECT_EQ(mod("alpha")->enabled, 1);
}

TEST_F(ReceivedMods, MissingDependenciesLeaveAnAskedModDisabled)
{
	Peer rook("Rook");
	rook.befriend();
	fileTransferExpectModFrom(rook.handle, "needy");
	LogMark log;
	// A request does not override a missing dependency: the mod is installed, but enabling waits.
	receive(rook, 1, "needy.qvmod", qvmod("needy", "Needy", ",\"dependencies\":[\"nowhere\"]"), "mod");
	ASSERT_NE(mod("needy"), nullptr);
	EXPECT_EQ(mod("needy")->enabled, 0);
	EXPECT_EQ(log.count("FT: received mod 'needy' left disabled; missing dependencies: nowhere"), 1u);
}

TEST_F(ReceivedMods, DebugInstallEnablesOrFailsWithoutChanges)
{
	const std::string good = root + "/in/good.qvmod", bad = root + "/in/bad.qvmod";
	ASSERT_EQ(0, system(("mkdir -p '" + root + "/in'").c_str()));
	std::ofstream(good, std::ios::binary) << qvmod("smoke", "Smoke");
	const std::string g = textOf(good);
	// A zip without a comment ends in a 22-byte record that points to its directory. Cutting 30
	// bytes removes it whole, along with the end of the directory.
	std::ofstream(bad, std::ios::binary) << g.substr(0, g.size() - 30);
	const std::string list = installedList();
	EXPECT_EQ(-1, fileTransferDebugInstallReceivedModForSmoke(bad.c_str(), 1));
	// The listing is compared before the good archive goes in, so it shows what the failed install
	// did.
	EXPECT_EQ(installedList(), list);
	EXPECT_EQ(-1, fileTransferDebugInstallReceivedModForSmoke("", 1));
	EXPECT_EQ(-1, fileTransferDebugInstallReceivedModForSmoke(nullptr, 1));
	LogMark log;
	EXPECT_EQ(0, fileTransferDebugInstallReceivedModForSmoke(good.c_str(), 1));
	ASSERT_NE(mod("smoke"), nullptr);
	EXPECT_EQ(mod("smoke")->enabled, 1);
	EXPECT_EQ(fileTransferPendingModEnableCount(), 0) << "its prompt was the one accepted";
	EXPECT_EQ(log.count("FT: enabled received mod 'smoke' (accepted received-mod prompt)"), 1u);
	EXPECT_NE(enabledFile().find("\"smoke\""), std::string::npos);
	// Without accepting: installed, disabled, prompted.
	std::ofstream(root + "/in/quiet.qvmod", std::ios::binary) << qvmod("quiet", "Quiet");
	// The last argument decides whether the prompt is accepted at once: 1 above and 0 here.
	EXPECT_EQ(0, fileTransferDebugInstallReceivedModForSmoke((root + "/in/quiet.qvmod").c_str(), 0));
	EXPECT_EQ(mod("quiet")->enabled, 0);
	EXPECT_EQ(fileTransferPendingModEnableCount(), 1);
}

} // namespace

// [two services]

namespace {

// The two processes below each have their own copy of this clock after the fork, and each advances
// its copy by 17 ms a step.
u32 s_StepClock = 1000;
u32 s_stepClock(void)
{
	return s_StepClock;
}

// Sent through the pipe as raw bytes. Both ends are the same program after a fork, so size and
// padding agree.
struct Hello {
	u32 handle;
	u16 port;
	char agent[16];
};

// A pipe may hand over fewer bytes than asked, so it reads on until n have come. A closed pipe or
// an error gives false, which ends the other side's loop when one process dies.
bool readAll(int fd, void *p, size_t n)
{
	char *c = (char *)p;
	while (n) {
		const ssize_t r = read(fd, c, n);
		if (r <= 0) {
			return false;
		}
		c += r;
		n -= (size_t)r;
	}
	return true;
}

// A single write is enough for the small messages used here, a Hello or one byte, which a blocking
// pipe takes whole.
bool writeAll(int fd, const void *p, size_t n)
{
	return write(fd, p, n) == (ssize_t)n;
}

/* This process as agent `agent` in the per-user folder `dir`, the service on a free port. */
Hello bringUp(const std::string &dir, const char *agent)
{
	EXPECT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/qorvanevell'").c_str()));
	// Set before the identity and the friends are loaded, so that they are made in this folder and
	// the two processes do not share them.
	setenv("XDG_DATA_HOME", dir.c_str(), 1);
	// The reset runs from the service down to the identity it rests on, and the start below goes
	// the other way.
	fileTransferResetForTest();
	chatResetForTest();
	socialResetForTest();
	identityResetForTest();
	identityInit();
	socialInit();
	socialRebindToActiveAgent(agent);
	s_StepClock = 1000;
	g_FileTransferMsClock = s_stepClock;
	g_ChatMsClock = s_stepClock;
	// Free ports for both services, since two processes on one machine cannot bind the same one.
	g_ChatBindPort = 0;
	g_FileTransferBindPort = 0;
	chatInit();
	fileTransferInit();
	Hello h{};
	// Handle and port are known only after the agent is bound and the socket open, so they are
	// read last.
	h.handle = socialMyHandle();
	h.port = fileTransferLocalPort();
	snprintf(h.agent, sizeof(h.agent), "%s", agent);
	return h;
}

void befriend(const Hello &o)
{
	char code[96];
	ASSERT_EQ(0, socialEncodeHandle(o.handle, code, sizeof(code)));
	ASSERT_EQ(1, socialFriendAdd(code, o.agent));
	// The endpoint is given by hand, in place of the presence service that would otherwise report
	// it.
	ASSERT_EQ(1, socialFriendUpdateEndpoint(o.handle, 0x7f000001u, o.port, 3600));
	g_FileTransferPeerPort = o.port;
}

} // namespace

/* The real service on both ends: two processes, each its own identity and
 * store, ticking in lockstep (one tick each per step, handed over through a
 * pipe, both clocks 17 ms a step), so the run is the same on any machine. */
TEST(FileTransferTwoServices, FileCrossesIntoTheOtherInboxInLockstep)
{
	const std::string base = cwd() + "/two";
	// 1048577 bytes: 1024 full chunks and one more with a single byte.
	const std::string bytes = noise(1024 * 1024 + 1, 11);
	ASSERT_EQ(0, system(("rm -rf '" + base + "' && mkdir -p '" + base + "'").c_str()));
	const std::string src = base + "/song one.mp3";
	std::ofstream(src, std::ios::binary) << bytes;
	// "up" carries the child's greeting and its busy byte to the parent; "down" carries the
	// parent's greeting and the steps to the child.
	int up[2], down[2];
	ASSERT_EQ(0, pipe(up));
	ASSERT_EQ(0, pipe(down));
	// The fork comes before either side starts its service, so no socket, key or friends list is
	// shared.
	const pid_t pid = fork();
	ASSERT_GE(pid, 0);
	if (pid == 0) {
		// Each side closes the ends it does not use. Otherwise its own copy of the write end would
		// keep the pipe open, and the end of the other process would go unnoticed.
		close(up[0]);
		close(down[1]);
		const Hello me = bringUp(base + "/b", "Bea");
		Hello a{};
		if (!writeAll(up[1], &me, sizeof(me)) || !readAll(down[0], &a, sizeof(a))) {
			// _exit leaves without the test framework's cleanup and reporting, which belong to the
			// parent. The status tells the parent that the greeting failed.
			_exit(2);
		}
		befriend(a);
		u8 step = 0;
		// A step of 0 ends the loop in the normal way; a closed pipe ends it when the parent has
		// gone.
		while (readAll(down[0], &step, 1) && step) {
			fileTransferTick();
			s_StepClock += 17;
			// Sent back after the tick, so the parent knows both that this step is over and
			// whether a receive is still open.
			const u8 busy = (u8)fileTransferActiveReceiveCount();
			if (!writeAll(up[1], &busy, 1)) {
				break;
			}
		}
		_exit(0);
	}
	close(up[1]);
	close(down[0]);
	const Hello me = bringUp(base + "/a", "Ash");
	Hello b{};
	// The child writes its greeting first and then reads, and the parent does the reverse, so
	// neither waits for the other. The friend needs the port from it before the send can start.
	ASSERT_TRUE(readAll(up[0], &b, sizeof(b)));
	ASSERT_TRUE(writeAll(down[1], &me, sizeof(me)));
	befriend(b);
	ASSERT_EQ(0, fileTransferSendFile(b.handle, src.c_str()));
	int steps = 0;
	// Starts at 1 and is replaced by the child's answer in the first step. The loop needs both
	// sides idle, because the sender's count alone does not show that the receiver has finished
	// storing.
	u8 busy = 1;
	const u8 go = 1, stop = 0;
	for (; steps < 2000 && (fileTransferActiveSendCount() || busy); steps++) {
		ASSERT_TRUE(writeAll(down[1], &go, 1));
		// Waiting for the answer before ticking makes the two processes take turns, so the
		// scheduler cannot change the order of frames.
		ASSERT_TRUE(readAll(up[0], &busy, 1));
		fileTransferTick();
		s_StepClock += 17;
	}
	writeAll(down[1], &stop, 1);
	int status = 0;
	waitpid(pid, &status, 0);
	close(up[0]);
	close(down[1]);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	EXPECT_EQ(fileTransferActiveSendCount(), 0);
	// 1025 chunks at 64 a tick: about 17 steps, with no resend on loopback.
	EXPECT_LT(steps, 40);
	// The folder is named after the sender's agent, Ash, inside Bea's own data folder.
	const std::string dest = base + "/b/qorvanevell/social/inbox/music/Ash/song one.mp3";
	EXPECT_EQ(textOf(dest), bytes);
	EXPECT_EQ(shell("sha256sum < '" + dest + "' | cut -c1-64"), shell("sha256sum < '" + src + "' | cut -c1-64"));
	EXPECT_EQ(shell(std::string(QV_PYTHON3) + " -c 'import json,sys; d=json.load(open(sys.argv[1])); "
		"print(d[\"sender_agent\"], d[\"kind\"], d[\"size_bytes\"], d[\"original_name\"])' '" + dest + ".meta.json'"),
		"Ash music " + std::to_string(bytes.size()) + " song one.mp3\n");
	char hist[32];
	// Bea's chat history is kept in a file named after the other side's handle, which is this
	// process's own.
	snprintf(hist, sizeof(hist), "/%08x.json", me.handle);
	// The history entry carries kind 2, the place of music in the kind table, so no substitute
	// number is needed as with a plain file.
	EXPECT_EQ(shell(std::string(QV_PYTHON3) + " -c 'import json,sys; a=json.load(open(sys.argv[1]))[\"messages\"][-1][\"att\"]; "
		"print(a[\"kind\"], a[\"name\"])' '" + base + "/b/qorvanevell/social/chat" + hist + "'"), "2 song one.mp3\n");
	// The child has ended with its own state; these resets clear what bringUp started in the
	// parent, so that later tests in this process begin afresh.
	fileTransferResetForTest();
	chatResetForTest();
	socialResetForTest();
	identityResetForTest();
}
