/*
 * A simulant's goal (the character's myaction): the team jobs a team without
 * humans shares out, the choice of a goal when one is due (an urgent pickup,
 * the order, the scenario, the simulant's type, a last resort), starting it,
 * and the check each decision tick of whether it still holds. Also the
 * standing places in a room, the follow-chain test, the teammate to follow
 * and the claim on a pickup about to be reached.
 *
 * Random draws keep the order a decision makes them in, so one seed repeats.
 *
 * Index:
 *   [SECTION] counts     team sizes, commands and the hill
 *   [SECTION] team jobs  the command a team without humans chooses
 *   [SECTION] places     botroomFindPos
 *   [SECTION] following  botCanFollow, botFindTeammateToFollow, botCheckFetch
 *   [SECTION] choice     the goal choice and start
 *   [SECTION] check      the goal check
 */
#include <math.h>

#include "game/bot.h"
#include "game/chr.h"
#include "game/chrai.h"
#include "game/chraction.h"
#include "game/mplayer.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/libsvc.h"
#include "lib/rng.h"
#include "lib/vars.h"

#include "bot_local.h"

namespace {

// Limits covers and pads separately, so a room can offer up to 80 places in all.
constexpr s32 kMaxPlaces = 40;
constexpr s32 kFollowWalkLimit = 40;

s32 s_numChrs(void)
{
	return g_MpNumChrs < 0 ? 0 : g_MpNumChrs > BOT_MAX_MPCHRS ? BOT_MAX_MPCHRS : g_MpNumChrs;
}

chrdata *s_mpChr(s32 index)
{
	return index >= 0 && index < s_numChrs() ? g_MpAllChrPtrs[index] : nullptr;
}

// Turns a character into its match index. The result is either -1 or valid for the match arrays,
// so callers need only test its sign.
s32 s_index(chrdata *chr)
{
	const s32 i = chr ? mpPlayerGetIndex(chr) : -1;
	return i >= 0 && i < s_numChrs() ? i : -1;
}

/* The configuration's team of match index i (-1 without configuration). */
s32 s_team(s32 i)
{
	mpchrconfig *c = i >= 0 && i < s_numChrs() ? g_MpAllChrConfigPtrs[i] : nullptr;
	return c ? c->team : -1;
}

s32 s_chrTeam(chrdata *chr)
{
	return s_team(s_index(chr));
}

bool s_teamsOn(void)
{
	return (g_MpSetup.options & MPOPTION_TEAMSENABLED) != 0;
}

bool s_alive(chrdata *c)
{
	return c && c->prop && !chrIsDead(c);
}

// A character without a configuration has team -1 and is nobody's teammate, and with teams off
// there are no teammates at all, whatever the configurations say.
bool s_teammate(chrdata *a, chrdata *b)
{
	const s32 ta = s_chrTeam(a);
	return s_teamsOn() && ta >= 0 && ta == s_chrTeam(b);
}

s32 s_scenario(void)
{
	return g_MpSetup.scenario;
}

s16 s_hillRoom(void)
{
	return g_ScenarioData.koh.hillrooms[0];
}

// Only the first room of the hill and the first room of the character are compared.
bool s_inHill(chrdata *chr)
{
	return chr && chr->prop && s_hillRoom() >= 0 && chr->prop->rooms[0] == s_hillRoom();
}

// While a case, briefcase or uplink is held, the scenario's token pointer is the carrier's own
// prop. That is why this test looks for a character type, and why callers compare the token with
// chr->prop to find out whether they hold it themselves.
bool s_carriedByChr(prop *p)
{
	return p && (p->type == PROPTYPE_CHR || p->type == PROPTYPE_PLAYER) && p->chr;
}

bool s_lyingFree(prop *p)
{
	return p && (p->type == PROPTYPE_WEAPON || p->type == PROPTYPE_OBJ) && p->obj;
}

f32 s_dist2(const coord &a, const coord &b)
{
	const f32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
	return dx * dx + dy * dy + dz * dz;
}

// True when the character is outside a box around the place, each axis tested alone. The height
// limit of 200 is waived in a lift, where the height changes without the character leaving its
// spot.
bool s_offBy(chrdata *chr, const coord &pos, f32 xz)
{
	const coord &p = chr->prop->pos;
	return fabsf(p.x - pos.x) > xz || fabsf(p.z - pos.z) > xz || (fabsf(p.y - pos.y) > 200 && !chr->inlift);
}

/* The chance 1/4 that a follower may break off to fight. */
s32 s_breakChance(void)
{
	return (rngRandom() & 3) == 0;
}

// What the choice settled on.
struct Choice {
	// When no rule settles a goal this stays -1, s_start does nothing, and a simulant in
	// SIMGOAL_DECIDE chooses again on the next call.
	s32 goal = -1;
};

// The abort value is how many ticks the target may go unseen before botCheckGoal drops the attack;
// -1 switches that limit off.
void s_attack(chrdata *chr, Choice &c, s32 index, s32 abort)
{
	chr->aibot->attackingplayernum = (s16)index;
	chr->aibot->abortattacktimer60 = abort;
	c.goal = SIMGOAL_ATTACK;
}

// With canbreak set the follower may leave its leader to fight a target near them; without it, it
// stays on the leader.
void s_follow(chrdata *chr, Choice &c, s32 index, s32 canbreak)
{
	chr->aibot->followingplayernum = (s16)index;
	chr->aibot->canbreakfollow = canbreak;
	c.goal = SIMGOAL_FOLLOW;
}

/* A prop carried by a character: follow a teammate carrier (when the chain allows), attack any other one that is
 * visible and passes the coward check; false when nothing was settled. */
bool s_carrier(chrdata *chr, Choice &c, chrdata *carrier)
{
	const s32 idx = s_index(carrier);
	if (idx < 0) {
		return false;
	}
	if (s_teammate(chr, carrier)) {
		if (botCanFollow(chr, carrier)) {
			s_follow(chr, c, idx, s_breakChance());
			return true;
		}
		return false;
	}
	if (!botIsTargetInvisible(chr, carrier) && botPassesCowardCheck(chr, carrier)) {
		s_attack(chr, c, idx, -1);
		return true;
	}
	return false;
}

/* The briefcase or the uplink: fall through when missing or its own, else the carrier, else go to it. */
bool s_token(chrdata *chr, Choice &c, prop *token)
{
	if (!token || token == chr->prop) {
		return false;
	}
	if (s_carriedByChr(token)) {
		return s_carrier(chr, c, token->chr);
	}
	chr->aibot->gotoprop = token;
	c.goal = SIMGOAL_GOTOPROP;
	return true;
}

// Picks a fresh place in the hill room and stores both the place and where it came from. Of
// hillpadnum and hillcovernum one is always -1, which tells botCheckGoal which of the two to flag.
bool s_hillPos(chrdata *chr, Choice &c)
{
	aibot *a = chr->aibot;
	const s16 room = s_hillRoom();
	coord pos;
	f32 angle;
	s32 padnum, covernum;
	if (room < 0 || !botroomFindPos(room, &pos, &angle, &padnum, &covernum)) {
		return false;
	}
	a->gotopos = pos;
	a->gotorooms[0] = room;
	a->gotorooms[1] = -1;
	// Records whether the walk starts inside the hill. botCheckGoal needs this to notice a place
	// whose path leads out of the hill again.
	a->inhill = s_inHill(chr);
	a->hillpadnum = (s16)padnum;
	a->hillcovernum = (s16)covernum;
	a->lastknownhill = room;
	c.goal = SIMGOAL_GOTOPOS;
	return true;
}

// Two lookups are range checked: the position in the victims list, then the match index stored
// there. A -1 from here becomes a null character in s_mpChr.
s32 s_victim(void)
{
	const scenariodata_pac *d = &g_ScenarioData.pac;
	if (d->victimindex < 0 || d->victimindex >= s_numChrs()) {
		return -1;
	}
	const s32 v = d->victims[d->victimindex];
	return v >= 0 && v < s_numChrs() ? v : -1;
}

s32 s_ctcTeam(chrdata *chr)
{
	const s32 t = s_chrTeam(chr);
	return t >= 0 && t < CTC_NUM_BASES ? t : -1;
}

// Turns the standing order into a goal. False means the order has nothing to offer right now, and
// botChooseGoal goes on to the scenario and type rules; the order itself stays unless its named
// character is gone.
bool s_byCommand(chrdata *chr, Choice &c)
{
	aibot *a = chr->aibot;
	const s32 scenario = s_scenario();
	switch (a->command) {
	case SIMCMD_FOLLOW:
	case SIMCMD_PROTECT: {
		chrdata *leader = botLiveChrFromPropnum(a->followprotectpropnum);
		const s32 idx = s_index(leader);
		if (idx < 0) {
			// This also sets forcemainloop, which botChooseGoal has already cleared for this run,
			// so the simulant chooses once more on the next call with a free order.
			botClearStaleHumanCommand(a);
			return false;
		}
		// SIMCMD_FOLLOW lets the simulant break off to fight, SIMCMD_PROTECT does not. Neither
		// asks botCanFollow first.
		s_follow(chr, c, idx, a->command == SIMCMD_FOLLOW);
		return true;
	}
	case SIMCMD_ATTACK: {
		chrdata *enemy = botLiveChrFromPropnum(a->attackpropnum);
		const s32 idx = s_index(enemy);
		if (idx < 0) {
			botClearStaleHumanCommand(a);
			return false;
		}
		// The order survives this refusal and is tried again at a later choice, for instance once
		// the enemy is alive or visible again.
		if (chrIsDead(enemy) || botIsTargetInvisible(chr, enemy) || !botPassesCowardCheck(chr, enemy)) {
			return false;
		}
		s_attack(chr, c, idx, -1);
		return true;
	}
	case SIMCMD_DEFEND:
	case SIMCMD_HOLD:
		// Defend and hold share one goal and differ only in this flag, which lets a defender leave
		// its place to attack.
		a->canbreakdefend = a->command == SIMCMD_DEFEND;
		c.goal = SIMGOAL_DEFEND;
		return true;
	case SIMCMD_UPLINK:
		return scenario == MPSCENARIO_HACKERCENTRAL && s_token(chr, c, g_ScenarioData.htm.uplink);
	case SIMCMD_FETCHBRIEFCASE:
		return scenario == MPSCENARIO_HOLDTHEBRIEFCASE && s_token(chr, c, g_ScenarioData.htb.token);
	case SIMCMD_FETCHCASE: {
		if (scenario != MPSCENARIO_CAPTURETHECASE || a->hascase) {
			return false;
		}
		const s32 mine = s_ctcTeam(chr);
		prop *cands[CTC_NUM_BASES];
		s32 n = 0;
		// Candidates are other teams' cases that lie free or are carried by a teammate. Cases
		// carried by an opponent are left out, and so are teams without a base index.
		for (s32 t = 0; t < CTC_NUM_BASES; t++) {
			prop *token = g_ScenarioData.ctc.tokens[t];
			if (t == mine || g_ScenarioData.ctc.teamindexes[t] < 0 || !token) {
				continue;
			}
			if (s_lyingFree(token) || (s_carriedByChr(token) && s_teammate(chr, token->chr))) {
				cands[n++] = token;
			}
		}
		if (n == 0) {
			return false;
		}
		// A random candidate is the default, but the first other one within 1000 units replaces
		// it. With three candidates and start 2, entries 0 and 1 are tried in that order.
		const s32 start = (s32)(rngRandom() % (u32)n);
		prop *pick = cands[start];
		for (s32 k = 1; k < n; k++) {
			prop *p = cands[(start + k) % n];
			if (s_dist2(p->pos, chr->prop->pos) < 1000000.0f) {
				pick = p;
				break;
			}
		}
		if (s_lyingFree(pick)) {
			a->gotoprop = pick;
			c.goal = SIMGOAL_FETCH;
			return true;
		}
		// The chosen case is in a teammate's hands, so the simulant escorts the carrier instead of
		// fetching.
		const s32 idx = s_index(pick->chr);
		if (idx < 0 || !botCanFollow(chr, pick->chr)) {
			return false;
		}
		s_follow(chr, c, idx, s_breakChance());
		return true;
	}
	// Concerns the team's own case: stand where it lies, escort a teammate who has it, or attack
	// an opponent who carries it.
	case SIMCMD_GUARDCASE: {
		const s32 mine = s_ctcTeam(chr);
		prop *token = scenario == MPSCENARIO_CAPTURETHECASE && mine >= 0 ? g_ScenarioData.ctc.tokens[mine] : nullptr;
		if (!token) {
			return false;
		}
		if (s_lyingFree(token)) {
			a->gotopos = token->pos;
			roomsCopySafe(token->rooms, a->gotorooms, 8);
			a->inhill = 0;
			c.goal = SIMGOAL_GOTOPOS;
			return true;
		}
		if (!s_carriedByChr(token) || token == chr->prop) {
			return false;
		}
		chrdata *carrier = token->chr;
		if (s_teammate(chr, carrier)) {
			return s_carrier(chr, c, carrier);
		}
		return s_alive(carrier) && s_carrier(chr, c, carrier);
	}
	case SIMCMD_GUARDHILL:
		if (scenario != MPSCENARIO_KINGOFTHEHILL) {
			return false;
		}
		// From inside the hill, a visible target is fought with a 300 tick limit, so the guard
		// soon chooses again. A target that fails the coward check gives no goal here; without one
		// in sight the guard takes another place in the hill.
		if (s_inHill(chr) && a->targetinsight) {
			chrdata *t = botLiveChrFromPropnum(chr->target);
			const s32 idx = s_index(t);
			if (t && idx >= 0 && botPassesCowardCheck(chr, t)) {
				s_attack(chr, c, idx, 300);
				return true;
			}
			return false;
		}
		return s_hillPos(chr, c);
	case SIMCMD_TAKEHILL:
		return scenario == MPSCENARIO_KINGOFTHEHILL && s_hillPos(chr, c);
	case SIMCMD_HUNTVICTIM: {
		if (scenario != MPSCENARIO_DEVIVIV) {
			return false;
		}
		chrdata *v = s_mpChr(s_victim());
		// A simulant that is itself the victim can't hunt; s_byScenario may then have it join a
		// teammate.
		if (!v || !v->prop || v == chr) {
			return false;
		}
		if (s_teammate(chr, v)) {
			if (botCanFollow(chr, v)) {
				s_follow(chr, c, s_index(v), s_breakChance());
				return true;
			}
			return false;
		}
		if (!botIsTargetInvisible(chr, v) && botPassesCowardCheck(chr, v)) {
			s_attack(chr, c, s_index(v), -1);
			return true;
		}
		return false;
	}
	default:
		return false;
	}
}

// Draws happen in a fixed order, the follow chance inside botFindTeammateToFollow and then the
// break chance. Swapping them would change what a given seed produces.
bool s_followSomeone(chrdata *chr, Choice &c, f32 range)
{
	const s32 idx = botFindTeammateToFollow(chr, range);
	if (idx < 0) {
		return false;
	}
	s_follow(chr, c, idx, s_breakChance());
	return true;
}

bool s_byScenario(chrdata *chr, Choice &c)
{
	aibot *a = chr->aibot;
	const s32 me = s_index(chr);
	switch (s_scenario()) {
	case MPSCENARIO_HOLDTHEBRIEFCASE:
		// A draw of 0 to 65 passes, so the holder looks for company 66 times in 100, and the
		// simulant's own followchance is applied after that. The range of 100000 is far wider than
		// the 300 used as a last resort.
		return a->hasbriefcase && rngRandom() % 100 <= 65 && s_followSomeone(chr, c, 100000);
	case MPSCENARIO_DEVIVIV:
		return me >= 0 && s_victim() == me && rngRandom() % 100 <= 65 && s_followSomeone(chr, c, 100000);
	case MPSCENARIO_CAPTURETHECASE: {
		const s32 mine = s_ctcTeam(chr);
		if (mine < 0 || !botShouldReturnCtcToken(chr) || g_ScenarioData.ctc.teamindexes[mine] < 0) {
			return false;
		}
		const s32 base = g_ScenarioData.ctc.teamindexes[mine];
		// teamindexes turns the team number into a base index, and that base's home pad is where a
		// captured case is taken.
		s32 padnum = g_ScenarioData.ctc.spawnpadsperteam[base].homepad;
		if (padnum < 0) {
			padnum = base;
		}
		pad pd;
		padUnpack(padnum, PADFIELD_POS | PADFIELD_ROOM, &pd);
		a->gotopos = pd.pos;
		a->gotorooms[0] = (s16)pd.room;
		a->gotorooms[1] = -1;
		a->inhill = 0;
		c.goal = SIMGOAL_GOTOPOS;
		return true;
	}
	case MPSCENARIO_HACKERCENTRAL:
		if (!a->hasuplink) {
			return false;
		}
		// The uplink holder hacks once the scenario reports it in range of the terminal; until
		// then it walks to the first terminal.
		if (me >= 0 && g_ScenarioData.htm.playernuminrange == me) {
			c.goal = SIMGOAL_HACK;
			return true;
		}
		if (g_ScenarioData.htm.numterminals > 0 && g_ScenarioData.htm.terminals[0].prop) {
			a->gotoprop = g_ScenarioData.htm.terminals[0].prop;
			c.goal = SIMGOAL_GOTOPROP;
			return true;
		}
		return false;
	default:
		return false;
	}
}

// Players are measured by their own record and others by the damage they can still take. Both are
// cut to whole numbers, so small differences count as equal: 4.9 and 4.1 are both 4.
s32 s_health(chrdata *c)
{
	if (c->prop && c->prop->type == PROPTYPE_PLAYER) {
		for (player *p : g_Vars.players) {
			if (p && p->prop == c->prop) {
				return (s32)(p->varekhealth * 8);
			}
		}
	}
	return (s32)(c->maxdamage - c->damage);
}

bool s_byType(chrdata *chr, Choice &c)
{
	aibot *a = chr->aibot;
	const s32 n = s_numChrs();
	switch (botGetType(chr)) {
	case BOTTYPE_VENGE: {
		chrdata *k = s_mpChr(a->lastkilledbyplayernum);
		if (k && k != chr && !botIsTargetInvisible(chr, k)) {
			s_attack(chr, c, a->lastkilledbyplayernum, -1);
			return true;
		}
		return false;
	}
	case BOTTYPE_FEUD: {
		chrdata *k = s_mpChr(a->lastkilledbyplayernum);
		// The first killer who is not a teammate becomes the feud opponent. Later killers don't
		// replace it while feudplayernum holds an index.
		if (a->feudplayernum < 0 && k && k != chr && !s_teammate(chr, k)) {
			a->feudplayernum = a->lastkilledbyplayernum;
		}
		chrdata *f = s_mpChr(a->feudplayernum);
		if (f && f->prop && !botIsTargetInvisible(chr, f)) {
			s_attack(chr, c, a->feudplayernum, -1);
			return true;
		}
		return false;
	}
	case BOTTYPE_JUDGE: {
		ranking rankings[MP_MAX_PARTICIPANTS];
		const s32 rows = mpGetPlayerRankings(rankings);
		s32 pick = -1;
		// Walks the ranking rows and finds the character behind each by its configuration pointer.
		// Each eligible opponent overwrites the one before, so the last eligible row decides.
		for (s32 r = 0; r < rows && r < MP_MAX_PARTICIPANTS; r++) {
			for (s32 i = 0; i < n; i++) {
				chrdata *o = g_MpAllChrPtrs[i];
				if (g_MpAllChrConfigPtrs[i] != rankings[r].mpchr || !o || o == chr) {
					continue;
				}
				if (s_alive(o) && chrCompareTeams(chr, o, 2) && !botIsTargetInvisible(chr, o)) {
					pick = i;
				}
				break;
			}
		}
		if (pick >= 0) {
			s_attack(chr, c, pick, -1);
			return true;
		}
		return false;
	}
	case BOTTYPE_PREY: {
		s32 pick = -1, weakest = 0;
		for (s32 i = 0; i < n; i++) {
			chrdata *o = g_MpAllChrPtrs[i];
			if (!o || o == chr || !s_alive(o) || !chrCompareTeams(chr, o, 2) || botIsTargetInvisible(chr, o)) {
				continue;
			}
			const s32 h = s_health(o);
			// The strict comparison keeps the lowest match index among equally weak opponents.
			if (pick < 0 || h < weakest) {
				pick = i, weakest = h;
			}
		}
		if (pick >= 0) {
			s_attack(chr, c, pick, -1);
			return true;
		}
		return false;
	}
	default:
		return false;
	}
}

// Puts the chosen goal into myaction and gives the first movement order. Attack and follow give
// none: botcmdTickDistMode moves the simulant on the next goal check.
void s_start(chrdata *chr, const Choice &c)
{
	aibot *a = chr->aibot;
	switch (c.goal) {
	case SIMGOAL_FETCH:
		if (a->gotoprop) {
			chr->myaction = SIMGOAL_FETCH;
			chrGoToProp(chr, a->gotoprop, 2);
		}
		break;
	case SIMGOAL_ATTACK:
		// When a forced choice ends in the same goal, distmode is kept and the current movement
		// goes on. On a real change, -1 makes the next distance tick count as a mode change and
		// order a movement at once.
		if (chr->myaction != SIMGOAL_ATTACK) {
			chr->myaction = SIMGOAL_ATTACK;
			a->distmode = -1;
		}
		break;
	case SIMGOAL_FOLLOW:
		if (chr->myaction != SIMGOAL_FOLLOW) {
			chr->myaction = SIMGOAL_FOLLOW;
			a->distmode = -1;
			if (a->canbreakfollow) {
				// A follower free to break off starts without a target, so an old one can't pull
				// it away at once.
				botSetTarget(chr, -1);
			}
		}
		break;
	case SIMGOAL_DEFEND: {
		chr->myaction = SIMGOAL_DEFEND;
		if (a->canbreakdefend) {
			botSetTarget(chr, -1);
		}
		RoomNum rooms[2] = {a->defendholdrooms[0], -1};
		chrGoToRoomPos(chr, &a->defendholdpos, rooms, 2);
		break;
	}
	case SIMGOAL_GOTOPOS:
		// Within 20 units there is nothing to walk, so the character just stands. myaction is left
		// alone, and a simulant that was deciding will decide again.
		if (s_offBy(chr, a->gotopos, 20)) {
			chr->myaction = SIMGOAL_GOTOPOS;
			chrGoToRoomPos(chr, &a->gotopos, a->gotorooms, 2);
		} else {
			chrStand(chr);
		}
		break;
	case SIMGOAL_GOTOPROP:
		if (a->gotoprop) {
			chr->myaction = SIMGOAL_GOTOPROP;
			chrGoToProp(chr, a->gotoprop, 2);
		}
		break;
	case SIMGOAL_HACK:
		chr->myaction = SIMGOAL_HACK;
		chrStand(chr);
		break;
	default:
		break;
	}
}

// The walking goals use this as their sign of progress: once the character is in any other action,
// whether it arrived or was interrupted, the goal is due for another look.
bool s_walking(chrdata *chr)
{
	return chr->actiontype == ACT_GOPOS;
}

// Ends the current goal without picking a new one; botChooseGoal does that when it next runs.
void s_decide(chrdata *chr)
{
	chr->myaction = SIMGOAL_DECIDE;
}

/* A target in sight that passes the coward check, as a match index; -1 without. */
s32 s_fightableTarget(chrdata *chr)
{
	if (!chr->aibot->targetinsight) {
		return -1;
	}
	chrdata *t = botLiveChrFromPropnum(chr->target);
	const s32 idx = s_index(t);
	return idx >= 0 && botPassesCowardCheck(chr, t) ? idx : -1;
}

// Goes straight into an attack without a new choice. The standing order is untouched, so when the
// target has been out of sight for more than 300 ticks the simulant decides again and can return
// to following or defending.
void s_switchToAttack(chrdata *chr, s32 idx)
{
	aibot *a = chr->aibot;
	a->attackingplayernum = (s16)idx;
	a->abortattacktimer60 = 300;
	a->distmode = -1;
	chr->myaction = SIMGOAL_ATTACK;
}

} // namespace

extern "C" {

// [SECTION] counts

s32 botGetTeamSize(chrdata *chr)
{
	const s32 team = s_chrTeam(chr);
	s32 count = 0;
	for (s32 i = 0; i < s_numChrs(); i++) {
		if (g_MpAllChrPtrs[i] && (g_MpAllChrPtrs[i] == chr || (team >= 0 && s_team(i) == team))) {
			count++;
		}
	}
	return count;
}

// Starts past the human players, since only simulants carry orders. Pass includeself as 0 to learn
// what the others are doing before choosing for this one.
s32 botGetCountInTeamDoingCommand(chrdata *self, u32 command, s32 includeself)
{
	const s32 team = s_chrTeam(self);
	s32 count = 0;
	for (s32 i = playerGetCount(); i < s_numChrs(); i++) {
		chrdata *c = g_MpAllChrPtrs[i];
		if (!c || !c->aibot || s_team(i) != team || c->aibot->command != command) {
			continue;
		}
		if (c != self || includeself) {
			count++;
		}
	}
	return count;
}

s32 botIsChrsCtcTokenHeld(chrdata *chr)
{
	const s32 t = s_ctcTeam(chr);
	return t >= 0 && s_carriedByChr(g_ScenarioData.ctc.tokens[t]);
}

// True for a simulant with a captured case, except when it is alone in an all-simulant team and
// its own case is held by someone. It then falls to the one-member rules in botChooseTeamCommand.
s32 botShouldReturnCtcToken(chrdata *chr)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a || !a->hascase) {
		return 0;
	}
	return !(a->teamisonlyai && botGetTeamSize(chr) < 2 && botIsChrsCtcTokenHeld(chr));
}

// The simulant passed in is counted too when it stands in the hill with one of the two hill
// orders.
s32 botGetNumTeammatesDefendingHill(chrdata *bot)
{
	const s32 team = s_chrTeam(bot);
	s32 count = 0;
	for (s32 i = 0; i < s_numChrs(); i++) {
		chrdata *c = g_MpAllChrPtrs[i];
		if (c && c->aibot && s_team(i) == team && s_inHill(c)
				&& (c->aibot->command == SIMCMD_GUARDHILL || c->aibot->command == SIMCMD_TAKEHILL)) {
			count++;
		}
	}
	return count;
}

// Gives the size of the largest single opposing team in the hill, not the sum: two of one team and
// three of another give 3.
s32 botGetNumOpponentsInHill(chrdata *chr)
{
	const s32 mine = s_chrTeam(chr);
	s32 counts[MP_MAX_TEAMS] = {};
	for (s32 i = 0; i < s_numChrs(); i++) {
		const s32 t = s_team(i);
		if (t >= 0 && t < MP_MAX_TEAMS && t != mine && s_inHill(g_MpAllChrPtrs[i])) {
			counts[t]++;
		}
	}
	s32 most = 0;
	for (s32 c : counts) {
		most = c > most ? c : most;
	}
	return most;
}

// [SECTION] team jobs

void botChooseTeamCommand(chrdata *chr)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a || !a->teamisonlyai) {
		return;
	}
	if (a->commandtimer60 > 0) {
		a->commandtimer60 -= g_Vars.lvupdate60;
	}
	if (a->commandtimer60 > 0) {
		return;
	}
	const s32 t = botGetTeamSize(chr);
	// Draws only when reached. The conditions below rely on short-circuiting, so changing their
	// order changes how many numbers are used and with that every later decision of the same seed.
	auto r = [] { return (s32)(rngRandom() % 100); };
	s32 cmd = -1;
	switch (s_scenario()) {
	case MPSCENARIO_HOLDTHEBRIEFCASE: {
		const s32 n = botGetCountInTeamDoingCommand(chr, SIMCMD_FETCHBRIEFCASE, 0);
		// In a team of four the first two places are filled for certain, as (4 + 1) / 2 is 2. With
		// two others already fetching, this simulant joins them 66 times in 100.
		cmd = n < 1 || n < (t + 1) / 2 || r() < 66 ? SIMCMD_FETCHBRIEFCASE : SIMCMD_FREE;
		break;
	}
	case MPSCENARIO_HACKERCENTRAL: {
		const s32 n = botGetCountInTeamDoingCommand(chr, SIMCMD_UPLINK, 0);
		// A simulant that has the uplink always keeps this job. Others are set free half the time
		// (draws 50 to 99) once at least half the team, rounded up, is on it.
		cmd = !a->hasuplink && n >= 1 && n >= (t + 1) / 2 && r() > 49 ? SIMCMD_FREE : SIMCMD_UPLINK;
		break;
	}
	case MPSCENARIO_DEVIVIV: {
		const s32 n = botGetCountInTeamDoingCommand(chr, SIMCMD_HUNTVICTIM, 0);
		cmd = n < 1 || n < (t + 1) / 2 || r() < 50 ? SIMCMD_HUNTVICTIM : SIMCMD_FREE;
		break;
	}
	case MPSCENARIO_KINGOFTHEHILL: {
		s32 h = botGetNumTeammatesDefendingHill(chr);
		if (s_inHill(chr)) {
			h--;
		}
		// More defenders are sent while there are fewer than half the team, or when the largest
		// opposing group is at least as big. In a team of five, two defenders are enough against
		// one opponent but not against two.
		if (h < 1 || h < t / 2 || botGetNumOpponentsInHill(chr) >= h) {
			cmd = SIMCMD_TAKEHILL;
		} else {
			cmd = r() < 50 ? SIMCMD_GUARDHILL : SIMCMD_FREE;
		}
		break;
	}
	case MPSCENARIO_CAPTURETHECASE:
		if (botShouldReturnCtcToken(chr)) {
			// The holder's fetch order yields no goal in s_byCommand because hascase is set, and
			// the choice then falls to s_byScenario, which sends it to the home pad.
			cmd = SIMCMD_FETCHCASE;
		} else if (t <= 1) {
			if (botIsChrsCtcTokenHeld(chr)) {
				cmd = r() < 30 ? SIMCMD_FETCHCASE : SIMCMD_GUARDCASE;
			} else {
				// The count includes the simulant itself, so a lone one that isn't fetching yet is
				// always sent to fetch. One already fetching switches to guarding 30 times in 100.
				cmd = r() < 70 || botGetCountInTeamDoingCommand(chr, SIMCMD_FETCHCASE, 1) == 0 ? SIMCMD_FETCHCASE
					: SIMCMD_GUARDCASE;
			}
		} else {
			const s32 g = botGetCountInTeamDoingCommand(chr, SIMCMD_FETCHCASE, 0);
			const s32 s = botGetCountInTeamDoingCommand(chr, SIMCMD_GUARDCASE, 0);
			if (botIsChrsCtcTokenHeld(chr)) {
				cmd = s < 1 || r() < 70 ? SIMCMD_GUARDCASE : SIMCMD_FETCHCASE;
			} else if (g < 1 || g < t / 3) {
				cmd = SIMCMD_FETCHCASE;
			} else if (s < 1 || s < t / 4) {
				cmd = SIMCMD_GUARDCASE;
			} else if (r() < 30) {
				cmd = SIMCMD_FETCHCASE;
			} else {
				cmd = r() < 30 ? SIMCMD_GUARDCASE : SIMCMD_FREE;
			}
		}
		break;
	default:
		break;
	}
	// Scenarios without team jobs leave cmd at -1 and the present order as it is. The new order
	// doesn't force a choice; it is read when the current goal ends.
	if (cmd >= 0) {
		a->command = (u8)cmd;
	}
	// The next job comes after 1200 to 3599 ticks, about 20 to 60 seconds. The random part keeps
	// teammates from all choosing on the same tick.
	a->commandtimer60 = 1200 + (s32)(rngRandom() % 2400);
}

// [SECTION] places

s32 botroomFindPos(s16 room, coord *pos, f32 *angleptr, s32 *padnumptr, s32 *covernumptr)
{
	s32 covers[kMaxPlaces], pads[kMaxPlaces];
	s32 numcovers = 0, numpads = 0;
	bool skipped = false;
	for (s32 pass = 0; pass < 2; pass++) {
		// The first pass leaves flagged places out. The second runs only when that left nothing
		// although flagged places exist; it takes them and clears their flags, so the room starts
		// afresh.
		const bool takeused = pass == 1;
		numcovers = numpads = 0;
		const s32 ncov = coverGetCount();
		for (s32 i = 0; i < ncov && numcovers < kMaxPlaces; i++) {
			cover cv;
			if (!coverUnpack(i, &cv) || coverIsSpecial(&cv) || (cv.rooms[0] != room && cv.rooms[1] != room)) {
				continue;
			}
			if (cv.flags & BOT_COVERFLAG_CHOSEN) {
				skipped = true;
				if (!takeused) {
					continue;
				}
				coverUnsetFlag(i, BOT_COVERFLAG_CHOSEN);
			}
			covers[numcovers++] = i;
		}
		waypoint *wps = g_StageSetup.waypoints;
		// The waypoint list ends at a negative pad number, and a stage may have no list at all.
		for (s32 i = 0; wps && wps[i].padnum >= 0 && numpads < kMaxPlaces; i++) {
			pad pd;
			padUnpack(wps[i].padnum, PADFIELD_ROOM | PADFIELD_FLAGS, &pd);
			if (pd.room != room) {
				continue;
			}
			if (pd.flags & BOT_PADFLAG_CHOSEN) {
				skipped = true;
				if (!takeused) {
					continue;
				}
				padUnsetFlag(wps[i].padnum, BOT_PADFLAG_CHOSEN);
			}
			pads[numpads++] = wps[i].padnum;
		}
		if (numcovers + numpads > 0 || !skipped) {
			break;
		}
	}
	const s32 total = numcovers + numpads;
	if (total == 0) {
		return 0;
	}
	// Covers come first in the numbering and pads after them, so each place is equally likely.
	// With 3 covers and 2 pads, a pick of 4 is pads[1].
	const s32 pick = (s32)(rngRandom() % (u32)total);
	if (pick < numcovers) {
		cover cv;
		coverUnpack(covers[pick], &cv);
		*pos = *cv.pos;
		*angleptr = atan2f(cv.look->x, cv.look->z);
		*padnumptr = -1;
		*covernumptr = covers[pick];
	} else {
		pad pd;
		padUnpack(pads[pick - numcovers], PADFIELD_POS | PADFIELD_LOOK, &pd);
		*pos = pd.pos;
		*angleptr = atan2f(pd.look.x, pd.look.z);
		*padnumptr = pads[pick - numcovers];
		*covernumptr = -1;
	}
	// atan2f gives negative angles for half of the directions; these are moved up by a turn, so
	// -1.5 becomes 4.782185.
	if (*angleptr < 0) {
		*angleptr += 6.282185f;
	}
	return 1;
}

// [SECTION] following

s32 botCanFollow(chrdata *botchr, chrdata *leader)
{
	chrdata *cur = leader;
	// Orders to follow or protect skip this test, so a chain may loop without reaching botchr: give up and refuse.
	for (s32 steps = 0; steps < kFollowWalkLimit; steps++) {
		if (!cur || cur == botchr) {
			return 0;
		}
		if (!cur->aibot || cur->myaction != SIMGOAL_FOLLOW) {
			return 1;
		}
		cur = s_mpChr(cur->aibot->followingplayernum);
	}
	return 0;
}

// Returns the match index of the nearest living teammate that may be followed, or -1. It refuses
// while already following, and followchance is a percentage: 0 never passes and 100 always does.
s32 botFindTeammateToFollow(chrdata *chr, f32 range)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a || !s_teamsOn() || chr->myaction == SIMGOAL_FOLLOW) {
		return -1;
	}
	if ((s32)(rngRandom() % 100) >= a->followchance) {
		return -1;
	}
	s32 best = -1;
	for (s32 i = 0; i < s_numChrs(); i++) {
		chrdata *c = g_MpAllChrPtrs[i];
		if (!c || c == chr || !s_alive(c) || !s_teammate(chr, c) || !botCanFollow(chr, c)) {
			continue;
		}
		if (best < 0 || a->chrdistances[i] < a->chrdistances[best]) {
			best = i;
		}
	}
	// The range is tested only on the nearest one, which is enough, as the others are at least as
	// far away.
	return best >= 0 && a->chrdistances[best] < range ? best : -1;
}

void botCheckFetch(chrdata *chr)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a) {
		return;
	}
	act_gopos *g = &chr->act_gopos;
	if (chr->myaction != SIMGOAL_FETCH) {
		// Any goal but a fetch just starts the same walk again. Copies are passed because the
		// originals lie in the walk record of the very character being sent off.
		coord endpos = g->endpos;
		RoomNum endrooms[8];
		roomsCopySafe(g->endrooms, endrooms, 8);
		chrGoToRoomPos(chr, &endpos, endrooms, g->flags);
		return;
	}
	prop *p = a->gotoprop;
	// The index is tested before the array is read. A null waypoint means the character is heading
	// for the end point itself.
	const bool lastleg = g->curindex >= 6 || g->waypoints[g->curindex] == nullptr;
	// The claim goes only on an object that is there to be taken: no parent, not waiting to come
	// back, and of a weapon or object type.
	if (lastleg && p && p->obj && !p->parent && p->timetoregen <= 0
			&& (p->type == PROPTYPE_WEAPON || p->type == PROPTYPE_OBJ)) {
		p->obj->flags3 |= BOT_OBJFLAG3_CLAIMED;
	}
	a->forcemainloop = 1;
}

// [SECTION] choice

void botChooseGoal(chrdata *chr)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a || (chr->myaction != SIMGOAL_DECIDE && !a->forcemainloop)) {
		return;
	}
	// Cleared before the rules run, so that one of them can set it again and ask for another
	// choice.
	a->forcemainloop = 0;
	// Forgets the previous opponent; an attack settled without a name then works on chr->target.
	a->attackingplayernum = -1;
	Choice c;
	chrdata *target = botLiveChrFromPropnum(chr->target);
	const s32 targetidx = s_index(target);
	// A Kaze simulant with its target in sight attacks before looking at pickups or orders, and
	// without a coward check.
	if (botGetType(chr) == BOTTYPE_KAZE && a->targetinsight && targetidx >= 0) {
		// The assignment in the next condition is wanted: gotoprop takes the result even when it
		// is null, so a prop from an earlier goal doesn't linger.
		s_attack(chr, c, targetidx, -1);
	} else if ((a->gotoprop = botFindDefaultPickup(chr)) != nullptr) {
		c.goal = SIMGOAL_FETCH;
	} else if (s_byCommand(chr, c) || s_byScenario(chr, c) || s_byType(chr, c)) {
		// settled
	} else if (target && botPassesCowardCheck(chr, target)) {
		c.goal = SIMGOAL_ATTACK;
		a->abortattacktimer60 = -1;
	} else if (s_followSomeone(chr, c, 300)) {
		// settled
	} else if ((a->gotoprop = botFindAnyPickup(chr)) != nullptr) {
		c.goal = SIMGOAL_FETCH;
	}
	s_start(chr, c);
}

// [SECTION] check

void botCheckGoal(chrdata *chr)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a || !chr->prop) {
		return;
	}
	const s32 me = s_index(chr);
	switch (chr->myaction) {
	case SIMGOAL_FETCH: {
		prop *p = a->gotoprop;
		// The fetch is over when the walk has ended or the pickup is gone: no object, held by a
		// parent, or waiting to come back.
		if (!s_walking(chr) || !p || !p->obj || p->parent || p->timetoregen > 0) {
			s_decide(chr);
		}
		break;
	}
	case SIMGOAL_GOTOPOS:
		// A simulant that began inside the hill and is now outside was led out by its chosen
		// place. Flagging that place makes botroomFindPos prefer others; if the hill has moved
		// meanwhile, the place isn't to blame and no flag is set.
		if (s_scenario() == MPSCENARIO_KINGOFTHEHILL && a->inhill) {
			if (s_hillRoom() != a->lastknownhill) {
				a->inhill = 0;
			} else if (!s_inHill(chr)) {
				if (a->hillpadnum >= 0) {
					padSetFlag(a->hillpadnum, BOT_PADFLAG_CHOSEN);
				} else if (a->hillcovernum >= 0) {
					coverSetFlag(a->hillcovernum, BOT_COVERFLAG_CHOSEN);
				}
			}
		}
		if (!s_walking(chr) || botCanDoCriticalPickup(chr)) {
			s_decide(chr);
		}
		break;
	case SIMGOAL_GOTOPROP: {
		prop *p = a->gotoprop;
		// Being reported in range of the terminal ends the walk early, so that the next choice can
		// start the hack.
		const bool hacking = s_scenario() == MPSCENARIO_HACKERCENTRAL && a->hasuplink && me >= 0
			&& g_ScenarioData.htm.playernuminrange == me;
		if (botCanDoCriticalPickup(chr) || !s_walking(chr) || !p || !p->obj || p->parent || hacking) {
			s_decide(chr);
		}
		break;
	}
	case SIMGOAL_HACK:
		if (botCanDoCriticalPickup(chr) || me < 0 || g_ScenarioData.htm.playernuminrange != me) {
			s_decide(chr);
		}
		break;
	case SIMGOAL_ATTACK: {
		chrdata *named = s_mpChr(a->attackingplayernum);
		// A named opponent is judged by itself, whatever the current target is; without a name the
		// current target decides.
		if (a->attackingplayernum >= 0 && named) {
			if (chrIsDead(named) || !botPassesCowardCheck(chr, named)) {
				s_decide(chr);
				break;
			}
		} else {
			chrdata *t = botLiveChrFromPropnum(chr->target);
			if (chr->target < 0 || (t && (chrIsDead(t) || !botPassesCowardCheck(chr, t)))) {
				s_decide(chr);
				break;
			}
		}
		botcmdTickDistMode(chr);
		// With a limit of 300 and a target last seen at frame 1000, the attack ends after frame
		// 1300. A target never seen ends it at once, and a limit of -1 skips this test altogether.
		if (botCanDoCriticalPickup(chr)
				|| (a->abortattacktimer60 >= 0
					&& (a->targetlastseen60 < 0 || g_Vars.lvframe60 - a->targetlastseen60 > a->abortattacktimer60))) {
			s_decide(chr);
		}
		break;
	}
	case SIMGOAL_FOLLOW: {
		chrdata *leader = s_mpChr(a->followingplayernum);
		if (!s_alive(leader)) {
			s_decide(chr);
			break;
		}
		botcmdTickDistMode(chr);
		const s32 idx = a->canbreakfollow ? s_fightableTarget(chr) : -1;
		// The simulant must be within 500 of its leader on both x and z to break off, so a
		// follower that has fallen behind catches up first. Height doesn't matter.
		if (idx >= 0 && fabsf(chr->prop->pos.x - leader->prop->pos.x) < 500
				&& fabsf(chr->prop->pos.z - leader->prop->pos.z) < 500) {
			s_switchToAttack(chr, idx);
		}
		// Tested after the possible switch, so an urgent pickup overrides even a fight just begun.
		if (botCanDoCriticalPickup(chr)) {
			s_decide(chr);
		}
		break;
	}
	case SIMGOAL_DEFEND:
		if (!s_walking(chr)) {
			if (a->returntodefendtimer60 > 0) {
				a->returntodefendtimer60 -= g_Vars.lvupdate60;
			}
			// The place counts as kept within 40 units, wider than the 20 used for ordinary walks,
			// so small shoves don't send the defender walking.
			const bool away = s_offBy(chr, a->defendholdpos, 40);
			// Pushed off its place, the defender walks back only when the timer has run out, so
			// attempts are about 60 ticks apart.
			if (away && a->returntodefendtimer60 < 1) {
				RoomNum rooms[2] = {a->defendholdrooms[0], -1};
				// Only a defender standing at its place may break off to fight; one that is away
				// returns first.
				chrGoToRoomPos(chr, &a->defendholdpos, rooms, 2);
			} else if (!away && a->canbreakdefend) {
				const s32 idx = s_fightableTarget(chr);
				if (idx >= 0) {
					s_switchToAttack(chr, idx);
				}
			}
			// Set again only after the test above has used it; doing this earlier would keep the
			// return walk from ever starting.
			if (a->returntodefendtimer60 < 1) {
				a->returntodefendtimer60 = 60;
			}
		}
		// The goal may just have become an attack, and that goal makes its own pickup test on the
		// next tick.
		if (chr->myaction == SIMGOAL_DEFEND && botCanDoCriticalPickup(chr)) {
			s_decide(chr);
		}
		break;
	default:
		break;
	}
}

} // extern "C"
