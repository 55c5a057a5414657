/*
 * This folder holds the stage world: background, rooms and portals, lighting, fog, textures, sky, stars, weather and world effects.
 *
 * The game's texture format and its two decoders.
 *
 * A blob is one header byte (bit 7: levels stored explicitly, bit 6: the
 * zlib method for paletted textures, bits 0..5: LOD count, above 5 taken as
 * 5) and a most-significant-bit-first bit stream. The non-zlib stream holds
 * one image per stored level, each with its format, size and one of ten
 * methods (raw texels, Huffman or run-length coded channel planes, a lookup
 * table of colours with indices read directly, Huffman or run-length coded,
 * and predicted planes). The zlib stream holds a palette and index images,
 * each in the studio's compression format.
 *
 * Output keeps the console's texture memory layout: each level is a block
 * of padded rows (a multiple of 8 bytes), levels follow each other, and a
 * paletted texture ends with its palette. Padding bytes are written as 0.
 * 32-bit texels are machine-order words with red on top; 16-bit texels are
 * stored high byte first (an IA 88 texel is intensity, then alpha).
 *
 * Blobs are outside data (legacy mod files reach this code), so each decoder
 * takes the blob length and the destination capacity. A read past the blob,
 * a size past the fixed working buffers, an index outside its table, a
 * run-length copy from before the output, methods 10..15, a Huffman table
 * with fewer than two symbols or a zlib block that does not inflate within
 * its 2048 bytes refuses the texture: the decoder returns 0.
 *
 * The bit reader and working buffers are per thread, so the texture export
 * decodes on every boot worker at once. The LOD size cache is process-wide
 * and belongs to the main thread's texture loads: a thread that bypasses it
 * (texDecompBypassCache, the export) neither reads nor fills it, which
 * changes no level-0 texel.
 *
 * Index: [SECTION] tables, bit reader, huffman, run-length, texels,
 * derived levels, non-zlib, zlib, helpers.
 */
#include <string.h>

#include "game/tex.h"
#include "lib/vzip.h"

// [SECTION] tables

const s32 g_TexFormatLutModes[TEX_NUM_FORMATS] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x8000, 0x8000, 0xC000, 0xC000};
const s32 g_TexFormatDepths[TEX_NUM_FORMATS] = {3, 2, 3, 2, 2, 1, 0, 1, 0, 1, 0, 1, 0};
const s32 g_TexFormatGbiMappings[TEX_NUM_FORMATS] = {0, 0, 0, 0, 3, 3, 3, 4, 4, 2, 2, 2, 2};
const s32 g_TexFormatBitsPerPixel[TEX_NUM_FORMATS] = {32, 16, 24, 15, 16, 8, 4, 8, 4, 16, 16, 16, 16};
const s32 g_TexFormatChannelSizes[TEX_NUM_FORMATS] = {256, 32, 256, 32, 256, 16, 8, 256, 16, 256, 16, 256, 16};
const s32 g_TexFormatHas1BitAlpha[TEX_NUM_FORMATS] = {0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
const s32 g_TexFormatNumChannels[TEX_NUM_FORMATS] = {4, 3, 3, 3, 2, 2, 1, 1, 1, 1, 1, 1, 1};

texcacheitem g_TexCacheItems[TEX_CACHE_ITEMS];
s32 g_TexCacheCount;

#define TEX_MAX_TEXELS 8192
#define TEX_CHANNEL_BUF_LEN 8192
#define TEX_LOOKUP_LEN 4096
#define TEX_INDEX_BUF_LEN 2048
#define TEX_HUFF_SLOTS 2048
#define TEX_ZLIB_LEVEL_BUDGET 2048
#define TEX_UNAVAILABLE 9999
#define TEX_LEAF 10000

static thread_local u8 s_ChannelBuf[TEX_CHANNEL_BUF_LEN + 2];
static thread_local union {
	u16 u16s[TEX_LOOKUP_LEN / 2];
	u32 u32s[TEX_LOOKUP_LEN / 4];
} s_Lookup;
static thread_local u8 s_IndexBuf[TEX_INDEX_BUF_LEN];
static thread_local u16 s_Palette[256];
static thread_local s32 s_HuffFreq[TEX_HUFF_SLOTS];
static thread_local s16 s_HuffLeft[TEX_HUFF_SLOTS];
static thread_local s16 s_HuffRight[TEX_HUFF_SLOTS];
static thread_local bool s_BypassCache;

// [SECTION] bit reader

thread_local const u8 *g_TexBitstring;
thread_local u32 g_TexAccumValue;
thread_local s32 g_TexAccumNumBits;
static thread_local const u8 *s_BitEnd;
static thread_local bool s_BitOverrun;

void texSetBitstring(const u8 *bitstring, u32 len)
{
	g_TexBitstring = bitstring;
	s_BitEnd = bitstring + len;
	g_TexAccumValue = 0;
	g_TexAccumNumBits = 0;
}

u32 texReadBits(s32 count)
{
	if (count <= 0) {
		return 0;
	}
	while (g_TexAccumNumBits < count) {
		u32 byte = 0;
		if (g_TexBitstring < s_BitEnd) {
			byte = *g_TexBitstring++;
		} else {
			s_BitOverrun = true; // zeros past the blob; the caller fails the texture
		}
		g_TexAccumValue = g_TexAccumValue << 8 | byte;
		g_TexAccumNumBits += 8;
	}
	g_TexAccumNumBits -= count;
	return (g_TexAccumValue >> g_TexAccumNumBits) & ((1u << count) - 1);
}

s32 texGetBitSize(s32 value)
{
	if (value <= 1) {
		return 0;
	}
	return 32 - __builtin_clz((u32)(value - 1));
}

/* Drops a partly read byte, or skips one whole byte when none is held. */
static void s_realign(void)
{
	if (g_TexAccumNumBits == 0) {
		if (g_TexBitstring < s_BitEnd) {
			g_TexBitstring++;
		}
	}
	g_TexAccumNumBits = 0;
	g_TexAccumValue = 0;
}

// [SECTION] huffman

/* Decoded symbols and run-length elements: bytes, or u16 when wide. */
static inline void s_putElement(u8 *dst, bool wide, s32 at, u32 v)
{
	if (wide) {
		u16 h = (u16)v;
		memcpy(dst + at * 2, &h, 2);
	} else {
		dst[at] = (u8)v;
	}
}

static inline u32 s_getElement(const u8 *dst, bool wide, s32 at)
{
	if (wide) {
		u16 h;
		memcpy(&h, dst + at * 2, 2);
		return h;
	}
	return dst[at];
}

/* Builds the table of chansize 8-bit frequencies; returns the root or -1. */
static s32 s_huffBuild(s32 chansize)
{
	if (chansize < 2 || chansize > TEX_HUFF_SLOTS) {
		return -1;
	}
	for (s32 i = 0; i < TEX_HUFF_SLOTS; i++) {
		s_HuffFreq[i] = i < chansize ? (s32)texReadBits(8) : TEX_UNAVAILABLE;
		s_HuffLeft[i] = -1;
		s_HuffRight[i] = -1;
	}
	s32 root = -1;
	for (;;) {
		s32 a = TEX_UNAVAILABLE, b = TEX_UNAVAILABLE;
		s32 fa = TEX_UNAVAILABLE, fb = TEX_UNAVAILABLE;
		for (s32 i = 0; i < chansize; i++) {
			s32 f = s_HuffFreq[i];
			if (f < fa) {
				if (fb >= fa) {
					b = i, fb = f;
				} else {
					a = i, fa = f;
				}
			} else if (f < fb) {
				b = i, fb = f;
			}
		}
		if (a == TEX_UNAVAILABLE || b == TEX_UNAVAILABLE) {
			return root;
		}
		s32 sum = (fa + fb) & 0xffff;
		if (sum == 0) {
			sum = 1;
		}
		s_HuffFreq[a] = TEX_UNAVAILABLE;
		s_HuffFreq[b] = TEX_UNAVAILABLE;
		bool afree = s_HuffLeft[a] == -1 && s_HuffRight[a] == -1;
		bool bfree = s_HuffLeft[b] == -1 && s_HuffRight[b] == -1;
		if (afree) {
			s_HuffLeft[a] = (s16)(TEX_LEAF + a);
			s_HuffRight[a] = (s16)(bfree ? TEX_LEAF + b : b);
			s_HuffFreq[a] = sum;
			root = a;
		} else if (bfree) {
			s_HuffLeft[b] = (s16)(TEX_LEAF + b);
			s_HuffRight[b] = (s16)a;
			s_HuffFreq[b] = sum;
			root = b;
		} else {
			s32 slot = -1;
			for (s32 i = 0; i < TEX_HUFF_SLOTS; i++) {
				if (s_HuffLeft[i] == -1 && s_HuffRight[i] == -1 && s_HuffFreq[i] >= TEX_UNAVAILABLE) {
					slot = i;
					break;
				}
			}
			if (slot < 0) {
				return -1;
			}
			s_HuffLeft[slot] = (s16)a;
			s_HuffRight[slot] = (s16)b;
			s_HuffFreq[slot] = sum;
			root = slot;
		}
	}
}

/*
 * Decodes numiterations symbols into dst (bytes up to 256 symbols, else u16).
 *
 * Longer runs go through an 8-bit table of the tree (the leaf or the node
 * reached by each 8-bit prefix) and a 64-bit window of the stream; the
 * window's whole unread bytes are handed back to the bit reader afterwards,
 * so it ends exactly where reading bit by bit would have.
 */
static bool s_texInflateHuffman(u8 *dst, s32 numiterations, s32 chansize)
{
	s32 root = s_huffBuild(chansize);
	if (root < 0) {
		return false;
	}
	bool wide = chansize > 256;
	auto store = [&](s32 i, s32 sym) { s_putElement(dst, wide, i, (u32)sym); };
	if (numiterations < 256) {
		for (s32 i = 0; i < numiterations; i++) {
			s32 node = root;
			for (s32 depth = 0;; depth++) {
				s32 child = texReadBits(1) ? s_HuffRight[node] : s_HuffLeft[node];
				if (child >= TEX_LEAF) {
					store(i, child - TEX_LEAF);
					break;
				}
				if (child < 0 || depth >= TEX_HUFF_SLOTS || s_BitOverrun) {
					return false;
				}
				node = child;
			}
			if (s_BitOverrun) {
				return false;
			}
		}
		return true;
	}

	// Each 8-bit prefix: a leaf within len bits, or the node after 8 bits.
	struct {
		s16 value;
		u8 len;
		u8 leaf;
	} table[256];
	for (s32 prefix = 0; prefix < 256; prefix++) {
		s32 node = root, len = 0;
		table[prefix].leaf = 0;
		while (len < 8) {
			s32 child = (prefix >> (7 - len)) & 1 ? s_HuffRight[node] : s_HuffLeft[node];
			len++;
			if (child >= TEX_LEAF) {
				table[prefix] = {(s16)(child - TEX_LEAF), (u8)len, 1};
				break;
			}
			if (child < 0) {
				return false;
			}
			node = child;
		}
		if (!table[prefix].leaf) {
			table[prefix] = {(s16)node, 8, 0};
		}
	}

	const u8 *p = g_TexBitstring;
	u64 window = g_TexAccumValue & ((1u << g_TexAccumNumBits) - 1);
	s32 wbits = g_TexAccumNumBits;
	u32 loaded = 0; // bytes taken into the window, zeros past the end included
	auto refill = [&]() {
		while (wbits <= 56) {
			window = window << 8 | (p + loaded < s_BitEnd ? p[loaded] : 0);
			loaded++;
			wbits += 8;
		}
	};
	for (s32 i = 0; i < numiterations; i++) {
		refill();
		const auto &e = table[(window >> (wbits - 8)) & 0xff];
		wbits -= e.len;
		if (e.leaf) {
			store(i, e.value);
			continue;
		}
		s32 node = e.value;
		for (s32 depth = 8;; depth++) {
			if (wbits == 0) {
				refill();
			}
			wbits--;
			s32 child = (window >> wbits) & 1 ? s_HuffRight[node] : s_HuffLeft[node];
			if (child >= TEX_LEAF) {
				store(i, child - TEX_LEAF);
				break;
			}
			if (child < 0 || depth >= TEX_HUFF_SLOTS) {
				return false;
			}
			node = child;
		}
		if (loaded > (u32)(s_BitEnd - p) + 8) {
			break; // far past the end: refused below
		}
	}
	// Hand back the whole unread bytes; a position past the blob is an overrun.
	u32 giveback = (u32)wbits / 8;
	u32 used = loaded - giveback;
	if (used > (u32)(s_BitEnd - p)) {
		s_BitOverrun = true;
		return false;
	}
	g_TexBitstring = p + used;
	g_TexAccumNumBits = wbits % 8;
	g_TexAccumValue = (u32)(window >> (giveback * 8));
	return true;
}

// [SECTION] run-length

/* Decodes blockstotal elements into dst (dstlen bytes); false when refused. */
static bool s_texInflateRle(u8 *dst, s32 blockstotal, s32 dstlen, bool *wideout)
{
	s32 dw = texReadBits(3);
	s32 lw = texReadBits(3);
	s32 ew = texReadBits(4);
	bool wide = ew > 8;
	*wideout = wide;
	if (blockstotal * (wide ? 2 : 1) > dstlen) {
		return false;
	}
	s32 cost = dw + lw + ew + 1;
	s32 minrun = (cost + ew) / (ew + 1);
	auto put = [&](s32 at, u32 v) { s_putElement(dst, wide, at, v); };
	auto get = [&](s32 at) -> u32 { return s_getElement(dst, wide, at); };
	s32 pos = 0;
	while (pos < blockstotal) {
		if (texReadBits(1) == 0) {
			put(pos++, texReadBits(ew));
		} else {
			s32 d = texReadBits(dw);
			s32 l = texReadBits(lw) + minrun;
			s32 from = pos - d - 1;
			if (from < 0) {
				return false;
			}
			for (s32 k = 0; k < l && pos < blockstotal; k++) {
				put(pos++, get(from + k));
			}
			if (pos < blockstotal) {
				put(pos++, texReadBits(ew));
			}
		}
		if (s_BitOverrun) {
			return false;
		}
	}
	return true;
}

// [SECTION] texels

static s32 s_stride(s32 format, s32 width)
{
	switch (format) {
	case 0:
	case 2:
		return ((width + 3) & ~3) * 4;
	case 1:
	case 3:
	case 4:
		return ((width + 3) & ~3) * 2;
	case 5:
	case 7:
	case 9:
	case 11:
		return (width + 7) & ~7;
	default:
		return ((width + 15) & ~15) / 2;
	}
}

static inline void s_put16(u8 *p, u32 v)
{
	p[0] = (u8)(v >> 8);
	p[1] = (u8)v;
}

static inline void s_put32(u8 *p, u32 v)
{
	memcpy(p, &v, 4);
}

static inline u32 s_get16(const u8 *p)
{
	return (u32)p[0] << 8 | p[1];
}

static inline u32 s_get32(const u8 *p)
{
	u32 v;
	memcpy(&v, p, 4);
	return v;
}

/* Stores one texel value at column x of a row, by format. */
static inline void s_putTexel(u8 *row, s32 format, s32 x, u32 v)
{
	switch (format) {
	case 0:
	case 2:
		s_put32(row + x * 4, v);
		break;
	case 1:
	case 3:
	case 4:
		s_put16(row + x * 2, v);
		break;
	case 5:
	case 7:
		row[x] = (u8)v;
		break;
	default:
		if (x & 1) {
			row[x >> 1] = (u8)((row[x >> 1] & 0xf0) | (v & 0xf));
		} else {
			row[x >> 1] = (u8)((row[x >> 1] & 0x0f) | (v & 0xf) << 4);
		}
		break;
	}
}

static s32 s_texReadUncompressed(u8 *dst, s32 width, s32 height, s32 format)
{
	if (format > 8) {
		return 0;
	}
	s32 stride = s_stride(format, width);
	for (s32 y = 0; y < height; y++) {
		u8 *row = dst + y * stride;
		for (s32 x = 0; x < width; x++) {
			u32 v;
			switch (format) {
			case 0:
				v = texReadBits(16) << 16;
				v |= texReadBits(16);
				break;
			case 2:
				v = texReadBits(24) << 8 | 0xff;
				break;
			case 1:
			case 4:
				v = texReadBits(16);
				break;
			case 3:
				v = texReadBits(15) * 2 + 1;
				break;
			case 5:
			case 7:
				v = texReadBits(8);
				break;
			default: // one byte per pair of texels
				row[x >> 1] = (u8)texReadBits(8);
				x++;
				continue;
			}
			s_putTexel(row, format, x, v);
		}
	}
	return stride * height;
}

/* Packs channel planes (and the alpha plane at 3n) into texels. */
static s32 s_texChannelsToPixels(const u8 *src, s32 width, s32 height, u8 *dst, s32 format)
{
	if (format > 8) {
		return 0;
	}
	s32 n = width * height;
	const u8 *p0 = src, *p1 = src + n, *p2 = src + 2 * n, *p3 = src + 3 * n, *a = src + 3 * n;
	s32 stride = s_stride(format, width);
	s32 i = 0;
	for (s32 y = 0; y < height; y++) {
		u8 *row = dst + y * stride;
		for (s32 x = 0; x < width; x++, i++) {
			u32 v;
			switch (format) {
			case 0: v = (u32)p0[i] << 24 | (u32)p1[i] << 16 | (u32)p2[i] << 8 | p3[i]; break;
			case 1: v = (u32)p0[i] << 11 | (u32)p1[i] << 6 | (u32)p2[i] << 1 | a[i]; break;
			case 2: v = (u32)p0[i] << 24 | (u32)p1[i] << 16 | (u32)p2[i] << 8 | 0xff; break;
			case 3: v = (u32)p0[i] << 11 | (u32)p1[i] << 6 | (u32)p2[i] << 1 | 1; break;
			case 4: v = (u32)p0[i] << 8 | p1[i]; break;
			case 5: v = (u32)p0[i] << 4 | p1[i]; break;
			case 6: v = (u32)p0[i] << 1 | a[i]; break;
			default: v = p0[i]; break;
			}
			s_putTexel(row, format, x, v);
		}
		if ((format == 6 || format == 8) && (width & 1)) {
			// The last byte's low nibble takes the next value, which the next row also starts with.
			u32 v = format == 6 ? ((u32)p0[i] << 1 | a[i]) : p0[i];
			s_putTexel(row, format, width, v);
		}
	}
	return stride * height;
}

static inline u32 s_lookupTexel(u32 e, s32 format)
{
	switch (format) {
	case 2: return e << 8 | 0xff;
	case 3: return e * 2 + 1;
	default: return e;
	}
}

/* Lookup values to texels; indices from the stream (src null) or a buffer. */
static s32 s_texInflateLookup(const u8 *src, s32 width, s32 height, u8 *dst, s32 numcolours, s32 format,
	bool *bad)
{
	if (format > 8) {
		return 0;
	}
	bool wide32 = g_TexFormatBitsPerPixel[format] > 16;
	s32 bits = texGetBitSize(numcolours);
	bool idx16 = numcolours > 256;
	s32 stride = s_stride(format, width);
	s32 i = 0;
	s32 n = width * height;
	auto next = [&](bool consume) -> s32 {
		s32 idx;
		if (!src) {
			idx = (s32)texReadBits(bits);
		} else if (i >= n) {
			idx = 0; // past the last index of the image
		} else if (idx16) {
			idx = (s32)s_getElement(src, true, i);
		} else {
			idx = src[i];
		}
		if (consume) {
			i++;
		}
		if (idx >= numcolours) {
			*bad = true;
			return 0;
		}
		return idx;
	};
	for (s32 y = 0; y < height; y++) {
		u8 *row = dst + y * stride;
		for (s32 x = 0; x < width; x++) {
			s32 idx = next(true);
			u32 e = wide32 ? s_Lookup.u32s[idx] : s_Lookup.u16s[idx];
			s_putTexel(row, format, x, s_lookupTexel(e, format));
		}
		if ((format == 6 || format == 8) && (width & 1) && src) {
			s32 idx = next(false);
			u32 e = wide32 ? s_Lookup.u32s[idx] : s_Lookup.u16s[idx];
			s_putTexel(row, format, width, e);
		}
		if (*bad || s_BitOverrun) {
			return 0;
		}
	}
	return stride * height;
}

/* Reads the lookup table; returns the entry count or -1 when refused. */
static s32 s_texBuildLookup(s32 bitsperpixel)
{
	s32 count = texReadBits(11);
	if (bitsperpixel <= 16) {
		for (s32 i = 0; i < count; i++) {
			s_Lookup.u16s[i] = (u16)texReadBits(bitsperpixel);
		}
	} else {
		if (count > TEX_LOOKUP_LEN / 4) {
			return -1;
		}
		for (s32 i = 0; i < count; i++) {
			if (bitsperpixel <= 24) {
				s_Lookup.u32s[i] = texReadBits(bitsperpixel);
			} else {
				u32 first = texReadBits(24);
				s_Lookup.u32s[i] = first << 8 | texReadBits(bitsperpixel - 24);
			}
		}
	}
	return s_BitOverrun ? -1 : count;
}

static void s_texBlur(u8 *pixels, s32 width, s32 height, s32 mode, s32 chansize)
{
	if (mode == 7) {
		return;
	}
	for (s32 y = 0; y < height; y++) {
		for (s32 x = 0; x < width; x++) {
			s32 l = x > 0 ? pixels[y * width + x - 1] : 0;
			s32 u = y > 0 ? pixels[(y - 1) * width + x] : 0;
			s32 ul = x > 0 && y > 0 ? pixels[(y - 1) * width + x - 1] : 0;
			s32 c = pixels[y * width + x] + 2 * chansize;
			s32 v;
			switch (mode) {
			case 0: v = c + l; break;
			case 1: v = c + u; break;
			case 2: v = c + ul; break;
			case 3: v = c + l + u - ul; break;
			case 4: v = c + l + (u - ul) / 2; break;
			case 5: v = c + u + (l - ul) / 2; break;
			default: v = c + ((l + u) >> 1); break;
			}
			pixels[y * width + x] = (u8)(v % chansize);
		}
	}
}

static void s_texReadAlphaBits(u8 *dst, s32 count)
{
	for (s32 i = 0; i < count; i++) {
		dst[i] = (u8)texReadBits(1);
	}
}

// [SECTION] derived levels

static s32 s_texShrinkNonPaletted(const u8 *src, u8 *dst, s32 srcwidth, s32 srcheight, s32 format)
{
	s32 w = (srcwidth + 1) / 2, h = (srcheight + 1) / 2;
	s32 sstride = s_stride(format, srcwidth), dstride = s_stride(format, w);
	memset(dst, 0, (size_t)dstride * h);
	for (s32 y = 0; y < h; y++) {
		const u8 *r0 = src + (2 * y) * sstride;
		const u8 *r1 = src + (2 * y + 1 < srcheight ? 2 * y + 1 : srcheight - 1) * sstride;
		u8 *out = dst + y * dstride;
		for (s32 x = 0; x < w; x++) {
			s32 c0 = 2 * x, c1 = 2 * x + 1 < srcwidth ? 2 * x + 1 : srcwidth - 1;
			u32 v;
			switch (format) {
			case 0:
			case 2: {
				u32 t[4] = {s_get32(r0 + c0 * 4), s_get32(r0 + c1 * 4), s_get32(r1 + c0 * 4), s_get32(r1 + c1 * 4)};
				u32 s[4] = {0, 0, 0, 0};
				for (u32 k : t) {
					for (s32 ch = 0; ch < 4; ch++) {
						s[ch] += (k >> (24 - ch * 8)) & 0xff;
					}
				}
				v = (s[0] >> 2) << 24 | (s[1] >> 2) << 16 | (s[2] >> 2) << 8 | ((s[3] + 1) >> 2);
				break;
			}
			case 1:
			case 3: {
				u32 t[4] = {s_get16(r0 + c0 * 2), s_get16(r0 + c1 * 2), s_get16(r1 + c0 * 2), s_get16(r1 + c1 * 2)};
				u32 r = 0, g = 0, b = 0, a = 0;
				for (u32 k : t) {
					r += k >> 11 & 31, g += k >> 6 & 31, b += k >> 1 & 31, a += k & 1;
				}
				v = (r >> 2) << 11 | (g >> 2) << 6 | (b >> 2) << 1 | ((a + 2) >> 2);
				break;
			}
			case 4: {
				u32 s = r0[c0 * 2] + r0[c1 * 2] + r1[c0 * 2] + r1[c1 * 2];
				u32 i = (s + 2) >> 2;
				v = i << 8 | (i >> 2);
				break;
			}
			case 5: {
				u32 t[4] = {r0[c0], r0[c1], r1[c0], r1[c1]};
				u32 i = 0, a = 0;
				for (u32 k : t) {
					i += k >> 4, a += k & 15;
				}
				v = ((i + 2) >> 2) << 4 | ((a + 2) >> 2);
				break;
			}
			case 7:
				v = (r0[c0] + r0[c1] + r1[c0] + r1[c1] + 2u) >> 2;
				break;
			case 6: {
				u32 t[4] = {(u32)r0[x] >> 4, (u32)r0[x] & 15, (u32)r1[x] >> 4, (u32)r1[x] & 15};
				u32 i = 0, a = 0;
				for (u32 k : t) {
					i += k >> 1, a += k & 1;
				}
				v = (i >> 2) << 1 | ((a + 1) >> 2);
				break;
			}
			default: // 8
				v = ((u32)(r0[x] >> 4) + (r0[x] & 15) + (r1[x] >> 4) + (r1[x] & 15)) >> 2;
				break;
			}
			s_putTexel(out, format, x, v);
		}
	}
	return dstride * h;
}

static inline u32 s_expand5(u32 c)
{
	return c << 3 | c >> 2;
}

static s32 s_texShrinkPaletted(const u8 *src, u8 *dst, s32 srcwidth, s32 srcheight, s32 format,
	const u16 *palette, s32 numcolours)
{
	bool nibbles = format == 10 || format == 12;
	bool rgba = format == 9 || format == 10;
	s32 w = (srcwidth + 1) / 2, h = (srcheight + 1) / 2;
	s32 sstride = s_stride(format, srcwidth), dstride = s_stride(format, w);
	u8 pal8[256][4];
	if (rgba) {
		for (s32 i = 0; i < numcolours; i++) {
			u32 e = palette[i];
			pal8[i][0] = (u8)s_expand5(e >> 11 & 31);
			pal8[i][1] = (u8)s_expand5(e >> 6 & 31);
			pal8[i][2] = (u8)s_expand5(e >> 1 & 31);
			pal8[i][3] = (e & 1) ? 255 : 0;
		}
	}
	auto index = [&](const u8 *row, s32 col) -> u32 {
		if (!nibbles) {
			return row[col < srcwidth ? col : srcwidth - 1];
		}
		if ((col & 1) && col < srcwidth) {
			return row[col >> 1] & 15;
		}
		return row[col >> 1] >> 4; // even column, or an odd one beyond the width
	};
	memset(dst, 0, (size_t)dstride * h);
	for (s32 y = 0; y < h; y++) {
		const u8 *r0 = src + (2 * y) * sstride;
		const u8 *r1 = src + (2 * y + 1 < srcheight ? 2 * y + 1 : srcheight - 1) * sstride;
		u8 *out = dst + y * dstride;
		for (s32 x = 0; x < w; x++) {
			u32 ids[4] = {index(r0, 2 * x), index(r0, 2 * x + 1), index(r1, 2 * x), index(r1, 2 * x + 1)};
			u32 best = 0;
			s64 bestdist = 99999999;
			if (rgba) {
				u32 rs = 0, rt = 0, bs = 0, bt = 0, g = 0, a = 0;
				for (u32 id : ids) {
					u32 e = id < (u32)numcolours ? palette[id] : 0;
					u32 r5 = e >> 11 & 31, g5 = e >> 6 & 31, b5 = e >> 1 & 31;
					rs += r5, rt += r5 >> 2, bs += b5, bt += b5 >> 2, g += s_expand5(g5), a += e & 1;
				}
				s32 r = (s32)(2 * rs + (((rt + 2) >> 2) & 7));
				s32 b = (s32)(2 * bs + (((bt + 2) >> 2) & 7));
				s32 gg = (s32)((g + 2) >> 2);
				s32 aa = (s32)((a * 255 + 2) >> 2);
				for (s32 i = 0; i < numcolours; i++) {
					s64 dr = r - pal8[i][0], dg = gg - pal8[i][1], db = b - pal8[i][2], da = aa - pal8[i][3];
					s64 dist = dr * dr + dg * dg + db * db + da * da;
					if (dist < bestdist) {
						bestdist = dist, best = (u32)i;
					}
				}
			} else {
				u32 is = 0, as = 0;
				for (u32 id : ids) {
					u32 e = id < (u32)numcolours ? palette[id] : 0;
					is += e >> 8, as += e & 0xff;
				}
				s32 in = (s32)(is >> 2), al = (s32)((as + 1) >> 2);
				for (s32 i = 0; i < numcolours; i++) {
					s64 di = in - (s32)(palette[i] >> 8), da = al - (s32)(palette[i] & 0xff);
					s64 dist = di * di + da * da;
					if (dist < bestdist) {
						bestdist = dist, best = (u32)i;
					}
				}
			}
			if (nibbles) {
				s_putTexel(out, 10, x, best);
			} else {
				out[x] = (u8)best;
			}
		}
	}
	return dstride * h;
}

// [SECTION] non-zlib

static s32 s_cacheFind(s32 texturenum)
{
	for (s32 i = 0; i < g_TexCacheCount; i++) {
		if (g_TexCacheItems[i].texturenum == texturenum) {
			return i;
		}
	}
	return -1;
}

static void s_cacheCommit(s32 texturenum)
{
	g_TexCacheItems[g_TexCacheCount].texturenum = (s16)texturenum;
	g_TexCacheCount++;
	if (g_TexCacheCount >= TEX_CACHE_ITEMS) {
		g_TexCacheCount = 0;
	}
}

/* Sizes of stored image i >= 1, in the cache slot the texture will take. */
static void s_cacheLevelSize(s32 i, s32 width, s32 height)
{
	g_TexCacheItems[g_TexCacheCount].widths[i - 1] = (u8)width;
	g_TexCacheItems[g_TexCacheCount].heights[i - 1] = (u8)height;
}

/* Points the reader at a stream and fills the record's level fields; returns
 * the number of stored images and whether the texture goes into the cache. */
static s32 s_beginStream(const u8 *src, u32 srclen, tex *t, s32 hasloddata, s32 *numlods, bool *caching)
{
	texSetBitstring(src, srclen);
	s_BitOverrun = false;
	if (*numlods > 5) {
		*numlods = 5;
	}
	t->numlods = (u16)*numlods;
	t->hasloddata = (u16)(hasloddata != 0);
	*caching = hasloddata && !s_BypassCache && s_cacheFind(t->texturenum) < 0;
	return (hasloddata && *numlods != 0) ? *numlods : 1;
}

static void s_setRecordFormat(tex *t, s32 format)
{
	t->gbiformat = (u16)g_TexFormatGbiMappings[format];
	t->depth = (u16)g_TexFormatDepths[format];
	t->lutmodeindex = (u16)(g_TexFormatLutModes[format] >> 14);
}

/* Decodes one image by method at dst; returns bytes or -1 when refused. */
static s32 s_decodeImage(u8 *dst, s32 width, s32 height, s32 format, s32 method)
{
	s32 n = width * height;
	s32 channels = g_TexFormatNumChannels[format];
	s32 chansize = g_TexFormatChannelSizes[format];
	bool alpha = g_TexFormatHas1BitAlpha[format] != 0;
	// Planes at k*n, the alpha plane at 3n.
	s32 planebytes = alpha ? 4 * n : channels * n;
	bool bad = false;

	switch (method) {
	case 0:
	case 1:
		return s_texReadUncompressed(dst, width, height, format);
	case 2:
	case 3:
	case 4:
	case 8:
	case 9: {
		if (planebytes > TEX_CHANNEL_BUF_LEN) {
			return -1;
		}
		s32 mode = (method == 8 || method == 9) ? (s32)texReadBits(3) : 7;
		if (method == 2 || method == 8) {
			if (!s_texInflateHuffman(s_ChannelBuf, n * channels, chansize)) {
				return -1;
			}
		} else if (method == 3) {
			for (s32 k = 0; k < channels; k++) {
				if (!s_texInflateHuffman(s_ChannelBuf + k * n, n, chansize)) {
					return -1;
				}
			}
		} else {
			bool wide;
			if (!s_texInflateRle(s_ChannelBuf, n * channels, TEX_CHANNEL_BUF_LEN, &wide) || wide) {
				return -1; // channel values are bytes
			}
		}
		s_texBlur(s_ChannelBuf, width, height * channels, mode, chansize);
		if (alpha) {
			s_texReadAlphaBits(s_ChannelBuf + 3 * n, n);
		}
		if (s_BitOverrun) {
			return -1;
		}
		// The odd-width nibble of the last row reads one value past the plane
		// (and its alpha): both read as 0.
		if (!alpha || channels < 3) {
			s_ChannelBuf[channels * n] = 0; // not the alpha plane at 3n
		}
		s_ChannelBuf[planebytes] = 0;
		return s_texChannelsToPixels(s_ChannelBuf, width, height, dst, format);
	}
	case 5:
	case 6:
	case 7: {
		s32 count = s_texBuildLookup(g_TexFormatBitsPerPixel[format]);
		if (count < 0) {
			return -1;
		}
		if (method == 5) {
			s32 bytes = s_texInflateLookup(nullptr, width, height, dst, count, format, &bad);
			return bad ? -1 : bytes;
		}
		s32 idxbytes = (count > 256 ? 2 : 1) * n;
		if (idxbytes > TEX_CHANNEL_BUF_LEN) {
			return -1;
		}
		if (method == 6) {
			if (!s_texInflateHuffman(s_ChannelBuf, n, count)) {
				return -1;
			}
		} else {
			bool wide;
			if (!s_texInflateRle(s_ChannelBuf, n, TEX_CHANNEL_BUF_LEN, &wide) || wide != (count > 256)) {
				return -1;
			}
		}
		s32 bytes = s_texInflateLookup(s_ChannelBuf, width, height, dst, count, format, &bad);
		return bad ? -1 : bytes;
	}
	default:
		return -1; // methods 10..15 are outside the format
	}
}

extern "C" s32 texInflateNonZlib(const u8 *src, u32 srclen, u8 *dst, u32 dstcap, s32 hasloddata, s32 numlods,
	texpool *pool)
{
	tex *t = pool->rightpos;
	bool caching;
	s32 images = s_beginStream(src, srclen, t, hasloddata, &numlods, &caching);
	u32 total = 0;
	s32 width = 0, height = 0, format = 0;

	for (s32 i = 0; i < images; i++) {
		format = texReadBits(4);
		width = texReadBits(8);
		height = texReadBits(8);
		s32 method = texReadBits(4);
		if (s_BitOverrun || format >= TEX_NUM_FORMATS) {
			return 0;
		}
		if (i == 0) {
			t->width = (u8)width;
			t->height = (u8)height;
			s_setRecordFormat(t, format);
		} else if (caching) {
			s_cacheLevelSize(i, width, height);
		}
		if (width * height > TEX_MAX_TEXELS) {
			return 0;
		}
		u32 need = format <= 8 ? (u32)(s_stride(format, width) * height) : 0;
		if (need > dstcap - total) {
			return 0;
		}
		memset(dst + total, 0, need);
		s32 bytes = s_decodeImage(dst + total, width, height, format, method);
		if (bytes < 0 || s_BitOverrun) {
			return 0;
		}
		total += ((u32)bytes + 7) & ~7u;
		s_realign();
	}
	if (caching) {
		s_cacheCommit(t->texturenum);
	}
	if (hasloddata || numlods < 2 || format > 8) {
		return (s32)total;
	}
	// Derived levels from the decoded image, each half the size of the one before.
	u32 prev = 0;
	for (s32 lod = 1; lod < numlods; lod++) {
		s32 nw = (width + 1) / 2, nh = (height + 1) / 2;
		u32 need = (u32)(s_stride(format, nw) * nh);
		if (need > dstcap - total) {
			return 0;
		}
		s32 bytes = s_texShrinkNonPaletted(dst + prev, dst + total, width, height, format);
		prev = total;
		total += ((u32)bytes + 7) & ~7u;
		width = nw, height = nh;
	}
	return (s32)total;
}

// [SECTION] zlib

static s32 s_texAlignIndices(const u8 *src, s32 width, s32 height, s32 format, u8 *dst)
{
	s32 rowbytes = (format == 10 || format == 12) ? (width + 1) / 2 : width;
	s32 stride = s_stride(format, width);
	for (s32 y = 0; y < height; y++) {
		memcpy(dst + y * stride, src + y * rowbytes, rowbytes);
		memset(dst + y * stride + rowbytes, 0, stride - rowbytes);
	}
	return stride * height;
}

extern "C" s32 texInflateZlib(const u8 *src, u32 srclen, u8 *dst, u32 dstcap, s32 hasloddata, s32 numlods,
	texpool *pool)
{
	tex *t = pool->rightpos;
	bool caching;
	s32 images = s_beginStream(src, srclen, t, hasloddata, &numlods, &caching);

	s32 format = texReadBits(8);
	s32 numcolours = (s32)texReadBits(8) + 1;
	if (format < 9 || format > 12) {
		return 0; // the zlib method is defined for paletted formats only
	}
	for (s32 i = 0; i < numcolours; i++) {
		s_Palette[i] = (u16)texReadBits(16);
	}
	if (s_BitOverrun) {
		return 0;
	}
	bool nibbles = format == 10 || format == 12;
	u32 total = 0;
	bool full = false;
	s32 width = 0, height = 0;
	u32 lastlevel = 0;

	for (s32 i = 0; i < images; i++) {
		width = texReadBits(8);
		height = texReadBits(8);
		if (s_BitOverrun) {
			return 0;
		}
		if (i == 0) {
			t->width = (u8)width;
			t->height = (u8)height;
			t->unk0a = (u8)(numcolours - 1);
			s_setRecordFormat(t, format);
		} else if (caching) {
			s_cacheLevelSize(i, width, height);
		}
		s32 rowbytes = nibbles ? (width + 1) / 2 : width;
		s32 want = rowbytes * height;
		if (want > TEX_INDEX_BUF_LEN) {
			return 0;
		}
		const u8 *at = g_TexBitstring;
		u32 left = (u32)(s_BitEnd - at);
		s32 got = vzipInflate(at, left, s_IndexBuf, TEX_INDEX_BUF_LEN, nullptr);
		const u8 *resume = (const u8 *)vzipGetSomething();
		if (got != want || !resume || resume < at || resume > s_BitEnd) {
			return 0;
		}
		texSetBitstring(resume, (u32)(s_BitEnd - resume));

		u32 need = (u32)(s_stride(format, width) * height);
		if (!full && hasloddata && total + need > TEX_ZLIB_LEVEL_BUDGET) {
			t->numlods = (u16)i;
			full = true;
		}
		if (!full) {
			// Images past the budget are still read, but nothing keeps them.
			if (need > dstcap - total) {
				return 0;
			}
			lastlevel = total;
			total += (u32)s_texAlignIndices(s_IndexBuf, width, height, format, dst + total);
		}
	}
	if (caching) {
		s_cacheCommit(t->texturenum);
	}
	if (!hasloddata && numlods >= 2) {
		s32 kept = 1;
		for (s32 lod = 1; lod < numlods; lod++) {
			s32 nw = (width + 1) / 2, nh = (height + 1) / 2;
			u32 need = (u32)(s_stride(format, nw) * nh);
			if (total + need > TEX_ZLIB_LEVEL_BUDGET) {
				break;
			}
			if (need > dstcap - total) {
				return 0;
			}
			s32 bytes = s_texShrinkPaletted(dst + lastlevel, dst + total, width, height, format, s_Palette, numcolours);
			lastlevel = total;
			total += (u32)bytes;
			width = nw, height = nh;
			kept++;
		}
		t->numlods = (u16)kept;
	}
	// The palette after the kept levels, padded to an even count.
	s32 entries = numcolours + (numcolours & 1);
	if ((u32)(entries * 2) > dstcap - total) {
		return 0;
	}
	for (s32 i = 0; i < entries; i++) {
		s_put16(dst + total + i * 2, s_Palette[i < numcolours ? i : numcolours - 1]);
	}
	if (numcolours & 1) {
		t->unk0a = (u8)(t->unk0a + 1);
	}
	total += (u32)entries * 2;
	u32 rounded = (total + 7) & ~7u;
	if (rounded > dstcap) {
		return 0;
	}
	memset(dst + total, 0, rounded - total);
	return (s32)rounded;
}

// [SECTION] helpers

extern "C" s32 texConfigToFormat(const textureconfig *config)
{
	switch (config->format) {
	case 0: // RGBA
		switch (config->depth) {
		case 0: return 10;
		case 1: return 9;
		case 2: return 1;
		case 3: return 0;
		}
		return 7;
	case 2: // CI
		return config->depth == 0 ? 12 : config->depth == 1 ? 11 : 7;
	case 3: // IA
		return config->depth == 0 ? 6 : config->depth == 1 ? 5 : config->depth == 2 ? 4 : 7;
	case 4: // I
		return config->depth == 0 ? 8 : 7;
	default:
		return 7;
	}
}

extern "C" void texSwizzleInternal(u8 *dst, s32 width, s32 height, s32 format, s32 dstlen)
{
	if (!dst || format < 0 || format >= TEX_NUM_FORMATS || dstlen <= 0) {
		return;
	}
	s32 words;
	switch (format) {
	case 0: case 2: words = (width + 3) & ~3; break;
	case 1: case 3: case 4: words = ((width + 3) & ~3) / 2; break;
	case 5: case 7: case 9: case 11: words = ((width + 7) & ~7) / 4; break;
	default: words = ((width + 15) & ~15) / 8; break;
	}
	s32 group = (format == 0 || format == 2) ? 4 : 2;
	s32 limit = dstlen / 4; // whole words inside the buffer
	for (s32 y = 1; y < height; y += 2) {
		s32 base = y * words;
		for (s32 w = 0; w + group <= words; w += group) {
			s32 first = base + w;
			if (first + group > limit) {
				return;
			}
			u8 *p = dst + (size_t)first * 4;
			u8 tmp[8];
			if (group == 4) {
				memcpy(tmp, p, 8);
				memmove(p, p + 8, 8);
				memcpy(p + 8, tmp, 8);
			} else {
				memcpy(tmp, p, 4);
				memmove(p, p + 4, 4);
				memcpy(p + 4, tmp, 4);
			}
		}
	}
}

static s32 s_lodSize(const tex *t, s32 lod, bool wantwidth)
{
	s32 size = wantwidth ? t->width : t->height;
	if (lod <= 0) {
		return size;
	}
	if (t->hasloddata) {
		s32 i = s_cacheFind(t->texturenum);
		if (i < 0 || lod > 7) {
			return 1;
		}
		return wantwidth ? g_TexCacheItems[i].widths[lod - 1] : g_TexCacheItems[i].heights[lod - 1];
	}
	for (s32 i = 0; i < lod; i++) {
		size = (size + 1) / 2;
	}
	return size;
}

extern "C" void texDecompBypassCache(s32 bypass)
{
	s_BypassCache = bypass != 0;
}

extern "C" s32 texGetWidthAtLod(const tex *t, s32 lod)
{
	return s_lodSize(t, lod, true);
}

extern "C" s32 texGetHeightAtLod(const tex *t, s32 lod)
{
	return s_lodSize(t, lod, false);
}
