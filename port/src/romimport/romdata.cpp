/*
 * The ROM image and its segment table.
 *
 * The player supplies the console ROM image ("qv.ntsc-final.z64" under the
 * base directory, or the name after "--rom-file"). At boot, on the boot
 * catalog job's thread, romdataInit:
 *   1. reads the image and refuses anything but the one supported
 *      release (archive, size, header, data-segment checks; each refusal
 *      ends the process with "Wrong ROM file." and exit code 1). A file
 *      whose digest comes from the cache is read lazily: only the parts a
 *      start uses (the header, the data segment, the name table, the
 *      segments with converters, and whatever extraction must write or
 *      repair) are read, in 64 KiB chunks, through one open handle; a file
 *      that changes under it ends the process as a wrong ROM. Without the
 *      cache the image is read whole, since it is hashed whole.
 *   2. logs its SHA-256 (hashed, or from the digest cache while the file
 *      is unchanged) and inflates the studio-compressed data segment,
 *      which carries the file table (romdata_files.cpp),
 *   3. places the 27 segments in table order: an override file under
 *      "ntsc-final/segs" or "segs", else the image's bytes in place; then
 *      runs each segment's converter once and publishes the segment's start
 *      and end pointers, which is all the game code ever reads. The
 *      animation segment is taken converted from its extracted copy when
 *      a stamp in the save folder names this image's digest and the copy's
 *      own (checked on the bytes read) and no animations folder is there:
 *      a later start neither reads nor converts its 6 MiB.
 * After extraction has written every segment and file to disk,
 * romdataReleaseRom moves each segment still inside the image onto its
 * extracted copy, detaches the file slots from the image and frees it.
 *
 * The image is outside data: every offset read from it is checked against
 * its size before use.
 *
 * Index:
 *   [SECTION] the segment table
 *   [SECTION] refusal and the digest
 *   [SECTION] the digest cache
 *   [SECTION] reading the image lazily
 *   [SECTION] loading and checking the image
 *   [SECTION] the missing-ROM dialog
 *   [SECTION] placing segments
 *   [SECTION] segment queries
 *   [SECTION] releasing the image
 *   [SECTION] the companion ROM
 */
#include "romdata.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>

#include <mutex>
#include <string>
#include <vector>

#include "bootpool.h"
#include "fs.h"
#include "lib/anim.h"
#include "lib/vzip.h"
#include "platform.h"
#include "preprocess.h"
#include "romextract.h"
#include "sha256.h"
#include "system.h"

const char *g_RomName = "qv.ntsc-final.z64";
u8 *g_RomFile = nullptr;
u32 g_RomFileSize = 0;
u8 *romDataSeg = nullptr;
u32 romDataSegSize = 0;

#define ROM_TITLE_OFFSET 0x20
#define ROM_GAMECODE_OFFSET 0x3B
#define ROM_RELEASE_PAD 64 /* zero bytes after every buffer the release reads */

// [SECTION] the segment table

#define ROMSEG_DEFINE(n) u8 *_##n##SegmentRomStart = nullptr; u8 *_##n##SegmentRomEnd = nullptr;
ROMSEG_DEFINE(fontjpnsingle)
ROMSEG_DEFINE(fontjpnmulti)
u8 *_animationsSegmentRomEnd = nullptr; // the start is defined with the animation table
ROMSEG_DEFINE(mpconfigs)
ROMSEG_DEFINE(mpstringsE)
ROMSEG_DEFINE(mpstringsJ)
ROMSEG_DEFINE(mpstringsP)
ROMSEG_DEFINE(mpstringsG)
ROMSEG_DEFINE(mpstringsF)
ROMSEG_DEFINE(mpstringsS)
ROMSEG_DEFINE(mpstringsI)
ROMSEG_DEFINE(firingrange)
ROMSEG_DEFINE(fonttahoma)
ROMSEG_DEFINE(fontnumeric)
ROMSEG_DEFINE(fonthandelgothicsm)
ROMSEG_DEFINE(fonthandelgothicxs)
ROMSEG_DEFINE(fonthandelgothicmd)
ROMSEG_DEFINE(fonthandelgothiclg)
ROMSEG_DEFINE(sfxctl)
ROMSEG_DEFINE(sfxtbl)
ROMSEG_DEFINE(seqctl)
ROMSEG_DEFINE(seqtbl)
ROMSEG_DEFINE(sequences)
ROMSEG_DEFINE(texturesdata)
ROMSEG_DEFINE(textureslist)
ROMSEG_DEFINE(copyright)
ROMSEG_DEFINE(fontjpn)
#undef ROMSEG_DEFINE

#define SEG(n, ofs, len, fn) \
	{ &_##n##SegmentRomStart, &_##n##SegmentRomEnd, #n, nullptr, len, fn, SRC_UNLOADED, 0, nullptr, 0, ofs, 0 }

romfile romSegs[ROM_NUM_SEGMENTS + 1] = {
	SEG(fontjpnsingle, 0x194B20, 0, preprocessJpnFont),
	SEG(fontjpnmulti, 0x19FB40, 0, preprocessJpnFont),
	SEG(animations, 0x1A15C0, 0, preprocessAnimations),
	SEG(mpconfigs, 0x7D0A40, 0x11E0, preprocessMpConfigs),
	SEG(mpstringsE, 0x7D1C20, 0x3700, nullptr),
	SEG(mpstringsJ, 0x7D5320, 0x3700, nullptr),
	SEG(mpstringsP, 0x7D8A20, 0x3700, nullptr),
	SEG(mpstringsG, 0x7DC120, 0x3700, nullptr),
	SEG(mpstringsF, 0x7DF820, 0x3700, nullptr),
	SEG(mpstringsS, 0x7E2F20, 0x3700, nullptr),
	SEG(mpstringsI, 0x7E6620, 0x3700, nullptr),
	SEG(firingrange, 0x7E9D20, 0x1550, nullptr),
	SEG(fonttahoma, 0x7F7860, 0, preprocessFont),
	SEG(fontnumeric, 0x7F8B20, 0, preprocessFont),
	SEG(fonthandelgothicsm, 0x7F9D30, 0, preprocessFont),
	SEG(fonthandelgothicxs, 0x7FBFB0, 0, preprocessFont),
	SEG(fonthandelgothicmd, 0x7FDD80, 0, preprocessFont),
	SEG(fonthandelgothiclg, 0x8008E0, 0, preprocessFont),
	SEG(sfxctl, 0x80A250, 0x2FB80, preprocessALBankFile),
	SEG(sfxtbl, 0x839DD0, 0x4C2160, nullptr),
	SEG(seqctl, 0xCFBF30, 0xA060, preprocessALBankFile),
	SEG(seqtbl, 0xD05F90, 0x17C070, nullptr),
	SEG(sequences, 0xE82000, 0x563A0, preprocessSequences),
	SEG(texturesdata, 0x1D65F40, 0, nullptr),
	SEG(textureslist, 0x1FF7CA0, 0, preprocessTexturesList),
	SEG(copyright, 0x1FFEA20, 0xB30, nullptr),
	SEG(fontjpn, 0, 0x17920, preprocessJpnFont),
	{ nullptr, nullptr, nullptr, nullptr, 0, nullptr, SRC_UNLOADED, 0, nullptr, 0, 0, 0 },
};
#undef SEG

// [SECTION] refusal and the digest

void romdataWrongRomError(const char *fmt, ...)
{
	char reason[1024];
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(reason, sizeof(reason), fmt, ap);
	va_end(ap);
	sysFatalError("Wrong ROM file.\n%s\nEnsure that you have the correct NTSC v1.1 ROM in z64 format.", reason);
}

// The digest of the image as loaded, kept so the boot job's hash cache check
// need not read and hash the 32 MiB file a second time.
static char s_RomSha256Hex[65];

static void s_setRomDigest(const char *hex)
{
	memcpy(s_RomSha256Hex, hex, sizeof(s_RomSha256Hex));
	sysLogPrintf(LOG_NOTE, "ROM: SHA-256 %s", hex);
}

void romdataVerifyRomHash(void)
{
	char hex[65];
	romdataRomEnsure(0, g_RomFileSize); // hashed whole
	romExtractSha256Hex(g_RomFile, g_RomFileSize, hex);
	s_setRomDigest(hex);
}

// [SECTION] the digest cache

/*
 * "$S/rom-digest-cache" keeps the image's SHA-256 beside the file's size,
 * modification time (ns), inode and device, so a later start on the same
 * file takes the digest from there instead of hashing 32 MiB; a change of
 * any of the four hashes again. The file is replaced whole (temporary file
 * and rename); anything unreadable counts as no cache. A file changed less
 * than two seconds before it is hashed is not recorded: a second write
 * within the same tick of the file system's clock would keep its time.
 * It lives in the save folder, beside the ROM hash cache, so a later start
 * leaves the data folder as the first start wrote it.
 *   schema=qvrom-digest-v1
 *   size=<n>
 *   mtime_ns=<n>
 *   inode=<n>
 *   device=<n>
 *   sha256=<64 lower-case hex digits>
 */
#define ROM_DIGEST_FILE "$S/rom-digest-cache"
#define ROM_DIGEST_SCHEMA "qvrom-digest-v1"
#define ROM_DIGEST_READ_MAX 511
#define ROM_DIGEST_SETTLE_SECONDS 2

static bool s_RomDigestPending; // hashed from a file that stayed the same: record it once the image is accepted
static plat_file_identity_t s_RomIdentity;

static bool s_romIdentity(plat_file_identity_t *out)
{
	char full[FS_PATH_MAX * 4];
	fsFullPath(g_RomName, full, sizeof(full));
	return full[0] && platFileIdentity(full, out) == 0;
}

static bool s_sameIdentity(const plat_file_identity_t &a, const plat_file_identity_t &b)
{
	return a.size == b.size && a.mtime_ns == b.mtime_ns && a.inode == b.inode && a.device == b.device;
}

static std::string s_romDigestPath(void)
{
	char full[FS_PATH_MAX * 4];
	fsFullPath(ROM_DIGEST_FILE, full, sizeof(full));
	return full;
}

/* The recorded digest when it was recorded for exactly this identity. */
static bool s_romDigestRead(const plat_file_identity_t &id, char *outHex65)
{
	const std::string path = s_romDigestPath();
	FILE *f = fopen(path.c_str(), "rb");
	if (!f) {
		return false;
	}
	char text[ROM_DIGEST_READ_MAX + 1];
	const size_t n = fread(text, 1, ROM_DIGEST_READ_MAX, f);
	fclose(f);
	text[n] = '\0';
	long long size = -1, mtime = -1;
	unsigned long long inode = 0, device = 0;
	char hex[65] = "";
	int used = 0;
	if (sscanf(text, "schema=" ROM_DIGEST_SCHEMA "\nsize=%lld\nmtime_ns=%lld\ninode=%llu\ndevice=%llu\nsha256=%64[0-9a-f]\n%n",
				&size, &mtime, &inode, &device, hex, &used) != 5 ||
			used == 0 || strlen(hex) != 64) {
		return false;
	}
	const plat_file_identity_t recorded = { (s64)size, (s64)mtime, (u64)inode, (u64)device };
	if (!s_sameIdentity(recorded, id)) {
		return false;
	}
	memcpy(outHex65, hex, sizeof(hex));
	return true;
}

static void s_romDigestWrite(const plat_file_identity_t &id, const char *hex)
{
	const std::string path = s_romDigestPath();
	if ((s64)time(nullptr) - id.mtime_ns / 1000000000LL < ROM_DIGEST_SETTLE_SECONDS || path.empty() || path[0] == '$') {
		return;
	}
	// A fresh save folder may not exist yet (one level).
	const size_t slash = path.rfind('/');
	if (slash != std::string::npos && slash > 0) {
		platMkdir(path.substr(0, slash).c_str());
	}
	char text[ROM_DIGEST_READ_MAX + 1];
	const int n = snprintf(text, sizeof(text),
			"schema=" ROM_DIGEST_SCHEMA "\nsize=%lld\nmtime_ns=%lld\ninode=%llu\ndevice=%llu\nsha256=%s\n",
			(long long)id.size, (long long)id.mtime_ns, (unsigned long long)id.inode, (unsigned long long)id.device, hex);
	if (n <= 0 || n >= (int)sizeof(text) || platWriteFileAtomic(path.c_str(), text, (size_t)n) != 0) {
		sysLogPrintf(LOG_WARNING, "ROM: could not record the image's digest in %s", ROM_DIGEST_FILE);
		return;
	}
	sysLogPrintf(LOG_NOTE, "ROM: digest recorded for the next start");
}

static void s_romLazyRestart(void);

/*
 * The digest of the image just loaded: from the cache when the file kept its
 * identity from before the read until after it, else hashed.
 */
static void s_romDigest(bool known, const plat_file_identity_t &before)
{
	plat_file_identity_t after;
	const bool steady = known && s_romIdentity(&after) && s_sameIdentity(before, after) &&
			before.size == (s64)g_RomFileSize;
	char hex[65];
	if (steady && s_romDigestRead(before, hex)) {
		s_setRomDigest(hex);
		sysLogPrintf(LOG_NOTE, "ROM: digest from the cache (size, time, inode and device unchanged)");
		return;
	}
	if (!steady) {
		s_romLazyRestart(); // a lazy image read so far may be from the file as it was
	}
	romdataVerifyRomHash();
	s_RomDigestPending = steady;
	s_RomIdentity = before;
}

// [SECTION] reading the image lazily

#define ROM_CHUNK 0x10000
#define ROM_CHUNKS (ROM_SIZE / ROM_CHUNK)
#define ROM_NAME_PROBE 256 /* the first look for a string's end */

namespace {
std::mutex s_RomReadMutex;
FILE *s_RomReader;              // open while parts of the image are unread
u8 s_RomChunkRead[ROM_CHUNKS];  // 1 once chunk i holds the file's bytes
u32 s_RomUnreadChunks;
u32 s_RomBytesRead;
plat_file_identity_t s_RomReadIdentity; // the file as it was when the lazy image was set up
} // namespace

static void s_romReaderClose(void)
{
	if (s_RomReader) {
		fsFileFree(s_RomReader);
		s_RomReader = nullptr;
	}
	s_RomUnreadChunks = 0;
}

/* An image of ROM_SIZE zero bytes to be read chunk by chunk from the open file; false when it cannot be set up. */
static bool s_romLazyOpen(const plat_file_identity_t &identity)
{
	FILE *f = fsFileOpenRead(g_RomName);
	if (!f) {
		return false;
	}
	// The chunks are read straight into the image.
	setvbuf(f, nullptr, _IONBF, 0);
	u8 *image = (u8 *)sysMemZeroAlloc(ROM_SIZE);
	if (!image) {
		fsFileFree(f);
		return false;
	}
	std::lock_guard<std::mutex> lock(s_RomReadMutex);
	s_RomReader = f;
	memset(s_RomChunkRead, 0, sizeof(s_RomChunkRead));
	s_RomUnreadChunks = ROM_CHUNKS;
	s_RomBytesRead = 0;
	s_RomReadIdentity = identity;
	g_RomFile = image;
	g_RomFileSize = ROM_SIZE;
	return true;
}

/* A lazy image starts again from the file as it is now (then read whole, to be hashed). */
static void s_romLazyRestart(void)
{
	std::lock_guard<std::mutex> lock(s_RomReadMutex);
	plat_file_identity_t now;
	if (!s_RomReader || !s_romIdentity(&now)) {
		return;
	}
	memset(s_RomChunkRead, 0, sizeof(s_RomChunkRead));
	s_RomUnreadChunks = ROM_CHUNKS;
	s_RomBytesRead = 0;
	s_RomReadIdentity = now;
}

bool romdataRomEnsure(u32 offset, u32 len)
{
	if (!g_RomFile || offset >= g_RomFileSize) {
		return false;
	}
	if (len > g_RomFileSize - offset) {
		len = g_RomFileSize - offset;
	}
	if (len == 0) {
		return true;
	}
	bool changed = false, shortRead = false;
	{
		std::lock_guard<std::mutex> lock(s_RomReadMutex);
		if (!s_RomReader) {
			return true; // read whole
		}
		const u32 first = offset / ROM_CHUNK, last = (offset + len - 1) / ROM_CHUNK;
		bool readAny = false;
		for (u32 c = first; c <= last && !shortRead;) {
			if (s_RomChunkRead[c]) {
				c++;
				continue;
			}
			u32 end = c;
			while (end + 1 <= last && !s_RomChunkRead[end + 1]) {
				end++;
			}
			const u32 at = c * ROM_CHUNK, bytes = (end - c + 1) * ROM_CHUNK;
			if (fseek(s_RomReader, (long)at, SEEK_SET) != 0 || fread(g_RomFile + at, 1, bytes, s_RomReader) != bytes) {
				shortRead = true;
				break;
			}
			for (u32 i = c; i <= end; i++) {
				s_RomChunkRead[i] = 1;
			}
			s_RomUnreadChunks -= end - c + 1;
			s_RomBytesRead += bytes;
			readAny = true;
			c = end + 1;
		}
		if (readAny && !shortRead) {
			// The bytes must be the ones the cached digest describes.
			plat_file_identity_t now;
			changed = !s_romIdentity(&now) || !s_sameIdentity(now, s_RomReadIdentity);
		}
		if (!shortRead && !changed && s_RomUnreadChunks == 0) {
			s_romReaderClose();
		}
	}
	if (shortRead || changed) {
		romdataWrongRomError("The ROM file %s changed while the game was reading it. Start the game again.", g_RomName);
	}
	return true;
}

bool romdataRomEnsurePtr(const void *p, u32 len)
{
	if (!romdataPtrInRom(p)) {
		return p != nullptr;
	}
	return romdataRomEnsure((u32)((const u8 *)p - g_RomFile), len);
}

u32 romdataRomBytesRead(void)
{
	std::lock_guard<std::mutex> lock(s_RomReadMutex);
	return s_RomBytesRead;
}

/* The image's NUL-terminated string at start, read up to its end; null when none ends inside the image. */
const char *romdataRomString(u32 start)
{
	if (!g_RomFile || start >= g_RomFileSize) {
		return nullptr;
	}
	const u32 room = g_RomFileSize - start;
	u32 probe = room < ROM_NAME_PROBE ? room : ROM_NAME_PROBE;
	romdataRomEnsure(start, probe);
	if (!memchr(g_RomFile + start, 0, probe) && probe < room) {
		romdataRomEnsure(start, room);
		probe = room;
	}
	return memchr(g_RomFile + start, 0, probe) ? (const char *)(g_RomFile + start) : nullptr;
}

s32 romdataRomSha256Hex(char *out65)
{
	if (!out65 || !s_RomSha256Hex[0]) {
		return 0;
	}
	memcpy(out65, s_RomSha256Hex, sizeof(s_RomSha256Hex));
	return 1;
}

// [SECTION] loading and checking the image

/* The folder named in the missing-ROM messages (and given a README). */
static std::string s_dataFolder(void)
{
	const char *base = fsGetBaseDir();
	if (base && base[0]) {
		return base;
	}
	char exe[FS_PATH_MAX];
	sysGetExecutablePath(exe, sizeof(exe));
	return std::string(exe) + "/data";
}

/*
 * The ROM's size as the path layer resolves it; -1 when there is none. The
 * path layer caps sizes at 2 GiB - 1, so a capped answer asks the disk for
 * the true one (the size message names it).
 */
static s64 s_romSize(const char *name)
{
	s64 size = fsFileSize(name);
	if (size >= 0x7FFFFFFF) {
		char full[FS_PATH_MAX];
		const s64 disk = platFileSize(fsFullPath(name, full, sizeof(full)));
		if (disk > size) {
			size = disk;
		}
	}
	return size;
}

/* The first bytes of the ROM file, for the archive test; how many were read. */
static u32 s_romHead(const char *name, u8 *out, u32 want)
{
	FILE *f = fsFileOpenRead(name);
	if (!f) {
		return 0;
	}
	const size_t got = fread(out, 1, want, f);
	fsFileFree(f);
	return (u32)got;
}

static bool s_isArchive(const u8 *head, u64 len)
{
	return len >= 3 && (memcmp(head, "PK", 2) == 0 || memcmp(head, "Rar", 3) == 0 || memcmp(head, "7z", 2) == 0);
}

void romdataLoadRom(void)
{
	sysLogPrintf(LOG_NOTE, "ROM file: %s", g_RomName);
	// The size decides before anything is read: a file of the wrong size
	// gives up only its first bytes, for the archive test.
	const s64 size = s_romSize(g_RomName);
	if (size == 0) {
		romdataWrongRomError("The ROM file %s is empty (0 bytes); the image is %u bytes.", g_RomName, (u32)ROM_SIZE);
	}
	if (size > 0 && size != ROM_SIZE) {
		u8 head[3];
		if (s_isArchive(head, s_romHead(g_RomName, head, sizeof(head)))) {
			romdataWrongRomError("Your ROM is in an archive file. Please extract it.");
		}
		romdataWrongRomError("ROM size does not match: expected: %u, got: %llu.", (u32)ROM_SIZE,
				(unsigned long long)size);
	}
	{
		std::lock_guard<std::mutex> lock(s_RomReadMutex);
		s_romReaderClose(); // an image loaded before (tests load several) is gone
		s_RomBytesRead = 0;
	}
	plat_file_identity_t identity;
	const bool known = s_romIdentity(&identity);
	char cached[65];
	// A file the digest cache vouches for is read only where a start needs it.
	const bool lazy = known && size == ROM_SIZE && identity.size == ROM_SIZE && s_romDigestRead(identity, cached) &&
			s_romLazyOpen(identity);
	if (lazy) {
		romdataRomEnsure(0, ROM_CHUNK);
	} else {
		u32 loaded = 0;
		g_RomFile = size > 0 ? (u8 *)fsFileLoad(g_RomName, &loaded) : nullptr;
		g_RomFileSize = g_RomFile ? loaded : 0;
		std::lock_guard<std::mutex> lock(s_RomReadMutex);
		s_RomBytesRead = g_RomFileSize;
	}
	if (!g_RomFile) {
		const std::string folder = s_dataFolder();
		sysLogPrintf(LOG_ERROR, "ROM: Could not open %s in %s", g_RomName, folder.c_str());
		romdataShowMissingRomDialog(g_RomName, folder.c_str());
	}

	// An archive is named as such even at the right size.
	if (s_isArchive(g_RomFile, g_RomFileSize)) {
		romdataWrongRomError("Your ROM is in an archive file. Please extract it.");
	}
	if (g_RomFileSize != ROM_SIZE) { // changed since its size was read
		romdataWrongRomError("ROM size does not match: expected: %u, got: %u.", (u32)ROM_SIZE, g_RomFileSize);
	}
	// Big-endian as stored: a byte- or word-swapped dump fails here.
	if (memcmp(g_RomFile + ROM_GAMECODE_OFFSET, "NQVE", 4) != 0 ||
			memcmp(g_RomFile + ROM_TITLE_OFFSET, "Qorvane Vell", 12) != 0) {
		romdataWrongRomError("ROM header does not match.");
	}

	s_RomDigestPending = false;
	s_romDigest(known, identity);

	romdataRomEnsure(ROM_DATASEG_OFFSET, 5);
	const u8 *seg = g_RomFile + ROM_DATASEG_OFFSET;
	if (seg[0] != 0x11 || seg[1] != 0x73) {
		romdataWrongRomError("Data segment is not 1173-compressed.");
	}
	const u32 len = (u32)seg[2] << 16 | (u32)seg[3] << 8 | seg[4];
	if (len < ROM_FILETABLE_OFFSET) {
		romdataWrongRomError("Data segment too small (%u), need at least %u.", len, (u32)ROM_FILETABLE_OFFSET);
	}
	u8 *buf = (u8 *)sysMemZeroAlloc(len);
	if (!buf) {
		sysFatalError("Could not allocate %u bytes for data segment.", len);
	}
	// Bounded by the image's end and by the announced length. A lazy image
	// reads twice the inflated length first (more than deflate ever needs
	// for it), then the rest of the image should the stream run on.
	const u32 avail = g_RomFileSize - ROM_DATASEG_OFFSET;
	const u64 guess = 2ull * len + 4096;
	const u32 first = guess < avail ? (u32)guess : avail;
	romdataRomEnsure(ROM_DATASEG_OFFSET, first);
	s32 inflated = vzipInflate(seg, first, buf, len, nullptr);
	if (inflated <= 0 && first < avail) {
		romdataRomEnsure(ROM_DATASEG_OFFSET, avail);
		inflated = vzipInflate(seg, avail, buf, len, nullptr);
	}
	if (inflated <= 0) {
		sysMemFree(buf);
		sysFatalError("Could not inflate data segment.");
	}
	romDataSeg = buf;
	romDataSegSize = len;
	if (s_RomDigestPending) {
		s_RomDigestPending = false;
		s_romDigestWrite(s_RomIdentity, s_RomSha256Hex);
	}
}

s32 romdataInit(void)
{
	const char *name = sysArgGetString("--rom-file");
	if (name) {
		g_RomName = name;
	}
	romdataLoadRom();
	for (romfile *seg = romSegs; seg->name; seg++) {
		romdataInitSegment(seg);
	}
	romdataInitFiles();
	sysLogPrintf(LOG_NOTE, "romdataInit: loaded rom, size = %u", g_RomFileSize);
	return 0;
}

// [SECTION] the missing-ROM dialog

void romdataEnsureDataDir(const char *dataDir, const char *romName)
{
	if (!dataDir || !dataDir[0]) {
		return;
	}
	platMkdir(dataDir); // one level; a failure shows when the README cannot be written
	std::string text = "Qorvane Vell 2 - Data Directory\n"
					   "===============================\n"
					   "\n"
					   "Place your Qorvane Vell Tovan ROM in this folder with the exact name:\n"
					   "\n";
	text += std::string("    ") + (romName ? romName : "") + "\n";
	text += "\n"
			"Requirements:\n"
			"  - Must be the NTSC v1.0 (final) ROM\n"
			"  - Must be in uncompressed z64 format\n"
			"  - File size must be exactly 32 MB (33,554,432 bytes)\n"
			"  - Do NOT use .v64 or .tovan format\n"
			"  - Do NOT leave it in a zip/rar/7z archive\n";
	const std::string path = std::string(dataDir) + "/README.txt";
	platWriteFileAtomic(path.c_str(), text.data(), text.size());
}

static char s_MissingMsg[1024];
static char s_MissingDir[FS_PATH_MAX];

/* On the main thread, which then ends the process. */
static void s_showMissingRom(void *ctx)
{
	(void)ctx;
	static const char *const buttons[] = { "Open Folder", "Exit" };
	if (platMessageBoxChoice("ROM File Missing", s_MissingMsg, buttons, 2, 0, 1) == 0) {
		platOpenFolder(s_MissingDir);
	}
}

void romdataShowMissingRomDialog(const char *romName, const char *dataDir)
{
	romdataEnsureDataDir(dataDir, romName);
	snprintf(s_MissingDir, sizeof(s_MissingDir), "%s", dataDir ? dataDir : "");
	char *msg = s_MissingMsg;
	snprintf(msg, sizeof(s_MissingMsg),
			"Qorvane Vell Tovan ROM not found.\n\nPlease place your ROM file in the data folder with this exact "
			"name:\n\n    %s\n\nData folder:\n    %s\n\nThe ROM must be in uncompressed z64 format (32 MB).\nDo not "
			"rename the extension or use .v64 / .tovan format.",
			romName, dataDir);
	sysEndProcess(1, s_showMissingRom, nullptr);
}

// [SECTION] placing segments

void romdataUpdateSegStartEnd(romfile *seg)
{
	if (seg->segstart) {
		*seg->segstart = seg->data;
	}
	if (seg->segend) {
		*seg->segend = seg->data ? seg->data + seg->size : nullptr;
	}
}

/* An override file for a segment; null unless it has bytes. */
static u8 *s_loadSegFile(const char *path, u32 *outSize)
{
	if (fsFileSize(path) <= 0) {
		return nullptr;
	}
	u32 size = 0;
	u8 *buf = (u8 *)fsFileLoad(path, &size);
	if (buf && size == 0) {
		sysMemFree(buf);
		return nullptr;
	}
	*outSize = size;
	return buf;
}

/*
 * The animation segment's converted bytes from its extracted copy, when a
 * stamp proves the copy is this image's segment as converted without mod
 * rows: the stamp names the image's digest (which the digest cache or a
 * whole hash vouches for), the copy's digest, which its sidecar must still
 * name, and the copy's identity (size, time, inode, device) when it was
 * stamped, as the digest cache trusts the image. Anything else (another
 * image, an animations folder, a copy rewritten or without its sidecar, no
 * stamp) converts from the image as before. Verification still hashes the
 * copy: one that no longer matches is repaired from the image's bytes,
 * converted then (romdataSegmentGetImageData), never from the copy.
 */
#define SEG_STAMP_SCHEMA "qvseg-stamp-v1"
#define SEG_STAMP_READ_MAX 511

static bool s_SegFromCopy[ROM_NUM_SEGMENTS + 1];

static bool s_segStampable(const romfile *seg)
{
	return seg->preprocess == preprocessAnimations && strcmp(seg->name, "animations") == 0 &&
			fsFileSize("animations/") < 0;
}

static std::string s_segStampPath(const char *segName)
{
	char rel[FS_PATH_MAX];
	char clean[64];
	romExtractSanitizeName(segName, clean, sizeof(clean));
	snprintf(rel, sizeof(rel), "$S/rom-segment-%s.stamp", clean);
	char full[FS_PATH_MAX * 4];
	fsFullPath(rel, full, sizeof(full));
	return full;
}

static void s_segStampWrite(const romfile *seg, const char *full, const u8 *bytes, u32 size)
{
	const std::string path = s_segStampPath(seg->name);
	plat_file_identity_t id;
	if (!s_RomSha256Hex[0] || path.empty() || path[0] == '$' || platFileIdentity(full, &id) != 0 ||
			id.size != (s64)size) {
		return;
	}
	char hex[65];
	romExtractSha256Hex(bytes, size, hex);
	char text[SEG_STAMP_READ_MAX + 1];
	const int n = snprintf(text, sizeof(text),
			"schema=" SEG_STAMP_SCHEMA "\nrom=%s\nsize=%lld\nmtime_ns=%lld\ninode=%llu\ndevice=%llu\nsha256=%s\n",
			s_RomSha256Hex, (long long)id.size, (long long)id.mtime_ns, (unsigned long long)id.inode,
			(unsigned long long)id.device, hex);
	if (n <= 0 || n >= (int)sizeof(text)) {
		return;
	}
	const size_t slash = path.rfind('/');
	if (slash != std::string::npos && slash > 0) {
		platMkdir(path.substr(0, slash).c_str());
	}
	if (platWriteFileAtomic(path.c_str(), text, (size_t)n) != 0) {
		sysLogPrintf(LOG_WARNING, "ROM: could not record the converted segment %s's stamp in %s", seg->name,
				path.c_str());
	}
}

static bool s_loadStampedCopy(romfile *seg)
{
	if (!s_segStampable(seg) || !s_RomSha256Hex[0]) {
		return false;
	}
	const std::string path = s_segStampPath(seg->name);
	FILE *f = path.empty() || path[0] == '$' ? nullptr : fopen(path.c_str(), "rb");
	if (!f) {
		return false;
	}
	char text[SEG_STAMP_READ_MAX + 1];
	const size_t n = fread(text, 1, SEG_STAMP_READ_MAX, f);
	fclose(f);
	text[n] = '\0';
	char rom[65] = "", hex[65] = "";
	long long size = -1, mtime = -1;
	unsigned long long inode = 0, device = 0;
	int used = 0;
	if (sscanf(text,
				"schema=" SEG_STAMP_SCHEMA "\nrom=%64[0-9a-f]\nsize=%lld\nmtime_ns=%lld\ninode=%llu\ndevice=%llu\n"
				"sha256=%64[0-9a-f]\n%n",
				rom, &size, &mtime, &inode, &device, hex, &used) != 6 ||
			used == 0 || strlen(rom) != 64 || strlen(hex) != 64 || strcmp(rom, s_RomSha256Hex) != 0 || size <= 0 ||
			size > 0x7FFFFFFF - ROM_RELEASE_PAD) {
		return false;
	}
	char rel[FS_PATH_MAX];
	char full[FS_PATH_MAX];
	char sidecar[65];
	plat_file_identity_t id;
	const plat_file_identity_t stamped = { (s64)size, (s64)mtime, (u64)inode, (u64)device };
	if (romExtractSegmentRelPath(seg->name, rel, sizeof(rel)) <= 0 || !fsFullPath(rel, full, sizeof(full)) ||
			!full[0] || platFileIdentity(full, &id) != 0 || !s_sameIdentity(id, stamped) ||
			!romExtractReadSidecar(rel, sidecar) || strcasecmp(sidecar, hex) != 0) {
		return false;
	}
	u8 *buf = (u8 *)sysMemAlloc((size_t)size + ROM_RELEASE_PAD);
	f = buf ? fopen(full, "rb") : nullptr;
	const size_t got = f ? fread(buf, 1, (size_t)size, f) : 0;
	if (f) {
		fclose(f);
	}
	if (got != (size_t)size) {
		sysMemFree(buf);
		return false;
	}
	memset(buf + size, 0, ROM_RELEASE_PAD);
	seg->data = buf;
	seg->size = (u32)size;
	seg->source = SRC_EXTERNAL;
	seg->preprocessed = 1;
	_animationsTableRomStart = size >= ROM_ANIMTABLE_LEN ? buf + size - ROM_ANIMTABLE_LEN : buf;
	_animationsTableRomEnd = buf + size;
	if (seg >= romSegs && seg < romSegs + ROM_NUM_SEGMENTS) {
		s_SegFromCopy[seg - romSegs] = true;
	}
	sysLogPrintf(LOG_NOTE, "ROM: segment %s taken converted from its extracted copy (stamp matches the image)",
			seg->name);
	return true;
}

u8 *romdataSegmentGetImageData(s32 idx)
{
	if (idx < 0 || idx >= ROM_NUM_SEGMENTS) {
		return nullptr;
	}
	romfile *seg = &romSegs[idx];
	if (!s_SegFromCopy[idx]) {
		return romdataSegmentGetData(idx);
	}
	// The copy it came from is being repaired: convert the image's bytes now.
	if (!g_RomFile || seg->romofs >= g_RomFileSize || seg->size > g_RomFileSize - seg->romofs ||
			!romdataRomEnsure(seg->romofs, seg->size)) {
		return nullptr;
	}
	u8 *copy = seg->data;
	u32 size = seg->size;
	seg->data = g_RomFile + seg->romofs;
	seg->source = SRC_ROM;
	s_SegFromCopy[idx] = false;
	seg->preprocess(seg->data, size, &size);
	seg->size = size;
	romdataUpdateSegStartEnd(seg);
	sysMemFree(copy);
	sysLogPrintf(LOG_NOTE, "ROM: segment %s converted from the image to repair its copy", seg->name);
	return seg->data;
}

void romdataInitSegment(romfile *seg)
{
	if (seg >= romSegs && seg < romSegs + ROM_NUM_SEGMENTS) {
		s_SegFromCopy[seg - romSegs] = false; // an image loaded before (tests load several) placed its own
	}
	if (seg->romofs == 0) {
		sysLogPrintf(LOG_NOTE, "skipping segment %s", seg->name);
		seg->data = nullptr;
		seg->size = 0;
		return;
	}
	if (seg->size == 0) {
		// Rows are placed in order, so the next row still holds its ROM offset.
		const romfile *next = seg + 1;
		const u32 end = next->name ? next->romofs : g_RomFileSize;
		seg->size = end > seg->romofs ? end - seg->romofs : 0;
	}

	char path[FS_PATH_MAX];
	u32 size = 0;
	u8 *buf = nullptr;
	snprintf(path, sizeof(path), "%s/segs/%s.bin", ROM_VERSION_DIR, seg->name);
	buf = s_loadSegFile(path, &size);
	if (!buf) {
		snprintf(path, sizeof(path), "segs/%s", seg->name);
		buf = s_loadSegFile(path, &size);
	}
	if (buf) {
		seg->data = buf;
		seg->size = size;
		seg->source = SRC_EXTERNAL;
		sysLogPrintf(LOG_NOTE, "loading segment %s from file (pointer %p)", seg->name, (void *)seg->data);
	} else if (s_loadStampedCopy(seg)) {
		// converted already
	} else if (g_RomFile && seg->romofs < g_RomFileSize && seg->size <= g_RomFileSize - seg->romofs) {
		// A segment without a converter is read only when its bytes are asked for.
		if (seg->preprocess) {
			romdataRomEnsure(seg->romofs, seg->size);
		}
		seg->data = g_RomFile + seg->romofs;
		seg->source = SRC_ROM;
		sysLogPrintf(LOG_NOTE, "loading segment %s from ROM (offset %08x pointer %p)", seg->name, seg->romofs,
				(void *)seg->data);
	} else {
		sysLogPrintf(LOG_WARNING, "segment %s (offset %08x, size %u) lies outside the ROM image", seg->name,
				seg->romofs, seg->size);
		seg->data = nullptr;
		seg->size = 0;
	}
	romdataUpdateSegStartEnd(seg);

	if (seg->preprocess && !seg->preprocessed && seg->data) {
		u8 *converted = seg->preprocess(seg->data, seg->size, &seg->size);
		if (converted) {
			if (seg->source == SRC_EXTERNAL) {
				sysMemFree(seg->data);
			}
			seg->data = converted;
			seg->source = SRC_EXTERNAL;
		}
		romdataUpdateSegStartEnd(seg);
		seg->preprocessed = 1;
	}
}

// [SECTION] segment queries

romfile *romdataGetSeg(const char *name)
{
	romfile *seg = romSegs;
	for (; seg->name; seg++) {
		if (name && strcmp(seg->name, name) == 0) {
			break;
		}
	}
	if (seg->data) {
		romdataRomEnsurePtr(seg->data, seg->size);
	}
	return seg;
}

u8 *romdataSegGetData(const char *name)
{
	return romdataGetSeg(name)->data;
}

u8 *romdataSegGetDataEnd(const char *name)
{
	romfile *seg = romdataGetSeg(name);
	return seg->data ? seg->data + seg->size : nullptr;
}

u32 romdataSegGetSize(const char *name)
{
	return romdataGetSeg(name)->size;
}

s32 romdataSegmentCount(void)
{
	return ROM_NUM_SEGMENTS;
}

u8 *romdataSegmentGetData(s32 idx)
{
	if (idx < 0 || idx >= ROM_NUM_SEGMENTS) {
		return nullptr;
	}
	if (romSegs[idx].data) {
		romdataRomEnsurePtr(romSegs[idx].data, romSegs[idx].size);
	}
	return romSegs[idx].data;
}

u32 romdataSegmentGetPlacedSize(s32 idx)
{
	return idx >= 0 && idx < ROM_NUM_SEGMENTS && romSegs[idx].data ? romSegs[idx].size : 0;
}

u32 romdataSegmentGetSize(s32 idx)
{
	return idx >= 0 && idx < ROM_NUM_SEGMENTS ? romSegs[idx].size : 0;
}

const char *romdataSegmentGetName(s32 idx)
{
	return idx >= 0 && idx < ROM_NUM_SEGMENTS ? romSegs[idx].name : "";
}

bool romdataPtrInRom(const void *p)
{
	const u8 *b = (const u8 *)p;
	return g_RomFile && g_RomFileSize && b && b >= g_RomFile && b < g_RomFile + g_RomFileSize;
}

// [SECTION] releasing the image

/* Moves one segment onto its extracted copy; fatal when the copy is missing. */
static void s_migrateSegment(romfile *seg)
{
	char rel[FS_PATH_MAX];
	char full[FS_PATH_MAX];
	if (romExtractSegmentRelPath(seg->name, rel, sizeof(rel)) <= 0) {
		sysFatalError("LOAD.PASSC: segment \"%s\" path build failed", seg->name);
	}
	if (!fsFullPath(rel, full, sizeof(full)) || !full[0]) {
		sysFatalError("LOAD.PASSC: segment \"%s\" path resolution failed", seg->name);
	}
	const s64 diskSize = platFileSize(full);
	if (diskSize <= 0 || diskSize > 0x7FFFFFFF - ROM_RELEASE_PAD) {
		// The image was read and its segment written moments ago: a copy
		// that is not there is the data folder's doing.
		sysFatalError("LOAD.PASSC: segment \"%s\" could not be written to \"%s\" (see the LOUDFAIL lines above). "
					  "Make sure the data folder is writable and has free space, then start the game again: it "
					  "extracts the segment from your ROM.",
				seg->name, full);
	}
	const u32 size = (u32)diskSize;
	u8 *buf = (u8 *)sysMemAlloc(size + ROM_RELEASE_PAD);
	if (!buf) {
		sysFatalError("LOAD.PASSC: out of memory allocating %u bytes for segment \"%s\"", size + ROM_RELEASE_PAD,
				seg->name);
	}
	FILE *f = fopen(full, "rb");
	if (!f) {
		sysFatalError("LOAD.PASSC: segment \"%s\" cannot open \"%s\"", seg->name, full);
	}
	const size_t got = fread(buf, 1, size, f);
	fclose(f);
	if (got != size) {
		sysFatalError("LOAD.PASSC: segment \"%s\" short read (got=%zu, expected=%u)", seg->name, got, size);
	}
	memset(buf + size, 0, ROM_RELEASE_PAD);
	// The copy holds exactly what this start converted: the next start may take it.
	if (size == seg->size && s_segStampable(seg) && memcmp(buf, seg->data, size) == 0) {
		s_segStampWrite(seg, full, buf, size);
	}
	if (size != seg->size) {
		sysLogPrintf(LOG_NOTE,
				"ROMRELEASE: segment \"%s\" disk size=%u differs from in-memory size=%u; adopting disk size",
				seg->name, size, seg->size);
	}
	seg->data = buf;
	seg->size = size;
	seg->source = SRC_EXTERNAL;
	romdataUpdateSegStartEnd(seg);
	if (strcmp(seg->name, "animations") == 0) {
		_animationsTableRomStart = size >= ROM_ANIMTABLE_LEN ? buf + size - ROM_ANIMTABLE_LEN : buf;
		_animationsTableRomEnd = buf + size;
		sysLogPrintf(LOG_VERBOSE, "ROMRELEASE: animations table externs remapped (start=%p, end=%p)",
				(void *)_animationsTableRomStart, (void *)_animationsTableRomEnd);
	}
	sysLogPrintf(LOG_VERBOSE, "ROMRELEASE: segment \"%s\" migrated to disk (size=%u, ptr=%p)", seg->name, size,
			(void *)buf);
}

s32 romdataReleaseRom(void)
{
	if (!g_RomFile) {
		sysLogPrintf(LOG_NOTE, "ROMRELEASE: g_RomFile already NULL (server build); skipping.");
		return 0;
	}
	// A segment of the image that its converter refused (its table makes no
	// sense) was left empty and never extracted: the image is at fault.
	std::string refused;
	for (romfile *seg = romSegs; seg->name; seg++) {
		if (seg->data && seg->size == 0 && romdataPtrInRom(seg->data)) {
			refused += (refused.empty() ? "" : ", ") + std::string(seg->name);
		}
	}
	if (!refused.empty()) {
		romdataWrongRomError("The ROM's tables are damaged: its segments %s cannot be read (see the warnings above).",
				refused.c_str());
	}
	s32 migrated = 0, normalised = 0, skipped = 0;
	std::vector<romfile *> toMigrate;
	for (romfile *seg = romSegs; seg->name; seg++) {
		if (!seg->data) {
			skipped++;
		} else if (seg->source == SRC_EXTERNAL) {
			// already off the image
		} else if (romdataPtrInRom(seg->data)) {
			toMigrate.push_back(seg);
			migrated++;
		} else {
			seg->source = SRC_EXTERNAL; // a converter's buffer
			normalised++;
		}
	}
	// Each segment reads its own copy and sets its own pointers: one a worker.
	bootPoolForRangeBlocking(0, (s32)toMigrate.size(),
			[](s32 i, void *arg) { s_migrateSegment((*(std::vector<romfile *> *)arg)[(size_t)i]); }, &toMigrate);
	for (romfile *seg : toMigrate) {
		if (romdataPtrInRom(seg->data)) {
			s_migrateSegment(seg); // one a stopping pool left out
		}
	}

	s32 cleared = 0, names = 0;
	for (s32 i = 1; i < ROM_NUM_FILESLOTS; i++) {
		romfile *slot = &fileSlots[i];
		if (slot->source != SRC_EXTERNAL && (romdataPtrInRom(slot->data) || slot->source == SRC_ROM)) {
			slot->data = nullptr;
			slot->source = SRC_UNLOADED;
			cleared++;
		}
		if (slot->name && romdataPtrInRom(slot->name)) {
			char *copy = strdup(slot->name);
			if (!copy) {
				sysFatalError("ROMRELEASE: out of memory migrating name for fileSlots[%d] (\"%.32s\")", i, slot->name);
			}
			slot->name = copy;
			slot->nameOwned = 1;
			names++;
		}
	}

	u32 readBytes;
	{
		std::lock_guard<std::mutex> lock(s_RomReadMutex);
		readBytes = s_RomBytesRead;
		s_romReaderClose();
	}
	sysLogPrintf(LOG_NOTE, "ROMRELEASE: %u of the image's %u bytes were read from the file", readBytes, g_RomFileSize);
	sysMemFree(g_RomFile);
	g_RomFile = nullptr;
	g_RomFileSize = 0;
	sysLogPrintf(LOG_NOTE,
			"ROMRELEASE: g_RomFile released. segs migrated=%d normalised=%d skipped=%d, fileSlots cleared=%d, names "
			"migrated=%d",
			migrated, normalised, skipped, cleared, names);
	return migrated;
}

// [SECTION] the companion ROM

#define TVP_SIZE 0x400000
/* The supported release's licensee code and checksums. */
static const u8 s_TvpLicensee[2] = { 0x51, 0x56 };
static const u8 s_TvpHeaderChecksum = 0x2A;
static const u8 s_TvpGlobalChecksum[2] = { 0x7E, 0x11 };

bool romdataCheckTvpRomContents(const u8 *data, u32 size)
{
	return data && size == TVP_SIZE && memcmp(data + 0x134, "Qorvanex   VQVE", 15) == 0 &&
			memcmp(data + 0x144, s_TvpLicensee, 2) == 0 && data[0x14D] == s_TvpHeaderChecksum &&
			memcmp(data + 0x14E, s_TvpGlobalChecksum, 2) == 0;
}

s32 romdataCheckTvpRom(void)
{
	if (fsFileSize("qv.tvp") <= 0) {
		return 0;
	}
	u32 size = 0;
	u8 *data = (u8 *)fsFileLoad("qv.tvp", &size);
	const bool ok = romdataCheckTvpRomContents(data, size);
	sysMemFree(data);
	if (ok) {
		sysLogPrintf(LOG_NOTE, "romdataCheckTvpRom: valid TVP rom found");
	}
	return ok ? 1 : 0;
}
