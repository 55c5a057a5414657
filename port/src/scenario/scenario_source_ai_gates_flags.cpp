/*
 * AI graph gates of character stats and flags: health, shield and the
 * combat ratings of the running character, its two script flag banks, the
 * script flags of another character, the stage flags, chrflags and the
 * hidden word (own and by id) and the three flag words of an object.
 *
 * The setters follow the performed contract: the handler moves past the
 * command whatever the gate answers, so they never touch the offset. The
 * tests consume their command themselves (branch or false offset) on every
 * path on which they answer nonzero. A refused check answers 1 and acts on
 * nothing, except the chrflags and hidden flags by id: a refused reference
 * answers 0 and the handler's own look-up runs.
 *
 * Index: [SECTION] helpers, active character, flags by id, stage flags,
 * chrflags, chrflags and hidden by id, object flags.
 */
#include "scenario_source_ai.h"

#include "game/chrai.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"

extern "C" {
// The character operations the gates perform (game/chr.h and game/cheats.h; their other declarations clash with the
// gates' service header).
void chrAddHealth(chrdata *chr, f32 health);
void chrSetShield(chrdata *chr, f32 amount);
s32 cheatIsActive(s32 cheat_id);
}

namespace {

using aigraph::Active;
using aigraph::activeChr;

// [SECTION] helpers

constexpr size_t CUT = 128;
// The id that the shield setter hands to cheatIsActive; nothing else in these gates depends on a
// cheat.
constexpr s32 CHEAT_SHIELD = 12;
constexpr f32 CHEAT_SHIELD_FLOOR = 8.0f;

// Returns a reference, so the &S().…_logged pointers taken by the gates point into the shared
// state itself and keep their value from one call to the next.
scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

// Demands every bit of the mask, not just one of them. With word 0x5, mask 0x4 passes, but mask
// 0x6 fails because only 0x4 survives the AND. A zero mask passes for any word, so a test with no
// flags takes its branch as long as there is a word to test.
bool s_allBits(u32 word, u32 mask)
{
	return (word & mask) == mask;
}

// Builds the reason from the gate's kind, for example "missing scenario.ai.action.set_flag node".
// The callers report it for any node count other than 1, so zero nodes and several nodes give the
// same text. They ignore the returned value and choose their own answer.
s32 s_nodeFailure(const char *kind)
{
	return s_aiGraphRuntimeFailuref(kind, CUT, "missing scenario.ai.action.%s node", kind);
}

/* A rating setter of the running character: the field gets the value. */
template <typename T>
s32 s_rating(const char *kind, s32 node_count, chrdata *chr, s32 value, s32 *logged, T chrdata::*field)
{
	const Active a = activeChr(kind, node_count, chr, logged);
	// A zero from activeChr goes back to the handler as 0 and a negative one as 1. Both leave
	// before the field is touched, so only a positive answer reaches the write.
	if (a.r <= 0) {
		return a.r ? 1 : 0;
	}
	// A positive answer does not by itself permit the write. When live is false the gate skips it,
	// yet still notes the action and answers 1, so the handler treats the command as performed.
	if (a.live) {
		// The cast narrows to the field's own type without clamping. If T is u8, a value of 300 is
		// stored as 44, while the note below still prints 300.
		chr->*field = (T)value;
	}
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s chr_rows=%d source_chr=%d value=%d source=%s "
			"backend=graph.ai.action.%s+ai/ailists.json",
			kind, a.count, a.chrnum, value, S().ai_lists_path, kind);
	return 1;
}

/* A setter or clearer of a script flag bank of the running character. */
s32 s_flagBank(const char *kind, s32 node_count, chrdata *chr, u32 flags, u8 bank, bool set, s32 *logged)
{
	const Active a = activeChr(kind, node_count, chr, logged);
	if (a.r <= 0) {
		return a.r ? 1 : 0;
	}
	if (a.live) {
		// Both arms get the same bank, so one call changes flags in a single bank only. The
		// caller's bool picks the arm; the by-id version picks it with Op.
		set ? chrSetFlags(chr, flags, bank) : chrUnsetFlags(chr, flags, bank);
	}
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s chr_rows=%d source_chr=%d flags=0x%08x bank=%u source=%s "
			"backend=graph.ai.action.%s+ai/ailists.json",
			kind, a.count, a.chrnum, flags, (u32)bank, S().ai_lists_path, kind);
	return 1;
}

/* The inline node check of the by-id and chrflags families: 0 inactive, 1 ready, -1 a reported refusal. The node
 * comes first, then (when asked) the base character, then the AI lists. */
s32 s_node(const char *kind, s32 node_count, bool needBase, const chrdata *base, const char *noBase)
{
	// This comes before every check that can report, so a level without an active graph answers 0
	// silently and logs no failure.
	if (!S().level_graph_active) {
		return 0;
	}
	// Exactly one node is required; duplicates are refused just like a count of zero.
	if (node_count != 1) {
		s_nodeFailure(kind);
		return -1;
	}
	// When needBase is false, neither base nor noBase is read, which is why s_chrWordById may pass
	// null for both.
	if (needBase && !base) {
		s_aiGraphRuntimeFailure(kind, noBase);
		return -1;
	}
	if (!s_aiGraphSourcePresent(S().ai_lists_path)) {
		s_aiGraphRuntimeFailure(kind, "missing ai/ailists.json source");
		return -1;
	}
	return 1;
}

/* Script flags of a referenced character: set, unset, or (test) the branch. */
enum class Op { Set, Unset, Test };

// Runs the node check, resolves the reference, then either tests the bank and branches or changes
// it. Set and Unset ignore label and leave the command offset alone; Test must call applyBranch
// before each return of 1, or the script would stay on the same command.
s32 s_chrFlagById(const char *kind, s32 node_count, chrdata *basechr, s32 chrnum, u32 flags, u8 bank, Op op,
		s32 label, s32 *logged)
{
	const s32 n = s_node(kind, node_count, true, basechr, "missing base chr");
	if (n <= 0) {
		// At this point a nonzero n can only be -1. A refused test is treated as false, and it has
		// to pass the same 9 as the other applyBranch calls of this function, since they all
		// consume the same command.
		if (n && op == Op::Test) {
			aigraph::applyBranch(0, label, 9);
		}
		// Folds the three-way check into the handler's two answers: -1 becomes 1 (handled, nothing
		// done) and 0 stays 0.
		return n ? 1 : 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	// Failure to resolve is a refusal and answers 1 here, unlike s_chrWordById, which answers 0 in
	// the same situation. The !*logged argument is true only until this gate's flag has been set.
	if (!aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		if (op == Op::Test) {
			aigraph::applyBranch(0, label, 9);
		}
		return 1;
	}
	// Resolving can succeed and still leave chr null. The note then shows -1 as the target, and
	// the code below must check chr before each use.
	const s32 target = chr ? chr->chrnum : -1;
	if (op == Op::Test) {
		// The && binds tighter than the conditional, so a null chr gives 0 without chrHasFlag
		// being called, and the script takes the false path.
		const s32 result = chr && chrHasFlag(chr, flags, bank) ? 1 : 0;
		aigraph::applyBranch(result, label, 9);
		QV_AI_NOTE_ONCE(logged,
				"SCENARIO.GRAPH: AI action %s chr=%d chr_rows=%d target_chr=%d flags=0x%08x bank=%u result=%d "
				"source=%s backend=graph.ai.action.%s+ai/ailists.json",
				kind, chrnum, rows, target, flags, (u32)bank, result, S().ai_lists_path, kind);
		return 1;
	}
	// With no character to change, a setter does nothing but still answers 1, so the handler does
	// not repeat the work.
	if (chr) {
		op == Op::Set ? chrSetFlags(chr, flags, bank) : chrUnsetFlags(chr, flags, bank);
	}
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s chr=%d chr_rows=%d target_chr=%d flags=0x%08x bank=%u source=%s "
			"backend=graph.ai.action.%s+ai/ailists.json",
			kind, chrnum, rows, target, flags, (u32)bank, S().ai_lists_path, kind);
	return 1;
}

/* Stage flags: the one test of node count and AI lists, the count's reason first. */
s32 s_stageNode(const char *kind, s32 node_count)
{
	// Uses the same three answers as s_node: 0 inactive, 1 ready, -1 refused after a report. There
	// is no character parameter because stage flags need none.
	if (!S().level_graph_active) {
		return 0;
	}
	// The && stops at a wrong count, so the source is looked at only when there is exactly one
	// node. The next branch relies on this: a count of 1 there means the AI lists were absent.
	if (node_count == 1 && s_aiGraphSourcePresent(S().ai_lists_path)) {
		return 1;
	}
	if (node_count == 1) {
		s_aiGraphRuntimeFailure(kind, "missing ai/ailists.json source");
	} else {
		s_nodeFailure(kind);
	}
	return -1;
}

s32 s_stageFlag(const char *kind, s32 node_count, u32 flags, bool set, s32 *logged)
{
	// A refusal answers 1 without changing the flags; an inactive graph answers 0 and leaves the
	// work to the handler.
	const s32 n = s_stageNode(kind, node_count);
	if (n <= 0) {
		return n ? 1 : 0;
	}
	// The stage flags are the stage's one word: no character goes with them.
	set ? chrSetStageFlag(nullptr, flags) : chrUnsetStageFlag(nullptr, flags);
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s flags=0x%08x source=%s backend=graph.ai.action.%s+ai/ailists.json", kind,
			flags, S().ai_lists_path, kind);
	return 1;
}

/* chrflags of the running character: set, unset or test. */
s32 s_chrflag(const char *kind, s32 node_count, chrdata *chr, u32 flags, Op op, s32 label, s32 *logged)
{
	// The running character is its own base here, so a null chr is reported as "missing chr" and
	// gives -1.
	const s32 n = s_node(kind, node_count, true, chr, "missing chr");
	if (n == 0) {
		return 0;
	}
	s32 rows = 0, chrnum = -1;
	// The order matters: n < 0 covers a null chr, and the || then skips the state check. Past this
	// block chr is known to be non-null, which the direct reads and writes below depend on.
	if (n < 0 || !s_aiGraphRequireRuntimeCharacterStatePointer(kind, chr, &rows, &chrnum)) {
		if (op == Op::Test) {
			aigraph::applyBranch(0, label, 7);
		}
		return 1;
	}
	if (op == Op::Test) {
		// Tests the word directly, so all requested bits must be set; having some of them counts
		// as false.
		const s32 result = s_allBits(chr->chrflags, flags) ? 1 : 0;
		aigraph::applyBranch(result, label, 7);
		QV_AI_NOTE_ONCE(logged,
				"SCENARIO.GRAPH: AI action %s chr_rows=%d target_chr=%d flags=0x%08x result=%d source=%s "
				"backend=graph.ai.action.%s+ai/ailists.json",
				kind, rows, chr->chrnum, flags, result, S().ai_lists_path, kind);
		return 1;
	}
	// The conditional is evaluated as a whole before the assignment. Starting from 0x0C, setting
	// 0x03 gives 0x0F, and unsetting 0x04 gives 0x08; bits outside the mask keep their value.
	chr->chrflags = op == Op::Set ? chr->chrflags | flags : chr->chrflags & ~flags;
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s chr_rows=%d target_chr=%d flags=0x%08x source=%s "
			"backend=graph.ai.action.%s+ai/ailists.json",
			kind, rows, chr->chrnum, flags, S().ai_lists_path, kind);
	return 1;
}

/* chrflags or hidden of a referenced character or selector. A refused reference answers 0: the handler's own
 * look-up runs. */
s32 s_chrWordById(const char *kind, s32 node_count, chrdata *basechr, s32 chrnum, u32 flags, u32 chrdata::*word,
		Op op, s32 label, s32 *logged)
{
	// No base character is demanded at this stage, so a null basechr goes on to the resolver,
	// which decides whether the reference can be used.
	const s32 n = s_node(kind, node_count, false, nullptr, nullptr);
	if (n <= 0) {
		if (n && op == Op::Test) {
			aigraph::applyBranch(0, label, 8);
		}
		return n ? 1 : 0;
	}
	s32 rows = 0, selector = 0;
	chrdata *chr = nullptr;
	// Even a test leaves without applyBranch here. The answer is 0, so the handler runs its own
	// look-up on the same command; moving the offset first would make it read from the wrong
	// place.
	if (!s_aiGraphResolveOptionalRuntimeCharacterRefOrSelector(kind, basechr, chrnum, &rows, &chr, &selector)) {
		return 0;
	}
	const s32 target = chr ? chr->chrnum : -1;
	if (op == Op::Test) {
		// The member pointer selects chrflags or hidden, letting one body serve both words. A null
		// chr short-circuits to false before the word is read.
		const s32 result = chr && s_allBits(chr->*word, flags) ? 1 : 0;
		aigraph::applyBranch(result, label, 8);
		QV_AI_NOTE_ONCE(logged,
				"SCENARIO.GRAPH: AI action %s chr=%d chr_rows=%d target_chr=%d selector=%d flags=0x%08x result=%d "
				"source=%s backend=graph.ai.action.%s+ai/ailists.json",
				kind, chrnum, rows, target, selector, flags, result, S().ai_lists_path, kind);
		return 1;
	}
	if (chr) {
		// Only the given bits of the selected word change; the rest are written back as they were.
		chr->*word = op == Op::Set ? chr->*word | flags : chr->*word & ~flags;
	}
	// The applied value separates a real change (1) from a reference that resolved to no character
	// (0), as both answer 1.
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s chr=%d chr_rows=%d target_chr=%d selector=%d flags=0x%08x applied=%d "
			"source=%s backend=graph.ai.action.%s+ai/ailists.json",
			kind, chrnum, rows, target, selector, flags, chr ? 1 : 0, S().ai_lists_path, kind);
	return 1;
}

/* An object's flag word chosen by the bank: set, unset or test. */
s32 s_objFlag(const char *kind, s32 node_count, s32 tag_id, u32 flags, s32 bank, Op op, s32 label, s32 *logged)
{
	// The node check is written out here instead of going through s_node because objects also need
	// the objects source to be present.
	if (!S().level_graph_active) {
		return 0;
	}
	// Collects all three kinds of refusal (node count, sources, tag) so that they share one exit,
	// where a test takes its false path once.
	bool refused = false;
	if (node_count != 1) {
		s_nodeFailure(kind);
		refused = true;
	} else if (!s_aiGraphSourcePresent(S().ai_lists_path) || !s_aiGraphSourcePresent(S().objects_path)) {
		s_aiGraphRuntimeFailure(kind, "missing ai/ailists.json or objects.json source");
		refused = true;
	}
	s32 rows = 0;
	defaultobj *obj = nullptr;
	// The tag is resolved only if nothing was refused before, so an earlier failure is not
	// followed by a second report about the tag.
	if (!refused && !s_aiGraphResolveOptionalRuntimeObjectTag(kind, tag_id, &rows, &obj)) {
		refused = true;
	}
	if (refused) {
		// This must run before the return of 1, as the handler will not move past a test's
		// command. All applyBranch calls of this test pass the same 8.
		if (op == Op::Test) {
			aigraph::applyBranch(0, label, 8);
		}
		return 1;
	}
	// An object without a prop is treated like no object at all: word stays null, a test is false
	// and a setter changes nothing. Later code checks word alone, so a null from the bank look-up
	// would take the same path.
	u32 *word = obj && obj->prop ? s_aiGraphObjectFlagBank(obj, bank) : nullptr;
	if (op == Op::Test) {
		// The null check comes first, so *word is read only when there is an object word to test.
		const s32 result = word && s_allBits(*word, flags) ? 1 : 0;
		aigraph::applyBranch(result, label, 8);
		QV_AI_NOTE_ONCE(logged,
				"SCENARIO.GRAPH: AI action %s tag=%d object_rows=%d bank=%d flags=0x%08x result=%d source=%s "
				"objects=%s backend=graph.ai.action.%s+objects.json",
				kind, tag_id, rows, bank, flags, result, S().ai_lists_path, S().objects_path, kind);
		return 1;
	}
	if (word) {
		*word = op == Op::Set ? *word | flags : *word & ~flags;
	}
	// As with characters, applied=0 marks a command that was accepted but had no word to change.
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s tag=%d object_rows=%d bank=%d flags=0x%08x applied=%d source=%s "
			"objects=%s backend=graph.ai.action.%s+objects.json",
			kind, tag_id, rows, bank, flags, word ? 1 : 0, S().ai_lists_path, S().objects_path, kind);
	return 1;
}

} // namespace

extern "C" {

// [SECTION] active character

s32 scenarioSourceAiGraphExecuteAddHealth(chrdata *chr, f32 amount)
{
	const Active a = activeChr("add_health", S().level_ai_add_health_node_count, chr, &S().ai_action_add_health_logged);
	if (a.r <= 0) {
		return a.r ? 1 : 0;
	}
	// The amount is passed on unchanged, with no limit applied in this gate.
	if (a.live) {
		chrAddHealth(chr, amount);
	}
	QV_AI_NOTE_ONCE(&S().ai_action_add_health_logged,
			"SCENARIO.GRAPH: AI action add_health chr_rows=%d source_chr=%d amount=%.3f source=%s "
			"backend=graph.ai.action.add_health+ai/ailists.json",
			a.count, a.chrnum, amount, S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetShield(chrdata *chr, f32 amount)
{
	const Active a = activeChr("set_shield", S().level_ai_set_shield_node_count, chr, &S().ai_action_set_shield_logged);
	if (a.r <= 0) {
		return a.r ? 1 : 0;
	}
	// The floor is applied before the live check and outside it, so the note prints the raised
	// amount even when no shield is set. It only ever raises the request: with the cheat active, 0
	// becomes 8.0, and without it 0 stays 0.
	if (cheatIsActive(CHEAT_SHIELD) && amount < CHEAT_SHIELD_FLOOR) {
		amount = CHEAT_SHIELD_FLOOR;
	}
	if (a.live) {
		chrSetShield(chr, amount);
	}
	QV_AI_NOTE_ONCE(&S().ai_action_set_shield_logged,
			"SCENARIO.GRAPH: AI action set_shield chr_rows=%d source_chr=%d value=%.3f source=%s "
			"backend=graph.ai.action.set_shield+ai/ailists.json",
			a.count, a.chrnum, amount, S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetReactionSpeed(chrdata *chr, s32 speed)
{
	return s_rating("set_reaction_speed", S().level_ai_set_reaction_speed_node_count, chr, speed,
			&S().ai_action_set_reaction_speed_logged, &chrdata::speedrating);
}

s32 scenarioSourceAiGraphExecuteSetRecoverySpeed(chrdata *chr, s32 speed)
{
	// The recovery speed is kept in arghrating, so that is the field to look for when tracing its
	// effect.
	return s_rating("set_recovery_speed", S().level_ai_set_recovery_speed_node_count, chr, speed,
			&S().ai_action_set_recovery_speed_logged, &chrdata::arghrating);
}

s32 scenarioSourceAiGraphExecuteSetAccuracy(chrdata *chr, s32 accuracy)
{
	return s_rating("set_accuracy", S().level_ai_set_accuracy_node_count, chr, accuracy,
			&S().ai_action_set_accuracy_logged, &chrdata::accuracyrating);
}

s32 scenarioSourceAiGraphExecuteSetDodgeRating(chrdata *chr, s32 mode, s32 rating)
{
	const Active a = activeChr("set_dodge_rating", S().level_ai_set_dodge_rating_node_count, chr,
			&S().ai_action_set_dodge_rating_logged);
	if (a.r <= 0) {
		return a.r ? 1 : 0;
	}
	if (a.live) {
		// The two conditions overlap on purpose of the mode: 0 writes only dodgerating, 1 writes
		// only maxdodgerating, and any other value, such as 2, writes both.
		if (mode != 1) {
			// Keeps the low eight bits only: 256 is stored as 0 and -1 as 255. The note prints the
			// rating as it was passed.
			chr->dodgerating = (u8)rating;
		}
		if (mode != 0) {
			chr->maxdodgerating = (u8)rating;
		}
	}
	QV_AI_NOTE_ONCE(&S().ai_action_set_dodge_rating_logged,
			"SCENARIO.GRAPH: AI action set_dodge_rating chr_rows=%d source_chr=%d mode=%d value=%d source=%s "
			"backend=graph.ai.action.set_dodge_rating+ai/ailists.json",
			a.count, a.chrnum, mode, rating, S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetUnarmedDodgeRating(chrdata *chr, s32 rating)
{
	return s_rating("set_unarmed_dodge_rating", S().level_ai_set_unarmed_dodge_rating_node_count, chr, rating,
			&S().ai_action_set_unarmed_dodge_rating_logged, &chrdata::unarmeddodgerating);
}

s32 scenarioSourceAiGraphExecuteSetFlag(chrdata *chr, u32 flags, u8 bank)
{
	return s_flagBank("set_flag", S().level_ai_set_flag_node_count, chr, flags, bank, true,
			&S().ai_action_set_flag_logged);
}

s32 scenarioSourceAiGraphExecuteUnsetFlag(chrdata *chr, u32 flags, u8 bank)
{
	return s_flagBank("unset_flag", S().level_ai_unset_flag_node_count, chr, flags, bank, false,
			&S().ai_action_unset_flag_logged);
}

s32 scenarioSourceAiGraphExecuteIfHasFlag(chrdata *chr, u32 flags, u8 bank, s32 invert, s32 label)
{
	const Active a = activeChr("if_has_flag", S().level_ai_if_has_flag_node_count, chr,
			&S().ai_action_if_has_flag_logged);
	if (a.r <= 0) {
		// A refusal is false whatever invert says. Applying invert here would make a negated test
		// branch just because its check failed.
		if (a.r) {
			aigraph::applyBranch(0, label, 9);
		}
		return a.r ? 1 : 0;
	}
	// Stays 0 when the character is not live, so such a test also takes the false path, even when
	// inverted.
	s32 result = 0;
	if (a.live) {
		// The invert applies only to a character that was tested.
		result = chrHasFlag(chr, flags, bank) ? 1 : 0;
		if (invert) {
			result = !result;
		}
	}
	// The one branch call for every accepted test; the offset is moved exactly once before the
	// answer of 1.
	aigraph::applyBranch(result, label, 9);
	QV_AI_NOTE_ONCE(&S().ai_action_if_has_flag_logged,
			"SCENARIO.GRAPH: AI action if_has_flag chr_rows=%d source_chr=%d flags=0x%08x bank=%u invert=%d "
			"result=%d source=%s backend=graph.ai.action.if_has_flag+ai/ailists.json",
			a.count, a.chrnum, flags, (u32)bank, invert, result, S().ai_lists_path);
	return 1;
}

// [SECTION] flags by id

s32 scenarioSourceAiGraphExecuteChrSetFlag(chrdata *basechr, s32 chrnum, u32 flags, u8 bank)
{
	// The 0 stands in the label position and is never read, because only Op::Test uses the label.
	return s_chrFlagById("chr_set_flag", S().level_ai_chr_set_flag_node_count, basechr, chrnum, flags, bank, Op::Set,
			0, &S().ai_action_chr_set_flag_logged);
}

s32 scenarioSourceAiGraphExecuteChrUnsetFlag(chrdata *basechr, s32 chrnum, u32 flags, u8 bank)
{
	return s_chrFlagById("chr_unset_flag", S().level_ai_chr_unset_flag_node_count, basechr, chrnum, flags, bank,
			Op::Unset, 0, &S().ai_action_chr_unset_flag_logged);
}

s32 scenarioSourceAiGraphExecuteIfChrHasFlag(chrdata *basechr, s32 chrnum, u32 flags, u8 bank, s32 label)
{
	// Op::Test makes the shared helper consume the command itself, so the handler must not advance
	// again after an answer of 1.
	return s_chrFlagById("if_chr_has_flag", S().level_ai_if_chr_has_flag_node_count, basechr, chrnum, flags, bank,
			Op::Test, label, &S().ai_action_if_chr_has_flag_logged);
}

// [SECTION] stage flags

s32 scenarioSourceAiGraphExecuteSetStageFlag(u32 flags)
{
	return s_stageFlag("set_stage_flag", S().level_ai_set_stage_flag_node_count, flags, true,
			&S().ai_action_set_stage_flag_logged);
}

s32 scenarioSourceAiGraphExecuteUnsetStageFlag(u32 flags)
{
	return s_stageFlag("unset_stage_flag", S().level_ai_unset_stage_flag_node_count, flags, false,
			&S().ai_action_unset_stage_flag_logged);
}

s32 scenarioSourceAiGraphExecuteIfStageFlagEq(u32 flags, s32 expected, s32 label)
{
	const s32 n = s_stageNode("if_stage_flag_eq", S().level_ai_if_stage_flag_eq_node_count);
	if (n <= 0) {
		if (n) {
			// Refusal takes the false path even when expected is 0. It does not count as "flag not
			// set", so a script waiting for a cleared flag does not branch on a failed check.
			aigraph::applyBranch(0, label, 8);
		}
		return n ? 1 : 0;
	}
	// Turns the answer into a plain bool, so the comparison with expected does not depend on which
	// nonzero value comes back.
	const bool has = chrHasStageFlag(nullptr, flags) != 0;
	// Any other expected value never branches.
	const s32 result = (has && expected == 1) || (!has && expected == 0) ? 1 : 0;
	aigraph::applyBranch(result, label, 8);
	QV_AI_NOTE_ONCE(&S().ai_action_if_stage_flag_eq_logged,
			"SCENARIO.GRAPH: AI action if_stage_flag_eq flags=0x%08x expected=%d result=%d source=%s "
			"backend=graph.ai.action.if_stage_flag_eq+ai/ailists.json",
			flags, expected, result, S().ai_lists_path);
	return 1;
}

// [SECTION] chrflags

s32 scenarioSourceAiGraphExecuteSetChrflag(chrdata *chr, u32 flags)
{
	return s_chrflag("set_chrflag", S().level_ai_set_chrflag_node_count, chr, flags, Op::Set, 0,
			&S().ai_action_set_chrflag_logged);
}

s32 scenarioSourceAiGraphExecuteUnsetChrflag(chrdata *chr, u32 flags)
{
	return s_chrflag("unset_chrflag", S().level_ai_unset_chrflag_node_count, chr, flags, Op::Unset, 0,
			&S().ai_action_unset_chrflag_logged);
}

s32 scenarioSourceAiGraphExecuteIfHasChrflag(chrdata *chr, u32 flags, s32 label)
{
	return s_chrflag("if_has_chrflag", S().level_ai_if_has_chrflag_node_count, chr, flags, Op::Test, label,
			&S().ai_action_if_has_chrflag_logged);
}

// [SECTION] chrflags and hidden by id

s32 scenarioSourceAiGraphExecuteChrSetChrflag(chrdata *basechr, s32 chrnum, u32 flags)
{
	// The member pointer is what ties this gate to chrflags; the hidden gates below differ only in
	// passing &chrdata::hidden, so a change to the helper affects both families.
	return s_chrWordById("chr_set_chrflag", S().level_ai_chr_set_chrflag_node_count, basechr, chrnum, flags,
			&chrdata::chrflags, Op::Set, 0, &S().ai_action_chr_set_chrflag_logged);
}

s32 scenarioSourceAiGraphExecuteChrUnsetChrflag(chrdata *basechr, s32 chrnum, u32 flags)
{
	return s_chrWordById("chr_unset_chrflag", S().level_ai_chr_unset_chrflag_node_count, basechr, chrnum, flags,
			&chrdata::chrflags, Op::Unset, 0, &S().ai_action_chr_unset_chrflag_logged);
}

s32 scenarioSourceAiGraphExecuteIfChrHasChrflag(chrdata *basechr, s32 chrnum, u32 flags, s32 label)
{
	return s_chrWordById("if_chr_has_chrflag", S().level_ai_if_chr_has_chrflag_node_count, basechr, chrnum, flags,
			&chrdata::chrflags, Op::Test, label, &S().ai_action_if_chr_has_chrflag_logged);
}

s32 scenarioSourceAiGraphExecuteChrSetHiddenFlag(chrdata *basechr, s32 chrnum, u32 flags)
{
	return s_chrWordById("chr_set_hidden_flag", S().level_ai_chr_set_hidden_flag_node_count, basechr, chrnum, flags,
			&chrdata::hidden, Op::Set, 0, &S().ai_action_chr_set_hidden_flag_logged);
}

s32 scenarioSourceAiGraphExecuteChrUnsetHiddenFlag(chrdata *basechr, s32 chrnum, u32 flags)
{
	return s_chrWordById("chr_unset_hidden_flag", S().level_ai_chr_unset_hidden_flag_node_count, basechr, chrnum,
			flags, &chrdata::hidden, Op::Unset, 0, &S().ai_action_chr_unset_hidden_flag_logged);
}

s32 scenarioSourceAiGraphExecuteIfChrHasHiddenFlag(chrdata *basechr, s32 chrnum, u32 flags, s32 label)
{
	// Like the chrflags test by id, this can answer 0 with the offset unmoved when the reference
	// is refused, so the handler must be ready to do the whole test itself.
	return s_chrWordById("if_chr_has_hidden_flag", S().level_ai_if_chr_has_hidden_flag_node_count, basechr, chrnum,
			flags, &chrdata::hidden, Op::Test, label, &S().ai_action_if_chr_has_hidden_flag_logged);
}

// [SECTION] object flags

s32 scenarioSourceAiGraphExecuteSetObjFlag(s32 tag_id, u32 flags, s32 bank)
{
	// The object is found by tag alone, with no running character involved, and bank selects which
	// of its flag words is changed.
	return s_objFlag("set_obj_flag", S().level_ai_set_obj_flag_node_count, tag_id, flags, bank, Op::Set, 0,
			&S().ai_action_set_obj_flag_logged);
}

s32 scenarioSourceAiGraphExecuteUnsetObjFlag(s32 tag_id, u32 flags, s32 bank)
{
	return s_objFlag("unset_obj_flag", S().level_ai_unset_obj_flag_node_count, tag_id, flags, bank, Op::Unset, 0,
			&S().ai_action_unset_obj_flag_logged);
}

s32 scenarioSourceAiGraphExecuteIfObjHasFlag(s32 tag_id, u32 flags, s32 bank, s32 label)
{
	// Unlike the hidden and chrflags tests by id, a tag that is refused answers 1 on the false
	// path, so the handler does not look the object up again.
	return s_objFlag("if_obj_has_flag", S().level_ai_if_obj_has_flag_node_count, tag_id, flags, bank, Op::Test,
			label, &S().ai_action_if_obj_has_flag_logged);
}

} // extern "C"
