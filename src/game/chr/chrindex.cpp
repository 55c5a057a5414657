/*
 * The chr-number index and the queries on a character record.
 *
 * g_Chrnums[0..g_NumChrs) stays ascending with g_ChrIndexes[i] the slot of
 * g_Chrnums[i], so lookups are binary searches. Numbers below 5000 come from
 * the stage setup; generated ones run 5001..32767 and wrap to 5000.
 */
#include "game/chr.h"

#include <math.h>

#include "chr_local.h"
#include "game/setup.h"

#include "game/bot.h"
#include "game/chrmgr.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/model.h"
#include "lib/vars.h"

u32 s_ChrGenerationCounter;

namespace {

constexpr f32 FULL_TURN = 6.282185f;

/* Where each number (by its remainder) was last found in the index; see chrIndexFindPos. */
constexpr u32 CHR_POS_HINTS = 256;
s32 s_PosHints[CHR_POS_HINTS];

s32 s_bsearch(const s16 *nums, s32 count, s32 chrnum)
{
	s32 lo = 0;
	s32 hi = count - 1;
	while (lo <= hi) {
		const s32 mid = (lo + hi) / 2;
		if (nums[mid] == chrnum) {
			return mid;
		}
		if (nums[mid] < chrnum) {
			lo = mid + 1;
		} else {
			hi = mid - 1;
		}
	}
	return -1;
}

chrdata *s_playerChr(player *p)
{
	return p && p->prop ? p->prop->chr : nullptr;
}

player *s_playerAt(s32 playernum)
{
	return playernum >= 0 && playernum < 8 ? g_Vars.players[playernum] : nullptr;
}

/* The number of a player's character, or fallback when it has none. */
s32 s_playerChrnum(player *p, s32 fallback)
{
	chrdata *chr = s_playerChr(p);
	return chr ? chr->chrnum : fallback;
}

} // namespace

extern "C" {

void chrRegister(s32 chrnum, s32 chrindex)
{
	if (!g_Chrnums || !g_ChrIndexes || g_NumChrs >= g_NumChrSlots) {
		return;
	}
	s16 num = (s16)chrnum;
	s16 index = (s16)chrindex;
	for (s32 i = 0; i < g_NumChrs; i++) {
		if (num < g_Chrnums[i]) {
			const s16 tn = g_Chrnums[i];
			const s16 ti = g_ChrIndexes[i];
			g_Chrnums[i] = num;
			g_ChrIndexes[i] = index;
			num = tn;
			index = ti;
		}
	}
	g_Chrnums[g_NumChrs] = num;
	g_ChrIndexes[g_NumChrs] = index;
	g_NumChrs++;
}

void chrDeregister(s32 chrnum)
{
	for (s32 i = 0; g_Chrnums && i < g_NumChrs; i++) {
		if (g_Chrnums[i] == chrnum) {
			for (s32 j = i; j < g_NumChrs - 1; j++) {
				g_Chrnums[j] = g_Chrnums[j + 1];
				g_ChrIndexes[j] = g_ChrIndexes[j + 1];
			}
			g_NumChrs--;
			g_Chrnums[g_NumChrs] = -1;
			g_ChrIndexes[g_NumChrs] = -1;
			return;
		}
	}
}

void chrSetChrnum(chrdata *chr, s16 chrnum)
{
	for (s32 i = 0; g_Chrnums && i < g_NumChrs; i++) {
		if (g_Chrnums[i] == chr->chrnum) {
			g_Chrnums[i] = chrnum;
			break;
		}
	}
	chr->chrnum = chrnum;

	bool swapped = true;
	while (swapped) {
		swapped = false;
		for (s32 i = 0; i + 1 < g_NumChrs; i++) {
			if (g_Chrnums[i] > g_Chrnums[i + 1]) {
				const s16 tn = g_Chrnums[i];
				const s16 ti = g_ChrIndexes[i];
				g_Chrnums[i] = g_Chrnums[i + 1];
				g_ChrIndexes[i] = g_ChrIndexes[i + 1];
				g_Chrnums[i + 1] = tn;
				g_ChrIndexes[i + 1] = ti;
				swapped = true;
			}
		}
	}
}

s32 chrsGetNextUnusedChrnum(void)
{
	// 27,768 generated numbers exist; a full pass that finds none in use stops the search.
	for (s32 tries = 0; tries <= CHRNUM_MAX - CHRNUM_GENERATED_FIRST + 1; tries++) {
		g_NextChrnum++;
		if (g_NextChrnum > CHRNUM_MAX) {
			g_NextChrnum = CHRNUM_GENERATED_FIRST;
		}
		if (!chrFindByLiteralId(g_NextChrnum)) {
			break;
		}
	}
	return g_NextChrnum;
}

s32 chrIndexFindPos(s32 chrnum)
{
	if (!g_Chrnums) {
		return -1;
	}
	// The enemy and squad searches look up every member of every team, each a search by halves; so where a number
	// was found is remembered and proved on each use: the number still stands there and neither neighbour holds it,
	// so in the ascending index it stands nowhere else and the search would find it there. A hint that no longer
	// holds (the index changed, or another number took its place) costs the search, which renews it.
	const s32 n = g_NumChrs;
	s32 &hint = s_PosHints[(u32)chrnum % CHR_POS_HINTS];
	const s32 i = hint;
	if (i >= 0 && i < n && g_Chrnums[i] == chrnum && (i == 0 || g_Chrnums[i - 1] != chrnum)
			&& (i + 1 == n || g_Chrnums[i + 1] != chrnum)) {
		return i;
	}
	const s32 found = s_bsearch(g_Chrnums, n, chrnum);
	if (found >= 0) {
		hint = found;
	}
	return found;
}

chrdata *chrFindByLiteralId(s32 chrnum)
{
	if (!g_Chrnums || !g_ChrIndexes || !g_ChrSlots) {
		return nullptr;
	}
	const s32 i = chrIndexFindPos(chrnum);
	if (i < 0) {
		return nullptr;
	}
	const s32 slot = g_ChrIndexes[i];
	return slot >= 0 && slot < g_NumChrSlots ? &g_ChrSlots[slot] : nullptr;
}

s32 chrResolveId(chrdata *ref, s32 id)
{
	const bool coop = g_Vars.coopplayernum >= 0;

	if (!ref) {
		switch (id) {
		case CHRREF_OTHERPLAYER:
			return coop ? s_playerChrnum(g_Vars.coop, id) : id;
		case CHRREF_TRACKEDPLAYER:
			return s_playerChrnum(s_playerAt(g_Vars.varekplayernum), id);
		case CHRREF_ANTI:
			return s_playerChrnum(g_Vars.anti, id);
		case CHRREF_COOP:
			return s_playerChrnum(g_Vars.coop, id);
		case CHRREF_VAREK:
			return s_playerChrnum(g_Vars.varek, id);
		default:
			return id;
		}
	}

	switch (id) {
	case CHRREF_OTHERPLAYER:
		return coop ? s_playerChrnum(s_playerAt(1 - (s32)ref->p1p2), id) : id;
	case CHRREF_TRACKEDPLAYER:
		return s_playerChrnum(s_playerAt(coop ? (s32)ref->p1p2 : g_Vars.varekplayernum), id);
	case CHRREF_ANTI:
		return s_playerChrnum(g_Vars.anti, id);
	case CHRREF_COOP:
		return s_playerChrnum(g_Vars.coop, id);
	case CHRREF_TARGET: {
		prop *target = chrGetTargetProp(ref);
		if (target && (target->type == PROPTYPE_CHR || target->type == PROPTYPE_PLAYER) && target->chr) {
			return target->chr->chrnum;
		}
		return id;
	}
	case CHRREF_VAREK:
		return s_playerChrnum(g_Vars.varek, id);
	case CHRREF_DUP:
		return ref->chrdup;
	case CHRREF_SEESHOT:
		return ref->chrseeshot;
	case CHRREF_SEEDIE:
		return ref->chrseedie;
	case CHRREF_PRESET:
		return ref->chrpreset1;
	case CHRREF_SELF:
		return ref->chrnum;
	default:
		return id;
	}
}

chrdata *chrFindById(chrdata *basechr, s32 chrnum)
{
	const s32 num = chrResolveId(basechr, chrnum);
	chrdata *chr = chrFindByLiteralId(num);
	if (chr) {
		return chr;
	}
	if (!g_BgChrs || !g_BgChrnums) {
		return nullptr;
	}
	const s32 i = s_bsearch(g_BgChrnums, g_NumBgChrs, num);
	return i >= 0 ? &g_BgChrs[i] : nullptr;
}

s32 propGetIndexByChrId(chrdata *basechr, s32 chrnum)
{
	if (!g_Vars.props) {
		return -1;
	}
	if (chrnum == CHRREF_VAREK) {
		return g_Vars.varek && g_Vars.varek->prop ? (s32)(g_Vars.varek->prop - g_Vars.props) : -1;
	}
	chrdata *chr = chrFindById(basechr, chrnum);
	if (!chr || !chr->prop) {
		return -1;
	}
	return (s32)(chr->prop - g_Vars.props);
}

s32 chrPtrIsValid(const chrdata *chr)
{
	if (!chr) {
		return 0;
	}
	if (g_ChrSlots && g_NumChrSlots > 0 && chr >= g_ChrSlots && chr < g_ChrSlots + g_NumChrSlots) {
		return 1;
	}
	if (g_BgChrs && g_NumBgChrs > 0 && chr >= g_BgChrs && chr < g_BgChrs + g_NumBgChrs) {
		return 1;
	}
	return 0;
}

s32 chrIsGenerationValid(const chrdata *chr, u32 cached_generation)
{
	return chrPtrIsValid(chr) && chr->generation == cached_generation;
}

s32 chrsGetNumSlots(void)
{
	return g_NumChrSlots;
}

s32 chrsGetNumFree(void)
{
	s32 n = 0;
	for (s32 i = 0; g_ChrSlots && i < g_NumChrSlots; i++) {
		n += g_ChrSlots[i].chrnum < 0;
	}
	return n;
}

f32 chrGetMaxDamage(chrdata *chr)
{
	return chr->maxdamage;
}

void chrSetMaxDamage(chrdata *chr, f32 maxdamage)
{
	chr->maxdamage = maxdamage;
}

void chrAddHealth(chrdata *chr, f32 health)
{
	chr->damage -= health;
}

f32 chrGetArmor(chrdata *chr)
{
	return chr->damage < 0 ? -chr->damage : 0;
}

prop *chrGetHeldProp(chrdata *chr, s32 hand)
{
	return hand >= 0 && hand < 3 ? chr->weapons_held[hand] : nullptr;
}

prop *chrGetHeldUsableProp(chrdata *chr, s32 hand)
{
	prop *held = chrGetHeldProp(chr, hand);
	if (!held) {
		return nullptr;
	}
	const weaponobj *weapon = held->type == PROPTYPE_WEAPON ? (const weaponobj *)held->obj : nullptr;
	return weapon && weaponHasFlag(weapon->gunsettings.weaponnum, 0x10) ? held : nullptr;
}

prop *chrGetTargetProp(chrdata *chr)
{
	if (chr->target == -1) {
		player *p = s_playerAt((s32)chr->p1p2);
		return p ? p->prop : nullptr;
	}
	if (chr->target < 0 || !g_Vars.props || chr->target >= g_Vars.maxprops) {
		return nullptr;
	}
	return &g_Vars.props[chr->target];
}

void chrSetPerimEnabled(chrdata *chr, s32 enable)
{
	if (!chr) {
		return;
	}
	if (enable) {
		if (!(chr->hidden & CHRH_PERIMLOCKED)) {
			chr->hidden &= ~CHRH_NOPERIM;
		}
	} else {
		chr->hidden |= CHRH_NOPERIM;
	}
	// The collision queries ask the prop; a character's own moves must not meet its own cylinder. The flag is set
	// here directly: propSetPerimEnabled of a character's prop comes back to this function.
	if (chr->prop) {
		chr->prop->standinperimoff = (chr->hidden & CHRH_NOPERIM) ? 1 : 0;
	}
}

// The simulant brain's own facing joins these when simulants are built; until then aibot is always null.
f32 chrGetRotY(chrdata *chr)
{
	return chr->model ? modelGetChrRotY(chr->model) : 0;
}

void chrSetRotY(chrdata *chr, f32 roty)
{
	if (chr->model) {
		modelSetChrRotY(chr->model, roty);
	}
}

f32 chrGetInverseTheta(chrdata *chr)
{
	if (chr->aibot) {
		return chr->aibot->lookangle;
	}
	if (!chr->model && chr->prop && chr->prop->type == PROPTYPE_PLAYER) {
		for (player *p : g_Vars.players) {
			if (p && p->prop == chr->prop) {
				if (!isfinite(p->vv_theta)) {
					return 0;
				}
				f32 angle = fmodf((360.0f - p->vv_theta) * 0.017450513f, FULL_TURN);
				if (angle < 0) {
					angle += FULL_TURN;
				}
				return angle < FULL_TURN ? angle : 0;
			}
		}
	}
	return chrGetRotY(chr);
}

} // extern "C"
