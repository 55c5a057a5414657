// Mod distribution: the catalog and distribution messages, the server's
// queue and stream, the client's receive slots with their checks, unpacking,
// approval, one-run installs and crash recovery. In-process cases drive the
// handlers on the network tick; the loopback cases run a real server of ours
// against raw ENet clients and a real client of ours against a raw (hostile)
// server. Each case runs in a folder of its own; its mods folder is ./mods.
#include <gtest/gtest.h>

#include <enet/enet.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "config.h"
#include "log_fixture.h"
#include "net_fixture.h"
#include "net_internal.h"
#include "net_loopback.h"
#include "net_rawpeer.h"
#include "net_test_util.h"
#include "netdistrib_internal.h"
#include "qvgui_lobby.h"
#include "romdata.h"
#include "sha256.h"
#include "strutil.h"

namespace {

using netraw::RawEvent;
using netraw::RawPeer;

// Runs during static initialisation, before main, so the loopback environment is registered ahead
// of every case. googletest takes ownership of the object; s_Env exists to give the registration
// call somewhere to run and must not be deleted.
const testing::Environment *const s_Env = testing::AddGlobalTestEnvironment(new netfixture::LoopbackNet);

// Backs the pointer that testModsDir hands out. CaseMods::use sets it for the running case;
// reassigning it while the hook is installed would invalidate a pointer taken earlier.
std::string s_Mods;

// Falls back to "." when getcwd fails, so paths built from it are then relative but still name the
// same folder.
std::string cwd()
{
	char buf[4096];
	return getcwd(buf, sizeof(buf)) ? std::string(buf) : std::string(".");
}

// The path needs at least one '/', since everything before the last one becomes the folder to
// create, and no single quote, since the folder goes through a shell in single quotes. It returns
// void because ASSERT_EQ returns from the function it stands in; a failure here ends the helper,
// not the calling case.
void writeFile(const std::string &path, const std::string &data)
{
	std::string dir = path.substr(0, path.find_last_of('/'));
	std::string cmd = "mkdir -p '" + dir + "'";
	ASSERT_EQ(system(cmd.c_str()), 0);
	// The temporary stream is destroyed at the end of the statement, so the data is flushed and
	// the file closed before the caller looks at it.
	std::ofstream(path, std::ios::binary) << data;
}

// A missing file reads as an empty string, so comparing the result with non-empty text also proves
// that the file is there.
std::string readFile(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// lstat looks at the entry itself, so a symbolic link counts as existing even when its target is
// gone.
bool exists(const std::string &path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}

// [SECTION] byte helpers

using nettest::str;

// Low byte first, with bits above 16 dropped: 1000 (0x03E8) becomes E8 03.
void put16(std::vector<u8> &v, u32 x)
{
	v.push_back((u8)x);
	v.push_back((u8)(x >> 8));
}

// Low byte first, whatever the byte order of the host: 70000 (0x00011170) becomes 70 11 01 00.
void put32(std::vector<u8> &v, u32 x)
{
	for (int i = 0; i < 4; i++) {
		v.push_back((u8)(x >> (8 * i)));
	}
}

/* A record's name as raw bytes (it may lack its NUL). */
struct Rec {
	std::string name;
	std::string data;
	// When false, qvca leaves out the terminator and the stored name length does not count it,
	// which gives the unpacker a name whose last byte is not zero.
	bool nul = true;
};

// Layout: the magic, a 16-bit record count, then per record a 16-bit name length that includes the
// NUL, the name, a 32-bit data length and the data. A single record {"ok.txt", "1"} takes 6 + 2 +
// 7 + 4 + 1 = 20 bytes. Names are not checked, so the cases can build hostile archives with it.
std::vector<u8> qvca(const std::vector<Rec> &recs)
{
	std::vector<u8> v = {'Q', 'V', 'C', 'A'};
	put16(v, (u32)recs.size());
	for (const Rec &r : recs) {
		put16(v, (u32)r.name.size() + (r.nul ? 1 : 0));
		v.insert(v.end(), r.name.begin(), r.name.end());
		if (r.nul) {
			v.push_back(0);
		}
		put32(v, (u32)r.data.size());
		v.insert(v.end(), r.data.begin(), r.data.end());
	}
	return v;
}

std::vector<u8> deflate(const std::vector<u8> &raw)
{
	// compressBound gives the worst case, so compress2 cannot run out of room even on noise. n
	// goes in as the capacity and comes back as the length used, which the resize then applies.
	uLongf n = compressBound(raw.size());
	std::vector<u8> out(n);
	compress2(out.data(), &n, raw.data(), raw.size(), Z_DEFAULT_COMPRESSION);
	out.resize(n);
	return out;
}

// The 1024 spare bytes let a stream slightly longer than announced unpack, so the caller sees a
// wrong size instead of a bare failure. Anything longer, or damaged, gives an empty vector.
std::vector<u8> inflateAll(const std::vector<u8> &z, size_t size)
{
	std::vector<u8> out(size + 1024);
	uLongf n = out.size();
	if (uncompress(out.data(), &n, z.data(), z.size()) != Z_OK) {
		return {};
	}
	out.resize(n);
	return out;
}

// The digest in BEGIN covers the compressed stream as it travels, not the archive inside it, so
// callers pass z and not raw.
std::vector<u8> digestOf(const std::vector<u8> &z)
{
	std::vector<u8> d(32);
	sha256Hash(z.data(), z.size(), d.data());
	return d;
}

/* The records of a component archive: name and data. */
std::map<std::string, std::string> parseQvca(const std::vector<u8> &a, std::vector<std::string> *order = nullptr)
{
	std::map<std::string, std::string> out;
	if (a.size() < 6 || memcmp(a.data(), "QVCA", 4) != 0) {
		return out;
	}
	const u32 count = a[4] | (a[5] << 8);
	size_t pos = 6;
	// Expects a well-formed archive, such as one read back from our server: the condition covers
	// the two bytes of the name length, not the name and data behind them.
	for (u32 i = 0; i < count && pos + 2 <= a.size(); i++) {
		const u32 l = a[pos] | (a[pos + 1] << 8);
		// The stored length counts the NUL, so l must be at least 1; subtracting it keeps the
		// terminator out of the string.
		std::string name((const char *)&a[pos + 2], l - 1);
		const size_t dp = pos + 2 + l;
		// The top byte is widened to u32 before the shift, because as an int a value of 0x80 or
		// more would be shifted into the sign bit.
		const u32 d = a[dp] | (a[dp + 1] << 8) | (a[dp + 2] << 16) | ((u32)a[dp + 3] << 24);
		// A repeated name overwrites the earlier data in the map, while order still lists it
		// twice.
		out[name] = std::string((const char *)&a[dp + 4], d);
		if (order) {
			order->push_back(name);
		}
		pos = dp + 4 + d;
	}
	return out;
}

// The wire form is the message id, two length-prefixed strings, two 32-bit numbers and the 32
// digest bytes. bytes is the size of the uncompressed archive, whereas chunks counts pieces of the
// compressed stream.
std::vector<u8> beginMsg(const std::string &id, const std::string &cat, u32 chunks, u32 bytes, const std::vector<u8> &sha)
{
	std::vector<u8> v = {SVC_DISTRIB_BEGIN};
	auto s1 = str(id), s2 = str(cat);
	v.insert(v.end(), s1.begin(), s1.end());
	v.insert(v.end(), s2.begin(), s2.end());
	put32(v, chunks);
	put32(v, bytes);
	v.insert(v.end(), sha.begin(), sha.end());
	return v;
}

// len is not held to the protocol's limit, so the reader can be given a chunk one byte too long;
// being a 16-bit field it must stay within 65535. A len of 0 with null data gives a message
// without payload.
std::vector<u8> chunkMsg(const std::string &id, u16 idx, const u8 *data, u32 len)
{
	std::vector<u8> v = {SVC_DISTRIB_CHUNK};
	auto s1 = str(id);
	v.insert(v.end(), s1.begin(), s1.end());
	put16(v, idx);
	v.push_back(1);
	put16(v, len);
	v.insert(v.end(), data, data + len);
	return v;
}

// An ok of 1 lets the client verify and install what it has received; 0 reports that the server
// gave up on the transfer.
std::vector<u8> endMsg(const std::string &id, u8 ok)
{
	std::vector<u8> v = {SVC_DISTRIB_END};
	auto s1 = str(id);
	v.insert(v.end(), s1.begin(), s1.end());
	v.push_back(ok);
	return v;
}

// By default the message describes a complete catalog in one batch. offset and total let it pose
// as part of a larger one.
std::vector<u8> catalogInfo(const std::vector<std::pair<std::string, std::string>> &entries, u16 offset = 0,
	u16 total = 0xFFFF)
{
	std::vector<u8> v = {SVC_CATALOG_INFO};
	// 0xFFFF stands for "not given" and is replaced by the number of entries, so a total of 65535
	// cannot be asked for explicitly.
	put16(v, total == 0xFFFF ? (u16)entries.size() : total);
	put16(v, offset);
	put16(v, (u32)entries.size());
	for (const auto &e : entries) {
		auto a = str(e.first), b = str(e.second);
		v.insert(v.end(), a.begin(), a.end());
		v.insert(v.end(), b.begin(), b.end());
	}
	return v;
}

/* A component split into chunks as the server sends it. */
struct Component {
	// Declaration order matters: members are initialised in this order, and sha is computed from
	// z, which must exist by then.
	std::vector<u8> raw, z, sha;
	u32 chunks = 0;
	explicit Component(const std::vector<u8> &archive) : raw(archive), z(deflate(archive)), sha(digestOf(z))
	{
		// Rounds up, so a stream one byte longer than a whole number of chunks gets one more chunk
		// for that byte.
		chunks = (u32)((z.size() + DISTRIB_CHUNK_BYTES - 1) / DISTRIB_CHUNK_BYTES);
	}
	// Full length for all but the last chunk, which carries the rest. i must be below chunks; past
	// the end the unsigned subtraction would wrap and give a full chunk.
	u32 chunkLen(u32 i) const { return std::min<u32>(DISTRIB_CHUNK_BYTES, (u32)z.size() - i * DISTRIB_CHUNK_BYTES); }
	const u8 *chunkData(u32 i) const { return z.data() + i * DISTRIB_CHUNK_BYTES; }
};

// [SECTION] in-process fixture: a client without transport

const char *testModsDir(void)
{
	// The hook is a plain function pointer without a context argument, which is why the path is
	// kept in a variable of the file and not in the fixture.
	return s_Mods.c_str();
}

/* Distribution installs into a "mods" folder of the case's own, over an empty catalog, trusting up to 256 MiB. */
struct CaseMods {
	const char *(*saved)(void) = nullptr;
	// Points the hook at the case's own folder and starts from an empty catalog. An existing
	// folder is fine, as the result of mkdir is not looked at. The threshold of 256 MiB keeps
	// ordinary cases clear of the approval step.
	void use()
	{
		s_Mods = cwd() + "/mods";
		mkdir(s_Mods.c_str(), 0755);
		saved = g_DistribModsDir;
		g_DistribModsDir = testModsDir;
		assetCatalogInit();
		configSetFromString("Net.DistribTrustThresholdMB", "256");
	}
	// Puts back the hook alone; the folder, the catalog and the configured threshold stay as the
	// case left them.
	void restore() { g_DistribModsDir = saved; }
};

// Calls the client handlers directly as the network layer would, with the local record placed in
// the lobby by hand. Nothing advances by itself: a case moves time by adding to g_NetTick and then
// calls netDistribClientTick.
struct DistribClient : testing::Test {
	CaseMods mods;
	void SetUp() override
	{
		mods.use();
		netClientResetAll();
		g_NetMode = NETMODE_CLIENT;
		g_NetLocalClient = &g_NetClients[NET_LOCAL_RECORD];
		g_NetLocalClient->state = CLSTATE_LOBBY;
		g_NetTick = 5000;
		netDistribInit();
	}
	void TearDown() override
	{
		// The distribution state is reset while the hook still names the case's folder; the hook
		// goes back last.
		netDistribInit();
		g_NetMode = NETMODE_NONE;
		g_NetLocalClient = nullptr;
		netClientResetAll();
		mods.restore();
	}
	/* The server's advertisement of ids the local catalog lacks. */
	void advertise(const std::vector<std::string> &ids, s32 temporary = 0)
	{
		// Set on every call, so the default of 0 also undoes a temporary comparison made earlier
		// in the same case.
		netDistribClientSetTemporary(temporary);
		// Elements of std::array<char, 64> lie back to back, which is what lets the vectors be
		// passed as arrays of char[64] below. Ids of more than 63 characters are cut by snprintf.
		std::vector<std::array<char, 64>> a(ids.size()), c(ids.size());
		for (size_t i = 0; i < ids.size(); i++) {
			snprintf(a[i].data(), 64, "%s", ids[i].c_str());
			snprintf(c[i].data(), 64, "weapons");
		}
		// Offset 0 with a total equal to the count makes this a whole catalog in one batch and
		// starts a new comparison, so a case may advertise repeatedly and have its missing and
		// received counts start over.
		netDistribClientHandleCatalogInfo((const char(*)[64])a.data(), (const char(*)[64])c.data(), (u16)ids.size(),
			0, (u16)ids.size());
	}
	// bytes replaces the announced archive size while the chunks and digest stay those of c. That
	// is how the cases reach the approval threshold and the session cap with a tiny archive; a
	// negative value announces the real size.
	void begin(const std::string &id, const Component &c, const std::string &cat = "weapons", s32 bytes = -1)
	{
		netDistribClientHandleBegin(id.c_str(), cat.c_str(), c.chunks, bytes < 0 ? (u32)c.raw.size() : (u32)bytes,
			c.sha.data(), 0);
	}
	// Sends the chunks from 'from' up to but not including 'to', cut off at the last one, so the
	// defaults send everything. A call that stops early leaves the slot waiting for the next
	// index.
	void chunks(const std::string &id, const Component &c, u32 from = 0, u32 to = 0xFFFFFFFF)
	{
		for (u32 i = from; i < c.chunks && i < to; i++) {
			netDistribClientHandleChunk(id.c_str(), (u16)i, 1, c.chunkData(i), (u16)c.chunkLen(i));
		}
	}
	// A complete, well-behaved transfer. The id must have been requested first, through advertise
	// or an expected manifest id, or BEGIN is refused.
	void deliver(const std::string &id, const Component &c, const std::string &cat = "weapons")
	{
		begin(id, c, cat);
		chunks(id, c);
		netDistribClientHandleEnd(id.c_str(), 1);
	}
	distrib_client_status_t status()
	{
		distrib_client_status_t st;
		netDistribClientGetStatus(&st);
		return st;
	}
};

// The 5000 equal bytes compress to almost nothing, so this component travels in a single chunk.
// Cases that need several chunks use random bytes instead.
const std::vector<u8> kGun = qvca({{"weapon.ini", "[weapon]\nname=Gun\n"}, {"models/gun.bin", std::string(5000, 'm')}});

// [SECTION] messages

TEST(NetDistribMessages, WritersEqualPythonStruct)
{
	// Python's struct module serves as an independent encoder: with '<' it writes little-endian
	// values without padding, so equal hex means that neither field order nor width has moved.
	u8 mem[512];
	netbuf b = {mem, sizeof(mem), 0, 0, 0};
	const char ids[2][64] = {"a:x", "b"};
	netmsgClcCatalogDiffWrite(&b, ids, 2, 1);
	EXPECT_EQ(nettest::hex(mem, b.wp), nettest::python("struct.pack('<BBH', 9, 1, 2) + struct.pack('<H4sH2s', 4, b'a:x\\0', 2, b'b\\0')"));
	netbufStartWrite(&b);
	u8 sha[32];
	for (int i = 0; i < 32; i++) {
		sha[i] = (u8)i;
	}
	// A null category must still go out as an empty string, that is length 1 and a NUL, because
	// the reader expects two strings in front of the numbers.
	netmsgSvcDistribBeginWrite(&b, "m:w", nullptr, 3, 70000, sha);
	EXPECT_EQ(nettest::hex(mem, b.wp),
		nettest::python("struct.pack('<BH4sH1sII', 113, 4, b'm:w\\0', 1, b'\\0', 3, 70000) + bytes(range(32))"));
	netbufStartWrite(&b);
	const u8 data[3] = {7, 8, 9};
	netmsgSvcDistribChunkWrite(&b, "m:w", 2, 1, data, 3);
	EXPECT_EQ(nettest::hex(mem, b.wp), nettest::python("struct.pack('<BH4sHBH3s', 114, 4, b'm:w\\0', 2, 1, 3, bytes([7,8,9]))"));
	netbufStartWrite(&b);
	netmsgSvcDistribEndWrite(&b, "m:w", 1);
	EXPECT_EQ(nettest::hex(mem, b.wp), nettest::python("struct.pack('<BH4sB', 115, 4, b'm:w\\0', 1)"));
	// Two length bytes plus the NUL make 3 for a null string; "abc" adds its three characters and
	// gives 6.
	EXPECT_EQ(catalogInfoStringWireSize(nullptr), 3u);
	EXPECT_EQ(catalogInfoStringWireSize("abc"), 6u);
	netbufStartWrite(&b);
	// The write position is set to 10 to show that a patch is bounded by the buffer's size and not
	// by how much was written: offset 510 of 512 is accepted, while 511 would need byte 512 and
	// sets the error flag.
	b.wp = 10;
	catalogInfoPatchU16(&b, sizeof(mem) - 2, 0x1234);
	EXPECT_EQ(b.error, 0u);
	EXPECT_EQ(mem[sizeof(mem) - 2], 0x34);
	catalogInfoPatchU16(&b, sizeof(mem) - 1, 1);
	EXPECT_EQ(b.error, 1u) << "a patch past the end sets the flag";
}

TEST(NetDistribMessages, CatalogBatchesAdvertiseEnabledUnbundledEntriesAndRefuseWhatNeverFits)
{
	assetCatalogInit();
	u8 mem[64];
	netbuf b = {mem, sizeof(mem), 0, 0, 0};
	// Starting both at 9 shows that the writer fills them in even for an empty catalog, where 0 is
	// expected.
	u16 next = 9, total = 9;
	ASSERT_EQ(netmsgSvcCatalogInfoWriteChunk(&b, 0, &next, &total), 0u);
	EXPECT_EQ(nettest::hex(mem, b.wp), nettest::python("struct.pack('<BHHH', 112, 0, 0, 0)")) << "empty catalog";
	EXPECT_EQ(next, 0);
	EXPECT_EQ(total, 0);

	// The weapon is registered before the map on purpose, as the batch below must list the map
	// first. Of the four entries the bundled and the disabled one are left out, hence the count of
	// 2.
	asset_entry *w = assetCatalogRegister("t:gun", ASSET_WEAPON);
	snprintf(w->category, sizeof(w->category), "weapons");
	assetCatalogRegister("t:map", ASSET_MAP);
	assetCatalogRegister("t:base", ASSET_WEAPON)->bundled = 1;
	assetCatalogRegister("t:off", ASSET_WEAPON)->enabled = 0;
	EXPECT_EQ(netDistribAdvertisedCount(), 2u);
	netbufStartWrite(&b);
	ASSERT_EQ(netmsgSvcCatalogInfoWriteChunk(&b, 0, &next, &total), 0u);
	/* Maps come before weapons whatever the registration order. */
	EXPECT_EQ(nettest::hex(mem, b.wp),
		nettest::python("struct.pack('<BHHH', 112, 2, 0, 2) + struct.pack('<H6sH1s', 6, b't:map\\0', 1, b'\\0')"
						" + struct.pack('<H6sH8s', 6, b't:gun\\0', 8, b'weapons\\0')"));
	EXPECT_EQ(next, 2);

	/* Room for one entry per batch: two batches. */
	u8 small[7 + 9 + 3];
	// Behind the 7-byte header the map takes 8 + 3 = 11 bytes, 18 of the 19 available, so it goes
	// alone and next becomes 1.
	netbuf s = {small, sizeof(small), 0, 0, 0};
	ASSERT_EQ(netmsgSvcCatalogInfoWriteChunk(&s, 0, &next, &total), 0u);
	EXPECT_EQ(next, 1);
	netbufStartWrite(&s);
	ASSERT_EQ(netmsgSvcCatalogInfoWriteChunk(&s, 1, &next, &total), 1u) << "the weapon needs 15 bytes";
	// Marked after the failing call above, so the count below belongs to the tiny buffer alone.
	LogMark m;
	u8 tiny[10];
	// Ten bytes hold the header and leave 3, too few for any entry. The writer must report that as
	// a failure, since an empty batch with next still at 0 would make a sending loop repeat for
	// ever.
	netbuf t = {tiny, sizeof(tiny), 0, 0, 0};
	EXPECT_EQ(netmsgSvcCatalogInfoWriteChunk(&t, 0, &next, &total), 1u);
	EXPECT_EQ(m.count("NET: SVC_CATALOG_INFO could not fit one catalog entry at offset 0"), 1u);
	assetCatalogInit();
}

/* Readers fed through the real dispatchers; each row is a packet and the line it must log. */
TEST(NetDistribMessages, ReadersRefuseBadCountsSizesAndEmptyIds)
{
	// Packets enter through netDispatchPacket, so each row covers the dispatcher and the message
	// reader together. The mode decides which set of messages is understood, and a row passes when
	// its line is logged exactly once.
	netDistribInit();
	struct Case {
		const char *what;
		s32 mode;
		std::vector<u8> packet;
		const char *logged;
	};
	// Claims 1000 ids but is filled up to just 100 bytes. The count has to be refused against what
	// the packet can hold before anything is read or reserved for it.
	std::vector<u8> diff1000 = {CLC_CATALOG_DIFF, 0};
	put16(diff1000, 1000);
	diff1000.resize(100, 0);
	// E8 03 is 1000, given here both as the total and as the number of entries in the batch, with
	// offset 0 between them.
	std::vector<u8> info1000 = {SVC_CATALOG_INFO, 0xE8, 3, 0, 0, 0xE8, 3};
	info1000.resize(100, 0);
	// One byte above the largest payload the reader accepts. The next packet sits exactly on the
	// limit and gets past the reader, so its expected line comes from the receive code, which has
	// no slot for 'x'.
	std::vector<u8> big = chunkMsg("x", 0, std::vector<u8>(32769, 1).data(), 32769);
	std::vector<u8> ok = chunkMsg("x", 0, std::vector<u8>(32768, 1).data(), 32768);
	std::vector<u8> cut = chunkMsg("x", 0, std::vector<u8>(10, 1).data(), 10);
	// Drops the last payload byte while the length field still says 10, so the read runs past the
	// end of the packet. The 0x72 in the expected line is 114, the id of the chunk message.
	cut.resize(cut.size() - 1);
	const std::vector<Case> cases = {
		{"diff claiming 1000 ids in 100 bytes", NETMODE_SERVER, diff1000, "NET: CLC_CATALOG_DIFF count 1000 exceeds packet capacity"},
		{"info claiming 1000 entries", NETMODE_CLIENT, info1000, "NET: SVC_CATALOG_INFO count 1000 exceeds packet capacity"},
		{"chunk of 32769 bytes", NETMODE_CLIENT, big, "NET: SVC_DISTRIB_CHUNK data_len 32769 too large"},
		{"chunk of 32768 bytes reaches the slots", NETMODE_CLIENT, ok, "DISTRIB: chunk for unknown catalog_id 'x' (idx 0)"},
		{"chunk shorter than its length", NETMODE_CLIENT, cut, "NET: malformed or unknown message 0x72 from server"},
		{"begin without id", NETMODE_CLIENT, beginMsg("", "c", 1, 1, std::vector<u8>(32, 1)), "NET: SVC_DISTRIB_BEGIN: empty catalog_id"},
		{"chunk without id", NETMODE_CLIENT, chunkMsg("", 0, nullptr, 0), "NET: SVC_DISTRIB_CHUNK: empty catalog_id"},
		{"end without id", NETMODE_CLIENT, endMsg("", 1), "NET: SVC_DISTRIB_END: empty catalog_id"},
		{"empty diff", NETMODE_SERVER, {CLC_CATALOG_DIFF, 0, 0, 0}, "DISTRIB: client p has all required components"},
	};
	netClientResetAll();
	// The rows for server mode come from this client; its name appears in the line expected for
	// the empty diff.
	snprintf(g_NetClients[1].settings.name, sizeof(g_NetClients[1].settings.name), "p");
	g_NetClients[1].state = CLSTATE_LOBBY;
	for (const Case &c : cases) {
		g_NetMode = c.mode;
		g_NetLocalClient = c.mode == NETMODE_CLIENT ? &g_NetClients[NET_LOCAL_RECORD] : nullptr;
		// The dispatcher is given a writable buffer, while the rows are const, so each packet is
		// copied.
		std::vector<u8> p = c.packet;
		LogMark m;
		netDispatchPacket(c.mode == NETMODE_CLIENT ? g_NetLocalClient : &g_NetClients[1], p.data(), (u32)p.size());
		EXPECT_EQ(m.count(c.logged), 1u) << c.what;
	}
	g_NetMode = NETMODE_NONE;
	g_NetLocalClient = nullptr;
	netClientResetAll();
}

// [SECTION] unpacking

TEST(NetDistribUnpack, EntryNamesAreCheckedAndNothingLandsOutside)
{
	const std::string root = cwd() + "/unpack";
	const std::string target = root + "/comp";
	mkdir(root.c_str(), 0755);
	mkdir(target.c_str(), 0755);
	mkdir((root + "/outside").c_str(), 0755);
	// The link leads to a real folder, so an unpacker that followed it could write outside/x
	// without an error. The check after the loop would then find the file.
	ASSERT_EQ(symlink((root + "/outside").c_str(), (target + "/link").c_str()), 0);
	struct Case {
		Rec rec;
		const char *logged; /* null: written */
		const char *lands;  /* where it lands, relative to the target */
	};
	// A '..' is refused as a whole path component, with '/' or '\' as separator, but is fine
	// inside a name such as a..b. Leading slashes are dropped, which turns an absolute name into
	// one below the target.
	const std::vector<Case> cases = {
		{{"ok.txt", "1"}, nullptr, "ok.txt"},
		{{"/etc/x", "2"}, nullptr, "etc/x"},
		{{"//deep/a..b", "3"}, nullptr, "deep/a..b"},
		{{"../x", "4"}, "DISTRIB: path traversal blocked: '../x'", nullptr},
		{{"..", "4"}, "DISTRIB: path traversal blocked: '..'", nullptr},
		{{"a/../../b", "5"}, "DISTRIB: path traversal blocked: 'a/../../b'", nullptr},
		{{"a\\..\\b", "5"}, "DISTRIB: path traversal blocked: 'a\\..\\b'", nullptr},
		{{"C:x", "6"}, "DISTRIB: unsafe entry name 'C:x'", nullptr},
		{{"a\\b", "6"}, "DISTRIB: unsafe entry name 'a\\b'", nullptr},
		{{"link/x", "7"}, "DISTRIB: can't write", nullptr},
		{{"", "8"}, nullptr, nullptr},
	};
	for (const Case &c : cases) {
		LogMark m;
		// Both temporary archives live until the end of the full statement, so the pointer stays
		// valid during the call. With one record per archive the result is 1 if it was written and
		// 0 if not.
		const s32 n = distribUnpackArchive(qvca({c.rec}).data(), (u32)qvca({c.rec}).size(), target.c_str());
		if (c.logged) {
			EXPECT_EQ(m.count(c.logged), 1u) << c.rec.name;
			EXPECT_EQ(n, 0) << c.rec.name;
		} else if (c.lands) {
			EXPECT_EQ(n, 1) << c.rec.name;
			EXPECT_EQ(readFile(target + "/" + c.lands), c.rec.data) << c.rec.name;
		} else {
			EXPECT_EQ(n, 0) << "an empty name is passed over";
		}
	}
	EXPECT_FALSE(exists(root + "/outside/x")) << "never written through a link";
	EXPECT_FALSE(exists(root + "/x"));
	EXPECT_FALSE(exists(root + "/b"));

	/* A name without its NUL is passed over, the next record still read; a
	 * record running past the end stops the walk. */
	std::vector<u8> a = qvca({{"nonul", "zz", false}, {"after", "ok"}, {"cut", "0123456789"}});
	// The last record announces 10 data bytes and now has 6. It must not be written in part, so
	// 'cut' may not exist afterwards.
	a.resize(a.size() - 4);
	LogMark m;
	EXPECT_EQ(distribUnpackArchive(a.data(), (u32)a.size(), target.c_str()), 1);
	EXPECT_EQ(readFile(target + "/after"), "ok");
	EXPECT_FALSE(exists(target + "/cut"));
	// The second number is the record count in the header and the first the files written: one
	// name without NUL, one good record and one cut short make 1/3.
	EXPECT_EQ(m.count("DISTRIB: extracted 1/3 files to "), 1u);
	// The magic is logged as a little-endian number, so 'Q','V','C','B' shows as 0x42435651, last
	// letter first.
	const u8 bad[8] = {'Q', 'V', 'C', 'B', 0, 0, 0, 0};
	EXPECT_EQ(distribUnpackArchive(bad, sizeof(bad), target.c_str()), 0);
	EXPECT_EQ(m.count("DISTRIB: bad archive magic 0x42435651"), 1u);
}

// [SECTION] client receive

TEST_F(DistribClient, ComparisonRequestsOnlyWhatIsMissingAndAnEmptyServerLeavesItIdle)
{
	assetCatalogRegister("have:one", ASSET_WEAPON);
	LogMark m;
	// An empty catalog passes null arrays with a count of 0. The comparison must finish at once
	// and leave the client idle, not waiting for a transfer.
	netDistribClientHandleCatalogInfo(nullptr, nullptr, 0, 0, 0);
	EXPECT_EQ(m.count("DISTRIB: local catalog satisfies server requirements"), 1u);
	EXPECT_EQ(status().state, DISTRIB_STATE_IDLE);
	advertise({"have:one", "lack:two"});
	EXPECT_EQ(m.count("DISTRIB: missing component 'lack:two'"), 1u);
	// "0..2 of 2" is the range of catalog entries compared, not of those missing: two were looked
	// at and one is requested.
	EXPECT_EQ(m.count("DISTRIB: requesting 1 missing components from catalog batch 0..2 of 2 (total missing so far 1)"), 1u);
	EXPECT_EQ(status().state, DISTRIB_STATE_REQUESTED);
	EXPECT_EQ(status().missing_count, 1);
}

TEST_F(DistribClient, VerifiedComponentIsInstalledRegisteredAndCompletesTheSet)
{
	advertise({"m:gun"});
	const Component c(kGun);
	LogMark m;
	deliver("m:gun", c);
	EXPECT_EQ(m.count("DISTRIB: recv begin 'm:gun' ("), 1u);
	EXPECT_EQ(m.count("DISTRIB: SHA-256 verified for 'm:gun'"), 1u);
	EXPECT_EQ(m.count("DISTRIB: refreshed mod registry after installing 'm:gun'"), 1u);
	EXPECT_EQ(m.count("DISTRIB: all transfers complete (1 received)"), 1u);
	// The ':' of the id becomes '_' in the folder name, and the category is the folder above it.
	EXPECT_EQ(readFile(s_Mods + "/weapons/m_gun/weapon.ini"), "[weapon]\nname=Gun\n");
	EXPECT_EQ(readFile(s_Mods + "/weapons/m_gun/models/gun.bin"), std::string(5000, 'm'));
	// The archive has no record of this name, so the marker comes from the installer itself.
	EXPECT_TRUE(exists(s_Mods + "/weapons/m_gun/" DISTRIB_FOLDER_MARKER));
	EXPECT_EQ(status().state, DISTRIB_STATE_COMPLETE);
	EXPECT_EQ(status().received_count, 1);

	/* Received and registered: a second BEGIN is not taken and the next comparison finds nothing missing. */
	begin("m:gun", c);
	// Once received, the id no longer counts as requested, so a repeated BEGIN gets the same
	// refusal as an id that was never asked for.
	EXPECT_EQ(m.count("DISTRIB: rejecting BEGIN 'm:gun' — not requested by this client"), 1u);
	advertise({"m:gun"});
	EXPECT_EQ(m.count("DISTRIB: local catalog satisfies server requirements"), 1u);
}

TEST_F(DistribClient, BeginChecksRunInOrderAndEachRefusesWithItsLine)
{
	const Component c(kGun);
	const std::vector<u8> zero(32, 0);
	// Several ids are requested so that the rows reach the checks behind the "not requested" one,
	// and so that the slot test at the end has more ids than slots.
	advertise({"a", "b", "c", "d", "e", "f"});
	struct Case {
		const char *id, *cat;
		u32 chunks, bytes;
		bool zeroSha;
		const char *logged;
	};
	// Every row passes the checks listed before its own: identity, request, size and chunk count,
	// digest, then the session cap. The sizes sit one past their limits: 536870913 against
	// 536870912, and 209715201 against 209715200.
	const std::vector<Case> cases = {
		{"", "weapons", 1, 10, false, "DISTRIB: rejecting BEGIN -- missing catalog/category identity"},
		{"a", "", 1, 10, false, "DISTRIB: rejecting BEGIN -- missing catalog/category identity"},
		{"zz", "weapons", 1, 10, false, "DISTRIB: rejecting BEGIN 'zz' — not requested by this client"},
		{"a", "weapons", 1, 0, false, "DISTRIB: rejecting BEGIN 'a' — invalid archive_bytes=0 (max=536870912) total_chunks=1"},
		{"a", "weapons", 1, 536870913, false, "invalid archive_bytes=536870913"},
		{"a", "weapons", 0, 10, false, "total_chunks=0"},
		{"a", "weapons", 65536, 10, false, "total_chunks=65536"},
		{"a", "weapons", 1, 10, true, "DISTRIB: rejecting BEGIN 'a' — missing SHA-256 digest"},
		{"a", "weapons", 1, 209715201, false, "DISTRIB: rejecting BEGIN 'a' — session cap exceeded (have=0, incoming=209715201, max=209715200)"},
	};
	for (const Case &k : cases) {
		LogMark m;
		netDistribClientHandleBegin(k.id, k.cat, k.chunks, k.bytes, k.zeroSha ? zero.data() : c.sha.data(), 0);
		EXPECT_EQ(m.count(k.logged), 1u) << k.logged;
		// A refused BEGIN must not leave a slot behind that waits for the user.
		EXPECT_EQ(netDistribGetPendingApproval(nullptr, nullptr), -1);
	}
	/* Four slots: the fifth concurrent BEGIN has none. */
	LogMark m;
	// 'a' was refused in several rows above and is still accepted here, so a refused BEGIN does
	// not use up the request.
	for (const char *id : {"a", "b", "c", "d", "e"}) {
		begin(id, c);
	}
	EXPECT_EQ(m.count("DISTRIB: recv begin "), 4u);
	EXPECT_EQ(m.count("DISTRIB: no free recv slot for 'e'"), 1u);
}

TEST_F(DistribClient, OutOfOrderChunkIsDroppedAndTheDigestThenFailsTheSet)
{
	// Random bytes do not compress, so the 60000 bytes fill several chunks and leave room for a
	// gap in the order. The fixed seed gives the same stream on each run.
	const std::vector<u8> big = [] {
		std::mt19937 rng(7);
		std::string s(60000, 0);
		for (char &ch : s) {
			ch = (char)rng();
		}
		return qvca({{"noise.bin", s}});
	}();
	const Component c(big);
	ASSERT_GE(c.chunks, 4u);
	advertise({"m:n"});
	// With the client preparing a match and a manifest naming this component, a failed transfer
	// has to do more than stop: it must decline the match and return the client to the lobby.
	g_NetLocalClient->state = CLSTATE_PREPARING;
	manifestClear(&g_ClientManifest);
	manifestAddEntry(&g_ClientManifest, "m:n", MANIFEST_TYPE_WEAPON, 0);
	LogMark m;
	begin("m:n", c);
	chunks("m:n", c, 0, 2);
	// Chunks 0 and 1 are in, so 2 is expected and 3 is dropped instead of being stored with a gap
	// before it.
	netDistribClientHandleChunk("m:n", 3, 1, c.chunkData(3), (u16)c.chunkLen(3));
	EXPECT_EQ(m.count("DISTRIB: out-of-order chunk for 'm:n': expected 2 got 3 — dropping"), 1u);
	netDistribClientHandleEnd("m:n", 1);
	EXPECT_EQ(m.count("DISTRIB: END for 'm:n' before its last chunk (2/"), 1u);
	// END came after 2 chunks and is kept in case the rest is still on its way. Once this wait has
	// passed, the tick judges the data as it stands, and the missing part shows up as a digest
	// mismatch.
	g_NetTick += DISTRIB_EARLY_END_TICKS;
	netDistribClientTick();
	EXPECT_EQ(m.count("DISTRIB: SHA-256 mismatch for 'm:n': expected "), 1u);
	EXPECT_EQ(m.count("DISTRIB: transfer set failed (0/1 received)"), 1u);
	EXPECT_EQ(m.count("DISTRIB: declining active match manifest after transfer failure (distribution failed)"), 1u);
	EXPECT_EQ(g_NetLocalClient->state, (u32)CLSTATE_LOBBY);
	EXPECT_FALSE(exists(s_Mods + "/weapons/m_n"));
	// The manifest is a global that the fixture's TearDown does not clear itself.
	manifestClear(&g_ClientManifest);
}

TEST_F(DistribClient, EarlyEndWaitsForItsChunksAndServerFailureFails)
{
	const Component c(kGun);
	advertise({"m:a", "m:b"});
	LogMark m;
	begin("m:a", c);
	// END overtakes all chunks here. Nothing is verified until the last chunk arrives, and that
	// chunk then completes the transfer without a second END.
	netDistribClientHandleEnd("m:a", 1);
	EXPECT_EQ(m.count("DISTRIB: SHA-256"), 0u) << "kept until the chunks are in";
	chunks("m:a", c);
	EXPECT_EQ(m.count("DISTRIB: SHA-256 verified for 'm:a'"), 1u);
	begin("m:b", c);
	// The other component is installed already, yet one failure fails the set as a whole: 1 of 2
	// received.
	netDistribClientHandleEnd("m:b", 0);
	EXPECT_EQ(m.count("DISTRIB: server signalled failure for 'm:b'"), 1u);
	EXPECT_EQ(m.count("DISTRIB: transfer set failed (1/2 received)"), 1u);
}

TEST_F(DistribClient, RequestedIdWithoutBeginFailsThirtySecondsAfterTheLastActivity)
{
	advertise({"m:never"});
	LogMark m;
	// One tick short of the limit nothing may happen; the next tick reaches it exactly and gives
	// up. So the limit itself counts as expired.
	g_NetTick += DISTRIB_IDLE_TIMEOUT_TICKS - 1;
	netDistribClientTick();
	EXPECT_EQ(status().state, DISTRIB_STATE_REQUESTED);
	g_NetTick += 1;
	netDistribClientTick();
	EXPECT_EQ(m.count("DISTRIB: no transfer of 'm:never' began within 30 s — giving up"), 1u);
	EXPECT_EQ(m.count("DISTRIB: transfer set failed (0/1 received)"), 1u);
	EXPECT_EQ(status().state, DISTRIB_STATE_FAILED);
}

TEST_F(DistribClient, TrustThresholdAndSessionCap)
{
	configSetFromString("Net.DistribTrustThresholdMB", "16");
	const Component c(kGun);
	advertise({"m:edge", "m:over", "m:huge"});
	LogMark m;
	// 16 * 1048576 = 16777216 equals the threshold and starts at once; one byte more waits for the
	// user. The real archive is tiny, as the decision rests on the announced size.
	begin("m:edge", c, "weapons", 16 * 1048576);
	EXPECT_EQ(netDistribGetPendingApproval(nullptr, nullptr), -1) << "exactly the threshold needs no approval";
	begin("m:over", c, "weapons", 16 * 1048576 + 1);
	char name[64];
	u32 size = 0;
	const s32 slot = netDistribGetPendingApproval(name, &size);
	ASSERT_GE(slot, 0);
	EXPECT_STREQ(name, "m:over");
	EXPECT_EQ(size, 16777217u);
	EXPECT_EQ(m.count("DISTRIB: 'm:over' (16777217 bytes) exceeds trust threshold (16 MB) — awaiting user approval"), 1u);
	// Declining frees the pending slot but does not end the set, because m:edge is still running
	// and m:huge has not begun.
	netDistribDeclineTransfer(slot);
	EXPECT_EQ(m.count("DISTRIB: user declined transfer of 'm:over' (16777217 bytes)"), 1u);
	EXPECT_EQ(netDistribGetPendingApproval(nullptr, nullptr), -1);
	chunks("m:edge", c);
	netDistribClientHandleEnd("m:edge", 1);
	EXPECT_EQ(m.count("DISTRIB: SHA-256 verified for 'm:edge'"), 1u);
	EXPECT_EQ(m.count("DISTRIB: decompress failed"), 0u) << "the announced size bounds the buffer, the real one fits";
	/* The per-comparison cap counts the announced size: 300,000,000 never starts. */
	configSetFromString("Net.DistribTrustThresholdMB", "4096");
	// The threshold was raised first so that the approval step cannot get in the way: 300,000,000
	// is above the cap of 209,715,200 whatever was received before.
	begin("m:huge", c, "weapons", 300000000);
	EXPECT_EQ(m.count("DISTRIB: rejecting BEGIN 'm:huge' — session cap exceeded (have="), 1u);
	EXPECT_EQ(m.count("DISTRIB: transfer set failed (1/3 received)"), 0u) << "m:huge is still awaited";
}

TEST_F(DistribClient, ApprovalKeepsReceivingAndApprovingCompletesTheKeptEnd)
{
	configSetFromString("Net.DistribTrustThresholdMB", "16");
	const Component c(kGun);
	advertise({"m:big"});
	LogMark m;
	begin("m:big", c, "weapons", 16 * 1048576 + 1);
	// Data is taken in while the question is open, and END is remembered, not refused.
	chunks("m:big", c);
	netDistribClientHandleEnd("m:big", 1);
	EXPECT_EQ(m.count("DISTRIB: END for 'm:big' blocked — awaiting user approval"), 1u);
	// Twice the idle limit passes with the question open, which would have ended a request that
	// never began.
	g_NetTick += DISTRIB_IDLE_TIMEOUT_TICKS * 2;
	netDistribClientTick();
	EXPECT_EQ(m.count("giving up"), 0u) << "the user's decision has no deadline";
	const s32 slot = netDistribGetPendingApproval(nullptr, nullptr);
	ASSERT_GE(slot, 0);
	// Approval alone finishes the component, because its chunks and its END are already there; the
	// server sends nothing more.
	netDistribApproveTransfer(slot);
	EXPECT_EQ(m.count("DISTRIB: user approved transfer of 'm:big' (16777217 bytes)"), 1u);
	EXPECT_EQ(m.count("DISTRIB: all transfers complete (1 received)"), 1u);
}

TEST_F(DistribClient, FolderNamesFromTheServerAndUserFoldersAreRefused)
{
	const Component c(kGun);
	// Made by hand at the very place where 'm:mine' would be installed, without going through
	// distribution, so the installer must treat it as the user's.
	writeFile(s_Mods + "/weapons/m_mine/weapon.ini", "mine");
	struct Case {
		const char *id, *cat, *logged;
	};
	const std::vector<Case> cases = {
		{"m:mine", "weapons", "the folder was not made by distribution"},
		{"..", "weapons", "DISTRIB: refusing folder name of '..'"},
		{"m:x", "a/b", "DISTRIB: refusing folder name of 'm:x' (category 'a/b')"},
		{"m:y", "..", "DISTRIB: refusing folder name of 'm:y' (category '..')"},
	};
	for (const Case &k : cases) {
		// One id per row and a new comparison each time, hence 0/1 in every row. The transfers
		// themselves are valid; they fail at the install step because of the folder.
		advertise({k.id});
		LogMark m;
		deliver(k.id, c, k.cat);
		EXPECT_EQ(m.count(k.logged), 1u) << k.logged;
		EXPECT_EQ(m.count("DISTRIB: transfer set failed (0/1 received)"), 1u) << k.logged;
	}
	EXPECT_EQ(readFile(s_Mods + "/weapons/m_mine/weapon.ini"), "mine");
	// kGun would have brought models/gun.bin, so a missing models folder shows that nothing was
	// written beside the user's file.
	EXPECT_FALSE(exists(s_Mods + "/weapons/m_mine/models"));
}

TEST_F(DistribClient, OneRunComponentsGoUnderTempAndTheExitDiscardsThem)
{
	const std::vector<u8> mod = qvca({{"mod.json", "{\"id\":\"wmod\",\"version\":\"2\"}"}, {"w/weapon.ini", "x"},
		{"w/deep/file", "y"}});
	const Component c(mod);
	const char ids[1][64] = {"wmod"};
	// This route skips the catalog comparison: the ids come from a match manifest, and what
	// arrives for them is installed for one run under .temp.
	netDistribClientExpectManifestIds(ids, 1);
	LogMark m;
	deliver("wmod", c, "mods");
	EXPECT_EQ(m.count("DISTRIB: all transfers complete (1 received)"), 1u);
	EXPECT_EQ(m.count("DISTRIB: refreshed mod registry"), 0u) << "one-run installs are never rescanned";
	EXPECT_EQ(readFile(s_Mods + "/.temp/mods/wmod/w/deep/file"), "y");
	u8 h[32];
	ASSERT_EQ(netDistribTempModHash("wmod", h), 1);
	const std::string json = "{\"id\":\"wmod\",\"version\":\"2\"}";
	u8 want[32];
	// The hash kept for a one-run mod is that of its mod.json text, so it is computed here from
	// the same string.
	sha256Hash(json.data(), json.size(), want);
	EXPECT_EQ(memcmp(h, want, 32), 0);
	// Installing for one run already records a launch. If the program ends without its cleanup,
	// this file stays and tells the next start that something went wrong.
	EXPECT_EQ(readFile(s_Mods + "/.temp/.crash_state"), "[crash_recovery]\ncrash_count=1\nsuspect=\n");
	// A normal exit removes both the mods and the crash record, and the hash is forgotten with
	// them, so the lookup below returns 0.
	netDistribExitCleanup();
	EXPECT_EQ(m.count("DISTRIB: crash recovery: discarding temp mods"), 1u);
	EXPECT_FALSE(exists(s_Mods + "/.temp/mods"));
	EXPECT_FALSE(exists(s_Mods + "/.temp/.crash_state"));
	EXPECT_EQ(netDistribTempModHash("wmod", h), 0);
}

TEST_F(DistribClient, NeedAssetsInstallsTheServersModForThisMatchAndTheRecheckPasses)
{
	const std::string json = "{\"id\":\"wmod\",\"version\":\"3\"}";
	u8 sha[32];
	// The manifest identifies the mod by the digest of its mod.json. The archive delivered below
	// carries exactly this text, which is what lets the second check pass.
	sha256Hash(json.data(), json.size(), sha);
	manifestClear(&g_ClientManifest);
	manifestAddModEntry(&g_ClientManifest, "wmod", MANIFEST_SLOT_MATCH, sha);
	g_NetLocalClient->state = CLSTATE_PREPARING;
	LogMark m;
	// This check finds the mod missing and starts the request by itself; the case never advertises
	// a catalog.
	manifestCheck(&g_ClientManifest);
	EXPECT_EQ(m.count("MANIFEST: check found 1 missing component(s) of 1 entries, sending NEED_ASSETS"), 1u);
	EXPECT_EQ(status().state, DISTRIB_STATE_REQUESTED);
	deliver("wmod", Component(qvca({{"mod.json", json}, {"w/weapon.ini", "x"}})), "mods");
	EXPECT_EQ(m.count("DISTRIB: all transfers complete (1 received)"), 1u);
	// Nothing in the case calls manifestCheck again: completing the set runs the check, which then
	// reports READY.
	EXPECT_EQ(m.count("MANIFEST: check passed — 1/1 entries OK, sending READY"), 1u);
	EXPECT_TRUE(exists(s_Mods + "/.temp/mods/wmod/w/weapon.ini"));
	// The permanent mods folder must stay untouched, since the mod was fetched for this match
	// alone.
	EXPECT_FALSE(exists(s_Mods + "/mods"));
	netDistribExitCleanup();
	manifestClear(&g_ClientManifest);
}

// [SECTION] crash recovery

TEST(NetDistribCrash, StateTextIsReadLineByLine)
{
	struct Case {
		const char *text;
		s32 count;
		const char *suspect;
	};
	// The keys may come in any order, line ends may be CRLF, other lines are ignored and a missing
	// value reads as 0 or empty. A number too large is held at 0x7FFFFFFF, and the 70-character
	// suspect is cut to 63 to leave room for the NUL.
	const std::vector<Case> cases = {
		{"[crash_recovery]\ncrash_count=3\nsuspect=m:gun\n", 3, "m:gun"},
		{"suspect=a\r\ncrash_count=12\r\n", 12, "a"},
		{"crash_count=\nsuspect=", 0, ""},
		{"junk\ncrash_count=99999999999\n", 0x7FFFFFFF, ""},
		{"suspect=0123456789012345678901234567890123456789012345678901234567890123456789", 0,
			"012345678901234567890123456789012345678901234567890123456789012"},
		{"", 0, ""},
	};
	for (const Case &c : cases) {
		// Starts at a value no row expects, so the row with empty text shows that the parser sets
		// the count even when it finds nothing.
		s32 count = -5;
		char suspect[64];
		distribParseCrashState(c.text, (u32)strlen(c.text), &count, suspect);
		EXPECT_EQ(count, c.count) << c.text;
		EXPECT_STREQ(suspect, c.suspect) << c.text;
	}
}

TEST_F(DistribClient, StartUpAfterACrashWarnsAndDiscardsWhatAnUncleanRunLeft)
{
	crash_recovery_state st;
	// Three answers in turn: no temporary folder gives NONE, temporary components without a crash
	// record give CLEAN, and recorded launches without a cleanup give NEEDED.
	EXPECT_EQ(netCrashRecoveryCheck(&st), CRASH_RECOVERY_NONE);
	writeFile(s_Mods + "/.temp/weapons/m_a/weapon.ini", "x");
	writeFile(s_Mods + "/.temp/weapons/m_a/sub/f", "x");
	EXPECT_EQ(netCrashRecoveryCheck(&st), CRASH_RECOVERY_CLEAN);
	// Two files, one of them in a subfolder, are one component: the component's folder is counted,
	// not its contents.
	EXPECT_EQ(st.temp_component_count, 1);
	// Two launches with no clean exit between them give a crash count of 2.
	netCrashRecoveryMarkLaunching();
	netCrashRecoveryMarkLaunching();
	LogMark m;
	EXPECT_EQ(netCrashRecoveryCheck(&st), CRASH_RECOVERY_NEEDED);
	EXPECT_EQ(st.crash_count, 2);
	EXPECT_EQ(m.count("DISTRIB: crash recovery needed (count=2, suspect='')"), 1u);
	// 0 keeps the temporary mods and deletes nothing; 1 leaves them on disk as well but writes the
	// marker that disables them.
	netCrashRecoveryApply(0);
	EXPECT_EQ(m.count("DISTRIB: crash recovery: keeping temp mods"), 1u);
	netCrashRecoveryApply(1);
	EXPECT_EQ(readFile(s_Mods + "/.temp/.disabled"), "disabled_by_crash_recovery\n");
	/* A link in the temporary folder is removed, never followed. */
	writeFile(cwd() + "/keep/me", "safe");
	ASSERT_EQ(symlink((cwd() + "/keep").c_str(), (s_Mods + "/.temp/weapons/m_a/sub/l").c_str()), 0);
	netDistribStartupRecovery();
	// The mark was set before the first check, so this count covers that earlier line and the one
	// from the start-up.
	EXPECT_EQ(m.count("DISTRIB: crash recovery needed (count=2, suspect='')"), 2u);
	EXPECT_EQ(m.count("DISTRIB: crash recovery: discarding temp mods"), 1u);
	EXPECT_FALSE(exists(s_Mods + "/.temp/weapons"));
	EXPECT_FALSE(exists(s_Mods + "/.temp/.crash_state"));
	EXPECT_EQ(readFile(cwd() + "/keep/me"), "safe");
	EXPECT_EQ(netCrashRecoveryCheck(&st), CRASH_RECOVERY_NONE);
}

// [SECTION] server queue and frame budget (no transport)

struct DistribServer : testing::Test {
	// Client 1 is put into the lobby by hand and nothing is connected. The cases call
	// netDistribServerTick themselves, one call standing for one frame, and read the outcome from
	// the queue and the log.
	void SetUp() override
	{
		assetCatalogInit();
		netClientResetAll();
		g_NetMode = NETMODE_SERVER;
		/* These cases count frames: the archive is built in the frame that starts it. */
		g_DistribBuildInline = 1;
		netDistribInit();
		cl = &g_NetClients[1];
		cl->state = CLSTATE_LOBBY;
		snprintf(cl->settings.name, sizeof(cl->settings.name), "ann");
	}
	void TearDown() override
	{
		netDistribInit();
		g_DistribBuildInline = 0;
		g_NetMode = NETMODE_NONE;
		netClientResetAll();
		assetCatalogInit();
	}
	// Registers a weapon that is read from dir. The folder is not looked at here, so it may be
	// missing or hold nothing that can be sent; that shows when the transfer starts.
	asset_entry *component(const char *id, const std::string &dir)
	{
		asset_entry *e = assetCatalogRegister(id, ASSET_WEAPON);
		snprintf(e->category, sizeof(e->category), "weapons");
		snprintf(e->dirpath, sizeof(e->dirpath), "%s", dir.c_str());
		return e;
	}
	netclient *cl = nullptr;
};

TEST_F(DistribServer, QueueTakesEachIdOncePerClientUpToTheAdvertisedCount)
{
	writeFile(cwd() + "/c/a/f", "x");
	component("q:a", cwd() + "/c/a");
	// The duplicate of q:a takes no place, q:b takes the spare one and q:c is refused. q:b is not
	// in the catalog and is still queued, because an id is looked up when its turn comes.
	const char ids[4][64] = {"q:a", "q:a", "q:b", "q:c"};
	LogMark m;
	netDistribServerHandleDiff(cl, ids, 4, 0);
	EXPECT_EQ(m.count("DISTRIB: client ann missing 4 components (temporary=0)"), 1u);
	EXPECT_EQ(m.count("DISTRIB: 'q:a' is already queued for ann"), 1u);
	/* One advertised entry (plus one spare): the third id is refused. */
	EXPECT_EQ(distribServerQueuedFor(cl), 2);
	EXPECT_EQ(m.count("DISTRIB: transfer queue of ann is full (2 entries) -- 'q:c' not queued"), 1u);
	distrib_server_client_status_t st;
	netDistribServerGetClientStatus(1, &st);
	EXPECT_EQ(st.queue_remaining, 2);
	EXPECT_STREQ(st.current_id, "q:a");
	// The first tick sends the whole of the small q:a, and the second takes q:b and drops it as
	// unknown.
	netDistribServerTick();
	netDistribServerTick();
	EXPECT_EQ(m.count("DISTRIB: unknown catalog_id 'q:b' requested"), 1u);
	EXPECT_EQ(distribServerQueuedFor(cl), 0);
	// st still holds the values of client 1, so the 0 shows that the call overwrote them.
	netDistribServerGetClientStatus(40, &st);
	EXPECT_EQ(st.queue_remaining, 0);
}

TEST_F(DistribServer, ChunksGoOutABoundedNumberPerFrameAndFailuresEndWithFailure)
{
	// Noise keeps its size under compression, which makes the number of chunks, and so of frames,
	// predictable.
	std::mt19937 rng(3);
	std::string noise(3 * 1024 * 1024, 0);
	for (char &ch : noise) {
		ch = (char)rng();
	}
	writeFile(cwd() + "/c/big/noise.bin", noise);
	// Dot-files are left out of archives, so this component has nothing to send and its build must
	// fail.
	writeFile(cwd() + "/c/dots/.hidden", "x");
	mkdir((cwd() + "/c/empty").c_str(), 0755);
	component("q:big", cwd() + "/c/big");
	component("q:dots", cwd() + "/c/dots");
	assetCatalogRegister("q:base", ASSET_WEAPON)->bundled = 1;
	const char ids[3][64] = {"q:big", "q:dots", "q:base"};
	netDistribServerHandleDiff(cl, ids, 3, 1);
	LogMark m;
	netDistribServerTick();
	EXPECT_EQ(m.count("DISTRIB: sending 'q:big' to ann (temporary=1)"), 1u);
	EXPECT_EQ(m.count("DISTRIB: archive for 'q:big': 1 files, "), 1u);
	// The tick above both built the archive and sent the first chunks, so it counts as frame 1.
	// The bound of 100 keeps a stalled stream from hanging the case.
	s32 frames = 1;
	while (distribServerStreaming(cl) && frames < 100) {
		netDistribServerTick();
		frames++;
	}
	/* 3 MiB of noise is 193 chunks, DISTRIB_CHUNKS_PER_FRAME a frame. */
	EXPECT_EQ(frames, (193 + DISTRIB_CHUNKS_PER_FRAME - 1) / DISTRIB_CHUNKS_PER_FRAME);
	// A failed component takes up a tick of its own, and the queue then goes on to the next id.
	netDistribServerTick();
	EXPECT_EQ(m.count("DISTRIB: failed to build archive for 'q:dots'"), 1u);
	netDistribServerTick();
	EXPECT_EQ(m.count("DISTRIB: client requested bundled asset 'q:base' -- skipped"), 1u);
}

TEST_F(DistribServer, OversizedFilesAreLeftOutAndOversizedArchivesSkipped)
{
	const std::string dir = cwd() + "/c/w";
	writeFile(dir + "/weapon.ini", "x");
	{
		// The inner block closes the empty file before truncate stretches it.
		std::ofstream f(dir + "/sparse.bin", std::ios::binary);
	}
	// Grows the file without writing 50 MiB: 52428801 is 50 * 1048576 + 1, one byte over the limit
	// for a single file.
	ASSERT_EQ(truncate((dir + "/sparse.bin").c_str(), 52428801), 0);
	component("q:w", dir);
	const std::string dir2 = cwd() + "/c/x";
	writeFile(dir2 + "/weapon.ini", "x");
	{
		std::ofstream f(dir2 + "/edge.bin", std::ios::binary);
	}
	// Exactly on the file limit, so the file is taken. Together with weapon.ini and the record
	// headers the archive then passes 50 MiB, and the whole component is skipped.
	ASSERT_EQ(truncate((dir2 + "/edge.bin").c_str(), 52428800), 0);
	component("q:x", dir2);
	const char ids[2][64] = {"q:w", "q:x"};
	netDistribServerHandleDiff(cl, ids, 2, 0);
	LogMark m;
	netDistribServerTick();
	ASSERT_EQ(m.count("DISTRIB: skipping oversized file "), 1u);
	EXPECT_EQ(m.matching("DISTRIB: skipping oversized file").at(0), "DISTRIB: skipping oversized file " + dir + "/sparse.bin (52428801 bytes)");
	EXPECT_EQ(m.count("DISTRIB: archive for 'q:w': 1 files, "), 1u);
	while (distribServerStreaming(cl)) {
		netDistribServerTick();
	}
	netDistribServerTick();
	EXPECT_EQ(m.count(("DISTRIB: skipping oversized file " + dir2).c_str()), 0u) << "exactly 50 MiB is taken";
	EXPECT_EQ(m.count("DISTRIB: 'q:x' exceeds 50MB limit ("), 1u);
}

TEST_F(DistribServer, LargeCatalogsGoOutInBatchesToEveryLobbyClient)
{
	char id[64];
	for (s32 i = 0; i < 3000; i++) {
		// Padding the number to 55 digits gives ids of 61 characters, close to what the 64-byte
		// buffer holds, so that 3000 entries cannot fit one batch.
		snprintf(id, sizeof(id), "batch:%055d", i);
		component(id, cwd());
	}
	g_NetClients[2].state = CLSTATE_LOBBY;
	g_NetClients[3].state = CLSTATE_GAME;
	LogMark m;
	netDistribServerSendCatalogInfo(cl);
	/* Each entry takes 63 + 3 bytes of id and 10 of category: 862 fit a 65,536-byte batch. */
	EXPECT_EQ(m.count("DISTRIB: sent SVC_CATALOG_INFO to ann (3000 entries, 4 batches)"), 1u);
	netDistribServerRebroadcastCatalog();
	// One mark covers both sends: one line from the direct call plus two from the broadcast, to
	// clients 1 and 2.
	EXPECT_EQ(m.count("DISTRIB: sent SVC_CATALOG_INFO to "), 3u) << "the two lobby clients, not the one in a match";
	EXPECT_EQ(m.count("DISTRIB: re-broadcast SVC_CATALOG_INFO to all lobby clients"), 1u);
}

TEST_F(DistribClient, ComparisonOverSeveralBatchesAsksPerBatchAndCountsTheWhole)
{
	assetCatalogRegister("have:b", ASSET_WEAPON);
	const char a[2][64] = {"lack:a1", "lack:a2"};
	const char b[1][64] = {"have:b"};
	const char cats[2][64] = {"weapons", "weapons"};
	LogMark m;
	// Entries 0 and 1 of 3. The client asks for what this batch lacks at once and does not wait
	// for the rest of the catalog.
	netDistribClientHandleCatalogInfo(a, cats, 2, 0, 3);
	EXPECT_EQ(m.count("DISTRIB: requesting 2 missing components from catalog batch 0..2 of 3 (total missing so far 2)"), 1u);
	// The batch with the last entry has nothing missing, but closing the comparison must report
	// the sum over both batches and keep the client waiting for its two components.
	netDistribClientHandleCatalogInfo(b, cats, 1, 2, 3);
	EXPECT_EQ(m.count("DISTRIB: catalog diff complete, total missing=2"), 1u);
	EXPECT_EQ(status().missing_count, 2);
	EXPECT_EQ(status().state, DISTRIB_STATE_REQUESTED);
}

// [SECTION] loopback: our server against raw clients

/* Transfers take longer than a single exchange. */
bool runUntil(std::vector<RawPeer *> peers, const std::function<bool()> &cond)
{
	return netloop::runUntil(peers, cond, 10000);
}

// The pointers refer to entries of p.events, so call this again after more traffic instead of
// keeping an older result.
std::vector<const RawEvent *> received(const RawPeer &p, u8 id)
{
	std::vector<const RawEvent *> out;
	for (const RawEvent &e : p.events) {
		if (e.type == ENET_EVENT_TYPE_RECEIVE) {
			/* A packet may carry several messages; distribution ones travel alone or first. */
			if (!e.bytes.empty() && e.bytes[0] == id) {
				out.push_back(&e);
			}
		}
	}
	return out;
}

TEST(NetDistribLoopback, ServerAdvertisesAndStreamsAVerifiableArchive)
{
	assetCatalogInit();
	const std::string dir = cwd() + "/srv/gun";
	// Random data makes the stream span many chunks, so their order, their lengths and the digest
	// of the joined stream are really tested.
	std::mt19937 rng(11);
	std::string noise(2 * 1024 * 1024, 0);
	for (char &ch : noise) {
		ch = (char)rng();
	}
	writeFile(dir + "/weapon.ini", "[weapon]\nid=gun\n");
	writeFile(dir + "/models/nested/gun.bin", noise);
	writeFile(dir + "/.dotfile", "hidden");
	writeFile(cwd() + "/elsewhere", "outside");
	// The link sits inside the component but points outside it. The archive must contain neither
	// the link nor the file behind it.
	ASSERT_EQ(symlink((cwd() + "/elsewhere").c_str(), (dir + "/link").c_str()), 0);
	asset_entry *e = assetCatalogRegister("srv:gun", ASSET_WEAPON);
	snprintf(e->category, sizeof(e->category), "weapons");
	snprintf(e->dirpath, sizeof(e->dirpath), "%s", dir.c_str());

	const u16 port = 26700;
	g_NetDedicated = 1;
	ASSERT_EQ(netStartServer(port, 4), 0);
	auto peer = RawPeer::client(port, NET_PROTOCOL_VER);
	bool sent = false;
	LogMark m;
	ASSERT_TRUE(runUntil({peer.get()}, [&] {
		// The condition runs again on each round, so the flag keeps the login from being sent
		// twice.
		if (peer->connected() && !sent) {
			peer->send(netloop::clcAuth("raw"));
			sent = true;
		}
		return !received(*peer, SVC_CATALOG_INFO).empty();
	}));
	const RawEvent *info = received(*peer, SVC_CATALOG_INFO).at(0);
	// The 27 bytes are the 7-byte header and two strings of 10: a 16-bit length and 8 bytes
	// including the NUL.
	EXPECT_EQ(nettest::hex(info->bytes.data(), 7 + 10 + 10),
		nettest::python("struct.pack('<BHHH', 112, 1, 0, 1) + struct.pack('<H8sH8s', 8, b'srv:gun\\0', 8, b'weapons\\0')"));
	EXPECT_EQ(m.count("DISTRIB: sent SVC_CATALOG_INFO to raw (1 entries, 1 batches)"), 1u);

	// Temporary flag 0 and a count of 2. Both entries name the same id, which must lead to a
	// single transfer.
	std::vector<u8> diff = {CLC_CATALOG_DIFF, 0, 2, 0};
	for (const char *id : {"srv:gun", "srv:gun"}) {
		auto s = str(id);
		diff.insert(diff.end(), s.begin(), s.end());
	}
	peer->send(diff);
	ASSERT_TRUE(runUntil({peer.get()}, [&] { return !received(*peer, SVC_DISTRIB_END).empty(); }));
	EXPECT_EQ(m.count("DISTRIB: 'srv:gun' is already queued for raw"), 1u);
	const auto begins = received(*peer, SVC_DISTRIB_BEGIN);
	const auto chunks = received(*peer, SVC_DISTRIB_CHUNK);
	const auto ends = received(*peer, SVC_DISTRIB_END);
	ASSERT_EQ(begins.size(), 1u) << "one transfer for the repeated id";
	ASSERT_EQ(ends.size(), 1u);
	EXPECT_EQ(ends[0]->bytes, endMsg("srv:gun", 1));
	EXPECT_EQ(ends[0]->chan, 2) << "END travels behind its chunks";
	// A read view over the received packet. The third value is the read position; starting at 1
	// skips the message id.
	netbuf b = {const_cast<u8 *>(begins[0]->bytes.data()), (u32)begins[0]->bytes.size(), 1, (u32)begins[0]->bytes.size(), 0};
	EXPECT_STREQ(netbufReadStr(&b), "srv:gun");
	EXPECT_STREQ(netbufReadStr(&b), "weapons");
	const u32 total = netbufReadU32(&b);
	const u32 rawBytes = netbufReadU32(&b);
	std::vector<u8> sha(32);
	netbufReadData(&b, sha.data(), 32);
	ASSERT_EQ(chunks.size(), total);
	std::vector<u8> z;
	for (u32 i = 0; i < total; i++) {
		const std::vector<u8> &c = chunks[i]->bytes;
		EXPECT_EQ(chunks[i]->chan, 2);
		netbuf cb = {const_cast<u8 *>(c.data()), (u32)c.size(), 1, (u32)c.size(), 0};
		EXPECT_STREQ(netbufReadStr(&cb), "srv:gun");
		EXPECT_EQ(netbufReadU16(&cb), i);
		EXPECT_EQ(netbufReadU8(&cb), 1);
		const u16 len = netbufReadU16(&cb);
		// After the four fields the read position stands at the payload, so adding its length must
		// land on the end of the packet.
		EXPECT_EQ(cb.rp + len, c.size()) << "a chunk packet is exactly its message";
		// Chunks before the last must be full, as the client counts on nothing but their order to
		// place them; the last one may have any length.
		EXPECT_EQ(len, i + 1 < total ? DISTRIB_CHUNK_BYTES : (u32)len);
		z.insert(z.end(), c.begin() + cb.rp, c.end());
	}
	// The digest is checked over the joined compressed chunks before they are unpacked, the same
	// order the client uses.
	EXPECT_EQ(digestOf(z), sha);
	const std::vector<u8> raw = inflateAll(z, rawBytes);
	ASSERT_EQ(raw.size(), rawBytes);
	std::vector<std::string> order;
	auto files = parseQvca(raw, &order);
	EXPECT_EQ(order, (std::vector<std::string>{"models/nested/gun.bin", "weapon.ini"})) << "sorted; no dot-file, no link";
	EXPECT_EQ(files["models/nested/gun.bin"], noise);

	/* python as an independent reader of the same bytes. */
	{
		std::ofstream(cwd() + "/stream.z", std::ios::binary).write((const char *)z.data(), (std::streamsize)z.size());
		// The script prints the digest and the record names without a line end. Its name slice
		// stops at p+1+l because l includes the NUL. It opens the stream by a relative name, which
		// works because the child process inherits the case's folder.
		const std::string script =
			"import zlib,hashlib,struct,sys\n"
			"z=open('stream.z','rb').read(); a=zlib.decompress(z)\n"
			"assert a[:4]==b'QVCA'; n=struct.unpack_from('<H',a,4)[0]; p=6; names=[]\n"
			"for i in range(n):\n"
			" l=struct.unpack_from('<H',a,p)[0]; names.append(a[p+2:p+1+l].decode()); d=struct.unpack_from('<I',a,p+2+l)[0]; p+=6+l+d\n"
			"sys.stdout.write(hashlib.sha256(z).hexdigest()+' '+','.join(names))\n";
		std::ofstream(cwd() + "/ref.py") << script;
		FILE *p = popen("python3 ref.py", "r");
		char out[512] = {};
		ASSERT_NE(p, nullptr);
		ASSERT_NE(fgets(out, sizeof(out), p), nullptr);
		pclose(p);
		char hex[65];
		sha256ToHex(sha.data(), hex);
		EXPECT_EQ(std::string(out), std::string(hex) + " models/nested/gun.bin,weapon.ini");
	}
	netDisconnect();
	g_NetDedicated = 0;
	assetCatalogInit();
}

// [SECTION] loopback: our client against a hostile server

/* Ports 26700 to 26719 are this file's: one per case, so cases may run at once. */
u16 casePort()
{
	// A case that is not listed gets the fallback 26719, so two unlisted cases running at once
	// would collide; give a new case its own entry.
	static const std::map<std::string, u16> ports = {
		{"RequestsWhatIsMissingAndRefusesWhatItNeverAskedFor", 26701},
		{"WrongDigestOutOfOrderAndEarlyEnd", 26703},
		{"HostileEntriesAndAUserFolderAreRefused", 26705},
	};
	const auto it = ports.find(testing::UnitTest::GetInstance()->current_test_info()->name());
	return it != ports.end() ? it->second : 26719;
}

// Plays the server with a raw peer that sends whatever bytes a case asks for, while the client
// under test is the real one with its own network tick. SetUp takes the connection through the
// login, so a case starts by advertising.
struct HostileServer : testing::Test {
	// Evaluated when the fixture is constructed; googletest has already set the current test by
	// then, so the lookup by name works.
	u16 port = casePort();
	std::unique_ptr<RawPeer> srv;
	CaseMods mods;
	void SetUp() override
	{
		mods.use();
		// The raw server must be listening before the client is started, and the client's login
		// must have arrived before it is answered.
		srv = RawPeer::server(port);
		ASSERT_EQ(netStartClient(("127.0.0.1:" + std::to_string(port)).c_str()), 0);
		ASSERT_TRUE(runUntil({srv.get()}, [&] { return srv->find(ENET_EVENT_TYPE_RECEIVE, CLC_AUTH) != nullptr; }));
		// The 2 is the client id that the log line below reports. Waiting for that line makes sure
		// the client has accepted the login before a case sends it anything.
		std::vector<u8> auth = {SVC_AUTH, 2, 16, 0, 0, 0, 0};
		auth.resize(auth.size() + 16, 0x5A);
		srv->send(auth);
		LogMark m;
		ASSERT_TRUE(runUntil({srv.get()}, [&] { return m.count("NET: SVC_AUTH from server, our ID is 2") == 1; }));
	}
	void TearDown() override
	{
		netDisconnect();
		mods.restore();
		assetCatalogInit();
	}
	/* Advertises ids (a new comparison) and waits for the client's request. */
	std::vector<u8> advertise(const std::vector<std::string> &ids)
	{
		std::vector<std::pair<std::string, std::string>> entries;
		for (const std::string &id : ids) {
			entries.push_back({id, "weapons"});
		}
		// Requests from earlier comparisons stay in the event list, so the wait is for one more
		// than before, not merely for any.
		const size_t before = received(*srv, CLC_CATALOG_DIFF).size();
		srv->send(catalogInfo(entries));
		// EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
		// On a timeout the caller gets an older request or an empty vector and fails on the
		// contents.
		EXPECT_TRUE(runUntil({srv.get()}, [&] { return received(*srv, CLC_CATALOG_DIFF).size() > before; }));
		auto diffs = received(*srv, CLC_CATALOG_DIFF);
		return diffs.empty() ? std::vector<u8>() : diffs.back()->bytes;
	}
	// Channel 2 is the one our own server streams on. ENet keeps order within a channel, so the
	// client sees the messages in exactly the order given here.
	void sendAll(const std::vector<std::vector<u8>> &msgs, u8 chan = 2)
	{
		for (const auto &msg : msgs) {
			srv->send(msg, chan);
		}
	}
	// The digest is a parameter of its own so that a case can announce a wrong one for an
	// otherwise correct stream.
	std::vector<std::vector<u8>> stream(const std::string &id, const Component &c, const std::vector<u8> &sha)
	{
		std::vector<std::vector<u8>> v = {beginMsg(id, "weapons", c.chunks, (u32)c.raw.size(), sha)};
		for (u32 i = 0; i < c.chunks; i++) {
			v.push_back(chunkMsg(id, (u16)i, c.chunkData(i), c.chunkLen(i)));
		}
		v.push_back(endMsg(id, 1));
		return v;
	}
};

TEST_F(HostileServer, RequestsWhatIsMissingAndRefusesWhatItNeverAskedFor)
{
	const Component c(kGun);
	const std::vector<u8> diff = advertise({"h:good"});
	EXPECT_EQ(nettest::hex(diff.data(), (u32)diff.size()), nettest::python("struct.pack('<BBH', 9, 0, 1) + struct.pack('<H7s', 7, b'h:good\\0')"));
	LogMark m;
	// The unrequested transfer goes first. Its BEGIN is refused, so its one chunk finds no slot,
	// and neither may disturb the proper transfer that follows.
	sendAll(stream("h:rogue", c, c.sha));
	sendAll(stream("h:good", c, c.sha));
	ASSERT_TRUE(runUntil({srv.get()}, [&] { return m.count("DISTRIB: all transfers complete (1 received)") == 1; }));
	EXPECT_EQ(m.count("DISTRIB: rejecting BEGIN 'h:rogue' — not requested by this client"), 1u);
	EXPECT_EQ(m.count("DISTRIB: chunk for unknown catalog_id 'h:rogue' (idx 0)"), 1u);
	EXPECT_EQ(m.count("DISTRIB: SHA-256 verified for 'h:good'"), 1u);
	EXPECT_EQ(readFile(s_Mods + "/weapons/h_good/weapon.ini"), "[weapon]\nname=Gun\n");
	EXPECT_FALSE(exists(s_Mods + "/weapons/h_rogue"));
}

TEST_F(HostileServer, WrongDigestOutOfOrderAndEarlyEnd)
{
	std::mt19937 rng(5);
	std::string noise(50000, 0);
	for (char &ch : noise) {
		ch = (char)rng();
	}
	const Component c(qvca({{"weapon.ini", "w"}, {"noise", noise}}));
	ASSERT_GE(c.chunks, 3u);
	advertise({"h:bad"});
	LogMark m;
	std::vector<u8> wrong = c.sha;
	// A single changed bit in the announced digest must be enough for the component to be refused.
	wrong[0] ^= 1;
	sendAll(stream("h:bad", c, wrong));
	ASSERT_TRUE(runUntil({srv.get()}, [&] { return m.count("DISTRIB: transfer set failed (0/1 received)") == 1; }));
	EXPECT_EQ(m.count("DISTRIB: SHA-256 mismatch for 'h:bad': expected "), 1u);

	/* END first, then the chunks (the last two swapped): the kept END completes once all are in. */
	advertise({"h:early"});
	std::vector<std::vector<u8>> msgs = {beginMsg("h:early", "weapons", c.chunks, (u32)c.raw.size(), c.sha),
		endMsg("h:early", 1)};
	for (u32 i = 0; i < c.chunks; i++) {
		msgs.push_back(chunkMsg("h:early", (u16)i, c.chunkData(i), c.chunkLen(i)));
	}
	sendAll(msgs);
	ASSERT_TRUE(runUntil({srv.get()}, [&] { return m.count("DISTRIB: all transfers complete (1 received)") == 1; }));
	EXPECT_EQ(m.count("DISTRIB: END for 'h:early' before its last chunk (0/"), 1u);
	EXPECT_EQ(readFile(s_Mods + "/weapons/h_early/noise"), noise);

	advertise({"h:order"});
	msgs = {beginMsg("h:order", "weapons", c.chunks, (u32)c.raw.size(), c.sha)};
	// Chunk 1 arrives while 0 is expected and is dropped. The loop below sends the whole sequence
	// again from 0, so a dropped chunk does no lasting harm if it comes once more in its turn.
	msgs.push_back(chunkMsg("h:order", 1, c.chunkData(1), c.chunkLen(1)));
	for (u32 i = 0; i < c.chunks; i++) {
		msgs.push_back(chunkMsg("h:order", (u16)i, c.chunkData(i), c.chunkLen(i)));
	}
	msgs.push_back(endMsg("h:order", 1));
	sendAll(msgs);
	// The mark was set before the early-END transfer, so the second completion line is the one
	// awaited.
	ASSERT_TRUE(runUntil({srv.get()}, [&] { return m.count("DISTRIB: all transfers complete (1 received)") == 2; }));
	EXPECT_EQ(m.count("DISTRIB: out-of-order chunk for 'h:order': expected 0 got 1 — dropping"), 1u);
}

TEST_F(HostileServer, HostileEntriesAndAUserFolderAreRefused)
{
	writeFile(s_Mods + "/weapons/h_user/weapon.ini", "mine");
	const Component entries(qvca({{"../x", "1"}, {"/etc/x", "2"}, {"a/../../b", "3"}, {"C:x", "4"},
		{"nonul", "5", false}, {"weapon.ini", "ok"}}));
	advertise({"h:entries", "h:user"});
	LogMark m;
	// Both components carry the same archive, so what differs in the outcome is due to the user's
	// folder alone.
	auto msgs = stream("h:entries", entries, entries.sha);
	auto user = stream("h:user", entries, entries.sha);
	msgs.insert(msgs.end(), user.begin(), user.end());
	sendAll(msgs);
	// Refused entries do not fail a component: h:entries counts as received with the files that
	// passed, while h:user fails and makes it 1/2.
	ASSERT_TRUE(runUntil({srv.get()}, [&] { return m.count("DISTRIB: transfer set failed (1/2 received)") == 1; }));
	// Seen once although both archives hold this entry: the install of h:user is refused before
	// its archive is unpacked.
	EXPECT_EQ(m.count("DISTRIB: path traversal blocked: '../x'"), 1u);
	EXPECT_EQ(m.count("DISTRIB: path traversal blocked: 'a/../../b'"), 1u);
	EXPECT_EQ(m.count("DISTRIB: unsafe entry name 'C:x'"), 1u);
	// Of the six records '/etc/x' and 'weapon.ini' are written; three names are refused and the
	// one without its NUL is passed over.
	EXPECT_EQ(m.count("DISTRIB: extracted 2/6 files to "), 1u);
	EXPECT_EQ(readFile(s_Mods + "/weapons/h_entries/etc/x"), "2") << "leading slashes are dropped";
	EXPECT_FALSE(exists(s_Mods + "/weapons/x"));
	EXPECT_FALSE(exists(s_Mods + "/b"));
	// The machine may happen to have a file of that name, so its existence alone is no failure; it
	// would have to hold the text from the archive.
	EXPECT_FALSE(exists("/etc/x") && readFile("/etc/x") == "2");
	EXPECT_EQ(m.count("the folder was not made by distribution"), 1u);
	EXPECT_EQ(readFile(s_Mods + "/weapons/h_user/weapon.ini"), "mine");
}

} // namespace
