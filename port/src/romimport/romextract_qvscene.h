#ifndef QV_ROMEXTRACT_QVSCENE_H
#define QV_ROMEXTRACT_QVSCENE_H
/*
 * The stage scene of a scenario archive: the visible geometry of every
 * room of a stage's background file, walked through its display lists the
 * way the console's microcode saw them, one material per texture command,
 * written as "scene.glb" (glTF 2.0, binary container) with the stage's
 * textures embedded as PNG images; and "portals.json", the stage's portal
 * table. Export: romextract_qvscene.cpp; GLB writer: romextract_qvscene_glb.cpp.
 */
#include "romextract_qvarena.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Written into the GLB's generator text and by the scenario archive into its descriptor and manifest. */
#define QVSCENARIO_VISUAL_SCENE_VERSION \
	"bg_visual_scene_glb_v11_dccuv_rsptexscale_texshift_samplerwrap_untextured_uvbound_color0_alphamask_materialextras_dualtex"

#define QVSCENE_MAX_TEXNUM 3502
#define QVSCENE_MAX_ROOMS 4095
#define QVSCENE_MAX_PORTALS 4096
#define QVSCENE_MAX_PORTAL_VERTICES 32
#define QVSCENE_MAX_GDL_CMDS 20000
#define QVSCENE_VERTEX_SLOTS 16
#define QVSCENE_BG_BASE 0x0F000000u

typedef struct qvscenario_visual_vertex_t {
	f32 x, y, z;   /* world position */
	f32 u, v;      /* raw texture coordinates */
	u8 r, g, b, a;
	u16 roomnum;
} qvscenario_visual_vertex_t;

typedef struct qvscenario_bgtexture_t {
	u16 texnum;
	s32 decoded;
	u32 width, height;
	s32 has_alpha;
	u8 *tga;
	u32 tga_size;
	u8 *png;
	u32 png_size;
	char path[96]; /* "visual/textures/tex_%04x.tga" */
} qvscenario_bgtexture_t;

typedef struct qvscenario_bgmaterial_t {
	char name[48];
	s32 texnum, texnum2; /* -1 for none */
	s32 subcmd;          /* the texture command's sub-command; -1 for the untextured material */
	u32 w0, w1;
	s32 smode, tmode, offset, shifts, shiftt, flag, min;
	u32 tri_count;
	qvscenario_visual_vertex_t *vertices; /* three per triangle, not shared */
	u32 vertex_count, vertex_cap;
} qvscenario_bgmaterial_t;

typedef struct qvscenario_bgscene_t {
	u8 *scene_glb;
	u32 scene_glb_size;
	qvscenario_bgtexture_t *textures; /* unique, in first-use order */
	u32 texture_count, texture_cap;
	qvscenario_bgmaterial_t *materials; /* unique, in creation order; 0 is the untextured one */
	u32 material_count, material_cap;
	u32 room_count;
	u32 gdl_count;
	u32 tri_count;
	u32 decoded_texture_count, failed_texture_count;
} qvscenario_bgscene_t;

/* One vertex slot of the display-list walk. */
typedef struct qvscenario_bgslot_t {
	s16 x, y, z;
	s32 s, t; /* scaled texel coordinates (1/32) */
	u8 r, g, b, a;
	s32 valid;
} qvscenario_bgslot_t;

// [SECTION] export (romextract_qvscene.cpp)

/*
 * Builds "scene.glb" from a raw background file into a zeroed scene: 0
 * when the file was built with at least one triangle, -1 otherwise. The
 * caller frees the scene with s_bgSceneFree whatever the result.
 */
s32 s_buildBgVisualExports(const u8 *bg, u32 size, qvscenario_bgscene_t *scene);
/* Appends the whole "portals.json" text; *out_portal_count (zeroed first) gets the rows written. 0 or -1. */
s32 s_buildBgPortalsJson(const u8 *bg, u32 size, qvscenario_textbuf_t *out, s32 *out_portal_count);
/*
 * Loads and converts the primary data (section 1): 0 with a malloc'd buffer
 * (free it), its size, the room table (inside the buffer) and the room
 * count (the index of the first empty record); -1 otherwise.
 */
s32 s_loadBgPrimary(const u8 *bg, u32 size, u8 **out_primary, u32 *out_size, const u8 **out_rooms,
		u32 *out_room_count);
/* Frees both images of every texture, every material's vertices, both arrays and the GLB. */
void s_bgSceneFree(qvscenario_bgscene_t *scene);

/* Material 0, the untextured one. 0 or -1. */
s32 s_bgSceneInit(qvscenario_bgscene_t *scene);
/* The index of the material of that texture command (made when new), or -1. */
s32 s_bgSceneEnsureMaterial(qvscenario_bgscene_t *scene, s32 texnum, s32 texnum2, s32 subcmd, u32 w0, u32 w1);
/* The index of the texture with that number (appended when new), or -1. */
s32 s_bgSceneEnsureTexture(qvscenario_bgscene_t *scene, u16 texnum);
/* Appends one triangle of three slots at the room's position to a material. 0 or -1. */
s32 s_bgSceneAddTri(qvscenario_bgscene_t *scene, u32 material, const qvscenario_bgslot_t *a,
		const qvscenario_bgslot_t *b, const qvscenario_bgslot_t *c, const f32 pos[3], u32 roomnum);
/*
 * Walks one converted display list (16-byte commands) inside the room
 * buffer; vertices and colours point inside it (colours may be null).
 * 0, or -1 when a triangle could not be added.
 */
s32 s_exportBgGdl(qvscenario_bgscene_t *scene, const u8 *gdl, const u8 *room, u32 room_len, const u8 *vertices,
		u32 vertex_span, const u8 *colours, u32 colour_span, const f32 pos[3], u32 roomnum);
/* Registers the texture numbers of section 2. 0 (also when there are none) or -1. */
s32 s_exportBgSection2Textures(qvscenario_bgscene_t *scene, const u8 *bg, u32 size);
/* Decodes every texture not yet decoded. */
void s_bgSceneDecodeTextures(qvscenario_bgscene_t *scene);

// [SECTION] GLB writer (romextract_qvscene_glb.cpp)

/* Writes the scene as "scene.glb" into scene_glb (owned by the scene). 0, or -1 with nothing stored. */
s32 s_bgSceneBuildSceneGlb(qvscenario_bgscene_t *scene);

#ifdef __cplusplus
}
#endif

#endif
