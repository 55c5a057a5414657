/*
 * The AI commands of scripted sequences: starting a camera animation for
 * the current player (yielding until its body exists), ending it, waiting
 * for it or the skip button, turning the player to its last heading,
 * object animations in step with the cutscene clock, player and
 * whole-screen fades, hiding and showing characters around a cutscene,
 * arming characters and making them fire for the camera, and the title
 * sequence's mode steps.
 *
 * Commands that act on a player take a chr operand that must be a player's
 * body; they make that player current for the call and put the previous
 * one back. Only aiSetCameraAnimation ever yields: it stores the owner's
 * offset at itself so the next tick runs it again.
 *
 * Index:
 *   [SECTION] helpers
 *   [SECTION] camera animation and cutscene state
 *   [SECTION] object animations
 *   [SECTION] fades
 *   [SECTION] characters in cutscenes
 *   [SECTION] title
 */
#include "chrai_local.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/anim.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

/* The player's cutscenes and fades, the stage's fade, the title, the weapons and the stage's model manager live in
 * libraries above the characters'; a program without them plays no cutscene and changes no fade. */
extern "C" {
void playerStartCutscene(s16 animnum) __attribute__((weak));
void playerEndCutscene(void) __attribute__((weak));
void playerSetFadeColour(s32 r, s32 g, s32 b, f32 frac) __attribute__((weak));
void playerSetFadeFrac(f32 maxfadetime, f32 frac) __attribute__((weak));
s32 playerCurrentCutsceneInProgress(void) __attribute__((weak));
s32 playerAnyCutsceneInProgress(void) __attribute__((weak));
s32 playerAnyCutsceneSkipRequested(void) __attribute__((weak));
void playerReorientForCutsceneStop(s32 tweenduration60) __attribute__((weak));
void titleInitFromAiCmd(u32 value) __attribute__((weak));
s32 titleIsChangingMode(void) __attribute__((weak));
void titleExit(void) __attribute__((weak));
s32 playermgrGetModelOfWeapon(s32 weapon) __attribute__((weak));
struct prop *weaponCreateForChr(struct chrdata *chr, s32 modelnum, s32 weaponnum, u32 flags, struct weaponobj *obj,
	struct modeldef *modeldef) __attribute__((weak));
s32 lvIsFadeActive(void) __attribute__((weak));
void lvConfigureFade(u32 colour, s32 num_frames) __attribute__((weak));
anim *modelmgrInstantiateAnim(void) __attribute__((weak));
f32 bgGetStageTranslationThing(void) __attribute__((weak));
s32 playermgrGetPlayerNumByProp(struct prop *prop) __attribute__((weak));
void setCurrentPlayerNum(s32 playernum) __attribute__((weak));
extern s32 g_CutsceneFrameOverrun240 __attribute__((weak));
extern u32 var8007074c __attribute__((weak));
extern s32 var80087260 __attribute__((weak));
}

namespace {

/* A tag past the stage's tag table is a fault of the list, not an object that is gone: refused with a warning. */
bool s_tagOutsideStage(s32 tag)
{
	return tag < 0 || tag >= g_NumTags;
}

constexpr u16 FRAME_FIRST = 0xffff;
constexpr u16 FRAME_NEARLAST = 0xfffe;
constexpr u8 CHR_OBJ_MYSPECIAL = 255;
constexpr u8 NO_WEAPON = 255;
constexpr s32 STAGE_TRAININGBASE = 0x26;
constexpr u32 CHRCFLAG_HIDDENFORCUTSCENE = 0x00000400;
constexpr u32 CHRCFLAG_KEEPINCUTSCENE = 0x00800000;
constexpr u32 OBJFLAG_WEAPON_LEFTHANDED = 0x10000000;

bool s_cutsceneInProgress()
{
	return playerCurrentCutsceneInProgress && playerCurrentCutsceneInProgress();
}

/* The character's prop when it is a player's body and the player layer is there to make it current. */
prop *s_playerProp(u8 chrbyte)
{
	chrdata *chr = chrFindById(g_Vars.chrdata, chrbyte);
	prop *p = chr && chr->prop && chr->prop->type == PROPTYPE_PLAYER ? chr->prop : nullptr;
	return p && playermgrGetPlayerNumByProp && setCurrentPlayerNum && playermgrGetPlayerNumByProp(p) >= 0 ? p : nullptr;
}

template <typename F> void s_asPlayer(prop *playerprop, F work)
{
	const s32 prev = g_Vars.currentplayernum;
	setCurrentPlayerNum(playermgrGetPlayerNumByProp(playerprop));
	work();
	setCurrentPlayerNum(prev);
}

bool s_introSkipFading()
{
	return &var8007074c && var8007074c == 2;
}

/* Ends the run at the running command: the owner starts there on its next tick. */
s32 s_yieldHere()
{
	chraiStoreOwnerOffset();
	if (g_Vars.chrdata) {
		g_Vars.chrdata->sleep = -1;
	}
	return 1;
}

} // namespace

extern "C" {

// [SECTION] camera animation and cutscene state

s32 aiSetCameraAnimation(void)
{
	const s16 animnum = (s16)chraiWord(2);
	if (const s32 handled = scenarioSourceAiGraphExecuteSetCameraAnimation(animnum)) {
		// 2: the gate left the command in place, so the owner must start there on its next run.
		return handled == 2 ? s_yieldHere() : 0;
	}
	if (playerStartCutscene) {
		playerStartCutscene(animnum);
	}
	// Without the player layer there is no body to wait for.
	if (!playerStartCutscene || !g_Vars.currentplayer || g_Vars.currentplayer->haschrbody) {
		chraiNext(4);
		return 0;
	}
	return s_yieldHere();
}

s32 ai00dd(void)
{
	if (scenarioSourceAiGraphExecuteEndCutscene()) {
		return 0;
	}
	if (playerEndCutscene) {
		playerEndCutscene();
	}
	chraiNext(2);
	return 0;
}

s32 aiIfInCutscene(void)
{
	const u8 label = chraiByte(2);
	if (scenarioSourceAiGraphExecuteIfInCutscene(label)) {
		return 0;
	}
	chraiBranch(s_cutsceneInProgress(), label, 3);
	return 0;
}

s32 aiIfCutsceneButtonPressed(void)
{
	const u8 label = chraiByte(2);
	if (scenarioSourceAiGraphExecuteIfCutsceneButtonPressed(label)) {
		return 0;
	}
	const bool skipped = playerAnyCutsceneInProgress && playerAnyCutsceneSkipRequested &&
			playerAnyCutsceneInProgress() && playerAnyCutsceneSkipRequested();
	const bool trainingMenu = g_Vars.stagenum == STAGE_TRAININGBASE && &var80087260 && var80087260 > 0;
	chraiBranch(skipped || trainingMenu, label, 3);
	return 0;
}

s32 ai0175(void)
{
	const u8 time = chraiByte(2);
	if (scenarioSourceAiGraphExecuteReorientForCutsceneStop(time)) {
		return 0;
	}
	if (playerReorientForCutsceneStop) {
		playerReorientForCutsceneStop(time);
	}
	chraiNext(3);
	return 0;
}

// [SECTION] object animations

s32 aiObjectDoAnimation(void)
{
	const s16 animnum = (s16)chraiWord(2);
	const u8 tagbyte = chraiByte(4);
	// A divisor of 0 plays at full speed, like 1, rather than dividing by zero.
	const u8 divisor = chraiByte(5) ? chraiByte(5) : 1;
	const u16 startcode = chraiWord(6);
	if (animnum < 0 || animnum >= (s32)g_NumAnimations) {
		return chraiRefuseCommand("no animation of that number");
	}
	if (tagbyte != CHR_OBJ_MYSPECIAL && s_tagOutsideStage(tagbyte)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	if (scenarioSourceAiGraphExecuteObjectDoAnimation(animnum, tagbyte, chraiByte(5), startcode)) {
		return 0;
	}
	f32 startframe = startcode;
	if (startcode == FRAME_FIRST) {
		startframe = 0;
	} else if (startcode == FRAME_NEARLAST) {
		const s32 frames = animGetNumFrames(animnum) - 2;
		startframe = frames > 0 ? (f32)frames : 0.0f;
	}
	s32 tag = tagbyte;
	if (tagbyte == CHR_OBJ_MYSPECIAL) {
		tag = g_Vars.chrdata ? g_Vars.chrdata->myspecial : -1;
	}
	defaultobj *obj = tag >= 0 ? objFindByTagId(tag) : nullptr;
	model *m = obj && obj->prop ? obj->model : nullptr;
	if (m && !m->anim && modelmgrInstantiateAnim) {
		m->anim = modelmgrInstantiateAnim();
	}
	if (m && m->anim) {
		const f32 speed = 1.0f / divisor;
		if (s_cutsceneInProgress() && startcode != FRAME_NEARLAST && &g_CutsceneFrameOverrun240) {
			startframe += g_CutsceneFrameOverrun240 * speed * 0.25f;
		}
		animInit(m->anim);
		modelSetAnimation(m, animnum, 0, startframe, speed, 0);
		const f32 translation = bgGetStageTranslationThing ? bgGetStageTranslationThing() : 1.0f;
		modelSetAnimScale(m, translation * m->scale * 100.0f);
	}
	chraiNext(8);
	return 0;
}

// [SECTION] fades

/* The chosen player's screen goes black over a second. */
s32 ai00e3(void)
{
	const u8 chrbyte = chraiByte(2);
	if (scenarioSourceAiGraphExecutePlayerFadeIn(g_Vars.chrdata, chrbyte)) {
		return 0;
	}
	prop *p = s_playerProp(chrbyte);
	if (p && !s_introSkipFading() && playerSetFadeColour && playerSetFadeFrac) {
		s_asPlayer(p, [] {
			playerSetFadeColour(0, 0, 0, 0.0f);
			playerSetFadeFrac(60.0f, 1.0f);
		});
	}
	chraiNext(3);
	return 0;
}

/* Every player's screen comes back from black over a second. */
s32 ai00e4(void)
{
	if (scenarioSourceAiGraphExecutePlayersFadeOut()) {
		return 0;
	}
	if (!s_introSkipFading() && playerSetFadeColour && playerSetFadeFrac && setCurrentPlayerNum) {
		const s32 prev = g_Vars.currentplayernum;
		const s32 count = playerGetCount();
		for (s32 i = 0; i < count && i < MAX_PLAYERS; i++) {
			if (!g_Vars.players[i]) {
				continue;
			}
			setCurrentPlayerNum(i);
			playerSetFadeColour(0, 0, 0, 1.0f);
			playerSetFadeFrac(60.0f, 0.0f);
		}
		setCurrentPlayerNum(prev);
	}
	chraiNext(3);
	return 0;
}

s32 aiIfColourFadeComplete(void)
{
	const u8 chrbyte = chraiByte(2), label = chraiByte(3);
	if (scenarioSourceAiGraphExecuteIfColourFadeComplete(g_Vars.chrdata, chrbyte, label)) {
		return 0;
	}
	bool complete = false;
	if (prop *p = s_playerProp(chrbyte)) {
		s_asPlayer(p, [&] { complete = g_Vars.currentplayer && g_Vars.currentplayer->colourfadetimemax60 < 0; });
	}
	chraiBranch(complete, label, 4);
	return 0;
}

s32 aiFadeScreen(void)
{
	const u32 colour = chraiLong(2);
	const s16 frames = (s16)chraiWord(6);
	if (!scenarioSourceAiGraphExecuteFadeScreen(colour, frames) && lvConfigureFade) {
		lvConfigureFade(colour, frames);
	}
	chraiNext(8);
	return 0;
}

s32 aiIfFadeComplete(void)
{
	const u8 label = chraiByte(2);
	if (scenarioSourceAiGraphExecuteIfFadeComplete(label)) {
		return 0;
	}
	chraiBranch(!lvIsFadeActive || !lvIsFadeActive(), label, 3);
	return 0;
}

// [SECTION] characters in cutscenes

/* Hiding marks only the characters that were shown, so showing restores exactly those. */
s32 aiShowCutsceneChrs(void)
{
	const u8 show = chraiByte(2);
	if (!scenarioSourceAiGraphExecuteShowCutsceneChrs(show)) {
		for (s32 i = chrsGetNumSlots() - 1; i >= 0; i--) {
			chrdata *chr = &g_ChrSlots[i];
			if (chr->chrnum < 0 || !chr->prop) {
				continue;
			}
			if (show) {
				if (chr->hidden2 & 1) {
					chr->hidden2 &= ~1;
					chr->chrflags &= ~CHRCFLAG_HIDDENFORCUTSCENE;
				}
			} else if (!(chr->chrflags & (CHRCFLAG_HIDDENFORCUTSCENE | CHRCFLAG_KEEPINCUTSCENE))) {
				chr->hidden2 |= 1;
				chr->chrflags |= CHRCFLAG_HIDDENFORCUTSCENE;
			}
		}
	}
	chraiNext(3);
	return 0;
}

s32 aiChrSetCutsceneWeapon(void)
{
	const u8 chrbyte = chraiByte(2), first = chraiByte(3), second = chraiByte(4);
	if (scenarioSourceAiGraphExecuteChrSetCutsceneWeapon(g_Vars.chrdata, chrbyte, first, second)) {
		return 0;
	}
	const s32 model1 = playermgrGetModelOfWeapon ? playermgrGetModelOfWeapon(first) : -1;
	const s32 model2 = playermgrGetModelOfWeapon ? playermgrGetModelOfWeapon(second) : -1;
	chrdata *chr = chrFindById(g_Vars.chrdata, chrbyte);
	auto create = [&](s32 model, s32 weaponnum, u32 flags) {
		if (model >= 0 && weaponCreateForChr) {
			weaponCreateForChr(chr, model, weaponnum, flags, nullptr, nullptr);
		}
	};
	if (!chr) {
	} else if (first == NO_WEAPON && second == NO_WEAPON) {
		// The pistols stay for the camera; anything bigger is put away.
		prop *held = chr->weapons_held[0];
		const s32 weaponnum = held && held->weapon ? held->weapon->gunsettings.weaponnum : -1;
		if (held && !(weaponnum >= 2 && weaponnum <= 10)) {
			weaponDeleteFromChr(chr, 1);
			weaponDeleteFromChr(chr, 0);
		}
	} else if (first == NO_WEAPON) {
		if (!chr->weapons_held[0] && !chr->weapons_held[1]) {
			create(model2, second, 0);
		}
	} else {
		weaponDeleteFromChr(chr, 1);
		weaponDeleteFromChr(chr, 0);
		create(model1, first, 0);
		create(model2, second, OBJFLAG_WEAPON_LEFTHANDED);
	}
	chraiNext(5);
	return 0;
}

s32 aiChrSetFiringInCutscene(void)
{
	const u8 chrbyte = chraiByte(2), on = chraiByte(3);
	if (!scenarioSourceAiGraphExecuteChrSetFiringInCutscene(g_Vars.chrdata, chrbyte, on)) {
		chrdata *chr = chrFindById(g_Vars.chrdata, chrbyte);
		if (chr && chr->weapons_held[0]) {
			if (on) {
				coord origin = {};
				chrSetFiring(chr, 0, 1);
				chrUpdateFireslot(chr, 0, 1, 0, &origin, &origin);
			} else {
				chrSetFiring(chr, 0, 0);
			}
		}
	}
	chraiNext(4);
	return 0;
}

// [SECTION] title

s32 aiTitleInitMode(void)
{
	const u8 mode = chraiByte(2);
	if (scenarioSourceAiGraphExecuteTitleInitMode(mode)) {
		return 0;
	}
	// The title may swap the running list, so the offset moves first.
	chraiNext(3);
	if (titleInitFromAiCmd) {
		titleInitFromAiCmd(mode);
	}
	return 0;
}

s32 aiTryExitTitle(void)
{
	const u8 label = chraiByte(2);
	if (scenarioSourceAiGraphExecuteTryExitTitle(label)) {
		return 0;
	}
	const bool changing = titleIsChangingMode && titleIsChangingMode();
	if (changing && titleExit) {
		titleExit();
	}
	chraiBranch(changing, label, 3);
	return 0;
}

} // extern "C"
