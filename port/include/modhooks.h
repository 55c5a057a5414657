#ifndef QV_MODHOOKS_H
#define QV_MODHOOKS_H
/*
 * The mods layer's load hooks, beyond the entry points the texture loader
 * (game/tex.h) and the animation player (lib/modelsvc.h) call: the pieces
 * of the texture hook that read outside data, and the generated-clip
 * loader both animation hooks share.
 */
#include "types.h"
#include "assetcatalog_load.h"
#include "game/tex.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] textures (port/src/mods/modhooks_tex.cpp)

/* 1 when the path's leaf (after "::" if any) ends in .png, .tga, .jpg, .jpeg or .bmp, any case. */
s32 modTexturePathHasImageExtension(const char *path);
/* The first enabled texture entry for the number: 1 with its path (or null) and pool index, else 0. */
s32 modTextureFindDirectPublicSource(s32 texturenum, const char **outPath, s32 *outIndex);
/* Packs width x height RGBA bytes into the record's padded rows: null, or the reason it cannot. */
const char *modTexturePackRgba32(const u8 *rgba, s32 width, s32 height, modtexrgba32source *out);
/* Sizes, decodes (at most 32 MiB of file) and packs an image: null, or the reason it cannot. */
const char *modTextureDecodeRgba32(const void *data, u32 size, modtexrgba32source *out);

// [SECTION] animations (port/src/mods/modhooks_anim.cpp)

/* A glTF/GLB entry's compiled clip (its row copied into the table), or null. */
u8 *modAnimationLoadCatalogClip(const CatalogResolveResult *r, s32 animnum, u32 *out_len);

// [SECTION] animation descriptors (port/src/mods/modhooks_animdesc.cpp)

/* Reads a descriptor's tokens into a copy of the row; 1 with *entry replaced, 0 (logged, *entry kept) otherwise. */
s32 modAnimationParseDescriptor(const char *path, const char *text, size_t len, struct animtableentry *entry);

#ifdef __cplusplus
}
#endif

#endif
