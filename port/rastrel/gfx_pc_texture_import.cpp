/*
 * Texture import and the texture cache.
 *
 * When a triangle samples a tile whose state changed, import_texture finds
 * the decoded texture in the cache, keyed by the source texels' address, the
 * palettes (colour-indexed formats only), format, size, the tile's palette
 * number and whether the load has a size (one without stands in as one
 * transparent texel); on a miss it decodes the console texels (RGBA 16/32,
 * IA 4/8/16, I 4/8, CI 4/8) into RGBA8 in one preallocated staging buffer
 * and uploads them into the entry's GPU texture.
 *
 * Concepts:
 * - The cache holds at most 1024 entries; the least recently used one is
 *   evicted and its GPU texture name is reused. Names are never deleted.
 * - `rendering_state.textures[slot]` points at the entry bound to a slot;
 *   whatever removes an entry clears the slots that point at it and marks
 *   them changed, so no triangle writes through a stale entry.
 * - Source texels keep the console's layout: 16-bit texels and palette
 *   entries high byte first (an IA 8+8 texel is intensity, then alpha), a
 *   32-bit texel is a machine-order word with red in the top byte, 4-bit
 *   texels are packed left texel in the high nibble.
 * - 16-bit texels and palette entries become RGBA through the table shared
 *   with the texture export (texel.h), so both give the same colours; a
 *   texture's palette is expanded once, not per texel.
 * - A texture larger than the staging buffer, or one without texels, is
 *   replaced by a transparent 1 x 1 texture: nothing is written out of bounds.
 *
 * Index:
 *   [SECTION] staging buffer
 *   [SECTION] converters
 *   [SECTION] cache
 *   [SECTION] import
 */
#include <stdarg.h>
#include <stddef.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>

#include <bit>
#include <unordered_map>
#include <vector>

#include "gfx_pc_internal.h"
#include "qvgui.h"
#include "system.h"
#include "texel.h"

// [SECTION] staging buffer

namespace {

uint8_t *tex_upload_buffer;
uint32_t s_stagingSide;

/* An all-zero texel: transparent black. */
const uint8_t s_transparent[4] = {0, 0, 0, 0};

void s_uploadTransparent(void)
{
	gfx_rapi->upload_texture(s_transparent, 1, 1);
}

/* A format and size without a decoder: the end of the program, like an
 * unknown opcode, unless bad commands are only reported. */
void s_badTexture(const char *format, ...) __attribute__((format(printf, 1, 2)));
void s_badTexture(const char *format, ...)
{
	char text[96];
	va_list ap;
	va_start(ap, format);
	vsnprintf(text, sizeof(text), format, ap);
	va_end(ap);
	if (gfx_bad_commands_fatal) {
		sysFatalError("%s", text);
	}
	sysLogPrintf(LOG_WARNING, "RASTREL.TEXTURE: %s", text);
	s_uploadTransparent();
}

/* Whether a width x height texture fits the staging buffer; one that does
 * not gets the transparent texture instead (the caller stops). */
bool s_fits(int tile, uint32_t width, uint32_t height)
{
	gfx_texture_staging_alloc();
	if (width == 0 || height == 0) {
		s_uploadTransparent();
		return false;
	}
	if (width > s_stagingSide || height > s_stagingSide) {
		sysLogPrintf(LOG_WARNING,
			"RASTREL.TEXTURE: texture of %ux%u in tile %d exceeds the %ux%u staging buffer, import skipped", width,
			height, tile, s_stagingSide, s_stagingSide);
		s_uploadTransparent();
		return false;
	}
	return true;
}

inline void s_put(uint8_t *out, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
	out[0] = r;
	out[1] = g;
	out[2] = b;
	out[3] = a;
}

} // namespace

void gfx_texture_staging_alloc(void)
{
	if (tex_upload_buffer) {
		return;
	}
	int max_size = gfx_rapi ? gfx_rapi->get_max_texture_size() : 0;
	uint32_t side = (max_size <= 0 || max_size > GFX_TEX_STAGING_MAX_SIDE) ? GFX_TEX_STAGING_MAX_SIDE : (uint32_t)max_size;
	// The pages are only touched as far as the textures reach.
	while (side >= 64 && !(tex_upload_buffer = (uint8_t *)malloc((size_t)side * side * 4))) {
		side /= 2;
	}
	if (!tex_upload_buffer) {
		sysFatalError("Could not allocate the texture staging buffer.");
	}
	s_stagingSide = side;
}

// [SECTION] converters

void palette_to_rgba32(uint16_t entry, uint8_t out[4])
{
	if (rdp.palette_fmt == 0xc000) {
		// Intensity-alpha palettes: intensity in the high byte (the byte
		// stored first), as for IA 16 texels and as the texture decoder
		// writes its palettes.
		texelStore(out, texelIa88Word(entry));
	} else {
		texelStore(out, texelRgba5551Table()[entry]);
	}
}

namespace {

void import_texture_rgba16(int tile, const struct LoadedTexture *lt, bool importReplacement)
{
	(void)importReplacement;
	const uint32_t line = rdp.texture_tile[tile].line_size_bytes;
	const uint32_t width = line / 2, height = lt->size_bytes / line;
	if (!s_fits(tile, width, height)) {
		return;
	}
	// Locals throughout: stores through the byte buffer could alias globals.
	const uint8_t *const src = lt->addr;
	const uint32_t *const table = texelRgba5551Table();
	uint8_t *const out = tex_upload_buffer;
	const uint32_t count = width * height;
	for (uint32_t i = 0; i < count; i++) {
		texelStore(out + (size_t)i * 4, table[src[i * 2] << 8 | src[i * 2 + 1]]);
	}
	gfx_rapi->upload_texture(tex_upload_buffer, width, height);
}

void import_texture_rgba32(int tile, const struct LoadedTexture *lt, bool importReplacement)
{
	(void)importReplacement;
	const uint32_t line = rdp.texture_tile[tile].line_size_bytes;
	const uint32_t width = line / 2, height = (lt->size_bytes / 2) / line;
	if (!s_fits(tile, width, height)) {
		return;
	}
	const uint8_t *src = lt->addr;
	for (uint32_t i = 0; i < width * height; i++) {
		uint32_t word;
		memcpy(&word, src + i * 4, 4);
		s_put(tex_upload_buffer + i * 4, (uint8_t)(word >> 24), (uint8_t)(word >> 16), (uint8_t)(word >> 8),
			(uint8_t)word);
	}
	gfx_rapi->upload_texture(tex_upload_buffer, width, height);
}

/* Palette entries first .. first + count - 1 as RGBA words, as
 * palette_to_rgba32 gives them. */
void s_expandPalette(uint32_t *out, uint32_t first, uint32_t count)
{
	const uint16_t *entries = rdp.palette + first;
	if (rdp.palette_fmt == 0xc000) {
		for (uint32_t e = 0; e < count; e++) {
			out[e] = texelIa88Word(entries[e]);
		}
		return;
	}
	const uint32_t *table = texelRgba5551Table();
	for (uint32_t e = 0; e < count; e++) {
		out[e] = table[entries[e]];
	}
}

/* 4-bit texels: the left texel is the high nibble. */
inline uint8_t s_nibble(const uint8_t *src, uint32_t i)
{
	return (i & 1) ? (src[i / 2] & 0x0f) : (src[i / 2] >> 4);
}

void import_texture_ia4(int tile, const struct LoadedTexture *lt, bool importReplacement)
{
	(void)importReplacement;
	const uint32_t line = rdp.texture_tile[tile].line_size_bytes;
	const uint32_t width = line * 2, height = lt->size_bytes / line;
	if (!s_fits(tile, width, height)) {
		return;
	}
	for (uint32_t i = 0; i < width * height; i++) {
		const uint8_t n = s_nibble(lt->addr, i);
		const uint8_t intensity = (uint8_t)((n >> 1) * 36);
		s_put(tex_upload_buffer + i * 4, intensity, intensity, intensity, (n & 1) ? 255 : 0);
	}
	gfx_rapi->upload_texture(tex_upload_buffer, width, height);
}

void import_texture_ia8(int tile, const struct LoadedTexture *lt, bool importReplacement)
{
	(void)importReplacement;
	const uint32_t line = rdp.texture_tile[tile].line_size_bytes;
	const uint32_t width = line, height = lt->size_bytes / line;
	if (!s_fits(tile, width, height)) {
		return;
	}
	for (uint32_t i = 0; i < width * height; i++) {
		const uint8_t b = lt->addr[i];
		const uint8_t intensity = (uint8_t)((b >> 4) * 17);
		s_put(tex_upload_buffer + i * 4, intensity, intensity, intensity, (uint8_t)((b & 0x0f) * 17));
	}
	gfx_rapi->upload_texture(tex_upload_buffer, width, height);
}

void import_texture_ia16(int tile, const struct LoadedTexture *lt, bool importReplacement)
{
	(void)importReplacement;
	const uint32_t line = rdp.texture_tile[tile].line_size_bytes;
	const uint32_t width = line / 2, height = lt->size_bytes / line;
	if (!s_fits(tile, width, height)) {
		return;
	}
	for (uint32_t i = 0; i < width * height; i++) {
		// High byte first: intensity, then alpha.
		const uint8_t intensity = lt->addr[i * 2];
		s_put(tex_upload_buffer + i * 4, intensity, intensity, intensity, lt->addr[i * 2 + 1]);
	}
	gfx_rapi->upload_texture(tex_upload_buffer, width, height);
}

void import_texture_i4(int tile, const struct LoadedTexture *lt, bool importReplacement)
{
	(void)importReplacement;
	const uint32_t line = rdp.texture_tile[tile].line_size_bytes;
	const uint32_t width = line * 2, height = lt->size_bytes / line;
	if (!s_fits(tile, width, height)) {
		return;
	}
	for (uint32_t i = 0; i < width * height; i++) {
		const uint8_t v = (uint8_t)(s_nibble(lt->addr, i) * 17);
		s_put(tex_upload_buffer + i * 4, v, v, v, v);
	}
	gfx_rapi->upload_texture(tex_upload_buffer, width, height);
}

void import_texture_i8(int tile, const struct LoadedTexture *lt, bool importReplacement)
{
	(void)importReplacement;
	const uint32_t line = rdp.texture_tile[tile].line_size_bytes;
	const uint32_t width = line, height = lt->size_bytes / line;
	if (!s_fits(tile, width, height)) {
		return;
	}
	for (uint32_t i = 0; i < width * height; i++) {
		const uint8_t v = lt->addr[i];
		s_put(tex_upload_buffer + i * 4, v, v, v, v);
	}
	gfx_rapi->upload_texture(tex_upload_buffer, width, height);
}

void import_texture_ci4(int tile, const struct LoadedTexture *lt, bool importReplacement)
{
	(void)importReplacement;
	const struct TextureTile &tt = rdp.texture_tile[tile];
	const uint32_t line = tt.line_size_bytes;
	const uint32_t width = line * 2, height = lt->size_bytes / line;
	if (!s_fits(tile, width, height)) {
		return;
	}
	const uint32_t base = (tt.palette & 0x0f) * 16u;
	// The sixteen colours expanded once, not per texel.
	uint32_t colours[16];
	s_expandPalette(colours, base, 16);
	const uint8_t *const src = lt->addr;
	uint8_t *const out = tex_upload_buffer;
	const uint32_t count = width * height;
	for (uint32_t i = 0; i + 1 < count; i += 2) {
		const uint8_t b = src[i / 2];
		texelStore(out + (size_t)i * 4, colours[b >> 4]);
		texelStore(out + (size_t)i * 4 + 4, colours[b & 0x0f]);
	}
	if (count & 1) {
		texelStore(out + (size_t)(count - 1) * 4, colours[s_nibble(src, count - 1)]);
	}
	gfx_rapi->upload_texture(tex_upload_buffer, width, height);
}

void import_texture_ci8(int tile, const struct LoadedTexture *lt, bool importReplacement)
{
	(void)importReplacement;
	const uint32_t line = rdp.texture_tile[tile].line_size_bytes;
	const uint32_t width = line, height = lt->size_bytes / line;
	if (!s_fits(tile, width, height)) {
		return;
	}
	// Rows of the load's line are read; the rest of each image row is skipped.
	const uint32_t row = lt->line_size_bytes;
	const uint32_t skip = lt->full_image_line_size_bytes > row ? lt->full_image_line_size_bytes - row : 0;
	const uint8_t *src = lt->addr;
	// The palette expanded once, not per texel.
	uint32_t colours[256];
	s_expandPalette(colours, 0, 256);
	// Whole rows at a time; a partial last row ends with the texels.
	const uint32_t count = width * height;
	uint8_t *out = tex_upload_buffer;
	for (uint32_t done = 0; done < count;) {
		const uint32_t step = row ? row : count;
		const uint32_t n = step < count - done ? step : count - done;
		for (uint32_t j = 0; j < n; j++) {
			texelStore(out + (size_t)j * 4, colours[src[j]]);
		}
		out += (size_t)n * 4;
		src += n + skip;
		done += n;
	}
	gfx_rapi->upload_texture(tex_upload_buffer, width, height);
}

} // namespace

// [SECTION] cache

/*
 * The entries live in one fixed array (a slot's pointer stays valid while
 * its entry lives); an open-addressing index of twice as many positions,
 * probed linearly, maps keys to them, and an array of links beside them
 * keeps the least-recently-used order, a ring through one sentinel link past
 * the entries' own (so no link is ever "none"). A hit is one mixed hash, a probe
 * or two and six link stores, with no allocation and no division, and is
 * compiled into import_texture; the miss path is a call of its own.
 */
namespace {

/* The ring's sentinel: its next is the least recently used entry, its
 * previous the most recently used. */
constexpr uint16_t kRing = GFX_TEXTURE_CACHE_MAX;
constexpr uint32_t kIndexSize = GFX_TEXTURE_CACHE_MAX * 2;
static_assert((kIndexSize & (kIndexSize - 1)) == 0, "the index is masked, not divided");
static_assert(GFX_TEXTURE_CACHE_MAX < 0xFFFF, "entry numbers fit the links");

/* An entry's neighbours in the use order; apart from the entries, so a
 * link is reached by a plain index. */
struct TextureCacheLink {
	uint16_t prev, next;
};

struct TextureCache {
	TextureCacheValue entries[GFX_TEXTURE_CACHE_MAX];
	TextureCacheLink links[GFX_TEXTURE_CACHE_MAX + 1]; // the last is the ring's sentinel
	uint16_t index[kIndexSize]; // entry number + 1; 0 an empty position
	uint32_t count = 0;
	std::vector<uint16_t> free_entries;
	std::vector<uint32_t> free_texture_ids;

	TextureCache()
	{
		links[kRing].prev = links[kRing].next = kRing;
		for (uint32_t n = GFX_TEXTURE_CACHE_MAX; n-- > 0;) {
			free_entries.push_back((uint16_t)n); // entry 0 is taken first
		}
	}
	uint16_t oldest() const { return links[kRing].next; }
	uint16_t newest() const { return links[kRing].prev; }
};

TextureCache gfx_texture_cache;

uint32_t s_keyHash(const TextureCacheKey &key)
{
	// Shifts and exclusive-ors only: a hit's cost is this chain of
	// dependent steps. Texel addresses are at least 8-aligned and lie a
	// texture's size apart; the bits above the alignment spread them.
	const uint64_t a = (uint64_t)(uintptr_t)key.texture_addr;
	const uint64_t p0 = (uint64_t)(uintptr_t)key.palette_addrs[0], p1 = (uint64_t)(uintptr_t)key.palette_addrs[1];
	const uint64_t h = (a >> 3) ^ (a >> 14) ^ (p0 >> 3) ^ (p1 >> 7) ^ ((uint64_t)key.palette_index << 5) ^
		((uint64_t)key.fmt << 9) ^ ((uint64_t)key.siz << 12) ^ ((uint64_t)key.empty << 15);
	return (uint32_t)(h ^ (h >> 32));
}

inline void s_lruUnlink(TextureCache &cache, uint16_t n)
{
	const TextureCacheLink v = cache.links[n];
	cache.links[v.prev].next = v.next;
	cache.links[v.next].prev = v.prev;
}

/* Links n in as the most recently used entry. */
inline void s_lruAppend(TextureCache &cache, uint16_t n)
{
	TextureCacheLink &v = cache.links[n];
	TextureCacheLink &ring = cache.links[kRing];
	v.prev = ring.prev;
	v.next = kRing;
	cache.links[ring.prev].next = n;
	ring.prev = n;
}

/* Links n in as the most recently used entry, from wherever it was. */
inline void s_lruTouch(TextureCache &cache, uint16_t n)
{
	if (cache.newest() != n) {
		s_lruUnlink(cache, n);
		s_lruAppend(cache, n);
	}
}

/* The four small fields in one word, as their bytes lie in memory. */
inline uint32_t s_keyFlags(const TextureCacheKey &key)
{
	if constexpr (std::endian::native == std::endian::little) {
		return (uint32_t)key.fmt | (uint32_t)key.siz << 8 | (uint32_t)key.palette_index << 16
			| (uint32_t)key.empty << 24;
	} else {
		return (uint32_t)key.fmt << 24 | (uint32_t)key.siz << 16 | (uint32_t)key.palette_index << 8
			| (uint32_t)key.empty;
	}
}

/* As the key's operator==, without a branch per field. The probing key is
 * built in registers; a stored one's small fields are read as one word. */
inline bool s_sameKey(const TextureCacheKey &stored, const TextureCacheKey &key)
{
	static_assert(offsetof(TextureCacheKey, empty) == offsetof(TextureCacheKey, fmt) + 3, "the small fields are adjacent");
	uint32_t storedFlags;
	memcpy(&storedFlags, &stored.fmt, sizeof(storedFlags));
	return (((uintptr_t)stored.texture_addr ^ (uintptr_t)key.texture_addr)
			   | ((uintptr_t)stored.palette_addrs[0] ^ (uintptr_t)key.palette_addrs[0])
			   | ((uintptr_t)stored.palette_addrs[1] ^ (uintptr_t)key.palette_addrs[1]) | (storedFlags ^ s_keyFlags(key)))
		== 0;
}

/* The index position holding entry n. */
uint32_t s_indexPosition(const TextureCache &cache, uint16_t n)
{
	uint32_t pos = cache.entries[n].hash & (kIndexSize - 1);
	while (cache.index[pos] != (uint16_t)(n + 1)) {
		pos = (pos + 1) & (kIndexSize - 1);
	}
	return pos;
}

/* Empties an index position, moving later entries of the probe run back so every key stays reachable. */
void s_indexErase(TextureCache &cache, uint32_t hole)
{
	for (uint32_t j = (hole + 1) & (kIndexSize - 1); cache.index[j]; j = (j + 1) & (kIndexSize - 1)) {
		const uint32_t home = cache.entries[cache.index[j] - 1].hash & (kIndexSize - 1);
		// An entry whose home lies cyclically in (hole, j] is still reached from there.
		const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
		if (!stays) {
			cache.index[hole] = cache.index[j];
			hole = j;
		}
	}
	cache.index[hole] = 0;
}

/* Takes entry n out of the cache; its texture name is kept for reuse. */
void s_removeEntry(TextureCache &cache, uint16_t n)
{
	s_indexErase(cache, s_indexPosition(cache, n));
	s_lruUnlink(cache, n);
	cache.free_texture_ids.push_back(cache.entries[n].texture_id);
	cache.free_entries.push_back(n);
	cache.count--;
}

/* Forgets the slots bound to an entry about to leave the cache. */
void s_unbindEntry(const TextureCacheValue *value)
{
	for (int i = 0; i < 2; i++) {
		if (rendering_state.textures[i] == value) {
			rendering_state.textures[i] = nullptr;
			rdp.textures_changed[i] = true;
		}
	}
}

/* Every entry and link forgotten; the texture names are the caller's. */
void s_forgetEntries(TextureCache &cache)
{
	memset(cache.index, 0, sizeof(cache.index));
	cache.count = 0;
	cache.links[kRing].prev = cache.links[kRing].next = kRing;
	cache.free_entries.clear();
	for (uint32_t n = GFX_TEXTURE_CACHE_MAX; n-- > 0;) {
		cache.free_entries.push_back((uint16_t)n); // entry 0 is taken first
	}
}

} // namespace

namespace {

/* A hit binds its entry and makes it the most recently used. Inlined into
 * import_texture: a frame looks up every texture of every triangle state. */
inline __attribute__((always_inline)) bool s_cacheHit(int i, const TextureCacheKey &key, uint32_t hash)
{
	TextureCache &cache = gfx_texture_cache;
	for (uint32_t pos = hash & (kIndexSize - 1); cache.index[pos]; pos = (pos + 1) & (kIndexSize - 1)) {
		const uint16_t n = (uint16_t)(cache.index[pos] - 1);
		TextureCacheValue &value = cache.entries[n];
		if (s_sameKey(value.key, key)) {
			s_lruTouch(cache, n);
			rendering_state.textures[i] = &value;
			gfx_rapi->select_texture(i, value.texture_id, value.linear_filter);
			return true;
		}
	}
	return false;
}

/* A miss: a new entry (the least recently used one evicted from a full
 * cache), bound with default sampler state, its texels still to come. */
__attribute__((noinline)) void s_cacheInsert(int i, const TextureCacheKey &key, uint32_t hash)
{
	TextureCache &cache = gfx_texture_cache;
	if (cache.count >= GFX_TEXTURE_CACHE_MAX) {
		const uint16_t victim = cache.oldest();
		s_unbindEntry(&cache.entries[victim]);
		s_removeEntry(cache, victim);
	}
	// After any erase: it may have moved the run the new key belongs to.
	uint32_t pos = hash & (kIndexSize - 1);
	while (cache.index[pos]) {
		pos = (pos + 1) & (kIndexSize - 1);
	}

	uint32_t texture_id;
	if (!cache.free_texture_ids.empty()) {
		texture_id = cache.free_texture_ids.back();
		cache.free_texture_ids.pop_back();
	} else {
		texture_id = gfx_rapi->new_texture();
	}
	const uint16_t n = cache.free_entries.back();
	cache.free_entries.pop_back();
	TextureCacheValue &value = cache.entries[n];
	value.texture_id = texture_id;
	value.cms = 0;
	value.cmt = 0;
	value.linear_filter = false;
	value.key = key;
	value.hash = hash;
	cache.index[pos] = (uint16_t)(n + 1);
	cache.count++;
	s_lruAppend(cache, n);
	gfx_rapi->select_texture(i, texture_id, false);
	gfx_rapi->set_sampler_parameters(i, false, 0, 0);
	rendering_state.textures[i] = &value;
}

} // namespace

bool gfx_texture_cache_lookup(int i, const struct TextureCacheKey &key)
{
	const uint32_t hash = s_keyHash(key);
	if (s_cacheHit(i, key, hash)) {
		return true;
	}
	s_cacheInsert(i, key, hash);
	return false;
}

size_t gfx_texture_cache_size(void)
{
	return gfx_texture_cache.count;
}

void gfx_texture_cache_clear(void)
{
	gfx_tri_state_forget();
	gfx_flush();
	TextureCache &cache = gfx_texture_cache;
	for (uint16_t n = cache.oldest(); n != kRing; n = cache.links[n].next) {
		cache.free_texture_ids.push_back(cache.entries[n].texture_id);
	}
	s_forgetEntries(cache);
	rdp.textures_changed[0] = true;
	rdp.textures_changed[1] = true;
	rendering_state.textures[0] = nullptr;
	rendering_state.textures[1] = nullptr;
}

void gfx_texture_cache_reset(void)
{
	gfx_tri_state_forget();
	// No flush: the batch and the names belong to the back-end being left.
	s_forgetEntries(gfx_texture_cache);
	gfx_texture_cache.free_texture_ids.clear();
	rdp.textures_changed[0] = true;
	rdp.textures_changed[1] = true;
	rendering_state.textures[0] = nullptr;
	rendering_state.textures[1] = nullptr;
}

void gfx_texture_cache_delete(const uint8_t *orig_addr)
{
	gfx_tri_state_forget();
	gfx_flush();
	TextureCache &cache = gfx_texture_cache;
	for (int i = 0; i < 2; i++) {
		const TextureCacheValue *node = rendering_state.textures[i];
		if (node && node->key.texture_addr == orig_addr) {
			rdp.textures_changed[i] = true;
			rendering_state.textures[i] = nullptr;
		}
	}
	// Every format and palette made from these texels.
	for (uint16_t n = cache.oldest(); n != kRing;) {
		const uint16_t next = cache.links[n].next;
		if (cache.entries[n].key.texture_addr == orig_addr) {
			s_removeEntry(cache, n);
		}
		n = next;
	}
}

// [SECTION] import

static bool s_hasSize(int tile, const struct LoadedTexture *loaded)
{
	const struct TextureTile &tt = rdp.texture_tile[tile & 7];
	return loaded->size_bytes != 0 && loaded->line_size_bytes != 0 && tt.line_size_bytes != 0;
}

bool import_texture_has_valid_dimensions(int tile, const struct LoadedTexture *loaded)
{
	if (s_hasSize(tile, loaded)) {
		return true;
	}
	const struct TextureTile &tt = rdp.texture_tile[tile & 7];
	sysLogPrintf(LOG_WARNING,
		"RASTREL.TEXTURE: zero-sized texture import skipped tile=%d fmt=%u siz=%u loaded_size=%u loaded_line=%u "
		"tile_line=%u",
		tile, tt.fmt, tt.siz, loaded->size_bytes, loaded->line_size_bytes, tt.line_size_bytes);
	return false;
}

/* The cache key of what the tile samples. */
static inline TextureCacheKey s_textureKey(int tile, const struct LoadedTexture &lt, uint8_t fmt, uint8_t siz)
{
	struct TextureCacheKey key = {};
	key.texture_addr = lt.addr;
	if (fmt == 2) {
		key.palette_addrs[0] = rdp.palette_addrs[0];
		key.palette_addrs[1] = rdp.palette_addrs[1];
	}
	key.fmt = fmt;
	key.siz = siz;
	key.palette_index = rdp.texture_tile[tile].palette;
	// Configurations without a size load the texels of textures others draw
	// with a size: their stand-in must not be what those find.
	key.empty = !s_hasSize(tile, &lt);
	return key;
}

/* The miss path: a new cache entry, then the texels decoded and uploaded
 * into it. Its own call (building the key again), so a hit's path keeps
 * the key in registers and stays small. */
static __attribute__((noinline)) void s_importMiss(int i, int tile, bool importReplacement, uint32_t hash,
	struct LoadedTexture &lt, uint8_t fmt, uint8_t siz)
{
	s_cacheInsert(i, s_textureKey(tile, lt, fmt, siz), hash);
	// 5.
	if (!import_texture_has_valid_dimensions(tile, &lt)) {
		s_uploadTransparent();
	} else if (!lt.addr) {
		sysLogPrintf(LOG_WARNING, "RASTREL.TEXTURE: texture import without texels skipped tile=%d fmt=%u siz=%u",
			tile, fmt, siz);
		s_uploadTransparent();
	} else {
		// 6.
		switch (fmt) {
		case 0:
			if (siz == 2) {
				import_texture_rgba16(tile, &lt, importReplacement);
			} else if (siz == 3) {
				import_texture_rgba32(tile, &lt, importReplacement);
			} else {
				s_badTexture("Bad size for RGBA texture in tile %d: %02x", tile, siz);
			}
			break;
		case 2:
			if (siz == 0) {
				import_texture_ci4(tile, &lt, importReplacement);
			} else if (siz == 1) {
				import_texture_ci8(tile, &lt, importReplacement);
			} else {
				s_badTexture("Bad size for CI texture in tile %d: %02x", tile, siz);
			}
			break;
		case 3:
			if (siz == 0) {
				import_texture_ia4(tile, &lt, importReplacement);
			} else if (siz == 1) {
				import_texture_ia8(tile, &lt, importReplacement);
			} else if (siz == 2) {
				import_texture_ia16(tile, &lt, importReplacement);
			} else {
				s_badTexture("Bad size for IA texture in tile %d: %02x", tile, siz);
			}
			break;
		case 4:
			if (siz == 0) {
				import_texture_i4(tile, &lt, importReplacement);
			} else if (siz == 1) {
				import_texture_i8(tile, &lt, importReplacement);
			} else {
				s_badTexture("Bad size for I texture in tile %d: %02x", tile, siz);
			}
			break;
		default:
			s_badTexture("Bad texture format in tile %d: %02x %02x", tile, fmt, siz);
		}
	}
}

void import_texture(int i, int tile, bool importReplacement)
{
	i &= 1;
	tile &= 7;
	struct TextureTile &tt = rdp.texture_tile[tile];
	struct LoadedTexture &lt = rdp.loaded_texture[tt.tmem % 512];
	const bool had_texels = lt.addr != nullptr;

	// 1. The preview's override skin replaces the first texture of a
	// framebuffer pass (unless a capture wants to see the real ones).
	if (fbActive && !gfx_skin_capture_requested()) {
		const uint32_t override_id = gfx_skin_override_take();
		if (override_id != 0) {
			gfx_rapi->select_texture(i, override_id, false);
			gfx_rapi->set_sampler_parameters(i, false, 2, 2);
			rendering_state.textures[i] = nullptr;
			rdp.textures_changed[i] = false;
			return;
		}
	}

	// 2.
	uint8_t fmt = tt.fmt, siz = tt.siz;
	gfx_normalize_legacy_texture_tuple(&fmt, &siz);

	// 3. Detail and level-of-detail tiles (and tiles never loaded) read the
	// texture image directly.
	if ((rdp.tex_lod && (uint32_t)tile >= rdp.first_tile_index + (rdp.tex_detail ? 1u : 0u)) || !lt.addr) {
		lt.addr = rdp.texture_to_load.addr;
		lt.line_size_bytes = tt.line_size_bytes;
		lt.full_image_line_size_bytes = tt.line_size_bytes;
		lt.size_bytes = tt.line_size_bytes * tt.height * (siz == 3 ? 2u : 1u);
		lt.full_size_bytes = lt.size_bytes;
		lt.orig_size_bytes = lt.size_bytes;
	}

	// 4.
	const TextureCacheKey key = s_textureKey(tile, lt, fmt, siz);
	const uint32_t hash = s_keyHash(key);
	if (!s_cacheHit(i, key, hash)) {
		s_importMiss(i, tile, importReplacement, hash, lt, fmt, siz);
	}

	// The capture's candidate is offered once its texels are in place.
	if (fbActive && had_texels && gfx_skin_capture_requested() && rendering_state.textures[i]) {
		skinCaptureObserveCandidate(rendering_state.textures[i]->texture_id, tt.width, tt.height, fmt, siz, tile);
	}
}
