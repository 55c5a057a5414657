/*
 * Manifest builders and the stage transitions that use them.
 *
 * Four builders, each clearing its output and ending with the list hash:
 * the server's match build (stage, weapons, every lobby client's body and
 * head, simulants, mods, mod music), the host's build (the same with the
 * local player or the configuration's player slots), the solo mission
 * build (the stage, the protagonist and what the setup's object, intro and
 * AI streams name) and the menu build (every enabled body and head).
 * Bodies, heads and scanned weapons bring their catalog dependencies.
 *
 * A transition diffs the next stage's manifest against the loaded one,
 * validates what is to load, loads it, releases what is no longer needed
 * and remembers the new manifest as the loaded one.
 */
#include <string.h>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "audio.h"
#include "game/ailist_bytecode.h"
#include "game/setup.h"
#include "launchsvc.h"
#include "lib/libsvc.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "manifest.h"
#include "matchconfig.h"
#include "modmgr.h"
#include "net_internal.h"
#include "system.h"

namespace {

// Shared by the transitions below, so one transition has to finish before another begins; the
// builders clear a manifest before filling it again.
match_manifest_t s_MenuManifest;
match_manifest_t s_SpNeededManifest;
manifest_diff_t s_SpLastDiff;

// Maps a catalog type to a manifest kind. The slot is in and out: types with a kind of their own
// leave it alone, while any other type becomes MANIFEST_TYPE_ASSET and overwrites the slot with
// its type number.
u8 s_kindForAssetType(s32 type, u8 *slot)
{
	switch (type) {
	case ASSET_NONE: return MANIFEST_TYPE_COMPONENT;
	case ASSET_MAP: return MANIFEST_TYPE_STAGE;
	case ASSET_WEAPON: return MANIFEST_TYPE_WEAPON;
	case ASSET_SFX:
	case ASSET_MUSIC:
	case ASSET_AUDIO: return MANIFEST_TYPE_AUDIO;
	case ASSET_BODY: return MANIFEST_TYPE_BODY;
	case ASSET_HEAD: return MANIFEST_TYPE_HEAD;
	case ASSET_ANIMATION: return MANIFEST_TYPE_ANIM;
	case ASSET_TEXTURE: return MANIFEST_TYPE_TEXTURE;
	case ASSET_MODEL: return MANIFEST_TYPE_MODEL;
	case ASSET_LANG: return MANIFEST_TYPE_LANG;
	case ASSET_PROJECTILE: return MANIFEST_TYPE_PROJECTILE;
	case ASSET_ENTITY: return MANIFEST_TYPE_ENTITY;
	default: *slot = (u8)type; return MANIFEST_TYPE_ASSET;
	}
}

struct DepAdd {
	match_manifest_t *m;
	u8 slot;
};

// Files a dependency by its own type, not its parent's: a texture needed by a body becomes a
// texture entry. A dependency the catalog can't resolve is dropped without a log line.
void s_addDep(const char *dep, void *ud)
{
	auto *d = (DepAdd *)ud;
	const asset_entry *e = assetCatalogResolve(dep);
	if (!e) {
		return;
	}
	// A copy, because s_kindForAssetType may overwrite it; writing to d->slot would pass one
	// dependency's type number on to the next.
	u8 slot = d->slot;
	const u8 kind = s_kindForAssetType(e->type, &slot);
	manifestAddEntry(d->m, e->id, kind, slot);
}

/* Adds a resolved entry under its canonical id, then its dependencies. */
void s_addWithDeps(match_manifest_t *m, const asset_entry *e, u8 kind, u8 slot)
{
	manifestAddEntry(m, e->id, kind, slot);
	DepAdd d{m, slot};
	catalogDepForEach(e->id, s_addDep, &d);
}

/* A body or head id: resolving ids with dependencies; the raw id only when asked. */
void s_addCharacterPart(match_manifest_t *m, const char *id, u8 kind, u8 slot, bool keepRaw)
{
	if (!id || !*id) {
		return;
	}
	const asset_entry *e = assetCatalogResolve(id);
	if (e) {
		s_addWithDeps(m, e, kind, slot);
	} else if (keepRaw) {
		// Without a catalog entry there is no dependency list to walk, so the raw id goes in
		// alone. Callers that pass false lose the part silently.
		manifestAddEntry(m, id, kind, slot);
	}
}

// Accepts 1 to 50 except 39 and 40: 38 and 41 pass; 0, 39 and 51 don't. It screens both the
// setup's weapon numbers and the weapon_id of pooled catalog entries.
bool s_weaponSlotSkipped(s32 n)
{
	return n < 1 || n > 50 || n == 39 || n == 40;
}

struct PoolCount {
	match_manifest_t *m;
	s32 added, filtered, invalid;
};

void s_poolWeapon(const asset_entry *e, void *ud)
{
	auto *p = (PoolCount *)ud;
	if (!e->id[0]) {
		p->invalid++;
	} else if (s_weaponSlotSkipped(e->ext.weapon.weapon_id)) {
		p->filtered++;
	} else {
		manifestAddEntry(p->m, e->id, MANIFEST_TYPE_WEAPON, MANIFEST_SLOT_MATCH);
		p->added++;
	}
}

// Also adds the stage. The host flag changes only logging; the entries are the same either way.
// Three weapon sources follow: six numbers from the setup, six ids from the match configuration,
// then the unlocked pool.
void s_addWeapons(match_manifest_t *out, bool host)
{
	if (g_MpSetup.stage_id[0]) {
		manifestAddEntry(out, g_MpSetup.stage_id, MANIFEST_TYPE_STAGE, MANIFEST_SLOT_MATCH);
	} else {
		sysLogPrintf(LOG_WARNING, host ? "MANIFEST-HOST: no stage_id set, skipping stage entry"
									   : "manifest: no stage_id set, skipping stage entry");
	}
	for (s32 i = 0; i < 6; i++) {
		const s32 n = g_MpSetup.weapons[i];
		if (s_weaponSlotSkipped(n)) {
			continue;
		}
		const char *id = catalogWeaponIdByMpWeaponId(n);
		const asset_entry *e = id ? assetCatalogResolve(id) : nullptr;
		if (e) {
			manifestAddEntry(out, e->id, MANIFEST_TYPE_WEAPON, MANIFEST_SLOT_MATCH);
		} else if (!host) {
			sysLogPrintf(LOG_WARNING, "manifest: weapon %d not in catalog, skipping", n);
		}
	}
	for (s32 i = 0; i < 6; i++) {
		const char *id = g_MatchConfig.weapon_ids[i];
		const asset_entry *e = id[0] ? assetCatalogResolve(id) : nullptr;
		if (e && e->type == ASSET_WEAPON) {
			manifestAddEntry(out, e->id, MANIFEST_TYPE_WEAPON, MANIFEST_SLOT_MATCH);
		}
	}
	PoolCount p{out, 0, 0, 0};
	assetCatalogIterateUnlockedByType(ASSET_WEAPON, s_poolWeapon, &p);
	sysLogPrintf(LOG_NOTE, "manifest: weapon pool enumeration -- added=%d filtered=%d invalid=%d", p.added,
		p.filtered, p.invalid);
}

// Numbers simulants on from the players: with two players before them, the first two bots get
// slots 2 and 3. Other slot types use up no number, and the loop stops before handing out 255.
void s_addBots(match_manifest_t *out, s32 counter)
{
	const s32 n = g_MatchConfig.numSlots < 40 ? g_MatchConfig.numSlots : 40;
	for (s32 i = 0; i < n && counter != 255; i++) {
		const matchslot &s = g_MatchConfig.slots[i];
		if (s.type != MATCHSLOT_BOT) {
			continue;
		}
		s_addCharacterPart(out, s.body_id, MANIFEST_TYPE_BODY, (u8)counter, false);
		s_addCharacterPart(out, s.head_id, MANIFEST_TYPE_HEAD, (u8)counter, false);
		counter++;
	}
}

void s_addModsAndMusic(match_manifest_t *out, bool host)
{
	for (s32 i = 0; i < modmgrGetCount(); i++) {
		const modinfo *mod = modmgrGetMod(i);
		if (!mod || !mod->enabled || mod->contenthash == 0) {
			continue;
		}
		if (mod->valid && mod->has_modjson) {
			manifestAddModEntry(out, mod->id, MANIFEST_SLOT_MATCH, mod->sha256);
		} else {
			sysLogPrintf(LOG_NOTE,
				host ? "MANIFEST-HOST: skipping mod '%s' (valid=%d has_modjson=%d has_audioini=%d)"
					 : "manifest: skipping mod '%s' (valid=%d has_modjson=%d has_audioini=%d)",
				mod->id, mod->valid, mod->has_modjson, mod->has_audioini);
		}
	}
	auto addTrack = [out](const char *id) {
		const asset_entry *e = id && *id ? assetCatalogResolve(id) : nullptr;
		if (e && !e->bundled) {
			manifestAddEntry(out, id, MANIFEST_TYPE_AUDIO, MANIFEST_SLOT_MATCH);
		}
	};
	const s32 count = audioGetModPlaylistCount();
	for (s32 i = 0; i < count; i++) {
		addTrack(audioGetModPlaylistEntry(i));
	}
	// The single track is a fallback for an empty playlist. A playlist of three bundled tracks
	// adds nothing and still doesn't reach this, since count is 3.
	if (count == 0) {
		addTrack(audioGetModTrackId());
	}
}

// [SECTION] mission scans

struct Scan {
	match_manifest_t *m;
	const char *what;
};

// Takes 0 to 255 and files the body with its dependencies in slot 0. A number the catalog lacks
// costs a warning, not the build.
void s_scanBody(const Scan &s, s32 bodynum)
{
	if (bodynum < 0 || bodynum > 255) {
		return;
	}
	const char *id = catalogBodyIdByBodynum(bodynum);
	const asset_entry *e = id ? assetCatalogResolve(id) : nullptr;
	if (!e) {
		sysLogPrintf(LOG_WARNING, "MANIFEST-SP: %s-scan body bodynum=%d not in catalog", s.what, bodynum);
		return;
	}
	const s32 before = s.m->num_entries;
	s_addWithDeps(s.m, e, MANIFEST_TYPE_BODY, 0);
	// Only growth of the list is logged: from 12 entries to 14 prints a line, staying at 12 does
	// not.
	if (s.m->num_entries > before) {
		sysLogPrintf(LOG_NOTE, "MANIFEST-SP: %s-scan discovered body '%s' (bodynum=%d)", s.what, e->id, bodynum);
	}
}

void s_scanHead(const Scan &s, s32 headnum)
{
	if (headnum < 0 || headnum > 255) {
		return;
	}
	const char *id = catalogHeadIdByHeadnum(headnum);
	const asset_entry *e = id ? assetCatalogResolve(id) : nullptr;
	if (!e) {
		sysLogPrintf(LOG_WARNING, "MANIFEST-SP: %s-scan head headnum=%d not in catalog", s.what, headnum);
		return;
	}
	const s32 before = s.m->num_entries;
	s_addWithDeps(s.m, e, MANIFEST_TYPE_HEAD, 0);
	if (s.m->num_entries > before) {
		sysLogPrintf(LOG_NOTE, "MANIFEST-SP: %s-scan discovered head '%s' (headnum=%d)", s.what, e->id, headnum);
	}
}

// Accepts 1 to 65534, so 0 and 0xffff, the ends of a 16-bit field, are ignored. Unlike bodies,
// heads and weapons, a model brings no dependencies here and is listed by its plain id if the
// catalog can't resolve it.
void s_scanModel(const Scan &s, s32 modelnum)
{
	if (modelnum < 1 || modelnum > 65534) {
		return;
	}
	const char *id = catalogModelIdByModelnum(modelnum);
	if (!id) {
		return;
	}
	const asset_entry *e = assetCatalogResolve(id);
	const char *canon = e ? e->id : id;
	const s32 before = s.m->num_entries;
	manifestAddEntry(s.m, canon, MANIFEST_TYPE_MODEL, MANIFEST_SLOT_MATCH);
	if (s.m->num_entries > before) {
		sysLogPrintf(LOG_NOTE, "MANIFEST-SP: %s-scan discovered model '%s' (modelnum=%d)", s.what, canon, modelnum);
	}
}

// A number with no catalog id returns silently; only an id that then fails to resolve is warned
// about.
void s_scanWeapon(const Scan &s, s32 weaponnum)
{
	if (weaponnum <= 0) {
		return;
	}
	const char *id = catalogWeaponIdByRuntimeWeaponNum(weaponnum);
	if (!id) {
		return;
	}
	const asset_entry *e = assetCatalogResolve(id);
	if (!e) {
		sysLogPrintf(LOG_WARNING, "MANIFEST-SP: %s-scan weapon weaponnum=%d not in catalog", s.what, weaponnum);
		return;
	}
	const s32 before = s.m->num_entries;
	s_addWithDeps(s.m, e, MANIFEST_TYPE_WEAPON, MANIFEST_SLOT_MATCH);
	if (s.m->num_entries > before) {
		sysLogPrintf(LOG_NOTE, "MANIFEST-SP: %s-scan discovered weapon '%s' (weaponnum=%d)", s.what, e->id, weaponnum);
	}
}

// The record types s_scanProps may read as a defaultobj. Adding one here is right only if its
// record begins with that layout, since the scan casts the pointer and reads modelnum.
bool s_isModelObject(u32 type)
{
	switch (type) {
	case 1: case 3: case 4: case 5: case 6: case 7: case 8: case 10: case 11: case 12: case 13: case 15: case 17:
	case 20: case 21: case 36: case 39: case 40: case 41: case 42: case 43: case 47: case 48: case 51: case 53:
	case 54: case 55: case 57: case 58: case 59:
		return true;
	default:
		return false;
	}
}

// Walks packed records of varying length until the end marker, a length of zero or less, or 10000
// records. With no setup in place it adds nothing, so a manifest built before then lacks these
// entries.
void s_scanProps(match_manifest_t *m)
{
	const u32 *p = g_StageSetup.props;
	if (!p) {
		return;
	}
	const Scan s{m, "props"};
	for (s32 n = 0; n < 10000; n++) {
		const u32 type = p[0] >> 24;
		if (type == OBJTYPE_END) {
			break;
		}
		if (type == OBJTYPE_CHR) {
			const packedchr *c = (const packedchr *)p;
			// 255 has to be caught here, because s_scanBody counts it as in range.
			if (c->bodynum != 255) {
				s_scanBody(s, c->bodynum);
			}
			if (c->headnum >= 0) {
				s_scanHead(s, c->headnum);
			}
		} else if (s_isModelObject(type)) {
			s_scanModel(s, ((const defaultobj *)p)->modelnum);
		}
		const s32 len = setupGetCmdLength(p);
		if (len <= 0) {
			break;
		}
		p += len;
	}
}

// The switch supplies each command's length in 32-bit words, the command word included. For the
// words 1, 5, -1, 0, 12 it scans weapon 5, skips the -1, steps 4 words and returns at 12. A wrong
// length would make operands read as commands.
void s_scanIntro(match_manifest_t *m)
{
	const s32 *p = g_StageSetup.intro;
	if (!p) {
		return;
	}
	const Scan s{m, "intro"};
	for (s32 n = 0;; n++) {
		if (n >= 10000) {
			sysLogPrintf(LOG_WARNING, "manifestBuildMission: intro scan exceeded 10000 cmds, aborting");
			return;
		}
		const s32 cmd = p[0];
		s32 len = 1;
		switch (cmd) {
		case 12: return;
		case 1:
			s_scanWeapon(s, p[1]);
			if (p[2] >= 0) {
				s_scanWeapon(s, p[2]);
			}
			len = 4;
			break;
		case 0: case 7: case 9: case 10: len = 3; break;
		case 2: len = 4; break;
		case 3: len = 8; break;
		case 4: case 5: case 8: case 11: len = 2; break;
		case 6: len = 10; break;
		default: len = 1; break;
		}
		p += len;
	}
}

// Scans each AI list up to the entry with a null list pointer. Opcodes and model numbers are two
// bytes, high byte first: 00 c8 01 2c 05 is opcode 0x00c8 with model 0x012c, or 300, and weapon 5.
void s_scanAilists(match_manifest_t *m)
{
	const ailist *lists = g_StageSetup.ailists;
	if (!lists) {
		return;
	}
	const Scan s{m, "ailist"};
	for (s32 li = 0; lists[li].list; li++) {
		const u8 *cmd = lists[li].list;
		u32 off = 0;
		for (s32 n = 0;; n++) {
			if (n >= 50000) {
				sysLogPrintf(LOG_WARNING, "manifestBuildMission: ailist[%d] exceeded 50000 cmds, aborting", li);
				// Leaves only the current list; the next one is still scanned.
				break;
			}
			const u8 *c = cmd + off;
			const u16 op = (u16)(c[0] << 8 | c[1]);
			if (op == 4) {
				break;
			}
			if (op == 0x001c || op == 0x00c9) {
				s_scanModel(s, c[2] << 8 | c[3]);
			} else if (op == 0x00c6 || op == 0x00c7) {
				s_scanBody(s, c[2]);
				// Read as signed, a head byte of 0x80 or more is negative and names no head: 0xff
				// is -1 and skipped, 0x05 scans head 5.
				if ((s8)c[3] >= 0) {
					s_scanHead(s, c[3]);
				}
			} else if (op == 0x00c8) {
				s_scanModel(s, c[2] << 8 | c[3]);
				s_scanWeapon(s, c[4]);
			}
			const u32 len = chraiGetCommandLength(cmd, off);
			if (len == 0) {
				break;
			}
			off += len;
		}
	}
}

// Validation must see the diff before it is applied, and the diff is freed only after the apply
// has used it. manifestSPRescanSetup repeats these steps itself, with a log of the counts between
// them.
void s_runTransition(match_manifest_t *needed)
{
	manifestDiff(&g_CurrentLoadedManifest, needed, &s_SpLastDiff);
	manifestValidate(&s_SpLastDiff);
	manifestApplyDiff(needed, &s_SpLastDiff);
	manifestDiffFree(&s_SpLastDiff);
}

struct MenuCount {
	match_manifest_t *m;
	u8 kind;
	s32 count, mods;
};

void s_menuPart(const asset_entry *e, void *ud)
{
	auto *c = (MenuCount *)ud;
	if (!e->id[0]) {
		return;
	}
	s_addWithDeps(c->m, e, c->kind, MANIFEST_SLOT_MATCH);
	c->count++;
	c->mods += strncmp(e->id, "base:", 5) != 0;
}

} // namespace

extern "C" {

// [SECTION] builders

void manifestBuild(match_manifest_t *out, const void *room, const void *cfg)
{
	(void)room;
	(void)cfg;
	// Neither argument is read; the input is global state such as g_MpSetup, g_MatchConfig and
	// g_NetClients, which must be up to date before the call.
	manifestClear(out);
	s_addWeapons(out, false);
	s32 counter = 0;
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		const netclient &cl = g_NetClients[i];
		// Slots follow the order of accepted clients, not the client index: if only clients 0 and
		// 3 qualify, they get slots 0 and 1.
		if (cl.state != CLSTATE_LOBBY && cl.state != CLSTATE_GAME) {
			continue;
		}
		// Passing true keeps an id this catalog doesn't know, so the list still states what the
		// client chose.
		s_addCharacterPart(out, cl.settings.body_id, MANIFEST_TYPE_BODY, (u8)counter, true);
		s_addCharacterPart(out, cl.settings.head_id, MANIFEST_TYPE_HEAD, (u8)counter, true);
		counter++;
	}
	s_addBots(out, counter);
	s_addModsAndMusic(out, false);
	manifestComputeHash(out);
}

void manifestBuildForHost(match_manifest_t *out)
{
	manifestClear(out);
	s_addWeapons(out, true);
	s32 counter = 0;
	// The local client takes number 0, so bots start at 1 and the configuration's player slots are
	// not consulted. Otherwise those slots are numbered in order and bots follow them.
	if (g_NetLocalClient) {
		s_addCharacterPart(out, g_NetLocalClient->settings.body_id, MANIFEST_TYPE_BODY, 0, false);
		s_addCharacterPart(out, g_NetLocalClient->settings.head_id, MANIFEST_TYPE_HEAD, 0, false);
		counter = 1;
	} else {
		const s32 n = g_MatchConfig.numSlots < 40 ? g_MatchConfig.numSlots : 40;
		for (s32 i = 0; i < n; i++) {
			const matchslot &s = g_MatchConfig.slots[i];
			if (s.type == MATCHSLOT_PLAYER) {
				s_addCharacterPart(out, s.body_id, MANIFEST_TYPE_BODY, (u8)counter, false);
				s_addCharacterPart(out, s.head_id, MANIFEST_TYPE_HEAD, (u8)counter, false);
				counter++;
			}
		}
	}
	s_addBots(out, counter);
	s_addModsAndMusic(out, true);
	manifestComputeHash(out);
	sysLogPrintf(LOG_NOTE, "MANIFEST-HOST: built %d entries, hash=0x%08x", out->num_entries, out->manifest_hash);
}

// Reads g_StageSetup and g_Vars as they stand, so the same stage number can give a different list
// before and after the setup is loaded. Missing catalog entries are left out and the build still
// runs to its end.
void manifestBuildMission(s32 stagenum, match_manifest_t *out)
{
	manifestClear(out);
	const char *stageid = catalogStageIdByStagenum(stagenum);
	catalog_stage_result_t res;
	memset(&res, 0, sizeof(res));
	if (stageid && catalogResolveStage(stageid, &res) && res.entry) {
		manifestAddEntry(out, res.entry->id, MANIFEST_TYPE_STAGE, MANIFEST_SLOT_MATCH);
	} else {
		sysLogPrintf(LOG_WARNING, "manifestBuildMission: stage 0x%02x not in catalog, skipping", stagenum);
	}
	if (const asset_entry *e = assetCatalogResolve("base:vantis_combat")) {
		s_addWithDeps(out, e, MANIFEST_TYPE_BODY, 0);
	} else {
		sysLogPrintf(LOG_WARNING, "manifestBuildMission: Mirel body (base:vantis_combat) not in catalog");
	}
	if (const asset_entry *e = assetCatalogResolve("base:head_vantis_combat")) {
		s_addWithDeps(out, e, MANIFEST_TYPE_HEAD, 0);
	} else {
		sysLogPrintf(LOG_WARNING, "manifestBuildMission: Mirel head (base:head_vantis_combat) not in catalog");
	}
	// Counts taken between scans let the log split the total: 6 entries here, 20 after props and
	// 23 after the intro print props+=14 and intro+=3. The mirel figure also includes the stage
	// entry.
	const s32 base = out->num_entries;
	s_scanProps(out);
	const s32 afterProps = out->num_entries;
	s_scanIntro(out);
	const s32 afterIntro = out->num_entries;
	s_scanAilists(out);
	const s32 total = out->num_entries;
	sysLogPrintf(LOG_NOTE, "MANIFEST-SP: scan stage=0x%02x mirel=%d props+=%d intro+=%d ailist+=%d (total=%d)",
		stagenum, base, afterProps - base, afterIntro - afterProps, total - afterIntro, total);
	// Negative body or head numbers become null, which s_addCharacterPart ignores. These entries
	// use slot 1 and come after the scan log, so its total doesn't include them.
	if (g_Vars.antiplayernum >= 0) {
		const char *body = g_Vars.antibodynum >= 0 ? catalogBodyIdByBodynum(g_Vars.antibodynum) : nullptr;
		const char *head = g_Vars.antiheadnum >= 0 ? catalogHeadIdByHeadnum(g_Vars.antiheadnum) : nullptr;
		s_addCharacterPart(out, body, MANIFEST_TYPE_BODY, 1, false);
		s_addCharacterPart(out, head, MANIFEST_TYPE_HEAD, 1, false);
	}
	manifestComputeHash(out);
}

void manifestBuildForMenu(match_manifest_t *out)
{
	manifestClear(out);
	MenuCount bodies{out, MANIFEST_TYPE_BODY, 0, 0};
	assetCatalogIterateByType(ASSET_BODY, s_menuPart, &bodies);
	MenuCount heads{out, MANIFEST_TYPE_HEAD, 0, 0};
	assetCatalogIterateByType(ASSET_HEAD, s_menuPart, &heads);
	manifestComputeHash(out);
	sysLogPrintf(LOG_NOTE, "MANIFEST-MENU: built %d entries — bodies=%d(mod=%d,disabled=%d) heads=%d(mod=%d,disabled=%d)",
		out->num_entries, bodies.count, bodies.mods, 0, heads.count, heads.mods, 0);
}

// [SECTION] transitions

void manifestSPTransition(s32 stagenum)
{
	manifestBuildMission(stagenum, &s_SpNeededManifest);
	sysLogPrintf(LOG_NOTE, "MANIFEST-SP: transition to stage 0x%02x — %d entries", stagenum,
		s_SpNeededManifest.num_entries);
	s_runTransition(&s_SpNeededManifest);
}

void manifestSPRescanSetup(s32 stagenum)
{
	// The rescan updates a mission manifest that is already loaded, so it does nothing with an
	// empty one. It also stays out of network and multiplayer games, where a mission list would
	// displace the match's.
	if (g_CurrentLoadedManifest.num_entries == 0 || g_NetMode != NETMODE_NONE || g_Vars.mplayerisrunning
			|| g_Vars.normmplayerisrunning) {
		return;
	}
	const s32 pre = g_CurrentLoadedManifest.num_entries;
	manifestBuildMission(stagenum, &s_SpNeededManifest);
	sysLogPrintf(LOG_NOTE, "MANIFEST-SP: post-setup rescan for 0x%02x — diff/apply (pre=%d, post=%d)", stagenum, pre,
		s_SpNeededManifest.num_entries);
	// If 8 entries were loaded and the rebuild lists 30 including those 8, the diff has 22 to
	// load, 8 to keep and none to unload.
	manifestDiff(&g_CurrentLoadedManifest, &s_SpNeededManifest, &s_SpLastDiff);
	sysLogPrintf(LOG_NOTE, "MANIFEST-SP: rescan diff — newly-discovered=%d kept=%d unload=%d", s_SpLastDiff.num_to_load,
		s_SpLastDiff.num_to_keep, s_SpLastDiff.num_to_unload);
	manifestValidate(&s_SpLastDiff);
	manifestApplyDiff(&s_SpNeededManifest, &s_SpLastDiff);
	manifestDiffFree(&s_SpLastDiff);
}

void manifestMenuTransition(void)
{
	manifestBuildForMenu(&s_MenuManifest);
	sysLogPrintf(LOG_NOTE, "MANIFEST-MENU: transition — %d entries", s_MenuManifest.num_entries);
	s_runTransition(&s_MenuManifest);
}

void manifestMPTransition(void)
{
	// Nothing is built here: the client manifest has to be filled beforehand. If it is empty, the
	// loaded assets stay as they are.
	if (g_ClientManifest.num_entries == 0 || !g_ClientManifest.entries) {
		sysLogPrintf(LOG_WARNING, "MANIFEST-MP: no client manifest available, skipping transition");
		return;
	}
	sysLogPrintf(LOG_NOTE, "MANIFEST-MP: transition — %d entries in client manifest", g_ClientManifest.num_entries);
	s_runTransition(&g_ClientManifest);
}

/* The late add's check of what the catalog loaded for a body or head (logged only). */
void manifestLogLateModeldef(const asset_entry *e, s32 kind)
{
	const s32 rt = e->runtime_index;
	const modeldef *md = kind == MANIFEST_TYPE_BODY ? catalogGetBodyModeldef(rt) : catalogGetHeadModeldef(rt);
	if (!md) {
		sysLogPrintf(LOG_WARNING, "MANIFEST-SP: late-add '%s' type=%d runtime=%d -- post-load modeldef is NULL (catalog miss after late-add)",
			e->id, kind, rt);
	} else if (md->numparts > 500 || !md->rootnode || !(md->scale > 0.0f)) {
		// The first matching branch wins, so a head with no parts and no root node is reported as
		// torn, not as OK. Negating the scale comparison makes a NaN scale fail too.
		sysLogPrintf(LOG_WARNING, "MANIFEST-SP: late-add '%s' type=%d runtime=%d -- post-load modeldef torn: parts=%d root=%p scale=%.3f (invalid structure / scale)",
			e->id, kind, rt, md->numparts, (void *)md->rootnode, md->scale);
	} else if (md->numparts == 0 && kind == MANIFEST_TYPE_BODY) {
		sysLogPrintf(LOG_WARNING, "MANIFEST-SP: late-add '%s' type=%d runtime=%d -- post-load body modeldef torn: parts=%d root=%p scale=%.3f (root cause class: sp_body_108 parts=0 / S308)",
			e->id, kind, rt, md->numparts, (void *)md->rootnode, md->scale);
	} else if (md->numparts == 0) {
		sysLogPrintf(LOG_NOTE, "MANIFEST-SP: late-add '%s' type=%d runtime=%d -- post-load head modeldef OK (parts=0 valid for heads) scale=%.3f",
			e->id, kind, rt, md->scale);
	} else {
		sysLogPrintf(LOG_NOTE, "MANIFEST-SP: late-add '%s' type=%d runtime=%d -- post-load modeldef OK parts=%d scale=%.3f",
			e->id, kind, rt, md->numparts, md->scale);
	}
}

} // extern "C"
