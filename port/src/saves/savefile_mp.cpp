/*
 * The multiplayer player and setup files ("player_<name>.json" and
 * "mpsetup_<name>.json"), written and read with the scanner, writer and
 * object walk of the save files. Heads, bodies, game modes, stages and
 * weapons are stored by catalog id beside their numbers, so a file still
 * names the right one when mods change the lists; an id that is not
 * registered leaves the number as it was. A load parses into a copy of the
 * records and commits only when the whole object was read.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "assetcatalog.h"
#include "bootsvc.h"
#include "fs.h"
#include "launchsvc.h"
#include "savefile.h"
#include "savefile_internal.h"
#include "system.h"

// Player names are cut to this length on both save and load, before the path is built, so the same
// long name reaches the same file each time.
#define MP_PLAYER_NAME_MAX 14 /* characters (15-byte field) */
// Bounds the read loop and both write loops, so it must not exceed the length of the setup's
// weapons array.
#define MP_SETUP_WEAPONS 6

// [SECTION] player files

struct playerwalk {
	mpplayerconfig *cfg;
	const char *path;
};

// Maps a JSON key to the u32 field it fills, so loading and saving share one table. The pointer
// aims into *c and is good only while that record lives. Null means the key is not a counter.
static u32 *s_playerCounter(mpplayerconfig *c, const char *key)
{
	struct {
		const char *key;
		u32 *field;
	} counters[] = {
		{"displayoptions", &c->base.displayoptions}, {"kills", &c->kills}, {"deaths", &c->deaths},
		{"gamesplayed", &c->gamesplayed}, {"gameswon", &c->gameswon}, {"gameslost", &c->gameslost},
		{"distance", &c->distance}, {"accuracy", &c->accuracy}, {"headshots", &c->headshots},
		{"damagedealt", &c->damagedealt}, {"painreceived", &c->painreceived}, {"ammoused", &c->ammoused},
		{"accuracymedals", &c->accuracymedals}, {"headshotmedals", &c->headshotmedals},
		{"killmastermedals", &c->killmastermedals}, {"survivormedals", &c->survivormedals},
	};
	for (auto &e : counters) {
		if (strcmp(e.key, key) == 0) {
			return e.field;
		}
	}
	return nullptr;
}

/* The list index of a registered head or body id; -1 when it names none. */
static s32 s_mpIndexOf(const char *id, asset_type_e type)
{
	// An empty id skips the lookup. The type test matters because one catalog holds every kind of
	// asset: a body id given where a head is expected yields -1, not a body's index.
	const asset_entry *e = id[0] ? assetCatalogResolve(id) : nullptr;
	return e && e->type == type && e->mp_index >= 0 ? e->mp_index : -1;
}

// Fills the scratch record one key at a time. Keys may come in any order, and a key that is absent
// leaves its field as it was. Only a refused version returns -1, which makes the whole load fail.
static s32 s_playerKey(sparse_t *p, const char *key, void *ctx)
{
	playerwalk *w = (playerwalk *)ctx;
	mpplayerconfig *c = w->cfg;
	// The value's first token is taken before the key is known, so the unknown-key branch has to
	// rewind.
	const stok_t v = s_next(p);
	if (strcmp(key, "version") == 0) {
		return saveCheckFileVersion(s_tok_int(&v), "player", w->path);
	}
	if (strcmp(key, "name") == 0) {
		s_tok_str(&v, c->base.name, sizeof(c->base.name));
	} else if (strcmp(key, "head_id") == 0) {
		// The id text is kept even when nothing registered matches, so a later save writes it
		// back. Only the number depends on the lookup.
		s_tok_str(&v, c->base.head_id, sizeof(c->base.head_id));
		const s32 index = s_mpIndexOf(c->base.head_id, ASSET_HEAD);
		if (index >= 0) {
			c->base.mpheadnum = (u8)index;
		}
	} else if (strcmp(key, "body_id") == 0) {
		s_tok_str(&v, c->base.body_id, sizeof(c->base.body_id));
		const s32 index = s_mpIndexOf(c->base.body_id, ASSET_BODY);
		if (index >= 0) {
			c->base.mpbodynum = (u8)index;
		}
	} else if (strcmp(key, "mpheadnum") == 0) {
		mpchrSetHeadByIndex(&c->base, s_tok_int(&v));
	} else if (strcmp(key, "mpbodynum") == 0) {
		mpchrSetBodyByIndex(&c->base, s_tok_int(&v));
	} else if (strcmp(key, "team") == 0) {
		// The cast keeps the low 8 bits: 257 would be stored as 1.
		c->base.team = (u8)s_tok_uint(&v);
	} else if (strcmp(key, "controlmode") == 0) {
		c->controlmode = (u8)s_tok_uint(&v);
	} else if (strcmp(key, "options") == 0) {
		c->options = (u16)s_tok_uint(&v);
	} else if (u32 *field = s_playerCounter(c, key)) {
		*field = s_tok_uint(&v);
	} else {
		// Not ours: step back to the value and skip it whole.
		p->pos = v.start ? (v.type == STOK_STRING ? v.start - 1 : v.start) : p->pos;
		// A string token starts after its opening quote, hence the extra step back: with the quote
		// at offset 10, start is 11 and scanning resumes at 10. For an object or array the rewind
		// lets the skipper see the opening bracket and match its nesting.
		s_skip_value(p, 0);
	}
	return 0;
}

// The scratch starts as a copy of *config, so keys missing from the file keep their current
// values. A cut or refused walk drops the scratch and leaves *config untouched.
s32 saveParseMpPlayerText(const char *text, struct mpplayerconfig *config, const char *path)
{
	mpplayerconfig scratch = *config;
	playerwalk w = {&scratch, path};
	if (saveWalkObject(text, s_playerKey, &w) != WALK_DONE) {
		return -1;
	}
	*config = scratch;
	return 0;
}

// A null name becomes an empty string; longer names keep their first 14 bytes.
static void s_playerName(const char *name, char out[MP_PLAYER_NAME_MAX + 1])
{
	snprintf(out, MP_PLAYER_NAME_MAX + 1, "%s", name ? name : "");
}

// Writes one player slot, 0 to 7, as a JSON object. The text is built fully in memory first, and
// any failure returns -1.
s32 saveSaveMpPlayer(const char *name, s32 playernum)
{
	if (playernum < 0 || playernum > 7) {
		return -1;
	}
	char player[MP_PLAYER_NAME_MAX + 1];
	s_playerName(name, player);
	char path[FS_PATH_MAX];
	if (!buildSavePath(path, sizeof(path), "player", player, "json")) {
		return -1;
	}
	const mpplayerconfig *c = &g_PlayerConfigsArray[playernum];
	std::string out = "{\n";
	saveAppendf(out, "  \"version\": %d,\n", SAVE_VERSION);
	writeJsonString(out, "name", player);
	out += ",\n";
	char id[64];
	snprintf(id, sizeof(id), "%s", c->base.head_id);
	writeJsonString(out, "head_id", id);
	out += ",\n";
	snprintf(id, sizeof(id), "%s", c->base.body_id);
	writeJsonString(out, "body_id", id);
	out += ",\n";
	saveAppendf(out, "  \"team\": %u,\n", (u32)c->base.team);
	const char *counters[] = {"displayoptions", "kills", "deaths", "gamesplayed", "gameswon", "gameslost", "distance",
		"accuracy", "headshots", "damagedealt", "painreceived", "ammoused", "accuracymedals", "headshotmedals",
		"killmastermedals", "survivormedals"};
	// s_playerCounter needs a non-const record, so the lookup runs on a copy and the live slot
	// stays read-only here.
	mpplayerconfig copy = *c;
	for (const char *k : counters) {
		// The result is dereferenced unchecked: each name in this list must also be in
		// s_playerCounter's table.
		saveAppendf(out, "  \"%s\": %u,\n", k, *s_playerCounter(&copy, k));
	}
	saveAppendf(out, "  \"controlmode\": %u,\n", (u32)c->controlmode);
	// Last member, so it has no trailing comma; a field added after it needs one here.
	saveAppendf(out, "  \"options\": %u\n", (u32)c->options);
	out += "}\n";
	if (saveWriteText(path, out) != 0) {
		return -1;
	}
	sysLogPrintf(LOG_NOTE, "SAVE: MP player '%s' (slot %d) saved", player, playernum);
	return 0;
}

s32 saveLoadMpPlayer(const char *name, s32 playernum)
{
	if (playernum < 0 || playernum > 7) {
		return -1;
	}
	char player[MP_PLAYER_NAME_MAX + 1];
	s_playerName(name, player);
	char path[FS_PATH_MAX];
	s32 len = 0;
	// A path that does not fit and a file that cannot be read both give null, so one check covers
	// them.
	char *text = buildSavePath(path, sizeof(path), "player", player, "json") ? readFileContents(path, &len) : nullptr;
	if (!text) {
		return -1;
	}
	const s32 rc = saveParseMpPlayerText(text, &g_PlayerConfigsArray[playernum], path);
	// Freed before rc is tested, so success and failure both release the text. Tokens point into
	// it, so it has to outlive the parse.
	free(text);
	if (rc != 0) {
		return -1;
	}
	sysLogPrintf(LOG_NOTE, "SAVE: MP player '%s' loaded into slot %d", player, playernum);
	return 0;
}

// [SECTION] setup files

struct setupwalk {
	mpsetup setup;
	char scenario_id[64];
	const char *path;
};

/* The first weapon entry of the catalog with this weapon number; null when none. */
static const char *s_weaponIdOf(s32 weaponnum)
{
	// The scan has no count to stop at; it ends when the catalog returns null for an index.
	for (s32 i = 0;; i++) {
		const asset_entry *e = assetCatalogGetByIndex(i);
		if (!e) {
			return nullptr;
		}
		if (e->type == ASSET_WEAPON && e->ext.weapon.weapon_id == weaponnum) {
			return e->id;
		}
	}
}

// Fills the setupwalk copy, not the globals. The two weapon arrays are handled first because they
// consume several tokens, while other keys start from a single value token.
static s32 s_setupKey(sparse_t *p, const char *key, void *ctx)
{
	setupwalk *w = (setupwalk *)ctx;
	if (strcmp(key, "weapon_ids") == 0 || strcmp(key, "weapons") == 0) {
		// Index 6 is the first place the two keys differ: '_' in "weapon_ids", 's' in "weapons".
		const bool ids = key[6] == '_';
		// Consumes the opening bracket.
		s_next(p);
		for (s32 i = 0; i < MP_SETUP_WEAPONS; i++) {
			const stok_t v = s_next(p);
			if (ids) {
				char id[64];
				s_tok_str(&v, id, sizeof(id));
				const asset_entry *e = v.type == STOK_STRING && id[0] ? assetCatalogResolve(id) : nullptr;
				// An empty, unknown or non-weapon id leaves this slot's number alone, and later
				// entries still line up with their slots.
				if (e && e->type == ASSET_WEAPON) {
					w->setup.weapons[i] = (u8)e->ext.weapon.weapon_id;
				}
			} else {
				w->setup.weapons[i] = (u8)s_tok_uint(&v);
			}
			// The token after an element is either a comma, which continues, or the closing
			// bracket, which ends a shorter list early.
			if (s_next(p).type == STOK_RBRACKET) {
				break;
			}
		}
		return 0;
	}
	const stok_t v = s_next(p);
	if (strcmp(key, "version") == 0) {
		return saveCheckFileVersion(s_tok_int(&v), "mpsetup", w->path);
	}
	if (strcmp(key, "name") == 0) {
		// Only the file name matters.
	} else if (strcmp(key, "scenario") == 0) {
		// An id already held outranks the plain number, so "scenario" cannot undo a "scenario_id"
		// read earlier in the file.
		if (!w->scenario_id[0]) {
			w->setup.scenario = (u8)s_tok_uint(&v);
		}
	} else if (strcmp(key, "scenario_id") == 0) {
		char id[64];
		s_tok_str(&v, id, sizeof(id));
		if (id[0]) {
			const asset_entry *e = assetCatalogResolve(id);
			if (e && e->type == ASSET_GAMEMODE) {
				w->setup.scenario = (u8)e->ext.gamemode.mode_id;
			}
			// Kept even when no game mode matches, so a later save can write the same id. Both
			// buffers must stay the same size for this copy.
			memcpy(w->scenario_id, id, sizeof(id));
		}
	} else if (strcmp(key, "stage_id") == 0) {
		char id[64];
		s_tok_str(&v, id, sizeof(id));
		// Negative means no stage was found, and the current stage number stays.
		const s32 stage = id[0] ? assetCatalogResolveStageIndex(id) : -1;
		if (stage >= 0) {
			w->setup.stagenum = (u8)stage;
		}
	} else if (strcmp(key, "stagenum") == 0) {
		w->setup.stagenum = (u8)s_tok_uint(&v);
	} else if (strcmp(key, "timelimit") == 0) {
		w->setup.timelimit = (u8)s_tok_uint(&v);
	} else if (strcmp(key, "scorelimit") == 0) {
		w->setup.scorelimit = (u8)s_tok_uint(&v);
	} else if (strcmp(key, "teamscorelimit") == 0) {
		w->setup.teamscorelimit = (u16)s_tok_uint(&v);
	} else if (strcmp(key, "options") == 0) {
		w->setup.options = s_tok_uint(&v);
	} else {
		p->pos = v.start ? (v.type == STOK_STRING ? v.start - 1 : v.start) : p->pos;
		s_skip_value(p, 0);
	}
	return 0;
}

// Works on copies of the setup and the game-mode id, then commits both together, so a failed walk
// cannot leave one changed without the other.
s32 saveParseMpSetupText(const char *text, const char *path)
{
	setupwalk w;
	w.setup = g_MpSetup;
	memcpy(w.scenario_id, g_MatchConfig.scenario_id, sizeof(w.scenario_id));
	// memcpy gives no guarantee of a terminator, and the id is later treated as a string.
	w.scenario_id[sizeof(w.scenario_id) - 1] = '\0';
	w.path = path;
	if (saveWalkObject(text, s_setupKey, &w) != WALK_DONE) {
		return -1;
	}
	g_MpSetup = w.setup;
	// Copies the full 64 bytes, so the match config's field must be at least that large.
	memcpy(g_MatchConfig.scenario_id, w.scenario_id, sizeof(w.scenario_id));
	return 0;
}

s32 saveSaveMpSetup(const char *name)
{
	char path[FS_PATH_MAX];
	// Unlike player names, the setup name goes into the path without being shortened first.
	if (!buildSavePath(path, sizeof(path), "mpsetup", name, "json")) {
		return -1;
	}
	const mpsetup &s = g_MpSetup;
	std::string out = "{\n";
	saveAppendf(out, "  \"version\": %d,\n", SAVE_VERSION);
	writeJsonString(out, "name", name ? name : "");
	out += ",\n";
	saveAppendf(out, "  \"scenario\": %u,\n", (u32)s.scenario);
	char id[64];
	const char *mode = catalogGameModeIdByScenarioIndex(s.scenario);
	// The match's own id comes first, then the catalog's id for the scenario number, then an empty
	// string.
	snprintf(id, sizeof(id), "%s", g_MatchConfig.scenario_id[0] ? g_MatchConfig.scenario_id : mode ? mode : "");
	writeJsonString(out, "scenario_id", id);
	out += ",\n";
	// The precision stops the read after 63 characters, leaving room for the terminator in id.
	snprintf(id, sizeof(id), "%.63s", s.stage_id);
	writeJsonString(out, "stage_id", id);
	out += ",\n";
	saveAppendf(out, "  \"timelimit\": %u,\n", (u32)s.timelimit);
	saveAppendf(out, "  \"scorelimit\": %u,\n", (u32)s.scorelimit);
	saveAppendf(out, "  \"teamscorelimit\": %u,\n", (u32)s.teamscorelimit);
	saveAppendf(out, "  \"options\": %u,\n", s.options);
	out += "  \"weapon_ids\": [";
	for (s32 i = 0; i < MP_SETUP_WEAPONS; i++) {
		const char *wid = s_weaponIdOf(s.weapons[i]);
		// The separator goes before every entry but the first, so the list never ends in a comma.
		// A weapon without a catalog entry is written as "" to hold its position.
		out += i ? ", \"" : "\"";
		saveAppendEscaped(out, wid ? wid : "");
		out += '"';
	}
	out += "],\n  \"weapons\": [";
	for (s32 i = 0; i < MP_SETUP_WEAPONS; i++) {
		saveAppendf(out, "%s%u", i ? ", " : "", (u32)s.weapons[i]);
	}
	out += "]\n}\n";
	if (saveWriteText(path, out) != 0) {
		return -1;
	}
	sysLogPrintf(LOG_NOTE, "SAVE: MP setup '%s' saved", name ? name : "");
	return 0;
}

// Returns 0 only after the whole object was read and committed; on -1 the current setup is
// unchanged.
s32 saveLoadMpSetup(const char *name)
{
	char path[FS_PATH_MAX];
	s32 len = 0;
	char *text = buildSavePath(path, sizeof(path), "mpsetup", name, "json") ? readFileContents(path, &len) : nullptr;
	if (!text) {
		return -1;
	}
	const s32 rc = saveParseMpSetupText(text, path);
	free(text);
	if (rc != 0) {
		return -1;
	}
	sysLogPrintf(LOG_NOTE, "SAVE: MP setup '%s' loaded", name ? name : "");
	return 0;
}
