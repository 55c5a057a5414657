/*
 * Collision meshes built from external mesh sources (OBJ, glTF, GLB).
 *
 * The source is parsed again on every build (the readable cache is only an
 * audit trail). Triangles are taken in source units; a triangle with a
 * non-finite corner or a near-zero area (squared cross product 1e-6 or
 * less) is skipped and counted, and every built triangle keeps the room of
 * its source triangle.
 */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "lib/mesh.h"
#include "modasset_compiler.h"
#include "modasset_mesh.h"
#include "system.h"

s32 modAssetCompilerBuildColmesh(const char *sourcePath, struct colmesh *out)
{
	if (!modAssetCompilerIsExternalSource(sourcePath)) {
		return 0;
	}
	if (!out || !sourcePath[0]) {
		return -1;
	}
	u32 size = 0;
	u8 *bytes = (u8 *)modAssetCompilerLoadSource(sourcePath, &size);
	if (!bytes) {
		return -1;
	}
	const s32 r = modAssetCompilerBuildColmeshFromBytes(sourcePath, bytes, size, out);
	free(bytes);
	return r;
}

s32 modAssetCompilerBuildColmeshFromBytes(const char *sourcePath, const void *bytes, size_t size, struct colmesh *out)
{
	if (!modAssetCompilerIsExternalSource(sourcePath)) {
		return 0;
	}
	if (!out) {
		return -1;
	}
	const char *kind = sourceKindForPath(sourcePath);
	obj_mesh src;
	const s32 parsed = strcmp(kind, "obj") == 0 ? parseObjSource(bytes, size, &src)
												: parseGltfLikeMeshSource(sourcePath, bytes, size, &src);
	if (!parsed) {
		sysLogPrintf(LOG_WARNING, "MODASSET.COMPILER: colmesh parse failed for %s (%s)", sourcePath,
			src.error[0] ? src.error : "parse_failed");
		objMeshFree(&src);
		return -1;
	}
	meshInit(out);
	// one allocation for the whole mesh instead of growth while adding (a failure is reported by the add)
	meshGrow(out, src.triangle_count);
	s32 degenerate = 0;
	for (s32 i = 0; i < src.triangle_count; i++) {
		const obj_triangle &t = src.triangles[i];
		const obj_vertex &a = src.vertices[t.a];
		const obj_vertex &b = src.vertices[t.b];
		const obj_vertex &c = src.vertices[t.c];
		const coord va = { { a.x, a.y, a.z } };
		const coord vb = { { b.x, b.y, b.z } };
		const coord vc = { { c.x, c.y, c.z } };
		bool finite = true;
		for (const obj_vertex *v : { &a, &b, &c }) {
			finite = finite && isfinite(v->x) && isfinite(v->y) && isfinite(v->z);
		}
		f32 len2 = 0.0f;
		if (finite) {
			const f32 e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
			const f32 e2x = c.x - a.x, e2y = c.y - a.y, e2z = c.z - a.z;
			const f32 cx = e1y * e2z - e1z * e2y, cy = e1z * e2x - e1x * e2z, cz = e1x * e2y - e1y * e2x;
			len2 = cx * cx + cy * cy + cz * cz;
		}
		if (!finite || !isfinite(len2) || len2 <= 1e-6f) {
			degenerate++;
			continue;
		}
		if (!meshAddTriangle(out, &va, &vb, &vc)) {
			sysLogPrintf(LOG_WARNING,
				"MODASSET.COMPILER: colmesh triangle add failed for %s tri=%d/%d built=%d capacity=%d "
				"skipped_degenerate=%d len2=%g",
				sourcePath, i, src.triangle_count, out->numtris, out->capacity, degenerate, (double)len2);
			meshFree(out);
			objMeshFree(&src);
			return -1;
		}
		out->tris[out->numtris - 1].roomnum = (RoomNum)t.roomnum;
	}
	sysLogPrintf(LOG_NOTE, "MODASSET.COMPILER: built colmesh source=%s format=%s vertices=%d tris=%d skipped_degenerate=%d",
		sourcePath, kind, src.vertex_count, out->numtris, degenerate);
	objMeshFree(&src);
	return out->numtris > 0 ? 1 : -1;
}

s32 modAssetCompilerBuildObjColmesh(const char *sourcePath, struct colmesh *out)
{
	return modAssetCompilerBuildColmesh(sourcePath, out);
}
