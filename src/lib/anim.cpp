/*
 * The animation table and its caches.
 *
 * g_Anims is built once at start-up from the table block the ROM import
 * prepared (an s32 count, then 12-byte rows), with 32 spare rows after the
 * counted ones for mod animations (filled by the asset catalog). Every stage
 * reset puts the start-up table back.
 *
 * An animation's data is a header followed by its stored frames. The header
 * holds one record per skeleton part (a flags byte and the descriptors of the
 * fields it selects, multi-byte values high byte first) and, at its end, the
 * cut-frame tables read backwards. A frame is one bit stream, most
 * significant bit first, of every part's fields in record order. Data comes
 * from the animation segment, or from a replacement block (a mod file for
 * rows whose data is 0xFFFFFFFF, else the catalog's override) that holds
 * header and frames in the same layout.
 *
 * Headers live in 40 cache slots replaced least recently used by the 240ths
 * clock; frames in 32 slots handed out in rotation and released every frame
 * (animForgetFrameBirths). Both caches are in the permanent pool.
 *
 * Outside data is read within bounds: each cache slot records how many bytes
 * of header or frame may be read from it, copies from the segment must lie
 * inside it and fit the slot's buffer, a replacement block comes with its
 * length and must hold its row's header and every frame, and a read that
 * would leave them yields nothing (zero bits, an empty header) with a
 * warning. Animation numbers outside the table are refused.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] start-up and reset
 *   [SECTION] table queries
 *   [SECTION] loading headers and frames
 *   [SECTION] cut frames
 *   [SECTION] bit reading and decoding
 */
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/anim.h"
#include "lib/dma.h"
#include "lib/memp.h"
#include "lib/modelsvc.h"
#include "lib/vars.h"
#include "system.h"

// [SECTION] state

u8 *_animationsTableRomStart = NULL;
u8 *_animationsTableRomEnd = NULL;
u8 *_animationsSegmentRomStart = NULL;

animtableentry *g_Anims = NULL;
s16 g_NumAnimations = 0;
animtableentry *g_RomAnims = NULL;
s16 g_NumRomAnimations = 0;
u8 **g_AnimReplacements = NULL;
u32 *g_AnimReplacementLens = NULL;

u8 *g_AnimToHeaderSlot = NULL;
s16 *g_AnimHeaderAnimNums = NULL;
s32 *g_AnimHeaderBirths = NULL;
u8 **g_AnimHeaderBytes = NULL;
u8 **g_AnimHeaderByteSlots = NULL;
s32 g_NextAnimHeaderIndex = 0;

s16 *g_AnimFrameAnimNums = NULL;
s16 *g_AnimFrameFrameNums = NULL;
u8 *g_AnimFrameBirths = NULL;
u8 **g_AnimFrameBytes = NULL;
u8 **g_AnimFrameByteSlots = NULL;
s32 g_NextAnimFrameIndex = 0;

s32 g_AnimMaxHeaderLength = 0;
s32 g_AnimMaxBytesPerFrame = 0;
s16 *var8005f014 = NULL;

u8 *g_AnimHostSegment = NULL;
s32 g_AnimHostEnabled = 0;

/* Where the first parts' records and frame fields start in each cached
 * header, as far as they have been walked (s_findPart). */
#define ANIM_INDEXED_PARTS 128
typedef struct partindex {
	u32 pos; /* the record's offset in the header */
	u32 bit; /* its fields' bit offset in a frame */
} partindex;
static partindex s_PartIndex[ANIM_NUM_HEADERSLOTS][ANIM_INDEXED_PARTS + 1];
static u32 s_PartsIndexed[ANIM_NUM_HEADERSLOTS];

/* Bytes that may be read from each cached header and frame. */
static u32 s_HeaderLimit[ANIM_NUM_HEADERSLOTS];
static u32 s_FrameLimit[ANIM_NUM_FRAMESLOTS];
static s32 s_NumWarnings = 0;

#define ANIM_DATA_EXTERNAL 0xFFFFFFFFu
#define ANIM_MAX_WARNINGS  16

static void s_warn(const char *what, s32 animnum, s32 value)
{
	if (s_NumWarnings < ANIM_MAX_WARNINGS) {
		s_NumWarnings++;
		sysLogPrintf(LOG_WARNING, "ANIM: %s (anim %d, %d)", what, animnum, value);
	}
}

static u32 s_round64(u32 n)
{
	return (n + 63) & ~63u;
}

static void *s_alloc(u32 size)
{
	void *ptr = mempAlloc(s_round64(size), MEMPOOL_PERMANENT);

	if (!ptr) {
		sysFatalError("ANIM: out of permanent memory for the animation tables (%u bytes)", s_round64(size));
	}

	memset(ptr, 0, s_round64(size));
	return ptr;
}

// [SECTION] start-up and reset

void animsInitTables(void)
{
	s32 rows = g_NumAnimations + ANIM_NUM_CUSTOM;

	for (s32 i = 0; i < rows; i++) {
		g_AnimToHeaderSlot[i] = 0xff;
		var8005f014[i] = 0;
	}

	for (s32 i = 0; i < ANIM_NUM_FRAMESLOTS; i++) {
		g_AnimFrameAnimNums[i] = 0;
		g_AnimFrameFrameNums[i] = 0;
		g_AnimFrameBirths[i] = 0;
		g_AnimFrameBytes[i] = g_AnimFrameByteSlots[i];
		s_FrameLimit[i] = 0;
	}

	for (s32 i = 0; i < ANIM_NUM_HEADERSLOTS; i++) {
		g_AnimHeaderAnimNums[i] = 0;
		g_AnimHeaderBirths[i] = -2;
		g_AnimHeaderBytes[i] = g_AnimHeaderByteSlots[i];
		s_HeaderLimit[i] = 0;
		s_PartsIndexed[i] = 0;
	}

	g_NextAnimHeaderIndex = 0;
	g_NextAnimFrameIndex = 0;
}

void animsInit(void)
{
	u8 *start = _animationsTableRomStart;
	u32 blocklen = 0;

	if (start && _animationsTableRomEnd > start) {
		blocklen = (u32)(_animationsTableRomEnd - start);
	}

	s_NumWarnings = 0;

	u32 n = s_round64(blocklen < 4 ? 4 : blocklen);
	u8 *buf = (u8 *)s_alloc(n + ANIM_NUM_CUSTOM * sizeof(animtableentry));
	s32 count = 0;

	if (blocklen >= 4) {
		memcpy(buf, start, blocklen);
		memcpy(&count, buf, 4);
	} else {
		sysLogPrintf(LOG_WARNING, "ANIM: no animation table; every animation is empty");
	}

	s32 fits = blocklen >= 4 ? (s32)((blocklen - 4) / sizeof(animtableentry)) : 0;
	if (count < 0 || count > fits || count > 0x7fff - ANIM_NUM_CUSTOM) {
		sysLogPrintf(LOG_WARNING, "ANIM: table count %d does not fit its %u-byte block; using %d rows", count,
			blocklen, fits < 0x7fff - ANIM_NUM_CUSTOM ? fits : 0x7fff - ANIM_NUM_CUSTOM);
		count = fits < 0x7fff - ANIM_NUM_CUSTOM ? fits : 0x7fff - ANIM_NUM_CUSTOM;
	}

	g_NumRomAnimations = g_NumAnimations = (s16)count;
	g_RomAnims = g_Anims = (animtableentry *)(buf + 4);

	if (count != ANIM_END) {
		sysLogPrintf(LOG_WARNING, "ANIM.CUSTOM: ROM anim count %d != ANIM_END %d; custom slots may collide",
			count, ANIM_END);
	}

	memset(&g_Anims[count], 0, ANIM_NUM_CUSTOM * sizeof(animtableentry));

	g_AnimMaxHeaderLength = 1;
	g_AnimMaxBytesPerFrame = 1;
	for (s32 i = 0; i < count; i++) {
		if (g_Anims[i].headerlen > g_AnimMaxHeaderLength) {
			g_AnimMaxHeaderLength = g_Anims[i].headerlen;
		}
		if (g_Anims[i].bytesperframe > g_AnimMaxBytesPerFrame) {
			g_AnimMaxBytesPerFrame = g_Anims[i].bytesperframe;
		}
	}
	// Room for the 16-byte alignment of the copy.
	g_AnimMaxHeaderLength = (g_AnimMaxHeaderLength + 49) & ~0xf;
	g_AnimMaxBytesPerFrame = (g_AnimMaxBytesPerFrame + 49) & ~0xf;

	u32 rows = (u32)count + ANIM_NUM_CUSTOM;
	g_AnimToHeaderSlot = (u8 *)s_alloc(rows);
	var8005f014 = (s16 *)s_alloc(rows * 2);

	g_AnimFrameByteSlots = (u8 **)s_alloc(ANIM_NUM_FRAMESLOTS * sizeof(u8 *));
	for (s32 i = 0; i < ANIM_NUM_FRAMESLOTS; i++) {
		g_AnimFrameByteSlots[i] = (u8 *)s_alloc((u32)g_AnimMaxBytesPerFrame);
	}
	g_AnimFrameBytes = (u8 **)s_alloc(256);
	g_AnimFrameAnimNums = (s16 *)s_alloc(64);
	g_AnimFrameFrameNums = (s16 *)s_alloc(64);
	g_AnimFrameBirths = (u8 *)s_alloc(64);

	g_AnimHeaderByteSlots = (u8 **)s_alloc(ANIM_NUM_HEADERSLOTS * sizeof(u8 *));
	for (s32 i = 0; i < ANIM_NUM_HEADERSLOTS; i++) {
		g_AnimHeaderByteSlots[i] = (u8 *)s_alloc((u32)g_AnimMaxHeaderLength);
	}
	g_AnimHeaderBytes = (u8 **)s_alloc(320);
	g_AnimHeaderAnimNums = (s16 *)s_alloc(128);
	g_AnimHeaderBirths = (s32 *)s_alloc(192);
	g_AnimReplacements = (u8 **)s_alloc(rows * sizeof(u8 *));
	g_AnimReplacementLens = (u32 *)s_alloc(rows * sizeof(u32));

	animsInitTables();

	g_AnimHostSegment = NULL;
	g_AnimHostEnabled = 0;

	catalogSeedCustomAnimRows();
}

void animsReset(void)
{
	g_NumAnimations = g_NumRomAnimations;
	g_Anims = g_RomAnims;
	g_AnimHostSegment = NULL;
	g_AnimHostEnabled = 0;
}

// [SECTION] table queries

s32 animIsValidNum(s32 animnum)
{
	return g_Anims && animnum >= 0 && animnum < g_NumAnimations + ANIM_NUM_CUSTOM;
}

s32 animGetNumFrames(s16 animnum)
{
	return animIsValidNum(animnum) ? g_Anims[animnum].numframes : 0;
}

s32 animGetNumAnimations(void)
{
	return g_NumAnimations;
}

s32 animGetTotalCount(void)
{
	return g_NumAnimations + ANIM_NUM_CUSTOM;
}

s32 animHasFrames(s16 animnum)
{
	return animIsValidNum(animnum) && g_Anims[animnum].bytesperframe > 0;
}

// [SECTION] loading headers and frames

u8 *animDma(u8 *dst, u32 segoffset, u32 len)
{
	u8 *segment = g_AnimHostEnabled && g_AnimHostSegment ? g_AnimHostSegment : _animationsSegmentRomStart;
	return (u8 *)dmaExecWithAutoAlign(dst, (uintptr_t)segment + segoffset, len);
}

/*
 * Whether a copy of len bytes at segoffset stays inside the segment (which
 * ends with the table block) and, with the copy's alignment slack, inside a
 * cache buffer of bufsize bytes. Without a known end (no table block after
 * the segment's start, or the in-memory host segment, whose length nobody
 * gives) nothing is copied.
 */
static bool s_copyFits(u64 segoffset, u64 len, u32 bufsize)
{
	if (!_animationsSegmentRomStart || len + 31 > bufsize || (g_AnimHostEnabled && g_AnimHostSegment)
			|| _animationsTableRomEnd <= _animationsSegmentRomStart) {
		return false;
	}

	u64 first = segoffset & ~(u64)1;
	u64 copied = ((segoffset & 1) + len + 15) & ~(u64)15;
	u64 seglen = (u64)(_animationsTableRomEnd - _animationsSegmentRomStart);
	return first + copied <= seglen;
}

/*
 * The replacement block of an animation: a mod file for mod-only rows, else
 * the catalog's override if any. A block shorter than its row's header and
 * frames is refused (null, with a warning): a mod-only row then has no data,
 * an overridden row keeps the console's.
 */
static u8 *s_replacement(s16 animnum)
{
	if (!g_AnimReplacements[animnum]) {
		u32 len = 0;
		u8 *block = g_Anims[animnum].data == ANIM_DATA_EXTERNAL ? modAnimationLoadData(animnum, &len)
			: modAnimationTryCatalogOverride(animnum, &len);
		g_AnimReplacements[animnum] = block;
		g_AnimReplacementLens[animnum] = block ? len : 0;
	}

	u8 *block = g_AnimReplacements[animnum];
	const animtableentry *row = &g_Anims[animnum];

	if (block && (u64)row->headerlen + (u64)row->numframes * row->bytesperframe > g_AnimReplacementLens[animnum]) {
		s_warn("replacement block shorter than its header and frames, refused", animnum,
			(s32)g_AnimReplacementLens[animnum]);
		return NULL;
	}

	return block;
}

void animLoadHeader(s16 animnum)
{
	if (!animIsValidNum(animnum)) {
		s_warn("animation number outside the table", animnum, g_NumAnimations + ANIM_NUM_CUSTOM);
		return;
	}

	u8 slot = g_AnimToHeaderSlot[animnum];
	if (slot < ANIM_NUM_HEADERSLOTS) {
		g_AnimHeaderBirths[slot] = g_Vars.thisframestart240;
		g_NextAnimHeaderIndex = (slot + 1) % ANIM_NUM_HEADERSLOTS;
		return;
	}

	// Least recently used; empty slots (birth -2) go first.
	s32 c = g_NextAnimHeaderIndex;
	for (s32 i = 0; i < ANIM_NUM_HEADERSLOTS; i++) {
		if (g_AnimHeaderBirths[i] < g_AnimHeaderBirths[c]) {
			c = i;
		}
	}

	s16 old = g_AnimHeaderAnimNums[c];
	if (animIsValidNum(old) && g_AnimToHeaderSlot[old] == c) {
		g_AnimToHeaderSlot[old] = 0xff;
	}

	animtableentry *row = &g_Anims[animnum];
	u8 *replacement = s_replacement(animnum);

	if (replacement) {
		g_AnimHeaderBytes[c] = replacement;
		s_HeaderLimit[c] = row->headerlen;
	} else if (s_copyFits(row->data, row->headerlen, (u32)g_AnimMaxHeaderLength)) {
		g_AnimHeaderBytes[c] = animDma(g_AnimHeaderByteSlots[c], row->data, row->headerlen);
		s_HeaderLimit[c] = row->headerlen;
	} else {
		s_warn("header outside the animation segment or its cache slot", animnum, row->headerlen);
		g_AnimHeaderBytes[c] = g_AnimHeaderByteSlots[c];
		s_HeaderLimit[c] = 0;
	}

	g_AnimToHeaderSlot[animnum] = (u8)c;
	g_AnimHeaderAnimNums[c] = animnum;
	s_PartsIndexed[c] = 0;
	g_AnimHeaderBirths[c] = g_Vars.thisframestart240;
	g_NextAnimHeaderIndex = (c + 1) % ANIM_NUM_HEADERSLOTS;
}

/* The first frame slot holding framenum of animnum, -1 for none. The slots are compared all at once, with no branch
 * on each: where the search stops changes from call to call, and a loop that stops there mispredicts its exit. */
static s32 s_findFrameSlot(s16 animnum, s16 framenum)
{
	static_assert(ANIM_NUM_FRAMESLOTS % 8 == 0 && ANIM_NUM_FRAMESLOTS <= 32, "eight slots at a time, two bits a slot");
#if defined(__SSE2__)
	const __m128i anim = _mm_set1_epi16(animnum), frame = _mm_set1_epi16(framenum);
	u64 hits = 0; // two bits a slot
	for (s32 i = 0; i < ANIM_NUM_FRAMESLOTS; i += 8) {
		const __m128i a = _mm_loadu_si128((const __m128i *)(g_AnimFrameAnimNums + i));
		const __m128i f = _mm_loadu_si128((const __m128i *)(g_AnimFrameFrameNums + i));
		const __m128i both = _mm_and_si128(_mm_cmpeq_epi16(a, anim), _mm_cmpeq_epi16(f, frame));
		hits |= (u64)(u32)_mm_movemask_epi8(both) << (2 * i);
	}
	return hits ? __builtin_ctzll(hits) / 2 : -1;
#else
	u64 hits = 0;
	for (s32 i = 0; i < ANIM_NUM_FRAMESLOTS; i++) {
		hits |= (u64)(g_AnimFrameAnimNums[i] == animnum && g_AnimFrameFrameNums[i] == framenum) << i;
	}
	return hits ? __builtin_ctzll(hits) : -1;
#endif
}

u8 animLoadFrame(s16 animnum, s32 framenum)
{
	if (!animIsValidNum(animnum)) {
		s_warn("animation number outside the table", animnum, framenum);
		animnum = -1; // holds no cached frame: readers of the slot find nothing
	}

	if (animnum >= 0) {
		const s32 i = s_findFrameSlot(animnum, (s16)framenum);
		if (i >= 0) {
			g_AnimFrameBirths[i] = 1;
			return (u8)i;
		}
	}

	s32 slot = g_NextAnimFrameIndex;
	s32 tries = 0;
	while (g_AnimFrameBirths[slot] && tries < ANIM_NUM_FRAMESLOTS) {
		slot = (slot + 1) % ANIM_NUM_FRAMESLOTS;
		tries++;
	}
	if (tries == ANIM_NUM_FRAMESLOTS) {
		// Every slot is in use this frame: the one filled longest ago is reused.
		s_warn("all frame slots in use; reusing the oldest", animnum, framenum);
		slot = g_NextAnimFrameIndex;
	}

	g_AnimFrameBytes[slot] = g_AnimFrameByteSlots[slot];
	s_FrameLimit[slot] = 0;

	if (animnum >= 0) {
		animtableentry *row = &g_Anims[animnum];
		s32 stored = framenum;

		if (row->flags & ANIMFLAG_HASCUTS) {
			animRemapFrameForLoad(animnum, framenum, &stored);
		}

		if (row->bytesperframe == 0) {
			// No frame data: the slot's buffer stands for it and nothing is read.
		} else if (stored < 0 || stored >= row->numframes) {
			s_warn("frame outside the animation", animnum, framenum);
		} else {
			u64 offset = (u64)row->headerlen + (u64)stored * row->bytesperframe;
			u8 *replacement = s_replacement(animnum);

			if (replacement) {
				g_AnimFrameBytes[slot] = replacement + offset;
				s_FrameLimit[slot] = row->bytesperframe;
			} else if (s_copyFits(row->data + offset, row->bytesperframe, (u32)g_AnimMaxBytesPerFrame)) {
				g_AnimFrameBytes[slot] = animDma(g_AnimFrameByteSlots[slot], (u32)(row->data + offset), row->bytesperframe);
				s_FrameLimit[slot] = row->bytesperframe;
			} else {
				s_warn("frame outside the animation segment or its cache slot", animnum, framenum);
			}
		}
	}

	g_AnimFrameAnimNums[slot] = animnum;
	g_AnimFrameFrameNums[slot] = (s16)framenum;
	g_AnimFrameBirths[slot] = 1;
	g_NextAnimFrameIndex = (slot + 1) % ANIM_NUM_FRAMESLOTS;

	return (u8)slot;
}

void animForgetFrameBirths(void)
{
	if (!g_AnimFrameBirths) {
		return;
	}

	for (s32 i = 0; i < ANIM_NUM_FRAMESLOTS; i++) {
		g_AnimFrameBirths[i] = 0;
	}
}

/* The cached header of an animation and its readable length; null when it is not cached. */
static u8 *s_header(s16 animnum, u32 *len)
{
	*len = 0;

	if (!animIsValidNum(animnum)) {
		return NULL;
	}

	u8 slot = g_AnimToHeaderSlot[animnum];
	if (slot >= ANIM_NUM_HEADERSLOTS || g_AnimHeaderAnimNums[slot] != animnum) {
		return NULL;
	}

	*len = s_HeaderLimit[slot];
	return g_AnimHeaderBytes[slot];
}

/* A cached frame of an animation and its readable length; null when the slot holds another animation. */
static u8 *s_frame(s16 animnum, u8 frameslot, u32 *len)
{
	*len = 0;

	if (frameslot >= ANIM_NUM_FRAMESLOTS || g_AnimFrameAnimNums[frameslot] != animnum) {
		return NULL;
	}

	*len = s_FrameLimit[frameslot];
	return g_AnimFrameBytes[frameslot];
}

u8 *animGetCachedHeader(s16 animnum, u32 *len)
{
	return s_header(animnum, len);
}

u8 *animGetCachedFrame(s16 animnum, u8 frameslot, u32 *len)
{
	return s_frame(animnum, frameslot, len);
}

// [SECTION] cut frames

static u16 s_be16(const u8 *p)
{
	return (u16)((p[0] << 8) | p[1]);
}

static u32 s_be32(const u8 *p)
{
	return ((u32)p[0] << 24) | ((u32)p[1] << 16) | ((u32)p[2] << 8) | p[3];
}

/*
 * Walks the (first, last) pairs backwards from the header's end. With
 * `load`, a frame inside a range gives the stored frame at the range's start
 * and 0; otherwise a cut frame gives -1.
 */
static s32 s_remap(s16 animnum, s32 apparent, s32 *out, bool load)
{
	u32 len;
	u8 *header = s_header(animnum, &len);
	s32 r = apparent;

	if (header && (g_Anims[animnum].flags & ANIMFLAG_HASCUTS)) {
		u32 pos = len;

		while (pos >= 2) {
			u16 first = s_be16(header + pos - 2);
			if ((first & 0x8000) || pos < 4) {
				break;
			}
			u16 last = s_be16(header + pos - 4);
			pos -= 4;

			if (apparent >= first) {
				if (last >= apparent) {
					if (load) {
						*out = r + first - apparent;
						return 0;
					}
					return -1;
				}
				r += first - last - 1;
			}
		}
	}

	if (load) {
		*out = r;
		return 1;
	}

	return r;
}

s32 animGetRemappedFrame(s16 animnum, s32 apparentframe)
{
	return s_remap(animnum, apparentframe, NULL, false);
}

s32 animRemapFrameForLoad(s16 animnum, s32 apparentframe, s32 *frameptr)
{
	return s_remap(animnum, apparentframe, frameptr, true);
}

s32 animIsFrameCutSkipped(s16 animnum, s32 frame)
{
	u32 len;
	u8 *header = s_header(animnum, &len);
	u32 pos = len;

	if (!header) {
		return 0;
	}

	if (g_Anims[animnum].flags & ANIMFLAG_HASCUTS) {
		// Step back over the range pairs and their ending value.
		while (pos >= 2) {
			u16 first = s_be16(header + pos - 2);
			if (first & 0x8000) {
				pos -= 2;
				break;
			}
			if (pos < 4) {
				return 0;
			}
			pos -= 4;
		}
	}

	while (pos >= 2) {
		u16 value = s_be16(header + pos - 2);
		if (value & 0x8000) {
			break;
		}
		if (value == frame) {
			return 1;
		}
		pos -= 2;
	}

	return 0;
}

// [SECTION] bit reading and decoding

s32 animReadBits(u8 *ptr, u8 count, u32 bitoffset)
{
	const u32 n = count < 32 ? count : 32;

	if (n == 0) {
		return 0;
	}

	// The bytes holding the bits, at most five, read whole (and no others).
	const u8 *p = ptr + (bitoffset >> 3);
	const u32 skip = bitoffset & 7;
	const u32 nbytes = (skip + n + 7) >> 3;
	u64 bits = 0;

	for (u32 i = 0; i < nbytes; i++) {
		bits = (bits << 8) | p[i];
	}

	bits >>= nbytes * 8 - skip - n;
	return (s32)(u32)(bits & ((1ull << n) - 1));
}

s32 animReadSignedShort(u8 *ptr, u8 count, s32 bitoffset)
{
	u16 value = (u16)animReadBits(ptr, count, (u32)bitoffset);

	if (count > 0 && count <= 15 && (value & (1u << (count - 1)))) {
		value |= (u16)(0xffffu << count);
	}

	return (s16)value;
}

/* Bits of a frame; those past its readable length read as zero. */
static u32 s_bits(u8 *frame, u32 framelen, u32 count, u32 bitoffset)
{
	if (!frame || count == 0) {
		return 0;
	}
	if (count > 32) {
		count = 32;
	}
	// Away from the end the 8 bytes at the field's first byte hold it whole
	// (it starts at most 7 bits in): one load in place of a loop per byte.
	if ((u64)(bitoffset >> 3) + 8 <= framelen) {
		u64 word;
		memcpy(&word, frame + (bitoffset >> 3), 8);
		word = __builtin_bswap64(word);
		return (u32)((word << (bitoffset & 7)) >> (64 - count));
	}
	if ((u64)bitoffset + count > (u64)framelen * 8) {
		u32 value = 0;
		for (u32 i = 0; i < count; i++) {
			u32 bit = bitoffset + i;
			u32 b = bit < framelen * 8 ? ((frame[bit >> 3] >> (7 - (bit & 7))) & 1) : 0;
			value = (value << 1) | b;
		}
		return value;
	}
	return (u32)animReadBits(frame, (u8)count, bitoffset);
}

static s32 s_signed16(u8 *frame, u32 framelen, u32 count, u32 bitoffset)
{
	u16 value = (u16)s_bits(frame, framelen, count, bitoffset);

	if (count > 0 && count <= 15 && (value & (1u << (count - 1)))) {
		value |= (u16)(0xffffu << count);
	}

	return (s16)value;
}

/* One part record: where its descriptors are and how many frame bits each field takes. */
typedef struct partrecord {
	u8 flags;
	u32 size;       /* bytes of the record */
	u32 transbits;  /* translation (any form) */
	u32 rotbits;
	u32 cambits;
	u32 scalebits;
} partrecord;

/* Parses the record at *pos; false when it does not fit the header. */
static bool s_record(u8 *header, u32 len, u32 pos, partrecord *rec)
{
	if (pos >= len) {
		return false;
	}

	u8 flags = header[pos];
	u32 size = 1;
	memset(rec, 0, sizeof(*rec));
	rec->flags = flags;

	if (flags & 0x02) {
		if (pos + size + 9 > len) return false;
		for (s32 a = 0; a < 3; a++) rec->transbits += header[pos + size + a * 3 + 2];
		size += 9;
	} else if (flags & 0x08) {
		if (pos + size + 12 > len) return false;
		for (s32 a = 0; a < 4; a++) rec->transbits += header[pos + size + a * 3 + 2];
		size += 12;
	} else if (flags & 0x20) {
		if (pos + size + 15 > len) return false;
		for (s32 a = 0; a < 3; a++) rec->transbits += header[pos + size + a * 5];
		size += 15;
	}

	if (flags & 0x01) {
		if (pos + size + 9 > len) return false;
		for (s32 a = 0; a < 3; a++) rec->rotbits += header[pos + size + a * 3 + 2];
		size += 9;
	} else if (flags & 0x10) {
		rec->rotbits = 96;
	}

	if (flags & 0x40) {
		if (pos + size + 5 > len) return false;
		rec->cambits = header[pos + size];
		size += 5;
	}

	if (flags & 0x80) {
		rec->scalebits = 96;
	}

	rec->size = size;
	return true;
}

static s32 s_flipPart(s32 part, s32 flip, skeleton *skel)
{
	if (flip && skel && skel->things && part >= 0 && part < skel->numthings) {
		return skel->things[part][1];
	}
	return part;
}

/*
 * Finds the record of a part of a cached header and the frame bit offset of
 * its fields; false when the header ends first. Where each part's record
 * starts is remembered per header slot as the records are first walked, so
 * a model's parts are found without walking the records before each one
 * again.
 */
static bool s_findPart(s16 animnum, u8 *header, u32 len, s32 part, u32 *pos, u32 *bitoffset)
{
	if (part < 0) {
		return false;
	}

	const u8 slot = g_AnimToHeaderSlot[animnum];
	partindex *index = s_PartIndex[slot];
	u32 &known = s_PartsIndexed[slot];

	if (known == 0) {
		index[0] = {0, 0};
		known = 1;
	}

	s32 i = part < (s32)known ? part : (s32)known - 1;
	u32 p = index[i].pos, o = index[i].bit;
	partrecord rec;

	for (; i < part; i++) {
		if (!s_record(header, len, p, &rec)) {
			return false;
		}
		p += rec.size;
		o += rec.transbits + rec.rotbits + rec.cambits + rec.scalebits;

		if ((u32)i + 1 == known && known <= ANIM_INDEXED_PARTS) {
			index[known++] = {p, o};
		}
	}

	*pos = p;
	*bitoffset = o;
	return true;
}

static f32 s_float(u8 *frame, u32 framelen, u32 bitoffset)
{
	u32 bits = s_bits(frame, framelen, 32, bitoffset);
	f32 f;
	memcpy(&f, &bits, 4);
	return f;
}

void animGetRotTranslateScale(s32 part, s32 flip, skeleton *skel, s16 animnum, u8 frameslot, coord *rot,
	coord *translate, coord *scale)
{
	u32 hlen, flen, pos, o;
	partrecord rec;
	u8 *header = s_header(animnum, &hlen);
	u8 *frame = s_frame(animnum, frameslot, &flen);

	rot->x = rot->y = rot->z = 0;
	translate->x = translate->y = translate->z = 0;
	scale->x = scale->y = scale->z = 1;

	part = s_flipPart(part, flip, skel);

	if (!header || !s_findPart(animnum, header, hlen, part, &pos, &o) || !s_record(header, hlen, pos, &rec)) {
		return;
	}

	u8 *desc = header + pos + 1;
	u8 flags = rec.flags;

	if (flags & 0x02) {
		for (s32 a = 0; a < 3; a++) {
			u16 base = s_be16(desc + a * 3);
			u8 nbits = desc[a * 3 + 2];
			translate->f[a] = (s16)(base + s_signed16(frame, flen, nbits, o));
			o += nbits;
		}
		desc += 9;
	} else if (flags & 0x08) {
		o += rec.transbits;
		desc += 12;
	} else if (flags & 0x20) {
		for (s32 a = 0; a < 3; a++) {
			u8 nbits = desc[a * 5];
			u32 base = s_be32(desc + a * 5 + 1);
			translate->f[a] = (f32)(s32)(base + s_bits(frame, flen, nbits, o)) * 0.001f;
			o += nbits;
		}
		desc += 15;
	}

	bool rot16 = false;
	u16 angles[3] = {0, 0, 0};

	if (flags & 0x01) {
		u8 framelen = g_Anims[animnum].framelen;
		u32 shift = framelen < 16 ? 16 - framelen : 0;
		rot16 = true;
		for (s32 a = 0; a < 3; a++) {
			u16 base = s_be16(desc + a * 3);
			u8 nbits = desc[a * 3 + 2];
			angles[a] = (u16)((base + s_bits(frame, flen, nbits, o)) << shift);
			o += nbits;
		}
	} else if (flags & 0x10) {
		for (s32 a = 0; a < 3; a++) {
			rot->f[a] = s_float(frame, flen, o);
			o += 32;
		}
	}

	o += rec.cambits;

	if (flags & 0x80) {
		for (s32 a = 0; a < 3; a++) {
			scale->f[a] = s_float(frame, flen, o);
			o += 32;
		}
	}

	if (rot16) {
		if (flip) {
			for (s32 a = 1; a < 3; a++) {
				if (angles[a] != 0) {
					angles[a] = (u16)(0x10000 - angles[a]);
				}
			}
		}
		for (s32 a = 0; a < 3; a++) {
			rot->f[a] = angles[a] * ANIM_TURN / 65536.0f;
		}
	} else if (flip && (flags & 0x10)) {
		for (s32 a = 1; a < 3; a++) {
			if (rot->f[a] != 0) {
				rot->f[a] = ANIM_TURN - rot->f[a];
			}
		}
	}
}

/* The part read as a 16-bit translation and a first 16-bit rotation field, whatever its flags say. */
static u16 s_posAngle(s32 part, s32 flip, skeleton *skel, s16 animnum, s32 framenum, s16 *out)
{
	u32 hlen, flen, pos, o;
	u16 angle = 0;

	out[0] = out[1] = out[2] = 0;

	if (!animIsValidNum(animnum)) {
		s_warn("animation number outside the table", animnum, framenum);
		return 0;
	}

	animLoadHeader(animnum);
	u8 slot = animLoadFrame(animnum, framenum);
	animForgetFrameBirths();

	u8 *header = s_header(animnum, &hlen);
	u8 *frame = s_frame(animnum, slot, &flen);
	part = s_flipPart(part, flip, skel);

	if (!header || !s_findPart(animnum, header, hlen, part, &pos, &o) || pos + 13 > hlen) {
		return 0;
	}

	u8 *rec = header + pos;
	for (s32 a = 0; a < 3; a++) {
		u16 base = s_be16(rec + 1 + a * 3);
		u8 nbits = rec[3 + a * 3];
		out[a] = (s16)(base + s_signed16(frame, flen, nbits, o));
		o += nbits;
	}
	angle = (u16)(s_be16(rec + 10) + s_signed16(frame, flen, rec[12], o));

	if (flip) {
		out[0] = (s16)-out[0];
		if (angle != 0) {
			angle = (u16)(0x10000 - angle);
		}
	}

	return angle;
}

u16 animGetPosAngleAsInt(s32 part, s32 flip, skeleton *skel, s16 animnum, s32 framenum, s16 *inttranslate,
	s32 useaverage)
{
	if (useaverage) {
		inttranslate[0] = 0;
		inttranslate[1] = 0;
		inttranslate[2] = animIsValidNum(animnum) ? var8005f014[animnum] : 0;
		return 0;
	}

	return s_posAngle(part, flip, skel, animnum, framenum, inttranslate);
}

f32 animGetTranslateAngle(s32 part, s32 flip, skeleton *skel, s16 animnum, s32 framenum, coord *translate,
	s32 useaverage)
{
	s16 t[3];
	u16 angle = animGetPosAngleAsInt(part, flip, skel, animnum, framenum, t, useaverage);

	translate->x = t[0];
	translate->y = t[1];
	translate->z = t[2];

	return angle * ANIM_TURN / 65536.0f;
}

f32 animGetCameraValue(s32 part, s16 animnum, u8 frameslot)
{
	u32 hlen, flen, pos, o;
	partrecord rec;
	u8 *header = s_header(animnum, &hlen);
	u8 *frame = s_frame(animnum, frameslot, &flen);

	if (!header || !s_findPart(animnum, header, hlen, part, &pos, &o) || !s_record(header, hlen, pos, &rec)
			|| !(rec.flags & 0x40)) {
		return 0;
	}

	// The camera descriptor follows the translation and rotation descriptors.
	u32 desc = pos + rec.size - 5;
	u8 nbits = header[desc];
	u32 base = s_be32(header + desc + 1);
	o += rec.transbits + rec.rotbits;

	return (f32)(s32)(base + s_bits(frame, flen, nbits, o)) * 0.001f;
}
