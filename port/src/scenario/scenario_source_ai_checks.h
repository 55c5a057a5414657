#ifndef QV_SCENARIO_SOURCE_AI_CHECKS_H
#define QV_SCENARIO_SOURCE_AI_CHECKS_H
/*
 * The passing paths of the checks every AI graph gate runs on every
 * command (the node check of its family, the running character's
 * provenance, the branch), inline for the gates' files: calls between the
 * library's files are not inlined otherwise, and they were most of a gate's
 * cost. Each inline check gives exactly what the full check in its .cpp
 * file gives; every failure goes to that full check, which reports it.
 * The walk cache itself is built in scenario_source_ai_refs.cpp.
 *
 * Once a gate's note is written it asks only whether the running character
 * passes, the rules cheapest first; the references' characters are looked up
 * through remembered positions of the number index, proved on each use.
 *
 * Included by scenario_source_ai_internal.h, for C++ only.
 */
#include <stdint.h>

#include <algorithm>
#include <bitset>
#include <vector>

#include "game/chrmgr.h"
#include "game/mplayer.h"
#include "game/objectives.h"
#include "game/prop.h"
#include "scenario_source_runtime.h"

extern "C" u32 chraiGoToLabel(const u8 *ailist, u32 aioffset, u8 label);

namespace aigraph {

constexpr s32 MP_SOURCE_CHRS_MAX = 40;

// [SECTION] the per-stage walk cache

/* What every check reads comes first, in one cache line; the sets after it. */
struct StageCache {
	bool valid = false;
	const u32 *props = nullptr;
	const tag *tags = nullptr;
	s32 tagCount = 0;
	s32 objectRows = 0;
	s32 chrRows = 0;
	s32 sourceRefCount = -1; // the references sourceChrnums was built from
	std::vector<const void *> rowStarts; // sorted
	std::bitset<32768> chrnums;       // character numbers of the stream's character rows
	std::bitset<32768> sourceChrnums; // those and the compiled setup table's (the record's references)
	// sourceChrnums a byte a number, written with it (empty until first built, while the set is all clear), for
	// the walks over every character: one load a test
	std::vector<u8> sourceChrnumBytes;
	// rowStarts as one bit a word of the stream from props on (rowWords words; none when the stream is too long for
	// it, and rowStarts is searched): the object checks ask on every command
	std::vector<u64> rowBits;
	size_t rowWords = 0;
	bool rowBitsBuilt = false;
};

extern StageCache g_StageCache;
/* The walks (scenario_source_ai_refs.cpp), once per stream and tag list. */
__attribute__((noinline)) void stageCacheBuild();
/* The source numbers from the references, once per reference count. */
__attribute__((noinline)) void sourceChrnumsBuild(s32 refs);

inline scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

inline void s_set(s32 *out, s32 value)
{
	if (out) {
		*out = value;
	}
}

/* The cache of the current stream and tag list; the test is on every gate's path, the walk once per stage. */
__attribute__((always_inline)) inline const StageCache &stageCache()
{
	StageCache &c = g_StageCache;
	if (__builtin_expect(!(c.valid && c.props == g_StageSetup.props && c.tags == g_TagsLinkedList), 0)) {
		stageCacheBuild();
	}
	return c;
}

/* s_runtimeSetupContainsObjectRow: whether object is where a command of the stream starts. */
__attribute__((always_inline)) inline bool containsObjectRow(const void *object)
{
	if (!object) {
		return false;
	}
	const StageCache &c = stageCache();
	if (__builtin_expect(c.rowBitsBuilt, 1)) {
		// Below props the difference wraps past rowWords; a pointer inside a word starts no command.
		const uintptr_t bytes = (uintptr_t)object - (uintptr_t)c.props;
		const size_t word = (size_t)(bytes / sizeof(u32));
		return bytes % sizeof(u32) == 0 && word < c.rowWords && ((c.rowBits[word >> 6] >> (word & 63)) & 1) != 0;
	}
	return std::binary_search(c.rowStarts.begin(), c.rowStarts.end(), object);
}

/* s_aiGraphRequireRuntimeObjectTag's passing answer: the objects source, a valid id, an object table, and a tag and
 * object that both start rows of the stream. */
__attribute__((always_inline)) inline bool objectTagPasses(s32 tag_id)
{
	if (!s_aiGraphSourcePresent(S().objects_path) || tag_id < 0 || stageCache().objectRows <= 0) {
		return false;
	}
	const tag *t = tagFindById(tag_id);
	return t && containsObjectRow(t) && t->obj && containsObjectRow(t->obj);
}

// [SECTION] provenance

inline bool isPlayerProp(const chrdata *chr)
{
	return chr && chr->prop && chr->prop->type == PROPTYPE_PLAYER;
}

inline bool isChrProp(const chrdata *chr)
{
	return chr && chr->prop && chr->prop->type == PROPTYPE_CHR;
}

inline bool mpRuleApplies()
{
	const scenario_source_graph_state &s = S();
	const char *kind = s.level_global_settings_kind;
	return s.level_graph_active && kind[0] == 'm' && kind[1] == 'p' && kind[2] == '\0'
			&& s_aiGraphSourcePresent(s.ai_lists_path) && g_Vars.normmplayerisrunning;
}

inline s32 mpSourceChrLimit()
{
	s32 n = g_MpNumChrs < MP_SOURCE_CHRS_MAX ? g_MpNumChrs : MP_SOURCE_CHRS_MAX;
	return n < 0 ? 0 : n > MP_MAX_PARTICIPANTS ? MP_MAX_PARTICIPANTS : n;
}

/* Rule 2: spawned by a gate from scenario data, or one of the first 40 of a match whose graph is an "mp" one. */
__attribute__((always_inline)) inline s32 isSourceSpawned(chrdata *chr)
{
	if (!chr || !chr->prop || chr->prop->chr != chr) {
		return 0;
	}
	const scenario_source_graph_state &s = S();
	for (s32 i = 0; i < s.source_spawned_chr_count && i < SCENARIO_SOURCE_SPAWNED_CHRS_MAX; i++) {
		if (s.source_spawned_chrs[i] == chr) {
			return 1;
		}
	}
	if (mpRuleApplies()) {
		const s32 n = mpSourceChrLimit();
		for (s32 i = 0; i < n; i++) {
			if (g_MpAllChrPtrs[i] == chr) {
				return 1;
			}
		}
	}
	return 0;
}

/* Rule 3's number test against the stream's character rows and the compiled setup table's references. */
__attribute__((always_inline)) inline s32 sourceContainsChrnum(s32 chrnum)
{
	if (chrnum < 0 || chrnum >= 32768) {
		return 0;
	}
	// One bit test in place of a scan of up to 2,048 references. The references are filled once by the setup load
	// after the stage pool was emptied; a change of their count is taken as a new table all the same.
	const StageCache &c = stageCache();
	const scenario_source_graph_state &s = S();
	const s32 refs = s.source_setup_chr_ref_count < SCENARIO_SOURCE_CHR_REFS_MAX ? s.source_setup_chr_ref_count
																				 : SCENARIO_SOURCE_CHR_REFS_MAX;
	if (__builtin_expect(c.sourceRefCount != refs, 0)) {
		sourceChrnumsBuild(refs);
	}
	return c.sourceChrnums.test((size_t)chrnum) ? 1 : 0;
}

inline s32 sourceBackedMpParticipants()
{
	if (!mpRuleApplies()) {
		return 0;
	}
	s32 n = 0;
	const s32 limit = mpSourceChrLimit();
	for (s32 i = 0; i < limit; i++) {
		chrdata *chr = g_MpAllChrPtrs[i];
		n += chr && chr->prop && chr->prop->chr == chr;
	}
	return n;
}

/* The source character rows (compiled table, else the stream's) and the match's source-backed participants. */
__attribute__((always_inline)) inline s32 tryCountChrRows(s32 *out_count)
{
	s_set(out_count, 0);
	if (!s_aiGraphRuntimeSetupCharacterSourceIsActive()) {
		return 0;
	}
	const s32 rows = S().source_setup_chr_count > 0 ? S().source_setup_chr_count : stageCache().chrRows;
	s_set(out_count, rows + sourceBackedMpParticipants());
	return 1;
}

// [SECTION] the running character's checks

/* s_aiGraphRequireRuntimeCharacterPointer: a character with a prop that is source-backed passes here; anything
 * else takes the full check, which reports it. */
__attribute__((always_inline)) inline s32 requireChrPointer(const char *action, chrdata *chr, s32 *out_count,
		s32 *out_chrnum)
{
	if (chr && chr->prop) {
		if (isPlayerProp(chr) || isSourceSpawned(chr)) {
			s_set(out_count, 0);
			s_set(out_chrnum, chr->chrnum);
			return 1;
		}
		s32 count = 0;
		if (tryCountChrRows(&count) && count > 0 && isChrProp(chr) && sourceContainsChrnum(chr->chrnum)) {
			s_set(out_count, count);
			s_set(out_chrnum, chr->chrnum);
			return 1;
		}
	}
	return s_aiGraphRequireRuntimeCharacterPointer(action, chr, out_count, out_chrnum);
}

/* s_aiGraphRequireOptionalRuntimeCharacterPointer. */
__attribute__((always_inline)) inline s32 requireOptionalChrPointer(const char *action, chrdata *chr,
		s32 *out_count, s32 *out_chrnum)
{
	if (!chr || !chr->prop) {
		s_set(out_chrnum, -1);
		tryCountChrRows(out_count);
		return 1;
	}
	return requireChrPointer(action, chr, out_count, out_chrnum);
}

/* s_aiGraphRequireOptionalRuntimeCharacterStatePointer: no character, or one that is source-backed, passes here. */
__attribute__((always_inline)) inline s32 requireOptionalChrStatePointer(const char *action, chrdata *chr,
		s32 *out_count, s32 *out_chrnum)
{
	if (!chr) {
		s_set(out_count, 0);
		s_set(out_chrnum, -1);
		return 1;
	}
	if (isPlayerProp(chr) || isSourceSpawned(chr)) {
		s_set(out_count, 0);
		s_set(out_chrnum, chr->chrnum);
		return 1;
	}
	s32 count = 0;
	tryCountChrRows(&count);
	if (count > 0 && sourceContainsChrnum(chr->chrnum)) {
		s_set(out_count, count);
		s_set(out_chrnum, chr->chrnum);
		return 1;
	}
	return s_aiGraphRequireRuntimeCharacterStatePointer(action, chr, out_count, out_chrnum);
}

// [SECTION] the passing tests, for a gate whose note is written already

/* What the gates ask on every command is whether the running character passes; the row count and number go into
 * the note alone, which is written once. So once it is written the three rules are asked cheapest first (their
 * answers do not depend on the order), and the scan of the spawned table waits for the characters that need it:
 * most are setup characters, which the number test settles. Whatever fails takes the full check, which reports. */

/* tryCountChrRows gives a positive count: the rows plus the match's participants, so positive rows settle it. */
__attribute__((always_inline)) inline bool chrRowsPositive()
{
	if (!s_aiGraphRuntimeSetupCharacterSourceIsActive()) {
		return false;
	}
	const s32 rows = S().source_setup_chr_count > 0 ? S().source_setup_chr_count : stageCache().chrRows;
	return rows > 0 || sourceBackedMpParticipants() > 0;
}

/* The pointer checks' rules, for a character with a prop. */
__attribute__((always_inline)) inline bool chrPointerPasses(chrdata *chr)
{
	const u8 type = chr->prop->type;
	return type == PROPTYPE_PLAYER || (type == PROPTYPE_CHR && sourceContainsChrnum(chr->chrnum) && chrRowsPositive())
			|| s_aiGraphRuntimeChrIsSourceSpawned(chr);
}

/* The state pointer check's rules, for a character with or without a prop (rule 3 asks no prop of it). */
__attribute__((always_inline)) inline bool chrStatePasses(chrdata *chr)
{
	return isPlayerProp(chr) || (sourceContainsChrnum(chr->chrnum) && chrRowsPositive())
			|| s_aiGraphRuntimeChrIsSourceSpawned(chr);
}

/* s_aiGraphRequireRuntimeCharacterStatePointer passes any character while the level graph is active with its AI
 * lists (its last rule); the rules before it give only the note's row count and number. */
__attribute__((always_inline)) inline bool chrStatePassesWithLists(const chrdata *chr)
{
	return chr && S().level_graph_active && s_aiGraphSourcePresent(S().ai_lists_path);
}

/* A gate's check of the running character: ok, and for the note the row count and the number. */
struct ChrCheck {
	s32 ok = 1;
	s32 count = 0;
	s32 chrnum = -1;
};

/* requireOptionalChrPointer; with detail false (the note is written) the count and number stay unset when the
 * character passes. The results come back in a record, not through pointers: the record comes back in registers,
 * and reading it whole right after two separate writes to its memory stalls the load on every command. */
__attribute__((always_inline)) inline ChrCheck optionalChrPointer(const char *action, chrdata *chr, bool detail)
{
	ChrCheck c;
	if (!detail && (!chr || !chr->prop || chrPointerPasses(chr))) {
		return c;
	}
	c.ok = s_aiGraphRequireOptionalRuntimeCharacterPointer(action, chr, &c.count, &c.chrnum);
	return c;
}

/* requireOptionalChrStatePointer, the same way. */
__attribute__((always_inline)) inline ChrCheck optionalChrStatePointer(const char *action, chrdata *chr, bool detail)
{
	ChrCheck c;
	if (!detail && (!chr || chrStatePasses(chr))) {
		return c;
	}
	c.ok = s_aiGraphRequireOptionalRuntimeCharacterStatePointer(action, chr, &c.count, &c.chrnum);
	return c;
}

/* s_aiGraphChrIdIsRuntimeSelector. */
inline bool isChrSelector(s32 chr_id)
{
	switch (chr_id) {
	case CHRREF_OTHERPLAYER:
	case CHRREF_TRACKEDPLAYER:
	case CHRREF_ANTI:
	case CHRREF_COOP:
	case CHRREF_TARGET:
	case CHRREF_VAREK:
	case CHRREF_DUP:
	case CHRREF_SEESHOT:
	case CHRREF_SEEDIE:
	case CHRREF_PRESET:
	case CHRREF_SELF:
		return true;
	default:
		return false;
	}
}

/* chrFindById for the gates' references. The number index (g_Chrnums ascending, g_ChrIndexes their slots) is
 * searched by halves on every look-up, and the gates resolve the same few numbers command after command; so where a
 * number was found is remembered, and proved again on each use: the number still stands there and neither
 * neighbour holds it, so in the ascending index it stands nowhere else and the search finds it there. Nothing
 * needs forgetting: a position that no longer holds (the index changed, or another number took the hint) and a
 * number not found take chrFindById itself. */
constexpr s32 CHR_INDEX_HINTS = 256;
extern s32 g_ChrIndexHints[CHR_INDEX_HINTS];
/* chrFindById, and the position of what it found (refs.cpp). */
__attribute__((noinline)) chrdata *findChrAndLearn(chrdata *basechr, s32 chr_id, s32 num);

__attribute__((always_inline)) inline chrdata *findChr(chrdata *basechr, s32 chr_id)
{
	const s32 num = chrResolveId(basechr, chr_id);
	const s32 n = g_NumChrs, i = g_ChrIndexHints[(u32)num % CHR_INDEX_HINTS];
	const s16 *nums = g_Chrnums;
	if (nums && g_ChrIndexes && g_ChrSlots && (u32)i < (u32)n && nums[i] == num
			&& (i == 0 || nums[i - 1] != num) && (i + 1 == n || nums[i + 1] != num)) {
		const s32 slot = g_ChrIndexes[i];
		if (slot >= 0 && slot < g_NumChrSlots) {
			return &g_ChrSlots[slot];
		}
	}
	return findChrAndLearn(basechr, chr_id, num);
}

/* The character reference resolver (s_aiGraphRequireRuntimeCharacterRefFromBase, or with optional
 * s_aiGraphResolveOptionalRuntimeCharacterRefOrSelector): the same result and character; with detail false the
 * count stays unset when the reference passes. The character is looked up once, here. */
__attribute__((always_inline)) inline s32 resolveChrRef(const char *action, chrdata *basechr, s32 chr_id,
		bool optional, bool detail, s32 *out_count, chrdata **out_chr)
{
	if (chr_id < 0) {
		return s_aiGraphResolveFoundCharacterRef(action, chr_id, nullptr, optional, out_count, out_chr);
	}
	chrdata *chr = findChr(basechr, chr_id);
	if (!detail) {
		if (chr && chr->prop) {
			const u8 type = chr->prop->type;
			if (type == PROPTYPE_PLAYER
					|| (type == PROPTYPE_CHR
							&& (isChrSelector(chr_id) || (sourceContainsChrnum(chr->chrnum) && chrRowsPositive())))
					|| s_aiGraphRuntimeChrIsSourceSpawned(chr)) {
				*out_chr = chr;
				return 1;
			}
		} else if (optional || isChrSelector(chr_id) || sourceContainsChrnum(chr_id)) {
			// A reference to no character (or one without a prop) passes without one.
			*out_chr = nullptr;
			return 1;
		}
	}
	return s_aiGraphResolveFoundCharacterRef(action, chr_id, chr, optional, out_count, out_chr);
}

// [SECTION] node checks and branches

/* A family's node check when it needs the AI lists only: 0 inactive, 1 ready, else the full check's result. */
template <typename Full>
__attribute__((always_inline)) inline s32 aiListsNode(s32 node_count, Full full)
{
	const scenario_source_graph_state &s = S();
	if (!s.level_graph_active) {
		return 0;
	}
	if (node_count == 1 && s_aiGraphSourcePresent(s.ai_lists_path)) {
		return 1;
	}
	return full();
}

inline s32 basicMotionNode(const char *action, s32 node_count)
{
	return aiListsNode(node_count, [&] { return s_aiGraphRequireBasicMotionNode(action, node_count); });
}

inline s32 lifecycleNode(const char *action, s32 node_count)
{
	return aiListsNode(node_count, [&] { return s_aiGraphRequireCharacterLifecycleNode(action, node_count); });
}

inline s32 combatNode(const char *kind, const char *action, s32 node_count)
{
	return aiListsNode(node_count, [&] { return s_aiGraphRequireCombatNode(kind, action, node_count); });
}

/* s_aiGraphApplyBranch. */
inline void applyBranch(s32 branch_taken, s32 label, s32 false_offset)
{
	if (branch_taken) {
		const u32 target = chraiGoToLabel(g_Vars.ailist, g_Vars.aioffset, (u8)label);
		if (target != g_Vars.aioffset) {
			g_Vars.aioffset = target;
			return;
		}
		// A missing label sends the list back to its start; for a command at the start itself that would run the
		// same command again at once, for ever. Such a command goes on past itself instead.
	}
	g_Vars.aioffset += (u32)false_offset;
}

/* s_aiGraphExecuteCombatTry: the combat family's node check, the branch on the try's result and the note. */
inline s32 executeCombatTry(const char *action, s32 node_count, chrdata *chr, s32 label, s32 false_offset,
		s32 result, s32 chr_count, s32 source_chr, s32 *logged)
{
	if (!combatNode("action", action, node_count)) {
		return 0;
	}
	applyBranch(result, label, false_offset);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s chr=%d chr_rows=%d source_chr=%d label=%d result=%d source=%s "
			"backend=graph.ai.action.combat+ai/ailists.json",
			action, chr ? 1 : 0, chr_count, source_chr, label, result, S().ai_lists_path);
	return 1;
}

} // namespace aigraph

#endif
