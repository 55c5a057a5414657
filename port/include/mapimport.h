#ifndef QV_MAPIMPORT_H
#define QV_MAPIMPORT_H
/*
 * Map import: a folder of editable stage sources (a glTF/GLB scene, OBJ
 * geometry, a ".qvarena"/".qvscenario" archive, optionally pads, setup and a
 * "mod.json") becomes a new mod "imported_<name>" in the mods directory.
 * Native console payloads are refused. See port/src/mods/mapimport.cpp.
 */
#include "types.h"

typedef enum mapimport_result_e {
	MAPIMPORT_OK = 0,
	MAPIMPORT_ERR_NO_SOURCE_DIR = 1,
	MAPIMPORT_ERR_NO_SOURCE_GEOMETRY = 2,
	MAPIMPORT_ERR_FORBIDDEN_NATIVE_PAYLOAD = 3,
	MAPIMPORT_ERR_EMPTY_MAP = 4,
	MAPIMPORT_ERR_NO_PADS = 5,
	MAPIMPORT_ERR_CORRUPT_PADS = 6,
	MAPIMPORT_ERR_EMIT_FAILED = 7,
	MAPIMPORT_ERR_VALIDATE_FAILED = 8,
	MAPIMPORT_ERR_REGISTER_FAILED = 9,
	MAPIMPORT_ERR_DUPLICATE_ID = 10,
} mapimport_result_e;

/* One import; zeroed at its start, owned by the caller. */
typedef struct import_context_t {
	char source_dir[1024];
	char map_name[64];
	s32 has_source_geometry, has_pads, has_setup;
	s32 has_waypoints, has_spawns, has_textures;
	s32 has_modjson;
	s32 num_rooms, num_pads, num_waypoints, num_spawn_cmds;
	char source_geometry_path[1024], pad_path[1024], setup_path[1024];
	char modjson_path[1024];
	char first_forbidden_path[1024];
	s32 source_is_mod_layout, source_is_scenario_layout, source_is_arena_layout;
	char output_dir[1024];
	s32 parse_ok, normalize_ok, generate_ok, emit_ok, validate_ok, register_ok;
	mapimport_result_e result;
	char error[256];
	s32 generated_spawns;
	s32 generated_modjson;
	s32 generated_setup, num_generated_spawns;
} import_context_t;

/* The whole import with a context of its own: the error text into err (at most errLen - 1 characters), the counts
 * through the non-null pointers. */
s32 mapImportRunFull(const char *sourceDir, const char *mapName, char *err, s32 errLen, s32 *outRooms, s32 *outPads,
	s32 *outGeneratedSpawns);
mapimport_result_e mapImport(const char *sourceDir, const char *mapName, import_context_t *ctx);
/* Only the parse stage; the map name from the folder's last component. */
mapimport_result_e mapImportParse(const char *sourceDir, import_context_t *ctx);
/* 1 when the output folder of the sanitised name is a folder. */
s32 mapImportExists(const char *mapName);
const char *mapImportResultStr(s32 result);
/* The sanitised map name ("unnamed_map" when nothing is left); out holds at least 64 bytes. */
void mapImportSanitizeName(const char *name, char *out, size_t outSize);

#endif
