/*
 * The AI commands by which guards act as a squad: teams and squadrons,
 * how safe the running character judges itself, the orders it hands its
 * squad-mates by its own intent, intents and orders tested and set, cover
 * found, taken, faced and left, retreat and flight from danger, alertness
 * spread through the squadron and the squadron counts. The cover search
 * and the movement are chr_cover.cpp's; the team and squadron lists
 * chr_teams.cpp's.
 *
 * Gates: the rows whose gates hand back a yes or no (find cover, cover out
 * of sight, face cover, team orders, the unalerted team-mate) branch on it;
 * the effect gates (go to cover, alertness, intent, retreat, squadron,
 * flight, the rebuilds) leave the handler to move past the command
 * whatever they answer; the rest are full gates.
 */
#include "chrai_local.h"
#include "game/chr.h"
#include "game/chrspecial.h"
#include "lib/vars.h"
#include "game/chraction.h"
#include "game/chrai.h"
#include "game/chrdamage.h"
#include "game/guntypes.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/prop.h"
#include "scenario_source_ai.h"

/* The player's gun lies with the player library, above the characters'; without it the player counts as unarmed. */
extern "C" s32 bgunGetWeaponNum(s32 handnum) __attribute__((weak));

namespace {

// Each use compares with a strict less-than, so a mate standing at exactly 3500 is out of range.
constexpr s32 SQUAD_RANGE = 3500;
// Closes the list gathered in aiSetTeamOrders. Mates enter that list only with intent 1, 2, 4 or
// 14, so none of them can be mistaken for the end mark.
constexpr u8 INTENT_END = 57;
constexpr s32 MAX_ORDERED = 48;

// May be null, so the handlers test it before they touch a field; a test without a running
// character takes the false side.
chrdata *s_self()
{
	return g_Vars.chrdata;
}

/* A squad-mate by literal id that can act: with a model, alive, not the running character. */
chrdata *s_livingMate(s16 id, chrdata *self)
{
	chrdata *mate = chrFindByLiteralId(id);
	if (!mate || !mate->model || chrIsDead(mate) || mate->actiontype == ACT_DEAD || mate == self) {
		return nullptr;
	}
	return mate;
}

// A list ends at -2, and a null list counts as empty. The visitor cannot stop the walk, so callers
// that have their answer early must ignore the remaining ids themselves.
template <typename F> void s_forEach(s16 *ids, F f)
{
	for (s16 *id = ids; id && *id != -2; id++) {
		f(*id);
	}
}

/* Counts the list's members that pass, stopping at enough (the scores only tell apart counts up to there). */
template <typename F> s32 s_countUpTo(s16 *ids, s32 enough, F pass)
{
	s32 n = 0;
	for (s16 *id = ids; id && *id != -2 && n < enough; id++) {
		n += pass(*id) ? 1 : 0;
	}
	return n;
}

/* How far another character stands: the two props' distance (the character in hand, not looked up again by id). */
f32 s_distanceTo(chrdata *self, chrdata *other)
{
	// If either side has no prop the distance is 0, so such a mate passes the range tests made
	// with it.
	return self->prop && other->prop ? propGetDistanceToProp(self->prop, other->prop) : 0;
}

bool s_isFlagged(chrdata *chr)
{
	return (chr->flags & 0x100) != 0;
}

/* A label test with the label in the last byte. */
s32 s_labelTest(s32 (*gate)(struct chrdata *, s32), bool (*test)(chrdata *), u32 length)
{
	const u8 label = chraiByte(length - 1);
	if (!gate(s_self(), label)) {
		chraiBranch(s_self() && test(s_self()), label, length);
	}
	return 0;
}

// Reads the operand from byte 2 and the label from the last byte. A nonzero gate has already dealt
// with the command, so the list position must not be moved a second time here.
s32 s_byteTest(s32 (*gate)(struct chrdata *, s32, s32), bool (*test)(chrdata *, s32), u32 length)
{
	const s32 value = chraiByte(2);
	const u8 label = chraiByte(length - 1);
	if (!gate(s_self(), value, label)) {
		chraiBranch(s_self() && test(s_self(), value), label, length);
	}
	return 0;
}

// The two distance commands share one layout and one search; the sign of the reference distance
// tells them apart. An operand of 1000 is passed as 1000 for within and as -1000 for outside. This
// gate only reports success through assigned, so the branch is still made here.
s32 s_findCoverDist(s32 (*gate)(struct chrdata *, u16, s32, s32 *), bool outside)
{
	const u16 criteria = chraiWord(2);
	const s32 distance = (s32)chraiLong(4);
	const u8 label = chraiByte(8);
	chrdata *chr = s_self();
	s32 assigned = 0;
	if (gate(chr, criteria, distance, &assigned)) {
		chraiBranch(assigned != 0, label, 9);
		return 0;
	}
	// A stored -2^31 has no negation in 32 bits: outside it becomes the largest distance.
	const s32 refdist = !outside ? distance : distance == INT32_MIN ? INT32_MAX : -distance;
	chraiBranch(chr && chr->prop && chrAssignCoverByCriteria(chr, criteria, refdist) != -1, label, 9);
	return 0;
}

// The effect is skipped when the gate took the command or no character is running, but the list
// moves on in every case, so the gate must not advance it.
s32 s_effect(s32 (*gate)(struct chrdata *), void (*effect)(chrdata *), u32 length)
{
	if (!gate(s_self()) && s_self()) {
		effect(s_self());
	}
	chraiNext(length);
	return 0;
}

} // namespace

extern "C" {

s32 aiFindCover(void)
{
	const u16 criteria = chraiWord(2);
	const u8 label = chraiByte(4);
	chrdata *chr = g_Vars.chrdata;
	s32 assigned = 0;
	if (scenarioSourceAiGraphExecuteFindCover(chr, criteria, &assigned)) {
		chraiBranch(assigned != 0, label, 5);
		return 0;
	}
	// A result of -1 means no cover was assigned. A character without a prop fails before the
	// search is called.
	chraiBranch(chr && chr->prop && chrAssignCoverByCriteria(chr, criteria, 0) != -1, label, 5);
	return 0;
}

s32 aiGoToCover(void)
{
	const u8 speed = chraiByte(2);
	chrdata *chr = g_Vars.chrdata;
	if (!scenarioSourceAiGraphExecuteGoToCover(chr, speed) && chr) {
		chrGoToCover(chr, speed);
	}
	chraiNext(3);
	return 0;
}

// [SECTION] teams and squadrons

s32 aiChrSetTeam(void)
{
	const u8 chrnum = chraiByte(2), team = chraiByte(3);
	if (!scenarioSourceAiGraphExecuteChrSetTeam(s_self(), chrnum, team)) {
		// The anti reference stands for a whole side: the team goes to the character of each
		// filled player slot except Varek's. When antiplayernum is negative the reference takes
		// the ordinary lookup below instead.
		if (chrnum == CHRREF_ANTI && g_Vars.antiplayernum >= 0) {
			for (s32 i = 0; i < 8; i++) {
				if (i != g_Vars.varekplayernum && g_Vars.players[i] && g_Vars.players[i]->prop
						&& g_Vars.players[i]->prop->chr) {
					g_Vars.players[i]->prop->chr->team = team;
				}
			}
		} else if (chrdata *chr = chrFindById(s_self(), chrnum)) {
			chr->team = team;
		}
		chraiNext(4);
	}
	return 0;
}

s32 aiIfCompareChrPresetsTeam(void)
{
	const u8 comparison = chraiByte(2), label = chraiByte(3);
	if (scenarioSourceAiGraphExecuteIfCompareChrPresetsTeam(s_self(), comparison, label)) {
		return 0;
	}
	chrdata *self = s_self();
	bool holds = false;
	if (self) {
		chrdata *preset = chrFindById(self, CHRREF_PRESET);
		// A preset without a model is still accepted when its prop is a player's. Otherwise the
		// preset is replaced by Varek and looked up again. The replacement is stored on the
		// character, so it outlasts this test and later commands see it.
		if (!preset || (!preset->model && !(preset->prop && preset->prop->type == PROPTYPE_PLAYER))) {
			chrSetChrPreset(self, CHRREF_VAREK);
			preset = chrFindById(self, CHRREF_PRESET);
		}
		holds = preset && chrCompareTeams(preset, self, comparison);
	}
	chraiBranch(holds, label, 4);
	return 0;
}

s32 aiSetSquadron(void)
{
	const u8 squadron = chraiByte(2);
	if (!scenarioSourceAiGraphExecuteSetSquadron(s_self(), squadron) && s_self()) {
		s_self()->squadron = squadron;
	}
	chraiNext(3);
	return 0;
}

s32 aiRebuildTeams(void)
{
	if (!scenarioSourceAiGraphExecuteRebuildTeams()) {
		rebuildTeams();
	}
	chraiNext(2);
	return 0;
}

s32 aiRebuildSquadrons(void)
{
	if (!scenarioSourceAiGraphExecuteRebuildSquadrons()) {
		rebuildSquadrons();
	}
	chraiNext(2);
	return 0;
}

/* Dead only when every member with a model is dead; a squadron none of whose members has one is not. */
s32 aiIfSquadronIsDead(void)
{
	const u8 squadron = chraiByte(2), label = chraiByte(3);
	if (scenarioSourceAiGraphExecuteIfSquadronIsDead(s_self(), squadron, label)) {
		return 0;
	}
	bool any = false, alive = false;
	s_forEach(squadronGetChrIds(squadron), [&](s16 id) {
		chrdata *chr = chrFindByLiteralId(id);
		if (chr && chr->model) {
			any = true;
			// Death is tested both ways, by chrIsDead and by the action type; either one is enough
			// to keep a member from counting as alive.
			if (!chrIsDead(chr) && chr->actiontype != ACT_DEAD) {
				alive = true;
			}
		}
	});
	chraiBranch(any && !alive, label, 4);
	return 0;
}

s32 aiIfNumChrsInSquadronGreaterThan(void)
{
	const u8 count = chraiByte(2), squadron = chraiByte(3), label = chraiByte(4);
	if (scenarioSourceAiGraphExecuteIfNumChrsInSquadronGreaterThan(s_self(), count, squadron, label)) {
		return 0;
	}
	s32 n = 0;
	s_forEach(squadronGetChrIds(squadron), [&](s16 id) {
		chrdata *chr = chrFindByLiteralId(id);
		// Drugged members, from dropping to coming up, are left out along with the dead; the range
		// test relies on those action types being consecutive. The running character is not
		// skipped. The comparison below is strict: with an operand of 2, two members fail and
		// three pass.
		if (chr && chr->prop && !chrIsDead(chr) && chr->actiontype != ACT_DEAD
				&& (chr->actiontype < ACT_DRUGGEDDROP || chr->actiontype > ACT_DRUGGEDCOMINGUP)) {
			n++;
		}
	});
	chraiBranch(n > count, label, 5);
	return 0;
}

// [SECTION] safety

s32 aiIfSafetyLessThan(void)
{
	const u8 threshold = chraiByte(2), label = chraiByte(3);
	if (scenarioSourceAiGraphExecuteIfSafetyLessThan(s_self(), threshold, label)) {
		return 0;
	}
	chrdata *self = s_self();
	bool holds = false;
	if (self) {
		// The score starts at 6, or 5 once the character has any arghs, and loses points for lack
		// of company: 2 with no living team-mate in range, 1 with one or two, none with three. A
		// character with arghs and one mate near scores 5 - 1 = 4, which is below a threshold of 5
		// but not of 4.
		s32 score = chrGetNumArghs(self) > 0 ? 5 : 6;
		const s32 near = s_countUpTo(teamGetChrIds(self->team), 3, [&](s16 id) {
			chrdata *mate = s_livingMate(id, self);
			return mate && s_distanceTo(self, mate) < SQUAD_RANGE;
		});
		score -= near == 0 ? 2 : near <= 2 ? 1 : 0;
		holds = score < threshold;
	}
	chraiBranch(holds, label, 4);
	return 0;
}

s32 aiIfSafety2LessThan(void)
{
	const u8 threshold = chraiByte(2), label = chraiByte(3);
	if (scenarioSourceAiGraphExecuteIfSafety2LessThan(s_self(), threshold, label)) {
		return 0;
	}
	chrdata *self = s_self();
	bool holds = false;
	if (self) {
		// Here arghs cost two points instead of one, and the player's weapon counts too. The
		// weapon ranges depend on the order of the weapon numbers, so renumbering them changes the
		// score. Any weapon not named in the branches, or no weapon, raises the score by 1.
		s32 score = chrGetNumArghs(self) > 0 ? 4 : 6;
		const s32 weapon = bgunGetWeaponNum ? bgunGetWeaponNum(0) : WEAPON_NONE;
		if ((weapon >= WEAPON_RADUVU2 && weapon <= WEAPON_RO357LX) || weapon == WEAPON_CROSSBOW) {
			// a light gun changes nothing
		} else if ((weapon >= WEAPON_VOZ150 && weapon <= WEAPON_SHOTGUN) || weapon == WEAPON_SNIPERRIFLE) {
			score -= 1;
		} else if (weapon == WEAPON_REAPER || (weapon >= WEAPON_VAZADIRO && weapon <= WEAPON_SLAYER)) {
			score -= 2;
		} else {
			score += 1;
		}
		// Only mates of the same squadron with alertness above 100 count here, and two are enough
		// for the full score.
		const s32 near = s_countUpTo(teamGetChrIds(self->team), 2, [&](s16 id) {
			chrdata *mate = s_livingMate(id, self);
			return mate && mate->squadron == self->squadron && mate->alertness > 100
					&& s_distanceTo(self, mate) < SQUAD_RANGE;
		});
		score -= near == 0 ? 2 : near == 1 ? 1 : 0;
		// With at least one such mate the score never ends below 3. Arghs, a two-point weapon and
		// one mate give 4 - 2 - 1 = 1, lifted to 3; the same without a mate gives 4 - 2 - 2 = 0
		// and stays. As 0 is the lowest result, the cast to u8 cannot wrap.
		if (near > 0 && score <= 2) {
			score = 3;
		}
		holds = (u8)score < threshold;
	}
	chraiBranch(holds, label, 4);
	return 0;
}

// [SECTION] cover, retreat and flight

s32 aiFindCoverWithinDist(void)
{
	return s_findCoverDist(scenarioSourceAiGraphExecuteFindCoverWithinDist, false);
}

s32 aiFindCoverOutsideDist(void)
{
	return s_findCoverDist(scenarioSourceAiGraphExecuteFindCoverOutsideDist, true);
}

s32 aiCheckCoverOutOfSight(void)
{
	const u8 label = chraiByte(2);
	chrdata *chr = s_self();
	s32 result = 0;
	if (scenarioSourceAiGraphExecuteCheckCoverOutOfSight(chr, &result)) {
		chraiBranch(result != 0, label, 3);
		return 0;
	}
	chraiBranch(chr && chrCheckCoverOutOfSight(chr, chr->cover, 0), label, 3);
	return 0;
}

s32 aiFaceCover(void)
{
	const u8 label = chraiByte(2);
	chrdata *chr = s_self();
	s32 result = 0;
	if (scenarioSourceAiGraphExecuteFaceCover(chr, &result)) {
		chraiBranch(result != 0, label, 3);
		return 0;
	}
	chraiBranch(chr && chrFaceCover(chr), label, 3);
	return 0;
}

s32 ai012f(void)
{
	if (!scenarioSourceAiGraphExecuteReleaseCover(s_self())) {
		// A negative cover number means none is held, so there is nothing to release. The
		// character's own cover field is not changed here.
		if (s_self() && s_self()->cover >= 0) {
			coverSetInUse(s_self()->cover, 0);
		}
		chraiNext(2);
	}
	return 0;
}

s32 aiRetreat(void)
{
	const u8 speed = chraiByte(2), operation = chraiByte(3);
	const bool handled = scenarioSourceAiGraphExecuteRetreat(s_self(), speed, operation) != 0;
	// A handled command leaves chr null, which skips all three operations but still reaches the
	// advance at the end.
	if (chrdata *chr = handled ? nullptr : s_self()) {
		// Operation 0 runs from the stored runfrompos. Bit 0x10 of the speed operand shortens the
		// run from 10000 to 400, and the speed is handed on with that bit still set.
		if (operation == 0) {
			chrRunFromPos(chr, speed, (speed & 0x10) ? 400.0f : 10000.0f, &chr->runfrompos);
		} else if (operation == 1) {
			// Operation 1 runs from where the target stands now, using a copy of its position;
			// without a target nothing happens. Any other operation value falls to the cover
			// branch.
			if (prop *target = chrGetTargetProp(chr)) {
				coord pos = target->pos;
				chrRunFromPos(chr, speed, 10000.0f, &pos);
			}
		} else {
			chrAssignCoverByCriteria(chr, 0x090a, 0);
			chrGoToCover(chr, speed);
		}
	}
	chraiNext(4);
	return 0;
}

s32 ai013e(void)
{
	return s_effect(scenarioSourceAiGraphExecuteDangerCover,
			[](chrdata *chr) {
				// The order matters: cover away from the danger is looked for only when the first
				// call returns 0, and the character sets off only if cover was assigned.
				if (!func0f03aca0(chr, 400.0f, 1) && chrAssignCoverAwayFromDanger(chr, 1000, 12000) != -1) {
					chrGoToCover(chr, 2);
				}
			},
			2);
}

s32 aiIfDangerousObjectNearby(void)
{
	return s_byteTest(scenarioSourceAiGraphExecuteIfDangerousObjectNearby,
			[](chrdata *chr, s32 flags) { return chrDetectDangerousObject(chr, flags) != 0; }, 4);
}

s32 aiAvoid(void)
{
	if (!scenarioSourceAiGraphExecuteAvoid(s_self())) {
		if (s_self()) {
			chrAvoid(s_self());
		}
		chraiNext(2);
	}
	return 0;
}

// [SECTION] alertness, intents and orders

s32 aiIncreaseSquadronAlertness(void)
{
	const u8 amount = chraiByte(2);
	const bool handled = scenarioSourceAiGraphExecuteIncreaseSquadronAlertness(s_self(), amount) != 0;
	if (chrdata *self = handled ? nullptr : s_self()) {
		// Flag 0x80000 on the running character lifts the distance limit of 1000, which is much
		// shorter than SQUAD_RANGE.
		const bool anywhere = (self->flags & 0x80000) != 0;
		s_forEach(teamGetChrIds(self->team), [&](s16 id) {
			chrdata *mate = s_livingMate(id, self);
			// Squadron 255 on the running character takes in the whole team; otherwise only its
			// own squadron is alerted. Its own alertness is untouched, because s_livingMate leaves
			// it out.
			if (mate && (self->squadron == 255 || mate->squadron == self->squadron)
					&& (anywhere || s_distanceTo(self, mate) < 1000.0f)) {
				incrementByte(&mate->alertness, amount);
			}
		});
	}
	chraiNext(3);
	return 0;
}

s32 aiSetAction(void)
{
	const u8 intent = chraiByte(2), keep = chraiByte(3);
	// The gate takes the operand inverted: it is told whether to clear the orders, while the byte
	// says whether to keep them.
	if (!scenarioSourceAiGraphExecuteSetAction(s_self(), intent, keep == 0) && s_self()) {
		s_self()->myaction = intent;
		if (keep == 0) {
			s_self()->orders = 0;
		}
	}
	chraiNext(4);
	return 0;
}

// Works in two passes: first it gathers the squadron mates free to take orders, then it gives each
// one an order chosen by the running character's own intent. The label is taken only if n was
// raised above 1 on the way.
s32 aiSetTeamOrders(void)
{
	const u8 label = chraiByte(3);
	chrdata *self = s_self();
	s32 given = 0;
	if (scenarioSourceAiGraphExecuteSetTeamOrders(self, &given)) {
		chraiBranch(given != 0, label, 4);
		return 0;
	}
	s16 *ids = self ? squadronGetChrIds(self->squadron) : nullptr;
	if (!ids) {
		chraiNext(4);
		return 0;
	}
	// Room for the running character, 48 mates and the end mark. The gathering stops once count
	// passes 48, so the mark lands at index 49 at the latest, the last entry.
	struct {
		s16 chrnum;
		u8 intent;
	} gathered[1 + MAX_ORDERED + 1];
	s32 count = 0;
	gathered[count++] = {self->chrnum, self->myaction};
	s_forEach(ids, [&](s16 id) {
		chrdata *mate = s_livingMate(id, self);
		if (count > MAX_ORDERED || !mate || !chrCompareTeams(mate, self, 1)) {
			return;
		}
		const u8 a = mate->myaction;
		// Only mates with one of these four intents are gathered; those busy with anything else
		// keep their orders.
		if ((a == 1 || a == 2 || a == 4 || a == 14) && s_distanceTo(self, mate) < SQUAD_RANGE) {
			gathered[count++] = {mate->chrnum, a};
		}
	});
	gathered[count] = {-1, INTENT_END};
	if (count == 1) {
		chraiNext(4);
		return 0;
	}
	const u8 a = self->myaction;
	// Starts at 1 to stand for the running character. Intents 5 and 13 never raise it, so with
	// them the list goes on to the next command even when orders were written.
	s32 n = 1;
	for (s32 i = 1; gathered[i].intent != INTENT_END; i++) {
		chrdata *mate = chrFindByLiteralId(gathered[i].chrnum);
		if (!mate) {
			continue;
		}
		switch (a) {
		case 5:
			if (!chrIsInTargetsFovX(mate, 45)) {
				mate->orders = 14;
			}
			break;
		case 6:
		case 7:
			if (!chrIsInTargetsFovX(mate, 30)) {
				mate->orders = 14;
				if (a == 7) {
					self->orders = 5;
				}
			}
			n++;
			break;
		case 8:
		case 9:
			// Mates inside the target's view get the counterpart of the leader's intent, 9 for 8
			// and 8 for 9; the others get 14. The leader takes its own intent as its order.
			mate->orders = chrIsInTargetsFovX(mate, 50) ? (a == 8 ? 9 : 8) : 14;
			self->orders = a;
			n++;
			break;
		case 10:
			// The whole condition picks between 13 and 14: only a flagged mate outside the view
			// gets 13. Intent 12 below is the mirror case, giving 13 to a flagged mate inside it.
			mate->orders = !chrIsInTargetsFovX(mate, 30) && s_isFlagged(mate) ? 13 : 14;
			n++;
			break;
		case 11:
			// Since n rises for each mate handled here, 1 marks the first of them, who alone gets
			// order 4. Later mates get 13 if flagged and otherwise keep the orders they had.
			if (n == 1) {
				mate->orders = 4;
			} else if (s_isFlagged(mate)) {
				mate->orders = 13;
			}
			n++;
			break;
		case 12:
			mate->orders = chrIsInTargetsFovX(mate, 30) && s_isFlagged(mate) ? 13 : 14;
			n++;
			break;
		case 13:
			if (s_isFlagged(mate)) {
				mate->orders = 13;
			}
			break;
		default:
			break;
		}
	}
	chraiBranch(n > 1, label, 4);
	return 0;
}

s32 aiIfOrders(void)
{
	const s8 order = (s8)chraiByte(3);
	const u8 label = chraiByte(4);
	if (!scenarioSourceAiGraphExecuteIfOrders(s_self(), order, label)) {
		// Both sides are narrowed to signed bytes before comparing. Without the cast a stored 255
		// would never equal an operand byte of 255, which is read as -1.
		chraiBranch(s_self() && (s8)s_self()->orders == order, label, 5);
	}
	return 0;
}

s32 aiIfHasOrders(void)
{
	return s_labelTest(scenarioSourceAiGraphExecuteIfHasOrders, [](chrdata *chr) { return chr->orders != 0; }, 3);
}

s32 aiIfAction(void)
{
	const s8 intent = (s8)chraiByte(2);
	const u8 label = chraiByte(3);
	if (!scenarioSourceAiGraphExecuteIfAction(s_self(), intent, label)) {
		chraiBranch(s_self() && (s8)s_self()->myaction == intent, label, 4);
	}
	return 0;
}

s32 aiIfChrInSquadronDoingAction(void)
{
	const u8 intent = chraiByte(2), label = chraiByte(3);
	if (scenarioSourceAiGraphExecuteIfChrInSquadronDoingAction(s_self(), intent, label)) {
		return 0;
	}
	chrdata *self = s_self();
	bool holds = false;
	if (self) {
		s_forEach(squadronGetChrIds(self->squadron), [&](s16 id) {
			chrdata *mate = s_livingMate(id, self);
			// The walk cannot end early, so holds is tested first to spare the team and distance
			// checks once a match is found.
			if (!holds && mate && chrCompareTeams(mate, self, 1) && mate->myaction == intent
					&& s_distanceTo(self, mate) < SQUAD_RANGE) {
				holds = true;
			}
		});
	}
	chraiBranch(holds, label, 4);
	return 0;
}

s32 aiSetChrPresetToUnalertedTeammate(void)
{
	const u8 distance = chraiByte(2), mode = chraiByte(3), label = chraiByte(4);
	chrdata *self = s_self();
	s32 set = 0;
	if (scenarioSourceAiGraphExecuteSetChrPresetToUnalertedTeammate(self, distance, mode, &set)) {
		chraiBranch(set != 0, label, 5);
		return 0;
	}
	if (!self) {
		chraiNext(5);
		return 0;
	}
	// Runs before the search and whatever the mode, so the listening state is cleared even when no
	// team-mate is found.
	if (self->talktimer > 480 && self->listening) {
		self->listening = 0;
	}
	s32 best = -1;
	// Only mode 0 searches; any other mode leaves best at -1, so the preset stays as it was and
	// the label is not taken.
	if (mode == 0) {
		f32 bestdist = 30999.9f;
		s_forEach(teamGetChrIds(self->team), [&](s16 id) {
			chrdata *mate = s_livingMate(id, self);
			if (!mate || mate->actiontype == ACT_DIE
					|| (mate->actiontype >= ACT_DRUGGEDDROP && mate->actiontype <= ACT_DRUGGEDCOMINGUP)
					|| mate->alertness >= 100 || (self->squadron != 255 && mate->squadron != self->squadron)) {
				return;
			}
			const f32 d = s_distanceTo(self, mate);
			// The operand counts in hundreds: 25 limits the search to under 2500. Zero sets no
			// limit of its own, though the starting bestdist still shuts out mates at 30999.9 or
			// more. Of two mates equally near, the first in the list wins.
			if (d < bestdist && (distance == 0 || d < distance * 100.0f)) {
				bestdist = d;
				best = mate->chrnum;
			}
		});
	}
	if (best >= 0) {
		chrSetChrPreset(self, best);
	}
	chraiBranch(best >= 0, label, 5);
	return 0;
}

} // extern "C"
