/*
 * AI graph gates of how safe a character is and of its search for enemies
 * (the two safety scores, the enemy searches over the eight teams, on the
 * same floor and in sight, and the tests of the target's movement), of the
 * miscellaneous branches (squadrons, natural animations, heights, the sound
 * timer) and of the assorted effects (explosions, tinted glass, rockets,
 * motion blur, punches, the eyespy, pounces, avoidance, the title, sparks and
 * the face images).
 *
 * Every gate here follows the handled contract (scenario_source_ai.cpp): 0
 * lets the handler run its legacy path; nonzero means the gate has taken
 * the branch or consumed the command itself, a refused check included.
 *
 * The differences from the legacy paths: the enemy searches leave out
 * characters that are not source-backed without reporting them, and a
 * running character that is not source-backed finds nobody; the same-floor
 * search takes no dying character; team and squad lists are walked to
 * their end and never past their table.
 *
 * The branch family: the squadron tests check every member they find; in
 * if_squadron_is_dead the last member with a model decides (the legacy path
 * asks every member); if_y reads the chopper's target for 246; the height
 * difference needs both props.
 *
 * The effect family: explosions go round player characters only, as that
 * player; only a chopper fires rockets, and only when one runs; the eyespy
 * is looked for by player characters only; the title's advance comes before
 * its mode changes; the face images change on every fourth frame for 7.
 *
 * Index: [SECTION] helpers, safety, detection, target movement, squadrons,
 * animation, heights and timers, effects.
 */
#include <cmath>

#include "scenario_source_ai.h"

#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrai.h"
#include "game/chrdamage.h"
#include "game/chrmgr.h"
#include "game/chrspecial.h"
#include "game/eyespy.h"
#include "game/hover.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/setup.h"
#include "game/stagetable.h"
#include "game/title.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"

/* The vehicles sit in a library above this one; a program without them has no chopper target. */
extern "C" {
chopperobj *chopperFromHovercar(defaultobj *obj) __attribute__((weak));
struct prop *chopperGetTargetProp(chopperobj *chopper) __attribute__((weak));
void chopperFireRocket(chopperobj *chopper, s32 side) __attribute__((weak));
void playerSurroundWithExplosions(s32 delay) __attribute__((weak));
void chrDrZudedoEmitSparks(struct chrdata *chr) __attribute__((weak));
s32 chrTryPunch(chrdata *chr, u8 reverse) __attribute__((weak));
s32 chrTrySkJump(chrdata *chr) __attribute__((weak));
void chrAvoid(chrdata *chr) __attribute__((weak));
s32 titleIsChangingMode(void) __attribute__((weak));
void titleExit(void) __attribute__((weak));
void titleInitFromAiCmd(u32 value) __attribute__((weak));
extern s32 g_TintedGlassEnabled __attribute__((weak));
/* The sight library keeps a searcher's eye over its tests; a program that serves the tests itself may lack it. */
void chrSightKeepEye(struct chrdata *chr) __attribute__((weak));
void chrSightForgetEye(void) __attribute__((weak));
}

namespace {

using aigraph::asPlayer;

// [SECTION] helpers

constexpr const char *BACKEND = "backend=graph.ai.condition.safety_detection+ai/ailists.json";
constexpr u8 TEAM_NONCOMBAT = 128;
constexpr u32 HIDDEN_DETECT_SKIP = 0x00080000;
constexpr u32 HIDDEN_CUTSCENE = 0x20000000;
constexpr u32 HIDDEN_OFFSCREEN = 0x40000000;
constexpr u32 CHRFLAG_HIDDEN = 0x00000400;
constexpr s32 TEAM_GROUPS = 8;
constexpr s32 OWN_LIST_MAX = SQUADRONLIST_ENTRIES; // a list outside the table (a test's own) is no longer
constexpr f32 SAFETY_RANGE = 3500.0f;
constexpr s32 MOVING = 50;
constexpr const char *BRANCH_BACKEND = "backend=graph.ai.condition.misc_branch+ai/ailists.json";
constexpr s32 CHRREF_CHOPPERTARGET = 246;
constexpr f32 FLOOR_HEIGHT = 200.0f;
constexpr const char *EFFECT_BACKEND = "backend=graph.ai.action.misc_effect+ai/ailists.json";
constexpr s32 ZUDEDO_IMAGES = 6;
constexpr u8 ZUDEDO_RANDOM_SOMETIMES = 7;
constexpr u8 ZUDEDO_RANDOM = 8;

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

s32 s_node(const char *kind, s32 node_count)
{
	return aigraph::aiListsNode(node_count, [&] { return s_aiGraphRequireSafetyDetectionNode(kind, node_count); });
}

s32 s_branchNode(const char *kind, s32 node_count)
{
	return aigraph::aiListsNode(node_count, [&] { return s_aiGraphRequireMiscBranchNode(kind, node_count); });
}

s32 s_effectNode(const char *kind, s32 node_count, s32 objects = 0, s32 pads = 0)
{
	const scenario_source_graph_state &s = S();
	if (!s.level_graph_active) {
		return 0;
	}
	if (node_count == 1 && s_aiGraphSourcePresent(s.ai_lists_path)
			&& (!objects || s_aiGraphSourcePresent(s.objects_path))
			&& (!pads || s_aiGraphSourcePresent(s.pads_path))) {
		return 1;
	}
	return s_aiGraphRequireMiscEffectNode(kind, node_count, objects, pads);
}

/* A face image: 7 a random one on every fourth frame (else the image stays), 8 always a random one, any other
 * value itself (its low four bits). */
u8 s_zudedoImage(s32 value, u8 current)
{
	if (value == ZUDEDO_RANDOM_SOMETIMES) {
		return g_Vars.lvframenum % 4 == 2 ? (u8)(rngRandom() % ZUDEDO_IMAGES) : current;
	}
	if (value == ZUDEDO_RANDOM) {
		return (u8)(rngRandom() % ZUDEDO_IMAGES);
	}
	return (u8)(value & 0xf);
}

/* The end a member list must stop at: the end of the table it lies in, else a bounded length. */
const s16 *s_listEnd(const s16 *ids, const u8 *table = g_TeamList, s32 entries = TEAMLIST_ENTRIES)
{
	return aigraph::listEnd(ids, table, entries, OWN_LIST_MAX);
}

/* Checks every member of the squadron that has a character, calling f for each; false when a check refused. */
template <typename F>
bool s_forEachSquadronChr(const char *kind, s32 squadron, s32 *checked, F f)
{
	const s16 *ids = squadronGetChrIds(squadron);
	const s16 *end = s_listEnd(ids, g_SquadronList, SQUADRONLIST_ENTRIES);
	for (const s16 *id = ids; ids && id < end && *id != -2; id++) {
		chrdata *m = chrFindByLiteralId(*id);
		if (!m) {
			continue;
		}
		if (!aigraph::requireChrPointer(kind, m, nullptr, nullptr)) {
			return false;
		}
		(*checked)++;
		f(m);
	}
	return true;
}

bool s_knockedOut(s8 action)
{
	return action >= ACT_DRUGGEDDROP && action <= ACT_DRUGGEDCOMINGUP;
}

/* Walks the eight team groups of the team table, each ended by -2, calling f (group, character) for each id that
 * has a character; stops at the table's end. The group whose bit is skipped (a team of one group) is passed over
 * without looking its members up. */
template <typename F>
void s_forEachTeamChr(F f, s32 skipped = -1)
{
	const s16 *ids = teamGetChrIds(1);
	const s16 *end = s_listEnd(ids);
	if (!ids) {
		return;
	}
	for (s32 group = 0; group < TEAM_GROUPS && ids < end; group++) {
		const bool skip = (1 << group) == skipped;
		for (; ids < end && *ids != -2; ids++) {
			if (skip) {
				continue;
			}
			if (chrdata *c = chrFindByLiteralId(*ids)) {
				f(group, c);
			}
		}
		ids++;
	}
}

/* s_aiGraphRuntimeCharacterPointerLooksSourceBacked for each member of a walk: nothing in a walk changes the row
 * count, so it is asked once, and the rules go cheapest first (their answers do not depend on the order). */
struct SourceBackedTest {
	bool rows = aigraph::chrRowsPositive();

	bool operator()(chrdata *c) const
	{
		if (!c->prop) {
			return false;
		}
		const u8 type = c->prop->type;
		return (type == PROPTYPE_CHR && rows && aigraph::sourceContainsChrnum(c->chrnum)) || type == PROPTYPE_PLAYER
				|| aigraph::isSourceSpawned(c);
	}
};

/* chrGetDistanceToChr for a member the walk has found already: a number that is no selector names that member, so
 * its props are measured without looking it up again. */
f32 s_distanceTo(chrdata *chr, chrdata *c)
{
	if (aigraph::isChrSelector(c->chrnum)) {
		return chrGetDistanceToChr(chr, c->chrnum);
	}
	return c->prop && chr->prop ? propGetDistanceToProp(chr->prop, c->prop) : 0;
}

} // namespace

extern "C" {

// [SECTION] safety

s32 scenarioSourceAiGraphExecuteIfSafety2LessThan(chrdata *chr, s32 threshold, s32 label)
{
	const char *kind = "if_safety2_less_than";
	scenario_source_graph_state &s = S();
	const s32 node = s_node(kind, s.level_ai_if_safety2_less_than_node_count);
	if (node == 0) {
		return 0;
	}
	s32 nearby = 0, rows = 0, source = -1, checked = 0, score = 0;
	if (node < 0 || !s_aiGraphSafety2Score(chr, &nearby, &rows, &source, &checked, &score)) {
		s_aiGraphConsume(4);
		return 1;
	}
	const s32 branch = chr && score < threshold;
	aigraph::applyBranch(branch, label, 4);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_safety2_less_than_logged,
			"SCENARIO.GRAPH: AI condition if_safety2_less_than chr_rows=%d source_chr=%d checked=%d threshold=%d "
			"score=%d nearby=%d label=%d branch=%d source=%s %s",
			rows, source, checked, threshold, score, nearby, label, branch, s.ai_lists_path, BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfPlayerUsingCmpOrAr34(s32 label)
{
	const char *kind = "if_player_using_cmp_or_ar34";
	scenario_source_graph_state &s = S();
	const s32 node = s_node(kind, s.level_ai_if_player_using_cmp_or_ar34_node_count);
	if (node == 0) {
		return 0;
	}
	// Without a current player there is no weapon: it is named "none".
	const s32 weapon = node > 0 && g_Vars.currentplayer ? bgunGetWeaponNum(0) : -1;
	const char *id = node > 0 ? s_aiGraphResolveWeaponCatalogId(kind, weapon, "current player") : nullptr;
	if (!id) {
		s_aiGraphConsume(3);
		return 1;
	}
	const s32 branch = weapon == WEAPON_VOZ150 || weapon == WEAPON_AR34;
	aigraph::applyBranch(branch, label, 3);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_player_using_cmp_or_ar34_logged,
			"SCENARIO.GRAPH: AI condition if_player_using_cmp_or_ar34 weapon_id=%s label=%d branch=%d source=%s %s",
			id, label, branch, s.ai_lists_path, BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfSafetyLessThan(chrdata *chr, s32 threshold, s32 label)
{
	const char *kind = "if_safety_less_than";
	scenario_source_graph_state &s = S();
	const s32 node = s_node(kind, s.level_ai_if_safety_less_than_node_count);
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		s_aiGraphConsume(4);
		return 1;
	}
	s32 rows = 0, source = -1, checked = 0, nearby = 0, safety = 6;
	if (chr) {
		if (!aigraph::requireChrPointer(kind, chr, &rows, &source)) {
			s_aiGraphConsume(4);
			return 1;
		}
		const s32 hits = chrGetNumArghs(chr);
		const s16 *ids = teamGetChrIds(chr->team);
		const s16 *end = s_listEnd(ids);
		const SourceBackedTest sourceBacked;
		/* Every mate is checked (a refusal anywhere refuses the command), but past three near mates the score
		 * cannot change: once the note (which shows the full count) is written, the rest are not measured. */
		const s32 enough = s.ai_condition_if_safety_less_than_logged ? 3 : INT32_MAX;
		for (const s16 *id = ids; ids && id < end && *id != -2; id++) {
			chrdata *mate = chrFindByLiteralId(*id);
			if (!mate) {
				continue;
			}
			// The passing test settles most mates; the rest take the check, which reports a refusal.
			if (!sourceBacked(mate) && !aigraph::requireChrPointer(kind, mate, nullptr, nullptr)) {
				s_aiGraphConsume(4);
				return 1;
			}
			checked++;
			if (nearby < enough && mate->model && mate != chr && mate->actiontype != ACT_DEAD && !chrIsDead(mate)
					&& s_distanceTo(chr, mate) < SAFETY_RANGE) {
				nearby++;
			}
		}
		if (ids) {
			safety = (hits <= 0 ? 1 : 0) + (nearby == 0 ? 3 : nearby <= 2 ? 4 : 5);
		} else {
			safety = hits <= 0 ? 4 : 3;
		}
	}
	const s32 branch = chr && safety < threshold;
	aigraph::applyBranch(branch, label, 4);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_safety_less_than_logged,
			"SCENARIO.GRAPH: AI condition if_safety_less_than chr_rows=%d source_chr=%d checked=%d threshold=%d "
			"safety=%d nearby=%d label=%d branch=%d source=%s %s",
			rows, source, checked, threshold, safety, nearby, label, branch, s.ai_lists_path, BACKEND);
	return 1;
}

// [SECTION] detection

s32 scenarioSourceAiGraphExecuteDetectEnemyOnSameFloor(chrdata *chr, s32 label)
{
	const char *kind = "detect_enemy_on_same_floor";
	scenario_source_graph_state &s = S();
	const s32 node = s_node(kind, s.level_ai_detect_enemy_on_same_floor_node_count);
	if (node == 0) {
		return 0;
	}
	if (node < 0 || !chr) {
		s_aiGraphConsume(3);
		return 1;
	}
	s32 rows = 0, source = -1, checked = 0;
	f32 scan = 0;
	chrdata *best = nullptr;
	if (s_aiGraphRuntimeCharacterPointerLooksSourceBacked(chr, &rows, &source) && chr->prop) {
		scan = chr->teamscandist == 0 ? 1500.0f : chr->teamscandist == 255 ? 9999.0f : chr->teamscandist * 40.0f;
		const bool anywhere = stageGetIndex(g_Vars.stagenum) == 0;
		f32 bestdist = 9999.9f;
		const SourceBackedTest sourceBacked;
		s_forEachTeamChr([&](s32, chrdata *c) {
			if (!sourceBacked(c)) {
				return;
			}
			checked++;
			const s8 t = c->actiontype;
			if (!c->prop || c->team == TEAM_NONCOMBAT || chrIsDead(c) || t == ACT_DEAD || s_knockedOut(t)
					|| !chrCompareTeams(chr, c, 2) || (c->hidden & (HIDDEN_CUTSCENE | HIDDEN_OFFSCREEN))
					|| (c->chrflags & CHRFLAG_HIDDEN) || c == chr) {
				return;
			}
			const f32 dy = c->prop->pos.y - chr->prop->pos.y;
			if (!(dy > -FLOOR_HEIGHT && dy < FLOOR_HEIGHT)) {
				return;
			}
			const f32 d = s_distanceTo(chr, c);
			if (d < bestdist && (d < scan || anywhere)) {
				best = c;
				bestdist = d;
			}
		});
	} else {
		source = -1;
	}
	if (best) {
		chr->target = (s16)propGetIndexByChrId(chr, best->chrnum);
	}
	aigraph::applyBranch(best != nullptr, label, 3);
	QV_AI_NOTE_ONCE(&s.ai_condition_detect_enemy_on_same_floor_logged,
			"SCENARIO.GRAPH: AI condition detect_enemy_on_same_floor chr_rows=%d source_chr=%d checked=%d scan=%.3f "
			"target=%d label=%d branch=%d source=%s %s",
			rows, source, checked, (double)scan, best ? best->chrnum : -1, label, best != nullptr, s.ai_lists_path,
			BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteDetectEnemy(chrdata *chr, s32 maxdist_raw, s32 label)
{
	const f32 maxdist = maxdist_raw * 10.0f;
	const char *kind = "detect_enemy";
	scenario_source_graph_state &s = S();
	const s32 node = s_node(kind, s.level_ai_detect_enemy_node_count);
	if (node == 0) {
		return 0;
	}
	if (node < 0 || !chr) {
		s_aiGraphConsume(4);
		return 1;
	}
	s32 rows = 0, source = -1, checked = 0;
	chrdata *best = nullptr;
	/* The source-backed count goes into the note alone: until it is written every candidate takes the test
	 * first; after, the tests are all without side effects and the answer does not depend on their order, so
	 * the squared distance goes first and the test waits for the few candidates that pass the rest. The running
	 * character, too, takes the inline rules then (the same answer; the count and number are the note's). */
	const bool counting = !s.ai_condition_detect_enemy_logged;
	const SourceBackedTest sourceBacked;
	if ((counting ? s_aiGraphRuntimeCharacterPointerLooksSourceBacked(chr, &rows, &source) != 0 : sourceBacked(chr))
			&& chr->prop) {
		f32 bestdist = 10000000.0f;
		/* Far candidates go before their root: a root of a value not below a square is not below that square's
		 * root. The limit is the best's own square, else maxdist's (exact while maxdist is at most 4090; past that none). */
		f32 limitsq = maxdist_raw >= -409 && maxdist_raw <= 409 ? maxdist * maxdist : INFINITY;
		const bool cloaked = (chr->hidden & 0x80000000) != 0;
		const coord eye = chr->prop->pos;
		if (chrSightKeepEye) {
			chrSightKeepEye(chr);
		}
		s_forEachTeamChr([&](s32 group, chrdata *c) {
			if ((1 << group) == chr->team) {
				return;
			}
			if (counting) {
				if (!sourceBacked(c)) {
					return;
				}
				checked++;
			} else if (!c->prop) {
				return;
			}
			const bool byprops = !aigraph::isChrSelector(c->chrnum);
			f32 sq = 0;
			if (byprops) {
				const f32 dx = eye.x - c->prop->pos.x, dy = eye.y - c->prop->pos.y, dz = eye.z - c->prop->pos.z;
				sq = dx * dx + dy * dy + dz * dz; // propGetDistanceToProp's sum, the same terms in the same order
				if (!(sq < limitsq) || sq == 0.0f) {
					return;
				}
			}
			const s8 t = c->actiontype;
			if (c == chr || t == ACT_DIE || t == ACT_DEAD || s_knockedOut(t) || c->team == TEAM_NONCOMBAT
					|| (c->hidden & (HIDDEN_CUTSCENE | HIDDEN_DETECT_SKIP)) || (c->chrflags & CHRFLAG_HIDDEN)
					|| (cloaked && (c->hidden & 0x40000000) && !(c->hidden & 0x08000000)) || chrIsDead(c)
					|| !chrCompareTeams(chr, c, 2)) {
				return;
			}
			// propGetDistanceToProp is the root of that same sum.
			const f32 d = byprops ? sqrtf(sq) : s_distanceTo(chr, c);
			if (!(d < maxdist) || d == 0.0f || !(d < bestdist) || (!counting && !sourceBacked(c))
					|| !chrHasLosToProp(chr, c->prop)) {
				return;
			}
			if (chr->yvisang) {
				const s16 old = chr->target;
				chr->target = (s16)propGetIndexByChrId(chr, c->chrnum);
				const bool within = chrIsVerticalAngleToTargetWithin(chr, chr->yvisang) != 0;
				chr->target = old;
				if (!within) {
					return;
				}
			}
			best = c;
			bestdist = d;
			if (byprops) {
				limitsq = sq;
			}
		}, chr->team);
		if (chrSightForgetEye) {
			chrSightForgetEye();
		}
	} else {
		source = -1;
	}
	if (best) {
		chr->target = (s16)propGetIndexByChrId(chr, best->chrnum);
	}
	aigraph::applyBranch(best != nullptr, label, 4);
	QV_AI_NOTE_ONCE(&s.ai_condition_detect_enemy_logged,
			"SCENARIO.GRAPH: AI condition detect_enemy chr_rows=%d source_chr=%d checked=%d maxdist=%.3f target=%d "
			"label=%d branch=%d source=%s %s",
			rows, source, checked, (double)maxdist, best ? best->chrnum : -1, label, best != nullptr,
			s.ai_lists_path, BACKEND);
	return 1;
}

// [SECTION] target movement

s32 scenarioSourceAiGraphExecuteIfTargetMovingSlowly(chrdata *basechr, s32 chrnum, s32 label)
{
	const char *kind = "if_target_moving_slowly";
	scenario_source_graph_state &s = S();
	const s32 node = s_node(kind, s.level_ai_if_target_moving_slowly_node_count);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, target = -1;
	chrdata *chr = nullptr;
	s32 ok = node > 0;
	if (ok && chrnum == 0) {
		chr = basechr;
		ok = aigraph::requireChrPointer(kind, chr, &rows, &target);
	} else if (ok) {
		ok = s_aiGraphRequireRuntimeCharacterRefFromBase(kind, basechr, chrnum, &rows, &chr);
		target = chr ? chr->chrnum : -1;
	}
	if (!ok) {
		s_aiGraphConsume(4);
		return 1;
	}
	const s32 delta = chr ? chrGetDistanceLostToTargetInLastSecond(chr) : 0;
	const s32 branch = chr && std::abs(delta) < MOVING;
	aigraph::applyBranch(branch, label, 4);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_target_moving_slowly_logged,
			"SCENARIO.GRAPH: AI condition if_target_moving_slowly chr=%d chr_rows=%d target_chr=%d delta=%d label=%d "
			"branch=%d source=%s %s",
			chrnum, rows, target, delta, label, branch, s.ai_lists_path, BACKEND);
	return 1;
}

static s32 s_targetMoving(const char *kind, s32 node_count, s32 *logged, chrdata *chr, s32 label, bool closer)
{
	const s32 node = s_node(kind, node_count);
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		s_aiGraphConsume(3);
		return 1;
	}
	const s32 delta = chr ? chrGetDistanceLostToTargetInLastSecond(chr) : 0;
	const s32 branch = chr && (closer ? delta < -MOVING : delta > MOVING);
	aigraph::applyBranch(branch, label, 3);
	QV_AI_NOTE_ONCE(logged, "SCENARIO.GRAPH: AI condition %s delta=%d label=%d branch=%d source=%s %s", kind, delta,
			label, branch, S().ai_lists_path, BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfTargetMovingCloser(chrdata *chr, s32 label)
{
	scenario_source_graph_state &s = S();
	return s_targetMoving("if_target_moving_closer", s.level_ai_if_target_moving_closer_node_count,
			&s.ai_condition_if_target_moving_closer_logged, chr, label, true);
}

s32 scenarioSourceAiGraphExecuteIfTargetMovingAway(chrdata *chr, s32 label)
{
	scenario_source_graph_state &s = S();
	return s_targetMoving("if_target_moving_away", s.level_ai_if_target_moving_away_node_count,
			&s.ai_condition_if_target_moving_away_logged, chr, label, false);
}

// [SECTION] squadrons

s32 scenarioSourceAiGraphExecuteIfSquadronIsDead(chrdata *chr, s32 squadron, s32 label)
{
	const char *kind = "if_squadron_is_dead";
	scenario_source_graph_state &s = S();
	const s32 node = s_branchNode(kind, s.level_ai_if_squadron_is_dead_node_count);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, checked = 0, alive = 1;
	// Each member with a model replaces what the ones before it gave: the last of them decides.
	if (node < 0 || !s_forEachSquadronChr(kind, squadron, &checked, [&](chrdata *m) {
			if (m->model) {
				alive = !chrIsDead(m) && m->actiontype != ACT_DEAD;
			}
		})) {
		s_aiGraphConsume(4);
		return 1;
	}
	aigraph::tryCountChrRows(&rows);
	const s32 branch = alive == 0;
	aigraph::applyBranch(branch, label, 4);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_squadron_is_dead_logged,
			"SCENARIO.GRAPH: AI condition if_squadron_is_dead chr_rows=%d checked=%d squadron=%d alive=%d label=%d "
			"branch=%d source=%s %s",
			rows, checked, squadron, alive, label, branch, s.ai_lists_path, BRANCH_BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfTrue(chrdata *chr, s32 label)
{
	scenario_source_graph_state &s = S();
	const s32 node = s_branchNode("if_true", s.level_ai_if_true_node_count);
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		s_aiGraphConsume(6);
		return 1;
	}
	aigraph::applyBranch(1, label, 6);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_true_logged,
			"SCENARIO.GRAPH: AI condition if_true label=%d branch=1 source=%s %s", label, s.ai_lists_path,
			BRANCH_BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfNumChrsInSquadronGreaterThan(chrdata *chr, s32 threshold, s32 squadron, s32 label)
{
	const char *kind = "if_num_chrs_in_squadron_greater_than";
	scenario_source_graph_state &s = S();
	const s32 node = s_branchNode(kind, s.level_ai_if_num_chrs_in_squadron_greater_than_node_count);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, checked = 0, count = 0;
	if (node < 0 || !s_forEachSquadronChr(kind, squadron, &checked, [&](chrdata *m) {
			if (m->prop && !chrIsDead(m) && m->actiontype != ACT_DEAD && !s_knockedOut(m->actiontype)) {
				count++;
			}
		})) {
		s_aiGraphConsume(5);
		return 1;
	}
	aigraph::tryCountChrRows(&rows);
	const s32 branch = threshold < count;
	aigraph::applyBranch(branch, label, 5);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_num_chrs_in_squadron_greater_than_logged,
			"SCENARIO.GRAPH: AI condition if_num_chrs_in_squadron_greater_than chr_rows=%d checked=%d threshold=%d "
			"squadron=%d count=%d label=%d branch=%d source=%s %s",
			rows, checked, threshold, squadron, count, label, branch, s.ai_lists_path, BRANCH_BACKEND);
	return 1;
}

// [SECTION] animation

s32 scenarioSourceAiGraphExecuteIfNaturalAnim(chrdata *chr, s32 anim, s32 label)
{
	const char *kind = "if_natural_anim";
	scenario_source_graph_state &s = S();
	const s32 node = s_branchNode(kind, s.level_ai_if_natural_anim_node_count);
	if (node == 0) {
		return 0;
	}
	const char *source = nullptr, *current_source = nullptr, *current = "none";
	u32 clip = 0, current_clip = 0;
	const char *id = node > 0 ? s_aiGraphResolveAnimationCatalogId(kind, anim, "natural", &source, &clip) : nullptr;
	s32 rows = 0, chrnum = -1;
	if (!id || !aigraph::requireOptionalChrPointer(kind, chr, &rows, &chrnum)) {
		s_aiGraphConsume(4);
		return 1;
	}
	const bool has = chr && chr->prop;
	if (has && !(current = s_aiGraphResolveAnimationCatalogId(kind, chr->naturalanim, "current_natural",
						 &current_source, &current_clip))) {
		s_aiGraphConsume(4);
		return 1;
	}
	const s32 branch = has && chr->naturalanim == anim;
	aigraph::applyBranch(branch, label, 4);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_natural_anim_logged,
			"SCENARIO.GRAPH: AI condition if_natural_anim chr_rows=%d source_chr=%d anim_id=%s anim_source=%s "
			"clip_bytes=%u current_anim_id=%s current_anim_source=%s current_clip_bytes=%u label=%d branch=%d "
			"source=%s %s",
			rows, chrnum, id, source ? source : "none", clip, current, has && current_source ? current_source : "none",
			current_clip, label, branch, s.ai_lists_path, BRANCH_BACKEND);
	return 1;
}

// [SECTION] heights and timers

s32 scenarioSourceAiGraphExecuteIfY(chrdata *basechr, s32 chrnum, s32 cutoff_y, s32 comparison, s32 label)
{
	const char *kind = "if_y";
	scenario_source_graph_state &s = S();
	const s32 node = s_branchNode(kind, s.level_ai_if_y_node_count);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, target = -1, vehicle_rows = 0, vehicle_type = -1;
	chrdata *chr = nullptr;
	s32 ok = node > 0;
	if (ok && chrnum == CHRREF_CHOPPERTARGET && g_Vars.hovercar) {
		ok = s_aiGraphRequireRuntimeVehicleObjectPointer(kind, &g_Vars.hovercar->base, OBJTYPE_HOVERCAR,
				OBJTYPE_CHOPPER, &vehicle_rows, &vehicle_type);
		chopperobj *chopper = ok && chopperFromHovercar ? chopperFromHovercar(&g_Vars.hovercar->base) : nullptr;
		prop *p = chopper && chopperGetTargetProp ? chopperGetTargetProp(chopper) : nullptr;
		if (p && (p->type == PROPTYPE_CHR || p->type == PROPTYPE_PLAYER)) {
			chr = p->chr;
		}
		ok = ok && s_aiGraphRequireOptionalLiveRuntimeCharacterPointer(kind, chr, &rows, &target);
	} else if (ok) {
		ok = s_aiGraphResolveOptionalRuntimeCharacterRefOrSelector(kind, basechr, chrnum, &rows, &chr, nullptr);
		target = chr ? chr->chrnum : -1;
	}
	if (!ok) {
		s_aiGraphConsume(7);
		return 1;
	}
	f32 y = 0;
	s32 branch = 0;
	if (chr && chr->prop) {
		y = chr->prop->pos.y;
		const f32 cutoff = (f32)(s16)cutoff_y;
		branch = (comparison == 0 && y < cutoff) || (comparison == 1 && y > cutoff);
	}
	aigraph::applyBranch(branch, label, 7);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_y_logged,
			"SCENARIO.GRAPH: AI condition if_y chr=%d chr_rows=%d target_chr=%d vehicle_rows=%d source_vehicle_type=%d "
			"y=%.3f cutoff=%d comparison=%d label=%d branch=%d source=%s objects=%s backend=%s",
			chrnum, rows, target, vehicle_rows, vehicle_type, (double)y, (s32)(s16)cutoff_y, comparison, label,
			branch, s.ai_lists_path, s.objects_path,
			vehicle_rows > 0 ? "graph.ai.condition.misc_branch+ai/ailists.json+objects.json"
							 : "graph.ai.condition.misc_branch+ai/ailists.json");
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfSoundTimer(chrdata *chr, s32 ticks_value, s32 comparison, s32 label)
{
	const char *kind = "if_sound_timer";
	scenario_source_graph_state &s = S();
	const s32 node = s_branchNode(kind, s.level_ai_if_sound_timer_node_count);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, chrnum = -1;
	if (node < 0 || !aigraph::requireOptionalChrPointer(kind, chr, &rows, &chrnum)) {
		s_aiGraphConsume(6);
		return 1;
	}
	const s32 timer = chr ? chr->soundtimer : -1;
	const s32 branch = chr && ((comparison == 0 && timer > ticks_value) || (comparison == 1 && timer < ticks_value));
	aigraph::applyBranch(branch, label, 6);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_sound_timer_logged,
			"SCENARIO.GRAPH: AI condition if_sound_timer chr_rows=%d source_chr=%d value=%d timer=%d comparison=%d "
			"label=%d branch=%d source=%s %s",
			rows, chrnum, ticks_value, timer, comparison, label, branch, s.ai_lists_path, BRANCH_BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfTargetYDifferenceLessThan(chrdata *chr, s32 threshold, s32 label)
{
	const char *kind = "if_target_y_difference_less_than";
	scenario_source_graph_state &s = S();
	const s32 node = s_branchNode(kind, s.level_ai_if_target_y_difference_less_than_node_count);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, chrnum = -1;
	if (node < 0 || !aigraph::requireOptionalChrPointer(kind, chr, &rows, &chrnum)) {
		s_aiGraphConsume(4);
		return 1;
	}
	f32 diff = 0;
	s32 branch = 0;
	prop *target = chr && chr->prop ? chrGetTargetProp(chr) : nullptr;
	if (target) {
		diff = std::fabs(target->pos.y - chr->prop->pos.y);
		branch = diff < threshold * 10.0f;
	}
	aigraph::applyBranch(branch, label, 4);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_target_y_difference_less_than_logged,
			"SCENARIO.GRAPH: AI condition if_target_y_difference_less_than chr_rows=%d source_chr=%d threshold=%d "
			"diff=%.3f label=%d branch=%d source=%s %s",
			rows, chrnum, threshold, (double)diff, label, branch, s.ai_lists_path, BRANCH_BACKEND);
	return 1;
}

// [SECTION] effects

s32 scenarioSourceAiGraphExecuteChrExplosions(chrdata *basechr, s32 chrnum)
{
	const char *kind = "chr_explosions";
	scenario_source_graph_state &s = S();
	const s32 node = s_effectNode(kind, s.level_ai_chr_explosions_node_count);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, checked = 0;
	chrdata *chr = nullptr;
	if (node < 0 || !s_aiGraphRequireRuntimeCharacterRefFromBase(kind, basechr, chrnum, &rows, &chr)) {
		s_aiGraphConsume(3);
		return 1;
	}
	if (aigraph::isPlayerProp(chr)) {
		const s32 num = playermgrGetPlayerNumByProp(chr->prop);
		player *pl = nullptr;
		if (!s_aiGraphRequireRuntimePlayerSlot(kind, num, &pl)) {
			s_aiGraphConsume(3);
			return 1;
		}
		asPlayer(num, [] {
			if (playerSurroundWithExplosions) {
				playerSurroundWithExplosions(0);
			}
		});
		checked = 1;
	}
	s_aiGraphConsume(3);
	QV_AI_NOTE_ONCE(&s.ai_action_chr_explosions_logged,
			"SCENARIO.GRAPH: AI action chr_explosions chr=%d chr_rows=%d target_chr=%d player_checked=%d source=%s %s",
			chrnum, rows, chr ? chr->chrnum : -1, checked, s.ai_lists_path, EFFECT_BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetTintedGlassEnabled(s32 enabled)
{
	scenario_source_graph_state &s = S();
	const s32 node = s_effectNode("set_tinted_glass_enabled", s.level_ai_set_tinted_glass_enabled_node_count);
	if (node == 0) {
		return 0;
	}
	if (node > 0 && &g_TintedGlassEnabled) {
		g_TintedGlassEnabled = enabled;
	}
	s_aiGraphConsume(3);
	if (node > 0) {
		QV_AI_NOTE_ONCE(&s.ai_action_set_tinted_glass_enabled_logged,
				"SCENARIO.GRAPH: AI action set_tinted_glass_enabled enabled=%d source=%s %s", enabled, s.ai_lists_path,
				EFFECT_BACKEND);
	}
	return 1;
}

s32 scenarioSourceAiGraphExecuteHovercopterFireRocket(s32 side)
{
	const char *kind = "hovercopter_fire_rocket";
	scenario_source_graph_state &s = S();
	const s32 node = s_effectNode(kind, s.level_ai_hovercopter_fire_rocket_node_count, 1);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, type = -1;
	chopperobj *hovercar = g_Vars.hovercar;
	if (node < 0
			|| (hovercar
					&& !s_aiGraphRequireRuntimeVehicleObjectPointer(kind, &hovercar->base, OBJTYPE_CHOPPER,
							OBJTYPE_CHOPPER, &rows, &type))) {
		s_aiGraphConsume(3);
		return 1;
	}
	// Nothing fires without a running chopper: a hovercar reported above fires nothing either.
	if (hovercar && type == OBJTYPE_CHOPPER && chopperFireRocket) {
		chopperFireRocket(hovercar, side);
	}
	s_aiGraphConsume(3);
	QV_AI_NOTE_ONCE(&s.ai_action_hovercopter_fire_rocket_logged,
			"SCENARIO.GRAPH: AI action hovercopter_fire_rocket vehicle_rows=%d source_vehicle_type=%d side=%d "
			"source=%s objects=%s %s+objects.json",
			rows, type, side, s.ai_lists_path, s.objects_path, EFFECT_BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteChrAdjustMotionBlur(chrdata *basechr, s32 chrnum, s32 amount, s32 mode)
{
	const char *kind = "chr_adjust_motion_blur";
	scenario_source_graph_state &s = S();
	const s32 node = s_effectNode(kind, s.level_ai_chr_adjust_motion_blur_node_count);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	if (node < 0 || !s_aiGraphRequireRuntimeCharacterRefFromBase(kind, basechr, chrnum, &rows, &chr)) {
		s_aiGraphConsume(5);
		return 1;
	}
	if (chr) {
		// Held at the ends of 16 bits, as the legacy path holds it: a long run never turns the blur round.
		const s32 blur = chr->blurdrugamount + (mode ? amount : -amount);
		chr->blurdrugamount = (s16)(blur > 32767 ? 32767 : blur < -32768 ? -32768 : blur);
	}
	s_aiGraphConsume(5);
	QV_AI_NOTE_ONCE(&s.ai_action_chr_adjust_motion_blur_logged,
			"SCENARIO.GRAPH: AI action chr_adjust_motion_blur chr=%d chr_rows=%d target_chr=%d amount=%d mode=%d "
			"source=%s %s",
			chrnum, rows, chr ? chr->chrnum : -1, amount, mode, s.ai_lists_path, EFFECT_BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecutePunchOrKick(chrdata *chr, s32 reverse, s32 label)
{
	const char *kind = "punch_or_kick";
	scenario_source_graph_state &s = S();
	const s32 node = s_effectNode(kind, s.level_ai_punch_or_kick_node_count);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, chrnum = -1;
	if (node < 0 || !aigraph::requireOptionalChrPointer(kind, chr, &rows, &chrnum)) {
		s_aiGraphConsume(4);
		return 1;
	}
	const s32 branch = chr && chrTryPunch && chrTryPunch(chr, (u8)reverse);
	aigraph::applyBranch(branch, label, 4);
	QV_AI_NOTE_ONCE(&s.ai_action_punch_or_kick_logged,
			"SCENARIO.GRAPH: AI action punch_or_kick chr_rows=%d source_chr=%d reverse=%d label=%d branch=%d "
			"source=%s %s",
			rows, chrnum, reverse, label, branch, s.ai_lists_path, EFFECT_BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetTargetToEyespyIfInSight(chrdata *chr, s32 label)
{
	const char *kind = "set_target_to_eyespy_if_in_sight";
	scenario_source_graph_state &s = S();
	const s32 node = s_effectNode(kind, s.level_ai_set_target_to_eyespy_if_in_sight_node_count);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, chrnum = -1, checked = 0, spy_rows = 0, spy_chr = -1, branch = 0;
	if (node < 0 || !aigraph::requireOptionalChrPointer(kind, chr, &rows, &chrnum)) {
		s_aiGraphConsume(3);
		return 1;
	}
	// Only a player character has an eyespy to look for.
	if (aigraph::isPlayerProp(chr)) {
		player *pl = nullptr;
		if (!s_aiGraphRequireRuntimePlayerSlot(kind, chr->p1p2, &pl)) {
			s_aiGraphConsume(3);
			return 1;
		}
		checked = 1;
		eyespy *spy = pl ? pl->eyespy : nullptr;
		chrdata *spychr = spy && spy->prop ? spy->prop->chr : nullptr;
		if (spychr) {
			if (!aigraph::requireOptionalChrPointer(kind, spychr, &spy_rows, &spy_chr)) {
				s_aiGraphConsume(3);
				return 1;
			}
			const s16 prev = chr->target;
			chr->target = (s16)propGetIndexByChrId(chr, spychr->chrnum);
			branch = chrCheckCanSeeTarget(chr) != 0;
			if (!branch) {
				chr->target = prev;
			}
		}
	}
	aigraph::applyBranch(branch, label, 3);
	QV_AI_NOTE_ONCE(&s.ai_action_set_target_to_eyespy_if_in_sight_logged,
			"SCENARIO.GRAPH: AI action set_target_to_eyespy_if_in_sight chr_rows=%d source_chr=%d player_checked=%d "
			"target_chr_rows=%d source_target_chr=%d label=%d branch=%d source=%s %s",
			rows, chrnum, checked, spy_rows, spy_chr, label, branch, s.ai_lists_path, EFFECT_BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteMiniZozevoTryPounce(chrdata *chr, s32 arg0, s32 arg1, s32 arg2, s32 label)
{
	const char *kind = "mini_zozevo_try_pounce";
	scenario_source_graph_state &s = S();
	const s32 node = s_effectNode(kind, s.level_ai_mini_zozevo_try_pounce_node_count);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, chrnum = -1;
	if (node < 0 || !aigraph::requireOptionalChrPointer(kind, chr, &rows, &chrnum)) {
		s_aiGraphConsume(7);
		return 1;
	}
	// The leap reads the character's own pounce bits; the operands are logged only.
	const s32 branch = chr && chrTrySkJump && chrTrySkJump(chr);
	aigraph::applyBranch(branch, label, 7);
	QV_AI_NOTE_ONCE(&s.ai_action_mini_zozevo_try_pounce_logged,
			"SCENARIO.GRAPH: AI action mini_zozevo_try_pounce chr_rows=%d source_chr=%d pouncebits=%d arg0=%d arg1=%d "
			"arg2=%d label=%d branch=%d source=%s %s",
			rows, chrnum, chr ? (s32)chr->pouncebits : 255, arg0, arg1, arg2, label, branch, s.ai_lists_path,
			EFFECT_BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfObjectDistanceToPadLessThan(chrdata *chr, s32 tag_id, s32 distance, s32 pad_id,
		s32 label)
{
	const char *kind = "if_object_distance_to_pad_less_than";
	scenario_source_graph_state &s = S();
	const s32 node = s_effectNode(kind, s.level_ai_if_object_distance_to_pad_less_than_node_count, 1, 1);
	if (node == 0) {
		return 0;
	}
	const s32 pad = node > 0 ? chrResolvePadId(chr, pad_id) : -1;
	s32 pad_rows = 0, object_rows = 0;
	if (node < 0 || !s_aiGraphRequireRuntimePad(kind, pad, &pad_rows)
			|| !s_aiGraphRequireRuntimeObjectTag(kind, tag_id, &object_rows)) {
		s_aiGraphConsume(8);
		return 1;
	}
	const f32 within = distance * 10.0f;
	const defaultobj *obj = objFindByTagId(tag_id);
	s32 branch = 0;
	if (obj && obj->prop) {
		struct pad p;
		padUnpack(pad, PADFIELD_POS, &p);
		const coord &o = obj->prop->pos;
		const f32 dx = o.x - p.pos.x, dy = o.y - p.pos.y, dz = o.z - p.pos.z;
		branch = dy > -FLOOR_HEIGHT && dy < FLOOR_HEIGHT && dx > -within && dx < within && dz > -within && dz < within;
	}
	aigraph::applyBranch(branch, label, 8);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_object_distance_to_pad_less_than_logged,
			"SCENARIO.GRAPH: AI condition if_object_distance_to_pad_less_than tag=%d object_rows=%d pad=%d found=1 "
			"pad_rows=%d distance=%.3f label=%d branch=%d source=%s objects=%s pads=%s %s+objects.json+pads.json",
			tag_id, object_rows, pad, pad_rows, (double)within, label, branch, s.ai_lists_path, s.objects_path,
			s.pads_path, EFFECT_BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteAvoid(chrdata *chr)
{
	const char *kind = "avoid";
	scenario_source_graph_state &s = S();
	const s32 node = s_effectNode(kind, s.level_ai_avoid_node_count);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0, chrnum = -1, applied = 0;
	if (node > 0 && aigraph::requireOptionalChrPointer(kind, chr, &rows, &chrnum)) {
		if (chr && chrAvoid) {
			chrAvoid(chr);
			applied = 1;
		}
		QV_AI_NOTE_ONCE(&s.ai_action_avoid_logged,
				"SCENARIO.GRAPH: AI action avoid chr_rows=%d source_chr=%d applied=%d source=%s %s", rows, chrnum,
				applied, s.ai_lists_path, EFFECT_BACKEND);
	}
	s_aiGraphConsume(2);
	return 1;
}

s32 scenarioSourceAiGraphExecuteTitleInitMode(s32 mode)
{
	scenario_source_graph_state &s = S();
	const s32 node = s_effectNode("title_init_mode", s.level_ai_title_init_mode_node_count);
	if (node == 0) {
		return 0;
	}
	// The new mode may replace the running list: the advance comes first.
	s_aiGraphConsume(3);
	if (node > 0) {
		if (titleInitFromAiCmd) {
			titleInitFromAiCmd((u32)mode);
		}
		QV_AI_NOTE_ONCE(&s.ai_action_title_init_mode_logged,
				"SCENARIO.GRAPH: AI action title_init_mode mode=%d source=%s %s", mode, s.ai_lists_path,
				EFFECT_BACKEND);
	}
	return 1;
}

s32 scenarioSourceAiGraphExecuteTryExitTitle(s32 label)
{
	scenario_source_graph_state &s = S();
	const s32 node = s_effectNode("try_exit_title", s.level_ai_try_exit_title_node_count);
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		s_aiGraphConsume(3);
		return 1;
	}
	const s32 branch = titleIsChangingMode && titleIsChangingMode() != 0;
	if (branch && titleExit) {
		titleExit();
	}
	aigraph::applyBranch(branch, label, 3);
	QV_AI_NOTE_ONCE(&s.ai_action_try_exit_title_logged,
			"SCENARIO.GRAPH: AI action try_exit_title label=%d branch=%d source=%s %s", label, branch, s.ai_lists_path,
			EFFECT_BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteChrEmitSparks(chrdata *basechr, s32 chrnum)
{
	const char *kind = "chr_emit_sparks";
	scenario_source_graph_state &s = S();
	const s32 node = s_effectNode(kind, s.level_ai_chr_emit_sparks_node_count);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	if (node > 0 && s_aiGraphRequireRuntimeCharacterRefFromBase(kind, basechr, chrnum, &rows, &chr)) {
		if (chr && chrDrZudedoEmitSparks) {
			chrDrZudedoEmitSparks(chr);
		}
		QV_AI_NOTE_ONCE(&s.ai_action_chr_emit_sparks_logged,
				"SCENARIO.GRAPH: AI action chr_emit_sparks chr=%d chr_rows=%d target_chr=%d source=%s %s", chrnum, rows,
				chr ? chr->chrnum : -1, s.ai_lists_path, EFFECT_BACKEND);
	}
	s_aiGraphConsume(3);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetDrZudedoImages(chrdata *basechr, s32 chrnum, s32 right_image, s32 left_image)
{
	const char *kind = "set_dr_zudedo_images";
	scenario_source_graph_state &s = S();
	const s32 node = s_effectNode(kind, s.level_ai_set_dr_zudedo_images_node_count);
	if (node == 0) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	if (node > 0 && s_aiGraphRequireRuntimeCharacterRefFromBase(kind, basechr, chrnum, &rows, &chr)) {
		if (chr) {
			// The left image draws first.
			chr->drzudedoimage_left = s_zudedoImage(left_image, chr->drzudedoimage_left);
			chr->drzudedoimage_right = s_zudedoImage(right_image, chr->drzudedoimage_right);
		}
		QV_AI_NOTE_ONCE(&s.ai_action_set_dr_zudedo_images_logged,
				"SCENARIO.GRAPH: AI action set_dr_zudedo_images chr=%d chr_rows=%d target_chr=%d right=%d left=%d "
				"source=%s %s",
				chrnum, rows, chr ? chr->chrnum : -1, right_image, left_image, s.ai_lists_path, EFFECT_BACKEND);
	}
	s_aiGraphConsume(5);
	return 1;
}

} // extern "C"
