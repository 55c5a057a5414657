/*
 * The screens' command lists. Positions and scales are 1024ths, times 60ths
 * and colours 0xRRGGBBAA; each list ends in a restart or a show, so the
 * interpreter never runs off its end. Lists 09-0e and 1e-23 do not exist:
 * their image numbers select lists 03 and 08.
 */
#include "game/tvlists.h"

// The cast goes through s32 because turning a negative double straight into u32 is undefined. The
// interpreter reads the word back as s32 and scales by 1/1024, so -0.5 is stored as -512
// (0xfffffe00) and returns as -0.5.
#define FX(v) (u32)(s32)((v) * 1024.0)
// Each macro must emit as many words as s_cmdWords gives for its opcode, here 2; otherwise the
// interpreter would take an operand for the next opcode.
#define TEX(n) 7u, (u32)(n)
// The fade starts from the colour the screen has at that moment. A duration of 0 acts like 1,
// since s_rate returns 1.0 for both.
#define COL(c, d) 13u, (u32)(c), (u32)(d)
#define XMID(v, d) 1u, FX(v), (u32)(d)
#define YMID(v, d) 2u, FX(v), (u32)(d)
#define XSCALE(v, d) 5u, FX(v), (u32)(d)
#define YSCALE(v, d) 6u, FX(v), (u32)(d)
// Tweens run on while a pause holds the list, so PAUSE(120) after an 80-tick move leaves the
// picture at rest for about 40 ticks.
#define PAUSE(n) 8u, (u32)(n)
#define RESTART 11u
#define SHOW 12u

#define SCROLL_UP(tex, col) TEX(tex), COL(col, 1), YMID(-0.5, 80), PAUSE(120), YMID(-0.25, 20), PAUSE(120), \
	YMID(-0.125, 10), PAUSE(40), YMID(-0.5, 40), PAUSE(60), YMID(-0.0625, 30), PAUSE(120), RESTART
#define STRIP(col, v) TEX(30), COL(col, 1), XMID(v, 1), PAUSE(10), RESTART
#define PULSE(col) TEX(49), XSCALE(0.5, 0), YSCALE(0.5, 0), COL(col, 60), PAUSE(60), COL(0x323232ff, 10), \
	PAUSE(10), RESTART
#define STEADY(col) TEX(49), XSCALE(0.5, 0), YSCALE(0.5, 0), COL(col, 10), PAUSE(10), RESTART
#define BAR(tex, col, v) TEX(tex), COL(col, 1), YMID(v, 80), PAUSE(80), RESTART
// A fragment with no ending of its own, so more commands must follow. The texture changes while
// the colour is black, which hides the swap; the fade in takes 180 of the 360 ticks.
#define SLIDE(tex) TEX(tex), PAUSE(1), COL(0xffffffff, 180), PAUSE(360), COL(0x000000ff, 30), PAUSE(30)
#define SLIDESHOW(a, b, c) COL(0x000000ff, 1), SLIDE(a), SLIDE(b), TEX(c), PAUSE(1), COL(0xffffffff, 180), \
	PAUSE(360), COL(0x000000ff, 29), PAUSE(29), RESTART
#define STILL(n) TEX(n), COL(0xffffffff, 1), PAUSE(10), RESTART

extern "C" {

u32 g_TvCmdlist00[] = {SCROLL_UP(29, 0x008000ff)};
u32 g_TvCmdlist01[] = {COL(0x202020ff, 1), TEX(28), XMID(2, 120), PAUSE(120), XSCALE(0.25, 1), YSCALE(0.5, 60),
	XMID(-8, 120), PAUSE(120), XSCALE(1, 1), YSCALE(1, 60), YSCALE(1, 60), XMID(2, 120), PAUSE(120),
	XSCALE(0.125, 1), YSCALE(2, 60), YSCALE(1, 120), YMID(1, 60), XMID(0.5, 120), PAUSE(120), RESTART};
u32 g_TvCmdlist02[] = {COL(0x202020ff, 1), TEX(28), XSCALE(0.125, 1), YSCALE(2, 60), YSCALE(1, 120), YMID(1, 10),
	XMID(0.5, 40), PAUSE(120), RESTART};
u32 g_TvCmdlist03[] = {SCROLL_UP(29, 0x008000ff)};
u32 g_TvCmdlist04[] = {TEX(29), COL(0x280000ff, 1), YMID(0.5, 80), PAUSE(120), YMID(0.25, 20), PAUSE(120),
	YMID(0.125, 10), PAUSE(40), YMID(0.5, 40), PAUSE(60), YMID(0.0625, 30), PAUSE(120), YMID(0.25, 20), PAUSE(120),
	YMID(0.125, 10), RESTART};
u32 g_TvCmdlist05[] = {TEX(29), COL(0x003c00ff, 1), YMID(0.5, 80), PAUSE(120), YMID(0.125, 10), PAUSE(40),
	YMID(0.25, 20), PAUSE(120), YMID(0.125, 10), PAUSE(40), YMID(0.5, 40), PAUSE(60), YMID(0.0625, 30), PAUSE(120),
	RESTART};
u32 g_TvCmdlist06[] = {STRIP(0x404000ff, 0.625)};
u32 g_TvCmdlist07[] = {STRIP(0x004040ff, 0.625)};
u32 g_TvCmdlist08[] = {STRIP(0x008000ff, -0.625)};
u32 g_TvCmdlist0F[] = {PULSE(0xdc2828ff)};
u32 g_TvCmdlist10[] = {PULSE(0x32c832ff)};
u32 g_TvCmdlist11[] = {STEADY(0x323232ff)};
u32 g_TvCmdlist12[] = {STEADY(0xdc2828ff)};
u32 g_TvCmdlist13[] = {STEADY(0x32c832ff)};
// SHOW does not advance the offset, so each later draw stops here at once until the screen is
// given another list.
u32 g_TvCmdlist14[] = {TEX(0), COL(0x000000ff, 0), SHOW};
// Alpha 0xfe instead of 0xff makes tvscreenRender pass 2 to texSelect in place of the caller's
// mode.
u32 g_TvCmdlist15[] = {SCROLL_UP(50, 0x008000fe)};
u32 g_TvCmdlist16[] = {STILL(51)};
u32 g_TvCmdlist17[] = {STILL(72)};
u32 g_TvCmdlist18[] = {STILL(73)};
u32 g_TvCmdlist19[] = {STILL(74)};
u32 g_TvCmdlist1A[] = {STILL(75)};
u32 g_TvCmdlist1B[] = {STILL(76)};
u32 g_TvCmdlist1C[] = {STILL(77)};
u32 g_TvCmdlist1D[] = {STILL(78)};
u32 g_TvCmdlist24[] = {SLIDESHOW(75, 76, 77)};
u32 g_TvCmdlist25[] = {STILL(83)};
u32 g_TvCmdlist26[] = {STILL(84)};
u32 g_TvCmdlist27[] = {BAR(85, 0x008000ff, -0.5)};
u32 g_TvCmdlist28[] = {BAR(85, 0x0032c8ff, 0.5)};
u32 g_TvCmdlist29[] = {STILL(86)};
u32 g_TvCmdlist2A[] = {BAR(86, 0xffffffff, -0.5)};
u32 g_TvCmdlist2B[] = {BAR(87, 0x008000ff, -0.5)};
u32 g_TvCmdlist2C[] = {BAR(87, 0x0032c8ff, 0.5)};
u32 g_TvCmdlist2D[] = {STILL(88)};
u32 g_TvCmdlist2E[] = {SCROLL_UP(89, 0x007f00ff)};
u32 g_TvCmdlist2F[] = {TEX(89), COL(0xff7f00ff, 1), YMID(0.5, 80), PAUSE(120), YMID(0.25, 20), PAUSE(120),
	YMID(0.125, 10), PAUSE(40), YMID(0.5, 40), PAUSE(60), YMID(0.0625, 30), PAUSE(120), RESTART};
u32 g_TvCmdlist30[] = {STILL(90)};
u32 g_TvCmdlist31[] = {STILL(91)};
u32 g_TvCmdlist32[] = {STILL(92)};
u32 g_TvCmdlist33[] = {SLIDESHOW(90, 91, 92)};
u32 g_TvCmdlist34[] = {STILL(93)};
u32 g_TvCmdlist35[] = {STILL(94)};
u32 g_TvCmdlist36[] = {STILL(95)};
u32 var8006aae4[] = {TEX(0), XMID(1, 20), PAUSE(20), YMID(1, 20), COL(0x000000ff, 20), PAUSE(20), XSCALE(0.5, 20),
	YSCALE(0.5, 20), COL(0xffffffff, 20), PAUSE(20), XSCALE(1, 20), YSCALE(1, 20), PAUSE(20), RESTART};

} // extern "C"

namespace {

struct ListEntry {
	s32 number; /* the hexadecimal number in the list's name; -1 for the weapon screen's list */
	u32 *words;
	s32 length;
};

// The length counts words, so a must be the array itself and not a pointer: a STILL list gives 2 +
// 3 + 2 + 1 = 8.
#define L(n, a) {0x##n, g_TvCmdlist##n, (s32)(sizeof(a) / sizeof(u32))}
#define E(n) L(n, g_TvCmdlist##n)

// GOTO and RANDGOTO name a row of this table, not a list number: the gap after 08 puts list 0F at
// index 9. Inserting or reordering rows changes what such an operand selects.
const ListEntry kLists[] = {E(00), E(01), E(02), E(03), E(04), E(05), E(06), E(07), E(08), E(0F), E(10), E(11),
	E(12), E(13), E(14), E(15), E(16), E(17), E(18), E(19), E(1A), E(1B), E(1C), E(1D), E(24), E(25), E(26), E(27),
	E(28), E(29), E(2A), E(2B), E(2C), E(2D), E(2E), E(2F), E(30), E(31), E(32), E(33), E(34), E(35), E(36),
	{-1, var8006aae4, (s32)(sizeof(var8006aae4) / sizeof(u32))}};

const s32 kNumLists = (s32)(sizeof(kLists) / sizeof(kLists[0]));

} // namespace

extern "C" {

s32 tvscreenGetNumCmdlists(void)
{
	return kNumLists;
}

u32 *tvscreenGetCmdlist(s32 index)
{
	return index >= 0 && index < kNumLists ? kLists[index].words : nullptr;
}

s32 tvscreenGetCmdlistLength(s32 index)
{
	return index >= 0 && index < kNumLists ? kLists[index].length : 0;
}

u32 *tvscreenGetCmdlistForImage(s32 imagenum)
{
	// Stays 0, which picks list 00, for image 0, negative numbers and those above 54.
	s32 number = 0;
	// These ranges are 01-08, 0F-1D and 24-36 in decimal; image 37 is 0x25 and gets list 25.
	if ((imagenum >= 1 && imagenum <= 8) || (imagenum >= 15 && imagenum <= 29) || (imagenum >= 36 && imagenum <= 54)) {
		number = imagenum;
	} else if (imagenum >= 9 && imagenum <= 14) {
		number = 0x03;
	} else if (imagenum >= 30 && imagenum <= 35) {
		number = 0x08;
	}
	for (const ListEntry &e : kLists) {
		if (e.number == number) {
			return e.words;
		}
	}
	// Covers a number let through above that has no row in the table: the caller stores the result
	// unchecked, and tvscreenRender draws nothing for a null list.
	return g_TvCmdlist00;
}

} // extern "C"
