/*
 * AI graph gates of cutscenes and player control: the end of the level and
 * of a cutscene, the protagonist's warps to a pad, a tag and an orbit, the
 * camera animation, the cutscene tests, taking and giving back control,
 * the fades and the warp latch.
 *
 * Each follows the handled contract (scenario_source_ai.cpp): 0 lets the
 * handler run its legacy path; nonzero means the gate has consumed the
 * command or taken the branch itself, a refused check included. The camera
 * animation may answer 2 instead: the command has not moved on and the
 * handler ends the run so the command runs again next time, until the
 * player has a body. A player's work is done as that player, and the
 * previously current player is made current again on every path.
 *
 * The differences from the legacy paths: pads, tags, the animation and the
 * player references are checked before anything happens; the level ends
 * only while the debug switch allows it; the fade-out stops at a player
 * slot that holds no player instead of stepping over it.
 *
 * Index: [SECTION] helpers, the stage and the cutscene, warps, control and
 * fades.
 */
#include "scenario_source_ai.h"

#include <cstdio>

#include "game/chr.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"

/* The player's cutscenes, warps and fades, the guns' sight, the HUD, the countdown, the debug switches and the
 * stage's end live in libraries above this one; a program without them has nothing to call. */
extern "C" {
void playerStartCutscene(s16 animnum) __attribute__((weak));
void playerEndCutscene(void) __attribute__((weak));
s32 playerCurrentCutsceneInProgress(void) __attribute__((weak));
s32 playerAnyCutsceneInProgress(void) __attribute__((weak));
s32 playerAnyCutsceneSkipRequested(void) __attribute__((weak));
void playerReorientForCutsceneStop(s32 tweenduration60) __attribute__((weak));
void playerSetFadeColour(s32 r, s32 g, s32 b, f32 frac) __attribute__((weak));
void playerSetFadeFrac(f32 maxfadetime, f32 frac) __attribute__((weak));
void playerPrepareWarpType1(s16 pad) __attribute__((weak));
void playerPrepareWarpType2(warpparams *cmd, s32 hasdir, s32 arg2) __attribute__((weak));
void playerPrepareWarpType3(f32 posangle, f32 rotangle, f32 range, f32 height1, f32 height2, s32 padnum)
	__attribute__((weak));
void bgunSetSightVisible(u32 reason, s32 visible) __attribute__((weak));
void bgunSetGunAmmoVisible(u32 reason, s32 enable) __attribute__((weak));
void hudmsgsSetOff(u32 reason) __attribute__((weak));
void hudmsgsSetOn(u32 reason) __attribute__((weak));
void countdownTimerSetVisible(u32 reason, s32 visible) __attribute__((weak));
s32 debugAllowEndLevel(void) __attribute__((weak));
void func0000e990(void) __attribute__((weak));
extern s32 g_PlayersWithControl[4] __attribute__((weak));
extern u32 var8007073c __attribute__((weak));
extern u32 var8007074c __attribute__((weak));
extern s32 var80087260 __attribute__((weak));
}

namespace {

using aigraph::asPlayer;
using aigraph::playerTarget;

// [SECTION] helpers

constexpr u32 SIGHT_REASON_AI = 4;
constexpr u32 AMMO_REASON_AI = 2;
constexpr u32 HUDMSG_REASON_AI = 2;
constexpr u32 COUNTDOWN_REASON_AI = 16;
constexpr s32 REVOKE_KEEP_HUDMSGS = 0x02;
constexpr s32 REVOKE_KEEP_COUNTDOWN = 0x04;
constexpr u32 FADE_STATE_BLOCKED = 2; // var8007074c: the intro's skip is fading, no other fade may start
constexpr u32 WARPLATCH_ARMED = 1;
constexpr u32 WARPLATCH_DONE = 2;
constexpr s32 STAGE_TRAININGBASE = 38;
/* Angles are 1/65536 of a turn against this constant (not quite 2 pi), as the legacy warp has them. */
constexpr f32 WARP_TURN = 6.282185f;

constexpr const char *NODE_ACTION = "missing scenario.ai.action.%s node";
constexpr const char *NODE_CONDITION = "missing scenario.ai.condition.%s node";
constexpr const char *R_PADS = "missing pads.json source";
constexpr const char *R_OBJECTS = "missing objects.json source";

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* The family's node check: 0 inactive (legacy), else go on (its failures are not fatal). */
s32 s_cutsceneNode(const char *kind, s32 nodes, const char *format)
{
	char missing[128];
	snprintf(missing, sizeof missing, format, kind);
	return s_aiPlayerCutsceneGraphReady(kind, nodes, missing) ? 1 : 0;
}

bool s_fadeBlocked()
{
	return &var8007074c && var8007074c == FADE_STATE_BLOCKED;
}

bool s_canFade()
{
	return playerSetFadeColour && playerSetFadeFrac && !s_fadeBlocked();
}

/* The pads source and the pad: false after a reported refusal. */
bool s_padChecked(const char *kind, s32 pad_id, s32 *pad_rows)
{
	*pad_rows = 0;
	if (!s_aiGraphSourcePresent(S().pads_path)) {
		s_aiGraphRuntimeFailure(kind, R_PADS);
		return false;
	}
	return s_aiGraphRequireRuntimePad(kind, pad_id, pad_rows) != 0;
}

} // namespace

extern "C" {

// [SECTION] the stage and the cutscene

s32 scenarioSourceAiGraphExecuteEndLevel(chrdata *chr)
{
	(void)chr;
	const char *kind = "end_level";
	scenario_source_graph_state &s = S();
	if (!s_cutsceneNode(kind, s.level_ai_end_level_node_count, NODE_ACTION)) {
		return 0;
	}
	const s32 autocut = g_Vars.autocutplaying ? 1 : 0;
	if (!debugAllowEndLevel || debugAllowEndLevel()) {
		if (autocut) {
			// An automatic cutscene sequence ends instead; the stage goes on.
			g_Vars.autocutfinished = 1;
		} else if (func0000e990) {
			func0000e990();
		}
	}
	s_aiGraphConsume(2);
	QV_AI_NOTE_ONCE(&s.ai_action_end_level_logged,
			"SCENARIO.GRAPH: AI action end_level autocut=%d source=%s "
			"backend=graph.ai.action.player_cutscene+ai/ailists.json",
			autocut, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteEndCutscene(void)
{
	const char *kind = "end_cutscene";
	scenario_source_graph_state &s = S();
	if (!s_cutsceneNode(kind, s.level_ai_end_cutscene_node_count, NODE_ACTION)) {
		return 0;
	}
	if (playerEndCutscene) {
		playerEndCutscene();
	}
	s_aiGraphConsume(2);
	QV_AI_NOTE_ONCE(&s.ai_action_end_cutscene_logged,
			"SCENARIO.GRAPH: AI action end_cutscene source=%s backend=graph.ai.action.player_cutscene+ai/ailists.json",
			s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetCameraAnimation(s32 anim_id)
{
	const char *kind = "set_camera_animation";
	scenario_source_graph_state &s = S();
	if (!s_cutsceneNode(kind, s.level_ai_set_camera_animation_node_count, NODE_ACTION)) {
		return 0;
	}
	player *p = g_Vars.currentplayer;
	if (!s_aiGraphRequireRuntimePlayerPointer(kind, p, "current") || !p) {
		s_aiGraphConsume(4);
		return 1;
	}
	const char *source = nullptr;
	u32 clip = 0;
	const char *anim = s_aiGraphResolveAnimationCatalogId(kind, anim_id, "camera", &source, &clip);
	if (!anim) {
		s_aiGraphConsume(4);
		return 1;
	}
	s32 rows = 0, chrnum = -1;
	chrdata *chr = g_Vars.chrdata;
	if (!s_aiGraphRequireRuntimeCharacterStatePointer(kind, chr, &rows, &chrnum) || !chr) {
		s_aiGraphConsume(4);
		return 1;
	}
	// Without the player layer there is no cutscene, and no body to wait for.
	s32 yielded = 0;
	if (playerStartCutscene) {
		playerStartCutscene((s16)anim_id);
		yielded = g_Vars.currentplayer && !g_Vars.currentplayer->haschrbody ? 1 : 0;
	}
	if (yielded) {
		// The command stays where it is; the handler ends the run and it runs again when the list next runs.
		chr->sleep = -1;
	} else {
		s_aiGraphConsume(4);
	}
	QV_AI_NOTE_ONCE(&s.ai_action_set_camera_animation_logged,
			"SCENARIO.GRAPH: AI action set_camera_animation anim_id=%s anim_source=%s clip_bytes=%u player_checked=1 "
			"chr_rows=%d source_chr=%d yielded=%d source=%s backend=graph.ai.action.player_cutscene+ai/ailists.json",
			anim, source ? source : "none", clip, rows, chrnum, yielded, s.ai_lists_path);
	return yielded ? 2 : 1;
}

s32 scenarioSourceAiGraphExecuteIfInCutscene(s32 label)
{
	const char *kind = "if_in_cutscene";
	scenario_source_graph_state &s = S();
	if (!s_cutsceneNode(kind, s.level_ai_if_in_cutscene_node_count, NODE_CONDITION)) {
		return 0;
	}
	const s32 branch = playerCurrentCutsceneInProgress && playerCurrentCutsceneInProgress() ? 1 : 0;
	aigraph::applyBranch(branch, label, 3);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_in_cutscene_logged,
			"SCENARIO.GRAPH: AI condition if_in_cutscene label=%d branch=%d source=%s "
			"backend=graph.ai.action.player_cutscene+ai/ailists.json",
			label, branch, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfCutsceneButtonPressed(s32 label)
{
	const char *kind = "if_cutscene_button_pressed";
	scenario_source_graph_state &s = S();
	if (!s_cutsceneNode(kind, s.level_ai_if_cutscene_button_pressed_node_count, NODE_CONDITION)) {
		return 0;
	}
	const bool skipped = playerAnyCutsceneInProgress && playerAnyCutsceneSkipRequested
			&& playerAnyCutsceneInProgress() && playerAnyCutsceneSkipRequested();
	// The training base's menu stands in for the button while its counter runs.
	const bool trainingMenu = g_Vars.stagenum == STAGE_TRAININGBASE && &var80087260 && var80087260 > 0;
	const s32 branch = skipped || trainingMenu ? 1 : 0;
	aigraph::applyBranch(branch, label, 3);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_cutscene_button_pressed_logged,
			"SCENARIO.GRAPH: AI condition if_cutscene_button_pressed label=%d branch=%d source=%s "
			"backend=graph.ai.action.player_cutscene+ai/ailists.json",
			label, branch, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteReorientForCutsceneStop(s32 mode)
{
	const char *kind = "reorient_for_cutscene_stop";
	scenario_source_graph_state &s = S();
	if (!s_cutsceneNode(kind, s.level_ai_reorient_for_cutscene_stop_node_count, NODE_ACTION)) {
		return 0;
	}
	if (playerReorientForCutsceneStop) {
		playerReorientForCutsceneStop(mode);
	}
	s_aiGraphConsume(3);
	QV_AI_NOTE_ONCE(&s.ai_action_reorient_for_cutscene_stop_logged,
			"SCENARIO.GRAPH: AI action reorient_for_cutscene_stop mode=%d source=%s "
			"backend=graph.ai.action.player_cutscene+ai/ailists.json",
			mode, s.ai_lists_path);
	return 1;
}

// [SECTION] warps

s32 scenarioSourceAiGraphExecuteWarpMirToPad(s32 pad_id)
{
	const char *kind = "warp_mir_to_pad";
	scenario_source_graph_state &s = S();
	if (!s_cutsceneNode(kind, s.level_ai_warp_mir_to_pad_node_count, NODE_ACTION)) {
		return 0;
	}
	s32 rows = 0;
	if (!s_padChecked(kind, pad_id, &rows)) {
		s_aiGraphConsume(4);
		return 1;
	}
	if (playerPrepareWarpType1) {
		playerPrepareWarpType1((s16)pad_id);
	}
	s_aiGraphConsume(4);
	QV_AI_NOTE_ONCE(&s.ai_action_warp_mir_to_pad_logged,
			"SCENARIO.GRAPH: AI action warp_mir_to_pad pad=%d found=1 pad_rows=%d source=%s pads=%s "
			"backend=graph.ai.action.player_cutscene+ai/ailists.json+pads.json",
			pad_id, rows, s.ai_lists_path, s.pads_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteWarpMirToTag(s32 tag_id, s32 arg0, s32 arg1)
{
	const char *kind = "warp_mir_to_tag";
	scenario_source_graph_state &s = S();
	if (!s_cutsceneNode(kind, s.level_ai_warp_mir_to_tag_node_count, NODE_ACTION)) {
		return 0;
	}
	s32 tags = 0;
	if (!s_aiGraphSourcePresent(s.objects_path)) {
		s_aiGraphRuntimeFailure(kind, R_OBJECTS);
		s_aiGraphConsume(7);
		return 1;
	}
	if (!s_aiGraphRequireRuntimeSetupTag(kind, tag_id, &tags)) {
		s_aiGraphConsume(7);
		return 1;
	}
	tag *t = tagFindById(tag_id);
	const s32 index = t ? setupGetCmdIndexByTag(t) : -1;
	u32 *cmd = index >= 0 ? setupGetCmdByIndex(index + t->cmdoffset) : nullptr;
	s32 applied = 0;
	// A command too short to hold a position warps nowhere, as on the legacy path.
	if (cmd && setupGetCmdLength(cmd) * 4 >= (s32)sizeof(warpparams) && playerPrepareWarpType2) {
		playerPrepareWarpType2((warpparams *)cmd, arg0, arg1);
		applied = 1;
	}
	s_aiGraphConsume(7);
	QV_AI_NOTE_ONCE(&s.ai_action_warp_mir_to_tag_logged,
			"SCENARIO.GRAPH: AI action warp_mir_to_tag tag=%d setup_tags=%d arg0=%d arg1=%d applied=%d source=%s "
			"objects=%s backend=graph.ai.action.player_cutscene+ai/ailists.json+objects.json",
			tag_id, tags, arg0, arg1, applied, s.ai_lists_path, s.objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecutePrepareWarpOrbit(s32 range, s32 height1, s32 rotangle, s32 padnum, s32 height2,
		s32 posangle)
{
	const char *kind = "prepare_warp_orbit";
	scenario_source_graph_state &s = S();
	if (!s_cutsceneNode(kind, s.level_ai_prepare_warp_orbit_node_count, NODE_ACTION)) {
		return 0;
	}
	s32 rows = 0;
	if (!s_padChecked(kind, padnum, &rows)) {
		s_aiGraphConsume(14);
		return 1;
	}
	if (playerPrepareWarpType3) {
		playerPrepareWarpType3(posangle * WARP_TURN / 65536.0f, rotangle * WARP_TURN / 65536.0f, (f32)range,
				(f32)height1, (f32)height2, padnum);
	}
	s_aiGraphConsume(14);
	QV_AI_NOTE_ONCE(&s.ai_action_prepare_warp_orbit_logged,
			"SCENARIO.GRAPH: AI action prepare_warp_orbit pad=%d found=1 pad_rows=%d range=%d source=%s pads=%s "
			"backend=graph.ai.action.player_cutscene+ai/ailists.json+pads.json",
			padnum, rows, range, s.ai_lists_path, s.pads_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteBeginWarpLatch(void)
{
	const char *kind = "begin_warp_latch";
	scenario_source_graph_state &s = S();
	if (!s_cutsceneNode(kind, s.level_ai_begin_warp_latch_node_count, NODE_ACTION)) {
		return 0;
	}
	if (&var8007073c) {
		var8007073c = WARPLATCH_ARMED;
	}
	s_aiGraphConsume(2);
	QV_AI_NOTE_ONCE(&s.ai_action_begin_warp_latch_logged,
			"SCENARIO.GRAPH: AI action begin_warp_latch source=%s backend=graph.ai.action.player_cutscene+ai/ailists.json",
			s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfWarpLatchComplete(s32 label)
{
	const char *kind = "if_warp_latch_complete";
	scenario_source_graph_state &s = S();
	if (!s_cutsceneNode(kind, s.level_ai_if_warp_latch_complete_node_count, NODE_CONDITION)) {
		return 0;
	}
	const s32 branch = &var8007073c && var8007073c == WARPLATCH_DONE ? 1 : 0;
	aigraph::applyBranch(branch, label, 3);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_warp_latch_complete_logged,
			"SCENARIO.GRAPH: AI condition if_warp_latch_complete label=%d branch=%d source=%s "
			"backend=graph.ai.action.player_cutscene+ai/ailists.json",
			label, branch, s.ai_lists_path);
	return 1;
}

// [SECTION] control and fades

s32 scenarioSourceAiGraphExecuteRevokeControl(chrdata *basechr, s32 chrnum, s32 flags)
{
	const char *kind = "revoke_control";
	scenario_source_graph_state &s = S();
	if (!s_cutsceneNode(kind, s.level_ai_revoke_control_node_count, NODE_ACTION)) {
		return 0;
	}
	s32 rows = 0, target = -1, num = -1, checked = 0;
	if (!playerTarget(kind, basechr, chrnum, &rows, &target, &num, &checked)) {
		s_aiGraphConsume(4);
		return 1;
	}
	s32 applied = 0;
	if (num >= 0) {
		asPlayer(num, [&] {
			if (bgunSetSightVisible) {
				bgunSetSightVisible(SIGHT_REASON_AI, 0);
			}
			if (bgunSetGunAmmoVisible) {
				bgunSetGunAmmoVisible(AMMO_REASON_AI, 0);
			}
			if (!(flags & REVOKE_KEEP_HUDMSGS) && hudmsgsSetOff) {
				hudmsgsSetOff(HUDMSG_REASON_AI);
			}
			if (!(flags & REVOKE_KEEP_COUNTDOWN) && countdownTimerSetVisible) {
				countdownTimerSetVisible(COUNTDOWN_REASON_AI, 0);
			}
			if (g_PlayersWithControl && num < 4) {
				g_PlayersWithControl[num] = 0;
			}
		});
		applied = 1;
	}
	s_aiGraphConsume(4);
	QV_AI_NOTE_ONCE(&s.ai_action_revoke_control_logged,
			"SCENARIO.GRAPH: AI action revoke_control chr=%d chr_rows=%d target_chr=%d player_checked=%d flags=0x%02x "
			"applied=%d source=%s backend=graph.ai.action.player_cutscene+ai/ailists.json",
			chrnum, rows, target, checked, flags, applied, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteGrantControl(chrdata *basechr, s32 chrnum)
{
	const char *kind = "grant_control";
	scenario_source_graph_state &s = S();
	if (!s_cutsceneNode(kind, s.level_ai_grant_control_node_count, NODE_ACTION)) {
		return 0;
	}
	s32 rows = 0, target = -1, num = -1, checked = 0;
	if (!playerTarget(kind, basechr, chrnum, &rows, &target, &num, &checked)) {
		s_aiGraphConsume(3);
		return 1;
	}
	s32 applied = 0;
	if (num >= 0) {
		asPlayer(num, [&] {
			if (bgunSetSightVisible) {
				bgunSetSightVisible(SIGHT_REASON_AI, 1);
			}
			if (bgunSetGunAmmoVisible) {
				bgunSetGunAmmoVisible(AMMO_REASON_AI, 1);
			}
			if (hudmsgsSetOn) {
				hudmsgsSetOn(HUDMSG_REASON_AI);
			}
			if (countdownTimerSetVisible) {
				countdownTimerSetVisible(COUNTDOWN_REASON_AI, 1);
			}
			if (g_PlayersWithControl && num < 4) {
				g_PlayersWithControl[num] = 1;
			}
		});
		applied = 1;
	}
	s_aiGraphConsume(3);
	QV_AI_NOTE_ONCE(&s.ai_action_grant_control_logged,
			"SCENARIO.GRAPH: AI action grant_control chr=%d chr_rows=%d target_chr=%d player_checked=%d applied=%d "
			"source=%s backend=graph.ai.action.player_cutscene+ai/ailists.json",
			chrnum, rows, target, checked, applied, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecutePlayerFadeIn(chrdata *basechr, s32 chrnum)
{
	const char *kind = "player_fade_in";
	scenario_source_graph_state &s = S();
	if (!s_cutsceneNode(kind, s.level_ai_player_fade_in_node_count, NODE_ACTION)) {
		return 0;
	}
	s32 rows = 0, target = -1, num = -1, checked = 0;
	if (!playerTarget(kind, basechr, chrnum, &rows, &target, &num, &checked)) {
		s_aiGraphConsume(3);
		return 1;
	}
	s32 applied = 0;
	if (num >= 0 && s_canFade()) {
		asPlayer(num, [] {
			playerSetFadeColour(0, 0, 0, 0.0f);
			playerSetFadeFrac(60.0f, 1.0f);
		});
		applied = 1;
	}
	s_aiGraphConsume(3);
	QV_AI_NOTE_ONCE(&s.ai_action_player_fade_in_logged,
			"SCENARIO.GRAPH: AI action player_fade_in chr=%d chr_rows=%d target_chr=%d player_checked=%d applied=%d "
			"source=%s backend=graph.ai.action.player_cutscene+ai/ailists.json",
			chrnum, rows, target, checked, applied, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecutePlayersFadeOut(void)
{
	const char *kind = "players_fade_out";
	scenario_source_graph_state &s = S();
	if (!s_cutsceneNode(kind, s.level_ai_players_fade_out_node_count, NODE_ACTION)) {
		return 0;
	}
	s32 occupied = 0;
	for (player *p : g_Vars.players) {
		occupied += p ? 1 : 0;
	}
	const bool fade = s_canFade();
	const s32 prev = g_Vars.currentplayernum;
	s32 checked = 0, applied = 0;
	for (s32 i = 0; i < occupied; i++) {
		player *p = nullptr;
		s_aiGraphRequireRuntimePlayerSlot(kind, i, &p);
		if (!p) {
			// A gap in the table was reported; the walk stops with the previous player current.
			setCurrentPlayerNum(prev);
			s_aiGraphConsume(3);
			return 1;
		}
		checked++;
		setCurrentPlayerNum(i);
		if (fade) {
			playerSetFadeColour(0, 0, 0, 1.0f);
			playerSetFadeFrac(60.0f, 0.0f);
			applied++;
		}
	}
	setCurrentPlayerNum(prev);
	s_aiGraphConsume(3);
	QV_AI_NOTE_ONCE(&s.ai_action_players_fade_out_logged,
			"SCENARIO.GRAPH: AI action players_fade_out checked_players=%d applied=%d source=%s "
			"backend=graph.ai.action.player_cutscene+ai/ailists.json",
			checked, applied, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfColourFadeComplete(chrdata *basechr, s32 chrnum, s32 label)
{
	const char *kind = "if_colour_fade_complete";
	scenario_source_graph_state &s = S();
	if (!s_cutsceneNode(kind, s.level_ai_if_colour_fade_complete_node_count, NODE_CONDITION)) {
		return 0;
	}
	s32 rows = 0, target = -1, num = -1, checked = 0;
	if (!playerTarget(kind, basechr, chrnum, &rows, &target, &num, &checked)) {
		aigraph::applyBranch(0, label, 4);
		return 1;
	}
	s32 branch = 0;
	if (num >= 0) {
		// Exactly 0.0 is a fade on its last frame, not one that has ended.
		branch = asPlayer(num, [] { return g_Vars.currentplayer->colourfadetimemax60 < 0.0f ? 1 : 0; });
	}
	aigraph::applyBranch(branch, label, 4);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_colour_fade_complete_logged,
			"SCENARIO.GRAPH: AI condition if_colour_fade_complete chr=%d chr_rows=%d target_chr=%d player_checked=%d "
			"label=%d branch=%d source=%s backend=graph.ai.action.player_cutscene+ai/ailists.json",
			chrnum, rows, target, checked, label, branch, s.ai_lists_path);
	return 1;
}

} // extern "C"
