/*
 * Extended base registration, steps E1..E18 (after B1..B8 in
 * assetcatalog_base.cpp): weapons, animations, textures, props, materials,
 * default skins, effects, game modes, sounds and voice lines, configured
 * sound aliases, music tracks, bot profiles, HUD elements, models, the
 * vehicle, first-person hand models and language banks.
 *
 * Kinds whose data the extractors write as typed archives get the member
 * path inside that archive as their primary source; the rest bind to their
 * ROM file. Every entry is pinned except the language banks, which stay
 * enabled with no references so the language build can take them.
 */
#include <stdio.h>
#include <string.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "assetcatalog_base.h"
#include "assetcatalog_base_internal.h"
#include "assetcatalog_internal.h"
#include "assetcatalog_svc.h"
#include "catalog_readable_ids.h"
#include "game/weapontypes.h"
#include "loader_enum_reverse.h"
#include "system.h"

namespace {

// These four counts bound the loops below, which register numbers from 0 up to count minus 1.
// BASE_MODELS also limits the reads of g_ModelStates, so it must not exceed that table, and
// BASE_SOUNDS sizes the voice flags in s_sounds.
#define BASE_ANIMATIONS 1207
#define BASE_TEXTURES 3503
#define BASE_SOUNDS 1545
#define BASE_MODELS 441

/* Registration id "base:<slug>". */
struct BaseId {
	// The id lives inside the object, so id.text stays valid for the loop pass that declared it. A
	// null slug gives just "base:", and snprintf cuts a slug that is too long for the buffer.
	char text[ASSET_ID_MAX + 16];
	explicit BaseId(const char *slug) { snprintf(text, sizeof(text), "base:%s", slug ? slug : ""); }
};

/* Base fill and pin: what nearly every step does after a successful register. */
asset_entry *s_done(asset_entry *e, const char *kind, const char *id, s32 runtimeIndex, s32 *count)
{
	// Callers pass the result of the register call straight in, so a failed registration arrives
	// here as null. It is logged, leaves the count alone and comes back as null, which is why
	// callers test the result before touching type-specific fields.
	if (!e) {
		catalogBaseLogFailed(kind, id);
		return nullptr;
	}
	catalogBaseFill(e, "base");
	e->runtime_index = runtimeIndex;
	// Pinning sets the load state and the reference count. A step that wants other values, as
	// s_langBanks does, has to write them after this call.
	catalogBasePin(e);
	(*count)++;
	return e;
}

// Builds the archive path from the entry's own id, so it can run only on a registered entry. The
// path is stored in the given field of the entry and that field is then handed over as the primary
// source. If the path does not fit, the field is left empty and no primary is set; the entry
// itself stays registered.
void s_memberPrimary(asset_entry *e, const char *dir, const char *ext, const char *member, char *field, size_t size)
{
	if (catalogBaseMemberPath(e, dir, ext, member, field, size)) {
		catalogSetPrimaryFile(e, field);
	}
}

s32 s_weapons(void)
{
	s32 count = 0;
	for (s32 i = 0; i < k_BaseWeaponsCount; i++) {
		const catalog_base_weapon_row_t &row = k_BaseWeapons[i];
		const BaseId id(row.slug);
		// The weapon id is a row number in g_MpWeapons. A row outside that table is still
		// registered, with runtime number -1 and feature 0, instead of reading past the array.
		const mpweapon *mp = row.weapon_id >= 0 && row.weapon_id < NUM_MPWEAPONS ? &g_MpWeapons[row.weapon_id] : nullptr;
		asset_entry *e = s_done(assetCatalogRegisterWeapon(id.text, row.weapon_id, row.name, "", row.dual_wieldable),
				"weapon", id.text, mp ? mp->weaponnum : -1, &count);
		if (e) {
			// The two numbers differ: mp_index holds the multiplayer table row, while
			// runtime_index, set through s_done, holds the weaponnum found in that row.
			e->mp_index = (s16)row.weapon_id;
			e->ext.weapon.requirefeature = mp ? mp->unlockfeature : 0;
		}
	}
	sysLogPrintf(LOG_NOTE, "CATALOG.SWEEP: registered %d base weapons (with requirefeature)", count);
	return count;
}

// Registers numbered entries without giving them a file path or binding a source here, unlike the
// texture step that follows.
s32 s_animations(void)
{
	s32 count = 0;
	char id[ASSET_ID_MAX];
	for (s32 n = 0; n < BASE_ANIMATIONS; n++) {
		catalogReadableAnimationId(n, "unlabeled", id, sizeof(id));
		s_done(assetCatalogRegisterAnimation(id, n, "", 0, ""), "animation", id, n, &count);
	}
	sysLogPrintf(LOG_NOTE, "assetcatalog: registered %d base animations", count);
	return count;
}

s32 s_textures(void)
{
	s32 count = 0;
	char id[ASSET_ID_MAX];
	for (s32 n = 0; n < BASE_TEXTURES; n++) {
		catalogReadableTextureId(n, id, sizeof(id));
		if (asset_entry *e = s_done(assetCatalogRegisterTexture(id, n, 0, 0, 0, ""), "texture", id, n, &count)) {
			s_memberPrimary(e, "textures", ".qvtexture", "texture.png", e->ext.texture.file_path,
					sizeof(e->ext.texture.file_path));
		}
	}
	sysLogPrintf(LOG_NOTE, "assetcatalog: registered %d base textures", count);
	return count;
}

s32 s_props(void)
{
	s32 count = 0;
	for (s32 i = 0; i < k_BasePropsCount; i++) {
		const catalog_base_prop_row_t &row = k_BaseProps[i];
		const BaseId id(row.slug);
		// The runtime number is the prop type, not the table row, so rows with equal prop_type
		// would carry the same runtime number and differ by id.
		if (asset_entry *e = s_done(assetCatalogRegisterProp(id.text, row.prop_type, row.name, "", 0, row.health), "prop",
					id.text, row.prop_type, &count)) {
			s_memberPrimary(e, "props", ".qvprop", "prop.json", e->ext.prop.prop_file, sizeof(e->ext.prop.prop_file));
		}
	}
	sysLogPrintf(LOG_NOTE, "assetcatalog: registered %d base props", count);
	return count;
}

s32 s_materials(void)
{
	s32 count = 0;
	for (s32 r = 0; r < k_BaseMaterialsCount; r++) {
		const BaseId id(k_BaseMaterials[r]);
		// The runtime number is the position in k_BaseMaterials, so inserting or reordering rows
		// there renumbers the materials. s_effects numbers its entries the same way.
		if (asset_entry *e = s_done(assetCatalogRegister(id.text, ASSET_MATERIAL), "material", id.text, r, &count)) {
			s_memberPrimary(e, "materials", ".qvmaterial", "material.json", e->ext.material.material_file,
					sizeof(e->ext.material.material_file));
		}
	}
	sysLogPrintf(LOG_NOTE, "assetcatalog: registered %d base materials", count);
	return count;
}

// Makes one default skin per body in two passes: the first collects the bodies, the second
// registers. Ids are copied into strings, so the second pass holds no pointers into the pool while
// it adds entries.
s32 s_defaultSkins(void)
{
	// Bodies registered so far, taken before any skin joins the pool.
	struct Body {
		std::string id;
		s32 runtimeIndex;
	};
	std::vector<Body> bodies;
	const s32 occupied = assetCatalogGetCount();
	for (s32 pos = 0; pos < occupied; pos++) {
		const asset_entry *e = assetCatalogGetByIndex(pos);
		if (e && e->type == ASSET_BODY && e->id[0]) {
			bodies.push_back({e->id, e->runtime_index});
		}
	}
	s32 count = 0;
	char id[ASSET_ID_MAX + 32];
	for (const Body &b : bodies) {
		const char *slug = b.id.c_str();
		// The longer prefix must be tested first. "base:body_guard" drops 10 characters and
		// becomes "base:skin_guard_default"; with the short prefix first it would become
		// "base:skin_body_guard_default". "base:guard" drops 5 and also gives
		// "base:skin_guard_default". An id with neither prefix is used whole.
		if (strncmp(slug, "base:body_", 10) == 0) {
			slug += 10;
		} else if (strncmp(slug, "base:", 5) == 0) {
			slug += 5;
		}
		snprintf(id, sizeof(id), "base:skin_%s_default", slug);
		if (asset_entry *e = s_done(assetCatalogRegisterSkin(id, b.id.c_str()), "skin", id, b.runtimeIndex, &count)) {
			// This call just fills the swatches field. The primary source is skin.json, set by the
			// next call.
			catalogBaseMemberPath(e, "skins", ".qvskin", "swatches.json", e->ext.skin.swatches_file,
					sizeof(e->ext.skin.swatches_file));
			s_memberPrimary(e, "skins", ".qvskin", "skin.json", e->ext.skin.skin_file, sizeof(e->ext.skin.skin_file));
		}
	}
	sysLogPrintf(LOG_NOTE, "assetcatalog: registered %d base default skins", count);
	return count;
}

s32 s_effects(void)
{
	s32 count = 0;
	for (s32 r = 0; r < k_BaseEffectsCount; r++) {
		const catalog_base_effect_row_t &row = k_BaseEffects[r];
		const BaseId id(row.slug);
		if (asset_entry *e = s_done(assetCatalogRegister(id.text, ASSET_EFFECT), "effect", id.text, r, &count)) {
			catalogCopyText(e->ext.effect.name, sizeof(e->ext.effect.name), row.name, 63);
			e->ext.effect.effect_type = row.effect_type;
			e->ext.effect.target = row.target;
			catalogCopyText(e->ext.effect.shader_id, sizeof(e->ext.effect.shader_id), row.shader_id, 63);
			e->ext.effect.intensity = row.intensity;
			s_memberPrimary(e, "effects", ".qveffect", "effect.graph.json", e->ext.effect.effect_file,
					sizeof(e->ext.effect.effect_file));
		}
	}
	sysLogPrintf(LOG_NOTE, "assetcatalog: registered %d base effects", count);
	return count;
}

// The mode id serves as runtime number, as mp_index and as row of g_MpScenarioOverviews. A mode id
// outside that table is registered with feature 0.
s32 s_gameModes(void)
{
	s32 count = 0;
	for (s32 i = 0; i < k_BaseGameModesCount; i++) {
		const catalog_base_gamemode_row_t &row = k_BaseGameModes[i];
		const BaseId id(row.slug);
		asset_entry *e = s_done(assetCatalogRegisterGameMode(id.text, row.mode_id, row.name, row.description,
										row.min_players, row.max_players, row.team_based),
				"gamemode", id.text, row.mode_id, &count);
		if (e) {
			e->mp_index = (s16)row.mode_id;
			e->ext.gamemode.requirefeature = row.mode_id >= 0 && row.mode_id < NUM_MPSCENARIOOVERVIEWS
					? g_MpScenarioOverviews[row.mode_id].requirefeature
					: 0;
			s_memberPrimary(e, "gamemodes", ".qvgamemode", "rules.json", e->ext.gamemode.rules_file,
					sizeof(e->ext.gamemode.rules_file));
		}
	}
	sysLogPrintf(LOG_NOTE, "CATALOG.SWEEP: registered %d base game modes (with requirefeature)", count);
	return count;
}

s32 s_sounds(void)
{
	// E9: a sound is a voice line when a voice configuration plays it.
	std::vector<bool> voice(BASE_SOUNDS, false);
	for (s32 r = 0; g_AudioHaldoMappings && r < g_NumAudioHaldoMappings; r++) {
		const audiohaldomapping &m = g_AudioHaldoMappings[r];
		// The mask keeps the low 11 bits, so n can be 0 to 2047 and still needs the check against
		// BASE_SOUNDS. For example 0x8605 gives 0x605, which is 1541 and marks that sound, while
		// 0x609 is 1545 and is ignored.
		const s32 n = (u16)m.soundnum & 0x7FF;
		if (catalogReadableIsVoiceConfig(m.audioconfig_index) && n < BASE_SOUNDS) {
			voice[(size_t)n] = true;
		}
	}
	s32 count = 0, sfx = 0, voices = 0;
	char id[ASSET_ID_MAX];
	for (s32 n = 0; n < BASE_SOUNDS; n++) {
		const bool isVoice = voice[(size_t)n];
		if (isVoice) {
			catalogReadableVoiceId(n, id, sizeof(id));
		} else {
			catalogReadableSfxId(n, id, sizeof(id));
		}
		// The fourth argument tells the audio kinds apart: 2 for a voice line, 0 for an effect,
		// and 1 for the music in s_tracks. A failed entry enters neither subtotal, so the two add
		// up to count.
		if (s_done(assetCatalogRegisterAudio(id, n, "", isVoice ? 2 : 0, 0, ""), "audio", id, n, &count)) {
			(isVoice ? voices : sfx)++;
		}
	}
	sysLogPrintf(LOG_NOTE, "assetcatalog: registered %d base audio entries (%d SFX + %d VOICE)", count, sfx, voices);
	return count;
}

s32 s_soundAliases(void)
{
	s32 count = 0;
	char id[ASSET_ID_MAX];
	for (s32 r = 0; g_AudioHaldoMappings && r < g_NumAudioHaldoMappings; r++) {
		// An alias number is the mapping row with bit 0x8000 set: row 5 becomes 0x8005. That keeps
		// aliases clear of the plain sound numbers below BASE_SOUNDS. Rows whose number has no
		// enum name are skipped without a log line.
		const s32 a = r | 0x8000;
		if (!loaderEnumNameForSfxEnum(a)) {
			continue;
		}
		catalogReadableSfxId(a, id, sizeof(id));
		s_done(assetCatalogRegisterAudio(id, a, "", 0, 0, ""), "configured audio alias", id, a, &count);
	}
	sysLogPrintf(LOG_NOTE, "assetcatalog: registered %d configured SFX aliases", count);
	return count;
}

s32 s_tracks(void)
{
	s32 count = 0;
	for (s32 w = 0; w < k_BaseMusicTracksCount; w++) {
		const catalog_base_track_row_t &row = k_BaseMusicTracks[w];
		const BaseId id(row.slug);
		// The duration is multiplied by 1000, so 90 in the table is passed as 90000. The entry's
		// runtime number is then set to the table row w, not to musicnum.
		asset_entry *e = s_done(
				assetCatalogRegisterAudio(id.text, row.musicnum, row.display_name, 1, row.duration * 1000, ""),
				"music track", id.text, w, &count);
		if (e) {
			e->mp_index = (s16)w;
			// Tracks beyond the end of g_MpTracks have no unlock row and get -1.
			e->ext.audio.unlockstage = w < NUM_MPTRACKS ? g_MpTracks[w].unlockstage : -1;
		}
	}
	sysLogPrintf(LOG_NOTE, "CATALOG.SWEEP: registered %d base music tracks (with unlockstage)", count);
	return count;
}

/* The id of the body registered for a multiplayer body index, or null. */
const char *s_targetBody(s32 mpBody, const s32 occupied)
{
	if (mpBody < 0 || mpBody >= NUM_MPBODIES) {
		return nullptr;
	}
	// The lookup takes two steps, because bodies are registered under their bodynum, not their
	// multiplayer index. The index selects a g_MpBodies row, and that row's bodynum is compared
	// with each body's runtime number. The first match in pool order wins.
	const s32 bodynum = g_MpBodies[mpBody].bodynum;
	for (s32 pos = 0; pos < occupied; pos++) {
		const asset_entry *e = assetCatalogGetByIndex(pos);
		if (e && e->type == ASSET_BODY && e->runtime_index == bodynum) {
			return e->id;
		}
	}
	return nullptr;
}

s32 s_botProfiles(void)
{
	s32 count = 0;
	// Counted once before the loop, so the body search does not run over the profiles added here.
	// It finds bodies because they were registered in the earlier base steps.
	const s32 occupied = assetCatalogGetCount();
	for (s32 w = 0; w < k_BotProfileSlugsCount && w < NUM_BOTPROFILES; w++) {
		const botprofile &bp = g_BotProfiles[w];
		const BaseId id(k_BotProfileSlugs[w]);
		asset_entry *e = s_done(
				assetCatalogRegisterBotProfile(id.text, bp.type, bp.difficulty, bp.body, bp.name, bp.requirefeature),
				"bot profile", id.text, w, &count);
		if (!e) {
			continue;
		}
		e->mp_index = (s16)w;
		// Without a matching body the profile stays registered and target_body is not written.
		if (const char *body = s_targetBody(bp.body, occupied)) {
			catalogCopyText(e->ext.bot_profile.target_body, sizeof(e->ext.bot_profile.target_body), body, 63);
		}
		s_memberPrimary(e, "botprofiles", ".qvbotprofile", "profile.json", e->ext.bot_profile.profile_file,
				sizeof(e->ext.bot_profile.profile_file));
	}
	sysLogPrintf(LOG_NOTE, "CATALOG.SWEEP: registered %d base bot profiles", count);
	return count;
}

s32 s_hud(void)
{
	s32 count = 0;
	for (s32 i = 0; i < k_BaseHudCount; i++) {
		const catalog_base_hud_row_t &row = k_BaseHud[i];
		const BaseId id(row.slug);
		if (asset_entry *e = s_done(assetCatalogRegisterHud(id.text, row.hud_id, row.name, row.element_type, ""),
					"HUD element", id.text, row.hud_id, &count)) {
			s_memberPrimary(e, "hud", ".qvhud", "layout.json", e->ext.hud.layout_file, sizeof(e->ext.hud.layout_file));
		}
	}
	sysLogPrintf(LOG_NOTE, "assetcatalog: registered %d base HUD elements", count);
	return count;
}

// Registers one entry per model number, even when several model numbers lead to the same readable
// id.
s32 s_models(void)
{
	s32 count = 0;
	std::unordered_set<std::string> used;
	used.reserve(BASE_MODELS * 2);
	char id[ASSET_ID_MAX];
	char variant[ASSET_ID_MAX + 32];
	for (s32 m = 0; m < BASE_MODELS; m++) {
		const s32 f = g_ModelStates[m].fileid;
		catalogReadableModelIdForModelnum(m, f, id, sizeof(id));
		const char *use = id;
		if (used.count(id)) {
			// A repeated id gets a suffix made from the model number, not from a running count of
			// repeats, so the suffix does not shift when other duplicates come or go. Reusing the
			// plain id would make two model numbers compete for one entry.
			char ord[16];
			catalogReadableAlphaOrdinal(m, ord, sizeof(ord));
			snprintf(variant, sizeof(variant), "%s_variant_%s", id, ord);
			use = variant;
		}
		used.insert(use);
		if (asset_entry *e = s_done(assetCatalogRegister(use, ASSET_MODEL), "model", use, m, &count)) {
			e->source_filenum = f;
			// A model without a file keeps its entry and its number but gets no source.
			// CatalogModelFiles also ignores file number 0, so such an entry never marks a file as
			// bound.
			if (f != 0) {
				catalogBindPrimaryFromDiskOrRom(e, f);
			}
		}
	}
	sysLogPrintf(LOG_NOTE, "assetcatalog: registered %d base prop models (ASSET_MODEL)", count);
	return count;
}

s32 s_vehicles(void)
{
	s32 count = 0;
	for (s32 i = 0; i < k_BaseVehiclesCount; i++) {
		const catalog_base_vehicle_row_t &row = k_BaseVehicles[i];
		const BaseId id(row.slug);
		// The runtime number is the model number of the vehicle, which is also the key for finding
		// its model id below.
		asset_entry *e = s_done(assetCatalogRegister(id.text, ASSET_VEHICLE), "vehicle", id.text, row.modelnum, &count);
		if (!e) {
			continue;
		}
		auto &v = e->ext.vehicle;
		// The model is a mesh archive inside the vehicle's own archive; a
		// path that does not fit the field leaves the behaviour graph primary.
		if (const char *model = catalogModelIdByModelnum(row.modelnum)) {
			char slug[ASSET_ID_MAX], member[160], path[512];
			catalogIdToFilenameSlug(model, slug, sizeof(slug));
			snprintf(member, sizeof(member), "dependencies/assets/models/%s.qvmesh", slug);
			// The path is built in a local buffer larger than a typical field and copied over only
			// if it fits with its terminator.
			if (catalogBaseMemberPath(e, "vehicles", ".qvvehicle", member, path, sizeof(path))
					&& strlen(path) < sizeof(v.model_file)) {
				memcpy(v.model_file, path, strlen(path) + 1);
			}
		}
		catalogBaseMemberPath(e, "vehicles", ".qvvehicle", "physics.json", v.physics_file, sizeof(v.physics_file));
		catalogBaseMemberPath(e, "vehicles", ".qvvehicle", "behavior.graph.json", v.behavior_graph,
				sizeof(v.behavior_graph));
		// This choice must come after the paths above are filled in, since it tests whether
		// model_file holds anything.
		catalogSetPrimaryFile(e, v.model_file[0] ? v.model_file : v.behavior_graph);
	}
	sysLogPrintf(LOG_NOTE, "assetcatalog: registered %d base vehicles", count);
	return count;
}

// Registers the hand files named by the authored body records, once per file.
s32 s_handModels(void)
{
	s32 count = 0;
	std::unordered_set<s32> seen;
	char id[ASSET_ID_MAX];
	for (s32 i = 0; g_BodyData && i < g_BodyDataCount; i++) {
		const body_authored_record_t &row = g_BodyData[i];
		const s32 h = row.handfilenum;
		// The order of the tests matters: a row without a body file is rejected before its hand
		// number enters the set, so it cannot block a later valid row. If two valid rows name hand
		// file 300, the second insert reports a duplicate and is skipped.
		if (row.filenum == 0 || h == 0 || !seen.insert(h).second) {
			continue;
		}
		catalogReadableModelIdForFile(h, "hand", "hand", id, sizeof(id));
		// The negated file number keeps apart from the offsets used by the other file steps: file
		// 601 would be -601 here, -100601 in the weapon step and -200601 in the stage scene step.
		if (asset_entry *e = s_done(assetCatalogRegister(id, ASSET_MODEL), "hand model", id, -h, &count)) {
			catalogBindPrimaryFromDiskOrRom(e, h);
		}
	}
	sysLogPrintf(LOG_NOTE, "assetcatalog: registered %d base first-person hand models (ASSET_MODEL)", count);
	return count;
}

s32 s_langBanks(void)
{
	s32 count = 0;
	for (s32 i = 0; i < k_BaseLangBanksCount; i++) {
		const catalog_base_lang_row_t &row = k_BaseLangBanks[i];
		const BaseId id(row.slug);
		asset_entry *e = s_done(assetCatalogRegister(id.text, ASSET_LANG), "lang bank", id.text, row.bank_id, &count);
		if (!e) {
			continue;
		}
		// Not pinned: the language build loads and releases banks.
		e->ext.lang.bank_id = row.bank_id;
		// Both writes undo the pin that s_done has just made, so they must stay after it.
		e->load_state = ASSET_STATE_ENABLED;
		e->ref_count = 0;
		const s32 f = langGetFileId(row.bank_id);
		// A bank without a file number stays registered and enabled, with no source bound here.
		if (f > 0) {
			catalogBindPrimaryFromDiskOrRom(e, f);
		}
	}
	sysLogPrintf(LOG_NOTE, "assetcatalog: registered %d base lang banks (with source_filenum)", count);
	return count;
}

} // namespace

// Order matters between steps: s_defaultSkins and s_botProfiles search for bodies registered
// earlier, and s_vehicles asks for model ids by number once s_models has entered them. The result
// counts successful registrations, and the caller adds it to its own total.
s32 assetCatalogRegisterBaseGameExtended(void)
{
	s32 total = s_weapons();
	total += s_animations();
	total += s_textures();
	total += s_props();
	total += s_materials();
	total += s_defaultSkins();
	total += s_effects();
	total += s_gameModes();
	total += s_sounds();
	total += s_soundAliases();
	total += s_tracks();
	total += s_botProfiles();
	total += s_hud();
	total += s_models();
	total += s_vehicles();
	total += s_handModels();
	total += s_langBanks();
	sysLogPrintf(LOG_NOTE, "assetcatalog: T3/T4/T5 extended registration complete (%d entries)", total);
	return total;
}
