/*
 * Texture pools and loading: turning texture words into decoded data.
 *
 * A texture word names a texture by number (0..3566) while bits 16..31 are 0
 * or 0xABCD (display lists flag theirs with 0xABCD) and bits 32..63 are 0;
 * loading replaces it with the address of the decoded data in a pool.
 *
 * Pools:
 * - The shared pool (g_TexSharedPool) lives for a stage: each texture is one
 *   block from the right end of the stage memory pool (record, 8-byte number
 *   word, data), linked in load order from `end` (the head); `start` and
 *   `rightpos` name the newest record. Decoding goes through a fixed scratch
 *   area first, so the block is taken at its final size.
 * - A private pool is memory a caller owns: data grows up from `start` at
 *   `leftpos` (number word, then data), 32-byte records grow down from `end`
 *   at `rightpos`.
 *
 * Sources, in order: a public RGBA32 image the asset catalog binds to the
 * number, a legacy blob from a mod file, the ROM's texture data segment.
 *
 * Words are never left holding something a renderer would take for an
 * address it cannot read: a texture refused for space, a failed public
 * source or an unreadable blob resolves to one permanent, transparent
 * placeholder texture (its number word 0xFFF is never a loaded texture).
 * An empty slot or a number above 3566 leaves the word unchanged.
 *
 * Main thread only during play; the decoder's state forbids parallel loads.
 *
 * Index: [SECTION] state, pools, public sources, loading, display lists and
 * configurations, start-up.
 */
#include <string.h>

#include "game/tex.h"
#include "lib/dma.h"
#include "lib/memp.h"

// [SECTION] state

/* The ROM's texture list and data segments. The ROM loader lives in a
 * library above this one, so they are reached through weak references (null
 * where it is not linked); texSetSegments replaces them (tests). */
extern "C" {
extern u8 *_texturesdataSegmentRomStart __attribute__((weak));
extern u8 *_texturesdataSegmentRomEnd __attribute__((weak));
extern u8 *_textureslistSegmentRomStart __attribute__((weak));
extern u8 *_textureslistSegmentRomEnd __attribute__((weak));
}

static bool s_SegmentsSet;
static const u8 *s_ListSeg, *s_ListSegEnd, *s_DataSeg, *s_DataSegEnd;

extern "C" void texSetSegments(const u8 *list, const u8 *listend, const u8 *data, const u8 *dataend)
{
	s_SegmentsSet = list || data;
	s_ListSeg = list, s_ListSegEnd = listend, s_DataSeg = data, s_DataSegEnd = dataend;
}

static void s_segment(bool list, const u8 **start, u32 *len)
{
	const u8 *a, *b;
	if (s_SegmentsSet) {
		a = list ? s_ListSeg : s_DataSeg;
		b = list ? s_ListSegEnd : s_DataSegEnd;
	} else if (list) {
		a = &_textureslistSegmentRomStart ? _textureslistSegmentRomStart : nullptr;
		b = &_textureslistSegmentRomEnd ? _textureslistSegmentRomEnd : nullptr;
	} else {
		a = &_texturesdataSegmentRomStart ? _texturesdataSegmentRomStart : nullptr;
		b = &_texturesdataSegmentRomEnd ? _texturesdataSegmentRomEnd : nullptr;
	}
	*start = a;
	*len = a && b > a ? (u32)(b - a) : 0;
}

texture *g_Textures;
s32 g_TexNumTextures;
texpool g_TexSharedPool;
s32 g_TexNumToLoad;
s32 g_TexFilter2D = 0x2000;

#define TEX_RECORD_LEN 32
#define TEX_NUMWORD_LEN 8
#define TEX_PLACEHOLDER_NUM 0xfff
/* Large enough for the longest load a command can ask for (2048 64-bit
 * units, with a palette behind them), so any command reads transparent 0s. */
#define TEX_PLACEHOLDER_LEN (TEX_NUMWORD_LEN + 2048 * 8 + 512)

static_assert(sizeof(tex) == TEX_RECORD_LEN, "texture record layout");
static_assert(sizeof(texpool) == 4 * sizeof(void *), "texture pool layout");
static_assert(sizeof(textureconfig) == 16, "stored texture configuration layout");
static_assert(sizeof(texture) == 8, "texture list entry layout");
static_assert(sizeof(texcacheitem) == 16, "LOD size cache entry layout");

static u8 s_Placeholder[TEX_PLACEHOLDER_LEN] __attribute__((aligned(16))) = {
	TEX_PLACEHOLDER_NUM & 0xff, TEX_PLACEHOLDER_NUM >> 8};
static u8 s_Scratch[TEX_SCRATCH_LEN] __attribute__((aligned(16)));
static u8 s_BlobBuf[TEX_BLOB_BUFFER_LEN] __attribute__((aligned(16)));

extern "C" u8 *texGetPlaceholder(void)
{
	return s_Placeholder + TEX_NUMWORD_LEN;
}

static inline bool s_isReference(uintptr_t word)
{
	u32 hi = (u32)(word >> 16) & 0xffff;
	return (hi == 0 || hi == 0xabcd) && (word >> 32) == 0;
}

// [SECTION] pools

extern "C" void texInitPool(texpool *pool, u8 *start, s32 len)
{
	// Records are 8-byte aligned: trim the memory to whole 8-byte words.
	uintptr_t lo = ((uintptr_t)start + 7) & ~(uintptr_t)7;
	uintptr_t hi = ((uintptr_t)start + (len > 0 ? (u32)len : 0)) & ~(uintptr_t)7;
	if (hi < lo) {
		hi = lo;
	}
	pool->start = (tex *)lo;
	pool->leftpos = (u8 *)lo;
	pool->end = (tex *)hi;
	pool->rightpos = (tex *)hi;
}

extern "C" tex *texFindInPool(s32 texturenum, texpool *pool)
{
	if (!pool) {
		pool = &g_TexSharedPool;
	}
	u32 num = (u32)texturenum & 0xfff;
	if (pool == &g_TexSharedPool) {
		for (tex *t = pool->end; t; t = t->next) {
			if (t->texturenum == num) {
				return t;
			}
		}
		return nullptr;
	}
	for (tex *t = pool->rightpos; t && t < pool->end; t++) {
		if (t->texturenum == num) {
			return t;
		}
	}
	return nullptr;
}

extern "C" s32 texGetPoolFreeBytes(texpool *pool)
{
	return (s32)((u8 *)pool->rightpos - pool->leftpos);
}

extern "C" u8 *texGetPoolLeftPos(texpool *pool)
{
	return pool->leftpos;
}

static u32 s_sharedFree(void)
{
	return mempGetPoolFree(MEMPOOL_STAGE, MEMBANK_ONBOARD) + mempGetPoolFree(MEMPOOL_STAGE, MEMBANK_EXPANSION);
}

static tex *s_sharedTail(void)
{
	tex *t = g_TexSharedPool.start;
	while (t && t->next) {
		t = t->next;
	}
	return t;
}

static void s_sharedLink(tex *rec)
{
	tex *tail = s_sharedTail();
	rec->next = nullptr;
	if (tail) {
		tail->next = rec;
	} else {
		g_TexSharedPool.end = rec;
	}
	g_TexSharedPool.rightpos = rec;
	g_TexSharedPool.start = rec;
}

static void s_clearRecord(tex *t, s32 texturenum)
{
	u16 keep = t->unk00_12;
	memset((void *)t, 0, sizeof(*t));
	t->texturenum = (u16)(texturenum & 0xfff);
	t->unk00_12 = keep;
}

// [SECTION] public sources

extern "C" tex *texLoadPublicRgba32Source(s32 texturenum, texpool *pool, s32 usingsharedpool,
	const modtexrgba32source *source)
{
	if (!pool || !source || !source->pixels || source->data_size <= 0 || source->width <= 0
		|| source->height <= 0 || source->width >= 256 || source->height >= 256
		|| source->stride_pixels < source->width
		|| (s64)source->data_size > (s64)source->stride_pixels * source->height * 4) {
		return nullptr;
	}
	u32 needed = ((u32)source->data_size + 55) & ~15u;
	tex *rec;
	u8 *data;
	if (usingsharedpool) {
		if (s_sharedFree() < needed) {
			return nullptr;
		}
		u8 *block = (u8 *)mempAllocFromRight(needed, MEMPOOL_STAGE);
		if (!block) {
			return nullptr;
		}
		rec = (tex *)block;
		memset(block, 0, TEX_RECORD_LEN + TEX_NUMWORD_LEN);
		u16 num = (u16)texturenum;
		memcpy(block + TEX_RECORD_LEN, &num, 2);
		data = block + TEX_RECORD_LEN + TEX_NUMWORD_LEN;
	} else {
		if (texGetPoolFreeBytes(pool) < (s32)needed) {
			return nullptr;
		}
		u16 num = (u16)texturenum;
		memset(pool->leftpos, 0, TEX_NUMWORD_LEN);
		memcpy(pool->leftpos, &num, 2);
		pool->leftpos += TEX_NUMWORD_LEN;
		data = pool->leftpos;
		pool->rightpos--;
		rec = pool->rightpos;
		rec->unk00_12 = 0;
	}
	s_clearRecord(rec, texturenum);
	rec->data = data;
	rec->width = (u8)source->width;
	rec->height = (u8)source->height;
	rec->numlods = 1;
	rec->gbiformat = 0;
	rec->depth = 3;
	memcpy(data, source->pixels, (size_t)source->data_size);
	if (usingsharedpool) {
		s_sharedLink(rec);
	} else {
		pool->leftpos += source->data_size;
	}
	return rec;
}

// [SECTION] loading

/* The blob of a texture: its bytes and length, or null for an empty slot
 * (*refused set when the slot names data that cannot be read). */
static const u8 *s_findBlob(s32 texturenum, u32 *bloblen, bool *refused)
{
	*refused = false;
	if (!g_Textures || texturenum >= g_TexNumTextures) {
		return nullptr;
	}
	u32 offset = g_Textures[texturenum].dataoffset;
	u32 next = texturenum + 1 < g_TexNumTextures ? g_Textures[texturenum + 1].dataoffset : 0;
	if (next == offset) {
		return nullptr;
	}
	s32 legacy = modTextureLoad(texturenum, s_BlobBuf, TEX_LEGACY_BLOB_LIMIT);
	if (legacy > 0) {
		*bloblen = (u32)(legacy < TEX_LEGACY_BLOB_LIMIT ? legacy : TEX_LEGACY_BLOB_LIMIT);
		return s_BlobBuf;
	}
	const u8 *seg;
	u32 seglen;
	s_segment(false, &seg, &seglen);
	if (next < offset || next > seglen || (offset & 7) + (next - offset) > TEX_BLOB_BUFFER_LEN) {
		*refused = true;
		return nullptr;
	}
	u32 from = offset & ~7u;
	u32 len = (next - offset + 31) & ~15u;
	// The console copy's rounding may run past the segment or the buffer: clip it.
	if (len > seglen - from) {
		len = seglen - from;
	}
	if (len > TEX_BLOB_BUFFER_LEN) {
		len = TEX_BLOB_BUFFER_LEN;
	}
	dmaExec(s_BlobBuf, (uintptr_t)(seg + from), len);
	*bloblen = next - offset;
	return s_BlobBuf + (offset & 7);
}

static void s_refuse(uintptr_t *updateword)
{
	*updateword = (uintptr_t)texGetPlaceholder();
}

extern "C" void texLoad(uintptr_t *updateword, texpool *pool, s32 arg2)
{
	(void)arg2;
	if (!pool) {
		pool = &g_TexSharedPool;
	}
	bool shared = pool == &g_TexSharedPool;
	if (!s_isReference(*updateword)) {
		return;
	}
	s32 num = (s32)(*updateword & 0xffff);
	g_TexNumToLoad = num;

	tex *found = texFindInPool(num, pool);
	if (found) {
		*updateword = (uintptr_t)found->data;
		return;
	}
	if (num > TEX_MAX_NUM) {
		return;
	}

	modtexrgba32source source = {};
	s32 rc = modTextureLoadRgba32Source(num, &source);
	if (rc > 0) {
		tex *rec = texLoadPublicRgba32Source(num, pool, shared, &source);
		modTextureFreeRgba32Source(&source);
		if (rec) {
			*updateword = (uintptr_t)rec->data;
		} else {
			s_refuse(updateword);
		}
		return;
	}
	if (rc < 0) {
		s_refuse(updateword);
		return;
	}

	u32 bloblen = 0;
	bool refused;
	const u8 *blob = s_findBlob(num, &bloblen, &refused);
	if (!blob) {
		if (refused) {
			s_refuse(updateword);
		}
		return;
	}
	if (bloblen < 1) {
		s_refuse(updateword);
		return;
	}
	u8 header = blob[0];
	s32 hasloddata = (header >> 7) & 1;
	bool zlib = (header >> 6) & 1;
	s32 numlods = header & 0x3f;
	if (numlods > 5) {
		numlods = 5;
	}

	s64 freebytes = shared ? (s64)s_sharedFree() : (s64)texGetPoolFreeBytes(pool);
	if (freebytes <= (zlib ? 2599 : 4299)) {
		s_refuse(updateword);
		return;
	}

	texpool saved = *pool;
	if (shared) {
		pool->leftpos = s_Scratch;
		pool->rightpos = (tex *)(s_Scratch + TEX_SCRATCH_LEN);
	}
	u16 numword = (u16)num;
	memset(pool->leftpos, 0, TEX_NUMWORD_LEN);
	memcpy(pool->leftpos, &numword, 2);
	pool->leftpos += TEX_NUMWORD_LEN;
	pool->rightpos--;
	tex *rec = pool->rightpos;
	s_clearRecord(rec, num);
	rec->data = pool->leftpos;

	u32 cap = (u32)((u8 *)pool->rightpos - pool->leftpos);
	s32 bytes = zlib ? texInflateZlib(blob + 1, bloblen - 1, pool->leftpos, cap, hasloddata, numlods, pool)
	                 : texInflateNonZlib(blob + 1, bloblen - 1, pool->leftpos, cap, hasloddata, numlods, pool);
	if (bytes <= 0) {
		// A refused stream: the texture exists with no data of its own and
		// draws as one transparent texel.
		bytes = 0;
		s_clearRecord(rec, num);
		rec->width = 1;
		rec->height = 1;
		rec->numlods = 1;
		rec->depth = 3;
	}

	if (shared) {
		u32 blocklen = ((u32)bytes + 79) & ~15u;
		u8 *block = (u8 *)mempAllocFromRight(blocklen, MEMPOOL_STAGE);
		pool->leftpos = saved.leftpos;
		pool->rightpos = saved.rightpos;
		if (!block) {
			s_refuse(updateword);
			return;
		}
		memcpy(block, rec, TEX_RECORD_LEN);
		memcpy(block + TEX_RECORD_LEN, s_Scratch, TEX_NUMWORD_LEN + (size_t)bytes);
		rec = (tex *)block;
		rec->data = block + TEX_RECORD_LEN + TEX_NUMWORD_LEN;
		s_sharedLink(rec);
	} else {
		pool->leftpos += bytes;
	}
	if (bytes == 0) {
		rec->data = texGetPlaceholder();
	}
	*updateword = (uintptr_t)rec->data;
}

extern "C" void texLoadFromTextureNum(s32 texturenum, texpool *pool)
{
	uintptr_t word = (uintptr_t)(u32)texturenum & 0xffff;
	texLoad(&word, pool, 0);
}

// [SECTION] display lists and configurations

extern "C" void texLoadFromDisplayList(Gfx *gdl, s32 gdlsizeinbytes, texpool *pool, s32 arg2)
{
	s32 count = gdlsizeinbytes > 0 ? gdlsizeinbytes / (s32)sizeof(Gfx) : 0;
	for (s32 i = 0; i < count; i++) {
		u32 w0 = (u32)gdl[i].words.w0;
		u32 op = w0 >> 24;
		if (op == GBI_ENDDL) {
			break;
		}
		if (op == GBI_SETTIMG && ((gdl[i].words.w1 >> 16) & 0xffff) == 0xabcd && (gdl[i].words.w1 >> 32) == 0) {
			texLoad(&gdl[i].words.w1, pool, arg2);
			if (s_isReference(gdl[i].words.w1)) {
				// An image command never carries a texture number as an address.
				gdl[i].words.w1 = (uintptr_t)texGetPlaceholder();
			}
		}
	}
}

extern "C" void texLoadFromConfigs(textureconfig *configs, s32 numconfigs, texpool *pool, uintptr_t offset)
{
	for (s32 i = 0; i < numconfigs; i++) {
		if (configs[i].texturenum <= TEX_MAX_NUM) {
			texLoad(&configs[i].texturenum, pool, 0);
			configs[i].unk0b = 1;
		} else {
			configs[i].texturenum += offset;
		}
	}
}

extern "C" void texLoadFromConfig(textureconfig *config)
{
	if (config->texturenum <= TEX_MAX_NUM) {
		texLoadFromConfigs(config, 1, nullptr, 0);
	}
}

// [SECTION] start-up

extern "C" void texInit(void)
{
	const u8 *list;
	u32 listlen;
	s_segment(true, &list, &listlen);
	g_Textures = nullptr;
	g_TexNumTextures = 0;
	if (!listlen) {
		return;
	}
	u32 size = (listlen + 15) & ~15u;
	u8 *mem = (u8 *)mempAlloc(size + 512, MEMPOOL_PERMANENT);
	if (!mem) {
		return;
	}
	memset(mem, 0, size + 512);
	dmaExec(mem, (uintptr_t)list, listlen);
	g_Textures = (texture *)mem;
	g_TexNumTextures = (s32)(listlen / sizeof(texture));
}
