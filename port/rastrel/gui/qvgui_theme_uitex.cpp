/*
 * UI textures: the fifteen built-in textures of the GUI, their archives and
 * the registry of GPU textures by catalog id.
 *
 * Each row of k_QvuiEntries names one texture: a texture of the game's
 * general menu table (or the generated chrome frame) is written once into a
 * typed asset archive "<data>/ui/<slug>.qvui" holding "ui.ini", the
 * manifest and "texture.tga". The late init reads the archives into GPU
 * textures; a row whose archive is missing or unreadable gets a procedural
 * stand-by, so the GUI always has all fifteen. Lookups answer 0 until the
 * late init has run. Mods add textures through their "ui" components, the
 * asset catalog through its UI entries; a later load of an id replaces the
 * earlier one.
 *
 * Every image from outside (archives, mods, catalog) is sized in 64 bits
 * and checked against QVUI_IMAGE_MAX_DIM and the driver's maximum before
 * anything is allocated; mod texture paths pass the shared name check and
 * must resolve inside the mod folder.
 *
 * Index:
 *   [SECTION] table
 *   [SECTION] TGA
 *   [SECTION] console texels and procedural images
 *   [SECTION] GPU upload and registry
 *   [SECTION] emitting archives
 *   [SECTION] late init
 *   [SECTION] mod overrides and catalog images
 *   [SECTION] extraction check and lookups
 */
#include "qvgui_uitex.h"

#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <stb_image.h>

#include "asset_archive_writer.h"
#include "assetcatalog.h"
#include "assetprovider.h"
#include "bootprogress.h"
#include "fs.h"
#include "game/tex.h"
#include "gfx_opengl.h"
#include "gfx_gl_loader.h"
#include "modarchive.h"
#include "modmgr.h"
#include "platform.h"
#include "qvgui_chrome.h"
#include "qvgui_fontmgr.h"
#include "qvgui_theme.h"
#include "qvgui_themereg.h"
#include "system.h"

// Turns pixels from the archives, from image files and from small generators into OpenGL textures
// and files them under catalog ids. Each image is decoded to RGBA, made a texture by s_upload and
// recorded with its size by s_store, on which the lookups draw. qvguiThemeLateInit has to run
// first: it loads the built-in rows, opens the lookups and only then lets mods and the catalog
// replace images. Later the per-frame check writes archives that are absent and runs the late init
// again, so the stand-bys give way to the extracted images. The maps and the two "done" flags are
// shared by all these steps, and qvguiThemeShutdown resets them together.
extern "C" s32 bootApplyDeferredDebugLoadCatalogAssets(void);

// The GUI library also links into test programs without the mod manager or the typed archive writer; there these
// references are null: no mod overrides, and no archive can be written (reported as the writer's failure).
#pragma weak modmgrGetCount
#pragma weak modmgrGetModDir
#pragma weak modmgrGetModEnabled
#pragma weak modmgrGetModId
#pragma weak assetArchiveWriterInit
#pragma weak assetArchiveWriterSetProvenance
#pragma weak assetArchiveWriterAddDescriptor
#pragma weak assetArchiveWriterAddManifestJson
#pragma weak assetArchiveWriterAddPublicMem
#pragma weak assetArchiveWriterFinishMetadata

// [SECTION] table

const QvuiEntry k_QvuiEntries[QVUI_ENTRY_COUNT] = {
	{ "base:ui_noise_sm", "ui_noise_sm", 0, "noise_sm", 16, 16 },
	{ "base:ui_particles", "ui_particles", 1, "solid", 1, 1 },
	{ "base:ui_noise_lg", "ui_noise_lg", 2, "noise_lg", 16, 16 },
	{ "base:ui_grad_bar", "ui_grad_bar", 3, "solid", 2, 8 },
	{ "base:ui_mirror_tile", "ui_mirror_tile", 4, "solid", 8, 8 },
	{ "base:ui_bg_haze", "ui_bg_haze", 6, "haze", 64, 64 },
	{ "base:ui_dot_tile", "ui_dot_tile", 7, "solid", 8, 8 },
	{ "base:ui_nuke", "ui_nuke", 10, "noise_lg", 64, 64 },
	{ "base:ui_bg_alt", "ui_bg_alt", 11, "noise_lg", 64, 64 },
	{ "base:ui_icon_a", "ui_icon_a", 34, "solid", 14, 14 },
	{ "base:ui_icon_b", "ui_icon_b", 35, "solid", 11, 11 },
	{ "base:ui_icon_c", "ui_icon_c", 36, "solid", 14, 14 },
	{ "base:ui_deco", "ui_deco", 37, "solid", 32, 32 },
	{ "base:ui_stars", "ui_stars", 38, "solid", 16, 16 },
	{ "base:ui_chrome_frame", "ui_chrome_frame", -1, "solid", 64, 64 },
};

#define QVUI_GENERAL_TABLE 18 /* the general configs' place among the stage tables */
// Room for decoding one texture while the general configs are not loaded: 131072 bytes, allocated
// for a single row and freed straight after.
#define QVUI_TEMP_POOL_BYTES (128 * 1024)
// Bounds the manifest and the ini text alike. A document that would need 1024 characters or more
// is rejected, so a cut-off text never gets into an archive.
#define QVUI_DOC_MAX 1024

namespace {

// Builds the archive path of a row under the data folder and passes it through fsFullPath. The
// early failures return before out is written, so callers that print the path whatever the result
// start with an empty string.
bool s_pathOf(const QvuiEntry &e, char *out, size_t outSize)
{
	char dir[FS_PATH_MAX + 1];
	if (!fsDataDir(dir, sizeof(dir)) || !dir[0]) {
		return false;
	}
	char rel[FS_PATH_MAX + 64];
	const int n = snprintf(rel, sizeof(rel), "%s/%s/%s.qvui", dir, "ui", e.file_slug);
	// snprintf returns the length it wanted to write, so a value at or over the buffer size means
	// the path was cut. A cut path would name some other file.
	if (n <= 0 || (size_t)n >= sizeof(rel)) {
		return false;
	}
	fsFullPath(rel, out, outSize);
	return out[0] != '\0';
}

// Asks only for a regular file of at least one byte and does not open it, which keeps
// s_missingMask cheap. s_archiveComplete is the test that looks inside.
bool s_archivePresent(const QvuiEntry &e)
{
	char path[FS_PATH_MAX + 1];
	return s_pathOf(e, path, sizeof(path)) && platPathType(path) == PLAT_PATH_FILE && fsFileSize(path) > 0;
}

bool s_endsWithCi(const char *s, const char *suffix)
{
	const size_t n = strlen(s), m = strlen(suffix);
	// The length test comes first because s + n - m would point before the string when the suffix
	// is longer. "A.TGA" matches ".tga".
	return n >= m && strcasecmp(s + n - m, suffix) == 0;
}

} // namespace

// [SECTION] TGA

u8 *qvguiUiTexTgaEncode(const u8 *rgba, u32 w, u32 h, u32 *out_size)
{
	// The header stores each dimension in 16 bits, so 65535 is the largest side that can be
	// written. The caller owns the returned buffer and releases it with free.
	if (!rgba || !w || !h || w > 0xFFFF || h > 0xFFFF) {
		return nullptr;
	}
	// An 18-byte header and four bytes a pixel: 64x64 gives 18 + 16384 = 16402. The sum is done in
	// 64 bits because 65535x65535 would overflow 32.
	const u64 size = 18 + 4ull * w * h;
	if (size > 0x7FFFFFFFull) {
		return nullptr;
	}
	// The zero fill matters: the header bytes not set below must read as no id field, no colour
	// map and no origin offset.
	u8 *out = (u8 *)calloc(1, (size_t)size);
	if (!out) {
		return nullptr;
	}
	// Type 2 is uncompressed true colour, the one type that qvguiUiTexTgaDecode accepts.
	out[2] = 2;
	// Width and height are stored low byte first: a width of 300 becomes 44, then 1.
	out[12] = (u8)w;
	out[13] = (u8)(w >> 8);
	out[14] = (u8)h;
	out[15] = (u8)(h >> 8);
	out[16] = 32;
	// 0x08 declares eight alpha bits and 0x20 says that the first row is the top one. The decoder
	// tests the second bit, so without it a written image would come back upside down.
	out[17] = 0x28;
	u8 *px = out + 18;
	for (u64 i = 0; i < (u64)w * h; i++) {
		// TGA keeps pixels as blue, green, red, alpha, so red and blue change places while green
		// and alpha stay.
		px[i * 4 + 0] = rgba[i * 4 + 2];
		px[i * 4 + 1] = rgba[i * 4 + 1];
		px[i * 4 + 2] = rgba[i * 4 + 0];
		px[i * 4 + 3] = rgba[i * 4 + 3];
	}
	if (out_size) {
		*out_size = (u32)size;
	}
	return out;
}

// Reads uncompressed 24-bit or 32-bit TGA data into top-down RGBA, which the caller releases with
// free. The output pointer is cleared first, so it stays null on every failure. The sizes go out
// only on success, while info is filled as soon as the header is read, so that a caller can log
// the header of a refused image.
s32 qvguiUiTexTgaDecode(const u8 *data, size_t size, u8 **out_rgba, u32 *out_w, u32 *out_h, QvuiTgaInfo *info)
{
	QvuiTgaInfo local{};
	// The header fields go to the caller's info or, without one, to a local copy, so the code
	// below needs no null tests.
	QvuiTgaInfo &in = info ? *info : local;
	in = QvuiTgaInfo{};
	if (out_rgba) {
		*out_rgba = nullptr;
	}
	if (!data || size < 18 || !out_rgba) {
		return QVUI_TGA_TOO_SMALL;
	}
	in.type = data[2];
	in.cmap = data[1];
	in.bpp = data[16];
	in.w = (u32)data[12] | ((u32)data[13] << 8);
	in.h = (u32)data[14] | ((u32)data[15] << 8);
	// Up to 255 bytes of free id text may stand between the header and the pixels. They count
	// towards the needed size and are stepped over when reading.
	const u32 idLen = data[0];
	if (in.type != 2 || in.cmap != 0 || !in.w || !in.h || (in.bpp != 24 && in.bpp != 32) ||
			in.w > QVUI_IMAGE_MAX_DIM || in.h > QVUI_IMAGE_MAX_DIM) {
		return QVUI_TGA_UNSUPPORTED;
	}
	const u64 bytesPer = in.bpp / 8;
	// A 2x2 image with 24 bits a pixel and a 5-byte id needs 18 + 5 + 12 = 35 bytes. Less is
	// refused before any pixel is read; bytes after the pixels are allowed and ignored.
	const u64 need = 18ull + idLen + (u64)in.w * in.h * bytesPer;
	if ((u64)size < need) {
		return QVUI_TGA_UNSUPPORTED;
	}
	u8 *rgba = (u8 *)malloc((size_t)((u64)in.w * in.h * 4));
	if (!rgba) {
		return QVUI_TGA_OOM;
	}
	const bool topDown = (data[17] & 0x20) != 0;
	const u8 *src = data + 18 + idLen;
	for (u32 y = 0; y < in.h; y++) {
		// Files without the top-down bit start with the bottom row: with a height of 4, file row 0
		// lands in output row 3.
		const u32 dy = topDown ? y : in.h - 1 - y;
		const u8 *row = src + (u64)y * in.w * bytesPer;
		u8 *dst = rgba + (u64)dy * in.w * 4;
		for (u32 x = 0; x < in.w; x++) {
			const u8 *p = row + x * bytesPer;
			dst[x * 4 + 0] = p[2];
			dst[x * 4 + 1] = p[1];
			dst[x * 4 + 2] = p[0];
			// A 24-bit pixel has no fourth byte to read, so it becomes fully opaque.
			dst[x * 4 + 3] = bytesPer == 4 ? p[3] : 255;
		}
	}
	*out_rgba = rgba;
	if (out_w) {
		*out_w = in.w;
	}
	if (out_h) {
		*out_h = in.h;
	}
	return QVUI_TGA_OK;
}

// [SECTION] console texels and procedural images

u8 *qvguiUiTexDecodeTexels(const u8 *data, u32 w, u32 h, s32 format, s32 size)
{
	// With both sides at 255 or less, the pixel count is at most 65025 and the 32-bit sums below
	// cannot overflow. The length of data is not passed in: the caller must supply enough texels
	// for w x h, packed row after row without gaps.
	if (!data || !w || !h || w > 255 || h > 255) {
		return nullptr;
	}
	// The pairs that the loop can decode: format 0 with 16 or 32 bits a texel, format 3 with 4, 8
	// or 16. Anything else has to stop here, because the last branch of the loop would take it for
	// 4-bit data.
	const bool known = (format == 0 && (size == 2 || size == 3)) || (format == 3 && size >= 0 && size <= 2);
	if (!known) {
		return nullptr;
	}
	const u32 n = w * h;
	u8 *out = (u8 *)malloc((size_t)n * 4);
	if (!out) {
		return nullptr;
	}
	for (u32 i = 0; i < n; i++) {
		u8 *px = out + i * 4;
		if (format == 0 && size == 2) {
			// The 16-bit texel is put together high byte first, then split into five bits each of
			// red, green and blue and one bit of alpha. 0xF801 gives red 255, green 0, blue 0 and
			// alpha 255.
			const u32 p = ((u32)data[i * 2] << 8) | data[i * 2 + 1];
			// Multiplying before dividing spreads 0 to 31 over the full 0 to 255: 31 becomes 255
			// and 16 becomes 131.
			px[0] = (u8)(((p >> 11) & 31) * 255 / 31);
			px[1] = (u8)(((p >> 6) & 31) * 255 / 31);
			px[2] = (u8)(((p >> 1) & 31) * 255 / 31);
			px[3] = (p & 1) ? 255 : 0;
		} else if (format == 0) {
			// The texture decoder keeps 32-bit texels as machine-order words, red in the top byte.
			u32 q;
			memcpy(&q, data + i * 4, 4);
			px[0] = (u8)(q >> 24);
			px[1] = (u8)(q >> 16);
			px[2] = (u8)(q >> 8);
			px[3] = (u8)q;
		} else if (size == 2) {
			px[0] = px[1] = px[2] = data[i * 2];
			px[3] = data[i * 2 + 1];
		} else if (size == 1) {
			const u8 b = data[i];
			// The high four bits are the grey level and the low four the alpha. Times 17 maps 15
			// to exactly 255 and 8 to 136.
			px[0] = px[1] = px[2] = (u8)((b >> 4) * 17);
			px[3] = (u8)((b & 15) * 17);
		} else {
			const u8 b = data[i / 2];
			// Two texels share a byte, the even one in the high half. Each has three bits of grey
			// and one of alpha: 1011 gives grey 5 * 255 / 7 = 182 and alpha 255.
			const u8 nib = (i & 1) ? (b & 15) : (b >> 4);
			px[0] = px[1] = px[2] = (u8)(((nib >> 1) & 7) * 255 / 7);
			px[3] = (nib & 1) ? 255 : 0;
		}
	}
	return out;
}

// Fills out, which must hold w * h * 4 bytes, with the pattern called name. The patterns use fixed
// seeds and no outside state, so a row gets the same stand-by image in every run.
void qvguiUiTexProcedural(const char *name, u32 w, u32 h, u8 *out)
{
	if (!out || !name) {
		return;
	}
	const u64 n = (u64)w * h;
	const bool haze = strcmp(name, "haze") == 0;
	const bool noise = strcmp(name, "noise_sm") == 0 || strcmp(name, "noise_lg") == 0;
	// Clears the image to transparent black and makes the first pixel opaque white, so a 1x1 image
	// is white all over. An image without pixels is left untouched.
	if (strcmp(name, "solid") == 0) {
		memset(out, 0, (size_t)(n * 4));
		if (n) {
			memset(out, 255, 4);
		}
		return;
	}
	// An unknown name still gives a defined image: 128 in all four channels, a half-transparent
	// grey.
	if (!haze && !noise) {
		memset(out, 128, (size_t)(n * 4));
		return;
	}
	// The seed must not be zero: the shifts and exclusive-ors below turn zero into zero again, and
	// the picture would be flat.
	u32 s = haze ? 0x12345678u : 0xDEADBEEFu;
	for (u64 i = 0; i < n; i++) {
		s ^= s << 13;
		s ^= s >> 17;
		s ^= s << 5;
		u8 *px = out + i * 4;
		if (haze) {
			// Six bits of the state give a grey of 0 to 63, and the alpha runs with it from 60 to
			// 123.
			const u8 v = (u8)((s >> 8) & 0x3F);
			px[0] = px[1] = px[2] = v;
			px[3] = (u8)(v + 60);
		} else {
			// Seven bits give a grey of 0 to 127. The alpha is half of that plus 30, so it lies
			// between 30 and 93.
			const u8 v = (u8)((s >> 12) & 0x7F);
			px[0] = px[1] = px[2] = v;
			px[3] = (u8)(v / 2 + 30);
		}
	}
}

// [SECTION] GPU upload and registry

namespace {

// GL texture names by catalog id. The map owns the names: replacing, releasing or shutting down
// deletes them on the GPU.
std::unordered_map<std::string, u32> s_ThemeTexCache;
// Width and height by the same ids. Entries are added and removed together with those of
// s_ThemeTexCache, so an id is in both maps or in neither.
std::unordered_map<std::string, std::pair<u32, u32>> s_ThemeTexDims;
// Ids that the catalog pass must leave alone, because their archive or file has already been
// loaded. It is emptied only by qvguiThemeShutdown.
std::unordered_set<std::string> s_CatalogUiApplied;
// Opens qvguiThemeGetTexture, qvguiThemeGetTextureSize and the mod pass. It is cleared for the
// length of a reload.
bool s_ThemeLateInitDone;
// Makes the extraction check, which the GUI frame calls again and again, do its work once.
bool s_ExtractCheckDone;

s32 s_maxTextureSize(void)
{
	// Zero means that the driver has not answered yet; any other value is final and saves taking
	// the context again.
	static s32 s_Max;
	if (!s_Max) {
		GLint v = 0;
		bool asked = false;
		gfxGlWithContext([&] {
			if (glGetIntegerv) {
				glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
				asked = true;
			}
		});
		if (!asked) {
			return 4096; // no driver yet: asked again next time
		}
		// A driver answer below 1 is replaced by 4096, and that value is kept.
		s_Max = v < 1 ? 4096 : v;
	}
	return s_Max;
}

// No texture entry points loaded: a headless run, where the renderer never starts GL.
bool s_noGl(void)
{
	return !glGenTextures;
}

// 0 without an error when there is no GL (headless): the images are checked all the same, only no texture is made.
u32 s_upload(const u8 *rgba, u32 w, u32 h)
{
	// The pixels stay the caller's: glTexImage2D copies them before it returns, so they can be
	// freed as soon as this function is done. A result of 0 can mean bad input, no GL, too large
	// an image or no texture name.
	if (!rgba || !w || !h) {
		sysLogPrintf(LOG_ERROR, "QVGUI theme: invalid GL texture upload (%ux%u)", w, h);
		return 0;
	}
	if (s_noGl()) {
		return 0;
	}
	// The size is tested before a texture name is made, so a refused image leaves nothing behind
	// on the GPU.
	const s32 max = s_maxTextureSize();
	if (w > (u32)max || h > (u32)max) {
		sysLogPrintf(LOG_WARNING, "QVGUI theme: texture %ux%u exceeds GL_MAX_TEXTURE_SIZE=%d", w, h, max);
		return 0;
	}
	GLuint tex = 0;
	// The render thread holds the context while it runs: the upload waits for it.
	gfxGlWithContext([&] {
		if (!glGenTextures) {
			return;
		}
		glGenTextures(1, &tex);
		if (!tex) {
			return;
		}
		glBindTexture(GL_TEXTURE_2D, tex);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
		// Repeat wrapping lets one small texture be drawn as a tiled surface when the coordinates
		// run past 1.
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
		// Unpack alignment belongs to the context, so a value set elsewhere would still be in
		// force. Rows of four-byte pixels always fit an alignment of 4, whatever their width.
		glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, (GLsizei)w, (GLsizei)h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
		// Unbinding keeps later GL calls from changing this texture by accident.
		glBindTexture(GL_TEXTURE_2D, 0);
	});
	if (!tex) {
		sysLogPrintf(LOG_ERROR, "QVGUI theme: glGenTextures failed (%ux%u)", w, h);
		return 0;
	}
	return tex;
}

// Runs inside the context like the upload. A name of 0 is passed over, so callers need not test
// for it.
void s_delete(u32 tex)
{
	gfxGlWithContext([&] {
		GLuint t = tex;
		if (t && glDeleteTextures) {
			glDeleteTextures(1, &t);
		}
	});
}

// Stores tex under id; the texture an id held before is deleted (nothing refers to it afterwards).
void s_store(const char *id, u32 tex, u32 w, u32 h)
{
	auto it = s_ThemeTexCache.find(id);
	// The comparison with tex protects a GL name registered again under its own id: without it the
	// texture would be deleted and the dead name stored.
	if (it != s_ThemeTexCache.end() && it->second && it->second != tex) {
		s_delete(it->second);
	}
	s_ThemeTexCache[id] = tex;
	s_ThemeTexDims[id] = { w, h };
}

// Makes the catalog describe a UI texture, updating the entry when the id exists and registering
// one otherwise. Returns null when the catalog gives no entry.
asset_entry *s_catalogUi(const char *id, u32 tex, u32 w, u32 h, asset_load_state_t state, const char *primary)
{
	asset_entry *e = assetCatalogGetMutable(id);
	if (!e) {
		e = assetCatalogRegister(id, ASSET_UI);
	}
	if (!e) {
		return nullptr;
	}
	snprintf(e->category, sizeof(e->category), "%s", "base");
	e->bundled = 1;
	e->enabled = 1;
	e->load_state = state;
	// In any other state payload_kind keeps the value the entry already had.
	if (state == ASSET_STATE_ACTIVE) {
		e->payload_kind = ASSET_PAYLOAD_RUNTIME_ACTIVE;
	}
	e->ref_count = 0x7FFFFFFF;
	e->source_texnum = -1;
	// The field carries the GL name itself, cast to a pointer. It is not an address, so it must be
	// neither read through nor freed.
	e->loaded_data = (void *)(uintptr_t)tex;
	e->data_size_bytes = w * h * 4;
	// Generated and mod images pass null here, which leaves the entry's primary file as it was.
	if (primary) {
		catalogSetPrimaryFile(e, primary);
	}
	return e;
}

} // namespace

// Uploads first and stores only on success, so a failed call leaves the texture that the id had
// before. The caller keeps rgba.
u32 qvguiThemeRegisterRgba(const char *catalog_id, const u8 *rgba, u32 w, u32 h)
{
	if (!catalog_id || !catalog_id[0]) {
		return 0;
	}
	const u32 tex = s_upload(rgba, w, h);
	if (tex) {
		s_store(catalog_id, tex, w, h);
	}
	return tex;
}

// Takes over a GL texture made elsewhere. From here on the registry deletes it when it is
// replaced, released or shut down, so the caller must not delete it too.
void qvguiThemeRegisterTexture(const char *catalog_id, u32 gl_name, u32 w, u32 h)
{
	if (catalog_id && catalog_id[0] && gl_name) {
		s_store(catalog_id, gl_name, w, h);
	}
}

// Picks the decoder by file suffix, .tga for the local one and everything else for stb_image, then
// uploads and stores. On failure it returns 0 and the id keeps its earlier texture.
u32 qvguiThemeLoadImageFile(const char *catalog_id, const char *path)
{
	if (!catalog_id || !catalog_id[0] || !path || !path[0]) {
		return 0;
	}
	u32 w = 0, h = 0;
	u8 *rgba = nullptr;
	// Remembers which allocator made the pixels, since stb_image results go back through
	// stbi_image_free and those of the TGA decoder through free.
	bool fromStb = false;
	if (s_endsWithCi(path, ".tga")) {
		u32 len = 0;
		u8 *data = (u8 *)fsFileLoad(path, &len);
		if (!data) {
			sysLogPrintf(LOG_WARNING, "QVGUI theme: failed to load '%s'", path);
			sysLogPrintf(LOG_WARNING, "QVGUI theme: '%s' from '%s' — load failed, skipping", catalog_id, path);
			return 0;
		}
		QvuiTgaInfo info;
		const s32 rc = qvguiUiTexTgaDecode(data, len, &rgba, &w, &h, &info);
		free(data);
		if (rc == QVUI_TGA_OOM) {
			sysLogPrintf(LOG_WARNING, "QVGUI theme: '%s' OOM allocating %zu RGBA bytes (%ux%u)", path,
					(size_t)info.w * info.h * 4, info.w, info.h);
		} else if (rc != QVUI_TGA_OK) {
			sysLogPrintf(LOG_WARNING, "QVGUI theme: '%s' unsupported TGA (type=%u cmap=%u bpp=%u %ux%u filesize=%u)",
					path, info.type, info.cmap, info.bpp, info.w, info.h, len);
		}
	} else {
		u32 len = 0;
		u8 *data = (u8 *)fsFileLoad(path, &len);
		if (!data) {
			sysLogPrintf(LOG_WARNING, "QVGUI theme: failed to load image '%s'", path);
			sysLogPrintf(LOG_WARNING, "QVGUI theme: '%s' from '%s' — load failed, skipping", catalog_id, path);
			return 0;
		}
		int iw = 0, ih = 0, comp = 0;
		// The size first: a small file must not make the library allocate a huge image.
		if (!stbi_info_from_memory(data, (int)len, &iw, &ih, &comp)) {
			const char *why = stbi_failure_reason();
			sysLogPrintf(LOG_WARNING, "QVGUI theme: unsupported image '%s' (%s)", path, why ? why : "decode failed");
		} else if (iw <= 0 || ih <= 0 || iw > QVUI_IMAGE_MAX_DIM || ih > QVUI_IMAGE_MAX_DIM) {
			sysLogPrintf(LOG_WARNING, "QVGUI theme: unsupported image '%s' (%dx%d over %d)", path, iw, ih,
					QVUI_IMAGE_MAX_DIM);
		} else {
			// The final 4 asks for RGBA whatever the file holds, as s_upload expects; comp only
			// reports how many channels the file had.
			rgba = stbi_load_from_memory(data, (int)len, &iw, &ih, &comp, 4);
			if (!rgba) {
				const char *why = stbi_failure_reason();
				sysLogPrintf(LOG_WARNING, "QVGUI theme: unsupported image '%s' (%s)", path, why ? why : "decode failed");
			} else {
				fromStb = true;
				w = (u32)iw;
				h = (u32)ih;
			}
		}
		free(data);
	}
	u32 tex = 0;
	// Noted before the pixels are freed, because the message below depends on whether the decoding
	// or the upload went wrong.
	const bool decoded = rgba != nullptr;
	if (rgba) {
		tex = s_upload(rgba, w, h);
		if (fromStb) {
			stbi_image_free(rgba);
		} else {
			free(rgba);
		}
	}
	if (!tex) {
		// A sound image in a headless run is no failure: there is just nothing to upload it to.
		if (!decoded || !s_noGl()) {
			sysLogPrintf(LOG_WARNING, "QVGUI theme: '%s' from '%s' — load failed, skipping", catalog_id, path);
		}
		return 0;
	}
	s_store(catalog_id, tex, w, h);
	sysLogPrintf(LOG_NOTE, "QVGUI theme: loaded '%s' from '%s' (%ux%u) → GL %u", catalog_id, path, w, h, tex);
	return tex;
}

// [SECTION] emitting archives

namespace {

// The row's source image as RGBA, or empty.
std::vector<u8> s_sourceImage(const QvuiEntry &e, u32 *w, u32 *h)
{
	// Chooses among three sources: the generated chrome frame for a negative index, the game's
	// general configs when they are loaded, and otherwise a private copy of one config decoded
	// into a temporary pool. The sizes are written only when pixels are returned.
	std::vector<u8> out;
	if (e.tex_index < 0) {
		if (strcmp(e.catalog_id, QVGUI_CHROME_BASE_ID) == 0) {
			const u32 n = QVGUI_CHROME_FRAME_SIZE;
			out.resize((size_t)n * n * 4);
			qvguiChromeGenerateFrameBgra(out.data());
			// The generator delivers blue first, so bytes 0 and 2 of each pixel are exchanged to
			// get RGBA.
			for (size_t i = 0; i < out.size(); i += 4) {
				std::swap(out[i], out[i + 2]);
			}
			*w = *h = n;
		}
		return out;
	}
	const texstagetable &table = g_TexStageTables[QVUI_GENERAL_TABLE];
	// The row's index is checked against the table's own count before either lookup below uses it.
	if ((u32)e.tex_index >= table.count) {
		return out;
	}
	auto decode = [&](const textureconfig &c) {
		// A config whose texturenum is at most TEX_MAX_NUM still holds a texture number. Only
		// above that has loading turned it into a pointer, which is then read through textureptr.
		if (c.texturenum <= TEX_MAX_NUM || !c.width || !c.height) {
			return;
		}
		u8 *rgba = qvguiUiTexDecodeTexels(c.textureptr, c.width, c.height, c.format, c.depth);
		if (rgba) {
			out.assign(rgba, rgba + (size_t)c.width * c.height * 4);
			*w = c.width;
			*h = c.height;
			free(rgba);
		}
	};
	if (g_TexGeneralConfigs) {
		textureconfig *c = &g_TexGeneralConfigs[e.tex_index];
		// Loads the texture in place when it is still a number. The shared config then keeps the
		// pointer, and the test avoids a second load.
		if (c->texturenum <= TEX_MAX_NUM) {
			texLoadFromConfig(c);
		}
		decode(*c);
		return out;
	}
	// Works on a copy so that the table's own config never receives a pointer into the short-lived
	// pool.
	textureconfig copy = ((const textureconfig *)table.source)[e.tex_index];
	u8 *poolMem = (u8 *)calloc(1, QVUI_TEMP_POOL_BYTES);
	if (!poolMem) {
		sysLogPrintf(LOG_ERROR, "LOUDFAIL.EXTRACT.QVUI: OOM allocating temporary UI texture pool (%zu bytes)",
				(size_t)QVUI_TEMP_POOL_BYTES);
		return out;
	}
	texpool pool;
	texInitPool(&pool, poolMem, QVUI_TEMP_POOL_BYTES);
	texLoadFromConfigs(&copy, 1, &pool, 0);
	if (copy.texturenum <= TEX_MAX_NUM) {
		sysLogPrintf(LOG_WARNING, "QVGUI emit: temporary texture decode did not produce a pointer");
	} else {
		// Must come before the pool is freed: the decoded texels can lie in poolMem, and decode
		// copies them out into the vector.
		decode(copy);
	}
	free(poolMem);
	return out;
}

// Opens the file and wants the descriptor and the manifest in it, so a file that s_archivePresent
// accepts can still be written anew.
bool s_archiveComplete(const char *path)
{
	return qvguiUiArchiveHasMembers(path, "ui.ini", "_meta/manifest.json") != 0;
}

// Writes the archive of one row. Returns 1 when written, 0 when skipped and -1 on an error.
// Skipped covers a complete archive without force as well as a source that could not be decoded.
s32 s_emitOne(const QvuiEntry &e, s32 force)
{
	char path[FS_PATH_MAX + 1];
	if (!s_pathOf(e, path, sizeof(path))) {
		sysLogPrintf(LOG_ERROR, "LOUDFAIL.EXTRACT.QVUI: fsFullPath empty for '%s'", e.catalog_id);
		return -1;
	}
	if (!force && s_archiveComplete(path)) {
		return 0;
	}
	u32 w = 0, h = 0;
	std::vector<u8> rgba = s_sourceImage(e, &w, &h);
	if (rgba.empty()) {
		sysLogPrintf(LOG_NOTE, "QVGUI emit: '%s' (idx=%d) -- source decode failed; skipping", e.catalog_id,
				e.tex_index);
		return 0;
	}
	u32 tgaSize = 0;
	u8 *tga = qvguiUiTexTgaEncode(rgba.data(), w, h, &tgaSize);
	if (!tga) {
		sysLogPrintf(LOG_ERROR, "LOUDFAIL.EXTRACT.QVUI: TGA encode failed for '%s' (%ux%u)", e.catalog_id, w, h);
		return -1;
	}
	// The nine-slice borders recorded in both documents are a quarter of the side, rounded down,
	// but at least 2: 64 gives 16, and 11 gives 2.
	const s32 insetX = std::max((s32)(w * 0.25), 2), insetY = std::max((s32)(h * 0.25), 2);
	char manifest[QVUI_DOC_MAX], ini[QVUI_DOC_MAX];
	int n = snprintf(manifest, sizeof(manifest),
			"{\"qv_kind\":\"ui\",\"qv_schema_version\":1,\"id\":\"%s\",\"texture_count\":1,\"theme_count\":0,"
			"\"texture\":{\"name\":\"%s\",\"file\":\"texture.tga\",\"width\":%u,\"height\":%u,"
			"\"format\":\"rgba32_top_down\",\"data_size\":%u,\"nineslice\":{\"left\":%d,\"right\":%d,\"top\":%d,"
			"\"bottom\":%d,\"edgeMode\":\"stretch\",\"centerMode\":\"stretch\"}},\"source_index\":%d}",
			e.catalog_id, e.file_slug, w, h, tgaSize, insetX, insetX, insetY, insetY, e.tex_index);
	if (n < 0 || (size_t)n >= sizeof(manifest)) {
		sysLogPrintf(LOG_ERROR, "LOUDFAIL.EXTRACT.QVUI: manifest snprintf truncated for '%s'", e.catalog_id);
		free(tga);
		return -1;
	}
	// The length leaves out the terminating zero, so the stored member ends with the text itself.
	const u32 manifestLen = (u32)n;
	n = snprintf(ini, sizeof(ini),
			"[ui]\ncatalog_id = %s\ntexture_file = texture.tga\ntexture_name = %s\nwidth = %u\nheight = %u\n"
			"format = rgba32_top_down\ndata_size = %u\nnineslice_left = %d\nnineslice_right = %d\n"
			"nineslice_top = %d\nnineslice_bottom = %d\nnineslice_edge_mode = stretch\n"
			"nineslice_center_mode = stretch\nsource_index = %d\n",
			e.catalog_id, e.file_slug, w, h, tgaSize, insetX, insetX, insetY, insetY, e.tex_index);
	if (n < 0 || (size_t)n >= sizeof(ini)) {
		sysLogPrintf(LOG_ERROR, "LOUDFAIL.EXTRACT.QVUI: ui.ini snprintf truncated for '%s'", e.catalog_id);
		free(tga);
		return -1;
	}
	const u32 iniLen = (u32)n;
	// The ZIP writer writes a temporary file beside the archive and renames it over on finish.
	mod_archive_writer_t *zip = modArchiveBegin(path);
	if (!zip) {
		sysLogPrintf(LOG_ERROR, "LOUDFAIL.EXTRACT.QVUI: modArchiveBegin failed for '%s'", path);
		free(tga);
		return -1;
	}
	asset_archive_writer *aw = (asset_archive_writer *)calloc(1, sizeof(asset_archive_writer));
	// Holds the message of the first step that failed. Each text has exactly one %s, which the
	// shared log call below fills with the path.
	const char *fail = nullptr;
	// The writer functions are weak references, so the null test has to stand before the call.
	// When it fails, the later writer calls are not reached either.
	if (!aw || !assetArchiveWriterInit || assetArchiveWriterInit(aw, zip, "ui", e.catalog_id) != 0) {
		fail = "LOUDFAIL.EXTRACT.QVUI: assetArchiveWriterInit failed for '%s'";
	} else {
		assetArchiveWriterSetProvenance(aw, "qvguiThemeEmitQvuiZips", "qvgui_theme canonical texture table",
				e.tex_index, e.catalog_id);
		if (assetArchiveWriterAddDescriptor(aw, "ui.ini", ini, iniLen) != 0) {
			fail = "LOUDFAIL.EXTRACT.QVUI: AddDescriptor ui.ini failed for '%s'";
		} else if (assetArchiveWriterAddManifestJson(aw, manifest, manifestLen) != 0) {
			fail = "LOUDFAIL.EXTRACT.QVUI: AddManifestJson failed for '%s'";
		} else if (assetArchiveWriterAddPublicMem(aw, "texture.tga", tga, tgaSize, "texture") != 0) {
			fail = "LOUDFAIL.EXTRACT.QVUI: AddPublicMem texture.tga failed for '%s'";
		} else if (assetArchiveWriterFinishMetadata(aw) != 0) {
			fail = "LOUDFAIL.EXTRACT.QVUI: assetArchiveWriterFinishMetadata failed for '%s'";
		}
	}
	free(aw);
	free(tga);
	if (fail) {
		sysLogPrintf(LOG_ERROR, fail, path);
		// Gives up the new archive instead of finishing it, so the rename does not take place and
		// an earlier archive stays.
		modArchiveAbort(zip);
		return -1;
	}
	if (modArchiveFinish(zip) != 0) {
		sysLogPrintf(LOG_ERROR, "LOUDFAIL.EXTRACT.QVUI: modArchiveFinish failed for '%s'", path);
		return -1;
	}
	return 1;
}

} // namespace

// Makes sure of the folder, then tries every row, going on after a failure. Returns the number of
// archives written, or -1 when a folder cannot be made; the failures of single rows show only in
// the log.
s32 qvguiThemeEmitQvuiZips(s32 force)
{
	sysLogPrintf(LOG_NOTE, "QVGUI emit: start force=%d total=%zu", force, (size_t)QVUI_ENTRY_COUNT);
	if (!fsDataDirEnsure()) {
		sysLogPrintf(LOG_ERROR, "LOUDFAIL.EXTRACT.QVUI: fsDataDirEnsure failed");
		return -1;
	}
	char dir[FS_PATH_MAX + 1], uiDir[FS_PATH_MAX + 8];
	fsDataDir(dir, sizeof(dir));
	snprintf(uiDir, sizeof(uiDir), "%s/ui", dir);
	char uiFull[FS_PATH_MAX + 8];
	fsFullPath(uiDir, uiFull, sizeof(uiFull));
	if (platPathType(uiFull) != PLAT_PATH_DIR && !fsCreateDir(uiDir)) {
		sysLogPrintf(LOG_ERROR, "LOUDFAIL.EXTRACT.QVUI: fsCreateDir(\"%s\") failed", uiDir);
		return -1;
	}
	s32 written = 0, skipped = 0, failed = 0;
	for (size_t i = 0; i < QVUI_ENTRY_COUNT; i++) {
		const QvuiEntry &e = k_QvuiEntries[i];
		sysLogPrintf(LOG_VERBOSE, "QVGUI emit: entry %zu/%zu id='%s' tex_index=%d", i + 1, (size_t)QVUI_ENTRY_COUNT,
				e.catalog_id, e.tex_index);
		const s32 rc = s_emitOne(e, force);
		// Each comparison adds 0 or 1, so every row is counted in exactly one of the three sums.
		written += rc > 0;
		skipped += rc == 0;
		failed += rc < 0;
	}
	sysLogPrintf(LOG_NOTE, "QVGUI emit: qvui written=%d skipped=%d failed=%d total=%zu (out=%s)", written, skipped,
			failed, (size_t)QVUI_ENTRY_COUNT, uiDir);
	return written;
}

void qvguiThemeExtractRomTextures(void)
{
	// Needs the general configs to be loaded. The 0 passed below means no force, so complete
	// archives are kept.
	if (!g_TexGeneralConfigs) {
		sysLogPrintf(LOG_ERROR, "QVGUI extract: g_TexGeneralConfigs is NULL -- texReset() not called");
		return;
	}
	qvguiThemeEmitQvuiZips(0);
}

// [SECTION] late init

namespace {

// decoded (when given) tells whether the image was sound, texture or not.
u32 s_uploadTga(const u8 *data, u32 size, u32 *w, u32 *h, bool *decoded = nullptr)
{
	// w and h are written only when decoding succeeds, so callers set them beforehand.
	if (size <= 17) {
		sysLogPrintf(LOG_WARNING, "QVGUI theme: in-memory TGA too small (%u bytes)", size);
		return 0;
	}
	u8 *rgba = nullptr;
	QvuiTgaInfo info;
	const s32 rc = qvguiUiTexTgaDecode(data, size, &rgba, w, h, &info);
	if (rc == QVUI_TGA_OOM) {
		sysLogPrintf(LOG_WARNING, "QVGUI theme: in-memory TGA OOM (%zu bytes %ux%u)", (size_t)info.w * info.h * 4,
				info.w, info.h);
		return 0;
	}
	if (rc != QVUI_TGA_OK) {
		sysLogPrintf(LOG_WARNING, "QVGUI theme: in-memory TGA unsupported (type=%u cmap=%u bpp=%u %ux%u filesize=%u)",
				info.type, info.cmap, info.bpp, info.w, info.h, size);
		return 0;
	}
	// Set before the upload: with no GL the texture is 0 even for a good image, and
	// qvguiUiTextureLoadBaseChrome uses this flag to tell the two cases apart.
	if (decoded) {
		*decoded = true;
	}
	const u32 tex = s_upload(rgba, *w, *h);
	free(rgba);
	return tex;
}

// The row's archive into a texture; 0 when missing or unusable.
u32 s_loadArchive(const QvuiEntry &e, u32 *w, u32 *h, char *path, size_t pathSize, bool *decoded = nullptr)
{
	// s_pathOf fills path before the file is tested, so the caller can name the expected archive
	// even when it is absent.
	if (!s_pathOf(e, path, pathSize) || platPathType(path) != PLAT_PATH_FILE || fsFileSize(path) <= 0) {
		return 0;
	}
	mod_archive_t *arc = modArchiveOpen(path);
	if (!arc) {
		sysLogPrintf(LOG_WARNING, "QVGUI theme: '%s' modArchiveOpen failed (\"%s\")", e.catalog_id, path);
		return 0;
	}
	u32 tex = 0;
	const s32 idx = modArchiveFindEntry(arc, "texture.tga");
	// Tests the unpacked size before extracting. The limit is a header plus four bytes a pixel at
	// the largest allowed dimensions, so a small archive cannot cause an unbounded allocation.
	if (idx >= 0 && modArchiveGetEntrySize(arc, idx) <= 18ull + 4ull * QVUI_IMAGE_MAX_DIM * QVUI_IMAGE_MAX_DIM) {
		u32 size = 0;
		u8 *data = (u8 *)modArchiveExtractAlloc(arc, idx, &size);
		if (data) {
			tex = s_uploadTga(data, size, w, h, decoded);
			free(data);
		}
	}
	modArchiveClose(arc);
	return tex;
}

} // namespace

void qvguiThemeLateInit(void)
{
	// Later calls do nothing until a reload or a shutdown has cleared the flag.
	if (s_ThemeLateInitDone) {
		return;
	}
	// The first look at the mods after the boot job, whose mod manager may have packed folder themes the
	// registry found at GUI start-up.
	qvguiThemeRescanMovedMods();
	sysLogPrintf(LOG_NOTE, "QVGUI theme: late init -- loading UI chrome textures from data/<romid>/ui/*.qvui "
			"(universal catalog reader)");
	u32 fromQvui = 0, procedural = 0;
	for (const QvuiEntry &e : k_QvuiEntries) {
		u32 w = 0, h = 0;
		char path[FS_PATH_MAX + 1] = "";
		u32 tex = s_loadArchive(e, &w, &h, path, sizeof(path));
		if (tex) {
			sysLogPrintf(LOG_NOTE, "QVGUI theme: '%s' <- .qvui (%ux%u)", e.catalog_id, w, h);
			char primary[FS_PATH_MAX + 32];
			// The two colons separate the archive's path from the member inside it.
			snprintf(primary, sizeof(primary), "%s::texture.tga", path);
			s_catalogUi(e.catalog_id, tex, w, h, ASSET_STATE_ACTIVE, primary);
			s_store(e.catalog_id, tex, w, h);
			// Its catalog entry now names the archive member just loaded: the catalog pass leaves it.
			s_CatalogUiApplied.insert(e.catalog_id);
			fromQvui++;
			continue;
		}
		// Without a usable archive the row's own generator name and size are used.
		w = e.proc_w;
		h = e.proc_h;
		std::vector<u8> px((size_t)w * h * 4);
		qvguiUiTexProcedural(e.proc_name, w, h, px.data());
		tex = s_upload(px.data(), w, h);
		sysLogPrintf(LOG_NOTE, "QVGUI theme: procedural '%s' (%s %ux%u) → GL %u", e.catalog_id, e.proc_name, w, h, tex);
		// The entry is made even when tex is 0, so the catalog lists every row in a headless run
		// as well.
		s_catalogUi(e.catalog_id, tex, w, h, ASSET_STATE_LOADED, nullptr);
		// Storing a 0 would delete and replace a texture that the id may still hold from an
		// earlier pass.
		if (tex) {
			s_store(e.catalog_id, tex, w, h);
		}
		procedural++;
	}
	// Has to be set before the mod pass below, which returns at once while it is false.
	s_ThemeLateInitDone = true;
	// qvguiThemeSetBgTexId keeps the pointer and not a copy of the text. A string literal lasts as
	// long as the program, which a temporary buffer would not.
	qvguiThemeSetBgTexId("base:ui_bg_haze");
	// Runs after the built-in rows so that an override of one of their ids replaces the built-in
	// image and not the other way round.
	qvguiThemeApplyEnabledModUiTextures();
	sysLogPrintf(LOG_NOTE, "QVGUI theme: late init complete -- %u from .qvui, %u procedural (total=%zu)", fromQvui,
			procedural, (size_t)QVUI_ENTRY_COUNT);
	// The chrome styles come up here too (once), so the dialog frame never waits for the game's texture table.
	qvguiChromeInitializeBaseMod();
}

// Runs the late init again without emptying the maps: s_store swaps each texture as its
// replacement arrives, and the mod overrides are applied again on top. The lookups answer 0 until
// the rows are done.
void qvguiThemeReloadQvuiSourceTextures(void)
{
	s_ThemeLateInitDone = false;
	qvguiThemeLateInit();
}

// [SECTION] mod overrides and catalog images

namespace {

// A bounded scanner over the mod.json text: strings are raw between quotes, nothing is decoded.
struct Scan {
	const char *p, *end;
	enum Kind { END, LBRACE, RBRACE, LBRACK, RBRACK, COLON, COMMA, STRING, SCALAR, ERROR };
	Kind kind = END;
	// s and n mark the current token inside the scanned text. It is not zero-terminated and lives
	// only as long as that text; s_copy makes a proper string of it.
	const char *s = nullptr;
	size_t n = 0;

	// Reads one token and makes it current. It never reads at or past end, and a zero byte ends
	// the text early.
	Kind next()
	{
		while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) {
			p++;
		}
		s = p;
		n = 0;
		if (p >= end || !*p) {
			return kind = END;
		}
		const char c = *p++;
		switch (c) {
		case '{': return kind = LBRACE;
		case '}': return kind = RBRACE;
		case '[': return kind = LBRACK;
		case ']': return kind = RBRACK;
		case ':': return kind = COLON;
		case ',': return kind = COMMA;
		case '"':
			// A string token leaves out its quotes, so s moves past the opening one.
			s = p;
			while (p < end && *p && *p != '"') {
				// A backslash takes the next character with it, so an escaped quote does not end
				// the string. Both characters stay in the token: a\"b has a length of 4.
				if (*p == '\\' && p + 1 < end && p[1]) {
					p++;
				}
				p++;
			}
			n = (size_t)(p - s);
			if (p < end && *p == '"') {
				p++;
				return kind = STRING;
			}
			// The text ended before the closing quote.
			return kind = ERROR;
		default:
			// Covers numbers and lower-case words such as true or null. They are only delimited
			// and not checked, since the callers skip them.
			if ((c >= '0' && c <= '9') || c == '-' || (c >= 'a' && c <= 'z')) {
				while (p < end && ((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'z') || *p == '.' || *p == '-' ||
							*p == '+' || *p == 'E')) {
					p++;
				}
				n = (size_t)(p - s);
				return kind = SCALAR;
			}
			return kind = ERROR;
		}
	}
	bool is(const char *key) const
	{
		return kind == STRING && strlen(key) == n && memcmp(s, key, n) == 0;
	}
	// Skips the value whose first token is current; false on a malformed text.
	bool skipValue()
	{
		if (kind == STRING || kind == SCALAR) {
			return true;
		}
		if (kind != LBRACE && kind != LBRACK) {
			return false;
		}
		// One depth serves both kinds of bracket. For {"a":[1,2]} it goes 1, 2, 1, 0 and stops
		// with the last brace as the current token.
		s32 depth = 1;
		while (depth > 0) {
			const Kind k = next();
			if (k == END || k == ERROR) {
				return false;
			}
			depth += (k == LBRACE || k == LBRACK) ? 1 : (k == RBRACE || k == RBRACK) ? -1 : 0;
		}
		return true;
	}
};

void s_copy(char *dst, size_t cap, const Scan &sc)
{
	// cap must be at least 1. A longer token is cut: 80 characters copied into 64 bytes leave 63
	// and the terminator.
	const size_t n = sc.n < cap - 1 ? sc.n : cap - 1;
	memcpy(dst, sc.s, n);
	dst[n] = '\0';
}

// Walks the items between open and close, commas skipped: fn(sc) is called with the current token at each item and
// must consume it.
template <typename F> bool s_items(Scan &sc, Scan::Kind open, Scan::Kind close, F fn)
{
	if (sc.kind != open) {
		return false;
	}
	for (;;) {
		Scan::Kind k = sc.next();
		if (k == close) {
			return true;
		}
		// Commas are passed over wherever they stand, so a trailing or absent one does not fail
		// the text.
		if (k == Scan::COMMA) {
			continue;
		}
		// The end of the text and an error reach fn as well. fn has to answer false for them, as
		// skipValue and the key test of s_object do; otherwise this loop would not end.
		if (!fn(sc)) {
			return false;
		}
	}
}

// Walks an object's members: fn(key, sc) is called with the current token at the value, and must consume it.
template <typename F> bool s_object(Scan &sc, F fn)
{
	// Takes a string key and a colon, then moves to the value before calling fn. Keys longer than
	// 63 characters are cut before they are compared.
	return s_items(sc, Scan::LBRACE, Scan::RBRACE, [&fn](Scan &member) {
		if (member.kind != Scan::STRING) {
			return false;
		}
		char key[64];
		s_copy(key, sizeof(key), member);
		if (member.next() != Scan::COLON) {
			return false;
		}
		member.next();
		return static_cast<bool>(fn(key, member));
	});
}

template <typename F> bool s_array(Scan &sc, F fn)
{
	return s_items(sc, Scan::LBRACK, Scan::RBRACK, fn);
}

} // namespace

// Finds the textures of "ui" components and reports each one to cb as it goes. A null cb only
// counts. {"components":[{"textures":[{"catalog_id":"a","path":"b.tga"}],"type":"ui"}]} makes one
// call with "a" and "b.tga" and returns 1. The strings passed to cb are valid only during the
// call.
s32 qvguiUiTexScanModJson(const char *text, size_t len, qvui_override_cb cb, void *user)
{
	if (!text) {
		return 0;
	}
	Scan sc{ text, text + len };
	s32 count = 0;
	sc.next();
	s_object(sc, [&](const char *key, Scan &v) {
		// Other members of the document have to be skipped as a whole, or their inner tokens would
		// be taken for keys.
		if (strcmp(key, "components") != 0 || v.kind != Scan::LBRACK) {
			return v.skipValue();
		}
		return s_array(v, [&](Scan &el) {
			if (el.kind != Scan::LBRACE) {
				return el.skipValue();
			}
			// "type" may follow "textures": read the object once, keep its textures, act when it was "ui".
			char type[32] = "";
			std::vector<std::pair<std::string, std::string>> textures;
			const bool ok = s_object(el, [&](const char *k2, Scan &v2) {
				if (strcmp(k2, "type") == 0 && v2.kind == Scan::STRING) {
					s_copy(type, sizeof(type), v2);
					return true;
				}
				if (strcmp(k2, "textures") != 0 || v2.kind != Scan::LBRACK) {
					return v2.skipValue();
				}
				return s_array(v2, [&](Scan &t) {
					if (t.kind != Scan::LBRACE) {
						return t.skipValue();
					}
					char id[64] = "", path[256] = "";
					const bool tok = s_object(t, [&](const char *k3, Scan &v3) {
						if (v3.kind == Scan::STRING && strcmp(k3, "catalog_id") == 0) {
							s_copy(id, sizeof(id), v3);
							return true;
						}
						if (v3.kind == Scan::STRING && strcmp(k3, "path") == 0) {
							s_copy(path, sizeof(path), v3);
							return true;
						}
						return v3.skipValue();
					});
					// An item without an id or without a path is dropped quietly, and the scan
					// goes on.
					if (tok && id[0] && path[0]) {
						textures.emplace_back(id, path);
					}
					return tok;
				});
			});
			// Runs before ok is returned, so the textures read ahead of a malformed spot are still
			// reported.
			if (strcmp(type, "ui") == 0) {
				for (const auto &t : textures) {
					count++;
					if (cb) {
						cb(t.first.c_str(), t.second.c_str(), user);
					}
				}
			}
			return ok;
		});
	});
	return count;
}

namespace {

// Carries one mod through the scan: its folder as given for joining names, the same folder
// resolved for the containment test, and the number of overrides that took effect.
struct OverrideCtx {
	const char *modDir;
	char realDir[PATH_MAX];
	s32 applied;
};

// Checks the name as text first, then resolves the joined path and compares it with the resolved
// mod folder, because a harmless-looking name can still lead elsewhere through a link.
void s_applyOverride(const char *id, const char *path, void *user)
{
	OverrideCtx *ctx = (OverrideCtx *)user;
	char joined[PATH_MAX], real[PATH_MAX];
	const char *why = nullptr;
	if (!fsOutsideNameCheck(path, 0, &why) || !fsOutsideNameJoin(ctx->modDir, path, joined, sizeof(joined))) {
		sysLogPrintf(LOG_WARNING, "QVGUI theme: mod texture path '%s' for '%s' refused (%s)", path, id,
				why ? why : "too long");
		return;
	}
	const size_t n = strlen(ctx->realDir);
	// The slash test is needed beside the prefix test: with the folder "/m/a", the path
	// "/m/ab/x.png" has the same first four characters but is refused because the next one is 'b'.
	if (!platRealPath(joined, real, sizeof(real)) || strncmp(real, ctx->realDir, n) != 0 || real[n] != '/') {
		sysLogPrintf(LOG_WARNING, "QVGUI theme: mod texture '%s' for '%s' does not resolve inside '%s'; skipped", path,
				id, ctx->modDir);
		return;
	}
	// Loads the resolved path, the very one that was just compared.
	const u32 tex = qvguiThemeLoadImageFile(id, real);
	if (!tex) {
		return;
	}
	// The size was stored by the load a moment ago; a non-zero tex guarantees that the entry
	// exists.
	const auto &dims = s_ThemeTexDims[id];
	s_catalogUi(id, tex, dims.first, dims.second, ASSET_STATE_LOADED, nullptr);
	ctx->applied++;
}

struct CatalogCtx {
	std::vector<std::pair<std::string, std::string>> items;
};

// Keeps the enabled entries whose data comes from a plain file. Id and path are copied into the
// context, so they can be sorted and used after the iteration.
void s_collectFileEntry(const asset_entry *e, void *user)
{
	if (!e->enabled) {
		return;
	}
	const asset_data_handle_t h = catalogEffectiveHandle(e);
	if (h.provider != fileProvider()) {
		return;
	}
	const char *path = fileProviderPath(h);
	if (path && path[0]) {
		((CatalogCtx *)user)->items.emplace_back(e->id, path);
	}
}

void s_applyCatalogAssets(void)
{
	s32 textures = 0, fonts = 0;
	for (asset_type_e type : { ASSET_UI, ASSET_FONT }) {
		CatalogCtx ctx;
		assetCatalogIterateByType(type, s_collectFileEntry, &ctx);
		// Sorting by id and then by path makes the load order independent of the order in which
		// the catalog iterates.
		std::sort(ctx.items.begin(), ctx.items.end());
		for (const auto &it : ctx.items) {
			// Only successes are entered in the set, so a file that failed is tried again on the
			// next pass.
			if (s_CatalogUiApplied.count(it.first)) {
				continue;
			}
			const char *path = it.second.c_str();
			if (s_endsWithCi(path, ".png") || s_endsWithCi(path, ".tga")) {
				if (qvguiThemeLoadImageFile(it.first.c_str(), path)) {
					s_CatalogUiApplied.insert(it.first);
					textures++;
				}
			} else if (s_endsWithCi(path, ".ttf") || s_endsWithCi(path, ".otf")) {
				if (qvguiFontMgrGetCount() == 0) {
					qvguiFontMgrInit();
				}
				// Counted after the font manager's start-up, so fonts added there are not taken
				// for this one. A growing count is the sign that the load worked.
				const s32 before = qvguiFontMgrGetCount();
				qvguiFontMgrLoadFont(it.first.c_str(), path, 24.0f);
				if (qvguiFontMgrGetCount() > before) {
					s_CatalogUiApplied.insert(it.first);
					fonts++;
				}
			}
		}
	}
	if (textures || fonts) {
		sysLogPrintf(LOG_NOTE, "QVGUI theme: applied %d catalog UI texture(s), %d catalog font(s)", textures, fonts);
	}
}

} // namespace

// Applies the overrides of the enabled mods, then the catalog's images and fonts. It does nothing
// until the built-in rows are loaded, since they would overwrite the result.
void qvguiThemeApplyEnabledModUiTextures(void)
{
	if (!s_ThemeLateInitDone) {
		return;
	}
	s32 total = 0;
	// Without a mod manager the reference is null and the count 0, so the loop body and its other
	// weak calls are never reached.
	const s32 count = modmgrGetCount ? modmgrGetCount() : 0;
	// Mods are taken in index order; when two supply the same id, the later one wins because
	// s_store replaces.
	for (s32 i = 0; i < count; i++) {
		const char *dir = modmgrGetModDir(i);
		if (!modmgrGetModEnabled(i) || !dir || !dir[0]) {
			continue;
		}
		char jsonPath[PATH_MAX];
		snprintf(jsonPath, sizeof(jsonPath), "%s/mod.json", dir);
		const s32 size = platPathType(jsonPath) == PLAT_PATH_FILE ? fsFileSize(jsonPath) : 0;
		// A mod.json that is empty, absent or larger than 65536 bytes is passed over before it is
		// read into memory.
		if (size <= 0 || size > 64 * 1024) {
			continue;
		}
		u32 len = 0;
		char *text = (char *)fsFileLoad(jsonPath, &len);
		if (!text) {
			continue;
		}
		OverrideCtx ctx{ dir, "", 0 };
		// Without a resolved folder the containment test would have nothing to compare with, so
		// the mod's textures are left out.
		if (platRealPath(dir, ctx.realDir, sizeof(ctx.realDir))) {
			qvguiUiTexScanModJson(text, len, s_applyOverride, &ctx);
		}
		free(text);
		if (ctx.applied > 0) {
			sysLogPrintf(LOG_NOTE, "QVGUI theme: mod '%s' provided %d UI texture override(s)", modmgrGetModId(i),
					ctx.applied);
		}
		total += ctx.applied;
	}
	sysLogPrintf(LOG_NOTE, "QVGUI theme: %d UI texture override(s) applied from mods", total);
	// Comes last, so a catalog file that has not been applied yet replaces a mod's texture of the
	// same id.
	s_applyCatalogAssets();
}

// [SECTION] extraction check and lookups

namespace {

// Bit i stands for row i of the table: with rows 0 and 2 absent the mask is 0x5. The 64 bits limit
// the table to 64 rows.
u64 s_missingMask(void)
{
	u64 mask = 0;
	for (size_t i = 0; i < QVUI_ENTRY_COUNT; i++) {
		if (!s_archivePresent(k_QvuiEntries[i])) {
			mask |= 1ull << i;
		}
	}
	return mask;
}

void s_listMissing(u64 mask, const char *label)
{
	for (size_t i = 0; i < QVUI_ENTRY_COUNT; i++) {
		if (mask & (1ull << i)) {
			char path[FS_PATH_MAX + 1] = "";
			s_pathOf(k_QvuiEntries[i], path, sizeof(path));
			sysLogPrintf(LOG_NOTE, "  %s: %s (%s)", label, k_QvuiEntries[i].catalog_id, path);
		}
	}
}

// One file to generate: where it goes, which generator draws it and its size in pixels.
struct ModernTex {
	const char *file, *gen;
	u32 w, h;
};

// Draws one generated image into out, which must hold w * h * 4 bytes. Names other than the three
// tested ones get the coarse noise.
void s_modern(const char *gen, u32 w, u32 h, u8 *out)
{
	if (strcmp(gen, "solid") == 0) {
		qvguiUiTexProcedural("solid", w, h, out);
		return;
	}
	if (strcmp(gen, "modern_haze") == 0) {
		for (u32 y = 0; y < h; y++) {
			for (u32 x = 0; x < w; x++) {
				const double dx = (double)x / w - 0.5, dy = (double)y / h - 0.5;
				const double d = sqrt(dx * dx + dy * dy);
				// Brightness falls with the distance from the middle: 80 at the centre and 40 once
				// the distance reaches half the image, where min stops it. The alpha is 40 higher,
				// so it runs from 120 down to 80.
				const u8 v = (u8)((1.0 - std::min(2.0 * d, 1.0) * 0.5) * 80.0);
				u8 *px = out + ((size_t)y * w + x) * 4;
				px[0] = px[1] = px[2] = v;
				px[3] = (u8)(v + 40);
			}
		}
		return;
	}
	const bool fine = strcmp(gen, "modern_fine") == 0;
	u32 s = fine ? 0xCAFEBABEu : 0xBEEFCAFEu;
	for (u32 i = 0; i < w * h; i++) {
		s ^= s << 13;
		s ^= s >> 17;
		s ^= s << 5;
		u8 *px = out + (size_t)i * 4;
		// The fine noise lies between 60 and 91. The coarse mask 0x2F leaves out one bit, so its
		// values fall into two bands, 50 to 65 and 82 to 97.
		const u8 v = fine ? (u8)(((s >> 8) & 0x1F) + 60) : (u8)(((s >> 10) & 0x2F) + 50);
		px[0] = px[1] = px[2] = v;
		px[3] = fine ? 40 : 30;
	}
}

void s_generateModernUi(void)
{
	static const ModernTex k_Modern[] = {
		{ "mods/qv-modern-ui/textures/ui_bg_haze.tga", "modern_haze", 64, 64 },
		{ "mods/qv-modern-ui/textures/ui_particles.tga", "solid", 1, 1 },
		{ "mods/qv-modern-ui/textures/ui_noise_sm.tga", "modern_fine", 16, 16 },
		{ "mods/qv-modern-ui/textures/ui_noise_lg.tga", "modern_coarse", 16, 16 },
	};
	sysLogPrintf(LOG_NOTE, "QVGUI: generating qv-modern-ui textures...");
	// Parents first, since each folder is created inside the one before.
	fsCreateDir("mods");
	fsCreateDir("mods/qv-modern-ui");
	fsCreateDir("mods/qv-modern-ui/textures");
	for (const ModernTex &m : k_Modern) {
		std::vector<u8> px((size_t)m.w * m.h * 4);
		s_modern(m.gen, m.w, m.h, px.data());
		u32 size = 0;
		u8 *tga = qvguiUiTexTgaEncode(px.data(), m.w, m.h, &size);
		char tmp[PATH_MAX];
		// The image is written under a temporary name and renamed when complete, so an interrupted
		// write does not leave half a file under the final name.
		snprintf(tmp, sizeof(tmp), "%s.tmp", m.file);
		FILE *f = tga ? fopen(tmp, "wb") : nullptr;
		bool ok = f && fwrite(tga, 1, size, f) == size;
		// Buffered bytes may reach the disk only on closing, so the result of fclose counts too.
		// It stands before ok so that the file is closed even after a failed write.
		ok = (f && fclose(f) == 0) && ok;
		ok = ok && rename(tmp, m.file) == 0;
		free(tga);
		if (!ok) {
			remove(tmp);
			sysLogPrintf(LOG_ERROR, "QVGUI extract: cannot write '%s'", m.file);
			continue;
		}
		sysLogPrintf(LOG_NOTE, "QVGUI: generated %s (%ux%u)", m.file, m.w, m.h);
	}
	sysLogPrintf(LOG_NOTE, "QVGUI: qv-modern-ui texture generation complete");
}

} // namespace

// Called from the GUI frame and waits until the game's texture configs exist and no boot job is
// running. Then it writes the absent archives once, reloads the textures and handles the two
// command-line switches.
void qvguiThemeCheckExtract(void)
{
	if (s_ExtractCheckDone || !g_TexGeneralConfigs || (bootProgressIsActive() && !bootProgressIsComplete())) {
		return;
	}
	// Set before the work, so a failed extraction is not repeated every frame; qvguiThemeShutdown
	// allows another try.
	s_ExtractCheckDone = true;
	const u64 mask = s_missingMask();
	if (mask) {
		sysLogPrintf(LOG_NOTE, "QVGUI theme: %u of %zu base UI .qvui ZIPs missing (mask=0x%llx) -- auto-emitting from "
				"source data", (u32)__builtin_popcountll(mask), (size_t)QVUI_ENTRY_COUNT, (unsigned long long)mask);
		s_listMissing(mask, "MISSING");
		fsDataDirEnsure();
		qvguiThemeEmitQvuiZips(0);
		// Looks at the disk again instead of relying on the count that the emit returns.
		const u64 still = s_missingMask();
		if (still) {
			sysLogPrintf(LOG_WARNING, "QVGUI theme: emit ran but %u .qvui ZIP(s) still missing (mask=0x%llx) -- check "
					"ROM data and file permissions", (u32)__builtin_popcountll(still), (unsigned long long)still);
			s_listMissing(still, "STILL MISSING");
		} else {
			sysLogPrintf(LOG_NOTE, "QVGUI theme: emit verified -- all %zu .qvui ZIPs present, reloading theme textures",
					(size_t)QVUI_ENTRY_COUNT);
		}
		// Reloads even when some archives are still absent, so that those just written replace
		// their stand-bys.
		qvguiThemeReloadQvuiSourceTextures();
	}
	if (sysArgCheck("--extract-ui-textures")) {
		qvguiThemeExtractRomTextures();
	}
	if (sysArgCheck("--generate-modern-ui")) {
		s_generateModernUi();
	}
	qvguiChromeInitializeBaseMod();
	bootApplyDeferredDebugLoadCatalogAssets();
}

// The GUI frame's hook.
extern "C" void qvguiThemePendingExtractionCheck(void)
{
	qvguiThemeCheckExtract();
}

s32 qvguiThemeUiTexturesReady(void)
{
	return s_ThemeLateInitDone ? 1 : 0;
}

// Answers 0 for an unknown id as well as before the late init. It uses find because the index
// operator would add an empty entry for each unknown id.
u32 qvguiThemeGetTexture(const char *catalog_id)
{
	if (!s_ThemeLateInitDone || !catalog_id || !catalog_id[0]) {
		return 0;
	}
	auto it = s_ThemeTexCache.find(catalog_id);
	return it == s_ThemeTexCache.end() ? 0 : it->second;
}

// Returns 1 and the size for a known id. Otherwise it returns 0 and writes zeros, so the outputs
// are defined either way.
s32 qvguiThemeGetTextureSize(const char *catalog_id, s32 *out_w, s32 *out_h)
{
	s32 w = 0, h = 0, ok = 0;
	if (s_ThemeLateInitDone && catalog_id && catalog_id[0]) {
		auto it = s_ThemeTexDims.find(catalog_id);
		if (it != s_ThemeTexDims.end()) {
			w = (s32)it->second.first;
			h = (s32)it->second.second;
			ok = 1;
		}
	}
	if (out_w) {
		*out_w = w;
	}
	if (out_h) {
		*out_h = h;
	}
	return ok;
}

void qvguiThemeShutdown(void)
{
	// Deletes the GPU textures before the map is cleared, since the map holds the only list of
	// their names.
	for (auto &it : s_ThemeTexCache) {
		s_delete(it.second);
	}
	s_ThemeTexCache.clear();
	s_ThemeTexDims.clear();
	s_CatalogUiApplied.clear();
	// Clearing both flags lets a later start run the late init and the extraction check from the
	// beginning.
	s_ThemeLateInitDone = false;
	s_ExtractCheckDone = false;
	sysLogPrintf(LOG_NOTE, "QVGUI theme: shutdown");
}

extern "C" void qvguiThemeRuntimeShutdown(void)
{
	qvguiThemeShutdown();
}

// [SECTION] the chrome's texture calls

extern "C" s32 qvguiUiTextureExists(const char *id)
{
	// Looks straight into the map and does not wait for the late init, unlike
	// qvguiThemeGetTexture.
	return id && s_ThemeTexCache.count(id) ? 1 : 0;
}

extern "C" s32 qvguiUiTextureRegisterFile(const char *id, const char *path)
{
	// Success here means that a texture was made, so without GL the answer is 0 even for a good
	// file.
	return qvguiThemeLoadImageFile(id, path) ? 1 : 0;
}

// Deletes the texture and removes the id from both maps. An unknown or null id does nothing, so a
// second release does no harm.
extern "C" void qvguiUiTextureRelease(const char *id)
{
	if (!id) {
		return;
	}
	auto it = s_ThemeTexCache.find(id);
	if (it == s_ThemeTexCache.end()) {
		return;
	}
	s_delete(it->second);
	s_ThemeTexCache.erase(it);
	s_ThemeTexDims.erase(id);
}

extern "C" s32 qvguiUiTextureLoadBaseChrome(u32 *outW, u32 *outH, char *archivePath, size_t pathSize)
{
	// Relies on the chrome frame being the last row of the table: a row added behind it would be
	// loaded in its place.
	const QvuiEntry &e = k_QvuiEntries[QVUI_ENTRY_COUNT - 1];
	u32 w = 0, h = 0;
	char path[FS_PATH_MAX + 1] = "";
	bool decoded = false;
	const u32 tex = s_loadArchive(e, &w, &h, path, sizeof(path), &decoded);
	// The path is handed out before the result is tested, so the caller can name the archive after
	// a failure too.
	if (archivePath && pathSize) {
		snprintf(archivePath, pathSize, "%s", path);
	}
	// Headless, a sound archive counts as loaded: there is only nothing to upload it to.
	if (!tex && !(decoded && s_noGl())) {
		return 0;
	}
	if (tex) {
		s_store(e.catalog_id, tex, w, h);
	}
	if (outW) {
		*outW = w;
	}
	if (outH) {
		*outH = h;
	}
	return 1;
}

// Opens the archive only to look up names and reads no contents. A file that is absent, empty or
// unreadable answers 0, just like one that lacks a member.
s32 qvguiUiArchiveHasMembers(const char *path, const char *member1, const char *member2)
{
	if (platPathType(path) != PLAT_PATH_FILE || fsFileSize(path) <= 0) {
		return 0;
	}
	mod_archive_t *arc = modArchiveOpen(path);
	if (!arc) {
		return 0;
	}
	const bool ok = modArchiveFindEntry(arc, member1) >= 0 && modArchiveFindEntry(arc, member2) >= 0;
	modArchiveClose(arc);
	return ok ? 1 : 0;
}
