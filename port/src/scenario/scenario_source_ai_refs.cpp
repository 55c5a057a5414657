/*
 * AI graph runtime references: proving that what an AI command names stems
 * from the scenario package.
 *
 * A character is source-backed by one of three rules, tested in order:
 *   1. its prop is a player's;
 *   2. it is source-spawned: its prop links back to it and a gate spawned
 *      it from scenario data (the table of 512 in the graph state), or it is
 *      one of the first 40 characters of a running multiplayer match whose
 *      graph is an "mp" one;
 *   3. it is a character prop whose number is a source setup character: in
 *      the compiled setup table's numbers or a character row of the stage's
 *      command stream.
 * Character ids are resolved with chrFindById relative to the running
 * character, so selectors (the target, presets, players) resolve as for the
 * legacy commands; a selector that resolves to a character prop needs no
 * source row. The gates' own look-ups remember where the number index held
 * a number and prove the position on each use (aigraph::findChr). An id that resolves to nothing is still accepted when it is a
 * selector or a source setup character (the character left the stage).
 *
 * Objects are source-derived exactly when their record starts a command of
 * the stage's setup stream. The walks over that stream and over the tag
 * list are cached per stage: neither changes while a stage runs, and the
 * gates ask for them on every command. The cache is keyed by the stream and
 * the list head and forgotten when the stage pool is emptied.
 *
 * Index: [SECTION] stage cache, provenance, character checks, character
 * references, vehicles, tags, lifts and paths, players and health, audio ids.
 */
#include "scenario_source_ai_internal.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <bitset>
#include <vector>

#include "game/mplayer.h"
#include "game/objectives.h"
#include "game/pad.h"
#include "game/player.h"
#include "assetcatalog_svc.h"
#include "lib/vars.h"
#include "scenario_source_ai_svc.h"
#include "scenario_source_internal.h"

namespace {

// Passed as the cut to every formatted failure report below; a longer reason is shortened to fit.
constexpr size_t CUT = 128;
// Bounds each walk of the command stream, so a stream without an end command still stops after
// 16,384 commands. The cached counts and the uncached walks share this limit and therefore agree
// on long streams.
constexpr s32 WALK_MAX_CMDS = 16384;
constexpr s32 TAGS_MAX = 16384;

using aigraph::S;

// [SECTION] stage cache

u32 s_cmdType(const u32 *cmd)
{
	// The command type sits in the top byte of the first word: 0x09000100 gives 9.
	return cmd[0] >> 24;
}

/* Calls visit (cmd) for every command of the stream before its end command, at most WALK_MAX_CMDS; visit
 * returns true to stop. */
template <typename Visit>
void s_walkStream(Visit visit)
{
	const u32 *cmd = g_StageSetup.props;
	// A null stream visits nothing. The end command is tested before the visit, so it is never
	// counted as a row and never becomes a row start.
	for (s32 i = 0; cmd && i < WALK_MAX_CMDS && s_cmdType(cmd) != OBJTYPE_END; i++) {
		if (visit(cmd)) {
			return;
		}
		// The length is in 32-bit words, since cmd is a u32 pointer. It is read from the current
		// command, so a visitor must leave that command's header intact.
		cmd += setupGetCmdLength(cmd);
	}
}

// Meaningful only for an OBJTYPE_CHR command. Callers test the type first, because the cast would
// read unrelated words of any other command as a number.
s32 s_rowChrnum(const u32 *cmd)
{
	return ((const packedchr *)cmd)->chrnum;
}

/* The stream's words a row bit set covers at most (4 MiB of stream, 128 KiB of bits); a longer stream keeps the
 * search of the sorted starts. */
constexpr size_t ROW_BITS_WORDS_MAX = (size_t)1 << 20;

/* The row starts as bits of the stream's words, from its first command to the end of its last. */
void s_buildRowBits(aigraph::StageCache &c)
{
	// Cleared up front so that each early return below leaves a consistent state: no bits, and
	// rowBitsBuilt telling the look-up whether they may be used.
	c.rowBits.clear();
	c.rowWords = 0;
	c.rowBitsBuilt = false;
	if (!c.props) {
		c.rowBitsBuilt = true; // no stream: no object is a row
		return;
	}
	// Starts at the stream itself, so a stream holding only its end command gives zero words and
	// an empty bit set.
	const u32 *end = c.props;
	s_walkStream([&](const u32 *cmd) {
		end = cmd + setupGetCmdLength(cmd);
		return false;
	});
	const size_t words = end > c.props ? (size_t)(end - c.props) : 0;
	// All starts are checked before any bit is written, because the index used below is the
	// start's distance from c.props and must lie inside the bit array.
	for (const void *row : c.rowStarts) {
		if ((const u32 *)row < c.props || (const u32 *)row >= c.props + words) {
			return; // a command length that runs backwards: the search serves
		}
	}
	if (words > ROW_BITS_WORDS_MAX) {
		return;
	}
	// Rounds up to whole 64-bit groups: a stream of 130 words needs (130 + 63) / 64 = 3 of them.
	c.rowBits.assign((words + 63) / 64, 0);
	for (const void *row : c.rowStarts) {
		const size_t w = (size_t)((const u32 *)row - c.props);
		// The upper part of the word index picks the group and the low six bits pick the bit: word
		// 130 is group 2, bit 2.
		c.rowBits[w >> 6] |= (u64)1 << (w & 63);
	}
	c.rowWords = words;
	// Set last, once the bits and their word count describe the same stream.
	c.rowBitsBuilt = true;
}

} // namespace

namespace aigraph {

// The one cache behind all tag, row and character number questions in this file. Building it sets
// valid and resetting clears it; readers here go through stageCache() instead of touching the
// fields.
StageCache g_StageCache;

// Fills the whole cache from one pass over the stream plus one over the tag list. The row starts
// must be complete before the bit set is built, since the bits are derived from them.
void stageCacheBuild()
{
	StageCache &c = g_StageCache;
	c.valid = true;
	// The stream and the list head are recorded as the key these results belong to. s_buildRowBits
	// also measures its word offsets from this copy of the stream pointer.
	c.props = g_StageSetup.props;
	c.tags = g_TagsLinkedList;
	c.tagCount = s_walkRuntimeSetupTags();
	c.objectRows = 0;
	c.chrRows = 0;
	c.rowStarts.clear();
	c.chrnums.reset();
	// The merged set of source numbers depends on this stream's rows. -1 is no count of
	// references, so the set left from an earlier stream cannot pass as current.
	c.sourceRefCount = -1;
	s_walkStream([&](const u32 *cmd) {
		// Every command counts as an object row, characters and tags included. s_setupTag relies
		// on this when it looks a tag up among the rows.
		c.objectRows++;
		c.rowStarts.push_back(cmd);
		if (s_cmdType(cmd) == OBJTYPE_CHR) {
			c.chrRows++;
			const s32 num = s_rowChrnum(cmd);
			// A negative number would turn into a huge bit position. Such a row still counts in
			// chrRows but can't be found by number.
			if (num >= 0) {
				c.chrnums.set((size_t)num);
			}
		}
		return false;
	});
	// The search needs ascending addresses. The walk gives them in that order unless a command
	// length runs backwards, and the sort covers that case too.
	std::sort(c.rowStarts.begin(), c.rowStarts.end());
	s_buildRowBits(c);
}

// Merges the character numbers found in the stream with the first refs entries of the compiled
// setup table. The stage cache must be built already, because the stream's numbers are the
// starting point.
void sourceChrnumsBuild(s32 refs)
{
	StageCache &c = g_StageCache;
	const scenario_source_graph_state &s = S();
	c.sourceChrnums = c.chrnums;
	for (s32 i = 0; i < refs; i++) {
		// Table entries outside 0 to 32767 are skipped; they would not be valid bit positions.
		// Duplicates, within the table or with the stream, simply set the same bit again.
		if (s.source_setup_chr_refs[i] >= 0 && s.source_setup_chr_refs[i] < 32768) {
			c.sourceChrnums.set((size_t)s.source_setup_chr_refs[i]);
		}
	}
	// The same set spread out to one byte per number, so a look-up can read a byte instead of
	// extracting a bit. Both forms must be rebuilt together.
	c.sourceChrnumBytes.resize(c.sourceChrnums.size());
	for (size_t n = 0; n < c.sourceChrnums.size(); n++) {
		c.sourceChrnumBytes[n] = c.sourceChrnums[n] ? 1 : 0;
	}
	// Records how many references went into the set, so that a table which has grown since can be
	// told from this one.
	c.sourceRefCount = refs;
}

// Numbers with the same remainder share a slot and the later one overwrites the earlier. An entry
// is therefore only a guess at a position and has to be proved against the index before use.
s32 g_ChrIndexHints[CHR_INDEX_HINTS];

// The answer is chrFindById's in every case; learning a hint is a side effect that never changes
// the result. num is the character number whose index position is remembered, while chr_id may be
// a selector.
chrdata *findChrAndLearn(chrdata *basechr, s32 chr_id, s32 num)
{
	chrdata *chr = chrFindById(basechr, chr_id);
	if (!chr || !g_ChrIndexes || !g_ChrSlots) {
		return chr;
	}
	// Remembered only for a character of the slots: a background character is found past the index.
	const s32 i = chrIndexFindPos(num);
	// Each test guards the next: the position must exist before the index is read, and the slot
	// must be in range before its address is compared. The final comparison proves that the number
	// leads to the very character that was found.
	if (i >= 0 && g_ChrIndexes[i] >= 0 && g_ChrIndexes[i] < g_NumChrSlots && &g_ChrSlots[g_ChrIndexes[i]] == chr) {
		// The cast keeps the remainder within the table even for a negative number.
		g_ChrIndexHints[(u32)num % CHR_INDEX_HINTS] = i;
	}
	return chr;
}

} // namespace aigraph

namespace {

using aigraph::g_StageCache;
using aigraph::isChrProp;
using aigraph::isPlayerProp;
using aigraph::isSourceSpawned;
using aigraph::s_set;
using aigraph::sourceBackedMpParticipants;
using aigraph::sourceContainsChrnum;
using aigraph::stageCache;
using aigraph::StageCache;
using aigraph::tryCountChrRows;

template <typename T>
void s_setPtr(T **out, T *value)
{
	// Callers pass null for a result they don't need.
	if (out) {
		*out = value;
	}
}

/* The row count after the setup source check, which reports a missing source. */
s32 s_countChrRows(const char *action, s32 *out_count)
{
	s_set(out_count, 0);
	if (!s_aiGraphRuntimeSetupCharacterSourceIsActive()) {
		// The report's own return value is dropped on purpose of the result: a missing source
		// refuses here even when the failure row's value is 1.
		s_aiGraphRequireRuntimeSetupCharacterSource(action);
		return 0;
	}
	return tryCountChrRows(out_count);
}

} // namespace

extern "C" {

// Clears valid so the next build starts over, and gives up the memory of the row vectors, which
// can be large. The counts and number sets may stay as they are, since stageCacheBuild overwrites
// them and marks the merged set as stale.
void s_aiGraphStageCacheReset(void)
{
	g_StageCache.valid = false;
	g_StageCache.rowStarts.clear();
	g_StageCache.rowStarts.shrink_to_fit();
	g_StageCache.rowBits.clear();
	g_StageCache.rowBits.shrink_to_fit();
	g_StageCache.rowWords = 0;
	g_StageCache.rowBitsBuilt = false;
}

void scenarioSourceAiGraphStageReset(void)
{
	s_aiGraphStageCacheReset();
}

s32 s_walkRuntimeSetupTags(void)
{
	s32 n = 0;
	// The limit also ends the walk if the list ever loops back on itself.
	for (const tag *t = g_TagsLinkedList; t && n < TAGS_MAX; t = t->next) {
		n++;
	}
	return n;
}

s32 s_walkRuntimeSetupObjectRows(void)
{
	s32 n = 0;
	s_walkStream([&](const u32 *) {
		n++;
		return false;
	});
	return n;
}

s32 s_walkRuntimeSetupChrRows(void)
{
	s32 n = 0;
	s_walkStream([&](const u32 *cmd) {
		n += s_cmdType(cmd) == OBJTYPE_CHR;
		return false;
	});
	return n;
}

s32 s_walkRuntimeSetupContainsObjectRow(const void *object)
{
	s32 found = 0;
	s_walkStream([&](const u32 *cmd) {
		// Only the exact start of a command matches. A pointer into the middle of a record is not
		// a row, and null never matches because the walk visits no null command.
		found = (const void *)cmd == object;
		return found != 0;
	});
	return found;
}

s32 s_walkRuntimeSetupContainsChrnum(s32 chrnum)
{
	s32 found = 0;
	s_walkStream([&](const u32 *cmd) {
		// The type is tested first, so the number is read only from character rows.
		found = s_cmdType(cmd) == OBJTYPE_CHR && s_rowChrnum(cmd) == chrnum;
		return found != 0;
	});
	return found;
}

s32 s_countRuntimeSetupTags(void)
{
	return stageCache().tagCount;
}

s32 s_countRuntimeSetupObjectRows(void)
{
	return stageCache().objectRows;
}

s32 s_countRuntimeSetupChrRows(void)
{
	return stageCache().chrRows;
}

s32 s_runtimeSetupContainsObjectRow(const void *object)
{
	return aigraph::containsObjectRow(object) ? 1 : 0;
}

s32 s_runtimeSetupContainsChrnum(s32 chrnum)
{
	// The range test has to come first: std::bitset::test throws for a position past its end.
	return chrnum >= 0 && chrnum < 32768 && stageCache().chrnums.test((size_t)chrnum) ? 1 : 0;
}

// [SECTION] provenance

s32 s_aiGraphChrIdIsRuntimeSelector(s32 chr_id)
{
	return aigraph::isChrSelector(chr_id) ? 1 : 0;
}

s32 s_aiGraphRuntimeChrIsSourceSpawned(chrdata *chr)
{
	return isSourceSpawned(chr);
}

s32 s_aiGraphRegisterSourceSpawnedChr(const char *action, prop *p)
{
	// A prop that carries no character passes with nothing registered, so a spawn that produced
	// none is not reported here.
	if (!p || p->type != PROPTYPE_CHR || !p->chr) {
		return 1;
	}
	scenario_source_graph_state &s = S();
	// A character already in the table passes without a second entry. Since this runs before the
	// capacity test, a known character also passes when the table is full.
	for (s32 i = 0; i < s.source_spawned_chr_count; i++) {
		if (s.source_spawned_chrs[i] == p->chr) {
			return 1;
		}
	}
	if (s.source_spawned_chr_count >= SCENARIO_SOURCE_SPAWNED_CHRS_MAX) {
		return s_aiGraphRuntimeFailure(action, "source-spawned character provenance table is full");
	}
	s.source_spawned_chrs[s.source_spawned_chr_count++] = p->chr;
	return 1;
}

s32 s_aiGraphSetupSourceContainsChrnum(s32 chrnum)
{
	return sourceContainsChrnum(chrnum);
}

s32 s_countSourceBackedMpParticipantChrs(void)
{
	return sourceBackedMpParticipants();
}

s32 s_aiGraphTryCountRuntimeSetupChrRowsFromSource(s32 *out_count)
{
	return tryCountChrRows(out_count);
}

s32 s_aiGraphCountRuntimeSetupChrRowsFromSource(const char *action, s32 *out_count)
{
	return s_countChrRows(action, out_count);
}

// Tests the rules in order and returns the first that holds. row_count matters to the third rule
// only, so players and spawned characters are recognised even when it is 0.
s32 s_aiGraphChrSourceRule(chrdata *chr, s32 row_count)
{
	if (isPlayerProp(chr)) {
		return 1;
	}
	if (isSourceSpawned(chr)) {
		return 2;
	}
	if (row_count > 0 && isChrProp(chr) && sourceContainsChrnum(chr->chrnum)) {
		return 3;
	}
	return 0;
}

// [SECTION] character checks

s32 s_aiGraphRequireRuntimeCharacterStatePointer(const char *action, chrdata *chr, s32 *out_count, s32 *out_chrnum)
{
	// The results get their defaults before any test, so an early failure leaves a count of 0 and
	// a number of -1.
	s_set(out_count, 0);
	s_set(out_chrnum, -1);
	// Only the character itself is required here, not its prop, unlike in
	// s_aiGraphRequireRuntimeCharacterPointer.
	if (!chr) {
		return s_aiGraphRuntimeFailure(action, "missing runtime character");
	}
	s_set(out_chrnum, chr->chrnum);
	// These two rules need no rows, so the function returns before counting them. A count of 0
	// together with a result of 1 is therefore normal.
	if (isPlayerProp(chr) || isSourceSpawned(chr)) {
		return 1;
	}
	s32 count = 0;
	// Counted without a report, because a missing table is not yet a failure: the active graph
	// below may still settle the matter.
	tryCountChrRows(&count);
	s_set(out_count, count);
	if (count > 0 && sourceContainsChrnum(chr->chrnum)) {
		return 1;
	}
	// With an active level graph and a bound AI lists source, a character's state is accepted even
	// if its number is in no setup row. The reports below are reached only without those.
	if (S().level_graph_active && s_aiGraphSourcePresent(S().ai_lists_path)) {
		return 1;
	}
	// Stops here when the missing source has been reported and refused, so the same cause is not
	// reported a second time in other words.
	if (!s_aiGraphRequireRuntimeSetupCharacterSource(action)) {
		return 0;
	}
	return s_aiGraphRuntimeFailure(action, count <= 0 ? "missing source-derived runtime setup character table"
													 : "runtime character state pointer is not source-derived");
}

s32 s_aiGraphRequireOptionalRuntimeCharacterStatePointer(const char *action, chrdata *chr, s32 *out_count,
		s32 *out_chrnum)
{
	if (!chr) {
		s_set(out_count, 0);
		s_set(out_chrnum, -1);
		return 1;
	}
	return s_aiGraphRequireRuntimeCharacterStatePointer(action, chr, out_count, out_chrnum);
}

s32 s_aiGraphRequireRuntimeCharacterPointer(const char *action, chrdata *chr, s32 *out_count, s32 *out_chrnum)
{
	s_set(out_count, 0);
	s_set(out_chrnum, -1);
	// A character without a prop fails like a null one, because the source rules below depend on
	// the prop's type.
	if (!chr || !chr->prop) {
		return s_aiGraphRuntimeFailure(action, "missing runtime character");
	}
	s_set(out_chrnum, chr->chrnum);
	if (isPlayerProp(chr) || isSourceSpawned(chr)) {
		return 1;
	}
	s32 count = 0;
	if (!s_countChrRows(action, &count)) {
		return 0;
	}
	s_set(out_count, count);
	if (count <= 0) {
		return s_aiGraphRuntimeFailure(action, "missing source-derived runtime setup character table");
	}
	// Both parts are needed: a matching number alone does not prove that the prop belongs to a
	// character.
	if (isChrProp(chr) && sourceContainsChrnum(chr->chrnum)) {
		return 1;
	}
	return s_aiGraphRuntimeFailure(action, "runtime character pointer is not source-derived");
}

s32 s_aiGraphRequireOptionalRuntimeCharacterPointer(const char *action, chrdata *chr, s32 *out_count,
		s32 *out_chrnum)
{
	// No character is a pass. The row count is still delivered, which sets this apart from the
	// live variant below, where a missing character gives a count of 0.
	if (!chr || !chr->prop) {
		s_set(out_chrnum, -1);
		tryCountChrRows(out_count);
		return 1;
	}
	return s_aiGraphRequireRuntimeCharacterPointer(action, chr, out_count, out_chrnum);
}

s32 s_aiGraphRequireOptionalLiveRuntimeCharacterPointer(const char *action, chrdata *chr, s32 *out_count,
		s32 *out_chrnum)
{
	if (!chr || !chr->prop) {
		s_set(out_count, 0);
		s_set(out_chrnum, -1);
		return 1;
	}
	return s_aiGraphRequireRuntimeCharacterPointer(action, chr, out_count, out_chrnum);
}

s32 s_aiGraphRequireActiveCharacterAction(const char *action, s32 node_count, chrdata *chr, s32 *out_count,
		s32 *out_chrnum)
{
	s_set(out_count, 0);
	s_set(out_chrnum, -1);
	// Three results: 0 when no level graph is active, -1 after a reported failure and 1 when the
	// action may run. The reports' own values are replaced by -1, since a failure row's 1 would
	// otherwise read as ready.
	if (!S().level_graph_active) {
		return 0;
	}
	if (node_count != 1) {
		s_aiGraphRuntimeFailuref(action, CUT, "missing scenario.ai.action.%s node", action ? action : "");
		return -1;
	}
	if (!s_aiGraphSourcePresent(S().ai_lists_path)) {
		s_aiGraphRuntimeFailure(action, "missing ai/ailists.json source");
		return -1;
	}
	// The state check's 0 means refused, but 0 means inactive here, so it is turned into -1.
	if (chr && chr->prop) {
		return s_aiGraphRequireRuntimeCharacterStatePointer(action, chr, out_count, out_chrnum) ? 1 : -1;
	}
	// Without a prop there is nothing to prove about the character, yet the setup source must
	// still be present.
	if (!s_countChrRows(action, out_count)) {
		return -1;
	}
	s_set(out_chrnum, chr ? chr->chrnum : -1);
	return 1;
}

s32 s_aiGraphRequireCharacterConditionActor(const char *action, s32 node_count, chrdata *chr, s32 *out_count,
		s32 *out_chrnum)
{
	s_set(out_count, 0);
	s_set(out_chrnum, -1);
	// Unlike the action check above, this one returns 0 both for an inactive graph and for a
	// refused actor.
	if (!s_aiGraphRequireCharacterConditionNode(action, node_count)) {
		return 0;
	}
	if (!s_countChrRows(action, out_count)) {
		return 0;
	}
	// Returns with the row count from the check above and a character number of -1.
	if (!chr || !chr->prop) {
		return 1;
	}
	return s_aiGraphRequireOptionalRuntimeCharacterPointer(action, chr, out_count, out_chrnum);
}

s32 s_aiGraphRequirePerceptionAlarmActor(const char *kind, const char *name, s32 node_count, chrdata *chr,
		s32 *out_count, s32 *out_chrnum)
{
	s_set(out_count, 0);
	s_set(out_chrnum, -1);
	const s32 r = s_aiGraphRequirePerceptionAlarmNode(kind, name, node_count);
	// Inactive and failed results go to the caller unchanged, so the two stay distinguishable.
	if (r <= 0) {
		return r;
	}
	// A refused actor becomes -1, as 0 would tell the caller that the graph is inactive.
	return s_aiGraphRequireOptionalRuntimeCharacterStatePointer(name, chr, out_count, out_chrnum) ? 1 : -1;
}

s32 s_aiGraphRequireSpatialPerceptionActor(const char *name, s32 node_count, chrdata *chr, s32 require_pads,
		s32 require_objects, s32 *out_count, s32 *out_chrnum)
{
	s_set(out_count, 0);
	s_set(out_chrnum, -1);
	const s32 r = s_aiGraphRequirePerceptionAlarmNode("condition", name, node_count);
	if (r <= 0) {
		return r;
	}
	// The pads and objects sources are checked only when the calling condition asks for them, and
	// before the actor, so a missing file is what gets reported first.
	if (require_pads && !s_aiGraphSourcePresent(S().pads_path)) {
		s_aiGraphRuntimeFailure(name, "missing pads.json source");
		return -1;
	}
	if (require_objects && !s_aiGraphSourcePresent(S().objects_path)) {
		s_aiGraphRuntimeFailure(name, "missing objects.json source");
		return -1;
	}
	return s_aiGraphRequireOptionalRuntimeCharacterPointer(name, chr, out_count, out_chrnum) ? 1 : -1;
}

s32 s_aiGraphRequireDistancePerceptionActor(const char *name, s32 node_count, chrdata *chr, s32 require_pads,
		s32 *out_count, s32 *out_chrnum)
{
	return s_aiGraphRequireSpatialPerceptionActor(name, node_count, chr, require_pads, 0, out_count, out_chrnum);
}

// Applies the same rules as s_aiGraphRequireRuntimeCharacterPointer but reports nothing; a
// character that fails them just gives 0.
s32 s_aiGraphRuntimeCharacterPointerLooksSourceBacked(chrdata *chr, s32 *out_count, s32 *out_chrnum)
{
	s_set(out_count, 0);
	s_set(out_chrnum, -1);
	if (!chr || !chr->prop) {
		return 0;
	}
	s_set(out_chrnum, chr->chrnum);
	if (isPlayerProp(chr) || isSourceSpawned(chr)) {
		return 1;
	}
	s32 count = 0;
	tryCountChrRows(&count);
	s_set(out_count, count);
	// The first two rules have returned above, so only the third can still hold. It needs a
	// positive count, so an empty table gives 0.
	return s_aiGraphChrSourceRule(chr, count) == 3;
}

s32 s_aiGraphRuntimeCharacterRefLooksSourceBacked(chrdata *basechr, s32 chr_id, s32 *out_count, chrdata **out_chr)
{
	s_set(out_count, 0);
	s_setPtr(out_chr, (chrdata *)nullptr);
	if (chr_id < 0) {
		return 0;
	}
	chrdata *chr = chrFindById(basechr, chr_id);
	if (!chr || !chr->prop) {
		return 0;
	}
	// The character is handed out before its source is proved. A caller must look at the result
	// too, since *out_chr can be set while the function returns 0.
	s_setPtr(out_chr, chr);
	// A selector may land on a character that has no setup row of its own; being a character prop
	// is enough.
	if (s_aiGraphChrIdIsRuntimeSelector(chr_id) && isChrProp(chr)) {
		return 1;
	}
	return s_aiGraphRuntimeCharacterPointerLooksSourceBacked(chr, out_count, nullptr);
}

// [SECTION] character references

/* The shared resolver: optional makes a missing character no failure (row count taken silently). */
static s32 s_resolveCharacterRef(const char *action, chrdata *basechr, s32 chr_id, s32 *out_count, chrdata **out_chr,
		s32 *out_selector, bool optional)
{
	// Set before the look-up, so the caller learns whether the id is a selector even when
	// resolving it fails.
	s_set(out_selector, s_aiGraphChrIdIsRuntimeSelector(chr_id));
	// A negative id is never looked up; the callee reports it as invalid.
	return s_aiGraphResolveFoundCharacterRef(action, chr_id, chr_id < 0 ? nullptr : chrFindById(basechr, chr_id),
			optional, out_count, out_chr);
}

s32 s_aiGraphResolveFoundCharacterRef(const char *action, s32 chr_id, chrdata *chr, s32 optional, s32 *out_count,
		chrdata **out_chr)
{
	// Decides what a look-up result is worth. With a character in hand its source must be proved,
	// and optional only changes the wording of one report. With none, the id itself decides
	// whether the absence is acceptable.
	s_set(out_count, 0);
	s_setPtr(out_chr, (chrdata *)nullptr);
	if (chr_id < 0) {
		s_aiGraphRuntimeFailuref(action, CUT, "invalid character id %d", chr_id);
		return 0;
	}
	const s32 selector = s_aiGraphChrIdIsRuntimeSelector(chr_id);
	if (chr && chr->prop) {
		// Accepted without consulting the rows, so *out_count stays 0 on this path.
		if (isPlayerProp(chr) || (selector && isChrProp(chr)) || isSourceSpawned(chr)) {
			s_setPtr(out_chr, chr);
			return 1;
		}
		s32 count = 0;
		tryCountChrRows(&count);
		s_set(out_count, count);
		// An empty table refuses in either case.
		if (count <= 0) {
			if (optional) {
				s_aiGraphRuntimeFailuref(action, CUT,
						"runtime character id %d does not point at a source character row", chr_id);
			} else {
				s_aiGraphRuntimeFailure(action, "missing source-derived runtime setup character table");
			}
			return 0;
		}
		if (isChrProp(chr) && sourceContainsChrnum(chr->chrnum)) {
			s_setPtr(out_chr, chr);
			return 1;
		}
		s_aiGraphRuntimeFailuref(action, CUT, "runtime character id %d does not point at a source character row",
				chr_id);
		return 0;
	}
	s32 count = 0;
	tryCountChrRows(&count);
	s_set(out_count, count);
	// Success with *out_chr still null: for example, id 12 passes when a setup row has number 12
	// but that character is gone from the stage. Callers must test the pointer as well as the
	// result.
	if (selector || sourceContainsChrnum(chr_id) || optional) {
		return 1;
	}
	s_aiGraphRuntimeFailuref(action, CUT, "missing runtime character id %d (character rows=%d)", chr_id, count);
	return 0;
}

s32 s_aiGraphRequireRuntimeCharacterRefFromBase(const char *action, chrdata *basechr, s32 chr_id, s32 *out_count,
		chrdata **out_chr)
{
	return s_resolveCharacterRef(action, basechr, chr_id, out_count, out_chr, nullptr, false);
}

s32 s_aiGraphRequireRuntimeCharacterRef(const char *action, s32 chr_id, s32 *out_count, chrdata **out_chr)
{
	return s_resolveCharacterRef(action, g_Vars.chrdata, chr_id, out_count, out_chr, nullptr, false);
}

s32 s_aiGraphResolveRuntimeCharacterRefOrSelector(const char *action, chrdata *basechr, s32 chr_id, s32 *out_count,
		chrdata **out_chr, s32 *out_selector)
{
	return s_resolveCharacterRef(action, basechr, chr_id, out_count, out_chr, out_selector, false);
}

s32 s_aiGraphResolveOptionalRuntimeCharacterRefOrSelector(const char *action, chrdata *basechr, s32 chr_id,
		s32 *out_count, chrdata **out_chr, s32 *out_selector)
{
	return s_resolveCharacterRef(action, basechr, chr_id, out_count, out_chr, out_selector, true);
}

s32 s_aiGraphResolvePlayerChr(const char *action, chrdata *basechr, s32 chr_id, s32 *out_count,
		s32 *out_target_chrnum, chrdata **out_player_chr)
{
	s_set(out_target_chrnum, -1);
	s_setPtr(out_player_chr, (chrdata *)nullptr);
	chrdata *chr = nullptr;
	if (!s_aiGraphResolveRuntimeCharacterRefOrSelector(action, basechr, chr_id, out_count, &chr, nullptr)) {
		return 0;
	}
	// Three outcomes share the result 1: a player gives both outputs, another character gives only
	// its number, and an id that resolves to nothing leaves -1 and null.
	if (chr) {
		s_set(out_target_chrnum, chr->chrnum);
		if (isPlayerProp(chr)) {
			s_setPtr(out_player_chr, chr);
		}
	}
	return 1;
}

// [SECTION] vehicles

/* What both vehicle pointer checks make first, with their own reasons: the objects source, the runtime object
 * table and the object's row in it. True when those pass; else *out_result is the failure's value. */
static bool s_vehicleRowChecked(const char *action, const void *object, u32 type, const char *missing_source,
		const char *not_source_derived, s32 *out_object_count, s32 *out_source_type, s32 *out_result)
{
	// Stored before the checks so the type is available to the caller even when one of them fails.
	s_set(out_source_type, (s32)type);
	if (!s_aiGraphSourcePresent(S().objects_path)) {
		*out_result = s_aiGraphRuntimeFailure(action, missing_source);
		return false;
	}
	const s32 count = s_countRuntimeSetupObjectRows();
	s_set(out_object_count, count);
	if (count <= 0) {
		*out_result = s_aiGraphRuntimeFailure(action, "missing source-derived runtime setup object table");
		return false;
	}
	// The row test compares addresses, so a copy of a vehicle record would not pass, whatever its
	// contents.
	if (!s_runtimeSetupContainsObjectRow(object)) {
		*out_result = s_aiGraphRuntimeFailure(action, not_source_derived);
		return false;
	}
	return true;
}

s32 s_aiGraphRequireRuntimeVehicleObjectPointer(const char *action, defaultobj *object, s32 expected_type_a,
		s32 expected_type_b, s32 *out_object_count, s32 *out_source_type)
{
	s_set(out_object_count, 0);
	s_set(out_source_type, -1);
	// No vehicle is a pass, with a count of 0 and a type of -1.
	if (!object) {
		return 1;
	}
	const u32 type = object->type;
	s32 failed = 0;
	if (!s_vehicleRowChecked(action, object, type, "missing objects.json source for vehicle state",
				"runtime vehicle pointer is not source-derived", out_object_count, out_source_type, &failed)) {
		// This is the failure row's own value and may be 1, meaning go on with the pointer as it
		// is.
		return failed;
	}
	if ((s32)type == expected_type_a) {
		return 1;
	}
	// A negative second type means the caller accepts only the first, and the report then names
	// just that one.
	if (expected_type_b < 0) {
		return s_aiGraphRuntimeFailuref(action, CUT, "runtime vehicle pointer is source type %u, expected source vehicle "
				"type %d", type, expected_type_a);
	}
	if ((s32)type == expected_type_b) {
		return 1;
	}
	return s_aiGraphRuntimeFailuref(action, CUT, "runtime vehicle pointer is source type %u, expected source vehicle "
			"type %d or %d", type, expected_type_a, expected_type_b);
}

s32 s_aiGraphRequireRuntimeChopperPointer(const char *action, chopperobj *chopper, s32 *out_object_count,
		s32 *out_source_type)
{
	s_set(out_object_count, 0);
	s_set(out_source_type, -1);
	if (!chopper) {
		return 1;
	}
	const u32 type = chopper->base.type;
	s32 failed = 0;
	if (!s_vehicleRowChecked(action, chopper, type, "missing objects.json source for vehicle weapon state",
				"runtime chopper pointer is not source-derived", out_object_count, out_source_type, &failed)) {
		return failed;
	}
	// The row check proves where the record comes from, not what it is, so the type is tested
	// separately.
	if (type != OBJTYPE_CHOPPER) {
		return s_aiGraphRuntimeFailuref(action, CUT, "runtime vehicle pointer is source type %u, expected source type "
				"%u for chopper weapon state", type, (u32)OBJTYPE_CHOPPER);
	}
	return 1;
}

u32 *s_aiGraphObjectFlagBank(defaultobj *object, s32 bank)
{
	if (!object) {
		return nullptr;
	}
	// The result points into the object itself, so a write through it changes the object's flags
	// at once.
	switch (bank) {
	case 1:
		return &object->flags;
	case 2:
		return &object->flags2;
	case 3:
		return &object->flags3;
	default:
		return nullptr;
	}
}

// [SECTION] tags

/* The setup tag of an id: the tag itself when it is one of the setup stream's commands, else null. The stream's
 * commands are the walk cache's sorted row starts: a search there, not a scan of the stream's offsets on every
 * object command. */
static tag *s_setupTag(s32 tag_id)
{
	tag *t = tagFindById(tag_id);
	return t && s_runtimeSetupContainsObjectRow(t) ? t : nullptr;
}

/* What every object-tag lookup checks first: the objects source, a valid id and the runtime object table
 * (or, where sourceRowsSuffice, source setup records still to be built). The row count (also in *out_count),
 * or -1 after the failure report. */
static s32 s_objectTagTableCount(const char *action, s32 tag_id, bool sourceRowsSuffice, s32 *out_count)
{
	s_set(out_count, 0);
	if (!s_aiGraphSourcePresent(S().objects_path)) {
		s_aiGraphRuntimeFailure(action, "missing objects.json source");
		return -1;
	}
	if (tag_id < 0) {
		s_aiGraphRuntimeFailuref(action, CUT, "invalid setup object tag %d", tag_id);
		return -1;
	}
	const s32 count = s_countRuntimeSetupObjectRows();
	s_set(out_count, count);
	// With sourceRowsSuffice the count may be 0 and still pass, as long as source records exist.
	// Callers therefore test for a negative count, not for zero.
	if (count <= 0 && !(sourceRowsSuffice && S().source_setup_record_count > 0)) {
		s_aiGraphRuntimeFailure(action, "missing source-derived runtime setup object table");
		return -1;
	}
	return count;
}

s32 s_aiGraphRequireRuntimeObjectTag(const char *action, s32 tag_id, s32 *out_object_count)
{
	const s32 count = s_objectTagTableCount(action, tag_id, false, out_object_count);
	if (count < 0) {
		return 0;
	}
	tag *t = s_setupTag(tag_id);
	if (!t) {
		s_aiGraphRuntimeFailuref(action, CUT, "missing runtime setup object tag %d (object rows=%d)", tag_id, count);
		return 0;
	}
	// Two separate proofs are needed: s_setupTag has shown that the tag is a command of the
	// stream, and this shows the same for the object it points at.
	if (!t->obj || !s_runtimeSetupContainsObjectRow(t->obj)) {
		s_aiGraphRuntimeFailuref(action, CUT, "runtime setup object tag %d does not point at a source row", tag_id);
		return 0;
	}
	return 1;
}

s32 s_aiGraphRequireRuntimeObjectTagType(const char *action, s32 tag_id, u32 required_type, s32 *out_count)
{
	if (!s_aiGraphRequireRuntimeObjectTag(action, tag_id, out_count)) {
		return 0;
	}
	tag *t = tagFindById(tag_id);
	// The check above has already proved that the tag has an object, so 255 is only a fallback.
	const u32 type = t && t->obj ? t->obj->type : 255;
	if (type != required_type) {
		s_aiGraphRuntimeFailuref(action, CUT, "runtime setup object tag %d is source type %u, expected source type %u",
				tag_id, type, required_type);
		return 0;
	}
	return 1;
}

s32 s_aiGraphRequireRuntimeObjectTagAnyType(const char *action, s32 tag_id, const u32 *types, s32 type_count,
		s32 *out_count)
{
	if (!s_aiGraphRequireRuntimeObjectTag(action, tag_id, out_count)) {
		return 0;
	}
	tag *t = tagFindById(tag_id);
	const u32 type = t && t->obj ? t->obj->type : 255;
	// A null type list skips both loops, and the report then says "none".
	for (s32 i = 0; types && i < type_count; i++) {
		if (types[i] == type) {
			return 1;
		}
	}
	char list[96] = "none";
	size_t used = 0;
	for (s32 i = 0; types && i < type_count; i++) {
		char item[16];
		// Every item but the first brings its own comma, so types 1 and 8 become "1,8". Sixteen
		// characters hold a comma, ten digits and the terminator.
		snprintf(item, sizeof(item), "%s%u", i ? "," : "", types[i]);
		const size_t n = strlen(item);
		// Keeps room for the terminator: an item that doesn't fit whole is left out along with
		// those after it, so the list never ends in a truncated number.
		if (used + n >= sizeof(list)) {
			break;
		}
		memcpy(list + used, item, n + 1);
		used += n;
	}
	s_aiGraphRuntimeFailuref(action, CUT, "runtime setup object tag %d is source type %u, expected one of source types %s",
			tag_id, type, list);
	return 0;
}

s32 s_aiGraphResolveOptionalRuntimeObjectTag(const char *action, s32 tag_id, s32 *out_count, defaultobj **out_object)
{
	s_setPtr(out_object, (defaultobj *)nullptr);
	const s32 count = s_objectTagTableCount(action, tag_id, true, out_count);
	if (count < 0) {
		return 0;
	}
	tag *t = s_setupTag(tag_id);
	if (t && t->obj && s_runtimeSetupContainsObjectRow(t->obj)) {
		s_setPtr(out_object, t->obj);
		return 1;
	}
	// The id is tried as a record order directly and then, if the tag exists, through the tag's
	// command index. *out_object stays null here, so a result of 1 does not promise an object.
	if (s_sourceSetupContainsRecordOrder(tag_id) || (t && s_sourceSetupContainsRecordOrder(setupGetCmdIndexByTag(t)))) {
		return 1; // listed in the source setup, its object not created yet
	}
	if (!t) {
		s_aiGraphRuntimeFailuref(action, CUT, "missing runtime setup object tag %d (object rows=%d)", tag_id, count);
	} else {
		s_aiGraphRuntimeFailuref(action, CUT, "runtime setup object tag %d does not point at a source row", tag_id);
	}
	return 0;
}

s32 s_aiGraphRequireRuntimeSetupTag(const char *action, s32 tag_id, s32 *out_tag_count)
{
	s_set(out_tag_count, 0);
	// Needs the setup fields source instead of the objects source, because the tag itself is what
	// matters; whether it points at an object is not tested.
	if (!s_aiGraphSourcePresent(S().setup_fields_path)) {
		s_aiGraphRuntimeFailure(action, "missing setup.fields.json source");
		return 0;
	}
	if (tag_id < 0) {
		s_aiGraphRuntimeFailuref(action, CUT, "invalid setup tag %d", tag_id);
		return 0;
	}
	const s32 count = s_countRuntimeSetupTags();
	s_set(out_tag_count, count);
	if (count <= 0) {
		s_aiGraphRuntimeFailure(action, "missing source-derived runtime setup tag table");
		return 0;
	}
	if (!s_setupTag(tag_id)) {
		s_aiGraphRuntimeFailuref(action, CUT, "missing runtime setup tag %d (setup tags=%d)", tag_id, count);
		return 0;
	}
	return 1;
}

s32 s_aiGraphCopyTagPlacementChecked(const char *action, s32 dst_tag_id, s32 src_tag_id, s32 *out_tag_count)
{
	// Here 0 means the placement was copied and 1 means it was not, the reverse of the checks it
	// calls. Both tags are proved before anything is written, so a refused copy leaves the
	// destination as it was.
	if (!s_aiGraphRequireRuntimeSetupTag(action, dst_tag_id, out_tag_count)
			|| !s_aiGraphRequireRuntimeSetupTag(action, src_tag_id, out_tag_count)) {
		return 1;
	}
	tag *dst = tagFindById(dst_tag_id);
	tag *src = tagFindById(src_tag_id);
	if (!dst || !src) {
		s_aiGraphRuntimeFailure(action, "missing setup tag source");
		return 1;
	}
	// Both fields move together so that offset and object keep describing the same record.
	// Afterwards the two tags refer to one object, and the source tag is unchanged.
	dst->cmdoffset = src->cmdoffset;
	dst->obj = src->obj;
	return 0;
}

// [SECTION] lifts and paths

s32 s_aiGraphRequireRuntimeLiftNumber(const char *action, s32 liftnum, s32 *out_pad_id, s32 *out_pad_count)
{
	s_set(out_pad_id, -1);
	s32 count = 0;
	if (!s_aiGraphRequireRuntimePadTable(action, &count)) {
		// The count is passed on even when the table check fails, for the caller's use.
		s_set(out_pad_count, count);
		return 0;
	}
	s_set(out_pad_count, count);
	if (liftnum < 1 || liftnum > 10) {
		s_aiGraphRuntimeFailuref(action, CUT, "invalid lift number %d", liftnum);
		return 0;
	}
	// The lowest pad with the number wins if several carry it. Only the lift field is requested,
	// so no other field of p may be read here.
	for (s32 i = 0; i < count; i++) {
		pad p;
		padUnpack(i, PADFIELD_LIFT, &p);
		if (p.liftnum == liftnum) {
			s_set(out_pad_id, i);
			return 1;
		}
	}
	s_aiGraphRuntimeFailuref(action, CUT, "missing runtime lift number %d in source pad rows", liftnum);
	return 0;
}

s32 s_aiGraphResolveOptionalRuntimePath(const char *action, s32 path_id, s32 *out_path_count, path **out_path)
{
	s_set(out_path_count, 0);
	s_setPtr(out_path, (path *)nullptr);
	if (!s_aiGraphSourcePresent(S().paths_path)) {
		s_aiGraphRuntimeFailure(action, "missing navigation/paths.json source");
		return 0;
	}
	// Path ids run from 0 to 255; the range is tested before the conversion to unsigned for the
	// look-up.
	if (path_id < 0 || path_id > 255) {
		s_aiGraphRuntimeFailuref(action, CUT, "invalid navigation path id %d", path_id);
		return 0;
	}
	const s32 count = s_countRuntimePaths();
	s_set(out_path_count, count);
	if (count <= 0) {
		s_aiGraphRuntimeFailure(action, "missing source-derived runtime path table");
		return 0;
	}
	// A path that isn't found leaves null and still returns 1. s_aiGraphFindRuntimePath is the
	// variant that reports it.
	s_setPtr(out_path, pathFindById((u32)path_id));
	return 1;
}

path *s_aiGraphFindRuntimePath(const char *action, s32 path_id, s32 *out_path_count)
{
	path *p = nullptr;
	if (!s_aiGraphResolveOptionalRuntimePath(action, path_id, out_path_count, &p)) {
		return nullptr;
	}
	if (!p) {
		s_aiGraphRuntimeFailuref(action, CUT, "missing navigation path id %d", path_id);
	}
	return p;
}

// [SECTION] players and health

s32 s_aiGraphHudPlayerForChr(const char *action, chrdata *basechr, s32 chrnum, s32 *out_count, chrdata **out_target,
		s32 *out_playernum, s32 *out_is_player)
{
	s_setPtr(out_target, (chrdata *)nullptr);
	s_set(out_playernum, -1);
	s_set(out_is_player, 0);
	chrdata *chr = nullptr;
	if (!s_aiGraphRequireRuntimeCharacterRefFromBase(action, basechr, chrnum, out_count, &chr)) {
		return 0;
	}
	const s32 isPlayer = isPlayerProp(chr);
	// A target that isn't a player is served by the current player's number.
	const s32 playernum = isPlayer ? playermgrGetPlayerNumByProp(chr->prop) : g_Vars.currentplayernum;
	player *p = nullptr;
	s_aiGraphRequireRuntimePlayerSlot(action, playernum, &p);
	// The pointer decides, not the check's result, since a failed check may return 1. The outputs
	// are written only after this, so a failure leaves null, -1 and 0.
	if (!p) {
		return 0;
	}
	s_setPtr(out_target, chr);
	s_set(out_playernum, playernum);
	s_set(out_is_player, isPlayer);
	return 1;
}

s32 s_aiGraphChrHealthComparison(const char *action, chrdata *basechr, s32 chrnum, f32 value, s32 greater_than,
		f32 *out_current, s32 *out_count, s32 *out_target_chrnum, s32 *out_is_player, s32 *out_branch_taken)
{
	if (out_current) {
		*out_current = 0;
	}
	s_set(out_target_chrnum, -1);
	s_set(out_is_player, 0);
	s_set(out_branch_taken, 0);
	chrdata *chr = nullptr;
	if (!s_aiGraphRequireRuntimeCharacterRefFromBase(action, basechr, chrnum, out_count, &chr)) {
		return 0;
	}
	// A character that has left the stage is no failure: the comparison is simply not taken, with
	// a current value of 0 and a number of -1.
	if (!chr || !chr->prop) {
		return 1;
	}
	s_set(out_target_chrnum, chr->chrnum);
	f32 current;
	if (isPlayerProp(chr)) {
		s_set(out_is_player, 1);
		player *p = nullptr;
		s_aiGraphRequireRuntimePlayerSlot(action, playermgrGetPlayerNumByProp(chr->prop), &p);
		if (!p) {
			return 0;
		}
		// Scales the player's health by eight before the comparison: 0.5 becomes 4.0.
		current = 8.0f * p->varekhealth;
	} else {
		// Other characters are measured by the damage they can still take: maxdamage 8 with damage
		// 3 leaves 5.
		current = chr->maxdamage - chr->damage;
	}
	if (out_current) {
		*out_current = current;
	}
	// Both comparisons are strict, so equal values never branch. With a current value of 5 and a
	// value of 6, the branch is taken when greater_than is set and not taken when it is 0.
	s_set(out_branch_taken, greater_than ? value > current : current > value);
	return 1;
}

// [SECTION] audio ids

s32 s_aiGraphNormalizeAudioRuntimeId(s32 audio_id)
{
	// The low 15 bits are the mapping row: 0x8005 selects row 5. An id without bit 15, or with a
	// row past the table, comes back unchanged.
	const s32 row = audio_id & 0x7fff;
	if ((audio_id & 0x8000) && g_AudioHaldoMappings && row < g_NumAudioHaldoMappings) {
		return g_AudioHaldoMappings[row].soundnum;
	}
	return audio_id;
}

s32 s_aiGraphResolveMp3FileNum(s32 audio_id, s32 *out_filenum)
{
	const s32 id = s_aiGraphNormalizeAudioRuntimeId(audio_id);
	// The test runs on the mapped id, as a mapping row may itself name such a file. Either of bits
	// 11 and 12 is enough, and the low 11 bits are the file number: 0x1005 gives 5.
	if (id & 0x1800) {
		s_set(out_filenum, id & 0x7ff);
		return 1;
	}
	s_set(out_filenum, -1);
	return 0;
}

} // extern "C"
