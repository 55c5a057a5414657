#ifndef QV_QVGUI_SKIN_EDITOR_H
#define QV_QVGUI_SKIN_EDITOR_H
/*
 * The skin editor, tool 5 of the modding hub: a list of the catalog's
 * character bodies with a rotating preview, and a paint session that takes
 * the selected body's texture from the character preview into the canvas's
 * locked Background layer, paints above it with five tools and shows the
 * canvas texture on the preview's character as it changes. The four dialogs
 * of the tool panel live in qvgui_skin_editor_dialogs.cpp. Main thread only;
 * the state is file-local and lives for the whole process.
 *
 * The hub's four hooks (render, refresh, dismiss, escape) are declared with
 * the hub's tools (qvgui_moddinghub_tools.h). What follows is the editor's
 * work below the screens, which the screens call with the GUI's input and
 * which tests drive without a GUI frame.
 */
#include "types.h"

enum SkinEditorTool {
	SKIN_TOOL_DRAW = 0,
	SKIN_TOOL_ERASE = 1,
	SKIN_TOOL_FILL = 2,
	SKIN_TOOL_EYEDROP = 3,
	SKIN_TOOL_LINE = 4,
};

#define SKIN_EDITOR_MAX_CHARS 128
#define SKIN_EDITOR_MAX_RECENT 8
#define SKIN_EDITOR_MAX_BRUSH 8

// [SECTION] painting

/* An s x s square (s the brush size) whose first column and row are at the
 * pixel less s / 2, written pixel by pixel into the active layer (outside
 * pixels and a locked layer are skipped). */
void drawPixelBrush(s32 x, s32 y, u8 r, u8 g, u8 b, u8 a);
/* The integer Bresenham walk from (x0, y0) to (x1, y1), the brush at each
 * point, the end point included. */
void drawBresenhamLine(s32 x0, s32 y0, s32 x1, s32 y1, u8 r, u8 g, u8 b, u8 a);
/* Four-connected fill of the active layer's buffer from (x, y) over the
 * start pixel's exact value; writes the buffer directly, so a locked layer
 * is filled too. */
void floodFill(s32 x, s32 y, u8 r, u8 g, u8 b, u8 a);

/* Hue in degrees (0..360), saturation and value in 0..1. */
void rgbToHsv(u8 r, u8 g, u8 b, f32 *h, f32 *s, f32 *v);
void hsvToRgb(f32 h, f32 s, f32 v, u8 *r, u8 *g, u8 *b);

/* The current colour into the recent colours: ignored when already there,
 * else in front, at most 8 kept. */
void pushRecentColor(void);
s32 skinEditorGetNumRecentColors(void);
/* Packed red << 24 | green << 16 | blue << 8 | alpha; 0 outside the list. */
u32 skinEditorGetRecentColor(s32 idx);
/* A recent colour swatch clicked: it becomes the current colour (alpha
 * included), the list keeps its order. */
void skinEditorPickRecentColor(s32 idx);

// [SECTION] the canvas's input

/* One frame of the canvas area's input, as the screen reads it from the GUI. */
typedef struct SkinCanvasInput {
	s32 hovered;           /* the canvas area is hovered */
	f32 mouseX, mouseY;    /* mouse position, screen units */
	f32 imageX, imageY;    /* the image's top-left corner, screen units */
	s32 leftClicked;       /* left button pressed this frame */
	s32 leftDown, rightDown;
	s32 altHeld;
	f32 wheel;             /* mouse wheel: > 0 zooms in, < 0 out */
	s32 middleDragging;
	f32 dragDX, dragDY;    /* mouse movement this frame while middle-dragging */
} SkinCanvasInput;

/* The pixel under the mouse (the integer part of (mouse - corner) / zoom);
 * returns 1 when it lies on the canvas. */
s32 skinEditorCanvasPixelAt(f32 mouseX, f32 mouseY, f32 imageX, f32 imageY, s32 *px, s32 *py);
/* Zoom, pan and the tools for one frame of input. */
void skinEditorCanvasInput(const SkinCanvasInput *in);
/* The skin actions of the action map for player 0 (brush, tools, overlays,
 * undo, redo); the screen calls it while the hub has keyboard focus. */
void skinEditorHandleActions(void);

// [SECTION] session and list

/* Rebuilds the character list from the catalog's enabled bodies. */
void refreshCharacterList(void);
s32 skinEditorGetNumChars(void);
const char *skinEditorGetCharId(s32 idx);
/* Selects a row (copies its body id and the body's default head). */
void skinEditorSelectChar(s32 idx);
s32 skinEditorGetSelectedChar(void);
const char *skinEditorGetPreviewHeadId(void);

/* "New Skin" of the character selector: the canvas at the chosen size with
 * a paint layer, the session opened, the capture requested. 0 or -1 (no row
 * selected, or the canvas could not be made). */
s32 skinEditorStartSession(void);
/* Ends the session: override cleared, capture consumed, outline cleared,
 * canvas destroyed. */
void skinEditorEndSession(void);
s32 skinEditorIsActive(void);
/* Ends any session and puts back every setting and log note as at start (tests only). */
void skinEditorResetForTests(void);
/* The canvas size the next "New Skin" uses (64, 128 or 256 each way). */
void skinEditorSetCanvasSize(s32 w, s32 h);
/* The capture step of a frame of the session: loads a ready capture into
 * layer 0, then updates the canvas and hands its texture to the preview. */
void skinEditorSessionStep(void);
s32 skinEditorCaptureLoaded(void);

// [SECTION] tool state

s32 skinEditorGetTool(void);
/* Selecting a tool from the panel also clears a pending line. */
void skinEditorSetTool(s32 tool);
s32 skinEditorGetBrushSize(void);
void skinEditorSetBrushSize(s32 size);
void skinEditorGetColor(u8 *r, u8 *g, u8 *b, u8 *a);
/* Sets red, green, blue, alpha and recomputes hue, saturation and value. */
void skinEditorSetColor(u8 r, u8 g, u8 b, u8 a);
void skinEditorGetHsv(f32 *h, f32 *s, f32 *v);
f32 skinEditorGetZoom(void);
void skinEditorGetPan(f32 *x, f32 *y);
/* 1 with the first end when a line is pending. */
s32 skinEditorGetPendingLine(s32 *x, s32 *y);
s32 skinEditorGetShowGrid(void);
s32 skinEditorGetShowUv(void);

#endif
