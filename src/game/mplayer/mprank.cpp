/*
 * Rankings and titles of the match, and the setup values they lean on
 * (scenario safe index, lock player, handicap, team score limit).
 *
 * A participant's standing is its rankable value: the score (clamped to
 * -32768..32767) in the high half, 65535 - deaths (deaths clamped to
 * 0..65535) in the low half, compared unsigned: higher score first, then
 * fewer deaths. Teams rank the same way over the sums of their members;
 * equal teams rank the lower team number first. Ties between players keep
 * slot order.
 *
 * A scenario with a score callback in its row of g_MpScenarios scores its
 * own way; the others (and every row left empty) score as Combat.
 */
#include "assetcatalog_svc.h"
#include "bootsvc.h"
#include "framesvc.h"
#include "game/bossfile.h"
#include "game/mplayer.h"
#include "lib/rng.h"
#include "system.h"

// Turns kill counts and deaths into scores, orders players and teams by them, and derives from
// that order who holds the setup lock. Each ranking call first gathers all active participants
// into a Scores snapshot, through the scenario's callback or the Combat sum, and then sorts that
// snapshot. mpGetPlayerRankings also writes placements into the configs and the last winner and
// loser into g_MpLockInfo, where mpCalculateLockIfLastWinnerOrLoser later reads them, so the
// rankings must run first. The lock type itself is kept in g_BossFile. In g_MpLockInfo, -1 stands
// for no player.
mplockinfo g_MpLockInfo = {0, -1, -1, -1, -1};


// Read anew from the setup on each call, so a change of the option takes effect at the next score.
static bool s_teamsOn(void)
{
	return (g_MpSetup.options & MPOPTION_TEAMSENABLED) != 0;
}

/* Team numbers from files and peers are read as the HUD reads them: above 7 is 7. */
static s32 s_team(const mpchrconfig *c)
{
	// The clamp also keeps the result usable as an index into the arrays of MP_MAX_TEAMS entries
	// in s_teamRankings.
	return c->team < MP_MAX_TEAMS ? c->team : MP_MAX_TEAMS - 1;
}

// [SECTION] scenario table

/* The options dialogs live with the menus: a program without them has rows
 * without a dialog. */
#define MP_WEAK_DIALOG(name) extern struct menudialogdef name __attribute__((weak))
// A weak symbol that nothing defines has a null address, so the table below picks up null without
// a link error. Code that uses a row has to test the pointer before following it.
MP_WEAK_DIALOG(g_MpCombatOptionsMenuDialog);
MP_WEAK_DIALOG(g_HtbOptionsMenuDialog);
MP_WEAK_DIALOG(g_HtmOptionsMenuDialog);
MP_WEAK_DIALOG(g_PacOptionsMenuDialog);
MP_WEAK_DIALOG(g_KohOptionsMenuDialog);
MP_WEAK_DIALOG(g_CtcOptionsMenuDialog);

/* The scenario modules live in the engine library: a program without them
 * has empty slots, and those play as Combat. */
extern "C" void kohReadSave(struct savebuffer *buffer, s32 version) __attribute__((weak));
extern "C" void kohWriteSave(struct savebuffer *buffer) __attribute__((weak));
extern "C" void htbInit(void) __attribute__((weak));
extern "C" s32 htbNumProps(void) __attribute__((weak));
extern "C" void htbInitProps(void) __attribute__((weak));
extern "C" void htbTick(void) __attribute__((weak));
extern "C" void htbTickChr(struct chrdata *chr) __attribute__((weak));
extern "C" union Gfx *htbRenderHud(union Gfx *gdl) __attribute__((weak));
extern "C" void htbCalculatePlayerScore(mpchrconfig *mpchr, s32 slot, s32 *score, s32 *deaths) __attribute__((weak));
extern "C" union Gfx *htbRadarExtra(union Gfx *gdl) __attribute__((weak));
extern "C" s32 htbRadarChr(union Gfx **gdl, struct prop *prop) __attribute__((weak));
extern "C" s32 htbHighlightProp(struct prop *prop, s32 *colour) __attribute__((weak));
extern "C" void htmInit(void) __attribute__((weak));
extern "C" s32 htmNumProps(void) __attribute__((weak));
extern "C" void htmInitProps(void) __attribute__((weak));
extern "C" void htmTick(void) __attribute__((weak));
extern "C" void htmTickChr(struct chrdata *chr) __attribute__((weak));
extern "C" union Gfx *htmRenderHud(union Gfx *gdl) __attribute__((weak));
extern "C" void htmCalculatePlayerScore(mpchrconfig *mpchr, s32 slot, s32 *score, s32 *deaths) __attribute__((weak));
extern "C" union Gfx *htmRadarExtra(union Gfx *gdl) __attribute__((weak));
extern "C" s32 htmRadarChr(union Gfx **gdl, struct prop *prop) __attribute__((weak));
extern "C" s32 htmHighlightProp(struct prop *prop, s32 *colour) __attribute__((weak));
extern "C" void pacReset(void) __attribute__((weak));
extern "C" void pacTick(void) __attribute__((weak));
extern "C" union Gfx *pacRenderHud(union Gfx *gdl) __attribute__((weak));
extern "C" void pacCalculatePlayerScore(mpchrconfig *mpchr, s32 slot, s32 *score, s32 *deaths) __attribute__((weak));
extern "C" union Gfx *pacRadarExtra(union Gfx *gdl) __attribute__((weak));
extern "C" s32 pacRadarChr(union Gfx **gdl, struct prop *prop) __attribute__((weak));
extern "C" s32 pacHighlightProp(struct prop *prop, s32 *colour) __attribute__((weak));
extern "C" void kohInit(void) __attribute__((weak));
extern "C" void kohInitProps(void) __attribute__((weak));
extern "C" void kohTick(void) __attribute__((weak));
extern "C" union Gfx *kohRenderHud(union Gfx *gdl) __attribute__((weak));
extern "C" void kohCalculatePlayerScore(mpchrconfig *mpchr, s32 slot, s32 *score, s32 *deaths) __attribute__((weak));
extern "C" union Gfx *kohRadarExtra(union Gfx *gdl) __attribute__((weak));
extern "C" s32 kohIsRoomHighlighted(s16 room) __attribute__((weak));
extern "C" void kohHighlightRoom(s16 room, s32 *r, s32 *g, s32 *b) __attribute__((weak));
extern "C" void ctcInit(void) __attribute__((weak));
extern "C" s32 ctcNumProps(void) __attribute__((weak));
extern "C" void ctcInitProps(void) __attribute__((weak));
extern "C" void ctcTick(void) __attribute__((weak));
extern "C" void ctcTickChr(struct chrdata *chr) __attribute__((weak));
extern "C" void ctcCalculatePlayerScore(mpchrconfig *mpchr, s32 slot, s32 *score, s32 *deaths) __attribute__((weak));
extern "C" union Gfx *ctcRadarExtra(union Gfx *gdl) __attribute__((weak));
extern "C" s32 ctcRadarChr(union Gfx **gdl, struct prop *prop) __attribute__((weak));
extern "C" s32 ctcHighlightProp(struct prop *prop, s32 *colour) __attribute__((weak));
extern "C" s32 ctcChooseSpawnLocation(f32 radius, struct coord *pos, s16 *rooms, struct prop *prop, f32 *angle)
	__attribute__((weak));
extern "C" s32 ctcGetMaxTeams(void) __attribute__((weak));
extern "C" s32 ctcIsRoomHighlighted(s16 room) __attribute__((weak));
extern "C" void ctcHighlightRoom(s16 room, s32 *r, s32 *g, s32 *b) __attribute__((weak));

/* Rows of a program without the scenario modules have empty callbacks, played as Combat. */
mpscenario g_MpScenarios[MPSCENARIO_COUNT] = {
	{&g_MpCombatOptionsMenuDialog},
	{.optionsdialog = &g_HtbOptionsMenuDialog,
		.initfunc = htbInit,
		.numpropsfunc = htbNumProps,
		.initpropsfunc = htbInitProps,
		.tickfunc = htbTick,
		.tickchrfunc = htbTickChr,
		.hudfunc = htbRenderHud,
		.calcscorefunc = htbCalculatePlayerScore,
		.radarextrafunc = htbRadarExtra,
		.radarchrfunc = htbRadarChr,
		.highlightpropfunc = htbHighlightProp},
	{.optionsdialog = &g_HtmOptionsMenuDialog,
		.initfunc = htmInit,
		.numpropsfunc = htmNumProps,
		.initpropsfunc = htmInitProps,
		.tickfunc = htmTick,
		.tickchrfunc = htmTickChr,
		.hudfunc = htmRenderHud,
		.calcscorefunc = htmCalculatePlayerScore,
		.radarextrafunc = htmRadarExtra,
		.radarchrfunc = htmRadarChr,
		.highlightpropfunc = htmHighlightProp},
	{.optionsdialog = &g_PacOptionsMenuDialog,
		.initfunc = pacReset,
		.initpropsfunc = pacReset,
		.tickfunc = pacTick,
		.hudfunc = pacRenderHud,
		.calcscorefunc = pacCalculatePlayerScore,
		.radarextrafunc = pacRadarExtra,
		.radarchrfunc = pacRadarChr,
		.highlightpropfunc = pacHighlightProp},
	{.optionsdialog = &g_KohOptionsMenuDialog,
		.initfunc = kohInit,
		.initpropsfunc = kohInitProps,
		.tickfunc = kohTick,
		.hudfunc = kohRenderHud,
		.calcscorefunc = kohCalculatePlayerScore,
		.radarextrafunc = kohRadarExtra,
		.isroomhighlightedfunc = kohIsRoomHighlighted,
		.highlightroomfunc = kohHighlightRoom,
		.readsavefunc = kohReadSave,
		.writesavefunc = kohWriteSave},
	{.optionsdialog = &g_CtcOptionsMenuDialog,
		.initfunc = ctcInit,
		.numpropsfunc = ctcNumProps,
		.initpropsfunc = ctcInitProps,
		.tickfunc = ctcTick,
		.tickchrfunc = ctcTickChr,
		.calcscorefunc = ctcCalculatePlayerScore,
		.radarextrafunc = ctcRadarExtra,
		.radarchrfunc = ctcRadarChr,
		.highlightpropfunc = ctcHighlightProp,
		.spawnfunc = ctcChooseSpawnLocation,
		.maxteamsfunc = ctcGetMaxTeams,
		.isroomhighlightedfunc = ctcIsRoomHighlighted,
		.highlightroomfunc = ctcHighlightRoom},
};

// Text number for the language lookup: 40 * 512 is 20480, so L_MPMENU(246) is 20726.
#define L_MPMENU(n) (40 * 512 + (n))

mpscenariooverview g_MpScenarioOverviews[NUM_MPSCENARIOOVERVIEWS] = {
	{L_MPMENU(246), L_MPMENU(253), 0, 0},
	{L_MPMENU(247), L_MPMENU(254), 32, 0},
	{L_MPMENU(248), L_MPMENU(255), 78, 0},
	{L_MPMENU(249), L_MPMENU(256), 77, 0},
	{L_MPMENU(250), L_MPMENU(257), 31, 1},
	{L_MPMENU(251), L_MPMENU(258), 33, 1},
};

// [SECTION] scenario index and score

s32 scenarioIndexIsValid(s32 n)
{
	return n >= 0 && n < MPSCENARIO_COUNT;
}

s32 scenarioGetSafeIndex(const char *caller)
{
	// The setup's scenario is left unchanged, so an invalid number is logged again at each call.
	// Code that indexes g_MpScenarios goes through here to stay inside the table.
	const s32 scenario = g_MpSetup.scenario;
	if (scenarioIndexIsValid(scenario)) {
		return scenario;
	}
	sysLogPrintf(LOG_WARNING, "SCENARIO.MISS: %s invalid scenario=%d; using Combat", caller ? caller : "(unknown)",
		scenario);
	return MPSCENARIO_COMBAT;
}

/* Team of each participant slot for the score, -1 for a free slot. */
static void s_victimTeams(s32 teams[MP_MAX_PARTICIPANTS])
{
	for (s32 i = 0; i < MP_MAX_PARTICIPANTS; i++) {
		// The team comes from the config, not from the pool record's own team field. The -1
		// doubles as the mark of an inactive slot, which s_scoreAll relies on to skip it.
		const mpchrconfig *c = mpIsParticipantActive(i) ? mpParticipantConfig(i) : nullptr;
		teams[i] = c ? s_team(c) : -1;
	}
}

/* Combat's score with the victims' teams already read (teams null: teams off). */
static s32 s_combatScore(const mpchrconfig *mpchr, s32 slot, const s32 *teams)
{
	s32 total = 0;
	const s32 own = s_team(mpchr);
	for (s32 i = 0; i < MP_MAX_PARTICIPANTS; i++) {
		const s32 kills = mpchr->killcounts[i];
		// Kills of oneself and of teammates count against the score. With 1 suicide, 2 teammate
		// kills and 5 enemy kills the total is 5 - 1 - 2 = 2; with teams off it is 2 + 5 - 1 = 6.
		// A free slot's -1 never equals a team, so kills of a participant who has left still count
		// in favour.
		total += (i == slot || (teams && teams[i] == own)) ? -kills : kills;
	}
	return total;
}

s32 mpCombatKillScore(const mpchrconfig *mpchr, s32 slot)
{
	s32 teams[MP_MAX_PARTICIPANTS];
	// The array is filled only with teams on; otherwise null is passed below and its contents are
	// never read.
	if (s_teamsOn()) {
		s_victimTeams(teams);
	}
	return s_combatScore(mpchr, slot, s_teamsOn() ? teams : nullptr);
}

void scenarioCalculatePlayerScore(mpchrconfig *mpchr, s32 slot, s32 *score, s32 *deaths)
{
	const mpscenario *row = &g_MpScenarios[scenarioGetSafeIndex("scenarioCalculatePlayerScore")];
	if (row->calcscorefunc) {
		// A scenario callback has to write both score and deaths, as nothing here sets them
		// beforehand.
		row->calcscorefunc(mpchr, slot, score, deaths);
		return;
	}
	s32 teams[MP_MAX_PARTICIPANTS];
	if (s_teamsOn()) {
		s_victimTeams(teams);
	}
	*score = s_combatScore(mpchr, slot, s_teamsOn() ? teams : nullptr);
	*deaths = mpchr->numdeaths;
}

/* Every active participant's score and deaths in one pass (the rankings ask
 * for all of them each frame). */
struct Scores {
	// The arrays are packed: only the first count entries are valid, and entry n belongs to
	// participant slot slots[n], which can be greater than n.
	s32 count;
	s32 slots[MP_MAX_PARTICIPANTS];
	s32 score[MP_MAX_PARTICIPANTS];
	s32 deaths[MP_MAX_PARTICIPANTS];
	s32 team[MP_MAX_PARTICIPANTS];
};

static void s_scoreAll(Scores *out)
{
	const mpscenario *row = &g_MpScenarios[scenarioGetSafeIndex("scenarioCalculatePlayerScore")];
	s32 teams[MP_MAX_PARTICIPANTS];
	// Read even with teams off, since it also tells which slots are active. Reading the teams once
	// here spares a config lookup per victim for every scorer.
	s_victimTeams(teams);
	const bool teamsOn = s_teamsOn();
	out->count = 0;
	for (s32 i = 0; i < MP_MAX_PARTICIPANTS; i++) {
		if (teams[i] < 0) {
			continue;
		}
		const mpchrconfig *c = mpParticipantConfig(i);
		const s32 n = out->count++;
		out->slots[n] = i;
		if (row->calcscorefunc) {
			row->calcscorefunc(mpParticipantConfig(i), i, &out->score[n], &out->deaths[n]);
		} else {
			// Null teams make s_combatScore ignore team membership, although the snapshot still
			// records each team for the team rankings.
			out->score[n] = s_combatScore(c, i, teamsOn ? teams : nullptr);
			out->deaths[n] = c->numdeaths;
		}
		out->team[n] = teams[i];
	}
}

s32 scenarioGetMaxTeams(void)
{
	const mpscenario *row = &g_MpScenarios[scenarioGetSafeIndex("scenarioGetMaxTeams")];
	// A scenario without a callback of its own allows all MP_MAX_TEAMS teams.
	return row->maxteamsfunc ? row->maxteamsfunc() : MP_MAX_TEAMS;
}

// [SECTION] rankings

u32 mpRankableValue(s32 score, s32 deaths)
{
	// Clamping keeps each part within its 16 bits, so an extreme score cannot wrap and deaths
	// cannot spill into the score half. Score 10 with 3 deaths gives 32778 in the high half and
	// 65532 in the low half, 0x800AFFFC.
	const s32 s = score < -32768 ? -32768 : score > 32767 ? 32767 : score;
	const s32 d = deaths < 0 ? 0 : deaths > 65535 ? 65535 : deaths;
	return ((u32)(s + 32768) << 16) | (u32)(65535 - d);
}

// Returns the rankable value as signed bits, negative for any sum of 0 or more, so it must be cast
// back to u32 before comparing. A team without members returns 0 and leaves *score untouched.
// Scores and deaths are summed in full and clamped only in the returned value; *score gets the
// unclamped sum.
static s32 s_teamScore(const Scores &sc, s32 teamnum, s32 *score)
{
	s32 sum = 0;
	s32 deaths = 0;
	bool any = false;
	for (s32 n = 0; n < sc.count; n++) {
		if (sc.team[n] == teamnum) {
			sum += sc.score[n];
			deaths += sc.deaths[n];
			any = true;
		}
	}
	if (!any) {
		return 0;
	}
	*score = sum;
	return (s32)mpRankableValue(sum, deaths);
}

s32 mpCalculateTeamScore(s32 teamnum, s32 *score)
{
	Scores sc;
	s_scoreAll(&sc);
	return s_teamScore(sc, teamnum, score);
}

static s32 s_teamRankings(const Scores &sc, ranking *rankings)
{
	u32 values[MP_MAX_TEAMS];
	s32 scores[MP_MAX_TEAMS];
	bool present[MP_MAX_TEAMS] = {};
	for (s32 n = 0; n < sc.count; n++) {
		// Indexing by team is in range because inactive slots never enter the snapshot and s_team
		// limits the others.
		present[sc.team[n]] = true;
	}
	// Presence is tracked apart from the value, since 0 is also a possible value for a real team
	// at the lowest score and most deaths.
	for (s32 t = 0; t < MP_MAX_TEAMS; t++) {
		scores[t] = 0;
		values[t] = present[t] ? (u32)s_teamScore(sc, t, &scores[t]) : 0;
	}
	s32 count = 0;
	for (;;) {
		// Each round takes the best team left and removes it through present, so the loop ends
		// after at most MP_MAX_TEAMS entries. The caller's array needs room for that many.
		s32 best = -1;
		// From 7 down with >=: a tie goes to the lower team number.
		for (s32 t = MP_MAX_TEAMS - 1; t >= 0; t--) {
			if (present[t] && (best < 0 || values[t] >= values[best])) {
				best = t;
			}
		}
		if (best < 0) {
			break;
		}
		ranking &r = rankings[count++];
		r.mpchr = nullptr;
		r.teamnum = (u32)best;
		// count has already been advanced, so team positions start at 1, while mpGetPlayerRankings
		// numbers its entries from 0.
		r.positionindex = (u32)count;
		r.unk0c = 0;
		r.score = scores[best];
		present[best] = false;
	}
	return count;
}

s32 mpGetTeamRankings(ranking *rankings)
{
	Scores sc;
	s_scoreAll(&sc);
	return s_teamRankings(sc, rankings);
}

// More than a query: besides filling rankings, which needs room for MP_MAX_PARTICIPANTS entries,
// it updates placement and rankablescore in each ranked config and the winner and loser in
// g_MpLockInfo.
s32 mpGetPlayerRankings(ranking *rankings)
{
	Scores sc;
	s_scoreAll(&sc);
	ranking teamrankings[MP_MAX_TEAMS];
	const bool teams = s_teamsOn();
	const s32 numteams = teams ? s_teamRankings(sc, teamrankings) : 0;

	struct Row {
		s32 slot;
		s32 score;
		u32 value;
	} rows[MP_MAX_PARTICIPANTS];
	s32 count = 0;
	for (s32 n = 0; n < sc.count; n++) {
		const u32 value = mpRankableValue(sc.score[n], sc.deaths[n]);
		// A new entry goes after the existing equal ones.
		s32 at = count;
		// Insertion sort in descending order. The strict comparison stops at an equal value, so
		// values 5, 9, 5 in slots 0, 1, 2 come out as slots 1, 0, 2.
		while (at > 0 && rows[at - 1].value < value) {
			rows[at] = rows[at - 1];
			at--;
		}
		rows[at] = {sc.slots[n], sc.score[n], value};
		count++;
	}

	s32 winner = -1;
	s32 loser = -1;
	for (s32 j = 0; j < count; j++) {
		mpchrconfig *c = mpParticipantConfig(rows[j].slot);
		ranking &r = rankings[j];
		r.mpchr = c;
		// For a player entry, teamnum carries the participant slot; only entries from the team
		// rankings hold a team number there.
		r.teamnum = (u32)rows[j].slot;
		r.positionindex = (u32)j;
		r.unk0c = 0;
		r.score = rows[j].score;
		if (teams) {
			s32 k = 0;
			// With teams on, a player's placement is that of the team, so teammates share it. The
			// first team gets placement 0 and rankablescore 255, the second 1 and 254. The order
			// of the entries in rankings still follows the individual values.
			while (k < numteams && (s32)teamrankings[k].teamnum != s_team(c)) {
				k++;
			}
			if (k >= numteams) {
				k = numteams > 0 ? numteams - 1 : 0;
			}
			c->placement = (s8)k;
			c->rankablescore = 255 - k;
		} else {
			c->placement = (s8)j;
			c->rankablescore = (s32)rows[j].value;
		}
		// Only slots 0 to 3 can be last winner or loser, whatever rank others hold. Rows run from
		// best to worst, so the first match is the winner and the last one seen the loser; a
		// single such player is both, and with none both stay -1.
		if (rows[j].slot < 4) {
			if (winner < 0) {
				winner = rows[j].slot;
			}
			loser = rows[j].slot;
		}
	}
	g_MpLockInfo.lastwinner = (s8)winner;
	g_MpLockInfo.lastloser = (s8)loser;
	// Under lock type 3 every call redraws the lock player, which also advances the shared random
	// sequence.
	if (mpGetLockType() == 3) {
		mpChooseRandomLockPlayer();
	}
	return count;
}

// [SECTION] best of four

/* The first n values (n at most 4); ties are settled by a coin per comparison,
 * drawn in order, as peers and replays draw them. */
template <typename T, typename Better>
static s32 s_bestOf(s32 count, const T (&v)[4], Better better)
{
	// With fewer than two values the answer is index 0 and no random number is drawn.
	if (count < 2) {
		return 0;
	}
	const s32 n = count > 4 ? 4 : count;
	s32 best = 0;
	// Later entries are favoured in a tie of several, as each meets the current best in turn:
	// three equal values are chosen with odds 1/4, 1/4 and 1/2. The number of draws depends on the
	// ties met, so changing the order of comparisons changes the random sequence for everything
	// after it.
	for (s32 i = 1; i < n; i++) {
		if (better(v[i], v[best])) {
			best = i;
		} else if (v[i] == v[best] && (rngRandom() % 2) == 0) {
			best = i;
		}
	}
	return best;
}

// Returns the index of the chosen value, not the value itself; the other three variants do the
// same.
s32 mpFindMaxInt(s32 count, s32 v0, s32 v1, s32 v2, s32 v3)
{
	const s32 v[4] = {v0, v1, v2, v3};
	return s_bestOf(count, v, [](s32 a, s32 b) { return a > b; });
}

s32 mpFindMinInt(s32 count, s32 v0, s32 v1, s32 v2, s32 v3)
{
	const s32 v[4] = {v0, v1, v2, v3};
	return s_bestOf(count, v, [](s32 a, s32 b) { return a < b; });
}

s32 mpFindMaxFloat(s32 count, f32 v0, f32 v1, f32 v2, f32 v3)
{
	const f32 v[4] = {v0, v1, v2, v3};
	return s_bestOf(count, v, [](f32 a, f32 b) { return a > b; });
}

s32 mpFindMinFloat(s32 count, f32 v0, f32 v1, f32 v2, f32 v3)
{
	const f32 v[4] = {v0, v1, v2, v3};
	return s_bestOf(count, v, [](f32 a, f32 b) { return a < b; });
}

// [SECTION] titles

void mpCalculatePlayerTitle(struct mpplayerconfig *config)
{
	// Each counter earns one point per tier reached, with the tier scaled by the counter's factor.
	// For 500 kills at factor 60 the thresholds 120, 240 and 480 are met and 960 is not, giving 3
	// points.
	static const u32 tiers[] = {2, 4, 8, 16, 28, 60, 100, 150, 210, 300};
	const struct {
		u32 value;
		u32 factor;
	} counters[] = {
		{config->kills, 60},
		{config->gameswon, 3},
		{config->accuracymedals, 3},
		{config->headshotmedals, 3},
		{config->killmastermedals, 3},
		{config->time, 3600},
		{config->distance, 300},
		{config->damagedealt, 3},
		{config->ammoused, 1500},
		{config->survivormedals, 3},
	};
	u32 points = 0;
	for (const auto &c : counters) {
		// The tiers must stay in ascending order, because the first one missed ends the count for
		// that counter.
		for (u32 tier : tiers) {
			if ((u64)c.value < (u64)tier * c.factor) {
				break;
			}
			points++;
		}
	}
	// Ten counters with ten tiers give at most 100 points, and every 5 points raise the title by
	// one, so it ranges from 0 to 20. 37 points give title 7.
	const u32 capped = points < 100 ? points : 100;
	config->title = (u8)(capped / 5 < 20 ? capped / 5 : 20);
}

// [SECTION] lock, handicap, limits

s32 mpGetLockType(void)
{
	return g_BossFile.locktype;
}

void mpSetLockType(s32 type)
{
	g_BossFile.locktype = (u8)type;
}

s32 mpSetLock(s32 type, s32 playernum)
{
	mpSetLockType(type);
	// Type 3 draws the player itself and ignores playernum. The type must be stored before this
	// point for later lock queries to agree with the player chosen.
	if (type == 3) {
		mpChooseRandomLockPlayer();
	} else {
		g_MpLockInfo.lockedplayernum = (s8)playernum;
	}
	return 1;
}

s32 mpGetLockPlayerNum(void)
{
	return g_MpLockInfo.lockedplayernum;
}

s32 mpIsPlayerLockedOut(s32 playernum)
{
	// The player named in g_MpLockInfo is the one who keeps access; under any lock type but 0 all
	// others are locked out. While that number is -1, every real player number is locked out.
	return mpGetLockType() != 0 && playernum != g_MpLockInfo.lockedplayernum ? 1 : 0;
}

void mpCalculateLockIfLastWinnerOrLoser(void)
{
	const s32 type = mpGetLockType();
	// Without a recorded winner or loser the previous lock player stays in place until the
	// activity check below.
	if (type == 1 && g_MpLockInfo.lastwinner >= 0) {
		g_MpLockInfo.lockedplayernum = g_MpLockInfo.lastwinner;
	} else if (type == 2 && g_MpLockInfo.lastloser >= 0) {
		g_MpLockInfo.lockedplayernum = g_MpLockInfo.lastloser;
	}
	// When the lock player is no longer active, the remembered winner and loser are dropped too,
	// so that the next call does not bring the old slot back. Types 0 and 5 are left alone.
	if (type != 0 && type != 5 && !mpIsParticipantActive(g_MpLockInfo.lockedplayernum)) {
		g_MpLockInfo.lastwinner = -1;
		g_MpLockInfo.lastloser = -1;
		mpChooseRandomLockPlayer();
	}
}

s32 mpChooseRandomLockPlayer(void)
{
	const u32 r = rngRandom();
	// The search starts one past r % 4 and wraps round to it. For r = 5 it tries 2, 3 and 0, then
	// settles on 1 without testing it, so the loop ends even when none of the four is active.
	s32 i = (s32)((r + 1) % 4);
	while (i != (s32)(r % 4) && !mpIsParticipantActive(i)) {
		i = (i + 1) % 4;
	}
	g_MpLockInfo.lockedplayernum = (s8)i;
	return i;
}

// Maps the handicap to a damage factor along two squared curves that meet at 1.0 for 127 and 128.
// 0 gives 0.1, 64 about 0.33 and 255 gives 2 * 2 * 3 - 2 = 10. In a network game the handicap has
// no effect.
f32 mpHandicapToDamageScale(u8 h)
{
	if (g_NetMode != 0) {
		return 1.0f;
	}
	if (h < 127) {
		const f32 f = h / 127.0f;
		return f * f * 0.9f + 0.1f;
	}
	if (h == 127) {
		return 1.0f;
	}
	const f32 f = (h - 128) / 127.0f + 1.0f;
	return f * f * 3.0f - 2.0f;
}

s32 mpCalculateTeamScoreLimit(void)
{
	const s32 value = g_MpSetup.teamscorelimit;
	const s32 scenario = g_MpSetup.scenario;
	// Scaling applies only under lock type 5, in Combat and King of the Hill; a stored value of
	// 400 is passed through as it is.
	if (mpGetLockType() != 5 || value == 400
		|| (scenario != MPSCENARIO_COMBAT && scenario != MPSCENARIO_KINGOFTHEHILL)) {
		return value;
	}
	// The effective limit (value + 1) grows with the players: x2, x2.5, x3.
	switch (mpGetActivePlayerCount()) {
	case 2:
		return value * 2 + 1;
	case 3:
		return (value * 5 + 5) / 2 - 1;
	case 4:
		return value * 3 + 2;
	default:
		return value;
	}
}
