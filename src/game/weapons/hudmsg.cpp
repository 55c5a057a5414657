/*
 * This folder holds weapons and HUD: hands and guns, inventory, HUD, crosshair, radar, fonts and text.
 *
 * HUD messages and subtitles.
 *
 * One queue per stage (g_HudMessages, 8 slots, 20 in a multiplayer match)
 * taken from the stage pool at stage load. A message is created for the
 * current player with a type: a row of g_HudmsgTypes fixes its face,
 * colours, box, placement and time on screen. It then moves through
 * states, one step per tick:
 *
 *   1 queued: waits until its rectangle overlaps no message on screen
 *   2 about to open (boxed messages only, one tick)
 *   3 opening: the circular reveal, with the message sound
 *   4 showing: for showduration 60ths (-1: until removed) or while the
 *     sound channel it follows plays
 *   5 closing: boxed messages fade out inside their box
 *
 * Queue order is the creation id. Positions are recomputed every tick from
 * the player's view. Subtitles (types 6 and 11) share the queue but the
 * GUI's subtitle overlay draws them, not hudmsgsRender.
 *
 * Texts come from AI lists, mods, language banks and the network, so they
 * are bounded here: the stored text is at most 399 bytes, subtitle chunks
 * are joined into 250-byte buffers, type and colour numbers are checked
 * against their tables, and a text is never used as a format.
 *
 * Index: [SECTION] tables, queue, creation, position, tick, drawing,
 * subtitles.
 */
#include "game/hudmsg.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/gamefile_svc.h"
#include "game/guntypes.h"
#include "game/menugfx.h"
#include "game/menusvc.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/propsnd.h"
#include "game/savebuffer.h"
#include "game/text.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "game/bgun.h"
#include "framesvc.h"
#include "gamesettings.h"
#include "system.h"

extern "C" {

s32 lvIsPaused(void);
u32 currentPlayerGetSight(void);
f32 currentPlayerGetGunZoomFov(void);
s32 bgunGetWeaponNum(s32 handnum);
struct sndstate *sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch, s32 fxbus,
	s32 fxmix);

/* Set while the end screen is up (the stage render owns it). */
extern s32 var8009dfc0;
extern s32 var80095200;

#define SFX_HUDMSG 0x3e

// [SECTION] tables

struct hudmessage *g_HudMessages;
// Slot count of the queue, 0 while no stage has one, so loops over the slots end at once.
s32 g_NumHudMessages;
// Goes up by one for each message created and back to 0 at a stage's reset. Ids, not slot numbers,
// give the age of messages.
s32 g_NextHudMessageId;
// Cleared by each hudmsgsTick and set by hudmsgRenderBox, so it tells whether a box was drawn
// since the last tick.
u8 g_HudmsgsActive;
s32 g_HudPaddingX = 24;
s32 g_HudPaddingY = 10;

// These give the addresses of the font pointers, not the fonts, so the table can be initialised
// before the fonts are loaded. hudmsgCreateFromArgs follows them at creation.
#define HG_SM &g_CharsHandelGothicSm, &g_FontHandelGothicSm
#define HG_MD &g_CharsHandelGothicMd, &g_FontHandelGothicMd
#define HG_XS &g_CharsHandelGothicXs, &g_FontHandelGothicXs

// Column order: boxed, opening reveal, flash, the two font pointers, text colour, glow colour,
// horizontal and vertical alignment, x and y margin, duration in 60ths. The text colours have
// alpha 0 because s_drawMessage adds it. The table is not constant: s_setRowColour rewrites the
// colour column.
struct hudmsgtype g_HudmsgTypes[HUDMSG_NUM_TYPES] = {
	{1, 1, 0, HG_SM, 0x00ff0000, 0x000000a0, 1, 6, 0, 0, 80},
	{0, 1, 0, HG_MD, 0x00ff0000, 0x000000a0, 3, 7, 0, 0, 120},
	{0, 0, 1, HG_MD, 0xff000000, 0xffffffa0, 3, 7, 0, 0, 120},
	{0, 1, 0, HG_MD, 0x00ff0000, 0x000000a0, 1, 6, 0, 0, 120},
	{1, 1, 0, HG_SM, 0x00ffc000, 0x000000a0, 1, 6, 0, 0, 40},
	{0, 0, 0, HG_MD, 0x00ff0000, 0x000000a0, 1, 5, 0, 0, 120},
	{1, 0, 0, HG_SM, 0x00ff0000, 0x000000a0, 3, 5, 0, 0, 120},
	{1, 1, 0, HG_SM, 0x00ff0000, 0x000000a0, 3, 5, 0, 0, -1},
	{1, 1, 0, HG_SM, 0x00ffc000, 0x000000a0, 3, 6, 0, 0, 500},
	{1, 1, 0, HG_XS, 0x00ff0000, 0x000000a0, 1, 6, 0, 0, 120},
	{1, 1, 0, HG_SM, 0x00ff0000, 0x000000a0, 1, 6, 0, 0, 240},
	{0, 0, 0, HG_SM, 0x00ff0000, 0x000000a0, 3, 8, 0, 0, 120},
};

u32 g_HudmsgColours[HUDMSG_NUM_COLOURS] = {
	0x00ff0000, 0x9999ff00, 0xffffff00, 0xff777700, 0xffff5500, 0x00ff0000,
	0xcccccc00, 0xff888800, 0xffaa5500, 0x55aaff00, 0xaa55ff00,
};

// Must pass before a type is used as an index into g_HudmsgTypes; a refused type is logged with
// the caller's name.
static bool s_typeValid(s32 type, const char *caller)
{
	if (type < 0 || type >= HUDMSG_NUM_TYPES) {
		sysLogPrintf(LOG_WARNING, "HUD: %s refuses message type %d (0..11)", caller, type);
		return false;
	}
	return true;
}

/* The row's text colour, unless the number lies outside the colour table. */
static void s_setRowColour(s32 type, u32 colournum, const char *caller)
{
	if (colournum >= HUDMSG_NUM_COLOURS) {
		sysLogPrintf(LOG_WARNING, "HUD: %s keeps the row colour for colour number %u (0..10)", caller, colournum);
		return;
	}
	// The change stays in the row: later messages of this type get the colour too, until it is set
	// again. Messages already created hold their own copy.
	g_HudmsgTypes[type].colour = g_HudmsgColours[colournum];
}

static s32 s_numPlayers(void)
{
	return playerGetCount();
}

static bool s_endscreenUp(void)
{
	return var8009dfc0 != 0;
}

/* A cutscene runs for some player and the end screen is not up. */
static bool s_cutsceneView(void)
{
	return playerAnyInCutscene() && !s_endscreenUp();
}

static bool s_verticalSplitPair(void)
{
	return s_numPlayers() == 2 && optionsGetScreenSplit() == 1;
}

// [SECTION] queue

void hudmsgsReset(void)
{
	g_NumHudMessages = g_Vars.mplayerisrunning ? 20 : 8;
	// Rounded up to a multiple of 16 bytes: 0x1234 would become 0x1240.
	const u32 size = (u32)(sizeof(struct hudmessage) * (u32)g_NumHudMessages + 0xf) & ~0xfu;
	g_HudMessages = (struct hudmessage *)mempAlloc(size, MEMPOOL_STAGE);
	if (!g_HudMessages) {
		sysFatalError("HUD: no room for %d HUD messages (%u bytes) in memory pool 4", g_NumHudMessages, size);
	}
	// No slot gets a state of its own here, so the zero fill is what makes them count as free.
	memset(g_HudMessages, 0, size);
	g_NextHudMessageId = 0;
	g_HudmsgsActive = 0;
}

void hudmsgRemoveAll(void)
{
	for (s32 i = 0; i < g_NumHudMessages && g_HudMessages; i++) {
		g_HudMessages[i].state = HUDMSGSTATE_FREE;
	}
}

/* The queue lives in the stage pool: once the stage stops nothing may write
 * into it, so it is let go until the next stage's reset. */
void hudmsgsStop(void)
{
	// Needs the pointer and the count, so it comes before both are cleared.
	hudmsgRemoveAll();
	g_HudMessages = nullptr;
	g_NumHudMessages = 0;
}

// Frees only messages flagged as belonging to a living player, at once and from any state, with no
// closing fade.
void hudmsgsRemoveForDeadPlayer(s32 playernum)
{
	for (s32 i = 0; i < g_NumHudMessages && g_HudMessages; i++) {
		struct hudmessage *msg = &g_HudMessages[i];
		if (msg->state != HUDMSGSTATE_FREE && msg->playernum == playernum && (msg->flags & HUDMSGFLAG_ONLYIFALIVE)) {
			msg->state = HUDMSGSTATE_FREE;
		}
	}
}

// Marks the first slot found on that channel and stops. The flag is acted on only in the showing
// state, so a message still queued or opening keeps it and ends on its first showing tick.
void hudmsgsHideByChannel(s32 channelnum)
{
	for (s32 i = 0; i < g_NumHudMessages && g_HudMessages; i++) {
		struct hudmessage *msg = &g_HudMessages[i];
		if (msg->state != HUDMSGSTATE_FREE && msg->channelnum == channelnum) {
			msg->flags |= HUDMSGFLAG_HIDE;
			return;
		}
	}
}

// Reasons are bits that add up: with 1 and 2 both set, hudmsgsSetOn(1) still leaves 2 in place.
void hudmsgsSetOff(u32 reason)
{
	if (g_Vars.currentplayer) {
		g_Vars.currentplayer->hudmessoff |= reason;
	}
}

void hudmsgsSetOn(u32 reason)
{
	if (g_Vars.currentplayer) {
		g_Vars.currentplayer->hudmessoff &= ~reason;
	}
}

// Returns the slot whose id is the smallest above refid, or -1 when there is none; start a walk
// with -1. With ids 7, 5 and 9 in slots 0, 1 and 2, the walk visits slots 1, 0, 2.
s32 hudmsgGetNext(s32 refid)
{
	s32 best = -1;
	for (s32 i = 0; i < g_NumHudMessages && g_HudMessages; i++) {
		const struct hudmessage *msg = &g_HudMessages[i];
		if (msg->state != HUDMSGSTATE_FREE && msg->id > refid && (best < 0 || msg->id < g_HudMessages[best].id)) {
			best = i;
		}
	}
	return best;
}

// [SECTION] creation

s32 hudmsg0f0ddb1c(s32 *xmarginextra, s32 xmargin)
{
	player *p = g_Vars.currentplayer;
	s32 width = p ? p->viewwidth : viGetViewWidth();
	s32 extra = 24;
	if (s_verticalSplitPair()) {
		// In this layout the first player gets a left margin of 8 and the other 4, in place of 24.
		extra = g_Vars.currentplayernum == 0 ? 8 : 4;
		width -= 16;
	}
	*xmarginextra = extra;
	// What is left for a line of text. One player with a view 320 wide and no margin gets 320 - 24
	// - 0 - 11 = 285, less 16 below, so 269.
	width = width - extra - xmargin - 11;
	if (s_numPlayers() == 1) {
		width -= 16;
	}
	return width;
}

// Adds up the bytes as unsigned values: "ab" gives 97 + 98 = 195. It is taken from the text before
// wrapping, so a repeated text matches a message whose stored copy was wrapped.
static u32 s_hash(const char *text)
{
	u32 hash = 0;
	for (const u8 *c = (const u8 *)text; *c; c++) {
		hash += *c;
	}
	return hash;
}

// Pins a value to what 16 bits hold instead of letting it wrap: -5 becomes 0 and 70000 becomes
// 65535.
static u16 s_clampU16(s32 value)
{
	return (u16)(value < 0 ? 0 : value > 0xffff ? 0xffff : value);
}

/* The slot for a new message: a free one, or for the urgent types the oldest
 * still-queued notice. */
static struct hudmessage *s_takeSlot(s32 type)
{
	for (s32 i = 0; i < g_NumHudMessages; i++) {
		if (g_HudMessages[i].state == HUDMSGSTATE_FREE) {
			return &g_HudMessages[i];
		}
	}
	// With a full queue, other types are dropped. Only these three may push out a waiting notice,
	// and a message already on screen is not taken.
	if (type != 1 && type != 2 && type != 6) {
		return nullptr;
	}
	struct hudmessage *oldest = nullptr;
	for (s32 i = 0; i < g_NumHudMessages; i++) {
		struct hudmessage *msg = &g_HudMessages[i];
		if (msg->state == HUDMSGSTATE_QUEUED && (msg->type == 0 || msg->type == 3 || msg->type == 4)
			&& (!oldest || msg->id < oldest->id)) {
			oldest = msg;
		}
	}
	return oldest;
}

void hudmsgCreateFromArgs(const char *text, s32 type, s32 boxed, s32 allowfadein, s32 flash,
	struct fontchar **chars, struct font **font, u32 textcolour, u32 glowcolour, u8 alignh, s32 xmargin,
	u8 alignv, s32 ymargin, s32 arg, u32 flags)
{
	// Between stages there is no queue, so a message created then is dropped without a log line.
	if (!text || !g_HudMessages || !s_typeValid(type, "hudmsgCreateFromArgs")) {
		return;
	}
	if (type == HUDMSGTYPE_INGAMESUBTITLE && !optionsGetInGameSubtitles()) {
		return;
	}
	// In a network game only a call made with player 0 current creates a message.
	if (g_NetMode != 0 && g_Vars.currentplayernum != 0) {
		return;
	}
	player *p = g_Vars.currentplayer;
	const u32 hash = s_hash(text);
	if ((flags & HUDMSGFLAG_ONLYIFALIVE) && p && p->isdead) {
		return;
	}
	// A repeat is dropped only against the same player's messages. One that is closing does not
	// count, so its text can be queued again while the old box fades.
	if (!(flags & HUDMSGFLAG_ALLOWDUPES)) {
		for (s32 i = 0; i < g_NumHudMessages; i++) {
			const struct hudmessage *msg = &g_HudMessages[i];
			if (msg->state != HUDMSGSTATE_FREE && msg->state != HUDMSGSTATE_CLOSING
				&& msg->playernum == g_Vars.currentplayernum && msg->hash == hash) {
				return;
			}
		}
	}
	// Comes after all the refusals, because the slot may hold a waiting notice that is overwritten
	// from here on.
	struct hudmessage *msg = s_takeSlot(type);
	if (!msg) {
		return;
	}

	// The font pointers are followed here, once; the message keeps the fonts that were current at
	// its creation.
	struct fontchar *fc = chars ? *chars : nullptr;
	struct font *ff = font ? *font : nullptr;
	s32 xmarginextra = 0;
	const s32 wrapwidth = hudmsg0f0ddb1c(&xmarginextra, xmargin);
	s32 textwidth = 0, textheight = 0;
	textMeasure(&textheight, &textwidth, text, fc, ff, 0);
	if (textwidth > wrapwidth) {
		// Newlines of the source give way to the wrap; the added one ends the last line.
		char flat[HUDMSG_TEXT_SIZE + 1];
		// Stops at HUDMSG_TEXT_SIZE - 1 bytes, so the newline and the terminator still fit in the
		// buffer, which is one byte larger.
		size_t n = 0;
		for (const char *c = text; *c && n < HUDMSG_TEXT_SIZE - 1; c++) {
			flat[n++] = *c == '\n' ? ' ' : *c;
		}
		flat[n++] = '\n';
		flat[n] = '\0';
		textWrap(wrapwidth, flat, msg->text, sizeof(msg->text), fc, ff);
		// Wrapping changes both extents, and position, overlap and box all rest on them, so the
		// stored text is measured again.
		textMeasure(&textheight, &textwidth, msg->text, fc, ff, 0);
	} else {
		snprintf(msg->text, sizeof(msg->text), "%s", text);
	}

	msg->flags = flags;
	msg->playernum = g_Vars.currentplayernum;
	msg->type = (u32)type;
	msg->id = g_NextHudMessageId++;
	msg->state = HUDMSGSTATE_QUEUED;
	msg->timer = 0;
	msg->boxed = (u8)boxed;
	msg->allowfadein = (u8)allowfadein;
	msg->flash = (u8)flash;
	msg->opacity = 255;
	msg->font1 = fc;
	msg->font2 = ff;
	msg->textcolour = textcolour;
	msg->glowcolour = glowcolour;
	msg->alignh = alignh;
	msg->alignv = alignv;
	msg->width = s_clampU16(textwidth);
	msg->height = s_clampU16(textheight);
	msg->xmarginextra = (u32)xmarginextra;
	msg->xmargin = (u32)xmargin;
	msg->ymargin = (u32)ymargin;
	msg->hash = hash;
	// arg has two meanings. With the duration flag it is a time in 60ths and no channel is
	// followed. Otherwise it is a channel number, where -1 means none and the row's duration
	// applies: a plain type 0 message shows for 80.
	if (flags & HUDMSGFLAG_DURATION) {
		msg->showduration = arg;
		msg->channelnum = -1;
	} else {
		msg->showduration = g_HudmsgTypes[type].duration;
		msg->channelnum = arg;
	}
	// Has to come last, since it reads the size, margins, alignment and player number stored
	// above.
	hudmsgCalculatePosition(msg);
}

// The row may be a caller's own configuration instead of the table's row for the type. The type
// number is still stored and decides how the message ticks and whether it is drawn here.
static void s_createWithRow(const char *text, s32 type, const struct hudmsgtype *row, s32 arg, u32 flags)
{
	hudmsgCreateFromArgs(text, type, row->unk00, row->unk01, row->unk02, row->unk04, row->unk08, row->colour,
		row->unk10, row->alignh, row->unk16, row->alignv, row->unk18, arg, flags);
}

void hudmsgCreateWithFlags(const char *text, s32 type, u32 flags)
{
	if (!s_typeValid(type, "hudmsgCreateWithFlags")) {
		return;
	}
	s_createWithRow(text, type, &g_HudmsgTypes[type], -1, flags);
}

void hudmsgCreate(const char *text, s32 type)
{
	hudmsgCreateWithFlags(text, type, 0);
}

void hudmsgCreateWithColour(const char *text, s32 type, u8 colournum)
{
	if (!s_typeValid(type, "hudmsgCreateWithColour")) {
		return;
	}
	// The colour goes into the row first, because the new message copies it from there.
	s_setRowColour(type, colournum, "hudmsgCreateWithColour");
	hudmsgCreate(text, type);
}

void hudmsgCreateWithDuration(const char *text, s32 type, struct hudmsgtype *config, s32 duration60)
{
	if (!config || !s_typeValid(type, "hudmsgCreateWithDuration")) {
		return;
	}
	// The flag makes duration60 count in place of the configuration's own duration.
	s_createWithRow(text, type, config, duration60, HUDMSGFLAG_DURATION);
}

// [SECTION] position

void hudmsgCalculatePosition(struct hudmessage *msg)
{
	s32 left, top, width, height;
	// The view comes from the message's owner; without one the current player's is used, and
	// without that the video mode's.
	const s32 pn = msg->playernum;
	player *owner = (pn >= 0 && pn < 8) ? g_Vars.players[pn] : nullptr;
	player *view = owner ? owner : g_Vars.currentplayer;
	if (view) {
		left = view->viewleft;
		top = view->viewtop;
		width = view->viewwidth;
		height = view->viewheight;
	} else {
		left = viGetViewLeft();
		top = viGetViewTop();
		width = viGetViewWidth();
		height = viGetViewHeight();
	}

	const s32 numplayers = s_numPlayers();
	// The layout cases below go by the current player, not the owner, which is why hudmsgsTick
	// makes the owner current before it calls this.
	const s32 cur = g_Vars.currentplayernum;
	const bool vsplit = s_verticalSplitPair();
	const bool cutscene = s_cutsceneView();

	// Centred messages in side-by-side views keep 10 clear at the outer screen edge. A text 50
	// wide in views 160 wide lands at 10 + (150 - 50) / 2 = 60 for player 0 and at 160 + 50 = 210
	// for player 1.
	if (msg->alignh == 3) {
		if (numplayers > 2) {
			width -= 10;
			if (cur == 0 || cur == 2) {
				left += 10;
			}
		} else if (vsplit) {
			width -= 10;
			if (cur == 0) {
				left += 10;
			}
		}
	}

	s32 x;
	switch (msg->alignh) {
	case 0:
		// Alignment 0, like vertical alignment 4, takes the margin as a screen position and
		// ignores the view.
		x = (s32)msg->xmargin;
		break;
	case 1: {
		// A cutscene uses 24 whatever the layout; otherwise the value stored at creation counts,
		// which may be 8 or 4.
		const s32 b = left + (s32)msg->xmargin + (cutscene ? 24 : (s32)msg->xmarginextra);
		if (vsplit && !cutscene) {
			// With no margin, player 0 starts at left + 8 + 18 = left + 26 and player 1 at left +
			// 4 + 7 = left + 11.
			x = b + (cur == 0 ? 18 : cur == 1 ? 7 : 3);
		} else if (numplayers <= 2) {
			x = b + 3;
		} else {
			// With more than two players the odd numbers have the right-hand views: left + 24 - 13
			// = left + 11, against left + 26 for the even ones.
			x = (cur & 1) ? b - 13 : b + 2;
		}
		break;
	}
	case 2:
		x = left + width - msg->width - (s32)msg->xmargin - 57;
		break;
	case 3:
		x = left + (width - msg->width) / 2 + (s32)msg->xmargin;
		break;
	default:
		x = (s32)msg->xmargin;
		break;
	}

	s32 y;
	switch (msg->alignv) {
	case 4:
		y = (s32)msg->ymargin;
		break;
	case 5:
		y = top + (s32)msg->ymargin + 13;
		break;
	case 6: {
		// The text's bottom edge rests on the view's, raised by the margin. For one player with a
		// view 220 high and a text 14 high, b is 206 and y is 200, or 192 when the effective
		// screen size is 0.
		const s32 b = top + height - msg->height - (s32)msg->ymargin;
		if (numplayers == 2 && !cutscene) {
			y = (cur == 0 && optionsGetScreenSplit() != 1) ? b - 6 : b - 11;
		} else if (numplayers <= 2) {
			y = optionsGetEffectiveScreenSize() ? b - 6 : b - 14;
		} else {
			// Players 0 and 1 have the upper row of views.
			y = (cur == 0 || cur == 1) ? b - 6 : b - 11;
		}
		break;
	}
	case 7:
		y = top + (height - msg->height) / 2 + (s32)msg->ymargin;
		break;
	case 8:
		y = top + height - msg->height / 2 + 18;
		break;
	default:
		y = (s32)msg->ymargin;
		break;
	}

	msg->x = s_clampU16(x);
	msg->y = s_clampU16(y);
}

// [SECTION] tick

static bool s_overlaps(const struct hudmessage *a, const struct hudmessage *b)
{
	// Touching edges count as overlap: a box from x 10 with width 20 overlaps one that starts at
	// 30, but not one at 31.
	return a->x <= b->x + b->width && b->x <= a->x + a->width && a->y <= b->y + b->height
		&& b->y <= a->y + a->height;
}

static u16 s_addTime(u16 timer, s32 add)
{
	// Negative time adds nothing, and the sum stops at 65535. If it wrapped to 0, a message shown
	// for long would start its count again.
	const s32 t = (s32)timer + (add > 0 ? add : 0);
	return (u16)(t > 0xffff ? 0xffff : t);
}

// Time in 60ths until the reveal, growing by 7 units per 60th, has passed the box diagonal plus
// 132. A 30 by 40 message has diagonal 50, so (50 + 132) / 7 gives 26. s_drawMessage uses the same
// numbers; change them together.
static s32 s_openTime(const struct hudmessage *msg)
{
	return (s32)((sqrtf((f32)(msg->width * msg->width + msg->height * msg->height)) + 132.0f) / 7.0f);
}

// The same for the closing fade: a 30 by 40 message takes (50 + 92) / 7, cut to 20.
static s32 s_closeTime(const struct hudmessage *msg)
{
	return (s32)((sqrtf((f32)(msg->width * msg->width + msg->height * msg->height)) + 92.0f) / 7.0f);
}

static void s_tickQueued(struct hudmessage *msg)
{
	// The delay counts ticks, not time. The fourth tick clears the flag and still returns, so the
	// message can open from the fifth at the earliest.
	if (msg->flags & HUDMSGFLAG_DELAY) {
		msg->timer++;
		if (msg->timer > 3) {
			msg->flags &= ~HUDMSGFLAG_DELAY;
		}
		return;
	}
	const s32 pn = msg->playernum;
	player *owner = (pn >= 0 && pn < 8) ? g_Vars.players[pn] : nullptr;
	// A dead owner's message is not dropped; it goes on waiting.
	if (!owner || owner->isdead) {
		return;
	}
	struct hudmessage *takeover = nullptr;
	for (s32 i = 0; i < g_NumHudMessages; i++) {
		struct hudmessage *other = &g_HudMessages[i];
		// Free and queued messages do not block. The comparison relies on the state values rising
		// in the order of the life cycle.
		if (other == msg || other->state < HUDMSGSTATE_ABOUTTOOPEN || !s_overlaps(msg, other)) {
			continue;
		}
		// A box of the same type that is already closing gives up its place, so the new one need
		// not wait for the fade. This is carried out only after the loop, because another
		// overlapping message may still block.
		if (other->state == HUDMSGSTATE_CLOSING && other->boxed && msg->boxed && other->type == msg->type) {
			takeover = other;
		} else {
			return;
		}
	}
	if (takeover) {
		// The new box goes straight to opening and skips the about-to-open tick.
		takeover->state = HUDMSGSTATE_FREE;
		msg->state = HUDMSGSTATE_OPENING;
	} else if (msg->type == HUDMSGTYPE_CUTSCENESUBTITLE) {
		msg->state = HUDMSGSTATE_SHOWING;
	} else if (msg->boxed) {
		msg->state = HUDMSGSTATE_ABOUTTOOPEN;
	} else {
		msg->state = msg->allowfadein ? HUDMSGSTATE_OPENING : HUDMSGSTATE_SHOWING;
	}
	msg->timer = 0;
}

static void s_endShowing(struct hudmessage *msg)
{
	// Without a box there is nothing to fade, so the message ends at once.
	msg->state = msg->boxed ? HUDMSGSTATE_CLOSING : HUDMSGSTATE_FREE;
	msg->timer = 0;
}

static void s_tickMessage(struct hudmessage *msg)
{
	const s32 lvupdate = g_Vars.lvupdate60;
	// A message on a sound channel takes its opacity from that channel, renewed every tick. At 0
	// it is not drawn, but its states run on.
	msg->opacity = msg->channelnum < 0 ? 255 : (u8)psGetSubtitleOpacity(msg->channelnum);
	// A cutscene subtitle does not outlive the cutscene, whatever time or sound it has left.
	if (msg->type == HUDMSGTYPE_CUTSCENESUBTITLE && g_Vars.tickmode != TICKMODE_CUTSCENE) {
		msg->state = HUDMSGSTATE_FREE;
		return;
	}
	switch (msg->state) {
	case HUDMSGSTATE_QUEUED:
		s_tickQueued(msg);
		break;
	case HUDMSGSTATE_ABOUTTOOPEN:
		msg->state = (msg->boxed && msg->allowfadein && msg->type != HUDMSGTYPE_CUTSCENESUBTITLE)
			? HUDMSGSTATE_OPENING : HUDMSGSTATE_SHOWING;
		msg->timer = 0;
		break;
	case HUDMSGSTATE_OPENING:
		if (msg->type == HUDMSGTYPE_CUTSCENESUBTITLE) {
			msg->state = HUDMSGSTATE_SHOWING;
			msg->timer = 0;
			break;
		}
		// The timer is 0 only until time first passes in this state, so the sound starts once per
		// opening. Subtitles and games with several players open silently.
		if (msg->timer == 0 && !lvIsPaused() && !mpIsPaused() && msg->type != HUDMSGTYPE_INGAMESUBTITLE
			&& s_numPlayers() <= 1) {
			sndStart(var80095200, SFX_HUDMSG, nullptr, -1, -1, -1.0f, -1, -1);
		}
		msg->timer = s_addTime(msg->timer, lvupdate);
		if (msg->timer >= s_openTime(msg)) {
			msg->state = HUDMSGSTATE_SHOWING;
			msg->timer = 0;
		}
		break;
	case HUDMSGSTATE_SHOWING:
		msg->timer = s_addTime(msg->timer, lvupdate);
		if (msg->channelnum < 0) {
			// A duration of -1 fails the first test, so the message stays until something removes
			// it.
			if (msg->showduration >= 0 && msg->timer >= msg->showduration) {
				s_endShowing(msg);
			}
		} else if (msg->flags & HUDMSGFLAG_HIDE) {
			// Messages on a channel ignore showduration; they end when hidden or when their
			// channel falls free.
			msg->flags &= ~HUDMSGFLAG_HIDE;
			s_endShowing(msg);
		} else if (psIsChannelFree(msg->channelnum)) {
			s_endShowing(msg);
		}
		break;
	case HUDMSGSTATE_CLOSING:
		msg->timer = s_addTime(msg->timer, lvupdate);
		if (msg->timer >= s_closeTime(msg)) {
			msg->state = HUDMSGSTATE_FREE;
		}
		break;
	default:
		break;
	}
}

// Two passes: the first places every message, the second moves the states on. s_tickQueued
// compares rectangles, so all positions must be up to date before the first state changes.
void hudmsgsTick(void)
{
	g_HudmsgsActive = 0;
	if (!g_HudMessages) {
		return;
	}
	const s32 prev = g_Vars.currentplayernum;
	for (s32 i = 0; i < g_NumHudMessages; i++) {
		struct hudmessage *msg = &g_HudMessages[i];
		if (msg->state == HUDMSGSTATE_FREE) {
			continue;
		}
		if (g_Vars.tickmode == TICKMODE_CUTSCENE) {
			for (s32 j = 0; j < g_NumHudMessages; j++) {
				// During a cutscene one copy of a text is enough: the lowest slot keeps it, and
				// copies in other slots are freed even when they belong to other players.
				if (j != i && g_HudMessages[j].state != HUDMSGSTATE_FREE && g_HudMessages[j].hash == msg->hash) {
					g_HudMessages[j].state = HUDMSGSTATE_FREE;
				}
			}
		}
		// The position depends on the current player's layout, so the owner is made current for
		// the call; the previous player is put back after the loop.
		if (msg->playernum >= 0 && msg->playernum < 8 && g_Vars.players[msg->playernum]) {
			setCurrentPlayerNum(msg->playernum);
		}
		hudmsgCalculatePosition(msg);
	}
	if (g_Vars.players[prev]) {
		setCurrentPlayerNum(prev);
	}

	// In id order: a message created this tick waits behind the older ones.
	for (s32 slot = hudmsgGetNext(-1); slot >= 0;) {
		struct hudmessage *msg = &g_HudMessages[slot];
		// The walk goes on from this id, not from the slot, so it holds even when the tick frees
		// this message or one whose place it takes.
		const s32 id = msg->id;
		s_tickMessage(msg);
		slot = hudmsgGetNext(id);
	}
}

// [SECTION] drawing

static u32 s_scaleAlpha(u32 colour, u8 opacity)
{
	if (opacity >= 255) {
		return colour;
	}
	// Only the low byte, the alpha, is scaled: 0xa0 at opacity 128 gives 160 * 128 / 255 = 80.
	const u32 a = ((colour & 0xff) * opacity) / 255;
	return (colour & 0xffffff00) | a;
}

Gfx *hudmsgRenderBox(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, f32 bgopacity, u32 bordercolour, f32 fillopacity)
{
	g_HudmsgsActive = 1;
	gdl = func0f0d479c(gdl);
	// The four edges do not overlap: the right one takes both its corners, and the left one runs
	// between the top and bottom lines. A translucent border would show a doubled corner as a
	// brighter dot.
	gdl = menugfxDrawFilledRect(gdl, x1, y1, x2, y1 + 1, bordercolour, bordercolour);
	gdl = menugfxDrawFilledRect(gdl, x1, y2, x2, y2 + 1, bordercolour, bordercolour);
	gdl = menugfxDrawFilledRect(gdl, x1, y1 + 1, x1 + 1, y2, bordercolour, bordercolour);
	gdl = menugfxDrawFilledRect(gdl, x2, y1, x2 + 1, y2 + 1, bordercolour, bordercolour);
	gdl = func0f0d49c8(gdl);
	if (fillopacity > 0.0f) {
		s32 fx1 = x1 + 1, fy1 = y1 + 1, fx2 = x2, fy2 = y2;
		// s_drawMessage passes 1.0, which fills the whole inside. A lower value sizes the fill
		// around the box's centre, and below 0.5 it has no height.
		if (bgopacity < 1.0f) {
			const f32 s = sinf(bgopacity * 1.5707964f);
			const s32 w = fx2 - fx1, h = fy2 - fy1;
			const s32 cx = fx1 + w / 2, cy = fy1 + h / 2;
			s32 nw = w, nh = h;
			if (bgopacity < 0.5f) {
				nw = (s32)(w * 2.0f * s);
				nh = 0;
			} else {
				nh = (s32)(h * (2.0f * s - 1.0f));
			}
			fx1 = cx - nw / 2;
			fx2 = fx1 + nw;
			fy1 = cy - nh / 2;
			fy2 = fy1 + nh;
		}
		// The fill is half opaque at most: 1.0 gives alpha 128 and 0.5 gives 64.
		const u32 alpha = (u32)(fillopacity * 128.0f);
		gdl = text0f153a34(gdl, fx1, fy1, fx2, fy2, alpha & 0xff);
	}
	return gdl;
}

s32 hudmsgIsZoomRangeVisible(void)
{
	player *p = g_Vars.currentplayer;
	if (!p || !g_Vars.currentplayerstats) {
		return 0;
	}
	if (!optionsGetShowZoomRange(g_Vars.currentplayerstats->mpindex)) {
		return 0;
	}
	// Hidden in a normal match of several players; cooperative and counter-operative games pass
	// this test.
	if (g_Vars.normmplayerisrunning && s_numPlayers() > 1 && g_Vars.coopplayernum < 0 && g_Vars.antiplayernum < 0) {
		return 0;
	}
	return currentPlayerGetSight() == 5 && p->cameramode != 1 && p->cameramode != 2;
}

/* +2, +8 or +10 by the layout, shared by both bottom read-outs. */
static s32 s_readoutLayoutShift(void)
{
	const s32 numplayers = s_numPlayers();
	const s32 cur = g_Vars.currentplayernum;
	if (numplayers == 2) {
		// The upper of two stacked views gets 10, as do players 0 and 1 in the larger layouts
		// below.
		return (cur == 0 && optionsGetScreenSplit() != 1) ? 10 : 2;
	}
	if (numplayers > 2) {
		return (cur == 0 || cur == 1) ? 10 : 2;
	}
	// One player with an effective screen size of 0 gets no shift at all.
	return optionsGetEffectiveScreenSize() ? 8 : 0;
}

// True where a view spans the full screen width: one player, or two views stacked. Only there are
// read-outs and messages given an alignment mode.
static bool s_anchored(void)
{
	return s_numPlayers() <= 1 || (s_numPlayers() == 2 && optionsGetScreenSplit() != 1);
}

static Gfx *s_align(Gfx *gdl, u32 cmd, u32 value)
{
	// Writes one display list command and returns the place for the next, so the caller must keep
	// the result.
	gdl->words.w0 = cmd;
	gdl->words.w1 = value;
	return gdl + 1;
}

Gfx *hudmsgRenderMissionTimer(Gfx *gdl, u32 alpha)
{
	player *p = g_Vars.currentplayer;
	char text[24] = ""; // the time is appended to what the buffer holds
	formatTime(text, sizeof(text), (s32)playerGetMissionTime(), 4);
	// Full alpha 255 becomes 160 (0xa0), and 128 becomes 80.
	const u32 textcolour = 0x00ff0000 | ((alpha * 160 / 255) & 0xff);
	const s32 numplayers = s_numPlayers();
	const bool vsplit = s_verticalSplitPair();
	const s32 cur = g_Vars.currentplayernum;
	const s32 top = p ? p->viewtop : viGetViewTop();
	const s32 height = p ? p->viewheight : viGetViewHeight();
	const s32 left = p ? p->viewleft : viGetViewLeft();

	// Distance from the view's bottom. One player with a view 220 high gets 220 - 10 - 8 = 202,
	// then 8 more from the layout shift at a nonzero screen size, so 210.
	s32 y = top + height - g_HudPaddingY - ((vsplit && countdownTimerIsVisible()) ? 16 : 8);
	// In narrow views the zoom read-out would share this line, so the timer moves up by 8.
	if (hudmsgIsZoomRangeVisible() && (vsplit || numplayers > 2)) {
		y -= 8;
	}
	y += s_readoutLayoutShift();
	s32 x = left + g_HudPaddingX + 3;
	if ((vsplit && cur == 1) || (numplayers > 2 && (cur & 1))) {
		x = left + 13;
	}
	const bool anchored = s_anchored();
	if (anchored) {
		gdl = s_align(gdl, 0x3affff8f, (u32)g_HudAlignModeL);
	}
	gdl = textRender(gdl, &x, &y, text, g_CharsNumeric, g_FontNumeric, textcolour, 0x000000a0, viGetWidth(),
		viGetHeight(), 0, 0);
	// Ends the alignment mode, which would otherwise apply to whatever is drawn next.
	if (anchored) {
		gdl = s_align(gdl, 0x3affff8f, 0);
	}
	return gdl;
}

static Gfx *s_zoomText(Gfx *gdl, s32 x, s32 y, const char *text, u32 colour)
{
	// The corners go out by address in copies, so x and y still hold the text's start for
	// textRender.
	s32 x1 = x, y1 = y, x2, y2, w = 0, h = 0;
	textMeasure(&h, &w, text, g_CharsNumeric, g_FontNumeric, 0);
	x2 = x + w;
	y2 = y + h;
	gdl = text0f1538e4(gdl, &x1, &y1, &x2, &y2);
	return textRender(gdl, &x, &y, text, g_CharsNumeric, g_FontNumeric, colour, 0x000000a0, viGetWidth(),
		viGetHeight(), 0, 0);
}

Gfx *hudmsgRenderZoomRange(Gfx *gdl, u32 alpha)
{
	player *p = g_Vars.currentplayer;
	if (!p) {
		return gdl;
	}
	const f32 zoomfov = currentPlayerGetGunZoomFov();
	f32 cur, max;
	// Zoom angles of 0 and 60 count as no zoom. Only the sniper rifle then shows a read-out, 1.00X
	// for both numbers.
	if (zoomfov == 0.0f || zoomfov == 60.0f) {
		if (bgunGetWeaponNum(0) != WEAPON_SNIPERRIFLE) {
			return gdl;
		}
		cur = max = 1.0f;
	} else {
		const s32 mpindex = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
		// With a normal angle of 60 and a zoom angle of 15 the maximum is 4. The current value is
		// 4 - 60 / 15 + 1 = 1 when not zoomed in, 3 at angle 30 and 4 at 15. The mask keeps the
		// index within 0 to 3.
		max = g_PlayerExtCfg[mpindex & 3].fovy / zoomfov;
		cur = max - p->zoominfovy / zoomfov + 1.0f;
	}
	char curtext[32], maxtext[32];
	snprintf(curtext, sizeof(curtext), "%s%s%4.2fX", "", "", (double)cur);
	snprintf(maxtext, sizeof(maxtext), "%s%s%4.2fX", "", "", (double)max);
	const u32 colour = 0x00ff0000 | ((alpha * 160 / 255) & 0xff);

	// The line lies 18 above the view's bottom before the layout shift, and 8 higher while the
	// countdown timer is visible.
	s32 y = p->viewtop + p->viewheight + (countdownTimerIsVisible() ? 0 : 8) - 26 + s_readoutLayoutShift();
	const s32 centre = p->viewleft + p->viewwidth / 2;
	const bool anchored = s_anchored();
	if (anchored) {
		gdl = s_align(gdl, 0x3affffff, 0x30);
	}
	s32 w = 0, h = 0;
	// The current value is measured so that it ends 5 left of the centre; the maximum starts 5
	// right of it, with the slash centred between them.
	textMeasure(&h, &w, curtext, g_CharsNumeric, g_FontNumeric, 0);
	gdl = s_zoomText(gdl, centre - 5 - w, y, curtext, colour);
	textMeasure(&h, &w, "/", g_CharsNumeric, g_FontNumeric, 0);
	gdl = s_zoomText(gdl, centre - w / 2, y, "/", colour);
	gdl = s_zoomText(gdl, centre + 5, y, maxtext, colour);
	if (anchored) {
		gdl = s_align(gdl, 0x3affffcf, 0);
	}
	return gdl;
}

static Gfx *s_drawMessage(Gfx *gdl, struct hudmessage *msg)
{
	u32 textcolour = msg->textcolour;
	u32 glowcolour = msg->glowcolour;
	if (msg->flash) {
		// Alpha follows a sine with one pulse every 60 timer steps: 0 at timer 0, 192 at 30 and 0
		// again at 60.
		const u32 a = (u32)fabsf(sinf((f32)msg->timer * 3.1415927f / 60.0f) * 192.0f);
		textcolour = (textcolour & 0xffffff00) | (a & 0xff);
	} else {
		textcolour |= 0xa0;
	}
	textcolour = s_scaleAlpha(textcolour, msg->opacity);
	glowcolour = s_scaleAlpha(glowcolour, msg->opacity);
	// Built from the stored colour, not the one just computed, so the border does not flash with
	// the text.
	const u32 border = s_scaleAlpha(msg->textcolour | 0x40, msg->opacity);

	if (s_anchored()) {
		const u32 mode = msg->alignh <= 1 ? (u32)g_HudAlignModeL : msg->alignh == 2 ? (u32)g_HudAlignModeR : 0x30;
		gdl = s_align(gdl, 0x3affff8f, mode);
	}

	const f32 d = sqrtf((f32)(msg->width * msg->width + msg->height * msg->height));
	s32 x = msg->x, y = msg->y;
	// The box leaves 3 units to the left of and above the text, and 2 to the right and below.
	const s32 x1 = msg->x - 3, y1 = msg->y - 3;
	const s32 x2 = msg->x + msg->width + 2, y2 = msg->y + msg->height + 2;
	f32 fill = 1.0f;
	bool drawtext = true;
	bool effects = false;

	if (msg->state == HUDMSGSTATE_OPENING) {
		// The reveal spreads from the top left corner at the same 7 units per 60th that s_openTime
		// counts with.
		textSetDiagonalBlend(msg->x, msg->y, (f32)msg->timer * 7.0f, 0);
		effects = true;
		f32 limit = (d + 132.0f) / 7.0f;
		// The fill is complete after 30 steps at most. With diagonal 200 the text takes (200 +
		// 132) / 7, about 47 steps, so the box is full before the text is.
		if (limit > 30.0f) {
			limit = 30.0f;
		}
		fill = (f32)msg->timer / limit;
		fill = fill < 0.0f ? 0.0f : fill > 1.0f ? 1.0f : fill;
		drawtext = fill > 0.0f;
	} else if (msg->state == HUDMSGSTATE_CLOSING) {
		// Closing works from the opposite corner with a shrinking radius. For diagonal 50 it
		// starts at 142 and loses 7 per 60th, reaching 0 about when s_closeTime ends the state.
		textSetDiagonalBlend(msg->x + msg->width, msg->y + msg->height,
			((d + 92.0f) / 7.0f - (f32)msg->timer) * 7.0f, 2);
		effects = true;
		f32 limit = (d + 92.0f) / 7.0f;
		if (limit > 30.0f) {
			limit = 30.0f;
		}
		f32 f = (f32)msg->timer / limit;
		f = f > 1.0f ? 1.0f : f;
		fill = 1.0f - f;
		drawtext = f < 1.0f;
	}

	if (msg->boxed) {
		gdl = hudmsgRenderBox(gdl, x1, y1, x2, y2, 1.0f, border, fill);
		if (drawtext) {
			gdl = textRenderProjected(gdl, &x, &y, msg->text, msg->font1, msg->font2, textcolour, viGetWidth(),
				viGetHeight(), 0, 0);
		}
	} else {
		gdl = text0f153a34(gdl, msg->x, msg->y, msg->x + msg->width, msg->y + msg->height, 0);
		gdl = textRender(gdl, &x, &y, msg->text, msg->font1, msg->font2, textcolour, glowcolour, viGetWidth(),
			viGetHeight(), 0, 0);
	}
	// The blend is a state shared by all text drawing, so leaving it set would fade the next text
	// drawn too.
	if (effects) {
		textResetBlends();
	}
	return s_align(gdl, 0x3affff8f, 0);
}

Gfx *hudmsgsRender(Gfx *gdl)
{
	if (!g_HudMessages) {
		return gdl;
	}
	player *p = g_Vars.currentplayer;
	const s32 cur = g_Vars.currentplayernum;
	// During a cutscene in these two modes, player 0's pass draws the messages of all players.
	const bool allplayers = cur == 0 && (g_Vars.coopplayernum >= 0 || g_Vars.antiplayernum >= 0)
		&& playerAnyInCutscene() && !s_endscreenUp();
	bool suppressed = false;

	gdl = text0f153628(gdl);
	for (s32 slot = hudmsgGetNext(-1); slot >= 0;) {
		struct hudmessage *msg = &g_HudMessages[slot];
		const s32 id = msg->id;
		// The next slot is found before the checks, so that each continue below still moves on.
		slot = hudmsgGetNext(id);
		if (msg->state < HUDMSGSTATE_OPENING || msg->opacity == 0 || msg->type == HUDMSGTYPE_INGAMESUBTITLE
			|| msg->type == HUDMSGTYPE_CUTSCENESUBTITLE) {
			continue;
		}
		if (msg->playernum != cur && !allplayers) {
			continue;
		}
		gdl = s_drawMessage(gdl, msg);
		// A message at the bottom of the view takes the space of the read-outs, so mission timer,
		// zoom range and countdown are left out for this frame.
		if (msg->alignv == 6) {
			suppressed = true;
		}
	}

	if (!suppressed && p) {
		const s32 mpindex = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
		if (optionsGetShowMissionTime(mpindex) && !g_Vars.normmplayerisrunning && g_Vars.stagenum != 0x26
			&& p->cameramode != 1 && p->cameramode != 2) {
			gdl = hudmsgRenderMissionTimer(gdl, 255);
		}
		if (hudmsgIsZoomRangeVisible()) {
			gdl = hudmsgRenderZoomRange(gdl, 255);
		}
		gdl = countdownTimerRender(gdl);
	}
	return text0f153780(gdl);
}

// [SECTION] subtitles

#define SUBTITLE_BUFSIZE 250

/* Appends src to dst (a SUBTITLE_BUFSIZE buffer), stopping at its end. */
static void s_join(char *dst, const char *src)
{
	// dst must already hold a terminated string shorter than the buffer; what does not fit is cut
	// off.
	const size_t n = strlen(dst);
	snprintf(dst + n, SUBTITLE_BUFSIZE - n, "%s", src);
}

// Counts the lines a text fills at the current player's width. A last line without a newline
// counts too, so "a\nb" and "a\nb\n" both give 2. The small face is used whatever face the row
// names.
static s32 s_wrappedLines(const char *text, s32 type)
{
	const struct hudmsgtype *row = &g_HudmsgTypes[type];
	s32 xmarginextra = 0;
	const s32 wrapwidth = hudmsg0f0ddb1c(&xmarginextra, row->unk16);
	char wrapped[HUDMSG_TEXT_SIZE];
	textWrap(wrapwidth, text, wrapped, sizeof(wrapped), g_CharsHandelGothicSm, g_FontHandelGothicSm);
	s32 lines = 0;
	for (const char *c = wrapped; *c; c++) {
		if (*c == '\n') {
			lines++;
		}
	}
	const size_t len = strlen(wrapped);
	if (len > 0 && wrapped[len - 1] != '\n') {
		lines++;
	}
	return lines;
}

static void s_emitChunks(const char *collection, s32 type, f32 perchar)
{
	// One byte larger than the collection buffer, so that a full one still has room for the
	// newline.
	char text[SUBTITLE_BUFSIZE + 1];
	snprintf(text, sizeof(text), "%s\n", collection);
	// Each message gets its share of the sound's length: at 2 60ths per byte, 30 bytes and the
	// newline show for 62. Messages made one after another claim the same place, so s_tickQueued
	// shows them in turn.
	hudmsgCreateWithDuration(text, type, &g_HudmsgTypes[type], (s32)((f32)strlen(text) * perchar));
}

static bool s_isPunctuation(const char *src, size_t i)
{
	const char c = src[i];
	if (c == ';' || c == '!' || c == '?' || c == ',') {
		return true;
	}
	if (c != '.') {
		return false;
	}
	// Only the last dot of a row of dots counts as an end.
	if (src[i + 1] == '.') {
		return false;
	}
	// The dot of "Dr." or "Mr." does not end a sentence.
	if (i >= 2 && (src[i - 1] == 'r' || src[i - 1] == 'R')
		&& (src[i - 2] == 'D' || src[i - 2] == 'd' || src[i - 2] == 'M' || src[i - 2] == 'm')) {
		return false;
	}
	return true;
}

void hudmsgCreateAsSubtitle(const char *srctext, s32 type, u8 colourindex, s32 audiochannelnum)
{
	if (!srctext || !s_typeValid(type, "hudmsgCreateAsSubtitle")) {
		return;
	}
	const bool cutscene = g_Vars.tickmode == TICKMODE_CUTSCENE;
	// Within a cutscene an in-game subtitle changes type, and with it the option that can turn it
	// off.
	if (type == HUDMSGTYPE_INGAMESUBTITLE) {
		if (cutscene) {
			if (!optionsGetCutsceneSubtitles()) {
				return;
			}
			type = HUDMSGTYPE_CUTSCENESUBTITLE;
		} else if (!optionsGetInGameSubtitles()) {
			return;
		}
	}
	// Comes after the change of type, so the colour goes into the row that will be used.
	s_setRowColour(type, colourindex, "hudmsgCreateAsSubtitle");

	const size_t srclen = strlen(srctext);
	// Also keeps the division by the length below away from zero.
	if (srclen == 0) {
		sysLogPrintf(LOG_WARNING, "HUD: empty subtitle on channel %d creates no message", audiochannelnum);
		return;
	}
	const s32 duration60 = cutscene ? psGetDuration60(audiochannelnum) : -1;
	// Outside a cutscene, or when the sound's length is unknown, the text stays whole and follows
	// its channel. Otherwise it is split, and each part is timed by its length.
	if (!cutscene || duration60 < 0) {
		const struct hudmsgtype *row = &g_HudmsgTypes[type];
		hudmsgCreateFromArgs(srctext, type, row->unk00, row->unk01, row->unk02, row->unk04, row->unk08,
			row->colour, row->unk10, row->alignh, row->unk16, row->alignv, row->unk18, audiochannelnum, 0);
		return;
	}

	// A sound of 300 60ths with a text of 100 bytes gives 3 per byte.
	const f32 perchar = (f32)duration60 / (f32)srclen;
	// collection gathers what the next message will show; chunk gathers the piece being read, up
	// to a break after punctuation.
	char collection[SUBTITLE_BUFSIZE] = "";
	char chunk[SUBTITLE_BUFSIZE] = "";
	size_t chunklen = 0;
	bool noted = false, spaced = false;

	for (size_t i = 0; i < srclen; i++) {
		char c = srctext[i];
		if (c == '\n') {
			// A line break acts as one space, and is dropped where a space already stands on
			// either side.
			if (srctext[i + 1] == ' ' || (chunklen > 0 && chunk[chunklen - 1] == ' ')) {
				continue;
			}
			c = ' ';
		}
		if (c == ' ' && (chunklen == 0 || chunk[chunklen - 1] == ' ')) {
			continue;
		}
		// Keeps one byte for the closing space added below and one for the terminator; the excess
		// of an overlong piece is dropped.
		if (chunklen < SUBTITLE_BUFSIZE - 2) {
			chunk[chunklen++] = c;
			chunk[chunklen] = '\0';
		}
		if (s_isPunctuation(srctext, i)) {
			noted = true;
		} else if (noted && c == ' ') {
			spaced = true;
		}
		bool end = i + 1 == srclen;
		// Breaks only when at least 10 bytes follow, so a short tail stays with the piece before
		// it and does not flash up alone.
		if (spaced && srclen - (i + 1) >= 10) {
			end = true;
		}
		if (!end) {
			continue;
		}
		if (chunklen == 0 || chunk[chunklen - 1] != ' ') {
			chunk[chunklen++] = ' ';
			chunk[chunklen] = '\0';
		}
		char joined[SUBTITLE_BUFSIZE] = "";
		s_join(joined, collection);
		s_join(joined, chunk);
		// Pieces are joined while they fit on two lines. The one that would start a third sends
		// off the collected text and begins the next message. A first piece is taken whole,
		// however long.
		if (collection[0] && s_wrappedLines(joined, type) > 2) {
			s_emitChunks(collection, type, perchar);
			snprintf(collection, sizeof(collection), "%s", chunk);
		} else {
			snprintf(collection, sizeof(collection), "%s", joined);
		}
		chunk[0] = '\0';
		chunklen = 0;
		noted = spaced = false;
	}
	// Sends what was collected since the last message.
	if (collection[0]) {
		s_emitChunks(collection, type, perchar);
	}
}

}
