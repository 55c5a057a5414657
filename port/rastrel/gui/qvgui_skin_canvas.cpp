/*
 * The skin canvas: the skin editor's layered paint surface.
 *
 * One process-wide canvas of width x height (1..256 each) pixels holds up
 * to 8 RGBA layers. Every change only marks the canvas dirty; the next
 * skinCanvasUpdate composites the visible layers bottom-up into one RGBA
 * image and, when a GL context exists, uploads it into the canvas texture
 * (made on the first update). Without a context the composite is still
 * built, so tools, saves and tests work headless.
 *
 * Compositing starts from all-zero bytes and mixes each layer's blended
 * colour with the destination colour by the source alpha times the layer
 * opacity; the destination's own alpha only accumulates, it does not weight
 * the colour (the first layer is mixed with black).
 *
 * Undo keeps whole-layer snapshots in a ring of 32 slots. Undo and redo
 * swap a slot's image with its layer's image, so one slot serves both
 * directions. Slots name their layer by index; removing a layer does not
 * renumber them.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] blend modes
 *   [SECTION] compositing and texture
 *   [SECTION] lifetime and queries
 *   [SECTION] layers
 *   [SECTION] pixels
 *   [SECTION] undo
 */
#include "qvgui_skin_canvas.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gfx_gl_loader.h"
#include "gfx_opengl.h"
#include "system.h"

// [SECTION] state

namespace {

struct SkinLayer {
	u8 *pixels;
	char name[32];
	f32 opacity;
	s32 blend_mode;
	s32 visible;
	s32 locked;
};

struct UndoSlot {
	u8 *pixels;
	s32 layer_idx;
	s32 used;
};

SkinLayer s_Layers[SKIN_CANVAS_MAX_LAYERS];
s32 s_NumLayers;
s32 s_ActiveLayer;
s32 s_Width;
s32 s_Height;
u8 *s_Composite;
u32 s_GlTexture;
bool s_Dirty;
bool s_Initialised;
UndoSlot s_UndoStack[SKIN_CANVAS_UNDO_SLOTS];
s32 s_UndoHead;
s32 s_UndoCount;
s32 s_RedoCount;

const char *const s_BlendNames[SKIN_BLEND_COUNT] = {"Normal", "Multiply", "Screen", "Hue", "Burn", "Saturation"};

size_t s_imageBytes(void)
{
	return (size_t)s_Width * (size_t)s_Height * 4;
}

bool s_validLayer(s32 idx)
{
	return idx >= 0 && idx < s_NumLayers;
}

void s_clearUndo(void)
{
	for (UndoSlot &slot : s_UndoStack) {
		free(slot.pixels);
		slot = UndoSlot{};
	}
	s_UndoHead = 0;
	s_UndoCount = 0;
	s_RedoCount = 0;
}

// [SECTION] blend modes

inline s32 s_clamp255(s32 v)
{
	return v < 0 ? 0 : (v > 255 ? 255 : v);
}

struct Hsl {
	double h, s, l;
};

// Channel bytes over 255, the same doubles as computing value / 255.0 each time.
struct Unit {
	double v[256];
	Unit()
	{
		for (int i = 0; i < 256; i++) {
			v[i] = i / 255.0;
		}
	}
};
const Unit s_Unit;

Hsl s_rgbToHsl(s32 r8, s32 g8, s32 b8)
{
	const double r = s_Unit.v[r8], g = s_Unit.v[g8], b = s_Unit.v[b8];
	const double mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
	const double mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
	Hsl out;
	out.l = (mx + mn) / 2.0;
	if (mx == mn) {
		out.s = 0.0;
		out.h = 0.0;
		return out;
	}
	const double d = mx - mn;
	out.s = out.l < 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);
	double h;
	if (mx == r) {
		// (g - b) / d lies in -1..1, where the floating remainder by 6 is the value itself.
		h = (g - b) / d;
	} else if (mx == g) {
		h = (b - r) / d + 2.0;
	} else {
		h = (r - g) / d + 4.0;
	}
	h /= 6.0;
	if (h < 0.0) {
		h += 1.0;
	}
	out.h = h;
	return out;
}

void s_hslToRgb(const Hsl &c, s32 *r8, s32 *g8, s32 *b8)
{
	const double cc = (1.0 - fabs(2.0 * c.l - 1.0)) * c.s;
	const double h6 = 6.0 * c.h;
	const s32 k = (s32)h6;
	// h6 lies in 0..6: subtracting the even integer below it is exact, and equals the floating remainder by 2.
	const double x = cc * (1.0 - fabs((h6 - (double)(k & ~1)) - 1.0));
	const double m = c.l - cc / 2.0;
	double r, g, b;
	switch (k % 6) {
	case 0: r = cc, g = x, b = 0; break;
	case 1: r = x, g = cc, b = 0; break;
	case 2: r = 0, g = cc, b = x; break;
	case 3: r = 0, g = x, b = cc; break;
	case 4: r = x, g = 0, b = cc; break;
	default: r = cc, g = 0, b = x; break;
	}
	*r8 = s_clamp255((s32)((r + m) * 255.0));
	*g8 = s_clamp255((s32)((g + m) * 255.0));
	*b8 = s_clamp255((s32)((b + m) * 255.0));
}

inline s32 s_burn(s32 s, s32 d)
{
	const s32 v = 255 - (255 * (255 - d)) / (s + 1);
	return v < 0 ? 0 : v;
}

inline void s_blend(s32 mode, const u8 *src, const u8 *dst, s32 out[3])
{
	switch (mode) {
	case SKIN_BLEND_MULTIPLY:
		for (int c = 0; c < 3; c++) {
			out[c] = (src[c] * dst[c]) / 255;
		}
		break;
	case SKIN_BLEND_SCREEN:
		for (int c = 0; c < 3; c++) {
			out[c] = 255 - ((255 - src[c]) * (255 - dst[c])) / 255;
		}
		break;
	case SKIN_BLEND_HUE: {
		const Hsl s = s_rgbToHsl(src[0], src[1], src[2]);
		Hsl d = s_rgbToHsl(dst[0], dst[1], dst[2]);
		d.h = s.h;
		s_hslToRgb(d, &out[0], &out[1], &out[2]);
		break;
	}
	case SKIN_BLEND_BURN:
		for (int c = 0; c < 3; c++) {
			out[c] = s_burn(src[c], dst[c]);
		}
		break;
	case SKIN_BLEND_SATURATION: {
		const Hsl s = s_rgbToHsl(src[0], src[1], src[2]);
		Hsl d = s_rgbToHsl(dst[0], dst[1], dst[2]);
		d.s = s.s;
		s_hslToRgb(d, &out[0], &out[1], &out[2]);
		break;
	}
	default:
		out[0] = src[0];
		out[1] = src[1];
		out[2] = src[2];
		break;
	}
}

// [SECTION] compositing and texture

// The HSL modes cost most per pixel and depend only on the two colours: their
// results are kept in a direct-mapped table (mode, source and destination
// colour as the key) across layers and updates. Painted layers over a
// resampled capture meet few distinct pairs, so most pixels are a lookup.
struct HslEntry {
	u64 key; // 0 for none
	u8 rgb[3];
};
constexpr int kHslMemoBits = 15;
HslEntry *s_HslMemo;

HslEntry *s_hslMemo(void)
{
	if (!s_HslMemo) {
		s_HslMemo = (HslEntry *)calloc((size_t)1 << kHslMemoBits, sizeof(HslEntry));
	}
	return s_HslMemo; // null on short memory: every pixel is computed
}

// One layer over the composite, one loop per blend mode so the pixel loop carries no mode switch.
template <s32 Mode>
void s_compositeLayerAs(const SkinLayer &layer, size_t npix)
{
	const u8 *src = layer.pixels;
	u8 *dst = s_Composite;
	const double opacity = layer.opacity;
	// The mix weight by source alpha, computed once a layer in the same order of operations.
	double weight[256];
	for (int i = 0; i < 256; i++) {
		weight[i] = s_Unit.v[i] * opacity;
	}
	constexpr bool hsl = Mode == SKIN_BLEND_HUE || Mode == SKIN_BLEND_SATURATION;
	HslEntry *memo = hsl ? s_hslMemo() : nullptr;
	// A pixel depends only on the two pixels and the layer's opacity: a run of equal pairs (a resampled capture
	// under a flat stroke) repeats the last result.
	u32 lastSrc = 0, lastDst = 0, lastOut = 0;
	for (size_t i = 0; i < npix; i++, src += 4, dst += 4) {
		if (src[3] == 0) {
			continue;
		}
		u32 sp, dp;
		memcpy(&sp, src, 4);
		memcpy(&dp, dst, 4);
		if (sp == lastSrc && dp == lastDst && i > 0) {
			memcpy(dst, &lastOut, 4);
			continue;
		}
		lastSrc = sp, lastDst = dp;
		const double a = weight[src[3]];
		s32 blended[3];
		if constexpr (Mode == SKIN_BLEND_NORMAL) {
			blended[0] = src[0], blended[1] = src[1], blended[2] = src[2];
		} else if constexpr (hsl) {
			const u64 key = ((u64)Mode << 48 | (u64)src[0] << 40 | (u64)src[1] << 32 | (u64)src[2] << 24
				| (u64)dst[0] << 16 | (u64)dst[1] << 8 | dst[2]) + 1;
			HslEntry *e = memo ? &memo[(size_t)((key * 0x9E3779B97F4A7C15ull) >> (64 - kHslMemoBits))] : nullptr;
			if (e && e->key == key) {
				blended[0] = e->rgb[0], blended[1] = e->rgb[1], blended[2] = e->rgb[2];
			} else {
				s_blend(Mode, src, dst, blended);
				if (e) {
					e->key = key;
					e->rgb[0] = (u8)blended[0], e->rgb[1] = (u8)blended[1], e->rgb[2] = (u8)blended[2];
				}
			}
		} else {
			s_blend(Mode, src, dst, blended);
		}
		if (a == 1.0) {
			// d * 0 + blended * 1 and 1 + 0 * alpha: the mix gives the blended colour, opaque.
			dst[0] = (u8)blended[0], dst[1] = (u8)blended[1], dst[2] = (u8)blended[2], dst[3] = 255;
		} else {
			const double keep = 1.0 - a;
			for (int c = 0; c < 3; c++) {
				dst[c] = (u8)s_clamp255((s32)(dst[c] * keep + blended[c] * a));
			}
			double outA = a + keep * s_Unit.v[dst[3]];
			if (outA > 1.0) {
				outA = 1.0;
			}
			dst[3] = (u8)(s32)(outA * 255.0);
		}
		memcpy(&lastOut, dst, 4);
	}
}

void s_compositeLayer(const SkinLayer &layer, size_t npix)
{
	switch (layer.blend_mode) {
	case SKIN_BLEND_MULTIPLY: s_compositeLayerAs<SKIN_BLEND_MULTIPLY>(layer, npix); break;
	case SKIN_BLEND_SCREEN: s_compositeLayerAs<SKIN_BLEND_SCREEN>(layer, npix); break;
	case SKIN_BLEND_HUE: s_compositeLayerAs<SKIN_BLEND_HUE>(layer, npix); break;
	case SKIN_BLEND_BURN: s_compositeLayerAs<SKIN_BLEND_BURN>(layer, npix); break;
	case SKIN_BLEND_SATURATION: s_compositeLayerAs<SKIN_BLEND_SATURATION>(layer, npix); break;
	default: s_compositeLayerAs<SKIN_BLEND_NORMAL>(layer, npix); break;
	}
}

void s_compositeAllLayers(void)
{
	const size_t npix = (size_t)s_Width * (size_t)s_Height;
	memset(s_Composite, 0, npix * 4);
	for (s32 i = 0; i < s_NumLayers; i++) {
		const SkinLayer &layer = s_Layers[i];
		if (!layer.visible || !layer.pixels || !(layer.opacity > 0.0f)) {
			continue;
		}
		s_compositeLayer(layer, npix);
	}
}

void s_uploadTexture(void)
{
	GLuint tex = s_GlTexture;
	const bool create = tex == 0;
	const s32 w = s_Width, h = s_Height;
	const u8 *px = s_Composite;
	// The render thread may hold the context; the upload waits for it. No context (headless): no texture.
	gfxGlWithContext([&] {
		if (!glBindTexture || !glTexImage2D || (create && (!glGenTextures || !glTexParameteri))) {
			return;
		}
		if (create) {
			glGenTextures(1, &tex);
			if (!tex) {
				return;
			}
		}
		glBindTexture(GL_TEXTURE_2D, tex);
		if (glPixelStorei) {
			glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
		}
		if (create) {
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
			glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
		} else if (glTexSubImage2D) {
			glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px);
		} else {
			glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
		}
		glBindTexture(GL_TEXTURE_2D, 0);
	});
	if (create && tex) {
		s_GlTexture = tex;
		sysLogPrintf(LOG_NOTE, "skin_canvas: GL texture %u created (%dx%d)", (unsigned)tex, w, h);
	}
}

void s_deleteTexture(void)
{
	if (!s_GlTexture) {
		return;
	}
	const GLuint t = s_GlTexture;
	gfxGlWithContext([&] {
		if (glDeleteTextures) {
			glDeleteTextures(1, &t);
		}
	});
	s_GlTexture = 0;
}

} // namespace

// [SECTION] lifetime and queries

extern "C" const char *skinCanvasBlendModeName(s32 mode)
{
	return mode >= 0 && mode < SKIN_BLEND_COUNT ? s_BlendNames[mode] : "";
}

extern "C" void skinCanvasDestroy(void)
{
	for (SkinLayer &layer : s_Layers) {
		free(layer.pixels);
		layer = SkinLayer{};
	}
	free(s_Composite);
	s_Composite = nullptr;
	free(s_HslMemo);
	s_HslMemo = nullptr;
	s_deleteTexture();
	s_clearUndo();
	s_Width = 0;
	s_Height = 0;
	s_NumLayers = 0;
	s_ActiveLayer = 0;
	s_Dirty = false;
	s_Initialised = false;
}

extern "C" s32 skinCanvasCreate(s32 width, s32 height)
{
	skinCanvasDestroy();
	if (width < 1 || width > SKIN_CANVAS_MAX_SIZE || height < 1 || height > SKIN_CANVAS_MAX_SIZE) {
		return -1;
	}
	const size_t bytes = (size_t)width * (size_t)height * 4;
	u8 *composite = (u8 *)calloc(bytes, 1);
	u8 *background = (u8 *)malloc(bytes);
	if (!composite || !background) {
		free(composite);
		free(background);
		return -1;
	}
	memset(background, 255, bytes);
	s_Width = width;
	s_Height = height;
	s_Composite = composite;
	SkinLayer &bg = s_Layers[0];
	bg.pixels = background;
	snprintf(bg.name, sizeof(bg.name), "%s", "Background");
	bg.opacity = 1.0f;
	bg.blend_mode = SKIN_BLEND_NORMAL;
	bg.visible = 1;
	bg.locked = 1;
	s_NumLayers = 1;
	s_ActiveLayer = 0;
	s_Dirty = true;
	s_Initialised = true;
	sysLogPrintf(LOG_NOTE, "skin_canvas: created %dx%d, 1 layer", width, height);
	return 0;
}

extern "C" s32 skinCanvasGetWidth(void)
{
	return s_Width;
}

extern "C" s32 skinCanvasGetHeight(void)
{
	return s_Height;
}

extern "C" s32 skinCanvasGetNumLayers(void)
{
	return s_NumLayers;
}

extern "C" s32 skinCanvasGetActiveLayer(void)
{
	return s_ActiveLayer;
}

extern "C" u32 skinCanvasGetGlTexture(void)
{
	return s_GlTexture;
}

extern "C" u8 *skinCanvasGetActivePixels(void)
{
	return s_validLayer(s_ActiveLayer) ? s_Layers[s_ActiveLayer].pixels : nullptr;
}

extern "C" const u8 *skinCanvasGetCompositePixels(void)
{
	return s_Composite;
}

// [SECTION] layers

extern "C" void skinCanvasSetActiveLayer(s32 idx)
{
	if (s_validLayer(idx)) {
		s_ActiveLayer = idx;
	}
}

extern "C" s32 skinCanvasAddLayer(void)
{
	if (!s_Initialised || s_NumLayers >= SKIN_CANVAS_MAX_LAYERS) {
		return -1;
	}
	u8 *pixels = (u8 *)calloc(s_imageBytes(), 1);
	if (!pixels) {
		return -1;
	}
	const s32 n = s_NumLayers;
	SkinLayer &layer = s_Layers[n];
	layer = SkinLayer{};
	layer.pixels = pixels;
	snprintf(layer.name, sizeof(layer.name), "Layer %d", n);
	layer.opacity = 1.0f;
	layer.blend_mode = SKIN_BLEND_NORMAL;
	layer.visible = 1;
	layer.locked = 0;
	s_NumLayers = n + 1;
	s_ActiveLayer = n;
	s_Dirty = true;
	return n;
}

extern "C" s32 skinCanvasRemoveLayer(s32 idx)
{
	if (s_NumLayers < 2 || !s_validLayer(idx)) {
		return -1;
	}
	free(s_Layers[idx].pixels);
	for (s32 i = idx; i < s_NumLayers - 1; i++) {
		s_Layers[i] = s_Layers[i + 1];
	}
	s_Layers[s_NumLayers - 1] = SkinLayer{};
	s_NumLayers--;
	if (s_ActiveLayer >= s_NumLayers) {
		s_ActiveLayer = s_NumLayers - 1;
	}
	s_Dirty = true;
	return 0;
}

extern "C" s32 skinCanvasGetLayerVisible(s32 idx)
{
	return s_validLayer(idx) ? s_Layers[idx].visible : 0;
}

extern "C" void skinCanvasSetLayerVisible(s32 idx, s32 visible)
{
	if (s_validLayer(idx)) {
		s_Layers[idx].visible = visible ? 1 : 0;
		s_Dirty = true;
	}
}

extern "C" f32 skinCanvasGetLayerOpacity(s32 idx)
{
	return s_validLayer(idx) ? s_Layers[idx].opacity : 0.0f;
}

extern "C" void skinCanvasSetLayerOpacity(s32 idx, f32 opacity)
{
	if (!s_validLayer(idx)) {
		return;
	}
	// NaN counts as 0, so a bad value never reaches the mix.
	s_Layers[idx].opacity = opacity > 1.0f ? 1.0f : (opacity > 0.0f ? opacity : 0.0f);
	s_Dirty = true;
}

extern "C" s32 skinCanvasGetLayerBlendMode(s32 idx)
{
	return s_validLayer(idx) ? s_Layers[idx].blend_mode : 0;
}

extern "C" void skinCanvasSetLayerBlendMode(s32 idx, s32 mode)
{
	if (!s_validLayer(idx) || mode < 0 || mode >= SKIN_BLEND_COUNT) {
		return;
	}
	s_Layers[idx].blend_mode = mode;
	s_Dirty = true;
}

extern "C" const char *skinCanvasGetLayerName(s32 idx)
{
	return s_validLayer(idx) ? s_Layers[idx].name : "";
}

// [SECTION] pixels

static bool s_inCanvas(s32 x, s32 y)
{
	return s_Initialised && x >= 0 && y >= 0 && x < s_Width && y < s_Height;
}

extern "C" void skinCanvasSetPixel(s32 x, s32 y, u8 r, u8 g, u8 b, u8 a)
{
	if (!s_inCanvas(x, y) || !s_validLayer(s_ActiveLayer)) {
		return;
	}
	SkinLayer &layer = s_Layers[s_ActiveLayer];
	if (layer.locked || !layer.pixels) {
		return;
	}
	u8 *p = layer.pixels + ((size_t)y * (size_t)s_Width + (size_t)x) * 4;
	p[0] = r;
	p[1] = g;
	p[2] = b;
	p[3] = a;
	s_Dirty = true;
}

static void s_readPixel(const u8 *buf, s32 x, s32 y, u8 *r, u8 *g, u8 *b, u8 *a)
{
	u8 px[4] = {0, 0, 0, 0};
	if (buf && s_inCanvas(x, y)) {
		memcpy(px, buf + ((size_t)y * (size_t)s_Width + (size_t)x) * 4, 4);
	}
	if (r) {
		*r = px[0];
	}
	if (g) {
		*g = px[1];
	}
	if (b) {
		*b = px[2];
	}
	if (a) {
		*a = px[3];
	}
}

extern "C" void skinCanvasGetPixel(s32 x, s32 y, u8 *r, u8 *g, u8 *b, u8 *a)
{
	s_readPixel(skinCanvasGetActivePixels(), x, y, r, g, b, a);
}

extern "C" void skinCanvasGetCompositePixel(s32 x, s32 y, u8 *r, u8 *g, u8 *b, u8 *a)
{
	s_readPixel(s_Composite, x, y, r, g, b, a);
}

extern "C" void skinCanvasSetLayerPixels(s32 idx, const u8 *rgba, s32 srcW, s32 srcH)
{
	if (!s_Initialised || !s_validLayer(idx) || !rgba || srcW <= 0 || srcH <= 0 || !s_Layers[idx].pixels) {
		return;
	}
	u8 *dst = s_Layers[idx].pixels;
	if (srcW == s_Width && srcH == s_Height) {
		memcpy(dst, rgba, s_imageBytes());
	} else {
		for (s32 y = 0; y < s_Height; y++) {
			s32 sy = (s32)((s64)srcH * y / s_Height);
			if (sy > srcH - 1) {
				sy = srcH - 1;
			}
			for (s32 x = 0; x < s_Width; x++) {
				s32 sx = (s32)((s64)srcW * x / s_Width);
				if (sx > srcW - 1) {
					sx = srcW - 1;
				}
				memcpy(dst + ((size_t)y * (size_t)s_Width + (size_t)x) * 4,
					rgba + ((size_t)sy * (size_t)srcW + (size_t)sx) * 4, 4);
			}
		}
	}
	s_Dirty = true;
}

extern "C" void skinCanvasMarkDirty(void)
{
	s_Dirty = true;
}

extern "C" void skinCanvasUpdate(void)
{
	if (!s_Initialised || !s_Dirty) {
		return;
	}
	s_compositeAllLayers();
	s_uploadTexture();
	s_Dirty = false;
}

// [SECTION] undo

extern "C" void skinCanvasUndoPush(void)
{
	if (!s_Initialised || !s_validLayer(s_ActiveLayer) || !s_Layers[s_ActiveLayer].pixels) {
		return;
	}
	UndoSlot &slot = s_UndoStack[s_UndoHead];
	if (!slot.pixels) {
		slot.pixels = (u8 *)malloc(s_imageBytes());
		if (!slot.pixels) {
			return;
		}
	}
	memcpy(slot.pixels, s_Layers[s_ActiveLayer].pixels, s_imageBytes());
	slot.layer_idx = s_ActiveLayer;
	slot.used = 1;
	s_UndoHead = (s_UndoHead + 1) % SKIN_CANVAS_UNDO_SLOTS;
	if (s_UndoCount < SKIN_CANVAS_UNDO_SLOTS) {
		s_UndoCount++;
	}
	s_RedoCount = 0;
}

// Exchanges a slot's image with its layer's; false when the slot cannot be applied.
static bool s_swapSlot(UndoSlot &slot)
{
	if (!slot.used || !slot.pixels || !s_validLayer(slot.layer_idx) || !s_Layers[slot.layer_idx].pixels) {
		return false;
	}
	const size_t bytes = s_imageBytes();
	u8 *tmp = (u8 *)malloc(bytes);
	if (!tmp) {
		return false;
	}
	u8 *layer = s_Layers[slot.layer_idx].pixels;
	memcpy(tmp, layer, bytes);
	memcpy(layer, slot.pixels, bytes);
	memcpy(slot.pixels, tmp, bytes);
	free(tmp);
	return true;
}

extern "C" s32 skinCanvasUndo(void)
{
	if (!s_Initialised || s_UndoCount == 0) {
		return -1;
	}
	s_UndoHead = (s_UndoHead + SKIN_CANVAS_UNDO_SLOTS - 1) % SKIN_CANVAS_UNDO_SLOTS;
	if (!s_swapSlot(s_UndoStack[s_UndoHead])) {
		return -1;
	}
	s_UndoCount--;
	s_RedoCount++;
	s_Dirty = true;
	return 0;
}

extern "C" s32 skinCanvasRedo(void)
{
	if (!s_Initialised || s_RedoCount == 0) {
		return -1;
	}
	if (!s_swapSlot(s_UndoStack[s_UndoHead])) {
		return -1;
	}
	s_UndoHead = (s_UndoHead + 1) % SKIN_CANVAS_UNDO_SLOTS;
	s_RedoCount--;
	s_UndoCount++;
	s_Dirty = true;
	return 0;
}
