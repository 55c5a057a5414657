/*
 * The end credits sequence, the credits stage's (0x5c) reset and frame.
 *
 * The sequence runs on two counters in 240ths of a second and on the slide
 * state in pool 4 (g_CreditsData, allocated again at every reset):
 *
 *   slides (credit 0, the 16 core credits in a random order one a slide,
 *   then the rest in table order, up to four rows a slide while a row says
 *   `more`) -> the end entry turns slides off -> a one-second fade to black
 *   and 19 seconds of black -> the closing shot, a model scrolling across
 *   the screen every 60 seconds, until one of eight buttons leaves for the
 *   training stage. The alternative title starts one second before the
 *   closing shot.
 *
 * A slide of n rows has 2n text lines, each starting 0.142 s after the one
 * before: a second of fade-in, the slide's duration plus one second of
 * display, a second of fade-out. A row's retain bits keep its text from the
 * slide's start (it is already there when the slide begins) or past its end
 * (it does not fade), so a heading can stay over several slides.
 *
 * Each line draws twice: a glow of five offset copies (only once the line
 * has faded in) and the text itself, stretched while it comes and goes and
 * flickering now and then once settled. Texts come from language bank 39;
 * they are drawn, never used as formats, and a missing text draws nothing.
 *
 * Every random value is drawn in a fixed number and order (the permutation,
 * the line animation bytes, the layers and particles, the flicker), so a
 * seed reproduces the whole sequence. The background and particles are in
 * credits_bg.cpp.
 *
 * Index:
 *   [SECTION] tables
 *   [SECTION] reset
 *   [SECTION] tick
 *   [SECTION] slide drawing
 *   [SECTION] frame
 */
#include "game/credits.h"

#include <math.h>
#include <string.h>

#include "actionmap.h"
#include "game/camera.h"
#include "game/gfx.h"
#include "game/lang.h"
#include "game/lv.h"
#include "game/menu.h"
#include "game/menumodel.h"
#include "game/stagetable.h"
#include "game/text.h"
#include "game/title.h"
#include "lib/memp.h"
#include "lib/mtx.h"
#include "lib/music.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "qvmain.h"
#include "system.h"
#include "../weapons/textgbi.h"

// creditsReset takes CREDITS_DATA_LEN bytes from the stage pool but clears sizeof(*g_CreditsData),
// so a struct larger than the constant would write past its allocation.
static_assert(sizeof(struct creditsdata) <= CREDITS_DATA_LEN, "the credits state fits its pool allocation");

namespace {

constexpr f32 kTurn = 6.282185f;
constexpr s32 kStageTraining = 0x26;
constexpr s32 kMusicCredits = 88;
constexpr f32 kLineDelay = 0.142f;
// Rows cut off at the top and the bottom by the scissor in creditsDraw. A buffer 240 high keeps
// rows 30 to 210.
constexpr s32 kLetterbox = 30;

// Scales a 32-bit draw to 0 to 1. Both ends can occur: draws close to 2^32 round up when converted
// to f32 and give exactly 1.
f32 randomFrac(void)
{
	return (f32)rngRandom() * (1.0f / 4294967296.0f);
}

} // namespace

extern "C" {

// [SECTION] tables

struct creditsdata *g_CreditsData;
s32 g_CreditsCurFrame;
// Still 0 on the first tick, which is what makes creditsTick start the music. The backdrop's pan,
// colour and depth cycles are computed from this counter too.
s32 g_CreditsCurFrame2;
s32 g_CreditsPrevFrame;
// Position in a 20-second cycle, from 0 up to just below 1, shared by the glow's swirl and the
// particles' motion patterns.
f32 g_CreditsParticleRotationFrac;
s32 g_CreditsScrollStarted;
// Survives until a reset consumes it, so it can be set before the credits stage loads.
s32 g_CreditsAltTitleRequested;
s32 g_CreditsUsingAltTitle;
// Age of the current pass of the closing shot in 240ths; creditsDraw returns it to 0 once it
// exceeds 14400, which is 60 seconds.
s32 g_CreditsScrollTimer240;

// Packs three values into one byte: `more` in bit 0, retain in bits 1 and 2, the duration index
// from bit 3 up. Retain 1 keeps the text past the slide's end, 2 has it there from the start, 3
// does both. Entry 20 (more 1, retain 3) packs to 1 + 6 = 7.
#define CREDIT(style, text1, text2, more, retain, durationindex)                                        \
	{(u8)((more) | (retain) << 1 | (durationindex) << 3), (style), (text1), (text2)}

// Position matters here. Entries 1 to 16 are shuffled through coreteammap and must have `more` 0,
// since creditGetByRow gives them a single row. From 17 on, a heading held over several slides is
// repeated at the head of each with matching retain values: entries 17, 20 and 23 share one text
// and use 1, 3 and 2.
const struct credit g_Credits[CREDITS_NUM_CREDITS] = {
	CREDIT(1, 19970, 19968, 0, 0, 0), /* 0 */
	CREDIT(1, 19971, 19972, 0, 0, 0), /* 1 */
	CREDIT(1, 19973, 19974, 0, 0, 0), /* 2 */
	CREDIT(1, 19975, 19976, 0, 0, 0), /* 3 */
	CREDIT(1, 19977, 19978, 0, 0, 0), /* 4 */
	CREDIT(1, 19979, 19980, 0, 0, 0), /* 5 */
	CREDIT(1, 19981, 19982, 0, 0, 0), /* 6 */
	CREDIT(1, 19983, 19984, 0, 0, 0), /* 7 */
	CREDIT(1, 19985, 19986, 0, 0, 0), /* 8 */
	CREDIT(1, 19987, 19988, 0, 0, 0), /* 9 */
	CREDIT(1, 19989, 19990, 0, 0, 0), /* 10 */
	CREDIT(1, 19991, 19992, 0, 0, 0), /* 11 */
	CREDIT(1, 19993, 19994, 0, 0, 0), /* 12 */
	CREDIT(1, 19995, 19996, 0, 0, 0), /* 13 */
	CREDIT(1, 19997, 19998, 0, 0, 0), /* 14 */
	CREDIT(1, 19999, 20000, 0, 0, 0), /* 15 */
	CREDIT(1, 20001, 20002, 0, 0, 0), /* 16 */
	CREDIT(2, 20003, 19968, 1, 1, 0), /* 17 */
	CREDIT(3, 20004, 20005, 1, 0, 0), /* 18 */
	CREDIT(3, 20006, 19969, 0, 0, 0), /* 19 */
	CREDIT(2, 20003, 19968, 1, 3, 0), /* 20 */
	CREDIT(3, 20007, 20008, 1, 0, 0), /* 21 */
	CREDIT(3, 20009, 19969, 0, 0, 0), /* 22 */
	CREDIT(2, 20003, 19968, 1, 2, 0), /* 23 */
	CREDIT(3, 20010, 20011, 1, 0, 0), /* 24 */
	CREDIT(3, 20012, 19969, 0, 0, 0), /* 25 */
	CREDIT(2, 20013, 19968, 1, 0, 0), /* 26 */
	CREDIT(3, 20014, 20015, 1, 0, 0), /* 27 */
	CREDIT(3, 20016, 20017, 0, 0, 0), /* 28 */
	CREDIT(2, 20018, 19968, 1, 1, 0), /* 29 */
	CREDIT(3, 20019, 20020, 1, 0, 0), /* 30 */
	CREDIT(3, 20021, 19969, 0, 0, 0), /* 31 */
	CREDIT(2, 20018, 19968, 1, 2, 0), /* 32 */
	CREDIT(3, 20022, 20023, 1, 0, 0), /* 33 */
	CREDIT(3, 20024, 20025, 0, 0, 0), /* 34 */
	CREDIT(2, 20026, 19968, 1, 1, 0), /* 35 */
	CREDIT(3, 20027, 20028, 1, 0, 0), /* 36 */
	CREDIT(3, 20029, 20030, 0, 0, 0), /* 37 */
	CREDIT(2, 20026, 19968, 1, 3, 0), /* 38 */
	CREDIT(3, 20031, 20032, 1, 0, 0), /* 39 */
	CREDIT(3, 20033, 20034, 0, 0, 0), /* 40 */
	CREDIT(2, 20026, 19968, 1, 2, 0), /* 41 */
	CREDIT(3, 20036, 20035, 1, 0, 0), /* 42 */
	CREDIT(3, 20037, 19969, 0, 0, 0), /* 43 */
	CREDIT(7, 20061, 19968, 1, 1, 0), /* 44 */
	CREDIT(9, 20062, 20063, 1, 0, 0), /* 45 */
	CREDIT(9, 20064, 20065, 1, 0, 0), /* 46 */
	CREDIT(9, 20066, 20077, 0, 0, 0), /* 47 */
	CREDIT(7, 20061, 19968, 1, 3, 0), /* 48 */
	CREDIT(9, 20067, 20068, 1, 0, 0), /* 49 */
	CREDIT(9, 20069, 20070, 1, 0, 0), /* 50 */
	CREDIT(9, 20071, 19969, 0, 0, 0), /* 51 */
	CREDIT(7, 20061, 19968, 1, 2, 0), /* 52 */
	CREDIT(9, 20072, 20073, 1, 0, 0), /* 53 */
	CREDIT(9, 20074, 20075, 1, 0, 0), /* 54 */
	CREDIT(9, 20076, 19969, 0, 0, 0), /* 55 */
	CREDIT(7, 20038, 19968, 1, 0, 0), /* 56 */
	CREDIT(9, 20039, 20040, 1, 0, 0), /* 57 */
	CREDIT(9, 20041, 20042, 0, 0, 0), /* 58 */
	CREDIT(7, 20043, 19968, 1, 0, 0), /* 59 */
	CREDIT(9, 20044, 20045, 1, 0, 0), /* 60 */
	CREDIT(9, 20046, 19968, 0, 0, 0), /* 61 */
	CREDIT(7, 20051, 19968, 1, 0, 0), /* 62 */
	CREDIT(9, 20052, 20053, 1, 0, 0), /* 63 */
	CREDIT(9, 20054, 19968, 0, 0, 0), /* 64 */
	CREDIT(7, 20055, 19968, 1, 0, 0), /* 65 */
	CREDIT(9, 20056, 20057, 1, 0, 0), /* 66 */
	CREDIT(9, 20058, 20059, 1, 0, 0), /* 67 */
	CREDIT(9, 20060, 19968, 0, 0, 0), /* 68 */
	CREDIT(7, 20086, 19968, 1, 0, 0), /* 69 */
	CREDIT(9, 20087, 19968, 0, 0, 0), /* 70 */
	CREDIT(2, 20081, 19968, 1, 0, 0), /* 71 */
	CREDIT(3, 20082, 20083, 1, 0, 0), /* 72 */
	CREDIT(3, 20084, 20085, 0, 0, 0), /* 73 */
	CREDIT(2, 20078, 19968, 1, 0, 0), /* 74 */
	CREDIT(3, 20079, 20080, 0, 0, 0), /* 75 */
	CREDIT(7, 20088, 19968, 1, 1, 0), /* 76 */
	CREDIT(9, 20089, 20090, 1, 0, 0), /* 77 */
	CREDIT(9, 20091, 20092, 0, 0, 0), /* 78 */
	CREDIT(7, 20088, 19968, 1, 2, 0), /* 79 */
	CREDIT(9, 20093, 20094, 1, 0, 0), /* 80 */
	CREDIT(9, 20095, 19969, 0, 0, 0), /* 81 */
	CREDIT(1, 20096, 20097, 0, 0, 0), /* 82 */
	CREDIT(7, 20098, 19968, 1, 0, 0), /* 83 */
	CREDIT(9, 20099, 20100, 1, 0, 0), /* 84 */
	CREDIT(9, 20101, 19968, 0, 0, 0), /* 85 */
	CREDIT(7, 20102, 19968, 1, 0, 0), /* 86 */
	CREDIT(9, 20103, 19968, 0, 0, 0), /* 87 */
	CREDIT(2, 20104, 19968, 1, 1, 0), /* 88 */
	CREDIT(3, 20105, 20106, 1, 0, 0), /* 89 */
	CREDIT(3, 20107, 20108, 0, 0, 0), /* 90 */
	CREDIT(2, 20104, 19968, 1, 2, 0), /* 91 */
	CREDIT(3, 20109, 20110, 1, 0, 0), /* 92 */
	CREDIT(3, 20111, 20112, 0, 0, 0), /* 93 */
	CREDIT(10, 20116, 20117, 1, 0, 1), /* 94 */
	CREDIT(5, 19969, 20113, 1, 0, 0), /* 95 */
	CREDIT(5, 20114, 20115, 0, 0, 0), /* 96 */
	CREDIT(5, 20118, 19968, 0, 0, 0), /* 97 */
	CREDIT(20, 19968, 19968, 0, 0, 0), /* 98 */
};

#undef CREDIT

} // extern "C"

namespace {

enum fontsize { SM, MD, LG };
// X50 puts the left edge at 50, XCENTRE centres on 160, X270 puts the right edge at 270, and
// XRIGHTOFLINE1 lines the right edge up with that of the row's first text.
enum xrule { X50, XCENTRE, XRIGHTOFLINE1, X270 };
// Whether a text is squashed as it leaves. DISTORT_ODD applies this to the second text of a row
// only, since those have the odd line numbers.
enum distortion { DISTORT_NO, DISTORT_YES, DISTORT_ODD };

struct creditstyle {
	u8 font1, font2;
	u8 x1, x2;
	s8 hanchor; /* -1: from the line's animation byte */
	u8 distort;
};

// Indexed by a credit's style number. The last row also serves styles outside the table.
const creditstyle s_Styles[13] = {
	{SM, SM, X50, X50, -1, DISTORT_YES},
	{LG, MD, XCENTRE, XRIGHTOFLINE1, -1, DISTORT_ODD},
	{LG, LG, XCENTRE, XCENTRE, 1, DISTORT_NO},
	{LG, LG, XCENTRE, XCENTRE, -1, DISTORT_YES},
	{MD, MD, XCENTRE, XCENTRE, -1, DISTORT_YES},
	{SM, SM, XCENTRE, XCENTRE, -1, DISTORT_YES},
	{MD, SM, XCENTRE, XCENTRE, -1, DISTORT_YES},
	{LG, LG, X50, X50, 0, DISTORT_NO},
	{LG, LG, X270, X270, 2, DISTORT_YES},
	{MD, MD, X270, X270, 2, DISTORT_YES},
	{LG, MD, XCENTRE, XCENTRE, -1, DISTORT_YES},
	{MD, MD, X50, X270, 2, DISTORT_YES},
	{SM, SM, X50, X50, -1, DISTORT_YES},
};

// Any style outside 0 to 12 falls back to row 12, so an unexpected number in the credits table
// cannot index past the array.
const creditstyle &styleOf(s32 style)
{
	return s_Styles[style < 0 || style > 12 ? 12 : style];
}

void fontOf(s32 size, struct fontchar **chars, struct font **font)
{
	switch (size) {
	case LG:
		*chars = g_CharsHandelGothicLg;
		*font = g_FontHandelGothicLg;
		break;
	case MD:
		*chars = g_CharsHandelGothicMd;
		*font = g_FontHandelGothicMd;
		break;
	default:
		*chars = g_CharsHandelGothicSm;
		*font = g_FontHandelGothicSm;
		break;
	}
}

f32 durationOf(const credit *c)
{
	static const f32 durations[4] = {4.0f, 8.0f, 12.0f, 16.0f};
	return durations[CREDIT_DURATIONINDEX(c)];
}

/* The slide's rows: one, and the next while the last has `more`, up to four. */
void gatherSlide(creditsdata *d)
{
	// Reads the rows through creditGetByRow, so creditnum must already point at the new slide.
	// With creditnum 17, entries 17 and 18 have `more` and 19 does not, which gives 3 rows.
	d->numthisslide = 1;
	while (d->numthisslide < 4) {
		const credit *last = creditGetByRow(d->numthisslide - 1);
		if (!last || !CREDIT_MORE(last)) {
			break;
		}
		d->numthisslide++;
	}
}

bool anyLeaveButton(void)
{
	static const s32 actions[8] = {ACTION_FIRE_PRIMARY, ACTION_FIRE_SECONDARY, ACTION_USE, ACTION_CANCEL_USE,
		ACTION_PAUSE, ACTION_RELOAD, ACTION_WEAPON_NEXT, ACTION_WEAPON_PREV};
	for (s32 action : actions) {
		if (actionPressed(0, action)) {
			return true;
		}
	}
	return false;
}

// Packs the corners as 12-bit fields in quarter pixels, the upper left in the first word and the
// lower right in the second. A y of 30 is stored as 120. Coordinates have to stay below 1024, or
// the mask drops their high bits.
Gfx *scissor(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2)
{
	auto coord = [](s32 v) { return (u32)(v * 4) & 0xfff; };
	return textgbi::emit(gdl, 0xED000000u | coord(x1) << 12 | coord(y1), coord(x2) << 12 | coord(y2));
}

} // namespace

extern "C" {

// [SECTION] reset

void creditsResetSlides(void)
{
	creditsdata *d = g_CreditsData;
	// A permutation of 1 to 16, each drawn from the numbers still left.
	u32 pool[16];
	for (s32 i = 0; i < 16; i++) {
		pool[i] = (u32)(i + 1);
	}
	u32 left = 16;
	d->coreteammap[0] = 0;
	for (s32 i = 1; i <= 16; i++) {
		const u32 pick = rngRandom() % left;
		d->coreteammap[i] = pool[pick];
		// The last unused number moves into the gap, so the first `left` entries are exactly those
		// not yet taken. If the first pick is 4, slot 1 gets 5, pool[4] becomes 16 and 15 numbers
		// remain.
		pool[pick] = pool[left - 1];
		left--;
	}
	d->creditnum = 0;
	d->numthisslide = 1;
	d->slideage = 0.0f;
	// Gives the opening credit's first line a fixed animation in place of a random one: both
	// anchor fields are 0 and bit 4 selects the tall stretch in creditsDrawSlide.
	d->lineanims[0] = 0xF0;
}

void creditsReset(void)
{
	// 1.
	g_CreditsCurFrame = 0;
	g_CreditsCurFrame2 = 0;
	g_CreditsPrevFrame = 0;
	g_CreditsScrollStarted = 0;
	g_CreditsScrollTimer240 = 0;
	g_CreditsData = (creditsdata *)mempAlloc(CREDITS_DATA_LEN, MEMPOOL_STAGE);
	// With no state, creditsDraw returns its list untouched and creditGetByRow returns null. A
	// pending alternative title request is kept, because it is consumed further down.
	if (!g_CreditsData) {
		sysLogPrintf(LOG_ERROR, "CREDITS: no room for the credits state in the stage pool");
		return;
	}
	// The black timer and the line animation bytes other than the first rely on starting at zero.
	memset(g_CreditsData, 0, sizeof(*g_CreditsData));
	creditsdata *d = g_CreditsData;

	// 2.
	creditsResetBackground();
	// Background, particles and then the slide permutation consume random numbers in this order;
	// swapping the calls would change what a given seed shows.
	creditsResetParticles();
	d->slidesenabled = 1;

	// 3.
	creditsResetSlides();

	// 4.
	menumodel *m = &d->menumodel;
	menuResetModel(m, CREDITS_MODEL_AREA_LEN, 1);
	menuConfigureModel(m, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 5);
	// Starting values only. Once the closing shot draws, creditsDraw sets the target position,
	// scale and rotation itself on every frame.
	m->newposy = 90.0f;
	m->curposx = 8.2f;
	m->curposy = -4.1f;
	m->curscale = 0.00393f;
	m->curroty = 0.0f;
	m->rottimer60 = 60;

	// 5.
	g_CreditsUsingAltTitle = g_CreditsAltTitleRequested;
	// The request is cleared as it is used, so the reset after this one plays the slides again.
	// 1140 is 19 seconds in 60ths, which leaves one second of black before creditsDraw shows the
	// closing shot above 1200.
	if (g_CreditsUsingAltTitle) {
		g_CreditsAltTitleRequested = 0;
		d->slidesenabled = 0;
		d->blacktimer60 = 1140;
	}

	// 6.
	playerConfigureVi();
	sysLogPrintf(LOG_NOTE, "CREDITS: reset, %s", g_CreditsUsingAltTitle ? "alternative title: closing shot" : "slides");
}

// Takes effect at the next creditsReset; a sequence already running does not look at the request.
void creditsRequestAltTitle(void)
{
	g_CreditsAltTitleRequested = 1;
}

// Maps a row of the current slide to its table entry, or null when there is none. For creditnum 1
// to 16 the entry comes from the permutation, and only row 0 exists. Otherwise the row is added to
// creditnum: 17 with row 2 gives entry 19.
const struct credit *creditGetByRow(s32 row)
{
	const creditsdata *d = g_CreditsData;
	if (!d) {
		return nullptr;
	}
	if (d->creditnum >= 1 && d->creditnum <= 16) {
		return row == 0 ? &g_Credits[d->coreteammap[d->creditnum]] : nullptr;
	}
	const s32 index = d->creditnum + row;
	return index >= 0 && index < CREDITS_NUM_CREDITS ? &g_Credits[index] : nullptr;
}

void credits0f13ae04(Mtxf *mtx)
{
	(void)mtx;
}

// [SECTION] tick

void creditsTickSlide(void)
{
	creditsdata *d = g_CreditsData;
	const credit *first = creditGetByRow(0);
	if (!first) {
		return;
	}

	// 1, 2.
	const f32 duration = durationOf(first);
	// The age at which a line starts to leave, measured from that line's own start. A duration of
	// 4 gives 5: fade-in to 1, display to 5, fade-out to 6. Only the first row's duration counts
	// for the slide.
	d->slidelifetime = duration + 1.0f;
	d->slideage += (f32)g_Vars.diffframe240 / 240.0f;

	// 3.
	if (d->slideage <= duration + 2.0f + (f32)(2 * d->numthisslide - 1) * kLineDelay) {
		// The last of 2n lines starts (2n - 1) * 0.142 s late and needs its full duration + 2 s
		// from there. Three rows at 4 s end after 6 + 5 * 0.142 = 6.71 s.
		return;
	}
	d->slideage = 0.0f;
	// Advance by the old row count first; gatherSlide then overwrites that count with the new
	// slide's.
	d->creditnum += d->numthisslide;
	gatherSlide(d);

	// 4.
	const credit *next = creditGetByRow(0);
	if (!next || next->style == CREDITS_STYLE_END) {
		// The slides are over. Clearing the black timer starts the fade to black from its
		// beginning, and the track that creditsTick started as menu music gives way to the primary
		// one.
		d->creditnum = 0;
		d->numthisslide = 1;
		d->slideage = 0.0f;
		d->slidesenabled = 0;
		d->blacktimer60 = 0;
		musicEndMenu();
		musicStartPrimary();
	}

	// 5.
	for (s32 i = 0; i < 8; i++) {
		// Bits 0 and 1 hold a horizontal anchor of 0 to 2, bits 2 and 3 a vertical one, and the
		// top four bits are random, of which creditsDrawSlide tests bit 4. Draws of 1, 2 and 5
		// give 1 + 8 + 80 = 0x59. All eight bytes are drawn even for a one-row slide, which keeps
		// the number of draws constant.
		u32 anim = rngRandom() % 3;
		anim += 4 * (rngRandom() % 3);
		anim += 16 * rngRandom();
		d->lineanims[i] = (u8)anim;
	}
	creditsCreatePendingBgLayers(0xffffffff);
}

// Advances the whole sequence by one frame. It does not check g_CreditsData; creditsDraw does so
// before calling it, and draws from the updated state afterwards.
void creditsTick(void)
{
	creditsdata *d = g_CreditsData;

	// 1.
	if (actionPressed(0, ACTION_FIRE_SECONDARY)) {
		creditsCreatePendingBgLayers(0xffffffff);
	}

	// 2.
	if (g_CreditsCurFrame2 == 0) {
		// The alternative title has no slides, so it goes straight to the stage's own music. The
		// normal start plays the credits track as menu music, which creditsTickSlide ends after
		// the last slide.
		if (g_CreditsUsingAltTitle) {
			musicSetStageAndStartMusic(CREDITS_STAGE);
		} else {
			musicSetStage(CREDITS_STAGE);
			musicStartTrackAsMenu(kMusicCredits);
		}
	}

	// 3.
	g_CreditsPrevFrame = g_CreditsCurFrame;
	g_CreditsCurFrame += g_Vars.diffframe240;
	g_CreditsCurFrame2 += g_Vars.diffframe240;
	// 4800 ticks are 20 seconds; a counter of 6000 gives 1200 / 4800 = 0.25.
	g_CreditsParticleRotationFrac = (f32)(g_CreditsCurFrame2 % 4800) / 4800.0f;

	// 4.
	creditsTickParticles();

	// 5.
	if (d->slidesenabled) {
		creditsTickSlide();
	} else if (randomFrac() < 0.01f && !actionHeld(0, ACTION_FIRE_SECONDARY)) {
		// With no slide changes left to ask for new layers, about one tick in a hundred does. The
		// random draw comes before the button test, so it is consumed whether or not the button is
		// held.
		creditsCreatePendingBgLayers(0xffffffff);
	}

	// 6.
	if (!d->slidesenabled && d->blacktimer60 <= 1359) {
		// Counts 60ths since the slides ended and stops at 1360 or just above, past the last
		// threshold creditsDraw tests (1260).
		d->blacktimer60 += (u32)g_Vars.diffframe60;
	}
}

// [SECTION] slide drawing

Gfx *creditsDrawBackgroundText(Gfx *gdl, s32 x, s32 y, const char *text, struct fontchar *chars,
	struct font *font, f32 opacity, f32 speed, f32 spread)
{
	// `spread` must lie in 0 to 1, as it becomes a blend weight of 0 to 255. It also widens and
	// heightens the outer copies.
	const u32 weight = (u32)(spread * 255.0f);
	const u32 a = colourBlend(0x00FFFF00, 0xFFFFFF00, weight);
	const u32 b = colourBlend(0x0000AF00, 0xFFFFFF00, weight);
	// Offsets the swirl by the line's height on screen, so lines do not circle in step. A y of 120
	// gives 60, or 0.6 of a turn.
	const s32 r = (y / 2) % 100;
	// The outermost, faintest copy goes first and the innermost last, on top. At full opacity
	// their alphas run from 63 to 127.
	for (s32 i = 4; i >= 0; i--) {
		const u32 colour = colourBlend(b, a, (u32)(i * 63)) & 0xFFFFFF00u;
		const u32 alpha = (u32)((f32)((4 - i) * 16 + 63) * opacity);
		// Ten turns per 20-second cycle, so one circle takes two seconds. Neighbouring copies
		// trail each other by 0.2 radians.
		const f32 angle = 0.2f * (f32)i + 10.0f * kTurn * g_CreditsParticleRotationFrac + (f32)r * kTurn / 100.0f;
		const f32 radius = (f32)(i + 1) * 4.4f * speed;
		f32 widthscale = 1.0f + 0.1f * (f32)i * (spread + 0.5f);
		// About one copy in 256 flashes at ten times its width for a frame. The draw precedes the
		// alpha test below, so each call uses five random numbers even if some copies are
		// invisible.
		if (rngRandom() % 256 == 0) {
			widthscale *= 10.0f;
		}
		const f32 heightscale = 1.0f + 0.3f * (f32)i * (spread + 0.5f);
		if ((alpha & 0xFF) == 0) {
			continue;
		}
		gdl = text0f1552d4(gdl, (f32)x + sinf(angle) * radius, (f32)y + cosf(angle) * radius, widthscale,
			heightscale, text, chars, font, colour | (alpha & 0xFF), 0, 1);
	}
	return gdl;
}

Gfx *creditsDrawForegroundText(Gfx *gdl, s32 x, s32 y, const char *text, struct fontchar *chars,
	struct font *font, f32 t, s32 hanchor, s32 vanchor, s32 stretchtype)
{
	f32 a = 2.0f - 2.0f * t;
	// `t` runs from 0 (settled) to 1 (gone). The text stays opaque up to 0.5 and then fades: 0.75
	// gives an alpha of 127.
	a = a > 1.0f ? 1.0f : a < 0.0f ? 0.0f : a;
	const u32 colour = 0xFFFFFF00u | (u32)(a * 255.0f);
	f32 w, h;
	switch (stretchtype) {
	default:
	case 0:
		// Stretches mostly sideways, up to 16 times the width and 5 times the height.
		w = 1.0f + 15.0f * t;
		h = 1.0f + 4.0f * t;
		break;
	case 1:
		// Stretches mostly upright, up to 3 times the width and 76 times the height.
		w = 1.0f + 2.0f * t;
		h = 1.0f + 75.0f * t;
		break;
	case 2: {
		w = 1.0f + 15.0f * t;
		// Widens while flattening: the height holds until `t` is 0.34, then shrinks to 0.34 of
		// normal at 1.
		const f32 v = 1.0f - (t - 0.34f);
		h = v < 1.0f ? v : 1.0f;
		break;
	}
	}
	return text0f1552d4(gdl, (f32)x, (f32)y, w, h, text, chars, font, colour, hanchor, vanchor);
}

Gfx *creditsDrawSlide(Gfx *gdl)
{
	creditsdata *d = g_CreditsData;
	struct line {
		const char *text;
		struct fontchar *chars;
		struct font *font;
		s32 x, y;
		s32 style;
		u8 retain;
	} lines[8];
	// Bounds the use of lines[8], at two lines a row.
	const s32 rows = d->numthisslide > 4 ? 4 : d->numthisslide;

	// 1. The layout from y = 0 down.
	s32 y = 0;
	s32 prevstyle = -1;
	for (s32 r = 0; r < rows; r++) {
		const credit *c = creditGetByRow(r);
		if (!c) {
			// A row without a credit sends the slides back to entry 0 and draws nothing this
			// frame. This happens before the 2D drawing mode is set up, so there is nothing to
			// restore.
			d->creditnum = 0;
			d->numthisslide = 1;
			d->slideage = 0.0f;
			return gdl;
		}
		const creditstyle &st = styleOf(c->style);
		// Rows of these styles get a gap of 10 below them, before the next row.
		if (prevstyle == 2 || prevstyle == 5 || prevstyle == 7) {
			y += 10;
		}
		s32 w1 = 0;
		for (s32 k = 0; k < 2; k++) {
			line &l = lines[r * 2 + k];
			l.text = langGet(k == 0 ? c->text1 : c->text2);
			fontOf(k == 0 ? st.font1 : st.font2, &l.chars, &l.font);
			s32 th = 0, tw = 0;
			textMeasure(&th, &tw, l.text, l.chars, l.font, 0);
			switch (k == 0 ? st.x1 : st.x2) {
			case X50:
				l.x = 50;
				break;
			case XCENTRE:
				l.x = 160 - tw / 2;
				break;
			case XRIGHTOFLINE1:
				// Needs the first text's position and width, so it works only for a row's second
				// text. A first text at 80 and 160 wide ends at 240; a second one 60 wide then
				// starts at 180.
				l.x = lines[r * 2].x + w1 - tw;
				break;
			default:
				l.x = 270 - tw;
				break;
			}
			if (k == 0) {
				w1 = tw;
			}
			l.y = y;
			y += th;
			l.style = c->style;
			l.retain = (u8)CREDIT_RETAIN(c);
		}
		prevstyle = c->style;
	}

	// 2. Centred on y = 120.
	const s32 total = y;
	for (s32 j = 0; j < rows * 2; j++) {
		// A slide 90 high has its first line at 0 - 45 + 120 = 75.
		lines[j].y = lines[j].y - total / 2 + 120;
	}

	// Text draws in the menus' 2D space (tenths of a pixel), the layers in the player's perspective.
	gdl = func0f0d479c(gdl);
	gdl = text0f153628(gdl);

	auto ageOf = [&](s32 j) { return d->slideage - kLineDelay * (f32)j; };
	auto drawn = [&](const line &l, f32 age) {
		const bool keepstart = l.retain & 2, keepend = l.retain & 1;
		// A kept heading is drawn outside its normal life: past its end until the slide changes,
		// then from the next slide's first frame even while its age is not yet positive. That
		// hides the change of slide. Null and empty texts are skipped here, for both passes.
		return (age > 0.0f || keepstart) && (age < d->slidelifetime + 1.0f || keepend) && l.text && l.text[0];
	};

	// 3. The glow.
	for (s32 j = 0; j < rows * 2; j++) {
		const line &l = lines[j];
		const f32 age = ageOf(j);
		if (!drawn(l, age)) {
			continue;
		}
		const bool keepstart = l.retain & 2, keepend = l.retain & 1;
		f32 opacity, speed, spread;
		if (age < 1.0f) {
			// A line kept from the previous slide begins with its glow at full strength, as it was
			// left there; others have no glow until they have faded in.
			opacity = speed = spread = keepstart ? 1.0f : 0.0f;
		} else if (age < d->slidelifetime) {
			if (keepstart) {
				opacity = speed = spread = 1.0f;
			} else {
				opacity = 1.0f;
				// The radius grows over the whole display time, while the spread is complete after
				// a fifth of it. With a lifetime of 5, age 1.8 gives speed 0.2 and spread 1.
				speed = (age - 1.0f) / (d->slidelifetime - 1.0f);
				speed = speed > 1.0f ? 1.0f : speed;
				spread = 5.0f * speed;
				spread = spread > 1.0f ? 1.0f : spread;
			}
		} else {
			opacity = keepend ? 1.0f : 1.0f - (age - d->slidelifetime);
			speed = spread = 1.0f;
		}
		if (opacity > 0.0f) {
			gdl = creditsDrawBackgroundText(gdl, l.x, l.y, l.text, l.chars, l.font, opacity, speed, spread);
		}
	}

	// 4. The text.
	for (s32 j = 0; j < rows * 2; j++) {
		// A separate pass over the lines, so that no glow covers another line's text.
		const line &l = lines[j];
		const f32 age = ageOf(j);
		if (!drawn(l, age)) {
			continue;
		}
		const bool keepstart = l.retain & 2, keepend = l.retain & 1;
		const creditstyle &st = styleOf(l.style);
		const u8 anim = d->lineanims[j];
		s32 vanchor = (anim >> 2) & 3;
		s32 stretch = 0;
		// Bit 4 of the animation byte swaps the sideways stretch for the upright one, anchored at
		// 1. Style 9 is exempt.
		if ((anim & 0x10) && l.style != 9) {
			vanchor = 1;
			stretch = 1;
		}
		f32 t;
		if (age < 1.0f) {
			t = keepstart ? 0.0f : 1.0f - age;
		} else if (age < d->slidelifetime) {
			t = 0.0f;
		} else {
			t = age - d->slidelifetime;
			const bool distorts = st.distort == DISTORT_YES || (st.distort == DISTORT_ODD && (j & 1));
			// Replaces whatever stretch the animation byte chose, but only on the way out.
			if (distorts && !keepstart) {
				vanchor = 1;
				stretch = 2;
			}
			// Comes after `t` has been set from the age, so a line kept past the end stays settled
			// and opaque.
			if (keepend) {
				t = 0.0f;
			}
		}
		s32 hanchor = st.hanchor >= 0 ? st.hanchor : anim & 3;
		// Flicker of a settled line for one frame. With 2 * rows lines at one chance in 16 * rows
		// each, a fully settled slide averages one flicker in eight frames whatever its size. At
		// most `t` is 0.05, so the sideways stretch reaches 1.75 times the width and the text
		// stays opaque.
		if (t == 0.0f && rngRandom() % (u32)(16 * rows) == 0) {
			t = randomFrac() * 0.05f;
			hanchor = (s32)(rngRandom() % 3);
			vanchor = (s32)(rngRandom() % 3);
		}
		gdl = creditsDrawForegroundText(gdl, l.x, l.y, l.text, l.chars, l.font, t, hanchor, vanchor, stretch);
	}

	// 5.
	gdl = text0f153780(gdl);
	return func0f0d49c8(gdl);
}

// [SECTION] frame

Gfx *creditsDraw(Gfx *gdl)
{
	creditsdata *d = g_CreditsData;
	if (!d) {
		return gdl;
	}

	// 1.
	var8007fad0 = 1;
	const s32 width = viGetBufWidth();
	const s32 height = viGetBufHeight();
	// Clears the whole buffer before the scissor is set, which is what leaves the bars above and
	// below the picture black.
	gdl = creditsFillFramebuffer(gdl, 0x000000FF);
	gdl = scissor(gdl, 0, kLetterbox, width, height - kLetterbox);

	// 2.
	creditsTick();

	// 3.
	if (d->slidesenabled || d->blacktimer60 < 60 || d->blacktimer60 > 1200) {
		// The timer divides what follows the slides: the backdrop still shows below 60, only the
		// black fill remains from 60 to 1200, and the closing shot runs above 1200.
		if (!d->slidesenabled && d->blacktimer60 > 1200) {
			menumodel *m = &d->menumodel;
			// Runs once per reset, on the closing shot's first frame, so the scroll starts from
			// its beginning.
			if (!g_CreditsScrollStarted) {
				g_CreditsScrollStarted = 1;
				g_CreditsScrollTimer240 = 0;
				menuUnsetModel(m);
			}
			g_CreditsScrollTimer240 += g_Vars.diffframe240;
			if (g_CreditsScrollTimer240 > 14400) {
				g_CreditsScrollTimer240 = 0;
			}
			// Held where the preview's easing towards its target would move it.
			m->currotx = m->newrotx = -0.2617577f;
			m->curroty = m->newroty = 0.0f;
			m->currotz = m->newrotz = 0.0f;
			// Moves from 833 to -1580 over the 14400 ticks, then jumps back. Halfway, at 7200, it
			// is at -373.5.
			m->newposx = 833.0f - (f32)g_CreditsScrollTimer240 / 14400.0f * 2413.0f;
			m->newposy = 70.86f;
			m->newposz = -2050.0f;
			m->newscale = 1.467f;
			m->newparams = CREDITS_MODEL_FILENUM;
			m->partvisibility = nullptr;
			gdl = menuRenderModel(gdl, m, 4);
			// Darkens the model with black at alpha 216 of 255 before the layers and particles are
			// drawn over it.
			gdl = creditsFillFramebuffer(gdl, 0x000000D8);
		}

		Mtxf ident;
		mtx4LoadIdentity(&ident);
		// The background layers and particles give their positions relative to the viewer, so they
		// need an identity transform in place of the one left by the model.
		camSetWorldToScreenMtxf(&ident);
		Mtx *mv = gfxAllocateMatrix();
		if (mv) {
			mtxF2L(&ident, mv);
			gdl = textgbi::emitPtr(gdl, 0x01020040, mv);
		}
		gdl = creditsDrawBackground(gdl);
		gdl = creditsDrawParticles(gdl);
		if (d->slidesenabled) {
			gdl = creditsDrawSlide(gdl);
		}

		if (!d->slidesenabled) {
			if (d->blacktimer60 < 60) {
				// The value is the alpha alone, over black: 30 gives 127, about half dark. The
				// branch below runs the other way, and 1230 gives 128.
				gdl = creditsFillFramebuffer(gdl, d->blacktimer60 * 255 / 60);
			} else if (d->blacktimer60 >= 1200 && d->blacktimer60 < 1260) {
				gdl = creditsFillFramebuffer(gdl, 255 - (d->blacktimer60 - 1200) * 255 / 60);
			}
		}
	}

	// 4.
	if (anyLeaveButton()) {
		// Tested on every frame, so a press also leaves in the middle of the slides. This frame's
		// list is still returned complete.
		g_TitleNextStage = kStageTraining;
		setNumPlayers(1);
		mainChangeToStage(kStageTraining);
		g_Vars.varekplayernum = 0;
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
		lvSetDifficulty(0);
		viBlack(1);
	}
	return gdl;
}

}
