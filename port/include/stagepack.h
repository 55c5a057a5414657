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
 * stagepack.cpp; stage identity, colours and the scene: stagepack_scene.cpp;
 * generated surface images: stagepack_pattern.cpp.
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
#include <string>
#include <utility>
#include <vector>

/* The identity of a stage package ("stage.json"). */
struct stagepack_stage {
	std::string id;   /* catalog id: letters, digits, '_', '-', '.' and one ':' inside */
	s32 stagenum = 0; /* 1 to 255 */
	std::string kind; /* "any" or a mode word of the catalog's scenario kinds */
	std::string name;
};

/* A generated surface image of a scene material: the kind's layout of cells (bricks, plates, tiles or one slab)
 * with joints between them, a tone per cell and a grain per texel, all from the description's numbers (no image
 * files). Parsed values, defaults of the kind filled in. */
struct stagepack_pattern {
	std::string kind;          /* "brick", "concrete", "metal_plate" or "floor_tiles" */
	u8 colour[3] = {};         /* the cells' colour */
	u8 colour2[3] = {};        /* every other cell's, like a checker board, when has_colour2 */
	bool has_colour2 = false;
	u8 joint_colour[3] = {};
	s32 width = 0, height = 0; /* texels of the image */
	s32 columns = 0, rows = 0; /* cells across and down one image */
	s32 joint = 0;             /* texels of joint at each cell's left and upper edge */
	s32 shades = 1;            /* tones the cells take */
	f32 stagger = 0;           /* every other row shifted by this part of a cell */
	f32 spread = 0;            /* the tones' range about the colour, 0 to 1 */
	f32 grain = 0;             /* the texels' own variation, 0 to 1 */
	f32 repeat[2] = {};        /* world units one image covers across and up a surface without texture coordinates */
};

/* A colour per scene material name, 0 to 255 per channel, or a generated pattern ("scene.materials.json"). */
struct stagepack_colour {
	std::string material;
	u8 rgba[4];
	bool patterned = false;
	stagepack_pattern pattern;
};

/* A lamp of "lights.json": it brightens the vertices of its room within its radius, by its brightness at its
 * position and less with distance, down to nothing at the radius, in its colour. */
struct stagepack_lamp {
	s32 room = 0;
	f32 pos[3] = {};
	u8 colour[3] = { 255, 255, 255 };
	s32 brightness = 0; /* 0 to 255 */
	f32 radius = 0;     /* world units, above 0 */
};

/* The stage's lights ("lights.json", optional), baked into the scene's vertex colours: each room's light level
 * (brightness 0 to 255 of the authored colours; rooms not listed keep them, 255), then its lamps added. */
struct stagepack_lights {
	std::vector<std::pair<s32, s32>> rooms; /* (room number, brightness) */
	std::vector<stagepack_lamp> lamps;
};

/* The JSON readers of the tool's own files: 1, or 0 with the reason in err. */
s32 stagepackParseStage(const char *text, size_t len, stagepack_stage *out, std::string *err);
s32 stagepackParseMaterials(const char *text, size_t len, std::vector<stagepack_colour> *out, std::string *err);
/* "lights.json": {"rooms": [{"room_ref": "room_N", "brightness": B}], "lamps": [{"room_ref", "position": [x, y, z],
 * "colour": [r, g, b] (white unless given), "brightness": B, "radius": R}]}, both lists optional. */
s32 stagepackParseLights(const char *text, size_t len, stagepack_lights *out, std::string *err);

/* The RGBA texels of a parsed pattern, rows from the top, width * height * 4 bytes; the same description always
 * gives the same texels, and the image repeats without a seam. */
void stagepackPatternImage(const stagepack_pattern &pattern, std::vector<u8> *rgba);

/* "scene.glb" of an OBJ scene whose every triangle's material has a colour: vertex colours, the OBJ rooms
 * ("g room_N") as the vertices' rooms. A patterned material's triangles are white and carry its generated image
 * (embedded as PNG) with texture coordinates: the OBJ's "vt" when all three corners have one (one unit one
 * image), else the world position projected along the axis nearest the face's normal, divided by the pattern's
 * repeat. With lights, every vertex colour is its room's light level and its lamps times the colour (so a
 * patterned surface's image is lit the same way), and every face sits a unit in front of its plane, along its
 * normal (so that the two faces of a wall between rooms lit differently do not fight over one depth). 1 with the
 * file, or 0 with the reason. */
s32 stagepackBuildSceneGlb(const void *obj, size_t obj_len, const std::vector<stagepack_colour> &colours,
		std::vector<u8> *out, std::string *err, const stagepack_lights *lights = nullptr);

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
