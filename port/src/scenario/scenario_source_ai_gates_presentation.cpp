/*
 * AI graph gates of a cutscene's presentation: the screen fade and its
 * test, the HUD part of a character's head, the players' passive gun mode,
 * a character's firing in a cutscene and a portal's flags.
 *
 * Every action here leaves the AI list to its handler, which consumes the
 * command in both cases and runs its own effect only when the gate answers
 * 0: nonzero means the gate has done the work or refused it (a refused check
 * is reported and changes nothing). The fade test follows the handled
 * contract and takes its branch itself.
 *
 * The differences from the legacy paths: references are checked for
 * provenance, the HUD part, passive mode and firing switches take any
 * nonzero byte as on, and a portal number must lie inside the table built
 * from the stage's portal source.
 *
 * Index: [SECTION] helpers, the fade, characters and players, portals.
 */
#include "scenario_source_ai.h"

#include "game/bg.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"

/* The stage's fade, the player's guns and the head models are above this library; a program without them has
 * nothing to fade, switch or show. */
extern "C" {
void lvConfigureFade(u32 colour, s32 num_frames) __attribute__((weak));
s32 lvIsFadeActive(void) __attribute__((weak));
void bgunSetPassiveMode(s32 enable) __attribute__((weak));
void chrSetHudpieceVisible(struct chrdata *chr, s32 visible) __attribute__((weak));
}

namespace {

// [SECTION] helpers

constexpr const char *BACKEND = "backend=graph.ai.action.cutscene_presentation+ai/ailists.json";

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* The family's node check: 0 inactive (legacy), else go on (its failures are not fatal). */
bool s_presentationNode(const char *kind, s32 node_count)
{
	return s_aiGraphRequireCutscenePresentationNode(kind, node_count) != 0;
}

} // namespace

extern "C" {

// [SECTION] the fade

s32 scenarioSourceAiGraphExecuteFadeScreen(u32 color, s32 num_frames)
{
	const char *kind = "fade_screen";
	scenario_source_graph_state &s = S();
	if (!s_presentationNode(kind, s.level_ai_fade_screen_node_count)) {
		return 0;
	}
	if (lvConfigureFade) {
		lvConfigureFade(color, num_frames);
	}
	QV_AI_NOTE_ONCE(&s.ai_action_fade_screen_logged,
			"SCENARIO.GRAPH: AI action fade_screen color=0x%08x frames=%d source=%s %s", color, num_frames,
			s.ai_lists_path, BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteIfFadeComplete(s32 label)
{
	const char *kind = "if_fade_complete";
	scenario_source_graph_state &s = S();
	const s32 node = aigraph::inlineNode(kind, "missing scenario.ai.condition.%s node",
			s.level_ai_if_fade_complete_node_count, { { s.ai_lists_path, "missing ai/ailists.json source" } });
	if (node == 0) {
		return 0;
	}
	if (node < 0) {
		aigraph::applyBranch(0, label, 3);
		return 1;
	}
	const s32 branch = !lvIsFadeActive || !lvIsFadeActive() ? 1 : 0;
	aigraph::applyBranch(branch, label, 3);
	QV_AI_NOTE_ONCE(&s.ai_condition_if_fade_complete_logged,
			"SCENARIO.GRAPH: AI condition if_fade_complete label=%d branch=%d source=%s %s", label, branch,
			s.ai_lists_path, BACKEND);
	return 1;
}

// [SECTION] characters and players

s32 scenarioSourceAiGraphExecuteSetChrHudpieceVisible(chrdata *basechr, s32 chrnum, s32 visible)
{
	const char *kind = "set_chr_hudpiece_visible";
	scenario_source_graph_state &s = S();
	if (!s_presentationNode(kind, s.level_ai_set_chr_hudpiece_visible_node_count)) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	if (!s_aiGraphRequireRuntimeCharacterRefFromBase(kind, basechr, chrnum, &rows, &chr)) {
		return 1;
	}
	s32 applied = 0;
	if (chr && chr->prop && chr->model && chrSetHudpieceVisible) {
		chrSetHudpieceVisible(chr, visible != 0 ? 1 : 0);
		applied = 1;
	}
	QV_AI_NOTE_ONCE(&s.ai_action_set_chr_hudpiece_visible_logged,
			"SCENARIO.GRAPH: AI action set_chr_hudpiece_visible chr=%d chr_rows=%d target_chr=%d visible=%d "
			"applied=%d source=%s %s",
			chrnum, rows, chr ? chr->chrnum : -1, visible, applied, s.ai_lists_path, BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetPassiveMode(s32 enable)
{
	const char *kind = "set_passive_mode";
	scenario_source_graph_state &s = S();
	if (!s_presentationNode(kind, s.level_ai_set_passive_mode_node_count)) {
		return 0;
	}
	if (bgunSetPassiveMode) {
		bgunSetPassiveMode(enable != 0 ? 1 : 0);
	}
	QV_AI_NOTE_ONCE(&s.ai_action_set_passive_mode_logged,
			"SCENARIO.GRAPH: AI action set_passive_mode enable=%d source=%s %s", enable, s.ai_lists_path, BACKEND);
	return 1;
}

s32 scenarioSourceAiGraphExecuteChrSetFiringInCutscene(chrdata *basechr, s32 chrnum, s32 firing)
{
	const char *kind = "chr_set_firing_in_cutscene";
	scenario_source_graph_state &s = S();
	if (!s_presentationNode(kind, s.level_ai_chr_set_firing_in_cutscene_node_count)) {
		return 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	if (!s_aiGraphRequireRuntimeCharacterRefFromBase(kind, basechr, chrnum, &rows, &chr)) {
		return 1;
	}
	s32 applied = 0;
	if (chr && chr->weapons_held[0]) {
		if (firing) {
			// A cutscene's shots have a sound and no beam, so where they go does not matter.
			coord from = {}, to = {};
			chrSetFiring(chr, 0, 1);
			chrUpdateFireslot(chr, 0, 1, 0, &from, &to);
		} else {
			chrSetFiring(chr, 0, 0);
		}
		applied = 1;
	}
	QV_AI_NOTE_ONCE(&s.ai_action_chr_set_firing_in_cutscene_logged,
			"SCENARIO.GRAPH: AI action chr_set_firing_in_cutscene chr=%d chr_rows=%d target_chr=%d firing=%d "
			"applied=%d source=%s %s",
			chrnum, rows, chr ? chr->chrnum : -1, firing, applied, s.ai_lists_path, BACKEND);
	return 1;
}

// [SECTION] portals

s32 scenarioSourceAiGraphExecuteSetPortalFlag(s32 portalnum, s32 flags)
{
	const char *kind = "set_portal_flag";
	scenario_source_graph_state &s = S();
	if (!s_presentationNode(kind, s.level_ai_set_portal_flag_node_count)) {
		return 0;
	}
	s32 rows = 0, found = 0;
	s_aiGraphResolveRuntimePortal(kind, portalnum, &rows, &found);
	if (found) {
		// Bits are only ever set: a script opens a see-through portal for good.
		g_BgPortals[portalnum].flags |= (u8)flags;
	}
	QV_AI_NOTE_ONCE(&s.ai_action_set_portal_flag_logged,
			"SCENARIO.GRAPH: AI action set_portal_flag portal=%d found=%d portal_rows=%d flags=0x%02x source=%s "
			"portals=%s scene=scene.glb "
			"backend=graph.ai.action.cutscene_presentation+ai/ailists.json+portals.json+scene.glb",
			portalnum, found, rows, (u32)flags, s.ai_lists_path, s.portals_path);
	return 1;
}

} // extern "C"
