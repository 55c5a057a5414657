/* The menu engine's neighbours for the menu tests (see menu_fixture.h). */
#include "menu_fixture.h"

#include <string.h>

#include "game/player.h"
#include "game/savebuffer.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"
#include "lib/vi.h"

// Takes the place of the functions the menu engine calls, answering from and recording into this
// one object. With the linker's wrap option a call to langGet, for example, arrives at
// __wrap_langGet, and the extern "C" block keeps those names unmangled so that they match. A test
// calls menuFixtureReset() first, sets the answers it wants in g_MenuFakes, runs the engine and
// then reads the logs. Resetting again drops both the logs and the chosen answers, so anything set
// before it is lost.
MenuFakes g_MenuFakes;

static player s_Players[4];
static sndstate s_Handle;
// Only the addresses of these matter: they serve as distinct font pointers for s_advance() to
// compare, and are never read as fonts.
static char s_FontSm, s_FontXs, s_FontMd;
static fileguid s_PlayerGuids[4];

static s32 s_advance(struct font *font)
{
	if (font == reinterpret_cast<struct font *>(&s_FontXs)) {
		return 5;
	}
	if (font == reinterpret_cast<struct font *>(&s_FontMd)) {
		return 8;
	}
	// The small font, and any pointer that is not one of the other two.
	return 6;
}

s32 menuFixtureTextWidth(const char *text)
{
	s32 h = 0;
	s32 w = 0;
	// "AB C" gives 6 + 6 + 5 + 6 = 23; the height is not needed.
	textMeasure(&h, &w, text, g_CharsHandelGothicSm, g_FontHandelGothicSm, 0);
	return w;
}

void menuFixtureReset(s32 numplayers)
{
	g_MenuFakes = MenuFakes();
	// Set after the fresh object is assigned, which would otherwise put the count back to 1.
	g_MenuFakes.numPlayers = numplayers;
	memset(g_Menus, 0, sizeof(g_Menus));
	for (menu &m : g_Menus) {
		// -1 stands for no banner, which the zero fill above cannot express.
		m.bannernum = -1;
	}
	memset(&g_MenuData, 0, sizeof(g_MenuData));
	g_MenuData.prevmenuroot = -1;
	g_MenuData.nextbg = 255;
	g_MenuData.bannernum = -1;
	// Fills every byte with 0xff, so the queue's entries do not read as 0.
	memset(g_MenuData.savequeue, 255, sizeof(g_MenuData.savequeue));
	g_MpPlayerNum = 0;
	g_MpNumJoined = 0;
	g_ScaleX = 1;
	for (s32 &c : g_PlayersWithControl) {
		c = 1;
	}

	g_FontHandelGothicSm = reinterpret_cast<struct font *>(&s_FontSm);
	g_FontHandelGothicXs = reinterpret_cast<struct font *>(&s_FontXs);
	g_FontHandelGothicMd = reinterpret_cast<struct font *>(&s_FontMd);

	viSetSize(320, 240);
	viSetViewPosition(0, 0);
	viSetViewSize(320, 220);

	memset(s_Players, 0, sizeof(s_Players));
	memset(g_Vars.players, 0, sizeof(g_Vars.players));
	// At most four players are set up, though getNumPlayers still answers the number passed in.
	// Entries beyond them stay null.
	for (s32 i = 0; i < numplayers && i < 4; i++) {
		player *p = &s_Players[i];
		if (numplayers == 1) {
			p->viewleft = 0, p->viewtop = 0, p->viewwidth = 320, p->viewheight = 220;
		} else if (numplayers == 2) {
			p->viewleft = 0, p->viewtop = (s16)(i * 110), p->viewwidth = 320, p->viewheight = 110;
		} else {
			// Player 3, for example, gets left 160 and top 110, the bottom right quadrant.
			p->viewleft = (s16)((i % 2) * 160), p->viewtop = (s16)((i / 2) * 110), p->viewwidth = 160,
			p->viewheight = 110;
		}
		g_Vars.players[i] = p;
		g_Vars.playerstats[i].mpindex = i;
	}
	// Null when numplayers is 0, as the loop then fills no entry.
	g_Vars.currentplayer = g_Vars.players[0];
	g_Vars.currentplayernum = 0;
	g_Vars.currentplayerstats = &g_Vars.playerstats[0];
	g_Vars.stagenum = 0x1f;
}

MenuItemHandlerResult menuFixtureItemHandler(s32 op, menuitem *item, handlerdata *)
{
	g_MenuFakes.itemCalls.emplace_back(op, item);
	auto it = g_MenuFakes.itemAnswers.find({item, op});
	return it == g_MenuFakes.itemAnswers.end() ? 0 : it->second;
}

MenuDialogHandlerResult menuFixtureDialogHandler(s32 op, menudialogdef *def, handlerdata *data)
{
	g_MenuFakes.dialogCalls.emplace_back(op, def);
	// data is touched only for a vetoed close, so other operations may come with null.
	if (op == MENUOP_DIALOGCLOSE && g_MenuFakes.vetoClose.count(def)) {
		data->dialog1.preventclose = 1;
	}
	return 0;
}

std::vector<s32> menuFixtureOpsFor(menuitem *item)
{
	std::vector<s32> ops;
	for (auto &c : g_MenuFakes.itemCalls) {
		if (c.second == item) {
			ops.push_back(c.first);
		}
	}
	return ops;
}

std::vector<menudialogdef *> menuFixtureDialogsGot(s32 op)
{
	std::vector<menudialogdef *> defs;
	for (auto &c : g_MenuFakes.dialogCalls) {
		if (c.first == op) {
			defs.push_back(c.second);
		}
	}
	return defs;
}

extern "C" {

// [SECTION] dialog pool

s32 __wrap_menupoolAcquireDialog(menudialogdef *def, InputContext *)
{
	// A definition that is already active is refused as well, so each holds at most one slot.
	if (g_MenuFakes.refuse.count(def) || g_MenuFakes.active.count(def)) {
		return 0;
	}
	g_MenuFakes.active.insert(def);
	g_MenuFakes.acquired.push_back(def);
	return 1;
}

s32 __wrap_menupoolReleaseDialog(menudialogdef *def)
{
	// erase() returns how many entries it removed, so releasing an inactive dialog answers 0 and
	// is not logged.
	if (!g_MenuFakes.active.erase(def)) {
		return 0;
	}
	g_MenuFakes.released.push_back(def);
	return 1;
}

s32 __wrap_menupoolIsDialogActive(menudialogdef *def)
{
	return g_MenuFakes.active.count(def) ? 1 : 0;
}

s32 __wrap_menupoolCountActive(void)
{
	return (s32)g_MenuFakes.active.size();
}

void __wrap_menupoolReleaseAll(void)
{
	g_MenuFakes.releaseAllCalls++;
	// These dialogs are not added to released; a test sees this route through releaseAllCalls.
	g_MenuFakes.active.clear();
}

s32 __wrap_menupoolCountLegacyStackLeaks(void)
{
	return g_MenuFakes.legacyLeaks;
}

void __wrap_menupoolDumpLegacyStackLeaks(void)
{
}

s32 __wrap_menupoolReleaseLegacyStackLeaks(void)
{
	s32 n = g_MenuFakes.legacyLeaks;
	g_MenuFakes.legacyReleased += n;
	// The leaks count as released once, so a second call returns 0.
	g_MenuFakes.legacyLeaks = 0;
	return n;
}

s32 __wrap_menupoolTypeForDialogdef(menudialogdef *)
{
	return 7;
}

const char *__wrap_menupoolTypeName(s32 type)
{
	return type == 7 ? "test_dialog" : "none";
}

// [SECTION] text

char *__wrap_langGet(s32 textid)
{
	auto it = g_MenuFakes.texts.find(textid);
	// The pointer goes into the map's own string. It holds until that text is changed or the fakes
	// are reset, and callers must not write through it.
	return it == g_MenuFakes.texts.end() ? nullptr : const_cast<char *>(it->second.c_str());
}

void __wrap_textMeasure(s32 *textheight, s32 *textwidth, const char *text, struct fontchar *, struct font *font,
	s32 lineheight)
{
	s32 lh = lineheight > 0 ? lineheight : 11;
	s32 width = 0, longest = 0, height = 0;
	// With a line height of 0, "AB\nC D" has lines of 12 and 17, giving width 17 and height 11:
	// the last line adds no height without a line break. Null text measures 0 by 0.
	for (const char *p = text; p && *p; p++) {
		if (*p == '\n') {
			longest = width > longest ? width : longest;
			width = 0;
			height += lh;
		} else {
			width += *p == ' ' ? 5 : s_advance(font);
		}
	}
	*textheight = height;
	*textwidth = width > longest ? width : longest;
}

// [SECTION] audio

sndstate *__wrap_sndStart(s32, s16 sound, sndstate **handle, s32, s32, f32, s32, s32)
{
	// The cast keeps sound numbers above 32767 from being logged as negative.
	g_MenuFakes.sounds.push_back((u16)sound);
	if (handle) {
		*handle = &s_Handle;
	}
	return &s_Handle;
}

void __wrap_audioPostEvent(sndstate *, s16 type, s32 data)
{
	g_MenuFakes.soundEvents.emplace_back(type, data);
}

void __wrap_musicStartMenu(void)
{
	g_MenuFakes.musicStarts++;
}

// [SECTION] saves and the front end

s32 __wrap_filemgrSaveOrLoad(fileguid *, s32 fdop, s32 playernum)
{
	// Nothing is saved. g_MpPlayerNum is logged at the moment of the call, as the engine may
	// change it afterwards.
	g_MenuFakes.saves.push_back({fdop, playernum, g_MpPlayerNum});
	return 0;
}

fileguid *__wrap_menuPlayerConfigFileGuid(s32 playernum)
{
	return &s_PlayerGuids[playernum & 3];
}

void __wrap_menuitemInit(menuitem *item, union menuitemdata *data)
{
	g_MenuFakes.inits.emplace_back(item, data);
}

void __wrap_menuSetBackground(s32 bg)
{
	g_MenuFakes.backgrounds.push_back(bg);
}

void __wrap_menuUnsetModel(menumodel *)
{
}

// [SECTION] players, stage and match

s32 __wrap_getNumPlayers(void)
{
	return g_MenuFakes.numPlayers;
}

u8 __wrap_optionsGetScreenSplit(void)
{
	return g_MenuFakes.screenSplit;
}

s32 __wrap_optionsGetEffectiveScreenSize(void)
{
	return g_MenuFakes.effectiveScreenSize;
}

s32 __wrap_mpIsPlayerLockedOut(s32)
{
	return g_MenuFakes.lockedOut ? 1 : 0;
}

s32 __wrap_lvGetDifficulty(void)
{
	return g_MenuFakes.difficulty;
}

u16 __wrap_menuBriefingObjectiveName(s32 index)
{
	return index >= 0 && index < 6 ? g_MenuFakes.objectiveNames[index] : 0;
}

u16 __wrap_menuBriefingObjectiveDifficulties(s32 index)
{
	return index >= 0 && index < 6 ? g_MenuFakes.objectiveDifficulties[index] : 0;
}

void __wrap_playerDisplayHealth(void)
{
	g_MenuFakes.healthShown++;
}

void __wrap_lvSetPaused(s32 paused)
{
	g_MenuFakes.paused.push_back(paused);
}

void __wrap_mainChangeToStage(s32 stagenum)
{
	g_MenuFakes.stageChanges.push_back(stagenum);
}

s32 __wrap_inputAutoLockMouse(s32 wantlock)
{
	g_MenuFakes.mouseLocks.push_back(wantlock);
	return 0;
}

s32 __wrap_actionPressed(s32 player, s32 action)
{
	// Player and action share one key: player 1 with action 24 is 1024. Tests must insert keys
	// built the same way, with actions below 1000.
	return g_MenuFakes.pressedActions.count(player * 1000 + action) ? 1 : 0;
}

}
