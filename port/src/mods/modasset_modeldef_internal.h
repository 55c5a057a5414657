#ifndef QV_MODASSET_MODELDEF_INTERNAL_H
#define QV_MODASSET_MODELDEF_INTERNAL_H
/*
 * The generated model definition record shared by the flat builder
 * (modasset_modeldef.cpp) and the hierarchy builder
 * (modasset_hierarchy.cpp). The native modeldef is the first member, so a
 * modeldef pointer handed to the game and its record share one address.
 */
#include <stddef.h>

#include <vector>

#include "assetcatalog.h"
#include "gbi.h"
#include "lib/model.h"
#include "modasset_mesh.h"
#include "types.h"

/* A display-list node's vertex count is an s16: at most 10,922 triangles. */
#define GENERATED_MODELDEF_MAX_VERTICES 32767
/* Rows of a hierarchy sidecar: the model renderer walks at most this many nodes. */
#define GENERATED_HIERARCHY_MAX_ROWS MODEL_MAX_NODES
/* Render-stream rows: four per triangle of the largest source leaves room for its matrices and materials. */
#define GENERATED_RENDER_STREAM_MAX_ROWS (1 << 22)

struct generated_dl_payload {
	Vtx *vertices; /* the vertex block, its colour after it */
	Col *colours;
	Gfx *gdl;
	void *baseaddr; /* gun display-list nodes: the block the list addresses through segment 5 */
	uintptr_t seg_gdl;
	size_t gdl_bytes;
	size_t vertex_bytes;
	s32 vertex_count;
	s32 triangle_count;
};

struct generated_modeldef {
	modeldef def;
	generated_modeldef *next;
	modelnode root_node, bbox_node, toggle_node, dl_node;
	modelnode logo_toggle_nodes[2];
	modelnode logo_dl_nodes[8];
	modelrodata root_rodata, bbox_rodata, toggle_rodata, dl_rodata;
	modelrodata logo_toggle_rodatas[2];
	modelrodata logo_dl_rodatas[8];
	/* Part tables in the native layout: the node pointers, then the s16 part numbers. */
	struct {
		modelnode *nodes[4];
		s16 partnums[4];
	} cctv_part_table;
	struct {
		modelnode *nodes[2];
		s16 partnums[2];
	} autogun_part_table;
	struct {
		modelnode *nodes[3];
		s16 partnums[3];
	} windowed_door_part_table;
	struct {
		modelnode *nodes[4];
		s16 partnums[4];
	} logo_part_table;
	Vtx *vertices;
	Col *colours;
	Gfx *gdl;
	modelnode *dynamic_nodes;
	modelrodata *dynamic_rodatas;
	void *dynamic_parts;
	generated_dl_payload *dynamic_payloads;
	s32 dynamic_payload_count;
	s32 triangle_count, vertex_count;
	s32 render_audit_logged;
	char catalog_id[64];
	char source_path[1025];
};

void generatedModeldefRegister(generated_modeldef *record);
void generatedModeldefUnregister(generated_modeldef *record);
generated_modeldef *generatedModeldefOwner(const modeldef *def);
/* Allocates a zeroed record; null when memory is short. */
generated_modeldef *generatedModeldefAlloc(void);

/* Vertex helpers shared by both builders. */
s16 generatedClampToS16(f32 value);
/* Fills the three vertices of one triangle (corners a, b, c with their texture coordinates). */
void generatedFillTriangleVertices(const obj_mesh *mesh, const obj_triangle *tri, Vtx *out);
/* The texture selection command of a textured material. */
void generatedTextureCommand(const obj_material *material, Gfx *out);
/* The combiner drawing the material's texture modulated by the shade, chosen by the texture's format. */
void generatedTextureCombine(const obj_material *material, Gfx *out);
/* One command into a list. */
void generatedGfx(Gfx *out, u32 w0, u32 w1);
/*
 * A combine command of a list whose node takes its set-up from the renderer
 * (node render modes 3 and 4, always drawn in two cycles): the first cycle as
 * given, the second keeping its colour and multiplying its alpha by the
 * environment alpha, the fade the renderer sets for a translucent character
 * or object (255 when it is opaque). Other commands are left as they are.
 */
void generatedFadingCombine(Gfx *cmd);
/*
 * A change of material in a working list: a textured material appends its
 * texture selection; the first untextured one after a textured run turns
 * texturing off and restores the plain combine. `textured` tracks the run.
 */
void generatedAppendMaterialSwitch(std::vector<Gfx> *work, const obj_material *material, bool *textured);
/*
 * The final list of a working list: copied when no material is textured,
 * else expanded by the texture loader into `finalCap` commands. Returns the
 * list (malloc) and its size in bytes, or null when the expansion overflowed.
 */
Gfx *generatedFinishList(const Gfx *work, size_t workCount, s32 textured, size_t finalCap, Vtx *vertices,
	size_t *outBytes, s32 *outExpandBytes);

/* The skeleton of the metadata beside the source (null for none) and its model scale (1.0 by default). */
skeleton *generatedModeldefSkeletonFromMetadata(const char *sourcePath);
f32 generatedModeldefScaleFromMetadata(const char *sourcePath);
/* True for SKEL_HAND and the guns' skeletons. */
s32 generatedModeldefPreserveGunDlType(const skeleton *skel);
/* The body skeleton (SKEL_CHR). */
skeleton *generatedModeldefChrSkeleton(void);

// [SECTION] hierarchy sidecars

struct generated_hierarchy_row {
	s32 id, parent, type, partnum, part;
	s32 mtx0, mtx1, mtx2;
	f32 pos_x, pos_y, pos_z;
	f32 drawdist;
	s32 target;
	char group[64];
	s32 render_mtx, mcount, hitpart;
	f32 xmin, xmax, ymin, ymax, zmin, zmax;
	f32 distance_near, distance_far;
	f32 reorder_x, reorder_y, reorder_z;
	f32 reorder_axis_x, reorder_axis_y, reorder_axis_z;
	s32 reorder_target_a, reorder_target_b, reorder_side;
	s32 payload_index;
};

struct generated_hierarchy {
	generated_hierarchy_row *rows;
	s32 row_count, row_capacity;
};

enum { GENERATED_RENDER_MTX = 1, GENERATED_RENDER_POP = 2, GENERATED_RENDER_MATERIAL = 3, GENERATED_RENDER_TRI = 4 };

struct generated_render_row {
	char group[64];
	u8 op;
	s32 face, matrix;
	u8 params;
	s32 material;
};

struct generated_render_stream {
	generated_render_row *rows;
	s32 row_count, row_capacity;
};

struct generated_part_entry {
	s32 partnum;
	modelnode *node;
};

/* The sidecar readers over a text already loaded (len bytes, not necessarily terminated). */
s32 generatedModeldefParseHierarchy(const char *text, size_t len, generated_hierarchy *out);
s32 generatedModeldefParseFaces(const char *text, size_t len, obj_mesh *mesh);
s32 generatedModeldefParseRenderStream(const char *text, size_t len, const obj_mesh *mesh,
	generated_render_stream *out);
s32 generatedModeldefParseParts(const char *text, size_t len, modelnode *nodes, s32 nodeCount,
	generated_part_entry **out, s32 *outCount);
/* The same, each reading its member beside the source ("model.nodes.json" ...). */
s32 generatedModeldefReadHierarchy(const char *sourcePath, generated_hierarchy *out);
s32 generatedModeldefReadFaces(const char *sourcePath, obj_mesh *mesh);
s32 generatedModeldefReadRenderStream(const char *sourcePath, const obj_mesh *mesh, generated_render_stream *out);
s32 generatedModeldefReadParts(const char *sourcePath, modelnode *nodes, s32 nodeCount, generated_part_entry **out,
	s32 *outCount);
void generatedHierarchyFree(generated_hierarchy *h);
void generatedRenderStreamFree(generated_render_stream *s);
/* `fades`: the node's render mode is 3 or 4, so its combine commands take the renderer's fade
 * (generatedFadingCombine). */
s32 generatedModeldefBuildPayload(const obj_mesh *mesh, s32 groupIndex, const char *groupName, s32 matrixIndex,
	s32 modelSegment, const generated_render_stream *stream, generated_dl_payload *payload, bool fades = false);
void generatedPayloadFree(generated_dl_payload *p);
s32 objMeshGroupIndexByName(const obj_mesh *mesh, const char *name);
bool generatedModeldefTriangleUsesGroup(const obj_triangle *tri, s32 groupIndex, const char *groupName);
bool generatedRenderRowUsesGroup(const generated_render_row *row, const char *groupName);
bool generatedModeldefTypeIsRender(s32 type);
void generatedModeldefAppendChild(modelnode *parent, modelnode *child);
bool generatedPartCompare(const generated_part_entry &a, const generated_part_entry &b);
bool generatedHierarchyGrow(generated_hierarchy *h, s32 more);
bool generatedRenderStreamGrow(generated_render_stream *s, s32 more);
/* A sidecar member as a terminated text (malloc) and its length; null when absent or empty. */
char *generatedModeldefLoadSidecar(const char *sourcePath, const char *member, size_t *outLen);

/* The hierarchy build: 0 without a hierarchy sidecar, 1 built and registered, -1 failed. */
s32 buildGeneratedModeldefFromMeshHierarchy(const asset_entry *entry, const char *sourcePath, obj_mesh *mesh,
	modeldef **out);

#endif
