/*
 * The model builder's hierarchy sidecars come from outside: the node, face,
 * render-command and part readers, and the display lists built from a
 * render stream, must stay within their input and their caps. Input: one
 * selector byte, then the sidecar's JSON. Each input reads a mesh of its
 * own (two groups, four triangles); nothing global is touched.
 */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "../fixtures/fuzz_seeds.h"
#include "modasset_mesh.h"
#include "mods/modasset_modeldef_internal.h"

static const char k_Obj[] = "v 0 0 0\nv 10 0 0\nv 0 10 0\nv 0 0 10\ng node_1_dl\nf 1 2 3\nf 1 3 4\n"
							"g node_2_gundl\nusemtl b\nf 2 3 4\nf 1 2 4\n";

static void s_seed(const char *name, uint8_t selector, const std::string &text)
{
	std::vector<uint8_t> bytes(1, selector);
	bytes.insert(bytes.end(), text.begin(), text.end());
	fuzzseeds::writeSeed(name, bytes);
}

static void s_writeSeeds(void)
{
	s_seed("nodes", 0,
		R"({ "nodes": [ { "id": 0, "parent": -1, "type": 2, "partnum": 1, "part": 1, "mtx0": 0, "mtx1": -1, "mtx2": -1,)"
		R"( "position": { "x": 1, "y": 2, "z": 3 }, "drawdist": 0, "target": -1, "group": "-", "render_mtx": -1,)"
		R"( "mcount": 1, "hitpart": 0, "bounds": { "xmin": 0, "xmax": 0, "ymin": 0, "ymax": 0, "zmin": 0, "zmax": 0 },)"
		R"( "distance": { "near": 0, "far": 0 }, "reorder": { "pivot": { "x": 0, "y": 0, "z": 0 },)"
		R"( "axis": { "x": 0, "y": 0, "z": 0 }, "target_a": -1, "target_b": -1, "side": 0 } } ] })");
	s_seed("faces", 1,
		R"({ "faces": [ { "face_index": 0, "matrix_index": 0 }, { "face_index": 1, "matrix_index": 1 },)"
		R"( { "face_index": 2, "matrix_index": 0 }, { "face_index": 3, "matrix_index": 2 } ] })");
	s_seed("render", 2,
		R"({ "commands": [ { "group": "node_1_dl", "command": "mtx", "matrix_index": 1, "matrix_flags": 2 },)"
		R"( { "group": "node_1_dl", "command": "material", "material_index": 1 },)"
		R"( { "group": "node_1_dl", "command": "tri", "face_index": 0, "matrix_index": 1 },)"
		R"( { "group": "node_1_dl", "command": "pop" },)"
		R"( { "group": "node_2_gundl", "command": "tri", "face_index": 2 } ] })");
	s_seed("parts", 3,
		R"({ "parts": [ { "partnum": 3, "node": 1 }, { "partnum": 1, "node": 0, "node_unresolved": false },)"
		R"( { "partnum": 9, "node": -1, "node_unresolved": true } ] })");
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "modasset_sidecar", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	const uint8_t selector = data[0] % 4;
	const char *text = (const char *)data + 1;
	const size_t n = size - 1;
	obj_mesh mesh;
	memset(&mesh, 0, sizeof(mesh));
	if (!parseObjSource(k_Obj, sizeof(k_Obj) - 1, &mesh)) {
		objMeshFree(&mesh);
		return 0;
	}
	switch (selector) {
	case 0: {
		generated_hierarchy h;
		generatedModeldefParseHierarchy(text, n, &h);
		generatedHierarchyFree(&h);
		break;
	}
	case 1:
		generatedModeldefParseFaces(text, n, &mesh);
		break;
	case 2: {
		generated_render_stream stream;
		if (generatedModeldefParseRenderStream(text, n, &mesh, &stream) == 1) {
			// Both segments' lists over the stream, the group named by the first row (a gun node's list fading
			// with the renderer's mode, a plain node's not).
			for (s32 seg = 4; seg <= 5; seg++) {
				const char *group = stream.rows[0].group;
				generated_dl_payload p;
				if (generatedModeldefBuildPayload(&mesh, objMeshGroupIndexByName(&mesh, group), group, 0, seg, &stream,
						&p, seg == 5)) {
					generatedPayloadFree(&p);
				}
			}
		}
		generatedRenderStreamFree(&stream);
		break;
	}
	default: {
		modelnode nodes[4];
		memset(nodes, 0, sizeof(nodes));
		generated_part_entry *entries = nullptr;
		s32 count = 0;
		generatedModeldefParseParts(text, n, nodes, 4, &entries, &count);
		free(entries);
		break;
	}
	}
	objMeshFree(&mesh);
	return 0;
}
