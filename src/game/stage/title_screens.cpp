/*
 * The title's plain screens: the legal screen, the controller screens, the
 * studio and publisher logos and the presents screens with their
 * typewriter text, plus the model loads they share with the title logo.
 *
 * Every screen writes its commands into the stage's display list: text and
 * rectangles through the text module, models through the model renderer.
 * The logo models load into the title model buffer (var8009cca0) from its
 * start; a model that does not load skips its screen.
 *
 * Index:
 *   [SECTION] shared drawing and loading
 *   [SECTION] legal screen
 *   [SECTION] controller screens
 *   [SECTION] studio and publisher logos
 *   [SECTION] presents screens
 */
#include "title_local.h"

#include <math.h>
#include <string.h>

#include "assetcatalog.h"
#include "assetprovider.h"
#include "bootsvc.h"
#include "game/gfx.h"
#include "game/lang.h"
#include "game/menu.h"
#include "game/modeldef.h"
#include "game/modelmgr.h"
#include "game/tex.h"
#include "game/text.h"
#include "lib/joy.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/music.h"
#include "lib/snd_init.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "standin.h"
#include "system.h"
#include "../weapons/textgbi.h"

using textgbi::emit;
using textgbi::emitPtr;

extern "C" {

// The one logo instance both logo screens share. titleLoadLogo sets it, titleFreeLogo frees and
// nulls it, and the logo renderers draw no model while it is null.
struct model *g_TitleModel;
struct model *g_TitleModelKLogo2;
struct model *g_TitleModelQvTwo;
struct model *g_TitleModelQvThree;

/* The view filters' own (bview.cpp) for programs without them: nothing drawn. */
__attribute__((weak)) Gfx *bviewDrawIntroText(Gfx *gdl)
{
	LINK_FALLBACK();
	return gdl;
}

// Handle of the typing sound, doubling as its "already started" flag: the presents renderer starts
// the sound when this is null, and whoever stops it must null it again.
static struct sndstate *s_TitleTypingSound;

// [SECTION] shared drawing and loading

Gfx *titleClear(Gfx *gdl)
{
	const s32 width = viGetWidth();
	const s32 height = viGetHeight();
	gdl = emit(gdl, 0xba001402, 0x00300000);
	// The width field holds width - 1 in 12 bits. The rectangle below names its last pixel
	// inclusively, so a 320 by 220 screen fills from (0, 0) to (319, 219). Its 10-bit masks limit
	// that corner to 1023.
	gdl = emitPtr(gdl, 0xff100000 | ((u32)(width - 1) & 0xfff), viGetBackBuffer());
	gdl = emit(gdl, 0xf7000000, 0x00010001);
	gdl = emit(gdl, 0xf6000000 | (((u32)(width - 1) & 0x3ff) << 14) | (((u32)(height - 1) & 0x3ff) << 2), 0);
	return gdl;
}

/* One directional light plus ambient: the count word, then the directional
 * record (byte 8) and the ambient one (byte 0). */
Gfx *titleLoadLight(Gfx *gdl, u8 *light)
{
	// The low part of the count word is 32 for each light plus 32 for the ambient one, hence 0x40.
	// The two commands after it carry addresses into the light, so its bytes must stay in place
	// until the display list has been run.
	gdl = emit(gdl, 0xbc000002, 0x80000040);
	gdl = emitPtr(gdl, 0x03860010, light + 8);
	gdl = emitPtr(gdl, 0x03880010, light);
	return gdl;
}

// Fills the 24-byte light: the ambient colour at 0 and its copy at 4, the directional colour at 8
// and its copy at 12, the direction at 16. Luminosity scales the ambient part alone, so the logos'
// 0 gives black shadows. Keep luminosity within 0 to 1 and each dir component within -1 to 1, or
// the narrowing casts go out of range; a component of -1 is stored as -127.
void titleSetLight(u8 *light, u8 r, u8 g, u8 b, f32 luminosity, const f32 *dir)
{
	const u8 rgb[3] = {r, g, b};
	for (s32 copy = 0; copy < 2; copy++) {
		for (s32 i = 0; i < 3; i++) {
			light[copy * 4 + i] = (u8)(rgb[i] * luminosity);
			light[8 + copy * 4 + i] = rgb[i];
		}
	}
	for (s32 i = 0; i < 3; i++) {
		light[16 + i] = (u8)(s8)(127.0f * dir[i]);
	}
}

// Shared by both logo screens and rewritten on each frame that draws one. It is static so that the
// addresses titleLoadLight puts in the display list outlive the render call.
static u8 s_LightMarivoVossik[24];

modeldef *titleLoadModeldefToAddr(s32 modelnum, void *dst, s32 size)
{
	catalog_model_result_t res;
	// Zeroed first, so the provider test and the logged filenum read defined values even when the
	// lookup fails without filling the result.
	memset(&res, 0, sizeof(res));
	if (!catalogResolveModelByModelnum(modelnum, &res) || !res.handle.provider) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MISS: title modelnum=%d filenum=%d has no provider handle", modelnum,
			res.filenum);
		return nullptr;
	}
	return modeldefLoadFromHandle(&res.handle, res.filenum, dst, size, nullptr);
}

s32 titleGetLoadedModelSize(s32 modelnum)
{
	catalog_model_result_t res;
	memset(&res, 0, sizeof(res));
	if (!catalogResolveModelByModelnum(modelnum, &res) || !res.handle.provider) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MISS: title modelnum=%d filenum=%d has no provider handle for size query",
			modelnum, res.filenum);
		return 0;
	}
	const s32 size = assetLoadGetLoadedSize(res.handle);
	// A negative size is folded into 0, so callers have a single value to test for "no usable
	// size".
	return size > 0 ? size : 0;
}

/* Turns a part's switch (its first rw-data word) on or off; a missing part is left alone. */
void titleSetPartVisible(model *m, s32 partnum, s32 visible)
{
	modelnode *node = modelGetPart(m->definition, partnum);
	// Only a switch node keeps its visibility in its first rw-data word.
	if (node && (node->type & 0xff) == MODELNODETYPE_TOGGLE) {
		u32 *rw = (u32 *)modelGetNodeRwData(m, node);
		if (rw) {
			rw[0] = visible ? 1 : 0;
		}
	}
}

// Poses and draws one model with root as its base matrix. The matrices are allocated anew on each
// call, so a model can be drawn twice in a frame without the second pose overwriting matrices the
// first draw's commands refer to.
Gfx *titleDrawModel(Gfx *gdl, model *m, Mtxf *root)
{
	const s32 count = m->definition->nummatrices > 0 ? m->definition->nummatrices : 1;
	m->matrices = (Mtxf *)gfxAllocate((u32)(count * (s32)sizeof(Mtxf)));
	// With no room for matrices the model is left out and the list comes back unchanged.
	if (!m->matrices) {
		return gdl;
	}
	modelrenderdata rd;
	memset(&rd, 0, sizeof(rd));
	rd.unk00 = root;
	rd.unk10 = m->matrices;
	rd.zbufferenabled = 0;
	modelSetMatrices(&rd, m);
	modelUpdateRelations(m);
	rd.gdl = gdl;
	// Both passes append to the same rd.gdl, so the 0x02 pass lands after the 0x01 pass in the
	// list.
	rd.flags = 0x01;
	modelRender(&rd, m);
	rd.flags = 0x02;
	modelRender(&rd, m);
	// Converts the matrices in place from float to fixed point, so it has to come after the last
	// step that works with the float values.
	mtxF2LBulk(m->matrices, m->definition->nummatrices);
	return rd.gdl;
}

/* The logos' camera at (0, 0, 4000) looking at the origin, times rotation and scale. */
static void titleLogoMatrix(Mtxf *out, f32 xrot, f32 yrot, f32 scale)
{
	Mtxf cam;
	Mtxf rx;
	Mtxf ry;
	Mtxf rot;
	mtx00016ae4(&cam, 0, 0, 4000, 0, 0, 0, 0, 1, 0);
	mtx4LoadXRotation(xrot, &rx);
	mtx4LoadYRotation(yrot, &ry);
	mtx4MultMtx4(&rx, &ry, &rot);
	// Scaling the rotation before the camera product enlarges the logo about the origin and leaves
	// the camera's 4000-unit distance alone.
	mtx00015f88(scale, &rot);
	mtx4MultMtx4(&cam, &rot, out);
}

static f32 titleClamp255(f32 v)
{
	return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// [SECTION] legal screen

enum { LEGAL_SM, LEGAL_MD, LEGAL_LG, LEGAL_RULE, LEGAL_IMAGE, LEGAL_LG_WHITE, LEGAL_SM_WHITE };

struct legalelement {
	s16 x;
	s16 y;
	s16 type;
	u16 textid;
	// When set, this literal wins over textid, so a row that has both shows the literal.
	const char *text;
};

/* The build's own credits on rows 5 and 7. */
static const char s_PortDirector[] = "Qorvane Vell team";
static const char s_Tester[] = "Qorvane Vell testers";

static const legalelement g_LegalElements[] = {
	{49, 179, LEGAL_LG, 22093, nullptr},
	{49, 200, LEGAL_RULE, 0, nullptr},
	{69, 207, LEGAL_LG, 22094, nullptr},
	{69, 227, LEGAL_LG, 22095, nullptr},
	{69, 247, LEGAL_LG, 0, "QV2 Port Director:"},
	{249, 247, LEGAL_LG, 0, s_PortDirector},
	{69, 267, LEGAL_LG, 0, "Tester:"},
	{249, 267, LEGAL_LG, 0, s_Tester},
	{69, 287, LEGAL_LG, 22097, nullptr},
	{249, 207, LEGAL_LG, 22098, "Qorvane Vell (dev)"},
	{249, 227, LEGAL_LG, 22099, "ntsc-final"},
	{249, 287, LEGAL_LG, 22101, nullptr},
	{69, 310, LEGAL_RULE, 0, nullptr},
	{69, 319, LEGAL_LG_WHITE, 22092, nullptr},
	{266, 316, LEGAL_SM_WHITE, 22091, nullptr},
	{286, 319, LEGAL_LG_WHITE, 22090, nullptr},
	{69, 340, LEGAL_RULE, 0, nullptr},
	{69, 348, LEGAL_MD, 22103, nullptr},
	{138, 363, LEGAL_MD, 22104, nullptr},
	{69, 392, LEGAL_MD, 22105, nullptr},
	{69, 448, LEGAL_RULE, 0, nullptr},
	{69, 453, LEGAL_SM, 22109, nullptr},
	{69, 364, LEGAL_IMAGE, 0, nullptr},
};

static Gfx *titleExtraGeometry(Gfx *gdl, u32 set, u32 clear)
{
	// The first word carries the bits to keep and the second the bits to set. Clearing 0x30 gives
	// 0x3affffcf; clearing nothing gives 0x3affffff. The legal screen sets 0x30 before its rows
	// and clears it afterwards, so the mode does not leak into later drawing.
	return emit(gdl, 0x3a000000 | (~clear & 0xffffff), set);
}

static Gfx *titleLegalText(Gfx *gdl, const legalelement &e, u32 colour, fontchar *chars, font *fnt)
{
	const char *text = e.text;
	if (!text) {
		// Ids 22089 and 22090 both show 22089.
		text = langGet(e.textid == 22090 ? 22089 : e.textid);
	}
	if (!text) {
		return gdl;
	}
	// Copies, because the text renderer takes the position by pointer and advances it, while the
	// table is const.
	s32 x = e.x;
	s32 y = e.y;
	return textRenderProjected(gdl, &x, &y, text, chars, fnt, colour, viGetWidth(), viGetHeight(), 0, 0);
}

Gfx *titleRenderLegal(Gfx *gdl)
{
	gdl = titleClear(gdl);
	gdl = text0f153628(gdl);
	gdl = titleExtraGeometry(gdl, 0x30, 0);
	for (const legalelement &e : g_LegalElements) {
		switch (e.type) {
		case LEGAL_SM: gdl = titleLegalText(gdl, e, 0x7f7fffff, g_CharsHandelGothicSm, g_FontHandelGothicSm); break;
		case LEGAL_MD: gdl = titleLegalText(gdl, e, 0x7f7fffff, g_CharsHandelGothicMd, g_FontHandelGothicMd); break;
		case LEGAL_LG: {
			u32 colour = 0x7f7fffff;
			if (e.text == s_PortDirector) {
				colour = 0xffd700ff;
			} else if (e.text == s_Tester) {
				colour = 0x00cc00ff;
			}
			gdl = titleLegalText(gdl, e, colour, g_CharsHandelGothicLg, g_FontHandelGothicLg);
			break;
		}
		case LEGAL_LG_WHITE:
			gdl = titleLegalText(gdl, e, 0xffffffff, g_CharsHandelGothicLg, g_FontHandelGothicLg);
			break;
		case LEGAL_SM_WHITE:
			gdl = titleLegalText(gdl, e, 0xffffffff, g_CharsHandelGothicSm, g_FontHandelGothicSm);
			break;
		case LEGAL_RULE:
			// Rules and the image leave the text setup for their own drawing and then enter it
			// again, so the next text row finds it in place. A rule is two units high and runs
			// from its x to the screen's right edge.
			gdl = text0f153780(gdl);
			gdl = text0f153a34(gdl, e.x, e.y, viGetWidth(), e.y + 2, 0x7f7fff7f);
			gdl = text0f153628(gdl);
			break;
		case LEGAL_IMAGE:
			gdl = text0f153780(gdl);
			if (g_TexGeneralConfigs) {
				texSelect(&gdl, &g_TexGeneralConfigs[47], 2, 0, 2, 1, nullptr);
				f32 pos[2] = {(f32)e.x, (f32)e.y};
				f32 size[2] = {64, 24};
				// t runs downwards from the image's height: the image is flipped vertically.
				func0f0b2150(&gdl, pos, size, 64, 24, 0, 0, 1, 0, 0, 0);
			}
			gdl = text0f153628(gdl);
			break;
		default: break;
		}
	}
	gdl = titleExtraGeometry(gdl, 0, 0x30);
	gdl = text0f153780(gdl);
	return gdl;
}

// [SECTION] controller screens

Gfx *titleRenderCheckControllers(Gfx *gdl)
{
	// Clears the screen at timer values 3, 4 and 5; at any other value nothing is added to the
	// list.
	if (g_TitleTimer >= 3 && g_TitleTimer <= 5) {
		gdl = titleClear(gdl);
	}
	return gdl;
}

Gfx *titleRenderNoController(Gfx *gdl)
{
	gdl = titleClear(gdl);
	gdl = text0f153628(gdl);
	static const u16 ids[2] = {22087, 22088};
	for (s32 i = 0; i < 2; i++) {
		const char *text = langGet(ids[i]);
		// A missing string drops its own line; the other keeps its place.
		if (!text) {
			continue;
		}
		s32 textheight = 0;
		s32 textwidth = 0;
		textMeasure(&textheight, &textwidth, text, g_CharsHandelGothicLg, g_FontHandelGothicLg, 0);
		// Centres each line on x = 288 and puts the two centres 24 apart around the view's middle.
		// With a view height of 220 and text 200 wide and 20 high, the lines start at x = 188, y =
		// 88 and y = 112.
		s32 x = 288 - textwidth / 2;
		s32 y = g_TitleViewHeight / 2 + (i == 0 ? -12 : 12) - textheight / 2;
		if (g_Jpn) {
			gdl = textRender(gdl, &x, &y, text, g_CharsHandelGothicLg, g_FontHandelGothicLg, 0xffffffff, 0x8000ff,
				viGetWidth(), viGetHeight(), 0, 0);
		} else {
			gdl = textRenderProjected(gdl, &x, &y, text, g_CharsHandelGothicLg, g_FontHandelGothicLg, 0xffffffff,
				viGetWidth(), viGetHeight(), 0, 0);
		}
	}
	gdl = text0f153780(gdl);
	return gdl;
}

// [SECTION] studio and publisher logos

/* Loads a logo model into the title buffer; without it the screen asks for the next one. */
static void titleLoadLogo(s32 modelnum, const char *failline, s32 nextmode)
{
	// Nulled first, so a missing buffer, a failed load and a failed instantiation all end in the
	// same null test below. The definition is loaded at the start of the shared buffer, over any
	// earlier logo's, so the previous instance must be freed before this runs.
	g_TitleModel = nullptr;
	modeldef *def = var8009cca0 ? titleLoadModeldefToAddr(modelnum, var8009cca0, TITLE_MODEL_BUFFER_SIZE) : nullptr;
	if (def) {
		g_TitleModel = modelmgrInstantiateModelWithoutAnim(def);
	}
	joy00014810(0);
	if (!g_TitleModel) {
		sysLogPrintf(LOG_WARNING, "%s", failline);
		// This only requests the change of mode, so the renderer may still be called without a
		// model and has to check for it.
		titleSetNextMode(nextmode);
	}
}

static void titleFreeLogo(void)
{
	if (g_TitleModel) {
		modelmgrFreeModel(g_TitleModel);
		g_TitleModel = nullptr;
	}
	// Undoes the joy00014810(0) of titleLoadLogo, which runs whether or not the load worked, so
	// this must not depend on having a model.
	joy00014810(1);
}

void titleInitVossikLogo(void)
{
	sysLogPrintf(LOG_NOTE, "INTRO: titleInitVossikLogo()");
	g_TitleTimer = -3;
	musicQueueStopAllEvent();
	titleLoadLogo(384, "INTRO: Vossik logo modeldef load failed -- skipping mode", TITLEMODE_MARIVOLOGO);
}

void titleExitVossikLogo(void)
{
	titleFreeLogo();
}

Gfx *titleRenderVossikLogo(Gfx *gdl)
{
	gdl = titleClear(gdl);
	// The tick counts the timer up from -3 before it runs, so the first three
	// frames end at -2, -1 and 0; at 0 the logo's light is still black.
	if (g_TitleTimer <= 0 || !g_TitleModel) {
		return gdl;
	}
	const f32 f = g_TitleTimer / 240.0f;
	// One full turn of the light over 240 ticks: it starts at (0, 0, -1), passes (0, 0, 1) at
	// timer 120 and returns.
	const f32 a = (1 - f) * 2 * (f32)M_PI - (f32)M_PI / 2;
	f32 dir[3] = {cosf(a), 0, sinf(a)};
	const f32 len = sqrtf(dir[0] * dir[0] + dir[2] * dir[2]);
	dir[0] /= len;
	dir[2] /= len;
	const f32 s = titleClamp255(f < 0.1f ? 255 * f / 0.1f : 255);
	// Fades in over the first 48 ticks: timer 24 gives f = 0.1 and a grey of 127.
	const u8 grey = (u8)titleClamp255(f < 0.2f ? 255 * f / 0.2f : s);
	titleSetLight(s_LightMarivoVossik, grey, grey, grey, 0, dir);

	Mtxf root;
	// Turns the logo from a quarter turn to facing front while it grows from 1 to 1.25 times its
	// size.
	titleLogoMatrix(&root, 0, (1 - f) * (f32)M_PI / 2, 1 + 0.25f * f);
	gdl = titleLoadLight(gdl, s_LightMarivoVossik);
	// Draws the model twice: first with part 13 shown and parts 11 and 12 hidden, then the
	// reverse. The switches must be set before each draw, since they are read while the commands
	// are built.
	for (s32 pass = 0; pass < 2; pass++) {
		titleSetPartVisible(g_TitleModel, 11, pass);
		titleSetPartVisible(g_TitleModel, 12, pass);
		titleSetPartVisible(g_TitleModel, 13, !pass);
		gdl = titleDrawModel(gdl, g_TitleModel, &root);
	}
	return gdl;
}

void titleInitMarivoLogo(void)
{
	sysLogPrintf(LOG_NOTE, "INTRO: titleInitMarivoLogo()");
	g_TitleFastForward = 0;
	// A pressed button starts the logo at f = 0.75, past the fade-in and the tilt, leaving the
	// last 60 of its 240 ticks.
	g_TitleTimer = g_TitleButtonPressed ? 180 : 0;
	titleLoadLogo(20, "INTRO: Marivo logo modeldef load failed -- skipping mode", TITLEMODE_QVLOGO);
}

void titleExitMarivoLogo(void)
{
	titleFreeLogo();
}

Gfx *titleRenderMarivoLogo(Gfx *gdl)
{
	gdl = titleClear(gdl);
	if (!g_TitleModel) {
		return gdl;
	}
	const f32 f = g_TitleTimer / 240.0f;
	const f32 a = (1 - f) * 1.5f * (f32)M_PI;
	f32 dir[3] = {cosf(a), 0, sinf(a)};
	const f32 len = sqrtf(dir[0] * dir[0] + dir[2] * dir[2]);
	dir[0] /= len;
	dir[2] /= len;
	f32 s = 255;
	// Fades in until timer 24 and out from timer 216. Past 240 the value turns negative, and the
	// clamp below holds it at black.
	if (f < 0.1f) {
		s = 255 * f / 0.1f;
	} else if (f > 0.9f) {
		s = 255 * (1 - f) / 0.1f;
	}
	const u8 grey = (u8)titleClamp255(s);
	titleSetLight(s_LightMarivoVossik, grey, grey, grey, 0, dir);

	// Eases the tilt from 90 degrees at timer 0 through 45 at timer 48 to 0 at timer 96, where it
	// meets the constant 0 without a jump. The yaw eases from 0.35 radians to 0 over all 240
	// ticks.
	const f32 xrot = f < 0.4f ? (0.5f - 0.5f * cosf((1 - f / 0.4f) * (f32)M_PI)) * (f32)M_PI / 2 : 0;
	const f32 yrot = (0.5f - 0.5f * cosf((1 - f) * (f32)M_PI)) * 0.35f;
	Mtxf root;
	titleLogoMatrix(&root, xrot, yrot, 1 + 0.2f * f);
	gdl = titleLoadLight(gdl, s_LightMarivoVossik);
	return titleDrawModel(gdl, g_TitleModel, &root);
}

// [SECTION] presents screens

Gfx *titleRenderTypewriterText(Gfx *gdl, s32 *x, s32 *y, u16 textnum, s32 timer, s32 *colourcomponent)
{
	if (timer <= 2) {
		return gdl;
	}
	const char *text = langGet(textnum);
	if (!text) {
		return gdl;
	}
	const s32 len = (s32)strlen(text);
	// One more character appears every 3 ticks. At timer 12 four are shown, with ages r of 12, 9,
	// 6 and 3 and blue values of 204, 216, 229 and 242. From age 60 on the blue is 0.
	const s32 count = len < timer / 3 ? len : timer / 3;
	for (s32 i = 0; i < count; i++) {
		s32 r = timer - 3 * i;
		if (r > 60) {
			r = 60;
		}
		const s32 c = (15300 - 255 * r) / 60;
		*colourcomponent = c;
		const u32 colour = 0x7f7f00ff | ((u32)(c & 0xff) << 8);
		char one[2] = {text[i], '\0'};
		// Drawing single characters lets each have its own colour. The renderer advances x and y,
		// so the caller gets back the position after the last character, along with that
		// character's blue value.
		gdl = textRenderProjected(gdl, x, y, one, g_CharsHandelGothicLg, g_FontHandelGothicLg, colour, viGetWidth(),
			viGetHeight(), 0, 0);
	}
	return gdl;
}

void titleExitVossikPresents(void)
{
	if (s_TitleTypingSound) {
		audioStop(s_TitleTypingSound);
		s_TitleTypingSound = nullptr;
	}
	joy00014810(1);
}

Gfx *titleRenderVossikPresents(Gfx *gdl)
{
	gdl = titleClear(gdl);
	gdl = text0f153628(gdl);
	const s32 left = viGetViewLeft();
	const s32 top = viGetViewTop();
	const s32 bottom = top + viGetViewHeight();
	s32 x = left + 50;
	s32 y = bottom - 80;
	s32 c = 255;
	bool typing = false;
	if (g_TitleMode == TITLEMODE_VOSSIKPRESENTS1) {
		gdl = titleRenderTypewriterText(gdl, &x, &y, 22021, g_TitleTimer, &c);
		// The limit works out to 216, the blue value at age 9, so the sound lasts until shortly
		// after the last character appears. The timer test is needed because c still holds its
		// initial 255 before any text is drawn.
		typing = g_TitleTimer > 2 && c >= (15300 - 255 * 9) / 60;
		if (g_TitleTimer > 70) {
			// The cursor moves to the second line at timer 71 and waits there, as that line's
			// first character comes at timer 103. Until then c keeps the first line's value.
			x = left + 50;
			y = bottom - 60;
			gdl = titleRenderTypewriterText(gdl, &x, &y, 22022, g_TitleTimer - 100, &c);
			typing = typing || (g_TitleTimer - 100 > 2 && c >= (15300 - 255 * 9) / 60);
		}
	} else {
		gdl = titleRenderTypewriterText(gdl, &x, &y, 22023, g_TitleTimer - 35, &c);
		typing = g_TitleTimer - 35 > 2 && c >= (15300 - 255 * 9) / 60;
	}
	if (typing) {
		// Starts the sound once per stretch of typing, not again on every frame.
		if (!s_TitleTypingSound) {
			sndStart(var80095200, 62, &s_TitleTypingSound, -1, -1, -1.0f, -1, -1);
		}
	} else if (s_TitleTypingSound) {
		audioStop(s_TitleTypingSound);
		s_TitleTypingSound = nullptr;
	}
	// The cursor after the last character, blinking with the 20-second interval.
	if (((s32)(80 * g_20SecIntervalFrac) & 1) == 0) {
		const u32 colour = 0x7f7f00ff | ((u32)(c & 0xff) << 8);
		gdl = text0f153a34(gdl, x + 2, y, x + 12, y + 20, colour);
	}
	gdl = text0f153780(gdl);
	gdl = bviewDrawIntroText(gdl);
	if (g_TitleTimer > 222) {
		// Fades to black over 78 ticks, drawn last so that it covers the text too. The alpha is
		// the whole colour word, so red, green and blue are 0; timer 261 gives 127. Without the
		// clamp, values above 255 after timer 300 would spill into the blue byte.
		f32 alpha = (g_TitleTimer - 222) / 78.0f * 255;
		alpha = titleClamp255(alpha);
		gdl = text0f153628(gdl);
		gdl = text0f153a34(gdl, left, top, left + viGetViewWidth(), bottom, (u32)alpha);
		gdl = text0f153780(gdl);
	}
	return gdl;
}
}
