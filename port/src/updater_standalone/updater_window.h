#ifndef QV_UPDATER_WINDOW_H
#define QV_UPDATER_WINDOW_H
/*
 * The updater's window layer: one window with a fixed set of controls
 * (labels, buttons, a check box, a release list, a notes box, a progress
 * bar and a status line), a queue of posted messages, and modal message
 * boxes. The updater logic sees only control ids, texts and messages; a
 * back-end turns them into pixels and input.
 *
 * Back-ends, chosen once by updwinCreate:
 *   - SDL2 + OpenGL + Dear ImGui (updater_window_imgui.cpp): the real window.
 *   - headless (updater_window_headless.cpp): no drawing; message boxes go
 *     to standard error and answer at once (from a queue of scripted
 *     answers, else No/Cancel), so nothing ever waits for a click.
 *
 * Threads: updwinPostMessage may be called from any thread (it also wakes
 * the window thread); everything else belongs to the window thread. Input
 * never calls the updater directly: a click posts UPD_WM_COMMAND with the
 * control id, a row click UPD_WM_NOTIFY, the window's close button
 * UPD_WM_CLOSE, exactly as the workers post their messages.
 */
#include <stddef.h>
#include <vector>

#include "types.h"

// Message box kinds and answers.
#define UPDWIN_MB_OK          0x00
#define UPDWIN_MB_OKCANCEL    0x01
#define UPDWIN_MB_YESNO       0x04
#define UPDWIN_MB_ICONERROR   0x10
#define UPDWIN_MB_ICONQUESTION 0x20
#define UPDWIN_MB_ICONWARNING 0x30
#define UPDWIN_MB_ICONINFO    0x40
#define UPDWIN_IDOK     1
#define UPDWIN_IDCANCEL 2
#define UPDWIN_IDYES    6
#define UPDWIN_IDNO     7

#define UPDWIN_CLIENT_W 720
#define UPDWIN_CLIENT_H 620
#define UPDWIN_PROGRESS_MAX 1000

typedef struct updwin_row {
	char version[32];
	char type[16];
	char title[128];
} updwin_row;

typedef struct updwin_rect {
	s32 x, y, w, h;
} updwin_rect;

// Where the controls sit for a client area of cw × ch pixels; false when
// the area is too small to lay out (nothing moves then).
bool updwinLayout(s32 cw, s32 ch, s32 id, updwin_rect *out);
// Width of the list's "Title" column for a client width.
s32 updwinTitleColumnWidth(s32 cw);

// [SECTION] life
s32 updwinCreate(s32 headless);        /* 0, or -1 when the window cannot be made */
void updwinDestroy(void);
s32 updwinIsOpen(void);
s32 updwinIsHeadless(void);
const char *updwinLastError(void);

// [SECTION] messages
void updwinPostMessage(u32 msg, u64 wParam, s64 lParam);
s32 updwinPeekMessage(u32 *msg, u64 *wParam, s64 *lParam);
s32 updwinHasMessages(void);
void updwinClearMessages(void);
// The window procedure messages are dispatched to (also from inside a modal
// message box, as a native modal loop does).
typedef void (*updwin_proc)(u32 msg, u64 wParam, s64 lParam);
void updwinSetProc(updwin_proc proc);
// Dispatches every queued message but UPD_WM_QUIT; 1 when a quit is waiting.
s32 updwinDispatchPending(void);

// [SECTION] frames
void updwinPumpEvents(s32 waitMs);     /* input, or wait up to waitMs for a posted message */
void updwinDraw(void);
// Draws one frame and reads it back as RGBA rows, top row first.
s32 updwinCaptureFrame(std::vector<u8> *rgba, s32 *w, s32 *h);
void updwinGetClientSize(s32 *cw, s32 *ch);

// [SECTION] controls
void updwinSetText(s32 id, const char *text);
const char *updwinGetText(s32 id);
void updwinEnable(s32 id, s32 enabled);
s32 updwinIsEnabled(s32 id);
void updwinShow(s32 id, s32 visible);
s32 updwinIsVisible(s32 id);
void updwinSetChecked(s32 id, s32 checked);
s32 updwinIsChecked(s32 id);
void updwinProgressSetPos(s32 pos);
s32 updwinProgressGetPos(void);
void updwinListClear(void);
void updwinListAddRow(const char *version, const char *type, const char *title);
s32 updwinListCount(void);
const updwin_row *updwinListRow(s32 row);
void updwinListSelect(s32 row);
s32 updwinListSelected(void);

// What a user does, as the back-ends report it (tests call these too).
void updwinClick(s32 id);              /* a button or the check box */
void updwinClickRow(s32 row);
void updwinRequestClose(void);

// [SECTION] message boxes
s32 updwinMessageBox(const char *text, const char *caption, u32 flags);
// Scripted answers for the next boxes (tests; any back-end), and what the
// boxes showed.
void updwinHeadlessQueueAnswer(s32 answer);
s32 updwinBoxCount(void);
const char *updwinBoxCaption(s32 idx);
const char *updwinBoxText(s32 idx);

// [SECTION] back-end interface (the two back-end files)
typedef struct updwin_backend {
	s32 (*create)(void);
	void (*destroy)(void);
	void (*pumpEvents)(s32 waitMs);
	void (*draw)(std::vector<u8> *capture, s32 *w, s32 *h);
	s32 (*messageBox)(const char *text, const char *caption, u32 flags);
	void (*wake)(void);                /* any thread */
	void (*clientSize)(s32 *cw, s32 *ch);
} updwin_backend;

extern const updwin_backend g_UpdwinImgui;
extern const updwin_backend g_UpdwinHeadless;

// Shared with the back-ends: waits on the posted-message queue; records
// why a window could not be made.
void updwinWaitForMessage(s32 waitMs);
void updwinSetLastError(const char *text);

#endif
