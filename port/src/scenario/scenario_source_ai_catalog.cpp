/*
 * Catalog ids of the game's numbers, for the AI graph gates.
 *
 * AI commands name models, weapons, animations, sounds, texts, bodies,
 * heads and stages by the game's own numbers; a gate proves that each has a
 * public catalog entry and writes the entry's id into its note line. Each
 * resolver returns the id (or "none" for a number that legitimately names
 * nothing: no weapon, no text, no animation) or null after reporting the
 * reference missing; a caller never acts on a reference whose resolver
 * returned null.
 */
#include "scenario_source_ai_internal.h"

#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "assetcatalog_svc.h"
#include "fs.h"
#include "game/player.h"
#include "langmanifest.h"
#include "romdata.h"
#include "romextract.h"
#include "scenario_source_ai_svc.h"

namespace {

constexpr size_t CUT = 128;
// Non-null on purpose: callers test a resolver's result for null to detect failure, so a number
// that names nothing still counts as resolved.
constexpr const char *NONE = "none";

// A null or empty role becomes the fallback noun, so a failure message never prints a null string
// or a gap where the role belongs.
const char *s_role(const char *role, const char *fallback)
{
	return role && role[0] ? role : fallback;
}

void s_setText(const char **out, const char *value)
{
	if (out) {
		*out = value;
	}
}

// Carries the wanted bank into the catalog walk and the best entry back out. The walk's callback
// captures nothing, so all its state has to travel through the user pointer.
struct LangPick {
	s32 bank;
	const asset_entry *best;
};

struct MusicPick {
	s32 track;
	const asset_entry *first;
};

/* A speech file's source: its ROM file on disk, named "file:NAME" (or its number) in out_text. Apart, so that the
 * sound path, which every sound command takes, sets up no path buffer. */
__attribute__((noinline)) const char *s_speechFileSource(const char *action, s32 audio_id, s32 filenum,
		const char *role, char *out_text, size_t out_size)
{
	role = s_role(role, "speech");
	char rel[1024];
	// A result of zero or less and an empty path both count as unresolved, so the size check below
	// never runs on an unset buffer.
	if (romExtractRelPathForFilenum(filenum, rel, (s32)sizeof(rel)) <= 0 || !rel[0]) {
		s_aiGraphRuntimeFailuref(action, CUT, "unresolved %s speech file source for runtime audio %d file %d", role,
				audio_id, filenum);
		return nullptr;
	}
	// An empty file is treated like an absent one: only a size above zero proves the source.
	if (fsFileSize(rel) <= 0) {
		s_aiGraphRuntimeFailuref(action, CUT, "missing %s speech file source for runtime audio %d file %d path %s", role,
				audio_id, filenum, rel);
		return nullptr;
	}
	// With no buffer to write into, the file has still been proved present, so the answer must be
	// non-null.
	if (!out_text || !out_size) {
		return NONE;
	}
	// The text goes into the caller's buffer and that same buffer is returned, so the result lives
	// only as long as the buffer does. A name too long for it is cut off by snprintf.
	const char *name = romdataFileGetName(filenum);
	if (name && name[0]) {
		snprintf(out_text, out_size, "file:%s", name);
	} else {
		snprintf(out_text, out_size, "file:%d", filenum);
	}
	return out_text;
}

} // namespace

extern "C" {

const char *s_aiGraphResolveModelCatalogId(const char *action, s32 modelnum, const char *role)
{
	const char *id = catalogModelIdByModelnum(modelnum);
	if (!id) {
		s_aiGraphRuntimeFailuref(action, CUT, "unresolved %s model catalog id for runtime model %d",
				s_role(role, "model"), modelnum);
	}
	return id;
}

// Weapon 1 counts here but not in s_aiGraphResolveWeaponCatalogId: its model is "none", while its
// weapon id must still be found in the catalog.
s32 s_aiGraphWeaponHasNoModelSentinel(s32 weaponnum)
{
	return weaponnum < 0 || weaponnum == 0 || weaponnum == 1 || weaponnum == 255;
}

const char *s_aiGraphResolveWeaponModelCatalogId(const char *action, s32 weaponnum, s32 modelnum, const char *role)
{
	// Tested before modelnum, because these weapons arrive with -1 from
	// s_aiGraphWeaponModelNumOrNone and that must not be reported. For any other weapon a negative
	// modelnum is a failure.
	if (s_aiGraphWeaponHasNoModelSentinel(weaponnum)) {
		return NONE;
	}
	role = s_role(role, "weapon");
	if (modelnum >= 0) {
		return s_aiGraphResolveModelCatalogId(action, modelnum, role);
	}
	s_aiGraphRuntimeFailuref(action, CUT, "unresolved %s model for runtime weapon %d", role, weaponnum);
	return nullptr;
}

const char *s_aiGraphResolveWeaponCatalogId(const char *action, s32 weaponnum, const char *role)
{
	if (weaponnum < 0 || weaponnum == 0 || weaponnum == 255) {
		return NONE;
	}
	const char *id = catalogWeaponIdByRuntimeWeaponNum(weaponnum);
	if (!id) {
		s_aiGraphRuntimeFailuref(action, CUT, "unresolved %s weapon catalog id for runtime weapon %d",
				s_role(role, "weapon"), weaponnum);
	}
	return id;
}

// Gives -1 for the weapons without a model and does not ask the player code about them. The result
// is meant to pass into s_aiGraphResolveWeaponModelCatalogId, which applies the same test to the
// weapon number.
s32 s_aiGraphWeaponModelNumOrNone(s32 weaponnum)
{
	return s_aiGraphWeaponHasNoModelSentinel(weaponnum) ? -1 : playermgrGetModelOfWeapon(weaponnum);
}

// Returns 1 only when both the model and the weapon id resolve. Both outputs are set to "none"
// before the first check, so on every failing path they still hold printable text.
s32 s_aiGraphRequireCurrentGunProp(const char *action, prop *p, const char **out_model_id, const char **out_weapon_id)
{
	s_setText(out_model_id, NONE);
	s_setText(out_weapon_id, NONE);
	if (!p) {
		s_aiGraphRuntimeFailure(action, "missing current gun prop");
		return 0;
	}
	// The cast to weaponobj below relies on this test: obj is read as a weapon only when the
	// prop's type says it is one.
	if (p->type != PROPTYPE_WEAPON || !p->obj) {
		s_aiGraphRuntimeFailuref(action, CUT, "current gun prop is type %d without weapon payload", p->type);
		return 0;
	}
	const weaponobj *weapon = (const weaponobj *)p->obj;
	const s32 weaponnum = weapon->gunsettings.weaponnum;
	if (weaponnum == 0 || weaponnum == 255) {
		s_aiGraphRuntimeFailuref(action, CUT, "current gun prop has invalid runtime weapon %d", weaponnum);
		return 0;
	}
	// Both look-ups run before either result is judged, so one call reports a missing model and a
	// missing weapon id together.
	const char *model = s_aiGraphResolveWeaponModelCatalogId(action, weaponnum, weapon->base.modelnum, "current gun");
	const char *id = s_aiGraphResolveWeaponCatalogId(action, weaponnum, "current gun");
	s_setText(out_model_id, model ? model : NONE);
	s_setText(out_weapon_id, id ? id : NONE);
	return model && id ? 1 : 0;
}

// Succeeds only when the entry exists, has a public source path and has a loaded clip of non-zero
// size. The outputs are cleared first and filled last, so a failure leaves a null path and size 0.
// The path is handed out as a pointer, not a copy.
const char *s_aiGraphResolveAnimationCatalogId(const char *action, s32 anim_id, const char *role,
		const char **out_source_path, u32 *out_clip_size)
{
	s_setText(out_source_path, nullptr);
	if (out_clip_size) {
		*out_clip_size = 0;
	}
	role = s_role(role, "animation");
	const CatalogResolveResult r = catalogResolveAnim(anim_id);
	// A negative catalog_id means no entry was found, so it must not be used as an index.
	const asset_entry *e = r.catalog_id >= 0 ? assetCatalogGetByIndex(r.catalog_id) : nullptr;
	if (!e) {
		s_aiGraphRuntimeFailuref(action, CUT, "unresolved %s animation catalog id for runtime animation %d", role,
				anim_id);
		return nullptr;
	}
	if (!r.is_mod_override || !r.path) {
		s_aiGraphRuntimeFailuref(action, CUT, "%s animation %s has no public .qvanim source", role, e->id);
		return nullptr;
	}
	u32 size = 0;
	// A clip that is already loaded skips the load, so repeated commands using the same animation
	// do not load it again.
	if (!catalogGetLoadedAnimationClip(e->id, nullptr, &size) || size == 0) {
		if (!catalogLoadTypedAsset(ASSET_ANIMATION, e->id)) {
			s_aiGraphRuntimeFailuref(action, CUT, "%s animation %s failed public .qvanim load", role, e->id);
			return nullptr;
		}
		// A successful load does not by itself prove a usable clip, so the clip is asked for
		// again, with size reset so that only this query's answer counts.
		size = 0;
		if (!catalogGetLoadedAnimationClip(e->id, nullptr, &size) || size == 0) {
			s_aiGraphRuntimeFailuref(action, CUT, "%s animation %s has no compiled public clip", role, e->id);
			return nullptr;
		}
	}
	s_setText(out_source_path, r.path);
	if (out_clip_size) {
		*out_clip_size = size;
	}
	return e->id;
}

// Mode 0 asks for no animation and succeeds with all three outputs "none". Modes 1 to 5 fill only
// out_anim; mode 6 fills all three and needs every one of them to resolve.
s32 s_aiGraphResolveSpecialDeathAnimationCatalogIds(const char *action, s32 specialdie, const char **out_anim,
		const char **out_alternate, const char **out_chair_fallback)
{
	s_setText(out_anim, NONE);
	s_setText(out_alternate, NONE);
	s_setText(out_chair_fallback, NONE);
	if (specialdie == 0) {
		return 1;
	}
	if (specialdie < 1 || specialdie > 6) {
		s_aiGraphRuntimeFailuref(action, CUT, "invalid special death animation mode %d", specialdie);
		return 0;
	}
	if (specialdie <= 5) {
		// Modes count from 1 and the table from 0: mode 3 reads entry 2.
		const char *id = s_aiGraphResolveAnimationCatalogId(action, g_SpecialDieAnims[specialdie - 1].animnum,
				"special death", nullptr, nullptr);
		s_setText(out_anim, id ? id : NONE);
		return id ? 1 : 0;
	}
	// Mode 6 leaves the mode-minus-one rule: entry 6 is the main animation, 7 the alternate and 5
	// the fallback. All three are resolved before the result is decided, so each missing one is
	// reported, and those found are written out even when the call returns 0.
	const char *chair = s_aiGraphResolveAnimationCatalogId(action, g_SpecialDieAnims[6].animnum, "special death chair",
			nullptr, nullptr);
	const char *alternate = s_aiGraphResolveAnimationCatalogId(action, g_SpecialDieAnims[7].animnum,
			"special death chair alternate", nullptr, nullptr);
	const char *fallback = s_aiGraphResolveAnimationCatalogId(action, g_SpecialDieAnims[5].animnum,
			"special death chair fallback", nullptr, nullptr);
	s_setText(out_anim, chair ? chair : NONE);
	s_setText(out_alternate, alternate ? alternate : NONE);
	s_setText(out_chair_fallback, fallback ? fallback : NONE);
	return chair && alternate && fallback ? 1 : 0;
}

const char *s_aiGraphResolveAudioCatalogId(const char *action, s32 audio_id, const char *role)
{
	// The mask keeps the low 11 bits, a leaf from 0 to 2047. A normalized id of 0x1805, for
	// example, gives leaf 5. The failure message prints both the id passed in and the leaf.
	const s32 leaf = s_aiGraphNormalizeAudioRuntimeId(audio_id) & 0x7ff;
	// The claimant's id without the registry lock: every sound command of every character asks.
	const char *id = catalogResolveSoundId(leaf);
	if (!id || !id[0]) {
		s_aiGraphRuntimeFailuref(action, CUT, "unresolved %s audio catalog id for runtime audio %d leaf %d",
				s_role(role, "audio"), audio_id, leaf);
		return nullptr;
	}
	return id;
}

// An id that maps to a speech file returns the text built in out_text; any other id returns its
// catalog id and leaves out_text empty.
const char *s_aiGraphResolveSpeechAudioSourceId(const char *action, s32 audio_id, const char *role, char *out_text,
		size_t out_size)
{
	if (out_text && out_size) {
		out_text[0] = '\0';
	}
	s32 filenum = -1;
	if (!s_aiGraphResolveMp3FileNum(audio_id, &filenum)) {
		return s_aiGraphResolveAudioCatalogId(action, audio_id, role);
	}
	return s_speechFileSource(action, audio_id, filenum, role, out_text, out_size);
}

const char *s_aiGraphResolveMusicCatalogId(const char *action, s32 tracknum, const char *role)
{
	MusicPick pick = { tracknum, nullptr };
	assetCatalogIterateByType(ASSET_AUDIO, [](const asset_entry *e, void *user) {
		MusicPick *m = (MusicPick *)user;
		// The walk goes on after a match, so the test on first is what keeps the earliest matching
		// entry. An entry without an id is passed over, since its id is the result.
		if (!m->first && e->ext.audio.category == 1 && e->ext.audio.sound_id == m->track && e->id[0]) {
			m->first = e;
		}
	}, &pick);
	if (!pick.first) {
		s_aiGraphRuntimeFailuref(action, CUT, "unresolved %s music catalog id for runtime track %d",
				s_role(role, "music"), tracknum);
		return nullptr;
	}
	return pick.first->id;
}

const char *s_aiGraphResolveLangTextCatalogId(const char *action, s32 text_id, const char *role)
{
	if (text_id < 0) {
		return NONE;
	}
	role = s_role(role, "text");
	// A text id is bank times 512 plus index: 1541 gives bank 3, index 5. Ids 0 to 511 fall in
	// bank 0 and are refused below. The index is used only in the failure message and is not
	// checked against the bank's strings.
	const s32 bank = text_id / 512, index = text_id % 512;
	if (bank < 1 || bank > 68) {
		s_aiGraphRuntimeFailuref(action, CUT, "invalid %s language text id %d (bank %d)", role, text_id, bank);
		return nullptr;
	}
	LangPick pick = { bank, nullptr };
	assetCatalogIterateByType(ASSET_LANG, [](const asset_entry *e, void *user) {
		LangPick *l = (LangPick *)user;
		if (!e->occupied || !e->id[0] || e->ext.lang.bank_id != l->bank || !e->ext.lang.strings_file[0]) {
			return;
		}
		// A public (not bundled) entry wins over a bundled one; among equals the later one.
		if (!l->best || !e->bundled || l->best->bundled) {
			l->best = e;
		}
	}, &pick);
	if (!pick.best) {
		s_aiGraphRuntimeFailuref(action, CUT, "unresolved %s language catalog id for text %d bank %d index %d", role,
				text_id, bank, index);
		return nullptr;
	}
	// The bank is loaded only once a catalog entry for it is known, and only if it is not loaded
	// yet. An id returned from here therefore means the bank's load succeeded or was not needed.
	if (!langIsBankLoaded(bank) && !langManifestLoadBankFromCatalog(bank)) {
		s_aiGraphRuntimeFailuref(action, CUT, "failed to load %s language bank %d from public .qvlang source", role,
				bank);
		return nullptr;
	}
	return pick.best->id;
}

const char *s_aiGraphResolveBodyCatalogId(const char *action, s32 bodynum, const char *role)
{
	const char *id = catalogBodyIdByBodynum(bodynum);
	if (!id) {
		s_aiGraphRuntimeFailuref(action, CUT, "unresolved %s body catalog id for runtime body %d",
				s_role(role, "body"), bodynum);
	}
	return id;
}

const char *s_aiGraphResolveHeadCatalogId(const char *action, s32 headnum, const char *role)
{
	// The two random choices name no particular head, so they are answered with fixed words before
	// the catalog is asked, which would otherwise be searched for heads -1 and 1000.
	if (headnum == -1) {
		return "random";
	}
	if (headnum == 1000) {
		return "random_gender";
	}
	const char *id = catalogHeadIdByHeadnum(headnum);
	if (!id) {
		s_aiGraphRuntimeFailuref(action, CUT, "unresolved %s head catalog id for runtime head %d",
				s_role(role, "head"), headnum);
	}
	return id;
}

const char *s_aiGraphResolveStageCatalogId(const char *action, s32 stagenum, const char *role)
{
	// No stage number stands for "none", so every number without a catalog entry is reported and
	// gives null.
	const char *id = catalogStageIdByStagenum(stagenum);
	if (!id) {
		s_aiGraphRuntimeFailuref(action, CUT, "unresolved %s stage catalog id", s_role(role, "stage"));
	}
	return id;
}

} // extern "C"
