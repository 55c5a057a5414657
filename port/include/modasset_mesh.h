#ifndef QV_MODASSET_MESH_H
#define QV_MODASSET_MESH_H
/*
 * The parsed mesh record of the mod asset compiler and its readers: OBJ
 * text, glTF text with an embedded data-URI buffer, and binary GLB. Every
 * reader fills one obj_mesh (positions, texcoords, triangles with rooms,
 * materials and groups); builders read it within one compile call.
 *
 * All readers take the bytes and their size, never read past them, and
 * report the first failure in the mesh's `error` text ("line=%d reason").
 * They keep no state outside their arguments (safe on any thread).
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sources above this size are refused before they are loaded. */
#define MODASSET_SOURCE_MAX (64u * 1024u * 1024u)
/* Collision triangles keep rooms in 16 bits. */
#define MODASSET_ROOM_MAX 32767

// [SECTION] records

typedef struct obj_vertex {
	f32 x, y, z;
	s32 roomnum; /* never negative; 0 none */
} obj_vertex;

typedef struct obj_texcoord {
	f32 u, v;
} obj_texcoord;

typedef struct obj_triangle {
	s32 a, b, c;    /* zero-based vertex indices */
	s32 ta, tb, tc; /* zero-based texcoord indices, -1 none */
	s32 roomnum;
	s32 material_index; /* -1 none */
	s32 group_index;    /* -1 none */
	s32 matrix_index;   /* -1 until a hierarchy sidecar assigns it */
} obj_triangle;

typedef struct obj_group {
	char name[64];
} obj_group;

typedef struct obj_material {
	char name[64];
	char texture_catalog_id[64];
	char secondary_texture_catalog_id[64];
	s32 texture_num;           /* -1 untextured */
	s32 secondary_texture_num; /* -1 none */
	s32 subcmd;                /* -1 */
	s32 smode, tmode;
	s32 offset;
	s32 shifts, shiftt;
	s32 min;
	s32 flag;
	/* "Kd" and "d" (or "Tr") of the sidecar: a material with a dissolve below 1 is translucent, drawn in this
	 * colour (alpha the dissolve) blended over what lies behind it; others stay white or textured. */
	u8 colour[4];
	s32 translucent;
} obj_material;

typedef struct obj_mesh {
	obj_vertex *vertices;
	s32 vertex_count, vertex_capacity;
	obj_texcoord *texcoords;
	s32 texcoord_count, texcoord_capacity;
	obj_material *materials;
	s32 material_count, material_capacity;
	obj_group *groups;
	s32 group_count, group_capacity;
	obj_triangle *triangles;
	s32 triangle_count, triangle_capacity;
	char error[128];
} obj_mesh;

// [SECTION] the record

void objMeshFree(obj_mesh *mesh);
/* "line=%d reason" ("invalid_obj" without a reason); only the first error is kept. */
void objMeshSetError(obj_mesh *mesh, s32 line, const char *reason);
/* Each grows its array for `needed` more entries; 0 (with the error set) on failure. */
s32 objMeshGrowVertices(obj_mesh *mesh, s32 needed);
s32 objMeshGrowTexcoords(obj_mesh *mesh, s32 needed);
s32 objMeshGrowTriangles(obj_mesh *mesh, s32 needed);
s32 objMeshGrowGroups(obj_mesh *mesh, s32 needed);
s32 objMeshGrowMaterials(obj_mesh *mesh, s32 needed);
s32 objMeshAddVertex(obj_mesh *mesh, f32 x, f32 y, f32 z, s32 room);
s32 objMeshAddTexcoord(obj_mesh *mesh, f32 u, f32 v);
s32 objMeshAddTriangleWithTexcoords(obj_mesh *mesh, s32 a, s32 b, s32 c, s32 ta, s32 tb, s32 tc, s32 room,
	s32 material, s32 group);
s32 objMeshAddTriangle(obj_mesh *mesh, s32 a, s32 b, s32 c, s32 room);
s32 objMeshEnsureGroup(obj_mesh *mesh, const char *name);
s32 objMeshEnsureMaterial(obj_mesh *mesh, const char *name);
obj_material *objMeshFindMaterial(obj_mesh *mesh, const char *name);
const obj_texcoord *objMeshTexcoord(const obj_mesh *mesh, s32 index);
const obj_material *objMeshTriangleMaterial(const obj_mesh *mesh, const obj_triangle *tri);
s32 objMaterialHasTexture(const obj_material *material);
s32 modAssetFloatIsFinite(f32 value);

// [SECTION] material sidecar

struct asset_entry;
/* Applies "model.mtl" lines to the materials the mesh already has (textures by catalog id or map path). */
void objMeshApplyMaterialSidecar(obj_mesh *mesh, const char *sourcePath, const char *text, size_t size);
void objMaterialSetTextureCatalog(obj_material *material, const char *value, s32 secondary);
void objMaterialSetTextureMapPath(obj_material *material, const char *sourcePath, const char *mapPath);
void objMaterialSetTextureEntry(obj_material *material, const struct asset_entry *entry, s32 secondary);
/* The texture entry a "map_Kd" path names: a catalog id, or a texture whose path ends with it; null when none. */
const struct asset_entry *objResolveTextureMapPath(const char *sourcePath, const char *mapPath);

// [SECTION] readers

/* 1 with at least one vertex and one triangle; else 0 with `error` set. Free the mesh either way. */
s32 parseObjSource(const void *bytes, size_t size, obj_mesh *mesh);
/* By the path's ending: ".gltf" text, ".glb" binary; anything else 0 without an error. */
s32 parseGltfLikeMeshSource(const char *path, const void *bytes, size_t size, obj_mesh *mesh);
s32 parseGltfTextMesh(const void *bytes, size_t size, obj_mesh *mesh);
s32 parseGlbMesh(const void *bytes, size_t size, obj_mesh *mesh);
s32 parseGltfMeshFromJson(const char *json, size_t jsonLen, const u8 *bin, size_t binSize, obj_mesh *mesh);

/* "gltf", "glb" or "obj" by the path's ending (any case), else "". */
const char *sourceKindForPath(const char *path);
s32 endsWithNoCase(const char *path, const char *ending);
/* 1 when the source passes its format's check; the summary is written either way. */
s32 validateExternalSource(const char *path, const void *bytes, size_t size, char *summary, size_t summarySize);

/* Heap block (free()) of the decoded bytes, or null; *outSize gets the count. */
u8 *base64DecodeAlloc(const char *text, size_t len, size_t *outSize);
u8 *decodeGltfDataUri(const char *uri, size_t *outSize);

#ifdef __cplusplus
}
#endif

#endif
