/*
 * The AI commands that follow and end the mission: ending the stage, the
 * objectives, the kill and knock-out counts, the flags of the player's save
 * file, the training device's holograph bit, and the three puzzle set-ups.
 *
 * A puzzle re-points stage tags: copying one tag's command offset and object
 * into another moves every script and objective that uses the second tag to
 * the first one's object. Every tag a puzzle names is checked before any is
 * re-pointed; one missing tag refuses the whole command, so a stage is never
 * left half shuffled. The random draws keep their order (peers and replays
 * stay in step), the terminals' two draws also when the shuffle is skipped.
 *
 * Save-file flags outside the game file's 80 are refused; the save layer
 * writes the flags with the file.
 *
 * Index:
 *   [SECTION] helpers
 *   [SECTION] stage end, objectives and counts
 *   [SECTION] save-file flags and training
 *   [SECTION] puzzles
 */
#include "chrai_local.h"
#include "game/chrai.h"
#include "game/gamefile.h"
#include "game/objectives.h"
#include "game/setup.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

extern "C" {
/* The stage end lives in the program's main loop, above the characters' library; a program without it ends
 * nothing. */
void func0000e990(void) __attribute__((weak));
/* The training device's record (a flags byte first); absent outside the training library's programs. */
struct trainingdata *dtGetData(void) __attribute__((weak));
/* The knock-out count of the match statistics; without them nobody is counted. */
u8 mpstatsGetTotalKnockoutCount(void) __attribute__((weak));
}

namespace {

// [SECTION] helpers

constexpr u32 GAMEFILE_FLAG_COUNT = 80;
constexpr u8 TRAINING_HOLOGRAPHEDPC = 0x10;

/* Object pad, pad to send the character to. */
constexpr u16 s_InvestigationPadMap[20][2] = {
	{582, 123}, {583, 125}, {584, 126}, {585, 124}, {586, 147}, {587, 145}, {588, 146}, {589, 147}, {590, 174},
	{591, 172}, {592, 171}, {593, 173}, {594, 161}, {595, 159}, {596, 160}, {597, 158}, {598, 187}, {599, 184},
	{600, 185}, {601, 186},
};

/* Re-points dst to src's target: scripts and objectives using dst now name src's object. */
void s_repoint(tag *dst, const tag *src)
{
	dst->cmdoffset = src->cmdoffset;
	dst->obj = src->obj;
}

/* The tags of the operand bytes [first, first + count) into out; false when one names no tag. */
bool s_tags(u32 first, u32 count, tag **out)
{
	for (u32 i = 0; i < count; i++) {
		out[i] = tagFindById(chraiByte(first + i));
		if (!out[i]) {
			return false;
		}
	}
	return true;
}

} // namespace

extern "C" {

// [SECTION] stage end, objectives and counts

s32 aiEndLevel(void)
{
	if (scenarioSourceAiGraphExecuteEndLevel(g_Vars.chrdata)) {
		return 0;
	}
	if (g_Vars.autocutplaying) {
		// An automatic cutscene sequence ends instead; the stage goes on.
		g_Vars.autocutfinished = 1;
	} else if (func0000e990) {
		func0000e990();
	}
	chraiNext(2);
	return 0;
}

s32 aiIfAllObjectivesComplete(void)
{
	const u8 label = chraiByte(2);
	if (scenarioSourceAiGraphExecuteIfAllObjectivesComplete(label)) {
		return 0;
	}
	chraiBranch(objectiveIsAllComplete() != 0, label, 3);
	return 0;
}

s32 aiIfKillCountGreaterThan(void)
{
	const u8 count = chraiByte(2), label = chraiByte(3);
	if (scenarioSourceAiGraphExecuteIfKillCountGreaterThan(count, label)) {
		return 0;
	}
	chraiBranch(g_Vars.killcount > count, label, 4);
	return 0;
}

s32 aiIfNumKnockedOutChrs(void)
{
	const u8 count = chraiByte(2), mode = chraiByte(3), label = chraiByte(4);
	if (scenarioSourceAiGraphExecuteIfNumKnockedOutChrs(count, mode, label)) {
		return 0;
	}
	const u8 k = mpstatsGetTotalKnockoutCount ? mpstatsGetTotalKnockoutCount() : 0;
	chraiBranch((mode == 0 && k > count) || (mode == 1 && k < count), label, 5);
	return 0;
}

// [SECTION] save-file flags and training

s32 aiSetSavefileFlag(void)
{
	const u8 flag = chraiByte(2);
	if (flag >= GAMEFILE_FLAG_COUNT) {
		return chraiRefuseCommand("the game file has no such flag");
	}
	if (!scenarioSourceAiGraphExecuteSetSavefileFlag(flag)) {
		gamefileSetFlag(flag);
	}
	chraiNext(3);
	return 0;
}

s32 aiUnsetSavefileFlag(void)
{
	const u8 flag = chraiByte(2);
	if (flag >= GAMEFILE_FLAG_COUNT) {
		return chraiRefuseCommand("the game file has no such flag");
	}
	if (!scenarioSourceAiGraphExecuteUnsetSavefileFlag(flag)) {
		gamefileUnsetFlag(flag);
	}
	chraiNext(3);
	return 0;
}

static s32 s_ifSavefileFlag(bool set)
{
	const u8 flag = chraiByte(2), label = chraiByte(3);
	if (flag >= GAMEFILE_FLAG_COUNT) {
		return chraiRefuseCommand("the game file has no such flag");
	}
	if ((set ? scenarioSourceAiGraphExecuteIfSavefileFlagIsSet : scenarioSourceAiGraphExecuteIfSavefileFlagIsUnset)(
				flag, label)) {
		return 0;
	}
	chraiBranch((gamefileHasFlag(flag) != 0) == set, label, 4);
	return 0;
}

s32 aiIfSavefileFlagIsSet(void)
{
	return s_ifSavefileFlag(true);
}

s32 aiIfSavefileFlagIsUnset(void)
{
	return s_ifSavefileFlag(false);
}

s32 aiIfTrainingPcHolographed(void)
{
	const u8 label = chraiByte(2);
	if (scenarioSourceAiGraphExecuteIfTrainingPcHolographed(label)) {
		return 0;
	}
	const u8 *dt = dtGetData ? (const u8 *)dtGetData() : nullptr;
	chraiBranch(dt && (dt[0] & TRAINING_HOLOGRAPHEDPC), label, 3);
	return 0;
}

// [SECTION] puzzles

s32 aiShuffleInvestigationTerminals(void)
{
	const u8 goodtag = chraiByte(2), badtag = chraiByte(3), skip = chraiByte(8);
	// The gate checks every tag itself, the fourth terminal's too.
	if (scenarioSourceAiGraphExecuteShuffleInvestigationTerminals(
				goodtag, badtag, chraiByte(4), chraiByte(5), chraiByte(6), chraiByte(7), skip)) {
		return 0;
	}
	tag *tags[5] = {};
	if (!skip && !(s_tags(2, 2, tags) && s_tags(4, 3, tags + 2))) {
		return chraiRefuseCommand("a tag of the shuffle names no tag of the stage");
	}
	const u32 r1 = rngRandom() % 3;
	u32 r2 = rngRandom() % 3;
	if (!skip) {
		s_repoint(tags[0], tags[2 + r1]);
		if (r2 == r1) {
			r2 = r2 == 0 ? 1 : r2 - 1;
		}
		s_repoint(tags[1], tags[2 + r2]);
	}
	chraiNext(9);
	return 0;
}

s32 aiSetPadPresetToInvestigationTerminal(void)
{
	const u8 tagnum = chraiByte(2);
	if (scenarioSourceAiGraphExecuteSetPadPresetToInvestigationTerminal(g_Vars.chrdata, tagnum,
				&s_InvestigationPadMap[0][0], (s32)(sizeof(s_InvestigationPadMap) / sizeof(u16)))) {
		return 0;
	}
	const defaultobj *obj = objFindByTagId(tagnum);
	if (obj && g_Vars.chrdata) {
		s32 preset = -1;
		for (const auto &pair : s_InvestigationPadMap) {
			if (obj->pad == pair[0]) {
				preset = pair[1]; // the last match wins
			}
		}
		if (preset >= 0) {
			chrSetPadPreset(g_Vars.chrdata, preset);
		}
	}
	chraiNext(4);
	return 0;
}

s32 aiShuffleRuinsPillars(void)
{
	tag *chosen[3], *pillars[5], *chosenmines[3], *mines[5];
	if (!(s_tags(2, 3, chosen) && s_tags(5, 5, pillars) && s_tags(10, 3, chosenmines) && s_tags(13, 5, mines))) {
		return chraiRefuseCommand("a tag of the shuffle names no tag of the stage");
	}
	if (scenarioSourceAiGraphExecuteShuffleRuinsPillars(&g_Vars.ailist[g_Vars.aioffset])) {
		return 0;
	}
	const u32 i1 = rngRandom() % 5;
	u32 i2 = rngRandom() % 5;
	u32 i3 = rngRandom() % 5;
	while (i2 == i1) {
		i2 = rngRandom() % 5;
	}
	while (i3 == i2 || i3 == i1) {
		i3 = rngRandom() % 5;
	}
	const u32 picks[3] = {i1, i2, i3};
	for (u32 i = 0; i < 3; i++) {
		s_repoint(chosen[i], pillars[picks[i]]);
		s_repoint(chosenmines[i], mines[picks[i]]);
	}
	chraiNext(18);
	return 0;
}

s32 aiShufflePelagicSwitches(void)
{
	tag *sources[8], *dests[8];
	for (u32 i = 0; i < 8; i++) {
		sources[i] = tagFindById((s32)i);
		dests[i] = tagFindById((s32)(8 + i));
		if (!sources[i] || !dests[i]) {
			return chraiRefuseCommand("the switch shuffle needs tags 0 to 15");
		}
	}
	if (scenarioSourceAiGraphExecuteShufflePelagicSwitches()) {
		return 0;
	}
	bool used[8] = {};
	for (u32 d = 0; d < 8; d++) {
		u32 j = rngRandom() & 7;
		if (used[j]) {
			for (j = 0; used[j]; j++) {
			}
		}
		used[j] = true;
		s_repoint(dests[d], sources[j]);
	}
	chraiNext(2);
	return 0;
}

} // extern "C"
