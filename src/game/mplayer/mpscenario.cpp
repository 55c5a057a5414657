/*
 * Scenario dispatch of the running match: the per-frame tick with the
 * match-start messages, the stage-load reset with its walk of the stage's
 * intro commands, and the limits the stage loop enforces.
 *
 * Every dispatch maps the setup's scenario through scenarioGetSafeIndex, so a
 * damaged value plays as Combat, and falls back to Combat's behaviour where
 * the scenario's row (g_MpScenarios) leaves a callback empty.
 *
 * The intro walk reads 32-bit commands until command 12, 9999 commands or
 * the end of the stream, whichever comes first.
 */
#include <stdio.h>

#include "assetcatalog_svc.h"
#include "game/chr.h"
#include "game/hudmsg.h"
#include "game/lang.h"
#include "game/menu.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/savebuffer.h"
#include "game/setup.h"
#include "game/text.h"
#include "lib/visvc.h"
#include "gbi.h"
#include "launchsvc.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "mpmatch_local.h"
#include "system.h"

/* The stage's spawn pads; weak, since the player spawn library sits above the match. */
extern "C" s32 g_NumSpawnPoints __attribute__((weak));

/* Team colours, 0xRRGGBB00. */
static const u32 kTeamColours[MP_MAX_TEAMS] = {
	0xFF000000, 0x0055FF00, 0x00FF0000, 0xFFFF0000, 0xFF880000, 0xAA44FF00, 0x80808000, 0xFFFFFF00};

static const mpscenario *s_row(const char *caller)
{
	return &g_MpScenarios[scenarioGetSafeIndex(caller)];
}

static bool s_teamsOn(void)
{
	return (g_MpSetup.options & MPOPTION_TEAMSENABLED) != 0;
}

static s32 s_teamOf(const mpchrconfig *c)
{
	return c->team < MP_MAX_TEAMS ? c->team : MP_MAX_TEAMS - 1;
}

// [SECTION] dispatch

void scenarioInit(void)
{
	const mpscenario *row = s_row("scenarioInit");
	if (row->initfunc) {
		row->initfunc();
	}
}

s32 scenarioNumProps(void)
{
	const mpscenario *row = s_row("scenarioNumProps");
	return row->numpropsfunc ? row->numpropsfunc() : 0;
}

void scenarioInitProps(void)
{
	const mpscenario *row = s_row("scenarioInitProps");
	if (row->initpropsfunc) {
		row->initpropsfunc();
	}
}

void scenarioTickChr(struct chrdata *chr)
{
	const mpscenario *row = s_row("scenarioTickChr");
	if (g_Vars.normmplayerisrunning && row->tickchrfunc) {
		row->tickchrfunc(chr);
	}
}

Gfx *scenarioRadarExtra(Gfx *gdl)
{
	const mpscenario *row = s_row("scenarioRadarExtra");
	return g_Vars.normmplayerisrunning && row->radarextrafunc ? row->radarextrafunc(gdl) : gdl;
}

s32 scenarioRadarChr(Gfx **gdl, struct prop *prop)
{
	const mpscenario *row = s_row("scenarioRadarChr");
	return g_Vars.normmplayerisrunning && row->radarchrfunc ? row->radarchrfunc(gdl, prop) : 0;
}

s32 scenarioIsRoomHighlighted(s16 room)
{
	const mpscenario *row = s_row("scenarioIsRoomHighlighted");
	return row->isroomhighlightedfunc ? row->isroomhighlightedfunc(room) : 0;
}

void scenarioHighlightRoom(s16 room, s32 *r, s32 *g, s32 *b)
{
	const mpscenario *row = s_row("scenarioHighlightRoom");
	if (row->highlightroomfunc) {
		row->highlightroomfunc(room, r, g, b);
	}
}

void scenarioReadSave(struct savebuffer *buffer, s32 version)
{
	const mpscenario *row = s_row("scenarioReadSave");
	if (row->readsavefunc) {
		row->readsavefunc(buffer, version);
	} else {
		savebufferReadBits(buffer, version == 0 ? 8 : 32);
	}
}

void scenarioWriteSave(struct savebuffer *buffer)
{
	const mpscenario *row = s_row("scenarioWriteSave");
	if (row->writesavefunc) {
		row->writesavefunc(buffer);
	} else {
		savebufferOr(buffer, 0, 32);
	}
}

f32 scenarioChooseSpawnLocation(f32 radius, struct coord *pos, s16 *rooms, struct prop *prop)
{
	const mpscenario *row = s_row("scenarioChooseSpawnLocation");
	sysLogPrintf(LOG_NOTE, "SPAWN: scenarioChooseSpawnLocation scenario=%d normmplay=%d spawnfunc=%d numpads=%d",
		(s32)g_MpSetup.scenario, (s32)g_Vars.normmplayerisrunning, row->spawnfunc ? 1 : 0,
		&g_NumSpawnPoints ? g_NumSpawnPoints : 0);
	f32 angle = 0.0f;
	if (g_Vars.normmplayerisrunning && row->spawnfunc && row->spawnfunc(radius, pos, rooms, prop, &angle)) {
		return angle;
	}
	return playerChooseGeneralSpawnLocation(radius, pos, rooms, prop);
}

// [SECTION] highlight

/* The current human player's match configuration, or null. */
static mpchrconfig *s_currentConfig(void)
{
	const playerstats *st = g_Vars.currentplayerstats;
	return st ? mpParticipantConfig(st->mpindex) : nullptr;
}

/* The match configuration of a character prop, or null. */
static mpchrconfig *s_chrConfig(const struct prop *prop)
{
	const s32 index = mpPlayerGetIndex(prop->chr);
	return index >= 0 ? g_MpAllChrConfigPtrs[index] : nullptr;
}

static void s_setColour(s32 *colour, u32 rgb, s32 alpha)
{
	colour[0] = (s32)(rgb >> 24 & 0xff);
	colour[1] = (s32)(rgb >> 16 & 0xff);
	colour[2] = (s32)(rgb >> 8 & 0xff);
	colour[3] = alpha;
}

/* Pick-up kinds: ammo crate, weapon, multi-ammo crate, shield and body armour. */
static bool s_isPickup(const struct prop *prop)
{
	if (prop->type == PROPTYPE_WEAPON) {
		return true;
	}
	if (prop->type != PROPTYPE_OBJ || !prop->obj) {
		return false;
	}
	const u8 t = prop->obj->type;
	return t == 7 || t == 8 || t == 14 || t == 20 || t == 21;
}

s32 scenarioHighlightProp(struct prop *prop, s32 *colour)
{
	const s32 scenario = scenarioGetSafeIndex("scenarioHighlightProp");
	const mpscenario *row = &g_MpScenarios[scenario];
	if (row->highlightpropfunc && row->highlightpropfunc(prop, colour)) {
		return 1;
	}
	const mpchrconfig *me = s_currentConfig();
	if (!prop || !me) {
		return 0;
	}
	const f32 osc = menuGetSinOscFrac(20);
	const u32 opts = g_MpSetup.options;
	if (prop->type == PROPTYPE_OBJ || prop->type == PROPTYPE_DOOR || prop->type == PROPTYPE_WEAPON) {
		if ((scenario == MPSCENARIO_COMBAT && (opts & MPOPTION_NOPICKUPHIGHLIGHT)) || !(me->displayoptions & 2) ||
			!s_isPickup(prop)) {
			return 0;
		}
		s_setColour(colour, 0x00CDFF00, (s32)(osc * 255));
		return 1;
	}
	if (prop->type != PROPTYPE_CHR && prop->type != PROPTYPE_PLAYER) {
		return 0;
	}
	const mpchrconfig *them = s_chrConfig(prop);
	// A player commanding a simulant sees only that simulant.
	const player *cur = g_Vars.currentplayer;
	if (s_teamsOn() && cur && cur->commandingaibot) {
		if (prop->chr != cur->commandingaibot || !them) {
			return 0;
		}
		s_setColour(colour, kTeamColours[s_teamOf(them)], (s32)(osc * 128));
		return 1;
	}
	if (scenario == MPSCENARIO_COMBAT && (opts & MPOPTION_NOTEAMHIGHLIGHT)) {
		return 0;
	}
	if (s_teamsOn() && (me->displayoptions & 8) && them) {
		s_setColour(colour, kTeamColours[s_teamOf(them)], 75);
		return 1;
	}
	if (me->displayoptions & 1) {
		s_setColour(colour, 0x00CDFF00, (s32)(osc * 205));
		return 1;
	}
	return 0;
}

// [SECTION] HUD

/* The 2D state every scenario HUD draws in: one cycle, no depth, culling or
 * fog, no perspective, bilinear filtering, blended surfaces, shade colour. */
static const u32 kHudPrologue[8][2] = {
	{0xE7000000, 0x00000000}, // pipe sync
	{0xB6000000, 0x00033001}, // clear depth, culling, fog and lighting
	{0xBA001402, 0x00000000}, // one-cycle mode
	{0xBA001301, 0x00000000}, // no texture perspective
	{0xBA000C02, 0x00002000}, // bilinear filtering
	{0xB9000002, 0x00000000}, // no alpha compare
	{0xB900031D, 0x00504240}, // blended surface
	{0xFCFFFFFF, 0xFFFE793C}, // shade colour
};

static Gfx *s_hudPrologue(Gfx *gdl)
{
	for (const auto &c : kHudPrologue) {
		gdl->words.w0 = c[0];
		gdl->words.w1 = c[1];
		gdl++;
	}
	return gdl;
}

static Gfx *s_word(Gfx *gdl, u32 w0, u32 w1)
{
	gdl->words.w0 = w0;
	gdl->words.w1 = w1;
	return gdl + 1;
}

/* The 16-bit fill colour (5-5-5-1, twice) of a team. */
static u32 s_teamFill(s32 team)
{
	const u32 c = kTeamColours[team];
	const u32 r = c >> 24 & 0xff, g = c >> 16 & 0xff, b = c >> 8 & 0xff;
	const u32 v = (r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | 1;
	return v << 16 | v;
}

Gfx *scenarioRenderHud(Gfx *gdl)
{
	if (!g_Vars.normmplayerisrunning) {
		return gdl;
	}
	const mpscenario *row = s_row("scenarioRenderHud");
	if (row->hudfunc && g_MpSetup.paused != 2 && g_NumReasonsToEndMpMatch == 0) {
		gdl = s_hudPrologue(gdl);
		gdl = row->hudfunc(gdl);
	}
	const mpchrconfig *me = s_currentConfig();
	if (s_teamsOn() && (g_MpSetup.options & MPOPTION_TEAMBAR) && mpGetActivePlayerCount() > 1 && me) {
		const s32 left = viGetViewLeft();
		const s32 top = viGetViewTop();
		const s32 right = left + viGetViewWidth() - 1;
		const s32 p = g_Vars.currentplayernum;
		const bool bottom = p == 0 || (p == 1 && mpGetActivePlayerCount() > 2);
		const s32 y = bottom ? top + viGetViewHeight() - 1 : top;
		gdl = s_word(gdl, 0xE7000000, 0);
		gdl = s_word(gdl, 0xBA001402, 0x00300000); // fill mode
		gdl = s_word(gdl, 0xF7000000, s_teamFill(s_teamOf(me)));
		gdl = s_word(gdl, 0xF6000000 | (u32)(right & 0x3ff) << 14 | (u32)(y & 0x3ff) << 2,
			(u32)(left & 0x3ff) << 14 | (u32)(y & 0x3ff) << 2);
		gdl = s_word(gdl, 0xE7000000, 0);
	}
	return gdl;
}

// [SECTION] shared operations

u32 scenarioTeamColour(s32 team)
{
	return kTeamColours[team < 0 ? 0 : team >= MP_MAX_TEAMS ? MP_MAX_TEAMS - 1 : team];
}

s32 scenarioChrTeamIndex(const struct chrdata *chr)
{
	const u32 bits = chr ? chr->team : 0;
	for (s32 t = 0; t < MP_MAX_TEAMS; t++) {
		if (bits & (1u << t)) {
			return t;
		}
	}
	return 0;
}

/* The audio library sits above the match: a program without it plays nothing. */
extern "C" struct sndstate *sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch,
	s32 fxbus, s32 fxmix) __attribute__((weak));

void scenarioPlaySound(s32 sound)
{
	if (sndStart) {
		sndStart(0, (s16)sound, nullptr, -1, -1, -1.0f, -1, -1);
	}
}

Gfx *scenarioRenderTimer(Gfx *gdl, const char *text)
{
	s32 h = 0, w = 0;
	textMeasure(&h, &w, text, g_CharsHandelGothicXs, g_FontHandelGothicXs, 0);
	s32 x = viGetViewLeft() + viGetViewWidth() / 2 - w / 2;
	s32 y = viGetViewTop() + 10;
	const s32 players = playerGetCount();
	if (players == 1 || (players == 2 && optionsGetScreenSplit() != 1)) {
		gdl = text0f153838(gdl);
	}
	s32 x1 = x, y1 = y, x2 = x + w, y2 = y + h;
	gdl = text0f153858(gdl, &x1, &y1, &x2, &y2);
	return textRender(gdl, &x, &y, text, g_CharsNumeric, g_FontNumeric, 0x00FF00A0, 0x000000A0, viGetWidth(),
		viGetHeight(), 0, 0);
}

/* Type 9, shown only while the player lives: the scenarios' subtitle-style message. */
#define SCENARIO_HUDMSG_TYPE 9

void scenarioCreateHudmsg(s32 playernum, const char *text)
{
	if (playernum < 0 || playernum >= MP_MAX_PLAYERS || !mpIsParticipantActive(playernum) ||
		!g_Vars.players[playernum]) {
		return;
	}
	// HUD messages go to the current player: make it this one, then restore.
	const s32 prev = g_Vars.currentplayernum;
	setCurrentPlayerNum(playernum);
	hudmsgCreateWithFlags(text, SCENARIO_HUDMSG_TYPE, HUDMSGFLAG_ONLYIFALIVE);
	setCurrentPlayerNum(prev);
}

s32 scenarioChrsAreSameTeam(s32 chrnum1, s32 chrnum2)
{
	if (!s_teamsOn() || chrnum1 < 0 || chrnum2 < 0 || chrnum1 >= g_MpNumChrs || chrnum2 >= g_MpNumChrs ||
		chrnum1 >= MP_MAX_PARTICIPANTS || chrnum2 >= MP_MAX_PARTICIPANTS) {
		return 0;
	}
	const mpchrconfig *a = g_MpAllChrConfigPtrs[chrnum1];
	const mpchrconfig *b = g_MpAllChrConfigPtrs[chrnum2];
	return a && b && a->team == b->team;
}

s32 scenarioStageLoadOwnsMpSetup(s32 stagenum)
{
	return scenarioIndexIsValid(g_MpSetup.scenario) && stagenum == g_MpSetup.stagenum;
}

// [SECTION] tick

static void s_createMatchStartHudmsgs(void)
{
	const s32 scenario = scenarioGetSafeIndex("scenarioCreateMatchStartHudmsgs");
	const char *name = langGet(g_MpScenarioOverviews[scenario].name);
	for (s32 p = 0; p < MP_MAX_PLAYERS; p++) {
		if (!mpIsParticipantActive(p)) {
			continue;
		}
		char text[128];
		if (mpGetLockType() == 5) {
			const char *challenge = mpCurrentChallengeName();
			snprintf(text, sizeof(text), "%s:\n", challenge ? challenge : "");
			scenarioCreateHudmsg(p, text);
		}
		snprintf(text, sizeof(text), "%s\n", name ? name : "");
		scenarioCreateHudmsg(p, text);
	}
}

void scenarioTick(void)
{
	static bool s_logged;
	const s32 scenario = scenarioGetSafeIndex("scenarioTick");
	const mpscenario *row = &g_MpScenarios[scenario];
	if (!s_logged) {
		s_logged = true;
		sysLogPrintf(LOG_NOTE, "TICK: scenarioTick first call lvframe60=%d scenario=%d normmplayerisrunning=%d tickfunc=%p",
			g_Vars.lvframe60, scenario, (s32)g_Vars.normmplayerisrunning, (void *)row->tickfunc);
	}
	if (!g_Vars.normmplayerisrunning) {
		return;
	}
	if (g_Vars.lvframenum == 5) {
		s_createMatchStartHudmsgs();
	}
	if (row->tickfunc) {
		row->tickfunc();
	}
}

// [SECTION] stage-load reset

s32 scenarioIntroCommandLength(s32 command)
{
	switch (command) {
	case 0: return 3;
	case 1: return 4;
	case 2: return 4;
	case 3: return 8;
	case 4: return 2;
	case 5: return 2;
	case 6: return 10;
	case 7: return 3;
	case 8: return 2;
	case 9: return 3;
	case 10: return 3;
	case 11: return 2;
	default: return 1;
	}
}

s32 scenarioWalkIntro(const s32 *intro, s32 numwords)
{
	const s32 scenario = scenarioGetSafeIndex("scenarioReset");
	s32 pos = 0;
	s32 count = 0;
	while (intro && pos < numwords && count < 9999 && intro[pos] != 12) {
		const s32 cmd = intro[pos];
		const s32 len = scenarioIntroCommandLength(cmd);
		if (pos + len > numwords) {
			break; // a command running past the stream is not read
		}
		if (cmd == 9 || cmd == 10) {
			if (scenario == MPSCENARIO_CAPTURETHECASE) {
				mpScenarioBasePad(&intro[pos]);
			} else if (scenario == MPSCENARIO_HACKERCENTRAL || scenario == MPSCENARIO_HOLDTHEBRIEFCASE) {
				mpScenarioAddPad(intro[pos + 2]);
			}
		} else if (cmd == 11 && scenario == MPSCENARIO_KINGOFTHEHILL) {
			mpScenarioAddHillPad(intro[pos + 1]);
		}
		pos += len;
		count++;
	}
	return count;
}

void scenarioResetForStageLoad(s32 stagenum)
{
	const s32 scenario = g_MpSetup.scenario;
	if (!scenarioIndexIsValid(scenario) || stagenum != g_MpSetup.stagenum) {
		sysLogPrintf(LOG_NOTE, "SCENARIO: skip MP scenario reset for stage load stage=0x%02x mp_stage=0x%02x scenario=%d",
			stagenum, g_MpSetup.stagenum, scenario);
		return;
	}
	mpScenarioResetState(scenario);
	// The intro lies in the loaded setup block: the walk ends with the block.
	const s32 *intro = g_StageSetup.intro;
	const u8 *block = g_AxCreditsData;
	const u8 *at = (const u8 *)intro;
	s32 numwords = 0;
	if (intro && block && at >= block && at < block + g_SetupBlockSize) {
		numwords = (s32)((size_t)(block + g_SetupBlockSize - at) / sizeof(s32));
	}
	scenarioWalkIntro(intro, numwords);
}

// [SECTION] limits

void mpApplyLimits(void)
{
	if (!g_Vars.normmplayerisrunning) {
		return;
	}
	const s32 time60 = g_MpSetup.timelimit < 60 ? (g_MpSetup.timelimit + 1) * 3600 : 0;
	const s32 score = g_MpSetup.scorelimit < 100 ? g_MpSetup.scorelimit + 1 : 0;
	const s32 teamscore = g_MpSetup.teamscorelimit < 400 ? mpCalculateTeamScoreLimit() + 1 : 0;
	mpSetStageLimits(time60, score, teamscore);
}
