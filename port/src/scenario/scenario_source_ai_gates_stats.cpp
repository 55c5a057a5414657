/*
 * AI graph gates of quips, setup shuffles, attack orders and character
 * stats: a character's quip from its bank, the training staff's lines, the two stages' placement shuffles of
 * tagged objects, the attack of a given amount, morale, alertness (own,
 * another character's and the squadron's), hearing, view distance, grenade
 * probability, the character number and the maximum damage of a character
 * or the running vehicle.
 *
 * The quips, the shuffles and the attack order follow the handled
 * contract: they consume their command on every path on which they answer
 * nonzero. The stat gates follow the performed contract: the handler moves
 * past the command whatever the gate answers, so they never touch the
 * offset; a refused check answers 1 and acts on nothing, except a refused
 * character reference of chr_add_morale, chr_add_alertness and
 * set_max_damage, which answers 0 so the handler's own look-up runs.
 *
 * Index: [SECTION] helpers, quips, setup shuffles, attack orders,
 * morale and alertness, senses and numbers, maximum damage.
 */
#include "scenario_source_ai.h"

#include "game/chrai.h"
#include "game/chraiquips.h"
#include "game/chrmgr.h"
#include "game/player.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "scenario_source_ai_internal.h"
#include "scenario_source_ai_gate_helpers.h"
#include "scenario_source_ai_svc.h"

extern "C" {
// The operations the gates perform (game/chr.h, game/chraction.h, game/hover.h and game/cheats.h; their other
// declarations clash with the gates' service header).
s32 cheatIsActive(s32 cheat_id);
void chrSetChrnum(chrdata *chr, s16 chrnum);
void chrSetMaxDamage(chrdata *chr, f32 maxdamage);
void chopperSetMaxDamage(chopperobj *chopper, s32 maxdamage);
s32 chrTryAttackAmount(chrdata *chr, u32 attackflags, s32 entityid, s32 lower, s32 upper);
// The sound player (game/propsnd.h); weak, as the handler has it, for the programs that link no sound.
s32 psPlayFromProp(s32 channelnum, s16 soundnum, s32 volflag, struct prop *prop, s16 type, u16 flags)
		__attribute__((weak));
// The subtitle of a quip (game/hudmsg.h, game/lang.h, lib/snd.h); weak as well.
void hudmsgCreateWithColour(const char *text, s32 type, u8 colournum) __attribute__((weak));
char *langGet(s32 textid) __attribute__((weak));
s32 sndIsFiltered(s32 audio_id) __attribute__((weak));
}

namespace {

using aigraph::Active;
using aigraph::activeChr;
using aigraph::memberPasses;

// [SECTION] helpers

constexpr size_t CUT = 128;
constexpr s32 CHEAT_VIEW_DISTANCE = 21;
constexpr u32 ATTACK_AMOUNT_FLAGS = 0x200;
constexpr u32 SQUAD_ANY_DISTANCE = 0x80000; // bank 0 of the running character: the squadron is raised at any range
constexpr f32 SQUAD_RANGE = 1000.0f;
constexpr s32 TEAM_LIST_MAX = TEAMLIST_ENTRIES;
constexpr s16 SPEECH_TYPE = 9;
constexpr u32 THANKS_ROWS = sizeof(g_CiThanksQuips) / sizeof(g_CiThanksQuips[0]);
constexpr u32 QUIP_TEXT_ROWS = sizeof(g_QuipTexts) / sizeof(g_QuipTexts[0]);
constexpr u8 RACE_ZOZEVO_QUIPS = 1;
constexpr s16 HEAD_DOROZ_QUIPS = 41;
constexpr f32 QUIP_NEARBY = 7000.0f;
constexpr u32 QUIP_NO_ALTERNATIVE_FLAG = 0x8000000; // bank 1: cleared when no line could be said
constexpr s16 QUIP_SOUND_RECORDED = 846; // played and recorded as the next one

/* A staff line of a table of rows of three by the morale byte and a draw; 0 (none) past the table's rows. */
template <size_t ROWS> s16 s_staffLine(const s16 (&table)[ROWS][3], u8 morale)
{
	const u32 r = rngRandom();
	return morale < ROWS ? table[morale][r % 3] : 0;
}

scenario_source_graph_state &S()
{
	return s_ActiveScenarioGraphs;
}

/* A byte of the running character set, raised (saturating at 255) or lowered (saturating at 0). */
enum class Op { Set, Add, Subtract };

s32 s_byteStat(const char *kind, s32 node_count, chrdata *chr, s32 value, Op op, u8 chrdata::*field, s32 *logged)
{
	const Active a = activeChr(kind, node_count, chr, logged);
	if (a.r <= 0) {
		return a.r ? 1 : 0;
	}
	if (a.live) {
		u8 *dst = &(chr->*field);
		op == Op::Set ? (void)(*dst = (u8)value) : op == Op::Add ? incrementByte(dst, value) : decrementByte(dst, value);
	}
	QV_AI_NOTE_ONCE(logged,
			"SCENARIO.GRAPH: AI action %s chr_rows=%d source_chr=%d %s=%d source=%s "
			"backend=graph.ai.action.%s+ai/ailists.json",
			kind, a.count, a.chrnum, op == Op::Set ? "value" : "amount", value, S().ai_lists_path, kind);
	return 1;
}

/* The own checks of chr_add_morale, chr_add_alertness, increase_squadron_alertness and set_max_damage: 0 inactive,
 * 1 ready, -1 a reported refusal. The node comes first, then the running character (or vehicle), then the AI lists. */
s32 s_ownNode(const char *kind, s32 node_count, bool present, const char *absent)
{
	if (!S().level_graph_active) {
		return 0;
	}
	if (node_count != 1) {
		s_aiGraphRuntimeFailuref(kind, CUT, "missing scenario.ai.action.%s node", kind);
		return -1;
	}
	if (!present) {
		s_aiGraphRuntimeFailure(kind, absent);
		return -1;
	}
	if (!s_aiGraphSourcePresent(S().ai_lists_path)) {
		s_aiGraphRuntimeFailure(kind, "missing ai/ailists.json source");
		return -1;
	}
	return 1;
}

/* Where a team list must end at the latest: the end of the team table it lies in, else a table's length. */
const s16 *s_teamEnd(const s16 *ids)
{
	return aigraph::listEnd(ids, g_TeamList, TEAMLIST_ENTRIES, TEAM_LIST_MAX);
}

/* Another character's byte raised by the amount (chr_add_morale, chr_add_alertness). A refused reference answers
 * 0: the handler's own look-up runs. */
s32 s_chrAdd(const char *kind, s32 node_count, chrdata *basechr, s32 amount, s32 chrnum, u8 chrdata::*field,
		bool needs_prop, s32 *logged)
{
	const s32 n = s_ownNode(kind, node_count, basechr != nullptr, "missing base chr");
	if (n <= 0) {
		return n ? 1 : 0;
	}
	s32 rows = 0;
	chrdata *chr = nullptr;
	if (!aigraph::resolveChrRef(kind, basechr, chrnum, false, !*logged, &rows, &chr)) {
		return 0;
	}
	const bool applied = chr && (!needs_prop || chr->prop);
	if (applied) {
		incrementByte(&(chr->*field), amount);
	}
	const s32 target = chr ? chr->chrnum : -1;
	if (needs_prop) {
		QV_AI_NOTE_ONCE(logged,
				"SCENARIO.GRAPH: AI action %s chr=%d chr_rows=%d target_chr=%d amount=%d applied=%d source=%s "
				"backend=graph.ai.action.%s+ai/ailists.json",
				kind, chrnum, rows, target, amount, applied ? 1 : 0, S().ai_lists_path, kind);
	} else {
		QV_AI_NOTE_ONCE(logged,
				"SCENARIO.GRAPH: AI action %s chr=%d chr_rows=%d target_chr=%d amount=%d source=%s "
				"backend=graph.ai.action.%s+ai/ailists.json",
				kind, chrnum, rows, target, amount, S().ai_lists_path, kind);
	}
	return 1;
}

bool s_canTakeMaxDamage(chrdata *chr)
{
	if (!chr || !chr->prop || chrIsDead(chr)) {
		return false;
	}
	const s8 t = chr->actiontype;
	return t != ACT_DIE && t != ACT_DEAD && t != ACT_DRUGGEDDROP && t != ACT_DRUGGEDKO && t != ACT_DRUGGEDCOMINGUP;
}

/* The quip bank of a character and the row in it (byte 3 of the command, adjusted as the bank wants). */
struct QuipBank {
	s16 (*rows)[4] = nullptr;
	s32 count = 0;
	s32 row = 0;
	bool special = false;
};

QuipBank s_quipBank(chrdata *chr, s32 row, s32 quip_flags)
{
	QuipBank b;
	b.row = row;
	if (chr->race == RACE_ZOZEVO_QUIPS) {
		b.rows = g_ZozevoQuipBank;
		b.count = (s32)(sizeof(g_ZozevoQuipBank) / sizeof(g_ZozevoQuipBank[0]));
		b.row = row > 5 ? 0 : row;
	} else if (chr->headnum == HEAD_DOROZ_QUIPS) {
		b.rows = g_DorozQuipBank;
		b.count = (s32)(sizeof(g_DorozQuipBank) / sizeof(g_DorozQuipBank[0]));
		b.row = row > 2 ? (s32)(rngRandom() & 1) : row;
	} else if (quip_flags) {
		b.rows = g_SpecialQuipBank;
		b.count = (s32)(sizeof(g_SpecialQuipBank) / sizeof(g_SpecialQuipBank[0]));
		b.special = true;
	} else {
		if (chr->voicebox > 3) {
			chr->voicebox = 3;
		}
		b.rows = g_GuardQuipBank + chr->voicebox * QUIPBANK_GUARD_ROWS_PER_VOICE;
		b.count = QUIPBANK_GUARD_ROWS_PER_VOICE;
	}
	return b;
}

/* The player that was current before a quip chose the addressed one; made current again on every return. */
class QuipPlayer {
public:
	QuipPlayer() : m_Saved(g_Vars.currentplayernum) {}
	~QuipPlayer() { restore(); }
	void restore()
	{
		if (g_Vars.currentplayernum != m_Saved) {
			setCurrentPlayerNum(m_Saved);
		}
	}
	void set(s32 n)
	{
		if (n != g_Vars.currentplayernum) {
			setCurrentPlayerNum(n);
		}
	}

private:
	s32 m_Saved;
};

/* The player slot check; a slot that yields no player is refused. */
bool s_quipPlayerSlot(const char *kind, s32 num, player **out)
{
	s_aiGraphRequireRuntimePlayerSlot(kind, num, out);
	return *out != nullptr;
}

} // namespace

extern "C" {

// [SECTION] quips

s32 scenarioSourceAiGraphExecuteSayQuip(chrdata *basechr, s32 chr_id, s32 row_arg, s32 probability_arg,
		s32 sound_gap, s32 nearby_mode, s32 quip_flags, s32 text_index, s32 colour)
{
	const char *kind = "say_quip";
	scenario_source_graph_state &s = S();
	const s32 n = s_aiGraphRequireQuipShuffleNode(kind, s.level_ai_say_quip_node_count, 0);
	if (n == 0) {
		return 0;
	}
	if (n < 0) {
		s_aiGraphConsume(10);
		return 1;
	}
	// The character whose player sees the text, and the running character, which is needed. Both checks count the
	// character rows (a selector's reference leaves its count unset).
	s32 chrRows = 0, stateRows = 0, sourceChr = -1;
	chrdata *target = nullptr;
	// Once the note is written the counts are not needed: the passing rules settle most commands inline.
	const bool detail = !s.ai_action_say_quip_logged;
	const bool statePasses = !detail
			&& (aigraph::chrStatePassesWithLists(basechr) || (basechr && aigraph::chrStatePasses(basechr)));
	if (!aigraph::resolveChrRef(kind, basechr, chr_id, false, detail, &chrRows, &target)
			|| (!statePasses && !s_aiGraphRequireRuntimeCharacterStatePointer(kind, basechr, &stateRows, &sourceChr))
			|| !basechr) {
		s_aiGraphConsume(10);
		return 1;
	}
	chrdata *chr = basechr;
	const QuipBank bank = s_quipBank(chr, row_arg, quip_flags);
	if (row_arg == 0 && probability_arg == 0 && nearby_mode == 0) {
		chr->soundtimer = 0;
		s_aiGraphConsume(10);
		return 1;
	}
	// A row outside its bank or a text row past the table names no line: reported, and the command consumed.
	if (bank.row >= bank.count || (u32)text_index > QUIP_TEXT_ROWS) {
		s_aiGraphRuntimeFailuref(kind, CUT, "quip row %d or text row %d outside its table", bank.row, text_index);
		s_aiGraphConsume(10);
		return 1;
	}
	const s16 h = chr->headnum;
	const s32 chance = !bank.special && (h == 5 || h == 15 || h == 58 || h == 40) ? 0 : probability_arg;
	QuipPlayer current;
	s32 playerChecked = 0;
	if (target && aigraph::isPlayerProp(target)) {
		s32 num = playermgrGetPlayerNumByProp(target->prop);
		player *p = nullptr;
		if (!s_quipPlayerSlot(kind, num, &p)) {
			s_aiGraphConsume(10);
			return 1;
		}
		playerChecked = 1;
		if (g_Vars.coopplayernum >= 0 && p->isdead) {
			num = num == g_Vars.varekplayernum ? g_Vars.coopplayernum : g_Vars.varekplayernum;
			if (!s_quipPlayerSlot(kind, num, &p)) {
				s_aiGraphConsume(10);
				return 1;
			}
			playerChecked = 2;
		}
		current.set(num);
	}
	const char *audioId = "none", *textId = "none";
	s32 checked = 0;
	const bool quiet = chr->soundgap == 0 || chr->soundgap * 60 < chr->soundtimer;
	if (quiet && (s32)(rngRandom() & 0xff) < chance) {
		const bool canTalk = nearby_mode != 0 && nearby_mode != 255;
		bool nearby = false, talking = false;
		const s16 *ids = teamGetChrIds(chr->team);
		const s16 *end = s_teamEnd(ids);
		/* The state check passes every character while the graph is active with its AI lists (its last rule), so
		 * then no mate can refuse; and where nobody can count as talking, a near mate settles the answer. Past
		 * that point, once the note (which shows the full count) is written, the walk can change nothing. */
		const bool anyPasses = s.level_graph_active && s_aiGraphSourcePresent(s.ai_lists_path);
		const bool settles = anyPasses && !canTalk && !detail;
		for (const s16 *id = ids; ids && id < end && *id != -2 && !talking && !(settles && nearby); id++) {
			chrdata *m = chrFindByLiteralId(*id);
			if (!m) {
				continue;
			}
			if (!anyPasses && !s_aiGraphRequireRuntimeCharacterStatePointer(kind, m, nullptr, nullptr)) {
				s_aiGraphConsume(10);
				return 1;
			}
			checked++;
			if (m->model && !chrIsDead(m) && m->actiontype != ACT_DEAD && m->squadron == chr->squadron
					&& m->alertness >= 100 && m != chr && chrGetDistanceToChr(chr, m->chrnum) < QUIP_NEARBY) {
				nearby = true;
				talking = m->soundtimer < 60 && canTalk;
			}
		}
		const bool speak = !talking
				&& ((!nearby && (nearby_mode == 0 || nearby_mode == 255)) || (nearby && nearby_mode != 0));
		if (speak) {
			const u32 r = rngRandom();
			// A tude past 2 would name a fifth entry of the row; it says the last.
			const s32 tude = chr->tude > 2 ? 2 : chr->tude;
			s32 col = (quip_flags & 0x80) ? 1 + tude : 1 + (s32)(r % 3);
			s16 sound = bank.rows[bank.row][col];
			bool say = audioWasNotPlayedRecently(sound) || chr->race == RACE_ZOZEVO_QUIPS;
			if (!say) {
				for (s32 i = 1; i <= 3 && !say; i++) {
					if (audioWasNotPlayedRecently(g_GuardQuipBank[bank.row][i])
							&& audioWasNotPlayedRecently(bank.rows[bank.row][i])) {
						col = i;
						sound = bank.rows[bank.row][i];
						say = true;
					}
				}
			}
			if (!say) {
				chr->soundtimer = 0;
				chr->soundgap = (u8)sound_gap;
				chrUnsetFlags(chr, QUIP_NO_ALTERNATIVE_FLAG, 1);
			} else {
				const s16 played = sound == QUIP_SOUND_RECORDED ? (s16)(QUIP_SOUND_RECORDED - 1) : sound;
				audioId = s_aiGraphResolveAudioCatalogId(kind, played, "quip");
				if (!audioId) {
					s_aiGraphConsume(10);
					return 1;
				}
				audioMarkAsRecentlyPlayed(played);
				chr->soundtimer = 0;
				chr->soundgap = (u8)sound_gap;
				chr->propsoundcount++;
				s_aiGraphPlayQuipSound(chr, played);
				if (text_index != 0) {
					const s16 text = g_QuipTexts[text_index - 1][col];
					textId = s_aiGraphResolveLangTextCatalogId(kind, text, "quip text");
					if (!textId) {
						s_aiGraphConsume(10);
						return 1;
					}
					if (!(sndIsFiltered && sndIsFiltered(played)) && hudmsgCreateWithColour && langGet) {
						hudmsgCreateWithColour(langGet(text), 6, (u8)colour);
					}
				}
			}
		}
	}
	current.restore();
	s_aiGraphConsume(10);
	QV_AI_NOTE_ONCE(&s.ai_action_say_quip_logged,
			"SCENARIO.GRAPH: AI action say_quip chr=%d chr_rows=%d target_chr=%d source_chr=%d checked=%d "
			"player_checked=%d row=%d audio_id=%s text_id=%s source=%s "
			"backend=graph.ai.action.quip_shuffle+ai/ailists.json+audio+lang",
			chr_id, chrRows > stateRows ? chrRows : stateRows, target ? target->chrnum : -1, sourceChr, checked, playerChecked, row_arg, audioId,
			textId, s.ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSayCiStaffQuip(chrdata *chr, s32 quip_type, s32 channel)
{
	const char *kind = "say_ci_staff_quip";
	scenario_source_graph_state &s = S();
	const s32 n = s_aiGraphRequireQuipShuffleNode(kind, s.level_ai_say_ci_staff_quip_node_count, 0);
	if (n == 0) {
		return 0;
	}
	s32 rows = 0, chrnum = -1;
	// A character reported missing (none, or no prop) is never used: the command is consumed without a line.
	if (n < 0 || !s_aiGraphRequireRuntimeCharacterPointer(kind, chr, &rows, &chrnum) || !chr || !chr->prop) {
		s_aiGraphConsume(4);
		return 1;
	}
	s16 sound = 0;
	switch (quip_type) {
	case 0: sound = s_staffLine(g_CiGreetingQuips, chr->morale); break;
	case 1: sound = s_staffLine(g_CiMainQuips, chr->morale); break;
	case 2: sound = s_staffLine(g_CiAnnoyedQuips, chr->morale); break;
	case 3: sound = chr->morale < THANKS_ROWS ? g_CiThanksQuips[chr->morale] : 0; break;
	default: break;
	}
	const char *audio = "none";
	if (sound != 0) {
		audio = s_aiGraphResolveAudioCatalogId(kind, sound, "CI staff quip");
		if (!audio) {
			s_aiGraphConsume(4);
			return 1;
		}
		if (psPlayFromProp) {
			psPlayFromProp((s8)channel, sound, 0, chr->prop, SPEECH_TYPE, 0);
		}
	}
	s_aiGraphConsume(4);
	QV_AI_NOTE_ONCE(&s.ai_action_say_ci_staff_quip_logged,
			"SCENARIO.GRAPH: AI action say_ci_staff_quip chr_rows=%d target_chr=%d type=%d channel=%d audio_id=%s "
			"source=%s backend=graph.ai.action.quip_shuffle+ai/ailists.json+audio",
			rows, chrnum, quip_type, (s32)(s8)channel, audio, s.ai_lists_path);
	return 1;
}

// [SECTION] setup shuffles

s32 scenarioSourceAiGraphExecuteShuffleRuinsPillars(const u8 *cmd)
{
	const char *kind = "shuffle_ruins_pillars";
	scenario_source_graph_state &s = S();
	const s32 n = s_aiGraphRequireQuipShuffleNode(kind, s.level_ai_shuffle_ruins_pillars_node_count, 1);
	if (n == 0) {
		return 0;
	}
	if (n < 0) {
		s_aiGraphConsume(18);
		return 1;
	}
	// Three draws first, then the redraws that make the three pillars different.
	const u32 i1 = rngRandom() % 5;
	u32 i2 = rngRandom() % 5;
	u32 i3 = rngRandom() % 5;
	while (i2 == i1) {
		i2 = rngRandom() % 5;
	}
	while (i3 == i2 || i3 == i1) {
		i3 = rngRandom() % 5;
	}
	// Bytes 2-4 take pillars from bytes 5-9, bytes 10-12 mines from bytes 13-17, the same choice for both.
	const u32 picks[3] = { i1, i2, i3 };
	s32 tags = 0;
	for (u32 i = 0; i < 3; i++) {
		if (s_aiGraphCopyTagPlacementChecked(kind, cmd[2 + i], cmd[5 + picks[i]], &tags)
				|| s_aiGraphCopyTagPlacementChecked(kind, cmd[10 + i], cmd[13 + picks[i]], &tags)) {
			s_aiGraphConsume(18);
			return 1;
		}
	}
	s_aiGraphConsume(18);
	QV_AI_NOTE_ONCE(&s.ai_action_shuffle_ruins_pillars_logged,
			"SCENARIO.GRAPH: AI action shuffle_ruins_pillars choices=%u/%u/%u setup_tags=%d source=%s objects=%s "
			"backend=graph.ai.action.quip_shuffle+ai/ailists.json+objects.json",
			i1, i2, i3, tags, s.ai_lists_path, s.objects_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteShufflePelagicSwitches(void)
{
	const char *kind = "shuffle_pelagic_switches";
	scenario_source_graph_state &s = S();
	const s32 n = s_aiGraphRequireQuipShuffleNode(kind, s.level_ai_shuffle_pelagic_switches_node_count, 1);
	if (n == 0) {
		return 0;
	}
	if (n < 0) {
		s_aiGraphConsume(2);
		return 1;
	}
	bool used[8] = {};
	s32 tags = 0;
	for (s32 dst = 8; dst < 16; dst++) {
		u32 src = rngRandom() & 7;
		if (used[src]) {
			for (src = 0; used[src]; src++) {
			}
		}
		if (s_aiGraphCopyTagPlacementChecked(kind, dst, (s32)src, &tags)) {
			s_aiGraphConsume(2);
			return 1;
		}
		used[src] = true;
	}
	s_aiGraphConsume(2);
	QV_AI_NOTE_ONCE(&s.ai_action_shuffle_pelagic_switches_logged,
			"SCENARIO.GRAPH: AI action shuffle_pelagic_switches setup_tags=%d source=%s objects=%s "
			"backend=graph.ai.action.quip_shuffle+ai/ailists.json+objects.json",
			tags, s.ai_lists_path, s.objects_path);
	return 1;
}

// [SECTION] attack orders

s32 scenarioSourceAiGraphExecuteTryAttackAmount(chrdata *chr, s32 arg0, s32 arg1)
{
	const char *kind = "try_attack_amount";
	scenario_source_graph_state &s = S();
	if (!s.level_graph_active) {
		return 0;
	}
	const char *reason = nullptr;
	if (s.level_ai_try_attack_amount_node_count != 1) {
		reason = "missing scenario.ai.action.try_attack_amount node";
	} else if (!chr) {
		reason = "missing chr";
	} else if (!s_aiGraphSourcePresent(s.ai_lists_path)) {
		reason = "missing ai/ailists.json source";
	}
	if (reason) {
		s_aiGraphRuntimeFailure(kind, reason);
		s_aiGraphConsume(4);
		return 1;
	}
	s32 rows = 0, chrnum = -1;
	if (!s_aiGraphRequireRuntimeCharacterPointer(kind, chr, &rows, &chrnum)) {
		s_aiGraphConsume(4);
		return 1;
	}
	if (chr->prop) {
		// A character reported missing (no prop) is never attacked with.
		chrTryAttackAmount(chr, ATTACK_AMOUNT_FLAGS, 0, arg0, arg1);
	}
	s_aiGraphConsume(4);
	QV_AI_NOTE_ONCE(&s.ai_action_try_attack_amount_logged,
			"SCENARIO.GRAPH: AI action try_attack_amount chr_rows=%d source_chr=%d arg0=%d arg1=%d source=%s "
			"backend=graph.ai.action.orders+ai/ailists.json",
			rows, chrnum, arg0, arg1, s.ai_lists_path);
	return 1;
}

// [SECTION] morale and alertness

s32 scenarioSourceAiGraphExecuteSetMorale(chrdata *chr, s32 value)
{
	return s_byteStat("set_morale", S().level_ai_set_morale_node_count, chr, value, Op::Set, &chrdata::morale,
			&S().ai_action_set_morale_logged);
}

s32 scenarioSourceAiGraphExecuteAddMorale(chrdata *chr, s32 amount)
{
	return s_byteStat("add_morale", S().level_ai_add_morale_node_count, chr, amount, Op::Add, &chrdata::morale,
			&S().ai_action_add_morale_logged);
}

s32 scenarioSourceAiGraphExecuteSubtractMorale(chrdata *chr, s32 amount)
{
	return s_byteStat("subtract_morale", S().level_ai_subtract_morale_node_count, chr, amount, Op::Subtract,
			&chrdata::morale, &S().ai_action_subtract_morale_logged);
}

s32 scenarioSourceAiGraphExecuteChrAddMorale(chrdata *basechr, s32 amount, s32 chrnum)
{
	return s_chrAdd("chr_add_morale", S().level_ai_chr_add_morale_node_count, basechr, amount, chrnum,
			&chrdata::morale, false, &S().ai_action_chr_add_morale_logged);
}

s32 scenarioSourceAiGraphExecuteSetAlertness(chrdata *chr, s32 value)
{
	return s_byteStat("set_alertness", S().level_ai_set_alertness_node_count, chr, value, Op::Set,
			&chrdata::alertness, &S().ai_action_set_alertness_logged);
}

s32 scenarioSourceAiGraphExecuteAddAlertness(chrdata *chr, s32 amount)
{
	return s_byteStat("add_alertness", S().level_ai_add_alertness_node_count, chr, amount, Op::Add,
			&chrdata::alertness, &S().ai_action_add_alertness_logged);
}

s32 scenarioSourceAiGraphExecuteSubtractAlertness(chrdata *chr, s32 amount)
{
	return s_byteStat("subtract_alertness", S().level_ai_subtract_alertness_node_count, chr, amount, Op::Subtract,
			&chrdata::alertness, &S().ai_action_subtract_alertness_logged);
}

s32 scenarioSourceAiGraphExecuteChrAddAlertness(chrdata *basechr, s32 amount, s32 chrnum)
{
	return s_chrAdd("chr_add_alertness", S().level_ai_chr_add_alertness_node_count, basechr, amount, chrnum,
			&chrdata::alertness, true, &S().ai_action_chr_add_alertness_logged);
}

s32 scenarioSourceAiGraphExecuteIncreaseSquadronAlertness(chrdata *chr, s32 amount)
{
	const char *kind = "increase_squadron_alertness";
	const s32 n = s_ownNode(kind, S().level_ai_increase_squadron_alertness_node_count, chr != nullptr, "missing chr");
	if (n <= 0) {
		return n ? 1 : 0;
	}
	s32 rows = 0, chrnum = -1;
	if (!s_aiGraphRequireRuntimeCharacterPointer(kind, chr, &rows, &chrnum)) {
		return 1;
	}
	const bool anywhere = chrHasFlag(chr, SQUAD_ANY_DISTANCE, 0) != 0;
	s32 checked = 0, affected = 0;
	const s16 *ids = teamGetChrIds(chr->team);
	const s16 *end = s_teamEnd(ids);
	for (const s16 *id = ids; ids && id < end && *id != -2; id++) {
		chrdata *m = chrFindByLiteralId(*id);
		if (!m) {
			continue;
		}
		if (!memberPasses(kind, m)) {
			// Members raised before the refused one keep their raise.
			return 1;
		}
		checked++;
		if (!m->model || chrIsDead(m) || m->actiontype == ACT_DEAD
				|| (chr->squadron != 255 && m->squadron != chr->squadron) || m == chr) {
			continue;
		}
		if (anywhere || chrGetDistanceToChr(chr, m->chrnum) < SQUAD_RANGE) {
			incrementByte(&m->alertness, amount);
			affected++;
		}
	}
	QV_AI_NOTE_ONCE(&S().ai_action_increase_squadron_alertness_logged,
			"SCENARIO.GRAPH: AI action increase_squadron_alertness chr_rows=%d source_chr=%d checked=%d amount=%d "
			"affected=%d source=%s backend=graph.ai.action.increase_squadron_alertness+ai/ailists.json",
			rows, chrnum, checked, amount, affected, S().ai_lists_path);
	return 1;
}

// [SECTION] senses and numbers

s32 scenarioSourceAiGraphExecuteSetHearDistance(chrdata *chr, f32 distance)
{
	const Active a = activeChr("set_hear_distance", S().level_ai_set_hear_distance_node_count, chr,
			&S().ai_action_set_hear_distance_logged);
	if (a.r <= 0) {
		return a.r ? 1 : 0;
	}
	if (a.live) {
		chr->hearingscale = distance;
	}
	QV_AI_NOTE_ONCE(&S().ai_action_set_hear_distance_logged,
			"SCENARIO.GRAPH: AI action set_hear_distance chr_rows=%d source_chr=%d value=%.3f source=%s "
			"backend=graph.ai.action.set_hear_distance+ai/ailists.json",
			a.count, a.chrnum, distance, S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetViewDistance(chrdata *chr, s32 value)
{
	const Active a = activeChr("set_view_distance", S().level_ai_set_view_distance_node_count, chr,
			&S().ai_action_set_view_distance_logged);
	if (a.r <= 0) {
		return a.r ? 1 : 0;
	}
	const bool applied = a.live && !cheatIsActive(CHEAT_VIEW_DISTANCE);
	if (applied) {
		chr->visionrange = (f32)value;
	}
	QV_AI_NOTE_ONCE(&S().ai_action_set_view_distance_logged,
			"SCENARIO.GRAPH: AI action set_view_distance chr_rows=%d source_chr=%d value=%d applied=%d source=%s "
			"backend=graph.ai.action.set_view_distance+ai/ailists.json",
			a.count, a.chrnum, value, applied ? 1 : 0, S().ai_lists_path);
	return 1;
}

s32 scenarioSourceAiGraphExecuteSetGrenadeProbability(chrdata *chr, s32 value)
{
	return s_byteStat("set_grenade_probability", S().level_ai_set_grenade_probability_node_count, chr, value, Op::Set,
			&chrdata::grenadeprob, &S().ai_action_set_grenade_probability_logged);
}

s32 scenarioSourceAiGraphExecuteSetChrNum(chrdata *chr, s32 value)
{
	const Active a = activeChr("set_chr_num", S().level_ai_set_chr_num_node_count, chr,
			&S().ai_action_set_chr_num_logged);
	if (a.r <= 0) {
		return a.r ? 1 : 0;
	}
	if (a.live) {
		chrSetChrnum(chr, (s16)value);
		chr->chrnum = (s16)value;
	}
	QV_AI_NOTE_ONCE(&S().ai_action_set_chr_num_logged,
			"SCENARIO.GRAPH: AI action set_chr_num chr_rows=%d source_chr=%d value=%d source=%s "
			"backend=graph.ai.action.set_chr_num+ai/ailists.json",
			a.count, a.chrnum, value, S().ai_lists_path);
	return 1;
}

// [SECTION] maximum damage

s32 scenarioSourceAiGraphExecuteSetMaxDamage(chrdata *basechr, chopperobj *hovercar, s32 chrnum, f32 maxdamage)
{
	const char *kind = "set_max_damage";
	scenario_source_graph_state &s = S();
	const s32 n = s_ownNode(kind, s.level_ai_set_max_damage_node_count, basechr || hovercar,
			"missing base chr or hovercar");
	if (n <= 0) {
		return n ? 1 : 0;
	}
	s32 rows = 0, vehicleRows = 0, vehicleType = -1;
	chrdata *chr = nullptr;
	bool applied = false;
	if (hovercar) {
		// The running vehicle is served first; a character alongside it is left alone.
		if (!s_aiGraphRequireRuntimeVehicleObjectPointer(kind, &hovercar->base, OBJTYPE_CHOPPER, OBJTYPE_HOVERCAR,
					&vehicleRows, &vehicleType)) {
			return 1;
		}
		chopperSetMaxDamage(hovercar, (s32)maxdamage);
		applied = true;
	} else {
		if (!aigraph::resolveChrRef(kind, basechr, chrnum, false, !s.ai_action_set_max_damage_logged, &rows, &chr)) {
			return 0;
		}
		if (s_canTakeMaxDamage(chr)) {
			chrSetMaxDamage(chr, maxdamage);
			applied = true;
		}
	}
	QV_AI_NOTE_ONCE(&s.ai_action_set_max_damage_logged,
			"SCENARIO.GRAPH: AI action set_max_damage chr=%d chr_rows=%d target_chr=%d vehicle_rows=%d "
			"source_vehicle_type=%d value=%.3f applied=%d source=%s objects=%s "
			"backend=graph.ai.action.set_max_damage+ai/ailists.json+objects.json",
			chrnum, rows, chr ? chr->chrnum : -1, vehicleRows, vehicleType, maxdamage, applied ? 1 : 0,
			s.ai_lists_path, s.objects_path);
	return 1;
}

} // extern "C"
