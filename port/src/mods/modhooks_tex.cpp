/*
 * Mod texture hooks: what the texture loader asks before it takes a texture
 * from the console data.
 *
 * Two sources answer, in this order. A public image (PNG, TGA, JPEG, BMP)
 * that a catalog entry names for the texture number becomes an RGBA32
 * source: one u32 per pixel (red in the top byte, alpha in the low byte),
 * rows top to bottom, each row padded with 0 pixels to a multiple of 4.
 * Otherwise a legacy compressed texture file ("textures/%04x.bin", or an
 * override that is not an image) is copied as the console blob would be.
 *
 * Mod data never ends the process: a broken, oversized or unreadable image
 * is logged with its number and path, recorded as a fallback and the
 * console texture is used. Only when the source policy names textures
 * ("Debug.AssetSourceOnlyType") is every such fallback fatal.
 *
 * Tests that link the engine without the catalog's data install their own
 * sources with texSetSourceHooks; a set hook answers instead of this file.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "asset_source_debug.h"
#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "assetprovider.h"
#include "fs.h"
#include "game/tex.h"
#include "modhooks.h"
#include "romimport_svc.h"
#include <stb_image.h>
#include "system.h"

/* Larger files are refused unread: no editable texture of at most 255 x 255 comes near it. */
#define MODTEX_FILE_MAX (32u * 1024u * 1024u)
#define MODTEX_DIM_MAX 255

/* Weak: programs without the ROM import have no solo-mission flag and never run one. */
#pragma weak g_NotLoadMod

static bool s_soloMission(void)
{
	return &g_NotLoadMod && g_NotLoadMod;
}

static texrgba32sourcefn s_Rgba32Fn;
static texblobsourcefn s_BlobFn;
static s32 s_TexturesDirKnown;
static s32 s_TexturesDirPresent;

extern "C" void texSetSourceHooks(texrgba32sourcefn rgba32, texblobsourcefn blob)
{
	s_Rgba32Fn = rgba32;
	s_BlobFn = blob;
}

// [SECTION] names

static const char *s_leaf(const char *path)
{
	const char *member = strstr(path, "::");
	if (member) {
		return member + 2;
	}
	const char *leaf = path;
	for (const char *p = path; *p; p++) {
		if (*p == '/' || *p == '\\') {
			leaf = p + 1;
		}
	}
	return leaf;
}

static bool s_hasImageEnding(const char *name)
{
	const char *dot = strrchr(name, '.');
	if (!dot) {
		return false;
	}
	static const char *const endings[] = {".png", ".tga", ".jpg", ".jpeg", ".bmp"};
	for (const char *e : endings) {
		if (strcasecmp(dot, e) == 0) {
			return true;
		}
	}
	return false;
}

extern "C" s32 modTexturePathHasImageExtension(const char *path)
{
	return path && path[0] && s_hasImageEnding(s_leaf(path)) ? 1 : 0;
}

static bool s_texturesDirPresent(void)
{
	if (!s_TexturesDirKnown) {
		s_TexturesDirPresent = fsFileSize("textures/") >= 0;
		s_TexturesDirKnown = 1;
	}
	return s_TexturesDirPresent != 0;
}

// [SECTION] public image sources

static const char *s_entryPath(const asset_entry *e)
{
	if (e->source.primary.provider == fileProvider()) {
		const char *p = fileProviderPath(e->source.primary);
		if (p && p[0]) {
			return p;
		}
	}
	return e->ext.texture.file_path[0] ? e->ext.texture.file_path : nullptr;
}

extern "C" s32 modTextureFindDirectPublicSource(s32 texturenum, const char **outPath, s32 *outIndex)
{
	*outPath = nullptr;
	*outIndex = -1;
	s32 pool = assetCatalogGetPoolSize();
	for (s32 i = 0; i < pool; i++) {
		const asset_entry *e = assetCatalogGetByIndex(i);
		if (!e || !e->occupied || !e->enabled || e->type != ASSET_TEXTURE) {
			continue;
		}
		if (e->source_texnum != texturenum && e->ext.texture.texture_id != texturenum) {
			continue;
		}
		*outPath = s_entryPath(e);
		*outIndex = i;
		return 1;
	}
	return 0;
}

static bool s_strict(void)
{
	return assetSourceDebugIsEnabledFor(ASSET_TEXTURE) != 0;
}

/* A public image that cannot be used: fatal in strict operation, else logged and recorded. */
static s32 s_imageFailure(s32 n, const char *path, const char *id, const char *reason)
{
	if (s_strict()) {
		sysFatalError("ASSET.SOURCE_ONLY: texture %d maps to public image source '%s' for texture '%s' but %s; "
			"refusing ROM/static fallback.",
			n, path ? path : "?", id ? id : "?", reason ? reason : "load failed");
	}
	sysLogPrintf(LOG_ERROR, "MOD: texture %d public image source \"%s\" (%s): %s; using the console texture", n,
		path ? path : "?", id ? id : "?", reason ? reason : "load failed");
	assetFallbackRecord(ASSET_TEXTURE, n, "public image failed -> ROM texture");
	return 0;
}

/*
 * Packs decoded RGBA bytes into the source record's rows. Returns 0 with
 * the record filled, or the reason the image cannot be used.
 */
extern "C" const char *modTexturePackRgba32(const u8 *rgba, s32 width, s32 height, modtexrgba32source *out)
{
	if (width <= 0 || height <= 0) {
		return "the image could not be decoded";
	}
	if (width > MODTEX_DIM_MAX || height > MODTEX_DIM_MAX) {
		return "the image exceeds the 255x255 runtime texture header limit";
	}
	s32 stride = (width + 3) & ~3;
	size_t bytes = (size_t)height * (size_t)stride * 4;
	u32 *pixels = (u32 *)calloc(bytes, 1);
	if (!pixels) {
		return "runtime texture allocation failed";
	}
	for (s32 y = 0; y < height; y++) {
		const u8 *src = rgba + (size_t)y * width * 4;
		u32 *dst = pixels + (size_t)y * stride;
		for (s32 x = 0; x < width; x++) {
			const u8 *p = src + x * 4;
			dst[x] = (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3];
		}
	}
	out->pixels = pixels;
	out->width = width;
	out->height = height;
	out->stride_pixels = stride;
	out->data_size = (s32)bytes;
	return nullptr;
}

/* Sizes, decodes and packs image bytes; the reason on failure. */
extern "C" const char *modTextureDecodeRgba32(const void *data, u32 size, modtexrgba32source *out)
{
	if (!data || size == 0) {
		return "the image file could not be read";
	}
	if (size > MODTEX_FILE_MAX) {
		return "the image file is too large to decode";
	}
	int w = 0, h = 0, comp = 0;
	if (!stbi_info_from_memory((const stbi_uc *)data, (int)size, &w, &h, &comp) || w <= 0 || h <= 0) {
		return "the image could not be decoded";
	}
	// Refused before decoding: an oversized header never costs its pixel block.
	if (w > MODTEX_DIM_MAX || h > MODTEX_DIM_MAX) {
		return "the image exceeds the 255x255 runtime texture header limit";
	}
	stbi_uc *rgba = stbi_load_from_memory((const stbi_uc *)data, (int)size, &w, &h, &comp, 4);
	if (!rgba) {
		return "the image could not be decoded";
	}
	const char *reason = modTexturePackRgba32(rgba, w, h, out);
	stbi_image_free(rgba);
	return reason;
}

static void s_copyText(char *dst, size_t cap, const char *src)
{
	snprintf(dst, cap, "%s", src ? src : "");
}

extern "C" s32 modTextureLoadRgba32Source(s32 texturenum, modtexrgba32source *source)
{
	if (!source) {
		return -1;
	}
	*source = modtexrgba32source{};
	if (s_Rgba32Fn) {
		return s_Rgba32Fn(texturenum, source);
	}
	s32 n = texturenum;
	CatalogResolveResult r = catalogResolveTexture(n);
	const char *resolvedId = r.catalog_id >= 0 ? catalogEntryIdAt(r.catalog_id) : nullptr;
	if (r.source_only_blocked) {
		sysFatalError("ASSET.SOURCE_ONLY: texture %d maps to '%s' but has no public FileProvider source; refusing "
			"ROM/static fallback.",
			n, resolvedId ? resolvedId : "?");
	}

	const char *path = nullptr;
	s32 index = -1;
	if (r.is_mod_override && r.path) {
		path = r.path;
		index = r.catalog_id;
	} else if (r.catalog_id < 0 || !modTextureFindDirectPublicSource(n, &path, &index)) {
		// The resolve indexes every usable entry by number: when none claims n the walk finds none either,
		// so the loader's common case costs no scan of the catalog.
		return 0;
	}
	const asset_entry *e = index >= 0 ? assetCatalogGetByIndex(index) : nullptr;
	const char *id = e ? e->id : resolvedId;
	if (!path) {
		return s_strict() ? s_imageFailure(n, nullptr, id, "the catalog entry has no public FileProvider image source")
						  : 0;
	}
	if (s_soloMission() && !(e && e->bundled)) {
		return 0;
	}
	if (!modTexturePathHasImageExtension(path)) {
		return s_strict() ? s_imageFailure(n, path, id, "the selected public source is not an editable image source")
						  : 0;
	}

	s32 size = fsFileSize(path);
	if (size > (s32)MODTEX_FILE_MAX) {
		return s_imageFailure(n, path, id, "the image file is too large to decode");
	}
	u32 len = 0;
	void *data = size > 0 ? fsFileLoad(path, &len) : nullptr;
	const char *reason = modTextureDecodeRgba32(data, data ? len : 0, source);
	free(data);
	if (reason) {
		modTextureFreeRgba32Source(source);
		return s_imageFailure(n, path, id, reason);
	}
	s_copyText(source->catalog_id, sizeof(source->catalog_id), id);
	s_copyText(source->path, sizeof(source->path), path);
	sysLogPrintf(LOG_NOTE, "CATALOG: tex %d -> public image source \"%s\" (entry %d, %dx%d RGBA32)", n, path, index,
		source->width, source->height);
	return 1;
}

extern "C" void modTextureFreeRgba32Source(modtexrgba32source *source)
{
	if (source) {
		free(source->pixels);
		*source = modtexrgba32source{};
	}
}

// [SECTION] legacy compressed textures

extern "C" s32 modTextureLoad(s32 texturenum, void *buffer, s32 buffersize)
{
	if (s_BlobFn) {
		return s_BlobFn(texturenum, buffer, buffersize);
	}
	s32 n = texturenum;
	if (s_soloMission()) {
		return -1;
	}
	CatalogResolveResult r = catalogResolveTexture(n);
	const char *id = r.catalog_id >= 0 ? catalogEntryIdAt(r.catalog_id) : nullptr;
	if (r.source_only_blocked) {
		sysFatalError("ASSET.SOURCE_ONLY: texture %d maps to '%s' but has no public FileProvider source; refusing "
			"ROM/static fallback.",
			n, id ? id : "?");
	}
	if (!buffer || buffersize <= 0) {
		return -1;
	}
	if (r.is_mod_override && r.path) {
		const char *dot = strrchr(r.path, '.');
		if (dot && s_hasImageEnding(dot)) {
			sysLogPrintf(LOG_WARNING,
				"MOD: texture %d catalog path is public image source (%s); skipping legacy compressed texture loader",
				n, r.path);
			return -1;
		}
		if (s_strict()) {
			sysFatalError("ASSET.SOURCE_ONLY: texture %d maps to public source '%s' but the catalog path is not an "
				"editable image source; refusing legacy compressed texture fallback.",
				n, r.path);
		}
		s32 got = fsFileLoadTo(r.path, buffer, (u32)buffersize);
		if (got > 0) {
			sysLogPrintf(LOG_NOTE, "CATALOG: tex %d \xe2\x86\x92 mod override \"%s\" (entry %d)", n, r.path,
				r.catalog_id);
			return got;
		}
		sysLogPrintf(LOG_WARNING, "MOD: texture %d catalog override failed (%s), falling back to legacy path", n,
			r.path);
		assetFallbackRecord(ASSET_TEXTURE, n, "catalog override failed -> legacy/segment");
	} else if (r.catalog_id < 0) {
		sysLogPrintf(LOG_VERBOSE, "CATALOG: tex %d \xe2\x86\x92 base (not cataloged)", n);
	} else {
		sysLogPrintf(LOG_NOTE, "CATALOG: tex %d \xe2\x86\x92 base (entry %d)", n, r.catalog_id);
	}

	if (!s_texturesDirPresent()) {
		return -1;
	}
	char name[32];
	snprintf(name, sizeof(name), "textures/%04x.bin", (unsigned)(n & 0xffff));
	if (fsFileSize(name) <= 0) {
		return -1;
	}
	s32 got = fsFileLoadTo(name, buffer, (u32)buffersize);
	if (got > 0) {
		sysLogPrintf(LOG_NOTE, "MOD: texture %d loaded from legacy path", n);
	}
	return got;
}
