#ifndef QV_GAME_TEX_H
#define QV_GAME_TEX_H
/*
 * The game's texture system: the compressed texture format and its two
 * decoders, the texture pools that hold decoded textures by number, the
 * rewrite of texture references in display lists into load and tile
 * commands, and texture selection for effects drawn from configurations.
 *
 * A texture word names a texture by number (bits 16..31 zero, or 0xABCD in
 * display lists, bits 32..63 zero) until loading replaces it with the
 * address of the decoded data. Decoded data keeps the console's texture
 * memory layout; see texdecomp.cpp.
 */
#include "types.h"
#include "gbi.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TEX_NUM_FORMATS 13
#define TEX_MAX_NUM 3566            /* numbers above are never loaded */
#define TEX_SCRATCH_LEN 5112        /* shared-pool decode area */
#define TEX_BLOB_BUFFER_LEN 4160    /* compressed blob buffer */
#define TEX_LEGACY_BLOB_LIMIT 4096
#define TEX_CACHE_ITEMS 150
#define TEX_NUM_STAGE_TABLES 20

extern const s32 g_TexFormatLutModes[TEX_NUM_FORMATS];
extern const s32 g_TexFormatDepths[TEX_NUM_FORMATS];
extern const s32 g_TexFormatGbiMappings[TEX_NUM_FORMATS];
extern const s32 g_TexFormatBitsPerPixel[TEX_NUM_FORMATS];
extern const s32 g_TexFormatChannelSizes[TEX_NUM_FORMATS];
extern const s32 g_TexFormatHas1BitAlpha[TEX_NUM_FORMATS];
extern const s32 g_TexFormatNumChannels[TEX_NUM_FORMATS];

/* A loaded texture (32 bytes in its pool). */
typedef struct tex {
	u16 texturenum : 12;
	u16 unk00_12 : 4;
	u8 *data;
	u8 width;
	u8 height;
	u8 unk0a; /* paletted: palette entries - 1 (after padding to even) */
	u16 numlods : 3;
	u16 gbiformat : 3;
	u16 depth : 2;
	u16 lutmodeindex : 2;
	u16 hasloddata : 1;
	u16 unk0c_03 : 1;
	struct tex *next; /* shared pool only */
} tex;

/* Four machine words; see texload.cpp for the two kinds of pool. */
typedef struct texpool {
	tex *start;
	tex *end; /* shared pool: head of the list; private pool: end address */
	u8 *leftpos;
	tex *rightpos;
} texpool;

/* A texture configuration (16 bytes): a texture word, then unsigned bytes. */
typedef struct textureconfig {
	union {
		uintptr_t texturenum; /* a texture number until loaded */
		u8 *textureptr;       /* the decoded data once loaded */
	};
	u8 width;
	u8 height;
	u8 level;
	u8 format;
	u8 depth;
	u8 s;
	u8 t;
	u8 unk0b;
} textureconfig;

typedef struct texturepair {
	uintptr_t texturenum1;
	uintptr_t texturenum2;
} texturepair;

/* Sizes of levels 1..7 of a texture whose levels are stored explicitly. */
typedef struct texcacheitem {
	s16 texturenum;
	u8 widths[7];
	u8 heights[7];
} texcacheitem;

/* One entry of the ROM texture list (native bit order). */
typedef struct texture {
	u32 soundsurfacetype : 4;
	u32 surfacetype : 4;
	u32 dataoffset : 24;
	u16 unk04_00 : 4;
	u16 unk04_04 : 4;
	u16 unk04_08 : 4;
	u16 unk04_0c : 4;
	u16 unk06;
} texture;

extern texcacheitem g_TexCacheItems[TEX_CACHE_ITEMS];
extern s32 g_TexCacheCount;

/* [decoder] */
void texSetBitstring(const u8 *bitstring, u32 len);
u32 texReadBits(s32 count);
s32 texGetBitSize(s32 value);
/*
 * Decode one blob (src: the bytes after the header byte, srclen of them) into
 * dst (dstcap bytes) and fill the record at pool->rightpos. Returns the
 * decoded byte count (a multiple of 8) or 0 when the stream is refused.
 */
s32 texInflateNonZlib(const u8 *src, u32 srclen, u8 *dst, u32 dstcap, s32 hasloddata, s32 numlods, texpool *pool);
s32 texInflateZlib(const u8 *src, u32 srclen, u8 *dst, u32 dstcap, s32 hasloddata, s32 numlods, texpool *pool);
/* For the calling thread only: 1 keeps its decodes out of the LOD size cache
 * (neither looked up nor filled), 0 uses it again. */
void texDecompBypassCache(s32 bypass);
s32 texConfigToFormat(const textureconfig *config);
void texSwizzleInternal(u8 *dst, s32 width, s32 height, s32 format, s32 dstlen);
/* Level size of a texture with explicit levels from the LOD size cache. */
s32 texGetWidthAtLod(const tex *t, s32 lod);
s32 texGetHeightAtLod(const tex *t, s32 lod);

/* [pools and loading] */
extern texture *g_Textures;
extern s32 g_TexNumTextures; /* entries of the loaded list */
extern texpool g_TexSharedPool;
extern s32 g_TexNumToLoad;
extern s32 g_TexFilter2D;
extern u8 *g_TextureConfigSegment;
extern s32 g_TexBase;
extern s32 g_TexNumConfigs;
extern tex **g_TexWords;

extern Gfx *g_TexGdl1;
extern Gfx *g_TexGdl2;
extern Gfx *g_TexGdl3;
extern texturepair *g_ExplosionTexturePairs;
extern textureconfig *g_TexWallhitConfigs;
extern textureconfig *g_TexBeamConfigs;
extern textureconfig *g_TexLaserConfigs;
extern textureconfig *g_TexGroup03Configs;
extern textureconfig *g_TexAxCrosshairConfigs;
extern textureconfig *g_TexRedLinesConfigs;
extern textureconfig *g_TexShadowConfigs;
extern textureconfig *g_TexShieldConfigs;
extern textureconfig *g_TexShardConfigs;
extern textureconfig *g_TexScreenConfigs;
extern textureconfig *g_TexSkyWaterConfigs;
extern textureconfig *g_TexGroup11Configs;
extern textureconfig *g_TexLightGlareConfigs;
extern textureconfig *g_TexSparkConfigs;
extern textureconfig *g_TexGeneralConfigs;
extern textureconfig *g_TexRadarConfigs;

/* One stage table: where its copy goes, its source, bytes and entries. */
typedef struct texstagetable {
	void **global;
	const void *source;
	u32 size;
	u32 count;
} texstagetable;
/* The twenty tables in copy order (sources installable, see texstage.cpp). */
extern texstagetable g_TexStageTables[TEX_NUM_STAGE_TABLES];
/* Replaces source table i (same size); null restores the built-in rows. */
void texSetStageTableSource(s32 index, const void *source);

void texInit(void);
/* Replaces the ROM's texture list and data segments (all null: the ROM's). */
void texSetSegments(const u8 *list, const u8 *listend, const u8 *data, const u8 *dataend);
void surfaceReset(void);
void texReset(void);
void texInitPool(texpool *pool, u8 *start, s32 len);
tex *texFindInPool(s32 texturenum, texpool *pool);
s32 texGetPoolFreeBytes(texpool *pool);
u8 *texGetPoolLeftPos(texpool *pool);
void texLoad(uintptr_t *updateword, texpool *pool, s32 arg2);
/* The 1x1 transparent texture words point at when their texture is refused. */
u8 *texGetPlaceholder(void);
void texLoadFromTextureNum(s32 texturenum, texpool *pool);
/* Stops at GBI_ENDDL or after gdlsizeinbytes bytes of commands. */
void texLoadFromDisplayList(Gfx *gdl, s32 gdlsizeinbytes, texpool *pool, s32 arg2);
void texLoadFromConfigs(textureconfig *configs, s32 numconfigs, texpool *pool, uintptr_t offset);
void texLoadFromConfig(textureconfig *config);

/* Public RGBA32 sources and legacy blobs, supplied by the mods subsystem. */
typedef struct modtexrgba32source {
	u32 *pixels;
	s32 width;
	s32 height;
	s32 stride_pixels;
	s32 data_size;
	char catalog_id[64];
	char path[256];
} modtexrgba32source;
struct tex *texLoadPublicRgba32Source(s32 texturenum, texpool *pool, s32 usingsharedpool,
	const modtexrgba32source *source);
s32 modTextureLoadRgba32Source(s32 texturenum, modtexrgba32source *source);
void modTextureFreeRgba32Source(modtexrgba32source *source);
s32 modTextureLoad(s32 texturenum, void *buffer, s32 buffersize);
/* Sources of the least form of the two above (pixels allocated with malloc). */
typedef s32 (*texrgba32sourcefn)(s32 texturenum, modtexrgba32source *source);
typedef s32 (*texblobsourcefn)(s32 texturenum, void *buffer, s32 buffersize);
void texSetSourceHooks(texrgba32sourcefn rgba32, texblobsourcefn blob);

/* [display-list rewrite] */
/* Rewrites inbytes of commands at instart into outstart (outcap bytes);
 * returns the bytes written, or -1 when the rewrite would not fit. */
s32 texLoadFromGdl(const Gfx *instart, s32 gdlsizeinbytes, Gfx *outstart, s32 outcap, texpool *pool, u8 *vtxstart);
void texCopyGdls(Gfx *src, Gfx *dst, s32 count);
s32 texGetDepthAndSize(const tex *t, s32 *depth, s32 *size);
s32 texGetSizeInBytes(const tex *t, s32 lod);
s32 texGetLineSizeInBytes(const tex *t, s32 lod);

void dyntexReset(void);
s32 dyntexHasRoom(void);

/* [selection] */
void texSetRenderMode(Gfx **gdlptr, s32 mode, s32 numcycles, s32 depthkind);
/*
 * Appends at *gdlptr the commands that select tconfig's texture (or
 * untextured drawing for null) with the filter mode and depth kind, and with
 * setmode the matching render mode and combiner; advances *gdlptr.
 */
void texSelect(Gfx **gdlptr, textureconfig *tconfig, u32 mode, s32 depthkind, u32 ulst, s32 setmode,
	struct texpool *pool);
s32 texGetMask(s32 size);

#ifdef __cplusplus
}
#endif

#endif
