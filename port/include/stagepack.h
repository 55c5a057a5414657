#ifndef QV_STAGEPACK_H
#define QV_STAGEPACK_H
/*
 * The stage package builder behind the build-time tool qv_stagepack: a
 * source folder of text files in, one ".qvscenario" typed archive out.
 *
 * The folder holds "stage.json" (id, stage number, kind, name), the stage's
 * JSON tables, "collision.obj" and the visible scene as "scene.obj" with
 * its material colours in "scene.materials.json". Every table is read by
 * the reader the game itself uses at stage load, so a table the game
 * would refuse fails the build with that reader's message. Build:
 * stagepack.cpp; stage identity, colours and the scene: stagepack_scene.cpp.
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
#include <string>
#include <vector>

/* The identity of a stage package ("stage.json"). */
struct stagepack_stage {
	std::string id;   /* catalog id: letters, digits, '_', '-', '.' and one ':' inside */
	s32 stagenum = 0; /* 1 to 255 */
	std::string kind; /* "any" or a mode word of the catalog's scenario kinds */
	std::string name;
};

/* A colour per scene material name, 0 to 255 per channel ("scene.materials.json"). */
struct stagepack_colour {
	std::string material;
	u8 rgba[4];
};

/* The JSON readers of the tool's own two files: 1, or 0 with the reason in err. */
s32 stagepackParseStage(const char *text, size_t len, stagepack_stage *out, std::string *err);
s32 stagepackParseMaterials(const char *text, size_t len, std::vector<stagepack_colour> *out, std::string *err);

/* "scene.glb" of an OBJ scene whose every triangle's material has a colour: vertex colours, the OBJ rooms
 * ("g room_N") as the vertices' rooms. 1 with the file, or 0 with the reason. */
s32 stagepackBuildSceneGlb(const void *obj, size_t obj_len, const std::vector<stagepack_colour> &colours,
		std::vector<u8> *out, std::string *err);

/* The level graph text of a package: head (schema, scenario, kind, the twelve table keys) first, one node of every
 * kind of the engine's node kind table except the trigger volume kind, one trigger volume node per volume row,
 * the navigation generate node with its contract and cache. */
std::string stagepackLevelGraph(const stagepack_stage &stage, s32 volume_rows);
/* The navigation contract "navigation.ini". */
const char *stagepackNavigationContract(void);

/* A member of the finished package. */
struct stagepack_member {
	std::string path;
	std::string role;
	std::vector<u8> data;
};

/* The navmesh cache text from the final members (counted and hashed as the binding check does); 1, or 0 with the
 * reason when a counted member is missing or its rows cannot be counted. */
s32 stagepackNavmeshCache(const std::vector<stagepack_member> &members, std::string *out, std::string *err);

/* Builds the package of the source folder at out_path (written beside it and renamed over it; a failed build
 * leaves an existing package as it was). The setup compile lays its block out in the stage memory pool, which
 * this call sets up and empties again: a tool's own, never a running stage's. 0, or -1 with the first problem
 * in err. */
s32 stagepackBuild(const char *source_dir, const char *out_path, std::string *err);

extern "C" {
#endif

/* The tool's command line: qv_stagepack SOURCE_DIR OUT.qvscenario. The exit status. */
int stagepackMain(int argc, char **argv);

#ifdef __cplusplus
}
#endif

#endif
