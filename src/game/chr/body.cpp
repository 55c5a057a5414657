/*
 * Bodies and heads: the player body and guard faces chosen per stage, the
 * body model built with its head, and the characters of the stage setup.
 *
 * Setup commands come from stage packages and mods, so every number in
 * them is checked before it indexes anything: a pad outside the pads file,
 * a body the catalog does not know and a random head the multiplayer table
 * does not hold refuse the character. Random draws follow a fixed order
 * and count; peers and replays depend on it.
 */
#include "game/body.h"

#include <math.h>
#include <string.h>

#include "asset_source_debug.h"
#include "assetcatalog.h"
#include "assetcatalog_base.h"
#include "assetcatalog_svc.h"
#include "chr_local.h"
#include "game/chrmgr.h"
#include "game/modelmgr.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "game/guntypes.h"
#include "lib/memp.h"
#include "game/setupsvc.h"
#include "game/objectivesvc.h"
#include "game/setup_modeldef.h"
#include "launchsvc.h"
#include "lib/ailist.h"
#include "lib/collision.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "system.h"

// Turns packed setup records into live characters and builds the models they wear. bodiesInit
// counts the candidate lists, bodiesReset then draws the stage's body and its active faces from
// them, and bodyAllocateChr uses both, so the three must run in that order. bodyChooseHead hands
// the active faces out in turn through shared indexes, which makes a character's face depend on
// how many were made before it. Models come out of body0f02ce8c, which works on model definitions
// shared by all users of a body and briefly alters them while it makes an instance.
s32 g_VarekBodies[] = {0, 1, 2, 3, -1};
// A negative entry ends a list and is not counted. The team list repeats the first 16 of these 42
// faces.
s32 g_MaleGuardHeads[] = {24, 19, 22, 17, 6, 20, 18, 27, 28, 26, 59, 55, 66, 67, 72, 84, 11, 42, 30, 31, 34, 35,
		37, 38, 39, 45, 46, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 85, 63, 64, 65, 68, -1};
s32 g_MaleGuardTeamHeads[] = {24, 19, 22, 17, 6, 20, 18, 27, 28, 26, 59, 55, 66, 67, 72, 84, -1};
s32 g_FemaleGuardHeads[] = {33, 32, 36, 44, -1};
s32 g_FemaleGuardTeamHeads[] = {33, 32, 36, 44, -1};
// This one has no end mark, so s_count must not be given it; bodyChooseHead draws from its three
// entries directly.
s32 g_FemGuardHeads[3] = {69, 70, 71};
s32 g_NumVarekBodies, g_NumMaleGuardHeads, g_NumFemaleGuardHeads;
s32 g_NumMaleGuardTeamHeads, g_NumFemaleGuardTeamHeads;

// Drawn once per reset, so the setup characters with body number 255 in one stage share the same
// body.
s32 g_VarekBodyIndex;
// Number of valid entries in both active arrays, and the modulus that wraps the two indexes.
s32 g_NumActiveHeadsPerGender;
s32 g_ActiveMaleHeads[BODY_MAX_ACTIVE_HEADS];
s32 g_ActiveFemaleHeads[BODY_MAX_ACTIVE_HEADS];
s32 g_ActiveMaleHeadsIndex, g_ActiveFemaleHeadsIndex;

// Weak, so a definition elsewhere takes over. Without one the pointer is null, s_isHumanSkel is
// false and no body gets a separate head.
__attribute__((weak)) skeleton *g_SkelChr;
__attribute__((weak)) skeleton *g_SkelRobot;

namespace {

constexpr s32 BODY_FEMGUARD = 104;
constexpr s32 BODY_DRZUDEDO = 107;
constexpr s32 BODY_EYESPY = 108;
constexpr s32 BODY_ROBOT = 118;
constexpr s32 BODY_ZOZEVO_SMALL = 92;
constexpr s32 CHEAT_SMALLCHARS = 10;
constexpr s32 CHEAT_BIGHEADS_SMALL = 7;
constexpr s32 CHEAT_TEAMHEADS = 16;
constexpr s32 CHEAT_FLAGS2_SWAP = 20;
constexpr s32 SKEL_HEAD_TYPE = 13;
constexpr s32 HEADSPOT_PART = 4;
constexpr s32 MAX_BODY_PARTS = 500;
constexpr s32 MANIFEST_KIND_BODY = 0; /* manifest kinds, not catalog types */
constexpr s32 MANIFEST_KIND_HEAD = 1;

s32 s_count(const s32 *list)
{
	s32 n = 0;
	while (list[n] >= 0) {
		n++;
	}
	return n;
}

/* Draws count faces from list (len entries); unique when the list is longer than the count. */
void s_chooseHeads(s32 *out, s32 count, const s32 *list, s32 len)
{
	for (s32 i = 0; i < count; i++) {
		if (len <= 0) {
			out[i] = 0;
			continue;
		}
		bool again = true;
		while (again) {
			// Each rejected repeat costs another draw. The loop ends only if a list longer than
			// count holds at least count different faces. With 8 wanted from the 4 female faces
			// uniqueness is impossible, so the check is off and faces repeat.
			out[i] = list[rngRandom() % (u32)len];
			again = false;
			if (len > count) {
				for (s32 j = 0; j < i; j++) {
					if (out[j] == out[i]) {
						again = true;
						break;
					}
				}
			}
		}
	}
}

s32 s_numPlayers(void)
{
	s32 n = 0;
	for (player *p : g_Vars.players) {
		n += p != nullptr;
	}
	return n;
}

// One draw, both ends included: centre 1 and spread 0.05 give 0.95 for a draw of 0 and 1.05 for
// 9999.
f32 s_uniform(f32 centre, f32 spread)
{
	return centre - spread + 2 * spread * (f32)(rngRandom() % 10000u) / 9999.0f;
}

// Null stands for both an unknown body and one with an empty id. The text is the catalog record's
// own, not a copy.
const char *s_bodyId(s32 bodynum)
{
	body_data_t *b = catalogManagerGetBodyByIndex(bodynum);
	return b && b->catalog_id[0] ? b->catalog_id : nullptr;
}

const char *s_headId(s32 headnum)
{
	head_data_t *h = catalogManagerGetHeadByIndex(headnum);
	return h && h->catalog_id[0] ? h->catalog_id : nullptr;
}

s32 s_bodyFilenum(s32 bodynum)
{
	body_data_t *b = catalogManagerGetBodyByIndex(bodynum);
	return b ? b->filenum : 0;
}

// The skel field holds either a small type number or a real pointer. Values up to 0xffff are taken
// as numbers and not dereferenced, which covers null too.
bool s_isHeadSkel(const modeldef *def)
{
	const uintptr_t v = (uintptr_t)def->skel;
	if (v == SKEL_HEAD_TYPE) {
		return true;
	}
	return v > 0xffff && def->skel->skel == SKEL_HEAD_TYPE;
}

bool s_isHumanSkel(const modeldef *def)
{
	// The null test matters: without it a definition with no skeleton would equal an unset
	// g_SkelChr and pass as human.
	return g_SkelChr && def->skel == g_SkelChr;
}

// The first word of the part's per-instance data is its visibility switch, so other characters
// with the same definition are not affected. A part that the model lacks is passed over.
void s_setPartVisible(model *m, modeldef *def, s32 partnum, bool visible)
{
	modelnode *node = modelGetPart(def, partnum);
	if (!node || !m) {
		return;
	}
	s32 *rw = (s32 *)modelGetNodeRwData(m, node);
	if (rw) {
		rw[0] = visible ? 1 : 0;
	}
}

/* The first bounding-box record of a node tree, depth first. */
modelrodata_bbox *s_findBbox(modelnode *node)
{
	// The step limit ends the walk even if damaged links form a loop.
	for (s32 guard = 0; node && guard < 100000; guard++) {
		if ((node->type & 0xff) == MODELNODETYPE_BBOX && node->rodata) {
			return &node->rodata->bbox;
		}
		if (node->child) {
			node = node->child;
			continue;
		}
		// With no child left, climb to the nearest ancestor that has a sibling; climbing past the
		// root leaves node null and ends the search.
		while (node && !node->next) {
			node = node->parent;
		}
		node = node ? node->next : nullptr;
	}
	return nullptr;
}

bool s_padExists(s32 padnum)
{
	return g_PadsFile && padnum >= 0 && padnum < g_PadsFile->numpads;
}

/* A character around model at pos, active and enabled; the model goes back when no character can be made. */
prop *s_placeChr(model *model, coord *pos, RoomNum *rooms, f32 faceangle, u8 *ailist)
{
	prop *prop = chrAllocate(model, pos, rooms, faceangle, ailist);
	if (!prop) {
		modelmgrFreeModel(model);
		return nullptr;
	}
	propActivate(prop);
	propEnable(prop);
	return prop;
}

} // namespace

extern "C" {

// Must run before bodiesReset: with the counts still 0 no faces are drawn, and every active slot
// becomes face 0.
void bodiesInit(void)
{
	g_NumVarekBodies = s_count(g_VarekBodies);
	g_NumMaleGuardHeads = s_count(g_MaleGuardHeads);
	g_NumFemaleGuardHeads = s_count(g_FemaleGuardHeads);
	g_NumMaleGuardTeamHeads = s_count(g_MaleGuardTeamHeads);
	g_NumFemaleGuardTeamHeads = s_count(g_FemaleGuardTeamHeads);
}

void bodiesReset(s32 stagenum)
{
	sysLogPrintf(LOG_NOTE, "BODIES: enter stagenum=0x%02x normmplay=%d NumVarekBodies=%d MaleHeads=%d FemaleHeads=%d",
			stagenum, (s32)g_Vars.normmplayerisrunning, g_NumVarekBodies, g_NumMaleGuardHeads,
			g_NumFemaleGuardHeads);
	catalogResetAllModeldefs();
	sysLogPrintf(LOG_NOTE, "BODIES: modeldef clear done");

	// No draws are taken on this path. The face arrays and their count keep their earlier
	// contents; only the turn indexes go back to 0.
	if (g_Vars.normmplayerisrunning) {
		g_ActiveMaleHeadsIndex = 0;
		g_ActiveFemaleHeadsIndex = 0;
		sysLogPrintf(LOG_NOTE, "BODIES: normmplay active \xe2\x80\x94 skipping guard body randomization");
		return;
	}

	sysLogPrintf(LOG_NOTE, "BODIES: rng varek body select NumVarekBodies=%d", g_NumVarekBodies);
	// The body draw comes before the male faces, and those before the female ones. Changing that
	// order changes what a given random state produces.
	g_VarekBodyIndex = g_NumVarekBodies > 0 ? (s32)(rngRandom() % (u32)g_NumVarekBodies) : 0;

	if (s_numPlayers() > 1) {
		g_NumActiveHeadsPerGender = 4;
	} else {
		const char *stageid = g_MissionConfig.stage_id;
		g_NumActiveHeadsPerGender = bodiesGetActiveHeadCountForStageId(stageid, 8);
		if (g_NumActiveHeadsPerGender == 8 && stageid[0]) {
			sysLogPrintf(LOG_WARNING,
					"BODIES.HEADCOUNT: stage_id='%s' not in override map (base:infiltration|rescue|escape), defaulting to %d -- guards may use unintended head set",
					stageid, 8);
		}
	}
	// The count can come from the stage override map, and the active arrays have room for no more
	// than this.
	if (g_NumActiveHeadsPerGender > BODY_MAX_ACTIVE_HEADS) {
		g_NumActiveHeadsPerGender = BODY_MAX_ACTIVE_HEADS;
	}

	const bool team = cheatIsActive(CHEAT_TEAMHEADS) != 0;
	sysLogPrintf(LOG_NOTE, "BODIES: selecting male heads NumActivePerGender=%d", g_NumActiveHeadsPerGender);
	s_chooseHeads(g_ActiveMaleHeads, g_NumActiveHeadsPerGender, team ? g_MaleGuardTeamHeads : g_MaleGuardHeads,
			team ? g_NumMaleGuardTeamHeads : g_NumMaleGuardHeads);
	// The team cheat swaps the list and its length together; taking one without the other could
	// index past the shorter list.
	const s32 femlen = team ? g_NumFemaleGuardTeamHeads : g_NumFemaleGuardHeads;
	sysLogPrintf(LOG_NOTE, "BODIES: selecting female heads headsavailablelen=%d", femlen);
	s_chooseHeads(g_ActiveFemaleHeads, g_NumActiveHeadsPerGender, team ? g_FemaleGuardTeamHeads : g_FemaleGuardHeads,
			femlen);

	g_ActiveMaleHeadsIndex = 0;
	g_ActiveFemaleHeadsIndex = 0;
	sysLogPrintf(LOG_NOTE, "BODIES: bodiesReset complete");
}

s32 body0f02d3f8(void)
{
	// An index outside the counted list falls back to the first body.
	const s32 i = g_VarekBodyIndex >= 0 && g_VarekBodyIndex < g_NumVarekBodies ? g_VarekBodyIndex : 0;
	return g_VarekBodies[i];
}

// Male and female faces take turns separately: with 8 active, the ninth male wears the first
// male's face again. A call moves the turn on even if the character is refused later.
s32 bodyChooseHead(s32 bodynum)
{
	// At least 1, so that the modulo below never divides by zero.
	const s32 n = g_NumActiveHeadsPerGender > 0 ? g_NumActiveHeadsPerGender : 1;
	if (catalogGetBodyIsMale(bodynum)) {
		const s32 head = g_ActiveMaleHeads[g_ActiveMaleHeadsIndex % n];
		g_ActiveMaleHeadsIndex = (g_ActiveMaleHeadsIndex + 1) % n;
		return head;
	}
	// This body draws at random from its own three faces and leaves the female turn index alone.
	if (bodynum == BODY_FEMGUARD) {
		return g_FemGuardHeads[rngRandom() % 3];
	}
	const s32 head = g_ActiveFemaleHeads[g_ActiveFemaleHeadsIndex % n];
	g_ActiveFemaleHeadsIndex = (g_ActiveFemaleHeadsIndex + 1) % n;
	return head;
}

u32 bodyGetRace(s32 bodynum)
{
	switch (bodynum) {
	case 92:
	case 123:
	case 147:
		return RACE_ZOZEVO;
	case BODY_DRZUDEDO:
		return RACE_DRZUDEDO;
	case BODY_EYESPY:
		return RACE_EYESPY;
	case BODY_ROBOT:
		return RACE_ROBOT;
	default:
		return RACE_HUMAN;
	}
}

// Fetches the definition from the catalog and answers 1 when there is one. A failure is logged and
// returned, so the caller has to test the result.
s32 bodyLoad(s32 bodynum)
{
	if (catalogGetBodyModeldef(bodynum)) {
		return 1;
	}
	sysLogPrintf(LOG_ERROR,
			"CATALOG_CRITICAL: bodyLoad failed bodynum=%d filenum=%d -- body model not in catalog or ROM data missing",
			bodynum, s_bodyFilenum(bodynum));
	return 0;
}

// Acts only while source debugging is on for this asset type. Otherwise it just returns, so each
// caller still needs its own handling of the missing asset after the call.
void bodyFatalSourceOnlyCharacterAssetFailure(s32 type, const char *asset_id, s32 runtime_index, const char *context)
{
	if (!assetSourceDebugIsEnabledFor(type)) {
		return;
	}
	sysFatalError("ASSET.SOURCE_ONLY: %s '%s' %s failed for runtime index %d; refusing body fallback/substitution.",
			assetSourceDebugTypeLabel(type), asset_id ? asset_id : "?", context ? context : "body modeldef",
			runtime_index);
}

// Moves a head up or down so that it sits right on a body of another type. The vertices are
// changed in place in the shared definition, so a second call for the same head would shift it
// twice.
void bodyCalculateHeadOffset(modeldef *headmodeldef, s32 headnum, s32 bodynum)
{
	if (!headmodeldef || !s_isHeadSkel(headmodeldef)) {
		return;
	}
	const s32 headtype = catalogGetHeadType(headnum);
	const s32 bodytype = catalogGetBodyType(bodynum);
	if (headtype == bodytype) {
		return;
	}
	s32 offset = headtype == 2 ? -40 : headtype == 4 ? -20 : headtype == 0 ? -35 : 0;
	offset += bodytype == 0 ? 35 : bodytype == 2 ? 40 : bodytype == 3 ? -30 : bodytype == 4 ? 20 : 0;
	// Corrections for particular pairs, on top of the two sums: head type 0 on body type 1 gives
	// -35 + 0 - 10 = -45.
	if (bodytype == 1) {
		if (headtype == 0 || headtype == 5) {
			offset -= 10;
		} else if (headtype == 4 || headtype == 2) {
			offset -= 5;
		}
	} else if (bodytype == 4 && (headtype == 0 || headtype == 5)) {
		offset -= 5;
	}
	if (offset == 0) {
		return;
	}

	modelnode *node = nullptr;
	Gfx *gdl = nullptr;
	modelIterateDisplayLists(headmodeldef, &node, &gdl);
	// A null node from the iterator marks the end. Only plain display list nodes are moved; other
	// kinds are stepped over.
	while (node) {
		if ((node->type & 0xff) == MODELNODETYPE_DL && node->rodata) {
			modelrodata_dl *dl = &node->rodata->dl;
			for (s32 i = 0; dl->vertices && i < dl->numvertices; i++) {
				dl->vertices[i].y = (s16)(dl->vertices[i].y + offset);
			}
		}
		modelIterateDisplayLists(headmodeldef, &node, &gdl);
	}
	modelrodata_bbox *bbox = s_findBbox(headmodeldef->rootnode);
	// The bounds move by the same amount as the vertices, or they would no longer enclose the
	// head.
	if (bbox) {
		bbox->ymin += (f32)offset;
		bbox->ymax += (f32)offset;
	}
}

// Builds an instance from a body and an optional head. Null definitions are looked up in the
// catalog, and a null model asks for a new instance while a given one is reused. An unknown body
// returns null; an invalid definition returns the model argument as it came, which is null if none
// was given.
model *body0f02ce8c(s32 bodynum, s32 headnum, modeldef *bodymodeldef, modeldef *headmodeldef, s32 sunglasses,
		model *model, s32 isplayer, s32 varyheight)
{
	const char *bodyid = s_bodyId(bodynum);
	if (!bodyid) {
		sysLogPrintf(LOG_ERROR,
				"BODY.IDENTITY: bodynum=%d has no catalog body; refusing slot-0 visual fallback (isplayer=%d headnum=%d)",
				bodynum, isplayer, headnum);
		if (isplayer && g_Vars.currentplayer && g_Vars.currentplayer->prop) {
			hudmsgCreateWithFlags("Character load failed -- missing body source", 0, 0);
		}
		return nullptr;
	}

	const body_data_t *record = catalogManagerGetBodyByIndex(bodynum);
	// A catalog scale of 1 becomes 0.1; zero or negative scales count as 1.
	f32 scale = 0.10000001f * (record->scale > 0 ? record->scale : 1);
	if (cheatIsActive(CHEAT_BIGHEADS_SMALL)) {
		scale *= 0.8f;
	}
	const f32 animscale = record->animscale > 0 ? record->animscale : 1;

	modeldef *catdef = catalogGetBodyModeldef(bodynum);
	const s32 filenum = record->filenum;
	if (!bodymodeldef) {
		bodymodeldef = catdef;
		if (!bodymodeldef) {
			bodyFatalSourceOnlyCharacterAssetFailure(ASSET_BODY, bodyid, bodynum, "body modeldef load");
			sysLogPrintf(LOG_ERROR, "CATALOG_CRITICAL: body0f02ce8c bodynum=%d filenum=%d -- model not in catalog",
					bodynum, filenum);
		}
	}
	// The catalog's own definition may lack a skeleton or parts, but one handed in by the caller
	// needs both.
	const bool valid = bodymodeldef && bodymodeldef->rootnode && bodymodeldef->numparts <= MAX_BODY_PARTS
			&& (bodymodeldef == catdef || (bodymodeldef->skel && bodymodeldef->numparts >= 1));
	if (!valid) {
		bodyFatalSourceOnlyCharacterAssetFailure(ASSET_BODY, bodyid, bodynum, "body modeldef validation");
		sysLogPrintf(LOG_WARNING,
				"body0f02ce8c: truly invalid bodymodeldef for bodynum %d (file 0x%04x) ptr=%p skel=%p root=%p parts=%d -- skipping",
				bodynum, filenum, (void *)bodymodeldef, bodymodeldef ? (void *)bodymodeldef->skel : nullptr,
				bodymodeldef ? (void *)bodymodeldef->rootnode : nullptr, bodymodeldef ? bodymodeldef->numparts : 0);
		return model;
	}

	if (bodymodeldef->scale <= 0) {
		sysLogPrintf(LOG_WARNING, "body0f02ce8c: degenerate scale %.2f for bodynum %d (file 0x%04x) -- setting to 1.0",
				(double)bodymodeldef->scale, bodynum, filenum);
		// Written to the shared definition, so the repair holds for later characters with this
		// body as well.
		bodymodeldef->scale = 1;
	} else {
		sysLogPrintf(LOG_VERBOSE, "body0f02ce8c: bodynum %d (file 0x%04x) modeldef->scale=%.2f", bodynum, filenum,
				(double)bodymodeldef->scale);
	}
	modelAllocateRwData(bodymodeldef);

	// Kept because the head's length is added to the shared definition below. Every exit from here
	// on puts it back; otherwise each new character would make the body's data longer.
	const s16 bodyrwlen = bodymodeldef->rwdatalen;
	modelnode *headspot = nullptr;
	// headspot is assigned inside the condition. It stays null for complete bodies and other
	// skeletons, and the attach step further down relies on that.
	if (!catalogGetBodyIsComplete(bodynum) && s_isHumanSkel(bodymodeldef)
			&& (headspot = modelGetPart(bodymodeldef, HEADSPOT_PART)) != nullptr) {
		if (headnum < 0) {
			s32 rhead = -1;
			// Head -1 asks for table entry 0 and -22 for entry 21; anything lower gets no head at
			// all.
			headmodeldef = headnum >= -22 ? func0f18e57c(-headnum - 1, &rhead) : nullptr;
			if (!headmodeldef && headnum >= -22) {
				sysLogPrintf(LOG_WARNING, "body0f02ce8c: random headmodeldef NULL (bodynum %d) -- skipping head merge",
						bodynum);
			}
		} else if (headnum > 0 && !headmodeldef) {
			// Asked before the checked fetch, so that the neck offset is applied only to a head
			// this query did not find, not again for every character that wears it.
			const bool loaded = catalogGetHeadModeldef(headnum) != nullptr;
			modeldef *def = nullptr;
			catalogGetHeadModeldefChecked(headnum, &def);
			headmodeldef = def;
			if (!headmodeldef) {
				bodyFatalSourceOnlyCharacterAssetFailure(ASSET_HEAD, s_headId(headnum), headnum, "head modeldef load");
			} else if (!loaded) {
				bodyCalculateHeadOffset(headmodeldef, headnum, bodynum);
			}
		}
		// Not fatal by itself: the body is still built, without a head.
		if (headnum >= 0 && !headmodeldef) {
			bodyFatalSourceOnlyCharacterAssetFailure(ASSET_HEAD, s_headId(headnum), headnum, "head merge");
			sysLogPrintf(LOG_WARNING,
					"body0f02ce8c: headmodeldef NULL for headnum %d (bodynum %d) -- skipping head merge", headnum,
					bodynum);
		}
		// The height draw is taken only when both conditions hold, so changing either one shifts
		// the random draws that follow.
		if (catalogGetBodyCanVaryHeight(bodynum) && varyheight) {
			scale *= s_uniform(1, 0.05f);
		}
		if (headmodeldef) {
			modelAllocateRwData(headmodeldef);
			// The instance is made from the body's definition alone, so its length must cover the
			// head's data too. With a body of 40 and a head of 12 it reads 52 until it is put back
			// to 40.
			bodymodeldef->rwdatalen = (s16)(bodymodeldef->rwdatalen + headmodeldef->rwdatalen);
		}
		if (!isplayer) {
			if (cheatIsActive(CHEAT_SMALLCHARS)) {
				scale *= 0.4f;
			}
			if (cheatIsActive(CHEAT_BIGHEADS_SMALL)) {
				// Undoes the 0.8 applied at the top for this cheat, since 0.8 * 1.25 = 1; players
				// keep the reduced scale.
				scale *= 1.25f;
			}
		}
	} else if (bodynum == BODY_ZOZEVO_SMALL && varyheight) {
		// This body varies between 0.65 and 0.85 of its normal size.
		scale *= s_uniform(0.75f, 0.1f);
	}

	if (!model) {
		// A definition without a skeleton has nothing to animate, so its instance is made without
		// animation state.
		model = bodymodeldef->skel ? modelmgrInstantiateModelWithAnim(bodymodeldef)
		                           : modelmgrInstantiateModelWithoutAnim(bodymodeldef);
	}
	if (!model) {
		bodymodeldef->rwdatalen = bodyrwlen;
		return nullptr;
	}
	modelSetScale(model, scale);
	modelSetAnimScale(model, animscale);

	if (headmodeldef && headspot) {
		// The instance already exists with room for both, so the shared length can go back.
		bodymodeldef->rwdatalen = bodyrwlen;
		modelmgrAttachHead(model, headspot, headmodeldef);
		if (s_isHeadSkel(headmodeldef)) {
			// Part 4 of a head is hidden in every case, part 0 only when no sunglasses are wanted.
			s_setPartVisible(model, headmodeldef, 4, false);
			if (!sunglasses) {
				s_setPartVisible(model, headmodeldef, 0, false);
			}
		}
	} else if (headmodeldef) {
		bodymodeldef->rwdatalen = bodyrwlen;
		sysLogPrintf(LOG_WARNING, "body0f02ce8c: missing headspot for bodynum %d headnum %d -- skipping head attach",
				bodynum, headnum);
	}
	bodymodeldef->rwdatalen = bodyrwlen;
	return model;
}

model *body0f02d338(s32 bodynum, s32 headnum, modeldef *bodymodeldef, modeldef *headmodeldef, s32 sunglasses,
		s32 varyheight)
{
	return body0f02ce8c(bodynum, headnum, bodymodeldef, headmodeldef, sunglasses, nullptr, 0, varyheight);
}

// Names body and head to the manifest before building, so that both are loaded when body0f02ce8c
// looks them up. Missing ids are only logged here; the build decides whether a model comes out.
model *bodyAllocateModel(s32 bodynum, s32 headnum, u32 spawnflags)
{
	const char *bodyid = s_bodyId(bodynum);
	if (bodyid) {
		manifestEnsureLoaded(MANIFEST_KIND_BODY, bodyid);
	} else {
		sysLogPrintf(LOG_WARNING,
				"CHR.DIAG: bodyAllocateModel body_canon=NULL for bodynum=%d -- catalog not registered, body model will be missing",
				bodynum);
	}
	const char *headid = nullptr;
	if (headnum >= 0 && headnum != BODY_HEAD_NONE) {
		headid = s_headId(headnum);
		if (headid) {
			manifestEnsureLoaded(MANIFEST_KIND_HEAD, headid);
		} else if (!catalogGetBodyIsComplete(bodynum)) {
			sysLogPrintf(LOG_WARNING,
					"CHR.DIAG: bodyAllocateModel head_canon=NULL for headnum=%d -- catalog not registered, head model will be missing",
					headnum);
		}
	}
	s32 sunglasses = (spawnflags & 0x1) != 0;
	// Flag 0x1 forces sunglasses without a draw; flag 0x2 alone takes one draw for an even chance.
	// It comes before the height draw inside the build.
	if (!sunglasses && (spawnflags & 0x2)) {
		sunglasses = (rngRandom() % 2) == 0;
	}
	model *m = body0f02d338(bodynum, headnum, nullptr, nullptr, sunglasses, (spawnflags & 0x4000) == 0);
	if (!m) {
		sysLogPrintf(LOG_WARNING, "CHR.DIAG: body0f02d338 returned NULL bodynum=%d headnum=%d body_id='%s' head_id='%s' flags=0x%x",
				bodynum, headnum, bodyid ? bodyid : "(unresolved)", headid ? headid : "(unresolved)", spawnflags);
	}
	return m;
}

// Makes one character from a setup record, or returns null if any check refuses it. Refusals up to
// the difficulty test happen before any draw or face turn is used, so moving a check changes the
// characters that follow.
chrdata *bodyAllocateChr(s32 stagenum, packedchr *packed, s32 cmdindex)
{
	if (forgeIsCanvasMode()) {
		sysLogPrintf(LOG_NOTE, "GRID.CANVAS: bodyAllocateChr(stagenum=0x%02x cmdindex=%d) suppressed", stagenum,
				cmdindex);
		return nullptr;
	}
	if (!packed || !s_padExists(packed->padnum)) {
		return nullptr;
	}
	pad pad;
	padUnpack(packed->padnum, PADFIELD_POS | PADFIELD_LOOK | PADFIELD_ROOM, &pad);
	RoomNum rooms[8] = {(RoomNum)pad.room, -1};
	// An obstructed pad refuses the character, unless it has a chair assigned or flag 0x100 says
	// to place it anyway.
	if (!cdTestVolume(&pad.pos, 20, rooms, 63, 1, 200, -200) && packed->chair == -1
			&& !(packed->spawnflags & 0x100)) {
		return nullptr;
	}
	const u32 difficulties = packed->spawnflags & 0xe0;
	if (difficulties) {
		const s32 diff = lvGetDifficulty();
		// Bits 0x20, 0x40 and 0x80 stand for difficulties 0, 1 and 2: 0x60 appears on 0 and 1 but
		// not on 2. With no bit set the test is skipped.
		if (diff < 0 || diff > 2 || !(difficulties & (0x20u << diff))) {
			return nullptr;
		}
	}

	s32 bodynum = packed->bodynum == 255 ? body0f02d3f8() : packed->bodynum;
	s32 headnum = packed->headnum;
	// Only incomplete bodies need a face chosen; a complete one keeps its negative number and
	// takes the first branch below.
	if (!catalogGetBodyIsComplete(bodynum) && headnum < 0) {
		headnum = bodyChooseHead(bodynum);
	}

	model *model;
	if (headnum < 0) {
		s32 rhead = -1;
		if (headnum >= -22 && !func0f18e57c(-headnum - 1, &rhead)) {
			return nullptr; // a random head the multiplayer table does not hold
		}
		model = body0f02d338(bodynum, headnum, nullptr, nullptr, 0, (packed->spawnflags & 0x4000) == 0);
	} else {
		model = bodyAllocateModel(bodynum, headnum, packed->spawnflags);
	}
	if (!model) {
		return nullptr;
	}

	// The angle runs from +z towards +x, and negative results are raised by a full turn: a look of
	// (-1, 0, 0) gives -1.571, stored as about 4.711.
	const f32 face = atan2f(pad.look.x, pad.look.z);
	prop *prop = s_placeChr(model, &pad.pos, rooms, face < 0 ? face + 6.282185f : face,
			ailistFindById(packed->ailistnum));
	if (!prop) {
		return nullptr;
	}

	chrdata *chr = prop->chr;
	chrSetChrnum(chr, packed->chrnum);
	// The record holds thousandths, so 1000 means normal hearing.
	chr->hearingscale = packed->hearscale / 1000.0f;
	chr->visionrange = packed->viewdist;
	chr->padpreset1 = (s16)packed->padpreset;
	chr->chrpreset1 = (s16)packed->chrpreset;
	chr->headnum = (s16)headnum;
	chr->bodynum = (s16)bodynum;
	chr->race = (u8)bodyGetRace(bodynum);
	chr->rtracked = 0;
	if (bodynum == BODY_DRZUDEDO) {
		chr->drzudedoimage_left = 0;
		chr->drzudedoimage_right = 0;
		chr->height = 185;
		chr->radius = 30;
	}
	if (bodynum == BODY_ROBOT) {
		bodyInitChrBeams(chr, bodynum);
		chr->height = 200;
		chr->radius = 42;
	}

	// From here the spawn flags are spread over several flag words of the character. They are
	// added with OR so that bits set while the character was allocated survive.
	const u32 sf = packed->spawnflags;
	if (sf & 0x8) {
		chr->chrflags |= 0x10;
	}
	if (sf & 0x200) {
		chr->hidden |= 0x400000;
	}
	if (sf & 0x400) {
		chr->hidden |= 0x40000000;
	}
	if (sf & 0x800) {
		chr->hidden |= 0x8000000;
	}
	if (sf & 0x1000) {
		chr->chrflags |= CHRC_HIDDEN;
	}
	if (sf & 0x2000) {
		chr->noblood = 1;
	}
	if (sf & 0x8000) {
		chr->rtracked = 1;
	}
	if (sf & 0x10000) {
		chr->hidden2 |= 0x8;
	}

	// Plain assignment, so the changes to flags and flags2 further down must stay after it or they
	// would be lost.
	chr->flags = packed->flags;
	chr->flags2 = packed->flags2;
	if (cheatIsActive(CHEAT_FLAGS2_SWAP)) {
		// The cheat clears bit 0x1000 and sets bit 0x1 in its place.
		chr->flags2 = (chr->flags2 & ~0x1000u) | 0x1;
	}
	chr->team = packed->team;
	chr->squadron = packed->squadron;
	chr->aibot = nullptr;
	// 4 means any of 0 to 3 at random; other values are taken as they are, without a draw.
	chr->tude = packed->tude == 4 ? (u8)(rngRandom() % 4) : packed->tude;
	// Drawn for every character, even where 3 replaces the result just below, so the number of
	// draws does not depend on the body's sex.
	chr->voicebox = (u8)(rngRandom() % 3);
	if (!catalogGetBodyIsMale(bodynum)) {
		chr->voicebox = 3;
	}
	chr->naturalanim = packed->naturalanim;
	chr->myspecial = packed->chair;
	chr->yvisang = packed->yvisang;
	// The slot number goes back into the setup record, which ties the record to its character.
	packed->chrindex = (s16)(chr - g_ChrSlots);
	chr->teamscandist = packed->teamscandist;
	chr->convtalk = packed->convtalk;

	if (chr->flags & 0x20000000) {
		chr->chrflags |= 0x2;
	}
	if (!g_Vars.normmplayerisrunning && g_Vars.coopplayernum >= 0 && g_Vars.numaibuddies > 0) {
		chr->flags |= 0x10000;
	}
	// One character in five gets this bit; the draw is taken for all that come this far.
	if (rngRandom() % 5 == 0) {
		chr->flags2 |= 0x80;
	}
	if (chr->race == RACE_ZOZEVO) {
		chr->chrflags |= CHRC_ZOZEVO;
	}
	// Last, because it shrinks the radius and height that the body cases above may have set.
	bodyTinyModeScaleGenericEnemy(chr, packed, bodynum);
	sysLogPrintf(LOG_VERBOSE, "CHR: chrnum=%d made on pad %d at (%.9g, %.9g, %.9g) ground %.9g room %d", chr->chrnum,
			packed->padnum, prop->pos.x, prop->pos.y, prop->pos.z, chr->ground, (s32)prop->rooms[0]);
	return chr;
}

// Builds this body directly, with no setup record: fields that would come from one are zeroed or
// fixed here. Two draws are taken, and only after the character exists.
prop *bodyAllocateEyespy(pad *pad, RoomNum room)
{
	model *model = body0f02d338(BODY_EYESPY, 0, nullptr, nullptr, 0, 0);
	if (!model) {
		return nullptr;
	}
	RoomNum rooms[8] = {room, -1};
	prop *prop = s_placeChr(model, &pad->pos, rooms, 0, nullptr);
	if (!prop) {
		return nullptr;
	}
	chrdata *chr = prop->chr;
	// There is no setup number to use, so the next free one is taken.
	chrSetChrnum(chr, (s16)chrsGetNextUnusedChrnum());
	chr->bodynum = BODY_EYESPY;
	chr->padpreset1 = 0;
	chr->chrpreset1 = 0;
	chr->headnum = 0;
	chr->hearingscale = 0;
	chr->visionrange = 0;
	chr->race = RACE_EYESPY;
	const f32 ground = cdFindGroundInfoAtCyl(&pad->pos, 30, rooms, nullptr, nullptr, nullptr, nullptr, nullptr,
			nullptr);
	// Both ground heights start equal, at the floor found under the pad within a radius of 30.
	chr->ground = chr->manground = ground;
	chr->flags = chr->flags2 = 0;
	chr->team = 0;
	chr->squadron = 0;
	chr->maxdamage = 2;
	chr->tude = (u8)(rngRandom() % 4);
	chr->voicebox = (u8)(rngRandom() % 3);
	chr->naturalanim = 0;
	chr->myspecial = 0;
	chr->yvisang = 0;
	chr->teamscandist = 0;
	chr->convtalk = 0;
	chr->radius = 26;
	chr->height = 200;
	// The stand action (func0f02e9a0) belongs to the simple actions; it is entered on the first AI tick meanwhile.
	chr->chrflags |= CHRC_HIDDEN;
	chr->hidden2 |= CHRH2_ANIMATED;
	return prop;
}

/* The robot's two arm guns keep their shot state in fire-slot records, each with its own tracer beam, for the
 * stage's life (pool 4). A failed allocation leaves that gun without a record; the attack refuses to start. */
void bodyInitChrBeams(chrdata *chr, s32 bodynum)
{
	if (bodynum != BODY_ROBOT) {
		return;
	}
	for (s32 i = 0; i < 2; i++) {
		// Sizes are rounded up to a multiple of 16: 40 would become 48 and 48 stays 48.
		fireslotthing *f = (fireslotthing *)mempAlloc((sizeof(fireslotthing) + 15) & ~15u, MEMPOOL_STAGE);
		if (f) {
			memset(f, 0, sizeof(*f));
			f->beam = (beam *)mempAlloc((sizeof(beam) + 15) & ~15u, MEMPOOL_STAGE);
			if (f->beam) {
				memset(f->beam, 0, sizeof(*f->beam));
				f->beam->age = -1;
			}
			f->unk08 = -1;
			f->unk0c = 0.85f;
			f->unk10 = i == 0 ? 1.0f : 0.2f;
		}
		// Stored even when null, so the slot never keeps an old pointer.
		chr->unk348[i] = f;
	}
}

s32 bodyTinyModeCheatActive(void)
{
	return cheatIsActive(CHEAT_SMALLCHARS) != 0;
}

// Bodies listed here are left out of the tiny mode's shrinking and its extra characters.
s32 bodyTinyModeIsUniqueBody(s32 bodynum)
{
	static const s32 unique[] = {0, 1, 2, 3, 87, 90, 93, 102, 103, 107, 108, 112, 118, 121, 132, 133, 144, 145,
			147, 148};
	for (s32 b : unique) {
		if (b == bodynum) {
			return 1;
		}
	}
	return 0;
}

// Decides from the setup record, not the live character, so it gives the same answer before and
// after the character is made. It reads packed without a null test; the caller checks that.
s32 bodyTinyModeIsGenericEnemy(const packedchr *packed, s32 bodynum)
{
	return !g_Vars.normmplayerisrunning && !g_Vars.mplayerisrunning && packed->team == 2
			&& (packed->spawnflags & 0x200) && !(packed->spawnflags & 0x8) && packed->chair == -1
			&& packed->convtalk == 0 && !(packed->flags & 0x20000080) && !bodyTinyModeIsUniqueBody(bodynum);
}

// Number of additional characters for this record: 2 for a generic enemy under the cheat, else 0.
// Body 255 resolves to the stage's chosen body without a draw, so asking has no side effect.
s32 bodyTinyModeExtraChrCountForPacked(const packedchr *packed)
{
	if (!packed || !bodyTinyModeCheatActive()) {
		return 0;
	}
	const s32 bodynum = packed->bodynum == 255 ? body0f02d3f8() : packed->bodynum;
	return bodyTinyModeIsGenericEnemy(packed, bodynum) ? 2 : 0;
}

void bodyTinyModeScaleGenericEnemy(chrdata *chr, const packedchr *packed, s32 bodynum)
{
	if (!bodyTinyModeCheatActive() || !bodyTinyModeIsGenericEnemy(packed, bodynum)) {
		return;
	}
	chr->chrflags |= CHRC_TINY;
	// Human bodies that take a separate head were already scaled by 0.4 in body0f02ce8c; doing it
	// here as well would shrink them twice.
	if (bodyGetRace(bodynum) != RACE_HUMAN && chr->model) {
		modelSetScale(chr->model, chr->model->scale * 0.4f);
	}
	// Radius and height shrink to 0.4, rounded down, with floors of 4 and 24: a radius of 30
	// becomes 12, while 8 gives 3 and is raised to 4. Values already at or below the floor stay
	// unchanged.
	if (chr->radius > 4) {
		chr->radius = floorf(chr->radius * 0.4f);
		if (chr->radius < 4) {
			chr->radius = 4;
		}
	}
	if (chr->height > 24) {
		chr->height = floorf(chr->height * 0.4f);
		if (chr->height < 24) {
			chr->height = 24;
		}
	}
}

} // extern "C"
