/*
 * The GUI bridge, player configurations: the common head (`mpchrconfig`)
 * of the sixteen multiplayer player configurations, read and written by
 * player number. An id is kept as text and its multiplayer number is taken
 * from the catalog at the moment it is set, so a configuration keeps its
 * choice even while the catalog does not hold the id.
 *
 * The other rows: match setup, pause and HUD accessors, the team tables and
 * saved team names, the end screens, the control options, the HUD's
 * subtitles and prompt rules, the radial quick menu and the console menu
 * dump. Pieces of the game that not every GUI program links (the HUD
 * messages, the radar, the solo end screens) are weak references: absent,
 * their rows answer neutrally. The network rows are in qvgui_bridge_net.cpp.
 */
#include "qvgui_bridge.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "bootsvc.h"
#include "catalogmgr.h"
#include "config.h"
#include "game/activemenu.h"
#include "game/weapontypes.h"
#include "game/bossfile.h"
#include "game/gamefile_svc.h"
#include "game/hudmsg.h"
#include "game/lv.h"
#include "game/training_devices.h"
#include "game/training_menus.h"
#include "game/lang.h"
#include "game/menu.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "gamesettings.h"
#include "launchsvc.h"
#include "manifest.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "scene.h"
#include "standin.h"
#include "system.h"

// Gives the GUI plain functions over the game's global state, so that its pages need not know the
// game's structures. Three kinds of player number are in use: one passed in, the menu player from
// g_MpPlayerNum (s_viewer) and the current player from g_Vars (s_currentPlayerNum); they can
// differ, so a change has to keep the right one. The radial menu functions select the current
// player's menu through s_am before they ask about it. The end-screen actions unpause first, then
// accept or clean up, and request the stage transition after that. Setters for saved data also
// mark it in g_Vars.modifiedfiles.
#define BRIDGE_NAME_MAX 14

// Null for a player number outside the array. The getters below turn that into an empty string or
// 0.
static mpchrconfig *s_config(s32 player)
{
	return player >= 0 && player < MAX_MPPLAYERCONFIGS ? &g_PlayerConfigsArray[player].base : nullptr;
}

/* The entry's multiplayer number when it is of that type and has one, else 0. */
static u8 s_mpNumber(const char *id, asset_type_e type)
{
	const asset_entry *e = id[0] ? assetCatalogResolve(id) : nullptr;
	// 0 is also a number an entry may have, so a 0 alone does not tell a missing id from the first
	// entry; the id text kept beside it does.
	return (u8)(e && e->type == type && e->mp_index >= 0 ? e->mp_index : 0);
}

void mpPlayerConfigSetName(s32 player, const char *name)
{
	if (mpchrconfig *c = s_config(player)) {
		// A name of 20 characters keeps its first 14, and null stores an empty name.
		snprintf(c->name, sizeof(c->name), "%.*s", BRIDGE_NAME_MAX, name ? name : "");
	}
}

const char *mpPlayerConfigGetName(s32 player)
{
	const mpchrconfig *c = s_config(player);
	return c ? c->name : "";
}

// Stores both ids before looking either up, and looks up the stored copies. An id cut to 63
// characters is therefore resolved in its cut form, and text and number cannot come from different
// strings. A null or empty id gives number 0.
void mpPlayerConfigSetHeadBody(s32 player, const char *headId, const char *bodyId)
{
	mpchrconfig *c = s_config(player);
	if (!c) {
		return;
	}
	snprintf(c->head_id, sizeof(c->head_id), "%.63s", headId ? headId : "");
	snprintf(c->body_id, sizeof(c->body_id), "%.63s", bodyId ? bodyId : "");
	c->mpheadnum = s_mpNumber(c->head_id, ASSET_HEAD);
	c->mpbodynum = s_mpNumber(c->body_id, ASSET_BODY);
}

void mpPlayerConfigSetHeadId(s32 player, const char *id)
{
	mpchrSetHeadById(s_config(player), id);
}

void mpPlayerConfigSetBodyId(s32 player, const char *id)
{
	mpchrSetBodyById(s_config(player), id);
}

const char *mpPlayerConfigGetHeadId(s32 player)
{
	const mpchrconfig *c = s_config(player);
	return c ? c->head_id : "";
}

const char *mpPlayerConfigGetBodyId(s32 player)
{
	const mpchrconfig *c = s_config(player);
	return c ? c->body_id : "";
}

u8 mpPlayerConfigGetHead(s32 player)
{
	const mpchrconfig *c = s_config(player);
	return c ? c->mpheadnum : 0;
}

u8 mpPlayerConfigGetBody(s32 player)
{
	const mpchrconfig *c = s_config(player);
	return c ? c->mpbodynum : 0;
}

extern "C" {
/* Weak references: not every program that carries the GUI carries these. */
extern struct hudmessage *g_HudMessages __attribute__((weak));
// A weak symbol that nothing defines has address 0. Variables must therefore be tested by address
// (&g_RadarX) and functions by name before use; reading an absent variable directly would go
// through a null address.
extern s32 g_NumHudMessages __attribute__((weak));
extern s32 g_RadarX __attribute__((weak));
extern s32 g_RadarY __attribute__((weak));
char *endscreenMenuTextTimedCheatName(struct menuitem *item) __attribute__((weak));
char *endscreenMenuTextCompletionCheatName(struct menuitem *item) __attribute__((weak));
const char *mpPlayerGetWeaponOfChoiceName(u32 playernum, s32 slot) __attribute__((weak));
void endscreenContinue(s32 context) __attribute__((weak));
struct menudialogdef *endscreenAdvance(void) __attribute__((weak));
s32 endscreenNextMissionIsPresent(void) __attribute__((weak));
MenuItemHandlerResult menuhandlerAcceptMission(s32 operation, struct menuitem *item, union handlerdata *data)
	__attribute__((weak));
void qvguiSoloMissionReset(void) __attribute__((weak));
void mpClearRuntimeChrState(void) __attribute__((weak));
const char *mpGetAwardText(s32 playernum, s32 which) __attribute__((weak));
s32 challengeIsCompleteForEndscreen(void) __attribute__((weak));
s32 cheatIsActive(s32 cheat_id) __attribute__((weak));
/* The training facility's pieces (weak: the GUI's test programs carry none of them). */
struct trainingdata;
struct chrbio;
struct miscbio;
struct hangarbio;
s32 frGetNumWeaponsAvailable(void) __attribute__((weak));
s32 frGetWeaponBySlot(s32 slot) __attribute__((weak));
s32 frGetSlot(void) __attribute__((weak));
void frSetSlot(s32 slot) __attribute__((weak));
s32 frGetWeaponIndexByWeapon(s32 weapon) __attribute__((weak));
s32 ciGetFiringRangeScore(s32 weaponindex) __attribute__((weak));
char *frGetWeaponDescription(void) __attribute__((weak));
s32 frIsInTraining(void) __attribute__((weak));
s32 ciGetNumUnlockedChrBios(void) __attribute__((weak));
s32 ciGetChrBioBodynumBySlot(s32 slot) __attribute__((weak));
struct chrbio *ciGetChrBioByBodynum(u32 bodynum) __attribute__((weak));
char *ciGetChrBioDescription(void) __attribute__((weak));
s32 ciGetNumUnlockedMiscBios(void) __attribute__((weak));
s32 ciGetMiscBioIndexBySlot(s32 slot) __attribute__((weak));
struct miscbio *ciGetMiscBio(s32 index) __attribute__((weak));
char *ciGetMiscBioDescription(void) __attribute__((weak));
s32 ciGetNumUnlockedHangarBios(void) __attribute__((weak));
s32 ciGetNumUnlockedLocationBios(void) __attribute__((weak));
s32 ciGetHangarBioIndexBySlot(s32 slot) __attribute__((weak));
struct hangarbio *ciGetHangarBio(s32 index) __attribute__((weak));
char *ciGetHangarBioDescription(void) __attribute__((weak));
s32 dtGetNumAvailable(void) __attribute__((weak));
s32 dtGetIndexBySlot(s32 wantindex) __attribute__((weak));
s32 dtGetWeaponByDeviceIndex(s32 deviceindex) __attribute__((weak));
char *dtGetDescription(void) __attribute__((weak));
char *htGetDescription(void) __attribute__((weak));
extern u8 g_ChrBioSlot __attribute__((weak));
extern u8 g_HangarBioSlot __attribute__((weak));
extern u8 g_DtSlot __attribute__((weak));
// The selected slot behind qvguiTrHtGetSlot and qvguiTrHtSetSlot.
extern u8 var80088bb4 __attribute__((weak));
extern trainingdata g_DtData __attribute__((weak));
extern trainingdata g_HtData __attribute__((weak));
char *bgunGetName(s32 weaponnum) __attribute__((weak));
struct weapon *weaponFindById(s32 itemid) __attribute__((weak));
/* The network rows' helpers (qvgui_bridge_net.cpp; neutral without the network library). */
u8 qvguiBridgeNetGameMode(void);
void qvguiBridgeNetUnlinkClients(void);
}

namespace {

#define BRIDGE_TEAMS 8
#define BRIDGE_TEAMNAME_MAX 11
// On this stage the end screen offers the credits in place of a next mission.
#define BRIDGE_STAGE_FINAL 0x2A
#define BRIDGE_STAGE_TRAINING 0x26
#define BRIDGE_RADAR_HALF 18.0f
// Language id of title 0; the player's title number is added to it, so title 3 reads text 22716.
#define BRIDGE_TITLE_FIRST 22713
// An exclusive bound: 23039 is the highest id that a dialog title is looked up with.
#define BRIDGE_LANG_LAST 23040

const char *const kTeamNames[BRIDGE_TEAMS] = {"Red", "Blue", "Green", "Yellow", "Orange", "Purple", "Grey", "White"};
// Red is in the highest byte and alpha in the lowest, so entry 0 is red 255, green 85, blue 85,
// alpha 255. The order must match kTeamNames, because the same team number indexes both.
const u32 kTeamColours[BRIDGE_TEAMS] = {
	0xFF5555FF, 0x5588FFFF, 0x55FF55FF, 0xFFFF55FF, 0xFF8800FF, 0xDD55FFFF, 0x999999FF, 0xFFFFFFFF,
};

// Indexed by player, not by team: s_viewer yields 0 to 7, which needs these eight entries. The
// choice lives only in memory.
s32 s_showPresets[BRIDGE_TEAMS];

// Falls back to player 0 when g_MpPlayerNum is outside 0 to 7, so that it can index arrays
// directly. The award and aim control functions test the raw number instead, as they must not act
// for player 0 in that case.
s32 s_viewer(void)
{
	return g_MpPlayerNum >= 0 && g_MpPlayerNum <= 7 ? g_MpPlayerNum : 0;
}

mpplayerconfig *s_viewerConfig(void)
{
	return &g_PlayerConfigsArray[s_viewer()];
}

// Clamps to the nearest end: -1 becomes 0 and 12 becomes 7. qvguiMppGetTeamName differs and uses
// team 0 for a number out of range at either end.
s32 s_team(s32 team)
{
	return team < 0 ? 0 : team >= BRIDGE_TEAMS ? BRIDGE_TEAMS - 1 : team;
}

const char *s_lang(s32 id)
{
	const char *t = langGet(id);
	return t ? t : "";
}

player *s_currentPlayer(void)
{
	return g_Vars.currentplayer;
}

// Reads g_Vars, whereas s_viewer reads g_MpPlayerNum; the radial menu and the radar follow this
// one.
s32 s_currentPlayerNum(void)
{
	return g_Vars.currentplayernum >= 0 && g_Vars.currentplayernum <= 7 ? g_Vars.currentplayernum : 0;
}

s32 s_inPause(void)
{
	const player *p = s_currentPlayer();
	return p && p->pausemode != 0;
}

s32 s_inCutscene(void)
{
	return g_Vars.tickmode == TICKMODE_CUTSCENE || g_Vars.in_cutscene;
}

// Picks the word for the log lines only; the game mode itself is tested again wherever behaviour
// depends on it.
const char *s_tagWord(void)
{
	const u8 mode = qvguiBridgeNetGameMode();
	return mode == 1 ? "COOP" : mode == 2 ? "COUNTEROP" : "CAMPAIGN";
}

void s_unpause(void)
{
	g_MpSetup.paused = 0;
}

// Runs the console menu's accept handler as if its item had been set, with no item or data behind
// it. Where the handler is not linked nothing happens.
void s_acceptMission(void)
{
	if (menuhandlerAcceptMission) {
		menuhandlerAcceptMission(MENUOP_SET, nullptr, nullptr);
	}
}

// The common way out for both end-screen exits. The phase 1 transition call comes before clients
// are unlinked and character state is cleared, and phase 2 after it, so the cleanup must stay
// between them. Settings are saved before any of this. Only the exit to the main menu passes
// soloReset; the exit to the room leaves the solo mission state alone.
void s_leave(const char *reason, bool soloReset)
{
	s_unpause();
	configSave("$S/qv.ini");
	sceneStageTransitionPrepare(1, reason);
	if (qvguiBridgeNetGameMode() == 1 || qvguiBridgeNetGameMode() == 2) {
		qvguiBridgeNetUnlinkClients();
	}
	if (mpClearRuntimeChrState) {
		mpClearRuntimeChrState();
	}
	if (soloReset && qvguiSoloMissionReset) {
		qvguiSoloMissionReset();
	}
	sceneStageTransitionPrepare(2, reason);
	// The console front end goes back to its root, which leaves the stage for the menus.
	func0f0f8120();
}

/* The active menu of the current player, after pointing g_AmIndex at it. */
activemenu *s_am(void)
{
	// Callers rely on this side effect: amIsCramped and the slot functions take no player
	// argument, so s_am has to run before them.
	g_AmIndex = s_currentPlayerNum();
	return &g_AmMenus[g_AmIndex];
}

// Answers 0, the closed state, when there is no current player. The s_am call is there for its
// selection of the menu, not for its result.
u8 s_amMode(void)
{
	s_am();
	const player *p = s_currentPlayer();
	return p ? p->activemenumode : 0;
}

// The fallback of 320 by 240 keeps callers from dividing by zero while the video size is not
// known.
void s_videoSize(f32 *w, f32 *h)
{
	const s32 vw = viGetWidth(), vh = viGetHeight();
	*w = vw > 0 ? (f32)vw : 320.0f;
	*h = vh > 0 ? (f32)vh : 240.0f;
}

// Scales from the game's video size to the window: x 160 in a 320 wide video lands at 640 in a
// 1280 wide window. Either output may be null.
void s_mapToWindow(f32 gx, f32 gy, f32 winW, f32 winH, f32 *outX, f32 *outY)
{
	f32 vw, vh;
	s_videoSize(&vw, &vh);
	if (outX) {
		*outX = gx * winW / vw;
	}
	if (outY) {
		*outY = gy * winH / vh;
	}
}

void s_slotCentre(s32 column, s32 row, f32 winW, f32 winH, f32 *outX, f32 *outY)
{
	s16 x = 0, y = 0;
	amCalculateSlotPosition((s16)column, (s16)row, &x, &y);
	s_mapToWindow(x, y, winW, winH, outX, outY);
}

// Empty text counts as blank. A newline does not, as only spaces and tabs are skipped.
bool s_blank(const char *text)
{
	for (; *text; text++) {
		if (*text != ' ' && *text != '\t') {
			return false;
		}
	}
	return true;
}

void s_append(char *buf, s32 size, s32 *len, const char *fmt, ...) __attribute__((format(printf, 4, 5)));
// Appends a piece whole or not at all, so the buffer stays terminated and the length stays right.
// With size 100 and length 90, a piece of 9 characters fits together with its terminator; one of
// 10 is dropped.
void s_append(char *buf, s32 size, s32 *len, const char *fmt, ...)
{
	char line[256];
	va_list ap;
	va_start(ap, fmt);
	const s32 n = vsnprintf(line, sizeof(line), fmt, ap);
	va_end(ap);
	if (n < 0 || *len + n >= size) {
		return;
	}
	memcpy(buf + *len, line, (size_t)n + 1);
	*len += n;
}

} // namespace

extern "C" {

// [SECTION] match setup, pause and HUD

u32 qvguiPauseGetOptions(void)
{
	return g_MpSetup.options;
}

u8 qvguiPauseGetScenario(void)
{
	return g_MpSetup.scenario;
}

u8 qvguiPauseGetStagenum(void)
{
	return g_MpSetup.stagenum;
}

u8 qvguiPauseGetTimelimit(void)
{
	return g_MpSetup.timelimit;
}

u8 qvguiPauseGetScorelimit(void)
{
	return g_MpSetup.scorelimit;
}

s32 qvguiPauseGetPaused(void)
{
	return g_MpSetup.paused;
}

// Nothing here checks that the number and the id name the same stage, so the caller must pass a
// matching pair. A null id clears the stored text.
void qvguiMpSetupSetArena(u8 stagenum, const char *stageId)
{
	g_MpSetup.stagenum = stagenum;
	snprintf(g_MpSetup.stage_id, sizeof(g_MpSetup.stage_id), "%.63s", stageId ? stageId : "");
}

const char *qvguiMpSetupGetStageId(void)
{
	return g_MpSetup.stage_id;
}

u64 qvguiPauseGetChrSlots(void)
{
	return mpParticipantsEncodeActiveMask();
}

s32 qvguiPauseGetNormMplayerIsRunning(void)
{
	return g_Vars.normmplayerisrunning != 0;
}

void qvguiPauseSetPlayerAborted(void)
{
	if (player *p = s_currentPlayer()) {
		p->aborted = 1;
	}
}

const char *qvguiPauseGetStageName(s32 stagenum)
{
	const arena_data_t *a = catalogManagerGetArenaByStagenum(stagenum);
	if (!a) {
		return "Unknown";
	}
	const char *t = a->name_langid > 0 ? langGet(a->name_langid) : nullptr;
	return t && t[0] ? t : "???";
}

s32 qvguiHudGetTimeLimitTicks(void)
{
	return (s32)g_MpTimeLimit60;
}

s32 qvguiHudGetScoreLimit(void)
{
	return g_MpSetup.scorelimit;
}

s32 qvguiHudGetTeamScoreLimit(void)
{
	return g_MpSetup.teamscorelimit;
}

s32 qvguiHudIsTeamsEnabled(void)
{
	return (g_MpSetup.options & MPOPTION_TEAMSENABLED) != 0;
}

u32 qvguiHudGetTeamColor(s32 team)
{
	return kTeamColours[s_team(team)];
}

const char *qvguiHudGetTeamName(s32 team)
{
	return kTeamNames[s_team(team)];
}

s32 qvguiHudIsRadarVisible(void)
{
	const player *p = s_currentPlayer();
	// The value 0x4 has opposite senses in two fields: in the match options it hides the radar for
	// everyone, while in the player's own displayoptions below it must be set for the radar to
	// show.
	if (!g_Vars.normmplayerisrunning || (g_MpSetup.options & 0x4) || !p || p->mpmenuon || p->isdead) {
		return 0;
	}
	return (g_PlayerConfigsArray[s_currentPlayerNum()].base.displayoptions & 0x4) != 0;
}

// Answers the rectangle as fractions of the view, with g_RadarX and g_RadarY as its centre. For a
// 320 by 240 view and a centre of 160, 120 that is x 142/320 = 0.444, y 102/240 = 0.425, width
// 36/320 = 0.1125 and height 36/240 = 0.15. When the radar is hidden or not linked, the outputs
// given are set to 0 and the answer is 0.
s32 qvguiHudGetRadarRect(f32 *x, f32 *y, f32 *w, f32 *h)
{
	f32 rx = 0, ry = 0, rw = 0, rh = 0;
	const s32 visible = qvguiHudIsRadarVisible() && &g_RadarX && &g_RadarY;
	if (visible) {
		const s32 vw0 = viGetViewWidth(), vh0 = viGetViewHeight();
		const f32 vw = vw0 > 0 ? (f32)vw0 : 320.0f, vh = vh0 > 0 ? (f32)vh0 : 240.0f;
		rx = ((f32)g_RadarX - BRIDGE_RADAR_HALF) / vw;
		ry = ((f32)g_RadarY - BRIDGE_RADAR_HALF) / vh;
		rw = 2 * BRIDGE_RADAR_HALF / vw;
		rh = 2 * BRIDGE_RADAR_HALF / vh;
	}
	if (x) {
		*x = rx;
	}
	if (y) {
		*y = ry;
	}
	if (w) {
		*w = rw;
	}
	if (h) {
		*h = rh;
	}
	return visible;
}

// [SECTION] team names and player setup

const char *qvguiMppGetTeamName(s32 team)
{
	return g_BossFile.teamnames[team >= 0 && team < BRIDGE_TEAMS ? team : 0];
}

void qvguiMpsTeamNameGet(s32 team, char *buf, s32 size)
{
	if (!buf || size <= 0) {
		return;
	}
	const char *src = qvguiMppGetTeamName(team);
	s32 n = 0;
	// Stops at the newline, the end of the text, 11 characters or the last free byte, whichever
	// comes first. A buffer of 5 therefore gets at most 4 characters and its terminator.
	while (n < BRIDGE_TEAMNAME_MAX && n < size - 1 && src[n] && src[n] != '\n') {
		buf[n] = src[n];
		n++;
	}
	buf[n] = '\0';
}

void qvguiMpsTeamNameSet(s32 team, const char *text)
{
	if (team < 0 || team >= BRIDGE_TEAMS) {
		return;
	}
	char *dst = g_BossFile.teamnames[team];
	// Clears the whole slot, so that nothing of a longer old name is left behind the new one.
	memset(dst, 0, sizeof(g_BossFile.teamnames[team]));
	s32 n = 0;
	while (text && n < BRIDGE_TEAMNAME_MAX && text[n]) {
		dst[n] = text[n];
		n++;
	}
	// A saved name shorter than 11 characters ends in a newline: five letters are stored with a
	// newline as the sixth, a full 11 without one. Null text stores the newline alone.
	if (n < BRIDGE_TEAMNAME_MAX) {
		dst[n] = '\n';
	}
	// Marks the boss file's data as changed; the player option setters use bit 0x1 instead.
	g_Vars.modifiedfiles |= 0x2;
}

void qvguiPcMpSetShowPresets(s32 on)
{
	s_showPresets[s_viewer()] = on != 0;
}

s32 qvguiPcMpGetShowPresets(void)
{
	return s_showPresets[s_viewer()];
}

u8 qvguiPcPlayerConfigGetTitle(void)
{
	return s_viewerConfig()->title;
}

s32 qvguiPcPlayerConfigGetMedalCount(s32 which)
{
	const mpplayerconfig *c = s_viewerConfig();
	switch (which) {
	case 0: return (s32)c->killmastermedals;
	case 1: return (s32)c->headshotmedals;
	case 2: return (s32)c->accuracymedals;
	case 3: return (s32)c->survivormedals;
	default: return 0;
	}
}

// [SECTION] end of mission and match

s32 qvguiEndscreenGetPlacementIndex(void)
{
	return s_viewerConfig()->base.placement;
}

const char *qvguiEndscreenGetTitle(void)
{
	return s_lang(BRIDGE_TITLE_FIRST + s_viewerConfig()->title);
}

// Compares the new title with the old one. qvguiEndscreenGetTitle keeps showing the old one, from
// the title field.
s32 qvguiEndscreenTitleChanged(void)
{
	return s_viewerConfig()->newtitle != s_viewerConfig()->title;
}

const char *qvguiEndscreenGetWeaponOfChoiceName(void)
{
	const char *name = mpPlayerGetWeaponOfChoiceName ? mpPlayerGetWeaponOfChoiceName((u32)s_viewer(), 0) : nullptr;
	return name ? name : "";
}

static const char *s_award(s32 which)
{
	// Tests the raw number rather than using s_viewer, so that an invalid player gets no award
	// text instead of player 0's.
	if (g_MpPlayerNum < 0 || g_MpPlayerNum > 7 || !mpGetAwardText) {
		return "";
	}
	const char *t = mpGetAwardText(g_MpPlayerNum, which);
	return t ? t : "";
}

const char *qvguiEndscreenGetAward1(void)
{
	return s_award(0);
}

const char *qvguiEndscreenGetAward2(void)
{
	return s_award(1);
}

u32 qvguiEndscreenGetMedals(void)
{
	return s_viewerConfig()->medals;
}

// Answers 0 when locktype is not 5, 3 when some cheat is active, 1 when the challenge is complete
// and 2 when it is not. The cheats are checked before completion, so a challenge completed with a
// cheat on reports 3.
s32 qvguiEndscreenGetChallengeStatus(void)
{
	if (g_BossFile.locktype != 5) {
		return 0;
	}
	if (cheatIsActive) {
		for (s32 i = 0; i < 64; i++) {
			if (cheatIsActive(i)) {
				return 3;
			}
		}
	}
	return challengeIsCompleteForEndscreen && challengeIsCompleteForEndscreen() ? 1 : 2;
}

s32 qvguiEndscreenGetDifficulty(void)
{
	return g_MissionConfig.difficulty & 0x7F;
}

// Like its companion below, this may answer null where other text functions here give an empty
// string, so the caller has to test the result.
const char *qvguiEndscreenGetCheatTimedName(void)
{
	return endscreenMenuTextTimedCheatName ? endscreenMenuTextTimedCheatName(nullptr) : nullptr;
}

const char *qvguiEndscreenGetCheatComplName(void)
{
	return endscreenMenuTextCompletionCheatName ? endscreenMenuTextCompletionCheatName(nullptr) : nullptr;
}

// The final stage counts as having a next mission because the button then leads to the credits.
// Elsewhere the stage index must be below 16, so 15 can pass and 16 cannot; if the presence check
// is not linked, the index alone decides.
s32 qvguiEndscreenHasNextMission(void)
{
	if (g_Vars.stagenum == BRIDGE_STAGE_FINAL) {
		return 1;
	}
	return g_MissionConfig.stageindex < 16 && (!endscreenNextMissionIsPresent || endscreenNextMissionIsPresent());
}

const char *qvguiEndscreenNextMissionLabel(void)
{
	return g_Vars.stagenum == BRIDGE_STAGE_FINAL ? "Credits" : "Next Mission";
}

// Starts the same mission again. In game modes 1 and 2 the clients are unlinked before the mission
// is accepted, and the transition is requested last. Unlike s_leave, this makes no phase 1 call
// and does not save settings.
void qvguiEndscreenStartMission(void)
{
	const u8 mode = qvguiBridgeNetGameMode();
	sysLogPrintf(LOG_NOTE, "GAMELOOP.%s: endscreen RETRY mission (netmode=%d iscoop=%d isanti=%d)", s_tagWord(),
		netGetMode(), mode == 1, mode == 2);
	if (mode == 1 || mode == 2) {
		qvguiBridgeNetUnlinkClients();
	}
	s_unpause();
	s_acceptMission();
	sceneStageTransitionPrepare(2, "endscreen retry");
}

// Takes one of three ways: credits from the final stage, a logged refusal when there is no next
// mission, or the advance to the next one. The final stage has to be tested first, since
// qvguiEndscreenHasNextMission answers yes for it too.
void qvguiEndscreenNextMission(void)
{
	const s32 index = g_MissionConfig.stageindex;
	if (g_Vars.stagenum == BRIDGE_STAGE_FINAL) {
		sysLogPrintf(LOG_NOTE, "GAMELOOP.CAMPAIGN: endscreen CREDITS (from final campaign stageindex=%d stage=0x%02x)",
			index, (u32)g_Vars.stagenum);
		s_unpause();
		if (endscreenContinue) {
			endscreenContinue(2);
		}
		sceneStageTransitionPrepare(2, "endscreen credits");
		return;
	}
	if (!qvguiEndscreenHasNextMission()) {
		sysLogPrintf(LOG_WARNING, "GAMELOOP.CAMPAIGN: endscreen NEXT_MISSION ignored at stageindex=%d stage=0x%02x",
			index, (u32)g_Vars.stagenum);
		return;
	}
	sysLogPrintf(LOG_NOTE, "GAMELOOP.CAMPAIGN: endscreen NEXT_MISSION (from stageindex=%d stage=0x%02x)", index,
		(u32)g_Vars.stagenum);
	// Comes before s_acceptMission so that the mission accepted is the next one and not the one
	// just played.
	if (endscreenAdvance) {
		endscreenAdvance();
	}
	sysLogPrintf(LOG_NOTE,
		"GAMELOOP.CAMPAIGN: endscreen NEXT_MISSION advanced to stageindex=%d stage=0x%02x stage_id='%s'",
		g_MissionConfig.stageindex, (u32)g_MissionConfig.stagenum,
		g_MissionConfig.stage_id[0] ? g_MissionConfig.stage_id : "(empty)");
	s_unpause();
	s_acceptMission();
	sceneStageTransitionPrepare(2, "endscreen next mission");
}

void qvguiEndscreenExitToMainMenu(void)
{
	sysLogPrintf(LOG_NOTE, "GAMELOOP.%s: endscreen EXIT_TO_MAIN_MENU (manifest=%d netmode=%d)", s_tagWord(),
		(s32)g_ClientManifest.num_entries, netGetMode());
	s_leave("endscreen exit to main menu", true);
}

void qvguiEndscreenExitToRoom(void)
{
	sysLogPrintf(LOG_NOTE, "GAMELOOP.MP: endscreen EXIT_TO_ROOM (manifest=%d netmode=%d)",
		(s32)g_ClientManifest.num_entries, netGetMode());
	s_leave("endscreen exit to room", false);
}

// [SECTION] control options

s32 qvguiCdGetControlMode(s32 player)
{
	// A negative player means player 0; a number past the array answers 0.
	const s32 i = player < 0 ? 0 : player;
	return i < MAX_MPPLAYERCONFIGS ? g_PlayerConfigsArray[i].controlmode : 0;
}

void qvguiCdSetControlMode(s32 player, s32 mode)
{
	const s32 i = player < 0 ? 0 : player;
	if (i >= MAX_MPPLAYERCONFIGS) {
		return;
	}
	g_PlayerConfigsArray[i].controlmode = (u8)mode;
	// Mode 8 is the one that turns the extended controls on; choosing another mode turns them off.
	// This array is indexed modulo 4, so player 5 writes entry 1.
	g_PlayerExtCfg[i % 4].extcontrols = mode == 8;
	g_Vars.modifiedfiles |= 0x1;
}

// Bit 0x2 is stored inverted, a set bit meaning off, and is flipped here and in
// qvguiCdSetPlayerOption so that callers see 1 for on. Switching it on clears the stored bit,
// which then reads back as 1. The two functions must change together. The flip applies to 0x2
// passed alone, not to a mask that contains it.
s32 qvguiCdGetPlayerOption(u32 bit)
{
	const bool set = (s_viewerConfig()->options & bit) != 0;
	return bit == 0x2 ? !set : set;
}

void qvguiCdSetPlayerOption(u32 bit, s32 on)
{
	mpplayerconfig *c = s_viewerConfig();
	const bool store = bit == 0x2 ? !on : on != 0;
	c->options = (u16)(store ? c->options | bit : c->options & ~bit);
	g_Vars.modifiedfiles |= 0x1;
}

s32 qvguiCdGetAimControl(void)
{
	return g_MpPlayerNum >= 0 && g_MpPlayerNum <= 7 ? optionsGetAimControl(g_MpPlayerNum) : 0;
}

void qvguiCdSetAimControl(s32 value)
{
	if (g_MpPlayerNum >= 0 && g_MpPlayerNum <= 7) {
		optionsSetAimControl(g_MpPlayerNum, value);
		g_Vars.modifiedfiles |= 0x1;
	}
}

// [SECTION] HUD services

s32 qvguiSubtitlesSnapshot(qvguiSubtitleEntry *out, s32 capacity)
{
	// &g_HudMessages asks whether the symbol is linked at all; g_HudMessages on its own asks
	// whether the message array exists yet.
	if (!out || capacity <= 0 || !&g_HudMessages || !&g_NumHudMessages || !g_HudMessages) {
		return 0;
	}
	s32 numPlayers = 0;
	for (const player *p : g_Vars.players) {
		numPlayers += p != nullptr;
	}
	const s32 me = g_Vars.currentplayernum;
	s32 n = 0;
	for (s32 i = 0; i < g_NumHudMessages && n < capacity; i++) {
		const hudmessage &m = g_HudMessages[i];
		const bool typeOk = m.type == HUDMSGTYPE_INGAMESUBTITLE ||
			(m.type == HUDMSGTYPE_CUTSCENESUBTITLE && g_Vars.tickmode == TICKMODE_CUTSCENE);
		// Skips messages that are invisible, still queued or of another kind, and those whose
		// player number is out of range. Cutscene subtitles pass only while the cutscene tick mode
		// runs.
		if (m.opacity == 0 || m.state <= HUDMSGSTATE_QUEUED || !typeOk || m.playernum < 0 || m.playernum > 7) {
			continue;
		}
		// Another player's message is taken only when exactly one player slot is filled and the
		// net mode is not 2; otherwise it would show on the wrong player's screen.
		if (m.playernum != me && (netGetMode() == 2 || numPlayers != 1)) {
			continue;
		}
		if (s_blank(m.text)) {
			continue;
		}
		// Counted only after all the tests, so the accepted entries lie together from index 0.
		qvguiSubtitleEntry &e = out[n++];
		memset(&e, 0, sizeof(e));
		// A borrowed pointer, not a copy, so the snapshot should be used before the message list
		// changes.
		e.text = m.text;
		e.textcolour = m.textcolour;
		e.glowcolour = m.glowcolour;
		e.opacity = m.opacity;
		e.is_cutscene = m.type == HUDMSGTYPE_CUTSCENESUBTITLE;
	}
	return n;
}

s32 qvguiCiIntroBlocksInteractPrompt(void)
{
	if (s_inPause() || s_inCutscene()) {
		return 1;
	}
	// On the training stage the prompt also waits while the skip counter is above 0 and through
	// the first frames: frame 30 still blocks it, frame 31 does not.
	return g_Vars.stagenum == BRIDGE_STAGE_TRAINING && (g_Vars.cutsceneskip60ths > 0 || g_Vars.lvframenum <= 30);
}

s32 qvguiCutsceneSkipPromptShouldRender(void)
{
	return !s_inPause() && s_inCutscene();
}

s32 qvguiCutsceneSkipPromptPlayer(void)
{
	return s_currentPlayerNum();
}

// [SECTION] radial quick menu

s32 qvguiActiveMenuIsOpen(void)
{
	return s_amMode() != 0;
}

s32 qvguiActiveMenuShouldSkipLegacyWheel(void)
{
	return s_amMode() != 0;
}

s32 qvguiActiveMenuRadialIsEditMode(void)
{
	return s_amMode() == 2;
}

void qvguiActiveMenuRadialMapGameToScreen(f32 gx, f32 gy, f32 winW, f32 winH, f32 *outX, f32 *outY)
{
	s_mapToWindow(gx, gy, winW, winH, outX, outY);
}

s32 qvguiActiveMenuRadialQuerySlot(s32 slot, f32 winW, f32 winH, f32 *outX, f32 *outY, u32 *outFlags, char *label,
	s32 labelSize, s32 *outVisualMode)
{
	// Slots number a 3 by 3 grid row by row, so slot 5 is column 2, row 1. A slot outside 0 to 8
	// answers 0 and leaves the outputs untouched.
	if (slot < 0 || slot > 8) {
		return 0;
	}
	const activemenu *m = s_am();
	const s32 column = slot % 3, row = slot / 3;
	s_slotCentre(column, row, winW, winH, outX, outY);
	u32 flags = 0;
	// amGetSlotDetails is given no size, so this buffer has to be large enough for its longest
	// label; the caller's own size is applied afterwards by snprintf.
	char text[AM_LABEL_SIZE * 4] = {0};
	amGetSlotDetails(slot, &flags, text);
	if (outFlags) {
		*outFlags = flags;
	}
	if (label && labelSize > 0) {
		snprintf(label, (size_t)labelSize, "%s", text);
	}
	if (outVisualMode) {
		s32 mpchr = 0;
		// In a match the menu screens from index 2 on belong to characters, so screen 2 means
		// character 0 and screen 5 means character 3. Earlier screens use 0.
		if (g_Vars.normmplayerisrunning && m->screenindex >= 2) {
			mpchr = m->screenindex - 2;
		}
		*outVisualMode = amGetSlotVisualMode((s16)column, (s16)row, mpchr);
	}
	return 1;
}

f32 qvguiActiveMenuRadialGetAlphaFrac(void)
{
	return s_am()->alphafrac;
}

f32 qvguiActiveMenuRadialGetSlotWidthPx(f32 winW)
{
	const s32 vw = viGetWidth();
	// Scaled as in s_mapToWindow: a slot width of 60 in a 320 wide video is 240 in a 1280 wide
	// window.
	return s_am()->slotwidth * winW / (vw > 0 ? (f32)vw : 320.0f);
}

s32 qvguiActiveMenuRadialIsCramped(void)
{
	s_am();
	return amIsCramped();
}

s32 qvguiActiveMenuRadialGetSlotNum(void)
{
	return s_am()->slotnum;
}

void qvguiActiveMenuRadialGetSelectionCenterScreen(f32 winW, f32 winH, f32 *outX, f32 *outY)
{
	const activemenu *m = s_am();
	s_mapToWindow(m->selx, m->sely, winW, winH, outX, outY);
}

void qvguiActiveMenuRadialGetOuterDiamondScreen(f32 winW, f32 winH, f32 outX[4], f32 outY[4])
{
	// The mid-side slots 1, 5, 7 and 3 as column and row. Going round the grid in this order lets
	// a caller join neighbouring points into a diamond without crossing lines.
	static const s32 corners[4][2] = {{1, 0}, {2, 1}, {1, 2}, {0, 1}};
	s_am();
	for (s32 i = 0; i < 4; i++) {
		s_slotCentre(corners[i][0], corners[i][1], winW, winH, outX ? &outX[i] : nullptr, outY ? &outY[i] : nullptr);
	}
}

s32 qvguiActiveMenuRadialGetLocalPlayerCount(void)
{
	s32 n = 0;
	for (const player *p : g_Vars.players) {
		n += p != nullptr;
	}
	return n;
}

void qvguiActiveMenuRadialGetSelectionPulseRGBA(u8 *r, u8 *g, u8 *b, u8 *a)
{
	// Edit mode keeps this steady, half-transparent grey; otherwise all four values are replaced
	// below.
	u8 cr = 0x4F, cg = 0x4F, cb = 0x4F, ca = 0x7F;
	if (!qvguiActiveMenuRadialIsEditMode()) {
		// Maps the sine from -1..1 to 0..254: a pulse of 0 gives 127, the peak 254. Red stays at
		// 255, so the colour swings between red and nearly white.
		const u8 c = (u8)(s32)((sinf(s_am()->selpulse) + 1.0f) * 127.0f);
		cr = 255;
		cg = cb = c;
		ca = 255;
	}
	if (r) {
		*r = cr;
	}
	if (g) {
		*g = cg;
	}
	if (b) {
		*b = cb;
	}
	if (a) {
		*a = ca;
	}
}

// [SECTION] console menu diagnostics

const char *qvguiDebugResolveLegacyDialogTitle(const struct menudialogdef *def)
{
	if (!def) {
		return "?";
	}
	// A dialog flagged as literal carries its text directly; if the reference does not hold text
	// after all, the title is empty.
	if (def->flags & MENUDIALOGFLAG_LITERALTITLE) {
		return def->title.kind == MENUREF_LITERAL && def->title.text ? def->title.text : "";
	}
	// Only numbers can be looked up in the language tables, so other kinds get a placeholder.
	if (def->title.kind != MENUREF_NUMBER) {
		return "<dynamic title>";
	}
	const intptr_t id = def->title.value;
	if (id == 0) {
		return "";
	}
	// Id 0 meant no title above. A negative number or one from 23040 up is no language id here and
	// must not reach langGet.
	return id > 0 && id < BRIDGE_LANG_LAST ? s_lang((s32)id) : "<dynamic title>";
}

void qvguiDebugFormatLegacyMenuInfo(char *buf, s32 size)
{
	// Below 32 bytes the buffer is left as it was, without even a terminator.
	if (!buf || size < 32) {
		return;
	}
	buf[0] = '\0';
	s32 len = 0;
	const s32 pn = s_viewer();
	const menu &m = g_Menus[pn];
	s_append(buf, size, &len, "Player %d: numdialogs=%d depth=%d curdialog=%p\n", pn, m.numdialogs, m.depth,
		(void *)m.curdialog);
	if (m.curdialog && m.curdialog->definition) {
		s_append(buf, size, &len, "Current title: %s\n", qvguiDebugResolveLegacyDialogTitle(m.curdialog->definition));
	}
	for (s32 i = 0; i < MENU_MAX_LAYERS; i++) {
		const menulayer &l = m.layers[i];
		// Needs more than 96 free bytes to begin a layer, and more than 160 for each sibling line
		// below, so that a filling buffer loses whole lines rather than ending in the middle of
		// one.
		if (l.numsiblings < 1 || size - len <= 96) {
			continue;
		}
		s_append(buf, size, &len, "Layer[%d]: numsiblings=%d cursibling=%d\n", i, l.numsiblings, l.cursibling);
		for (s32 j = 0; j < l.numsiblings && j < MENU_MAX_SIBLINGS; j++) {
			const menudialog *d = l.siblings[j];
			if (!d || !d->definition || size - len <= 160) {
				continue;
			}
			s_append(buf, size, &len, "  sibling[%d]: %s\n", j, qvguiDebugResolveLegacyDialogTitle(d->definition));
		}
	}
}

// [SECTION] training modes

static const s32 kVehicleFilenums[] = {200, 215, 213, 212, 151, 566, 1201, 830, 575};
// Bios 0 to 13 are locations. Bio 14 uses the first entry of kVehicleFilenums, so that table has
// to follow the order of the vehicle bios.
#define BRIDGE_FIRST_VEHICLE_BIO 14

// Without this, -1 would become 255 in the setters that store the slot as a u8.
static s32 s_slot(s32 slot)
{
	return slot < 0 ? 0 : slot;
}

static const char *s_text(const char *t)
{
	return t ? t : "";
}

static const char *s_weaponName(s32 weaponnum)
{
	return weaponnum > 0 && bgunGetName ? s_text(bgunGetName(weaponnum)) : "";
}

// Answers null for no weapon, unlike s_weaponName, which answers an empty string.
static const char *s_weaponCatalogId(s32 weaponnum)
{
	return weaponnum > 0 ? catalogWeaponIdByRuntimeWeaponNum(weaponnum) : nullptr;
}

// 0 stands for no file: the weapon number is not positive, the lookup is not linked or it finds
// nothing.
static s32 s_weaponFilenum(s32 weaponnum)
{
	const weapon *w = weaponnum > 0 && weaponFindById ? weaponFindById(weaponnum) : nullptr;
	return w ? w->hi_model : 0;
}

s32 qvguiTrFrNumWeaponsAvailable(void)
{
	return frGetNumWeaponsAvailable ? frGetNumWeaponsAvailable() : 0;
}

s32 qvguiTrFrWeaponBySlot(s32 slot)
{
	return frGetWeaponBySlot && slot >= 0 ? frGetWeaponBySlot(slot) : 0;
}

const char *qvguiTrFrWeaponName(s32 weaponnum)
{
	return s_weaponName(weaponnum);
}

const char *qvguiTrFrWeaponCatalogId(s32 weaponnum)
{
	return s_weaponCatalogId(weaponnum);
}

u8 qvguiTrFrWeaponScoreTier(s32 weaponnum)
{
	if (!frGetWeaponIndexByWeapon || !ciGetFiringRangeScore) {
		return 0;
	}
	return (u8)(ciGetFiringRangeScore(frGetWeaponIndexByWeapon(weaponnum)) & 0xFF);
}

s32 qvguiTrFrWeaponFilenum(s32 weaponnum)
{
	return s_weaponFilenum(weaponnum);
}

s32 qvguiTrFrGetSlot(void)
{
	return frGetSlot ? frGetSlot() : 0;
}

void qvguiTrFrSetSlot(s32 slot)
{
	if (frSetSlot) {
		frSetSlot(s_slot(slot));
	}
}

const char *qvguiTrFrWeaponDescription(void)
{
	return frGetWeaponDescription ? s_text(frGetWeaponDescription()) : "";
}

s32 qvguiTrFrIsInTraining(void)
{
	return frIsInTraining ? frIsInTraining() : 0;
}

s32 qvguiTrBioNumChr(void)
{
	return ciGetNumUnlockedChrBios ? ciGetNumUnlockedChrBios() : 0;
}

s32 qvguiTrBioNumMisc(void)
{
	return ciGetNumUnlockedMiscBios ? ciGetNumUnlockedMiscBios() : 0;
}

// Goes from slot to body number to biography. Slots count only the unlocked biographies, so the
// slot is checked against that count before it is looked up; null means there is nothing to show.
static const chrbio *s_chrBio(s32 slot)
{
	if (slot < 0 || slot >= qvguiTrBioNumChr() || !ciGetChrBioBodynumBySlot || !ciGetChrBioByBodynum) {
		return nullptr;
	}
	return ciGetChrBioByBodynum((u32)ciGetChrBioBodynumBySlot(slot));
}

static const miscbio *s_miscBio(s32 slot)
{
	if (slot < 0 || slot >= qvguiTrBioNumMisc() || !ciGetMiscBioIndexBySlot || !ciGetMiscBio) {
		return nullptr;
	}
	return ciGetMiscBio(ciGetMiscBioIndexBySlot(slot));
}

const char *qvguiTrBioChrName(s32 slot)
{
	const chrbio *b = s_chrBio(slot);
	return b ? s_lang((s32)b->name) : "";
}

const char *qvguiTrBioMiscName(s32 slot)
{
	const miscbio *b = s_miscBio(slot);
	return b ? s_lang((s32)b->name) : "";
}

s32 qvguiTrBioGetSlot(void)
{
	return &g_ChrBioSlot ? g_ChrBioSlot : 0;
}

void qvguiTrBioSetSlot(s32 slot)
{
	if (&g_ChrBioSlot) {
		g_ChrBioSlot = (u8)s_slot(slot);
	}
}

// Uses the selected slot, which may lie past the character biographies; s_chrBio then gives null
// and the text is empty.
const char *qvguiTrBioChrAge(void)
{
	const chrbio *b = s_chrBio(qvguiTrBioGetSlot());
	return b ? s_lang((s32)b->age) : "";
}

const char *qvguiTrBioChrRace(void)
{
	const chrbio *b = s_chrBio(qvguiTrBioGetSlot());
	return b ? s_lang((s32)b->race) : "";
}

const char *qvguiTrBioChrDescription(void)
{
	return ciGetChrBioDescription ? s_text(ciGetChrBioDescription()) : "";
}

const char *qvguiTrBioMiscDescription(void)
{
	return ciGetMiscBioDescription ? s_text(ciGetMiscBioDescription()) : "";
}

void qvguiTrBioGetCurrentChrCatalogIds(const char **outHeadId, const char **outBodyId)
{
	// Both outputs are cleared first, so that every early return below leaves null rather than an
	// old pointer.
	if (outHeadId) {
		*outHeadId = nullptr;
	}
	if (outBodyId) {
		*outBodyId = nullptr;
	}
	const s32 slot = qvguiTrBioGetSlot();
	if (slot >= qvguiTrBioNumChr() || !ciGetChrBioBodynumBySlot) {
		return;
	}
	const s32 bodynum = ciGetChrBioBodynumBySlot(slot);
	const char *body = catalogIdBySourceFilenum(ASSET_BODY, bodynum);
	const asset_entry *e = body ? assetCatalogResolve(body) : nullptr;
	if (!e) {
		return;
	}
	if (outBodyId) {
		*outBodyId = e->id;
	}
	// The head comes from the body's catalog entry, with number 0 standing in when the entry has
	// no positive one.
	if (outHeadId) {
		*outHeadId = catalogIdBySourceFilenum(ASSET_HEAD, e->ext.body.headnum > 0 ? e->ext.body.headnum : 0);
	}
}

// Goes from slot to device index to weapon number, where slots count only the available devices. 0
// means no weapon, which s_weaponName, s_weaponCatalogId and s_weaponFilenum all accept.
static s32 s_dtWeapon(s32 slot)
{
	if (slot < 0 || !dtGetIndexBySlot || !dtGetWeaponByDeviceIndex || slot >= qvguiTrDtNumAvailable()) {
		return 0;
	}
	return dtGetWeaponByDeviceIndex(dtGetIndexBySlot(slot));
}

s32 qvguiTrDtNumAvailable(void)
{
	return dtGetNumAvailable ? dtGetNumAvailable() : 0;
}

s32 qvguiTrDtWeaponBySlot(s32 slot)
{
	return s_dtWeapon(slot);
}

const char *qvguiTrDtDeviceName(s32 slot)
{
	return s_weaponName(s_dtWeapon(slot));
}

s32 qvguiTrDtGetSlot(void)
{
	return &g_DtSlot ? g_DtSlot : 0;
}

void qvguiTrDtSetSlot(s32 slot)
{
	if (&g_DtSlot) {
		g_DtSlot = (u8)s_slot(slot);
	}
}

const char *qvguiTrDtCurrentDescription(void)
{
	return dtGetDescription ? s_text(dtGetDescription()) : "";
}

const char *qvguiTrDtCurrentWeaponCatalogId(void)
{
	return s_weaponCatalogId(s_dtWeapon(qvguiTrDtGetSlot()));
}

s32 qvguiTrDtCurrentWeaponFilenum(void)
{
	return s_weaponFilenum(s_dtWeapon(qvguiTrDtGetSlot()));
}

s32 qvguiTrDtIsInTraining(void)
{
	return &g_DtData ? g_DtData.intraining : 0;
}

s32 qvguiTrHtGetSlot(void)
{
	return &var80088bb4 ? var80088bb4 : 0;
}

void qvguiTrHtSetSlot(s32 slot)
{
	if (&var80088bb4) {
		var80088bb4 = (u8)s_slot(slot);
	}
}

const char *qvguiTrHtCurrentDescription(void)
{
	return htGetDescription ? s_text(htGetDescription()) : "";
}

s32 qvguiTrHtIsInTraining(void)
{
	return &g_HtData ? g_HtData.intraining : 0;
}

/* A holo session trains without a gadget (its details show none): every slot answers "no weapon". */
s32 qvguiTrHtCurrentWeaponFilenum(void)
{
	return 0;
}

const char *qvguiTrHtCurrentWeaponCatalogId(void)
{
	return nullptr;
}

s32 qvguiTrHangarNumTotal(void)
{
	return ciGetNumUnlockedHangarBios ? ciGetNumUnlockedHangarBios() : 0;
}

s32 qvguiTrHangarNumLocations(void)
{
	return ciGetNumUnlockedLocationBios ? ciGetNumUnlockedLocationBios() : 0;
}

s32 qvguiTrHangarGetSlot(void)
{
	return &g_HangarBioSlot ? g_HangarBioSlot : 0;
}

void qvguiTrHangarSetSlot(s32 slot)
{
	if (&g_HangarBioSlot) {
		g_HangarBioSlot = (u8)s_slot(slot);
	}
}

// Slots count the unlocked biographies, while the index is the fixed number that separates
// locations from vehicles. -1 means no biography; callers either test for it or pass it to
// qvguiTrHangarVehicleFilenum, which answers 0.
static s32 s_hangarIndex(s32 slot)
{
	if (slot < 0 || slot >= qvguiTrHangarNumTotal() || !ciGetHangarBioIndexBySlot) {
		return -1;
	}
	return ciGetHangarBioIndexBySlot(slot);
}

s32 qvguiTrHangarSlotIsLocation(s32 slot)
{
	const s32 index = s_hangarIndex(slot);
	return index >= 0 && index < BRIDGE_FIRST_VEHICLE_BIO;
}

const char *qvguiTrHangarSlotName(s32 slot)
{
	const s32 index = s_hangarIndex(slot);
	const hangarbio *b = index >= 0 && ciGetHangarBio ? ciGetHangarBio(index) : nullptr;
	return b ? s_lang((s32)b->name) : "";
}

const char *qvguiTrHangarCurrentFullName(void)
{
	return qvguiTrHangarSlotName(qvguiTrHangarGetSlot());
}

// A full name may hold a heading and a subheading split by a bar: "A|B" gives "B", and a name
// without a bar gives an empty string. The answer points into the full name, so it lasts only as
// long as that text.
const char *qvguiTrHangarCurrentSubheading(void)
{
	const char *bar = strchr(qvguiTrHangarCurrentFullName(), '|');
	return bar ? bar + 1 : "";
}

const char *qvguiTrHangarCurrentDescription(void)
{
	return ciGetHangarBioDescription ? s_text(ciGetHangarBioDescription()) : "";
}

// Bio 16 is entry 2 and gives 213. A location, -1 or a bio past the ninth vehicle (23 and up)
// falls outside the table and gives 0.
s32 qvguiTrHangarVehicleFilenum(s32 bioindex)
{
	const s32 i = bioindex - BRIDGE_FIRST_VEHICLE_BIO;
	return i >= 0 && i < (s32)(sizeof(kVehicleFilenums) / sizeof(kVehicleFilenums[0])) ? kVehicleFilenums[i] : 0;
}

s32 qvguiTrHangarCurrentVehicleFilenum(void)
{
	return qvguiTrHangarVehicleFilenum(s_hangarIndex(qvguiTrHangarGetSlot()));
}

const char *qvguiTrHangarCurrentVehicleCatalogId(void)
{
	const s32 fn = qvguiTrHangarCurrentVehicleFilenum();
	// 0 means that the selected slot is a location or has no biography, so there is no model to
	// look for.
	if (!fn) {
		return nullptr;
	}
	const char *id = catalogIdBySourceFilenum(ASSET_VEHICLE, fn);
	// A file not catalogued as a vehicle may still be there as a plain model; null when it is
	// neither.
	return id ? id : catalogIdBySourceFilenum(ASSET_MODEL, fn);
}

} // extern "C"
