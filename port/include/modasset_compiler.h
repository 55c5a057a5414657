#ifndef QV_MODASSET_COMPILER_H
#define QV_MODASSET_COMPILER_H
/*
 * The mod asset compiler: turns external mesh sources (OBJ, glTF, GLB)
 * into readable cache files, collision meshes and model definitions, and
 * glTF/GLB animations into animation clips. The catalog's entry points
 * (external-source tests, the readable compile, the collision, model and
 * clip builds) are declared with the catalog's services in
 * assetcatalog_svc.h; the rest is here.
 */
#include <stddef.h>

#include "types.h"
#include "assetcatalog_svc.h"

#ifdef __cplusplus
extern "C" {
#endif

struct modeldef;
struct modelnode;
struct colmesh;

/* Kinds whose compile builds a model definition ("model", "head", "body", "weapon", "prop"). */
s32 assetKindUsesGeneratedModeldef(const char *kind);
s32 assetKindUsesGeneratedAnimationClip(const char *kind); /* "animation" */
/* Zeroes the record, sets ready and copies the texts cut to their fields. */
void fillCompileResult(modasset_compiled_result *out, const char *descriptorPath, const char *normalizedPath,
	const char *sha256, u32 sourceSize, s32 vertexCount, s32 triangleCount, const char *validation);
/* Loads a source of at most 64 MiB (heap block, free()); null when missing, empty or too large. */
void *modAssetCompilerLoadSource(const char *path, u32 *outSize);
/* The readable compile with a record of its own; a positive result copies the descriptor path to out. */
s32 modAssetCompilerEnsureCache(const asset_entry *entry, const char *kind, const char *sourcePath, char *out,
	size_t outSize);
/* The collision build over source bytes already loaded (the path gives the format and the log name). */
s32 modAssetCompilerBuildColmeshFromBytes(const char *sourcePath, const void *bytes, size_t size, struct colmesh *out);
/* Writes v as printf's "%.9g" would, without the locale, and "null" for a
 * non-finite value (JSON has no NaN); at most 15 characters. Returns the end. */
char *modAssetFormatFloat(char *out, f32 v);
/* The collision build under its second name. */
s32 modAssetCompilerBuildObjColmesh(const char *sourcePath, struct colmesh *out);

struct animtableentry;
struct gltf_animation_clip;

/* The clip block of an animation source and its table row (data 0xFFFFFFFF); 1 built, 0 failed. The block is
 * a zeroed heap block released by modAssetCompilerFreeAnimationClip. */
s32 gltfBuildAnimationClipPayload(struct gltf_animation_clip *clip, s32 requestedFrames, struct animtableentry *outEntry,
	void **outData, u32 *outSize);
/* Euler angles x, y, z (radians) of a quaternion, in double precision with the C library's atan2 and asin. */
void quatToEuler(f32 x, f32 y, f32 z, f32 w, f32 *outX, f32 *outY, f32 *outZ);
/* v in thousandths, rounded half away from zero and kept within +-2147483000; NaN gives 0. */
s32 floatToMilliS32(f32 v);
/* Clip blocks larger than this are refused before they are allocated. */
#define MODASSET_ANIM_CLIP_MAX (64u * 1024u * 1024u)

struct skeleton;
typedef struct obj_mesh obj_mesh;

/* Skeleton symbols ("SKEL_CHR" ...): the symbol of a skeleton record or number, and back. SKEL_HEAD has no
 * record: its number 13 stands in the pointer. */
const char *modAssetCompilerSkeletonSymbolForPointer(const void *skel);
const char *modAssetCompilerSkeletonSymbolForId(s16 id);
struct skeleton *modAssetCompilerSkeletonForSymbol(const char *symbol);
/* The path of a sidecar member beside a source inside an archive ("archive::member"); 0 outside an archive. */
s32 generatedModeldefMetadataPath(const char *sourcePath, const char *member, char *out, size_t size);
/* A loose "key = value" / "key": "value" lookup over INI and JSON text; 1 with a non-empty value. */
s32 generatedModeldefReadStringValue(const char *text, const char *key, char *out, size_t size);
/* 1 when every coordinate fits the native 16-bit vertices (the mesh's error names the first that does not). */
s32 validateGeneratedMeshIntegerNativeBoundary(obj_mesh *mesh, const char *sourcePath);
/* 1 (counting down) while the needler model's witness banner should show. */
s32 modAssetCompilerNeedlerRenderAuditWitnessActive(void);

/* Switches the render audit of generated model definitions (off by default). */
void modAssetCompilerSetGeneratedModeldefRenderAudit(s32 enabled);
s32 modAssetCompilerGeneratedModeldefRenderAuditEnabled(void);

/* 1 when the definition was generated from an external model source. */
s32 modAssetCompilerModeldefIsGenerated(const struct modeldef *modeldef);
/* Render audit notes of generated definitions (nothing for others or with the audit off). */
void modAssetCompilerTraceGeneratedModeldefRender(const struct modeldef *modeldef, const struct modelnode *node);
void modAssetCompilerTraceGeneratedModeldefRenderStep(const struct modeldef *modeldef, const struct modelnode *node,
	const char *stage, const void *rwdata, const void *gdl, const void *vertices, const void *colours,
	s32 numvertices, s32 mcount);

#ifdef __cplusplus
}
#endif

#endif
