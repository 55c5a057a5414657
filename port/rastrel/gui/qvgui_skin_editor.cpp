/*
 * The skin editor, tool 5 of the modding hub: a paint program for character
 * body textures.
 *
 * The first screen lists the catalog's enabled bodies beside a rotating
 * preview. "New Skin" opens a paint session: the canvas is made at the
 * chosen size with a paint layer above its locked Background, and the
 * character preview is asked for a capture of the texture the body wears;
 * once the capture is read back it replaces the Background. Every frame of
 * the session the canvas texture is handed to the preview as its skin
 * override, so what is painted shows on the character at once.
 *
 * The tools work below the screen (skinEditorCanvasInput takes one frame of
 * the canvas area's input), so the screen only reads the GUI's mouse and
 * keys and draws. The four dialogs of the tool panel are in
 * qvgui_skin_editor_dialogs.cpp; this file opens them and draws them after
 * its three panels.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] colours
 *   [SECTION] painting
 *   [SECTION] canvas input and actions
 *   [SECTION] list and session
 *   [SECTION] screens
 *   [SECTION] hub hooks
 */
#include "qvgui_skin_editor.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "actionmap.h"
#include "assetcatalog.h"
#include "qvgui_charpreview.h"
#include "qvgui_imgui.h"
#include "qvgui_mainmenu.h"
#include "qvgui_moddinghub_tools.h"
#include "qvgui_skin_canvas.h"
#include "qvgui_skin_editor_dialogs.h"
#include "qvgui_skin_uv.h"
#include "system.h"

// [SECTION] state

namespace {

// One row of the character list. The visitor fills both strings from the catalog id, so the name
// shown is the id itself; a text longer than 63 characters is cut to fit.
struct CharEntry {
	char id[64];
	char name[64];
};

CharEntry s_CharEntries[SKIN_EDITOR_MAX_CHARS];
s32 s_NumCharEntries;

// True between a successful skinEditorStartSession and skinEditorEndSession. It decides whether
// the render hook draws the selector or the paint screen.
bool s_EditorActive;
// Row in s_CharEntries, or -1 for none. The ids below are copies, so the preview and the session
// keep their body when the list is rebuilt.
s32 s_SelectedChar = -1;
char s_PreviewBodyId[64];
char s_PreviewHeadId[64];
s32 s_CanvasW = 256;
s32 s_CanvasH = 256;
s32 s_CurrentTool = SKIN_TOOL_DRAW;
s32 s_BrushSize = 1;
u8 s_ColorR = 255, s_ColorG = 0, s_ColorB = 0, s_ColorA = 255;
// The picker's own state beside the RGB bytes: hue in degrees 0..360, saturation and value in
// 0..1. It is stored and not derived each frame, because a grey or black RGB colour holds no hue
// to get back.
f32 s_Hue = 0.0f, s_Sat = 1.0f, s_Val = 1.0f;
// Screen pixels per canvas pixel: at 8, a canvas of 64 pixels is drawn 512 wide.
f32 s_Zoom = 8.0f;
// Offset of the image from the centre of its region, in screen pixels. Zooming does not change it.
f32 s_PanX, s_PanY;
bool s_ShowGrid = true;
bool s_ShowUv;
// True while a stroke is under way. It makes a whole press of the button one undo step, however
// many frames the press lasts.
bool s_Dragging;
// True between the two clicks of the line tool; the start coordinates mean something just while it
// is set.
bool s_LineStarted;
s32 s_LineStartX, s_LineStartY;
// Colours packed as 0xRRGGBBAA, newest first and without duplicates. Entries at or past
// s_NumRecentColors are stale.
u32 s_RecentColors[SKIN_EDITOR_MAX_RECENT];
s32 s_NumRecentColors;
f32 s_PreviewRotAngle;
// A capture was asked for and its answer has not been taken yet. skinEditorSessionStep clears it
// whether or not the answer held usable pixels, while s_CaptureLoaded is set just for usable ones.
bool s_CaptureRequested;
bool s_CaptureLoaded;

// Log bookkeeping: each of these is said once until its state changes.
s32 s_LoggedActive = -1;
bool s_EmptyListLogged;
bool s_TexWarned;
bool s_PreviewLogged;
char s_LoggedBody[64];
char s_LoggedHead[64];
// -1 stands for nothing logged yet.
s32 s_LoggedReady = -1;
u32 s_LoggedTex;

constexpr f32 kTwoPi = 6.28318530717958647692f;
constexpr f32 kZoomStep = 1.25f;
constexpr f32 kZoomMax = 32.0f;
constexpr f32 kZoomMin = 1.0f;

// Indexed by the tool's number, as is toolActions in skinEditorHandleActions; a new tool must take
// the same place in both tables.
const char *const s_ToolNames[5] = { "Draw", "Erase", "Fill", "Eyedrop", "Line" };

// Copies with truncation and a terminator in every case; a null source gives an empty string,
// which the preview code reads as no body or no head.
void s_copyId(char *dst, size_t cap, const char *src)
{
	snprintf(dst, cap, "%s", src ? src : "");
}

} // namespace

// [SECTION] colours

void rgbToHsv(u8 r8, u8 g8, u8 b8, f32 *h, f32 *s, f32 *v)
{
	// The hue comes from which channel is largest plus the signed difference of the other two. For
	// 255, 0, 128 red leads: (0 - 0.502) / 1 is about -0.5, times 60 is -30, and the wrap below
	// turns it into 330.
	const f32 r = r8 / 255.0f, g = g8 / 255.0f, b = b8 / 255.0f;
	const f32 mx = std::max(r, std::max(g, b));
	const f32 mn = std::min(r, std::min(g, b));
	const f32 d = mx - mn;
	f32 hue = 0.0f;
	// Two different bytes are at least 1/255, about 0.0039, apart, so just greys fall below this
	// limit. They keep hue 0, and the division by d is never reached with a zero.
	if (d >= 0.001f) {
		if (mx == r) {
			hue = 60.0f * fmodf((g - b) / d, 6.0f);
		} else if (mx == g) {
			hue = 60.0f * ((b - r) / d + 2.0f);
		} else {
			hue = 60.0f * ((r - g) / d + 4.0f);
		}
		if (hue < 0.0f) {
			hue += 360.0f;
		}
	}
	if (h) {
		*h = hue;
	}
	// Black has mx 0; the test avoids dividing by it and reports saturation 0.
	if (s) {
		*s = mx > 0.0f ? d / mx : 0.0f;
	}
	if (v) {
		*v = mx;
	}
}

// Rebuilds the colour from the 60-degree sector the hue lies in: c is the strongest channel, x the
// one rising or falling across the sector, m the grey added to all three. Hue 30 at full
// saturation and value gives c = 1, x = 0.5, m = 0, so 255, 127, 0 (the byte conversion
// truncates).
void hsvToRgb(f32 h, f32 s, f32 v, u8 *r, u8 *g, u8 *b)
{
	const f32 c = s * v;
	const f32 x = c * (1.0f - fabsf(fmodf(h / 60.0f, 2.0f) - 1.0f));
	const f32 m = v - c;
	f32 rr, gg, bb;
	if (h < 60.0f) {
		rr = c, gg = x, bb = 0;
	} else if (h < 120.0f) {
		rr = x, gg = c, bb = 0;
	} else if (h < 180.0f) {
		rr = 0, gg = c, bb = x;
	} else if (h < 240.0f) {
		rr = 0, gg = x, bb = c;
	} else if (h < 300.0f) {
		// Hue 360 also lands in the last branch below, where x is 0, so it gives the same red as
		// hue 0.
		rr = x, gg = 0, bb = c;
	} else {
		rr = c, gg = 0, bb = x;
	}
	// Kept inside a byte: a saturation or value a little past 1 from the picker must not wrap.
	auto byte = [m](f32 ch) { return (u8)std::clamp((s32)((ch + m) * 255.0f), 0, 255); };
	if (r) {
		*r = byte(rr);
	}
	if (g) {
		*g = byte(gg);
	}
	if (b) {
		*b = byte(bb);
	}
}

namespace {

u32 s_packCurrent(void)
{
	return (u32)s_ColorR << 24 | (u32)s_ColorG << 16 | (u32)s_ColorB << 8 | (u32)s_ColorA;
}

// Needed after any write to the RGB bytes that does not come from the picker, or the picker would
// go on showing the previous colour. The hue of a grey becomes 0 here.
void s_syncHsv(void)
{
	rgbToHsv(s_ColorR, s_ColorG, s_ColorB, &s_Hue, &s_Sat, &s_Val);
}

// Reads the composite, so the colour taken is the one seen through all visible layers and not the
// active layer's own. The alpha is taken too. The tool then goes back to Draw, ready to use the
// colour.
void s_eyedrop(s32 px, s32 py)
{
	skinCanvasGetCompositePixel(px, py, &s_ColorR, &s_ColorG, &s_ColorB, &s_ColorA);
	s_syncHsv();
	s_CurrentTool = SKIN_TOOL_DRAW;
}

} // namespace

// A colour already in the list keeps its place and nothing moves. Alpha is part of the comparison,
// so the same RGB at another alpha is a separate entry.
void pushRecentColor(void)
{
	const u32 c = s_packCurrent();
	for (s32 i = 0; i < s_NumRecentColors; i++) {
		if (s_RecentColors[i] == c) {
			return;
		}
	}
	// With a full list, one fewer than the maximum is kept, which drops the oldest entry and
	// leaves room for the new one at index 0. The ranges overlap, hence memmove.
	const s32 keep = std::min(s_NumRecentColors, SKIN_EDITOR_MAX_RECENT - 1);
	memmove(&s_RecentColors[1], &s_RecentColors[0], sizeof(u32) * (size_t)keep);
	s_RecentColors[0] = c;
	s_NumRecentColors = keep + 1;
}

s32 skinEditorGetNumRecentColors(void)
{
	return s_NumRecentColors;
}

// Returns 0 for an index outside the list. Fully transparent black packs to 0 as well, so a caller
// tells the two apart by the count.
u32 skinEditorGetRecentColor(s32 idx)
{
	return idx >= 0 && idx < s_NumRecentColors ? s_RecentColors[idx] : 0;
}

void skinEditorPickRecentColor(s32 idx)
{
	if (idx < 0 || idx >= s_NumRecentColors) {
		return;
	}
	const u32 c = s_RecentColors[idx];
	skinEditorSetColor((u8)(c >> 24), (u8)(c >> 16), (u8)(c >> 8), (u8)c);
}

// [SECTION] painting

void drawPixelBrush(s32 x, s32 y, u8 r, u8 g, u8 b, u8 a)
{
	// The square is centred by integer division: size 1 covers x alone, size 2 covers x-1..x, size
	// 3 covers x-1..x+1, size 4 covers x-2..x+1. renderCanvas draws the brush outline with the
	// same formula, so the two must change together.
	const s32 s = s_BrushSize;
	const s32 x0 = x - s / 2, y0 = y - s / 2;
	for (s32 yy = y0; yy < y0 + s; yy++) {
		for (s32 xx = x0; xx < x0 + s; xx++) {
			// Pixels past the edge and writes to a locked layer are dropped by skinCanvasSetPixel,
			// so the brush needs no clipping. The colour replaces the pixel, alpha included;
			// nothing is mixed inside a layer.
			skinCanvasSetPixel(xx, yy, r, g, b, a);
		}
	}
}

// Bresenham's line for all directions, with one brush square at each step and both ends drawn.
// From (0,0) to (3,1) it visits (0,0), (1,0), (2,1) and (3,1). Equal ends draw a single square.
void drawBresenhamLine(s32 x0, s32 y0, s32 x1, s32 y1, u8 r, u8 g, u8 b, u8 a)
{
	// dy is held negative so that one error term serves both axes: a step in x adds dy to it, a
	// step in y adds dx.
	const s32 dx = abs(x1 - x0), dy = -abs(y1 - y0);
	const s32 sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
	s32 err = dx + dy;
	for (;;) {
		drawPixelBrush(x0, y0, r, g, b, a);
		if (x0 == x1 && y0 == y1) {
			break;
		}
		// Taken once before the two tests, since the first may change err. Both tests can pass in
		// one round, which makes a diagonal step.
		const s32 e2 = 2 * err;
		if (e2 >= dy) {
			err += dy;
			x0 += sx;
		}
		if (e2 <= dx) {
			err += dx;
			y0 += sy;
		}
	}
}

// Fills the region of pixels equal to the clicked one, joined by their sides and not their
// corners, on the active layer alone. All four bytes must match exactly, so a pixel that differs
// just in alpha is a border.
void floodFill(s32 x, s32 y, u8 r, u8 g, u8 b, u8 a)
{
	u8 *px = skinCanvasGetActivePixels();
	const s32 w = skinCanvasGetWidth(), h = skinCanvasGetHeight();
	if (!px || w <= 0 || h <= 0 || x < 0 || y < 0 || x >= w || y >= h) {
		return;
	}
	const u8 fill[4] = { r, g, b, a };
	u8 target[4];
	memcpy(target, px + ((size_t)y * (size_t)w + (size_t)x) * 4, 4);
	// Filling a colour with itself must stop here: a filled pixel would still match the target, so
	// the loop below would push its neighbours without end.
	if (memcmp(target, fill, 4) == 0) {
		return;
	}
	// The stack grows as it needs: each pixel is pushed at most four times (once by each neighbour that was
	// filled), so it stays within 4 x width x height entries. Capping it at the pixel count and dropping what does
	// not fit leaves unfilled holes in a large empty area.
	std::vector<s32> stack;
	try {
		// Room for one x, y pair per pixel up front. When even this fails, the function returns
		// with the layer untouched.
		stack.reserve((size_t)w * (size_t)h * 2);
	} catch (...) {
		return;
	}
	stack.push_back(x);
	stack.push_back(y);
	while (!stack.empty()) {
		// Pairs are pushed x first, so y comes off first.
		const s32 cy = stack.back();
		stack.pop_back();
		const s32 cx = stack.back();
		stack.pop_back();
		if (cx < 0 || cy < 0 || cx >= w || cy >= h) {
			continue;
		}
		u8 *p = px + ((size_t)cy * (size_t)w + (size_t)cx) * 4;
		// This test also takes the place of a visited map: a pixel filled earlier no longer equals
		// the target and is skipped when it comes off the stack again.
		if (memcmp(p, target, 4) != 0) {
			continue;
		}
		memcpy(p, fill, 4);
		const s32 next[4][2] = { { cx + 1, cy }, { cx - 1, cy }, { cx, cy + 1 }, { cx, cy - 1 } };
		try {
			for (const auto &n : next) {
				stack.push_back(n[0]);
				stack.push_back(n[1]);
			}
		} catch (...) {
			// Out of memory: what is filled so far stays.
			break;
		}
	}
	// The bytes were written through the raw pointer and not through skinCanvasSetPixel, so the
	// canvas has to be told; without this the next update would skip the composite.
	skinCanvasMarkDirty();
}

// [SECTION] canvas input and actions

s32 skinEditorCanvasPixelAt(f32 mouseX, f32 mouseY, f32 imageX, f32 imageY, s32 *px, s32 *py)
{
	// floorf and not a plain cast, which rounds toward zero: at zoom 8, a mouse 4 pixels left of
	// the image gives -0.5, which must become -1 (outside) and not 0 (the first column). Both
	// outputs are written even when the result is false.
	const s32 x = (s32)floorf((mouseX - imageX) / s_Zoom);
	const s32 y = (s32)floorf((mouseY - imageY) / s_Zoom);
	if (px) {
		*px = x;
	}
	if (py) {
		*py = y;
	}
	return x >= 0 && y >= 0 && x < skinCanvasGetWidth() && y < skinCanvasGetHeight();
}

// Takes one frame of input in a fixed order: end a stroke, zoom and pan, then at most one tool
// action. imageX and imageY must be the position the image was drawn at, or the pixel hit is not
// the one under the mouse.
void skinEditorCanvasInput(const SkinCanvasInput *in)
{
	if (!in) {
		return;
	}
	// Comes before the hover test, so letting go of the button outside the region still ends the
	// stroke. A stroke that leaves the canvas and comes back with the button held stays one undo
	// step.
	if (!in->leftDown && !in->rightDown) {
		s_Dragging = false;
	}
	if (!in->hovered) {
		return;
	}
	// The wheel's sign picks the direction and its size is ignored. The bounds decide whether a
	// step is taken and do not clamp its result: seven steps up from 8 end at about 38.1.
	if (in->wheel > 0.0f && s_Zoom < kZoomMax) {
		s_Zoom *= kZoomStep;
	} else if (in->wheel < 0.0f && s_Zoom > kZoomMin) {
		s_Zoom /= kZoomStep;
	}
	if (in->middleDragging) {
		s_PanX += in->dragDX;
		s_PanY += in->dragDY;
	}
	s32 px, py;
	// Zoom and pan above also work beside the image; from here on a canvas pixel is needed.
	if (!skinEditorCanvasPixelAt(in->mouseX, in->mouseY, in->imageX, in->imageY, &px, &py)) {
		return;
	}
	// Tested first, so Alt with a click picks a colour whatever tool is chosen.
	if (in->leftClicked && in->altHeld) {
		s_eyedrop(px, py);
	} else if (s_CurrentTool == SKIN_TOOL_DRAW && in->leftDown) {
		if (!s_Dragging) {
			// The snapshot copies the active layer as it stands, so it must be taken before the
			// first pixel of the stroke changes.
			skinCanvasUndoPush();
			pushRecentColor();
			s_Dragging = true;
		}
		drawPixelBrush(px, py, s_ColorR, s_ColorG, s_ColorB, s_ColorA);
	} else if ((s_CurrentTool == SKIN_TOOL_ERASE && in->leftDown) || in->rightDown) {
		if (!s_Dragging) {
			skinCanvasUndoPush();
			s_Dragging = true;
		}
		drawPixelBrush(px, py, 0, 0, 0, 0);
	} else if (s_CurrentTool == SKIN_TOOL_EYEDROP && in->leftClicked) {
		s_eyedrop(px, py);
	} else if (s_CurrentTool == SKIN_TOOL_FILL && in->leftClicked) {
		skinCanvasUndoPush();
		floodFill(px, py, s_ColorR, s_ColorG, s_ColorB, s_ColorA);
		pushRecentColor();
	} else if (s_CurrentTool == SKIN_TOOL_LINE && in->leftClicked) {
		// The first click just stores the start and changes no pixel, so it makes no undo step.
		// The second draws the line and clears the start, so the next line begins with a click of
		// its own.
		if (!s_LineStarted) {
			s_LineStarted = true;
			s_LineStartX = px;
			s_LineStartY = py;
		} else {
			skinCanvasUndoPush();
			drawBresenhamLine(s_LineStartX, s_LineStartY, px, py, s_ColorR, s_ColorG, s_ColorB, s_ColorA);
			s_LineStarted = false;
			pushRecentColor();
		}
	}
}

void skinEditorHandleActions(void)
{
	if (actionPressed(0, ACTION_SKIN_BRUSH_DECREASE) && s_BrushSize > 1) {
		s_BrushSize--;
	}
	if (actionPressed(0, ACTION_SKIN_BRUSH_INCREASE) && s_BrushSize < SKIN_EDITOR_MAX_BRUSH) {
		s_BrushSize++;
	}
	static const s32 toolActions[5] = { ACTION_SKIN_TOOL_DRAW, ACTION_SKIN_TOOL_ERASE, ACTION_SKIN_TOOL_FILL,
		ACTION_SKIN_TOOL_EYEDROPPER, ACTION_SKIN_TOOL_LINE };
	for (s32 t = 0; t < 5; t++) {
		if (actionPressed(0, toolActions[t])) {
			s_CurrentTool = t;
		}
	}
	if (actionPressed(0, ACTION_SKIN_GRID_TOGGLE)) {
		s_ShowGrid = !s_ShowGrid;
	}
	if (actionPressed(0, ACTION_SKIN_UV_TOGGLE)) {
		s_ShowUv = !s_ShowUv;
	}
	if (actionPressed(0, ACTION_SKIN_UNDO)) {
		skinCanvasUndo();
	}
	if (actionPressed(0, ACTION_SKIN_REDO)) {
		skinCanvasRedo();
	}
}

// [SECTION] list and session

namespace {

// Appends one catalog entry to the list. Bodies beyond SKIN_EDITOR_MAX_CHARS are left out without
// a note.
void s_visitBody(const asset_entry *e, void *)
{
	if (!e || s_NumCharEntries >= SKIN_EDITOR_MAX_CHARS) {
		return;
	}
	CharEntry &c = s_CharEntries[s_NumCharEntries++];
	s_copyId(c.id, sizeof(c.id), e->id);
	s_copyId(c.name, sizeof(c.name), e->id);
}

} // namespace

void refreshCharacterList(void)
{
	// The visitor appends at this count, so it has to be zero before the walk or a refresh would
	// add the bodies a second time.
	s_NumCharEntries = 0;
	assetCatalogIterateByType(ASSET_BODY, s_visitBody, nullptr);
	sysLogPrintf(LOG_NOTE, "skin_editor: refreshCharacterList -> %d ASSET_BODY entries", s_NumCharEntries);
	s_EmptyListLogged = false;
	if (s_SelectedChar >= s_NumCharEntries) {
		// A shorter list no longer holds the row; the body being edited stays as it is.
		s_SelectedChar = -1;
	}
}

s32 skinEditorGetNumChars(void)
{
	return s_NumCharEntries;
}

const char *skinEditorGetCharId(s32 idx)
{
	return idx >= 0 && idx < s_NumCharEntries ? s_CharEntries[idx].id : "";
}

// An index outside the list leaves the selection as it was. Body and head are set together, so the
// preview does not put one body's head on another.
void skinEditorSelectChar(s32 idx)
{
	if (idx < 0 || idx >= s_NumCharEntries) {
		return;
	}
	s_SelectedChar = idx;
	s_copyId(s_PreviewBodyId, sizeof(s_PreviewBodyId), s_CharEntries[idx].id);
	s_copyId(s_PreviewHeadId, sizeof(s_PreviewHeadId), catalogGetBodyDefaultHead(s_PreviewBodyId));
}

s32 skinEditorGetSelectedChar(void)
{
	return s_SelectedChar;
}

const char *skinEditorGetPreviewHeadId(void)
{
	return s_PreviewHeadId;
}

const char *skinEditorGetPreviewBodyId(void)
{
	return s_PreviewBodyId;
}

// Returns null and not an empty string when no row is selected, unlike skinEditorGetCharId; the
// result points into the list and is overwritten by a refresh.
const char *skinEditorGetSelectedCharName(void)
{
	return s_SelectedChar >= 0 && s_SelectedChar < s_NumCharEntries ? s_CharEntries[s_SelectedChar].name : nullptr;
}

s32 skinEditorStartSession(void)
{
	// Checked before the canvas is created, since skinCanvasCreate destroys the present canvas
	// first.
	if (s_SelectedChar < 0 || s_SelectedChar >= s_NumCharEntries) {
		return -1;
	}
	if (skinCanvasCreate(s_CanvasW, s_CanvasH) != 0) {
		return -1;
	}
	skinCanvasAddLayer();
	s_EditorActive = true;
	s_Zoom = 8.0f;
	s_PanX = s_PanY = 0.0f;
	s_CurrentTool = SKIN_TOOL_DRAW;
	s_BrushSize = 1;
	s_LineStarted = false;
	s_Dragging = false;
	// The capture arrives in a later frame; skinEditorSessionStep waits for it. Until then layer 0
	// is the plain white Background.
	s_CaptureRequested = true;
	s_CaptureLoaded = false;
	qvguiCharPreviewRequestSkinCapture();
	sysLogPrintf(LOG_NOTE, "skin_editor: new skin %dx%d for %s (capture requested)", s_CanvasW, s_CanvasH,
		s_CharEntries[s_SelectedChar].id);
	return 0;
}

// Drops the canvas and its undo history without saving. The selected character, the colour and the
// recent colours stay. It can be called with no session open, as skinEditorResetForTests does.
void skinEditorEndSession(void)
{
	// The override goes first: it names the canvas texture, which skinCanvasDestroy deletes below.
	qvguiCharPreviewClearSkinOverride();
	qvguiCharPreviewSkinCaptureConsume();
	s_CaptureRequested = false;
	s_CaptureLoaded = false;
	skinUvClear();
	skinCanvasDestroy();
	s_EditorActive = false;
	s_Dragging = false;
	s_LineStarted = false;
}

void skinEditorResetForTests(void)
{
	skinEditorEndSession();
	skinEditorDismissDialogs();
	skinEditorDialogsNewSkinReset();
	s_NumCharEntries = 0;
	s_SelectedChar = -1;
	s_PreviewBodyId[0] = '\0';
	s_PreviewHeadId[0] = '\0';
	s_CanvasW = s_CanvasH = 256;
	s_CurrentTool = SKIN_TOOL_DRAW;
	s_BrushSize = 1;
	s_ColorR = 255;
	s_ColorG = s_ColorB = 0;
	s_ColorA = 255;
	s_Hue = 0.0f;
	s_Sat = s_Val = 1.0f;
	s_Zoom = 8.0f;
	s_PanX = s_PanY = 0.0f;
	s_ShowGrid = true;
	s_ShowUv = false;
	s_LineStartX = s_LineStartY = 0;
	// Setting the count to zero is enough to empty the list, since the readers check the index
	// against it.
	s_NumRecentColors = 0;
	s_PreviewRotAngle = 0.0f;
	s_LoggedActive = -1;
	s_EmptyListLogged = false;
	s_TexWarned = false;
	s_PreviewLogged = false;
	s_LoggedBody[0] = '\0';
	s_LoggedHead[0] = '\0';
	s_LoggedReady = -1;
	s_LoggedTex = 0;
}

s32 skinEditorIsActive(void)
{
	return s_EditorActive ? 1 : 0;
}

void skinEditorSetCanvasSize(s32 w, s32 h)
{
	s_CanvasW = std::clamp(w, 1, SKIN_CANVAS_MAX_SIZE);
	s_CanvasH = std::clamp(h, 1, SKIN_CANVAS_MAX_SIZE);
}

s32 skinEditorCaptureLoaded(void)
{
	return s_CaptureLoaded ? 1 : 0;
}

// One frame of an open session, in an order that matters: take the capture, composite and upload,
// then give the texture to the preview. A capture that arrives is therefore in the texture of the
// same frame.
void skinEditorSessionStep(void)
{
	qvguiCharPreviewSkinCapturePoll();
	if (s_CaptureRequested && !s_CaptureLoaded && qvguiCharPreviewSkinCaptureReady()) {
		s32 w = 0, h = 0;
		const u8 *px = qvguiCharPreviewSkinCaptureGetPixels(&w, &h);
		if (px && w > 0 && h > 0) {
			const s32 cw = skinCanvasGetWidth(), ch = skinCanvasGetHeight();
			// Layer 0 is the Background. The capture is resampled to the canvas size when the two
			// differ, and the layer's lock, which stops skinCanvasSetPixel, does not apply to this
			// call.
			skinCanvasSetLayerPixels(0, px, w, h);
			skinCanvasMarkDirty();
			s_CaptureLoaded = true;
			skinUvExtract(s_PreviewBodyId, cw, ch);
			sysLogPrintf(LOG_NOTE, "skin_editor: base texture loaded into layer 0 (%dx%d -> %dx%d)", w, h, cw, ch);
		}
		// Done for an unusable capture too, so a failed one is not tried again each frame; the
		// session then goes on with the white Background.
		qvguiCharPreviewSkinCaptureConsume();
		s_CaptureRequested = false;
	}
	skinCanvasUpdate();
	const u32 tex = skinCanvasGetGlTexture();
	// The texture is 0 until an upload succeeds, for example without a GL context. The warning is
	// written once per outage, and the recovery note once when a texture comes back.
	if (tex) {
		qvguiCharPreviewSetSkinOverride(tex, skinCanvasGetWidth(), skinCanvasGetHeight());
		if (s_TexWarned) {
			sysLogPrintf(LOG_NOTE, "skin_editor: canvas texture recovered tex=%u size=%dx%d", tex,
				skinCanvasGetWidth(), skinCanvasGetHeight());
			s_TexWarned = false;
		}
	} else if (!s_TexWarned) {
		sysLogPrintf(LOG_WARNING, "skin_editor: canvas texture is 0 while editor active (preview override not applied)");
		s_TexWarned = true;
	}
}

// [SECTION] tool state

s32 skinEditorGetTool(void)
{
	return s_CurrentTool;
}

// A value outside the tool range is ignored. Choosing a tool here also drops a half-made line,
// even when the line tool is chosen again.
void skinEditorSetTool(s32 tool)
{
	if (tool >= SKIN_TOOL_DRAW && tool <= SKIN_TOOL_LINE) {
		s_CurrentTool = tool;
		s_LineStarted = false;
	}
}

s32 skinEditorGetBrushSize(void)
{
	return s_BrushSize;
}

void skinEditorSetBrushSize(s32 size)
{
	s_BrushSize = std::clamp(size, 1, SKIN_EDITOR_MAX_BRUSH);
}

void skinEditorGetColor(u8 *r, u8 *g, u8 *b, u8 *a)
{
	if (r) {
		*r = s_ColorR;
	}
	if (g) {
		*g = s_ColorG;
	}
	if (b) {
		*b = s_ColorB;
	}
	if (a) {
		*a = s_ColorA;
	}
}

void skinEditorSetColor(u8 r, u8 g, u8 b, u8 a)
{
	s_ColorR = r;
	s_ColorG = g;
	s_ColorB = b;
	s_ColorA = a;
	s_syncHsv();
}

void skinEditorGetHsv(f32 *h, f32 *s, f32 *v)
{
	if (h) {
		*h = s_Hue;
	}
	if (s) {
		*s = s_Sat;
	}
	if (v) {
		*v = s_Val;
	}
}

f32 skinEditorGetZoom(void)
{
	return s_Zoom;
}

void skinEditorGetPan(f32 *x, f32 *y)
{
	if (x) {
		*x = s_PanX;
	}
	if (y) {
		*y = s_PanY;
	}
}

s32 skinEditorGetPendingLine(s32 *x, s32 *y)
{
	if (x) {
		*x = s_LineStartX;
	}
	if (y) {
		*y = s_LineStartY;
	}
	return s_LineStarted ? 1 : 0;
}

s32 skinEditorGetShowGrid(void)
{
	return s_ShowGrid ? 1 : 0;
}

s32 skinEditorGetShowUv(void)
{
	return s_ShowUv ? 1 : 0;
}

// [SECTION] screens

namespace {

ImU32 s_rgba(s32 r, s32 g, s32 b, s32 a)
{
	return IM_COL32(r, g, b, a);
}

void s_characterSelector(f32 w, f32 h, f32 scale)
{
	// ImGui wants EndChild for each BeginChild, whatever BeginChild returned, hence the call
	// before this early return and the others like it.
	if (!ImGui::BeginChild("##skin_chars", ImVec2(w, h), ImGuiChildFlags_Border)) {
		ImGui::EndChild();
		return;
	}
	ImGui::TextUnformatted("CHARACTER");
	ImGui::Separator();
	ImGui::Text("Canvas: %dx%d", s_CanvasW, s_CanvasH);
	static const s32 sizes[3] = { 64, 128, 256 };
	for (s32 sz : sizes) {
		char label[16];
		snprintf(label, sizeof(label), "%dx%d", sz, sz);
		ImGui::SameLine();
		if (ImGui::SmallButton(label)) {
			skinEditorSetCanvasSize(sz, sz);
		}
	}
	ImGui::Spacing();
	// An empty list is looked up again once per arming (the hub's activation re-arms it): refreshing it every
	// frame of an empty catalog would write the refresh note and the warning into the log each frame.
	if (s_NumCharEntries == 0 && !s_EmptyListLogged) {
		refreshCharacterList();
		if (s_NumCharEntries == 0) {
			sysLogPrintf(LOG_WARNING, "skin_editor: no ASSET_BODY entries available for character selector");
			s_EmptyListLogged = true;
		}
	}
	// The panel less 120 units, but never so tall that "New Skin" under it leaves the panel (small displays).
	const f32 room = ImGui::GetContentRegionAvail().y - 28.0f * scale - ImGui::GetStyle().ItemSpacing.y;
	// The outer bound wins: the list is at least 120 units tall, even where the panel has less
	// room. At scale 1 a panel of 600 allows up to 480, while one of 200 would allow 80 and still
	// gets 120.
	const f32 listH = std::max(120.0f * scale, std::min(h - 120.0f * scale, room));
	// Any list with entries gets a selection here, so the button below is disabled just when the
	// list is empty.
	if (s_SelectedChar < 0 && s_NumCharEntries > 0) {
		skinEditorSelectChar(0);
		sysLogPrintf(LOG_NOTE, "skin_editor: auto-selected first character body='%s' head='%s'", s_PreviewBodyId,
			s_PreviewHeadId);
	}
	if (ImGui::BeginListBox("##skin_char_list", ImVec2(-1.0f, listH))) {
		for (s32 i = 0; i < s_NumCharEntries; i++) {
			ImGui::PushID(i);
			const bool selected = i == s_SelectedChar;
			if (ImGui::Selectable(s_CharEntries[i].name, selected)) {
				skinEditorSelectChar(i);
				sysLogPrintf(LOG_NOTE, "SKIN_EDITOR: selected char %d '%s' body='%s' head='%s'", i,
					s_CharEntries[i].name, s_PreviewBodyId, s_PreviewHeadId);
			} else if (!selected && ImGui::IsItemFocused() && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
				// Keyboard or pad focus moved onto the row.
				skinEditorSelectChar(i);
			}
			ImGui::PopID();
		}
		ImGui::EndListBox();
	}
	const bool none = s_SelectedChar < 0;
	ImGui::BeginDisabled(none);
	if (QvButton("New Skin", ImGui::GetContentRegionAvail().x, 28.0f * scale)) {
		skinEditorStartSession();
	}
	ImGui::EndDisabled();
	ImGui::EndChild();
}

void s_previewPanel(f32 w, f32 h, f32 scale)
{
	if (!ImGui::BeginChild("##skin_preview", ImVec2(w, h), ImGuiChildFlags_Border)) {
		ImGui::EndChild();
		return;
	}
	ImGui::TextUnformatted("3D PREVIEW");
	ImGui::Separator();
	if (!s_PreviewBodyId[0]) {
		ImGui::TextDisabled("Select a character to\npreview the model.");
	} else {
		// Half a radian per second whatever the frame rate, so a full turn takes about 12.6
		// seconds. Subtracting a turn, not resetting to 0, keeps the motion even at the wrap.
		s_PreviewRotAngle += 0.5f * ImGui::GetIO().DeltaTime;
		if (s_PreviewRotAngle > kTwoPi) {
			s_PreviewRotAngle -= kTwoPi;
		}
		qvguiCharPreviewSetRotY(s_PreviewRotAngle);
		qvguiCharPreviewRequest(s_PreviewHeadId, s_PreviewBodyId);
		const s32 ready = qvguiCharPreviewIsReady();
		const u32 tex = qvguiCharPreviewGetTextureId();
		// The request is made every frame, but the log gets a line just when the body, the head,
		// the readiness or the texture changed since the last one.
		if (!s_PreviewLogged || strcmp(s_LoggedBody, s_PreviewBodyId) != 0 || strcmp(s_LoggedHead, s_PreviewHeadId) != 0
			|| ready != s_LoggedReady || tex != s_LoggedTex) {
			sysLogPrintf(LOG_NOTE,
				"skin_editor.preview: request body='%s' head='%s' ready=%d tex=%u editor_active=%d", s_PreviewBodyId,
				s_PreviewHeadId, ready, tex, s_EditorActive ? 1 : 0);
			s_PreviewLogged = true;
			s_copyId(s_LoggedBody, sizeof(s_LoggedBody), s_PreviewBodyId);
			s_copyId(s_LoggedHead, sizeof(s_LoggedHead), s_PreviewHeadId);
			s_LoggedReady = ready;
			s_LoggedTex = tex;
		}
		if (ready && tex) {
			const ImVec2 avail = ImGui::GetContentRegionAvail();
			// Square, limited by the smaller side, with 20 units kept free below for the capture
			// note and a floor of 32 for tiny panels.
			const f32 side = std::max(32.0f, std::min(avail.x, avail.y - 20.0f * scale));
			// The preview's rows are bottom-up.
			ImGui::Image((ImTextureID)(uintptr_t)tex, ImVec2(side, side), ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f));
		} else {
			ImGui::TextDisabled("(rendering preview...)");
			ImGui::TextDisabled("body=%s", s_PreviewBodyId);
			if (s_PreviewHeadId[0]) {
				ImGui::TextDisabled("head=%s", s_PreviewHeadId);
			} else {
				ImGui::TextDisabled("head=(none)");
			}
		}
		if (s_EditorActive && s_CaptureRequested && !s_CaptureLoaded) {
			ImGui::TextDisabled("Capturing base texture...");
		}
	}
	ImGui::EndChild();
}

// Draws from back to front: checkerboard, canvas texture, grid, UV lines, border, brush outline.
// The mouse goes to skinEditorCanvasInput last, so paint made in this frame is composited by the
// next frame's skinEditorSessionStep.
void renderCanvas(f32 w, f32 h, f32 scale)
{
	const bool open = ImGui::BeginChild("##skin_canvas_region", ImVec2(w, h), ImGuiChildFlags_Border,
		ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
	const s32 cw = skinCanvasGetWidth(), ch = skinCanvasGetHeight();
	if (!open || cw <= 0 || ch <= 0) {
		ImGui::EndChild();
		return;
	}
	const ImVec2 regionMin = ImGui::GetCursorScreenPos();
	const ImVec2 avail = ImGui::GetContentRegionAvail();
	const f32 imgW = cw * s_Zoom, imgH = ch * s_Zoom;
	// Centred in the region, then moved by the pan. With 800 available and a 64-pixel canvas at
	// zoom 8, the image is 512 wide and starts 144 from the left. The image's centre stays put as
	// the zoom changes.
	const f32 ix = regionMin.x + (avail.x - imgW) * 0.5f + s_PanX;
	const f32 iy = regionMin.y + (avail.y - imgH) * 0.5f + s_PanY;
	ImDrawList *dl = ImGui::GetWindowDrawList();
	dl->AddRectFilled(ImVec2(ix, iy), ImVec2(ix + imgW, iy + imgH), s_rgba(40, 40, 40, 255));
	// Checker squares are two canvas pixels wide, but at least 2 on screen. The column count
	// rounds up, so the last square may pass the edge and the clip rectangle cuts it: an image 40
	// wide with squares of 16 gets three columns, the last one halved.
	const f32 sq = std::max(2.0f, s_Zoom * 2.0f);
	dl->PushClipRect(ImVec2(ix, iy), ImVec2(ix + imgW, iy + imgH), true);
	const s32 cols = (s32)ceilf(imgW / sq), rows = (s32)ceilf(imgH / sq);
	for (s32 r = 0; r < rows; r++) {
		for (s32 c = 0; c < cols; c++) {
			if ((r + c) % 2 == 0) {
				const f32 x0 = ix + c * sq, y0 = iy + r * sq;
				dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + sq, y0 + sq), s_rgba(60, 60, 60, 255));
			}
		}
	}
	dl->PopClipRect();
	const u32 tex = skinCanvasGetGlTexture();
	if (tex) {
		dl->AddImage((ImTextureID)(uintptr_t)tex, ImVec2(ix, iy), ImVec2(ix + imgW, iy + imgH), ImVec2(0, 0),
			ImVec2(1, 1));
	}
	// Below a zoom of 4 the lines would lie too close together to read, so the grid is left out
	// even when switched on.
	if (s_ShowGrid && s_Zoom >= 4.0f) {
		for (s32 x = 0; x <= cw; x++) {
			dl->AddLine(ImVec2(ix + x * s_Zoom, iy), ImVec2(ix + x * s_Zoom, iy + imgH), s_rgba(255, 255, 255, 30), 1.0f);
		}
		for (s32 y = 0; y <= ch; y++) {
			dl->AddLine(ImVec2(ix, iy + y * s_Zoom), ImVec2(ix + imgW, iy + y * s_Zoom), s_rgba(255, 255, 255, 30), 1.0f);
		}
	}
	if (s_ShowUv) {
		const s32 n = skinUvGetNumLines();
		for (s32 i = 0; i < n; i++) {
			f32 u0, v0, u1, v1;
			skinUvGetLine(i, &u0, &v0, &u1, &v1);
			// The line ends are fractions of the image, so they follow zoom and pan without being
			// extracted again.
			dl->AddLine(ImVec2(ix + u0 * imgW, iy + v0 * imgH), ImVec2(ix + u1 * imgW, iy + v1 * imgH),
				s_rgba(255, 128, 0, 100), 1.0f);
		}
	}
	dl->AddRect(ImVec2(ix, iy), ImVec2(ix + imgW, iy + imgH), s_rgba(0, 200, 255, 120), 0.0f, 0, 1.0f);

	// The whole region takes the mouse; middle-drag pans, so all three buttons belong to it.
	ImGui::SetCursorScreenPos(regionMin);
	// ImGui does not accept a button of zero size, hence the lower bound of 1.
	ImGui::InvisibleButton("##skin_canvas", ImVec2(std::max(1.0f, avail.x), std::max(1.0f, avail.y)),
		ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight | ImGuiButtonFlags_MouseButtonMiddle);
	const ImGuiIO &io = ImGui::GetIO();
	SkinCanvasInput in = {};
	// The button stays active while a press that began on it is held, so a pan or a stroke goes on
	// when the mouse leaves the region.
	in.hovered = ImGui::IsItemHovered() || ImGui::IsItemActive();
	in.mouseX = io.MousePos.x;
	in.mouseY = io.MousePos.y;
	in.imageX = ix;
	in.imageY = iy;
	in.leftClicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left, false);
	in.leftDown = ImGui::IsMouseDown(ImGuiMouseButton_Left);
	in.rightDown = ImGui::IsMouseDown(ImGuiMouseButton_Right);
	in.altHeld = io.KeyAlt;
	in.wheel = io.MouseWheel;
	// A threshold of 0 makes the pan follow from the first pixel instead of waiting for ImGui's
	// usual drag distance.
	in.middleDragging = ImGui::IsMouseDragging(ImGuiMouseButton_Middle, 0.0f);
	in.dragDX = io.MouseDelta.x;
	in.dragDY = io.MouseDelta.y;
	s32 px, py;
	if (in.hovered && skinEditorCanvasPixelAt(in.mouseX, in.mouseY, ix, iy, &px, &py)) {
		const s32 s = s_BrushSize;
		const f32 bx = ix + (px - s / 2) * s_Zoom, by = iy + (py - s / 2) * s_Zoom;
		dl->AddRect(ImVec2(bx, by), ImVec2(bx + s * s_Zoom, by + s * s_Zoom), s_rgba(255, 255, 0, 180));
		char readout[64];
		snprintf(readout, sizeof(readout), "(%d, %d) Zoom: %.0fx", px, py, s_Zoom);
		const ImVec2 wmin = ImGui::GetWindowPos(), wsz = ImGui::GetWindowSize();
		dl->AddText(ImVec2(wmin.x + 4.0f * scale, wmin.y + wsz.y - 18.0f * scale),
			ImGui::GetColorU32(ImGuiCol_TextDisabled), readout);
	}
	skinEditorCanvasInput(&in);
	ImGui::EndChild();
}

void s_statusLine(const char *text, bool ok)
{
	if (text && text[0]) {
		// The text goes through a format of its own, so a percent sign in it, as in a file name,
		// is printed as it is.
		ImGui::TextColored(ok ? qvguiVec4TintSuccess(255) : qvguiVec4TintDanger(255), "%s", text);
	}
}

void s_toolPanel(f32 w, f32 h, f32 scale)
{
	if (!ImGui::BeginChild("##skin_tools", ImVec2(w, h), ImGuiChildFlags_Border)) {
		ImGui::EndChild();
		return;
	}
	const ImGuiStyle &style = ImGui::GetStyle();
	const f32 panelW = ImGui::GetContentRegionAvail().x;
	ImGui::TextUnformatted("TOOLS");
	ImGui::Separator();
	const f32 toolW = (panelW - 2.0f * style.ItemSpacing.x) / 2.5f;
	for (s32 t = 0; t < 5; t++) {
		char label[32];
		snprintf(label, sizeof(label), "[%d] %s", t + 1, s_ToolNames[t]);
		if (t % 2 == 1) {
			ImGui::SameLine();
		}
		// Remembered before the button, which may change s_CurrentTool: the pop below has to match
		// the push above, or ImGui's colour stack gets out of step.
		const bool current = t == s_CurrentTool;
		if (current) {
			ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.1f, 0.4f, 0.7f, 0.9f));
			ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.15f, 0.5f, 0.8f, 0.95f));
		}
		if (QvButton(label, toolW, 24.0f * scale)) {
			skinEditorSetTool(t);
		}
		if (current) {
			ImGui::PopStyleColor(2);
		}
	}
	ImGui::Text("Brush Size: %d px", s_BrushSize);
	ImGui::SetNextItemWidth(-1.0f);
	ImGui::SliderInt("##skin_brush", &s_BrushSize, 1, SKIN_EDITOR_MAX_BRUSH, "%d");
	// Ctrl+click on an ImGui slider lets the user type a number past its ends, so the range is
	// enforced again.
	s_BrushSize = std::clamp(s_BrushSize, 1, SKIN_EDITOR_MAX_BRUSH);

	ImGui::Separator();
	ImGui::TextUnformatted("COLOR");
	{
		const ImVec2 p = ImGui::GetCursorScreenPos();
		const f32 sw = 32.0f * scale;
		ImDrawList *dl = ImGui::GetWindowDrawList();
		dl->AddRectFilled(p, ImVec2(p.x + sw, p.y + sw), s_rgba(s_ColorR, s_ColorG, s_ColorB, s_ColorA));
		dl->AddRect(p, ImVec2(p.x + sw, p.y + sw), s_rgba(255, 255, 255, 180));
		ImGui::Dummy(ImVec2(sw, sw));
	}
	// ImGui's picker works with hue in 0..1. It is fed from the stored HSV and not from the RGB
	// bytes, so dragging value down to black and up again keeps the hue and saturation.
	f32 hsv[3] = { s_Hue / 360.0f, s_Sat, s_Val };
	ImGui::SetNextItemWidth(panelW);
	if (ImGui::ColorPicker3("##skin_picker", hsv,
			ImGuiColorEditFlags_PickerHueBar | ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel
				| ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_InputHSV | ImGuiColorEditFlags_DisplayHSV)) {
		s_Hue = std::clamp(hsv[0], 0.0f, 1.0f) * 360.0f;
		s_Sat = std::clamp(hsv[1], 0.0f, 1.0f);
		s_Val = std::clamp(hsv[2], 0.0f, 1.0f);
		// Goes from HSV to RGB without a sync back, which would replace the picker's values by
		// those the rounded bytes give.
		hsvToRgb(s_Hue, s_Sat, s_Val, &s_ColorR, &s_ColorG, &s_ColorB);
	}
	s32 alpha = s_ColorA;
	ImGui::SetNextItemWidth(-1.0f);
	if (ImGui::SliderInt("Alpha", &alpha, 0, 255)) {
		s_ColorA = (u8)std::clamp(alpha, 0, 255);
	}
	if (s_NumRecentColors > 0) {
		ImGui::TextUnformatted("Recent:");
		const f32 sw = 16.0f * scale;
		for (s32 i = 0; i < s_NumRecentColors; i++) {
			ImGui::SameLine();
			const u32 c = s_RecentColors[i];
			ImGui::PushID(i);
			// The inverse of s_packCurrent: red sits in the top byte and alpha in the lowest.
			const ImVec4 col((c >> 24 & 255) / 255.0f, (c >> 16 & 255) / 255.0f, (c >> 8 & 255) / 255.0f,
				(c & 255) / 255.0f);
			if (ImGui::ColorButton("##skin_recent", col, ImGuiColorEditFlags_AlphaPreview, ImVec2(sw, sw))) {
				skinEditorPickRecentColor(i);
			}
			ImGui::PopID();
		}
	}

	ImGui::Separator();
	ImGui::TextUnformatted("LAYERS");
	const s32 n = skinCanvasGetNumLayers();
	// Counted down so the topmost layer heads the list; the canvas composites from index 0 upward.
	for (s32 i = n - 1; i >= 0; i--) {
		// The index keeps the widgets apart when names repeat: removing Layer 1 of Background,
		// Layer 1, Layer 2 and then adding one gives two layers called Layer 2.
		ImGui::PushID(i);
		bool vis = skinCanvasGetLayerVisible(i) != 0;
		if (ImGui::Checkbox("##vis", &vis)) {
			skinCanvasSetLayerVisible(i, vis ? 1 : 0);
		}
		ImGui::SameLine();
		// Held in a local for the same reason as the current tool above: the layer's button may
		// change the active layer before the colour is popped.
		const bool active = i == skinCanvasGetActiveLayer();
		if (active) {
			ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.1f, 0.3f, 0.6f, 0.9f));
		}
		if (ImGui::Button(skinCanvasGetLayerName(i), ImVec2(-1.0f, 0.0f))) {
			skinCanvasSetActiveLayer(i);
		}
		if (active) {
			ImGui::PopStyleColor();
			f32 op = skinCanvasGetLayerOpacity(i);
			ImGui::SetNextItemWidth(-1.0f);
			if (ImGui::SliderFloat("##opacity", &op, 0.0f, 1.0f, "%.2f")) {
				skinCanvasSetLayerOpacity(i, op);
			}
			s32 mode = skinCanvasGetLayerBlendMode(i);
			// The position in this table is passed on as the blend mode, so its order has to match
			// the SKIN_BLEND values, as s_BlendNames in the canvas does.
			static const char *const modes[6] = { "Normal", "Multiply", "Screen", "Hue", "Burn", "Saturation" };
			ImGui::SetNextItemWidth(-1.0f);
			if (ImGui::Combo("##blend", &mode, modes, 6)) {
				skinCanvasSetLayerBlendMode(i, mode);
			}
		}
		ImGui::PopID();
	}
	const f32 halfW = (panelW - 3.0f * style.ItemSpacing.x) / 2.0f;
	if (ImGui::Button("+ Add", ImVec2(halfW, 0.0f))) {
		skinCanvasAddLayer();
	}
	ImGui::SameLine();
	if (ImGui::Button("- Remove", ImVec2(halfW, 0.0f))) {
		// The canvas refuses to remove its last layer, and moves the active index down when the
		// topmost one goes.
		skinCanvasRemoveLayer(skinCanvasGetActiveLayer());
	}

	ImGui::Separator();
	ImGui::TextUnformatted("ACTIONS");
	const f32 fullW = ImGui::GetContentRegionAvail().x;
	if (QvButton("Export Template", fullW, 0.0f)) {
		skinEditorOpenExportDialog(skinEditorGetSelectedCharName());
	}
	if (QvButton("Import Image", fullW, 0.0f)) {
		skinEditorOpenImportDialog();
	}
	if (QvButton("QV Style", fullW, 0.0f)) {
		skinEditorOpenDownrezDialog();
	}
	ImGui::Spacing();
	ImGui::PushStyleColor(ImGuiCol_Button, qvguiVec4TintSuccess(200));
	ImGui::PushStyleColor(ImGuiCol_ButtonHovered, qvguiVec4TintSuccess(240));
	if (QvButton("Save as Mod", fullW, 28.0f * scale)) {
		skinEditorOpenSaveDialog(skinEditorGetSelectedCharName());
	}
	ImGui::PopStyleColor(2);
	bool ok = false;
	const char *save = skinEditorGetSaveStatus(&ok);
	// Drawn before the next status is fetched, because both calls write the same ok.
	s_statusLine(save, ok);
	const char *exp = skinEditorGetExportStatus(&ok);
	s_statusLine(exp, ok);

	ImGui::Separator();
	ImGui::TextUnformatted("PROJECT");
	// Ends the session but keeps the character, so the selector opens on the same row.
	if (QvButton("Back to Characters", fullW, 0.0f)) {
		skinEditorEndSession();
		skinEditorDismissDialogs();
		skinEditorDialogsClearStatus();
	} else if (QvButton("New Skin##project", fullW, 0.0f)) {
		skinEditorEndSession();
		skinEditorDismissDialogs();
		// This path also forgets the character. The selector picks the first row again when it is
		// next drawn, as it does for any selection of -1.
		s_PreviewBodyId[0] = '\0';
		s_PreviewHeadId[0] = '\0';
		s_SelectedChar = -1;
		skinEditorDialogsNewSkinReset();
	}
	ImGui::EndChild();
}

} // namespace

// [SECTION] hub hooks

extern "C" void qvguiSkinEditorRender(float contentW, float contentH, float scale)
{
	const s32 active = s_EditorActive ? 1 : 0;
	if (active != s_LoggedActive) {
		sysLogPrintf(LOG_NOTE, "skin_editor: editor_active -> %d", active);
		s_LoggedActive = active;
	}
	if (s_EditorActive) {
		// Runs before the panels, so they draw a texture that already holds the paint of the frame
		// before.
		skinEditorSessionStep();
	} else {
		// Repeated in each frame without a session, so the selector's preview shows the body in
		// its own texture. Clearing the flag lets a later session warn anew.
		qvguiCharPreviewClearSkinOverride();
		s_TexWarned = false;
	}
	// The last panel of a row takes what is left of the row, so the hub's padding never pushes it past the edge.
	if (!s_EditorActive) {
		s_characterSelector(contentW * 0.5f, contentH, scale);
		ImGui::SameLine();
		s_previewPanel(ImGui::GetContentRegionAvail().x, contentH, scale);
		return;
	}
	renderCanvas(contentW * 0.45f, contentH, scale);
	ImGui::SameLine();
	s_previewPanel(contentW * 0.25f, contentH, scale);
	ImGui::SameLine();
	s_toolPanel(ImGui::GetContentRegionAvail().x, contentH, scale);
	// Typing into a field (a dialog's name) must not also pick tools, toggle overlays or reopen a dialog, and a
	// modal dialog in front keeps the keys from the canvas behind it.
	const bool typing = ImGui::GetIO().WantTextInput;
	// The session is tested again here and below, because the tool panel's project buttons may
	// have ended it earlier in this same frame.
	if (s_EditorActive && !typing
		&& ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows | ImGuiFocusedFlags_NoPopupHierarchy)) {
		skinEditorHandleActions();
	}
	// Stands outside the focus test, so saving does not depend on which window has the focus;
	// typing in a text field still blocks it.
	if (s_EditorActive && !typing && actionPressed(0, ACTION_SKIN_SAVE)) {
		skinEditorOpenSaveDialog(nullptr);
	}
	if (s_EditorActive) {
		skinEditorRenderDialogs(scale);
	}
}

// The refresh also re-arms the selector's lookup of an empty list, through the flag that
// refreshCharacterList clears.
extern "C" void qvguiSkinEditorRefresh(void)
{
	refreshCharacterList();
	sysLogPrintf(LOG_NOTE, "skin_editor: refresh requested by Modding Hub");
}

extern "C" void qvguiSkinEditorDismissTransientUi(void)
{
	// The canvas and the session are kept, so the painting is still there when the editor is drawn
	// again.
	skinEditorDismissDialogs();
	// The hub is closing: with a session open, the override would otherwise dress the character of every other
	// screen's preview in the canvas until the editor draws again (its next frame sets it back).
	qvguiCharPreviewClearSkinOverride();
	sysLogPrintf(LOG_NOTE, "skin_editor: transient popups/dialogs dismissed");
}

// Returns 1 when Escape was used up by leaving a paint session, and 0 when there was none to
// leave. Unsaved paint is dropped with the session, while the selected character stays.
extern "C" int qvguiSkinEditorTryConsumeHubEscape(void)
{
	if (!s_EditorActive) {
		return 0;
	}
	skinEditorEndSession();
	skinEditorDialogsClearStatus();
	skinEditorDismissDialogs();
	sysLogPrintf(LOG_NOTE, "skin_editor: hub Escape \xe2\x80\x94 exited paint session to character select");
	return 1;
}
