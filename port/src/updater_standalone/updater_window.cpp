/*
 * The window layer's shared part: the state of every control, the queue of
 * posted messages, the layout, and the choice of back-end (see
 * updater_window.h). The back-ends read the control state when they draw
 * and report input through updwinClick / updwinClickRow /
 * updwinRequestClose.
 *
 * Index
 *   [SECTION] controls
 *   [SECTION] layout
 *   [SECTION] messages
 *   [SECTION] life and frames
 *   [SECTION] message boxes
 */
#include "updater_window.h"

#include <stdio.h>
#include <string.h>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "updater.h"

namespace {

// updwinCreate resets each control to these defaults, so text set before it is lost.
struct Control {
	std::string text;
	bool enabled = true;
	bool visible = true;
	bool checked = false;
};

struct Message {
	u32 msg;
	u64 wParam;
	s64 lParam;
};

// These ids bound the table below, indexed by id minus kFirstId. An id outside them is ignored by
// the setters and reads back as empty text or 0.
const s32 kFirstId = UPD_ID_CURRENT_VER;
const s32 kLastId = UPD_ID_LBL_NOTES;

Control s_Controls[kLastId - kFirstId + 1];
std::vector<updwin_row> s_Rows;
s32 s_Selected = -1;
s32 s_ProgressPos;

std::mutex s_QueueLock;
std::condition_variable s_QueueCv;
std::deque<Message> s_Queue;

const updwin_backend *s_Backend;
std::mutex s_BackendLock;             /* the back-end's wake against its destruction */
updwin_proc s_Proc;
std::string s_LastError;

// updwinCreate clears the recorded captions and texts but not this queue, so answers can be
// scripted before the window exists.
std::deque<s32> s_Answers;
std::vector<std::string> s_BoxCaptions;
std::vector<std::string> s_BoxTexts;

Control *s_control(s32 id)
{
	return (id >= kFirstId && id <= kLastId) ? &s_Controls[id - kFirstId] : NULL;
}

// Text too long for the field is cut and still terminated: a 40-character version keeps its first
// 31 in a 32-byte field.
void s_copyField(char *dst, size_t size, const char *src)
{
	snprintf(dst, size, "%s", src ? src : "");
}

} // namespace

// [SECTION] controls

void updwinSetText(s32 id, const char *text)
{
	if (Control *c = s_control(id)) {
		c->text = text ? text : "";
	}
}

// The pointer reaches into the stored string, so it is good only until that control's text is next
// changed or reset.
const char *updwinGetText(s32 id)
{
	Control *c = s_control(id);
	return c ? c->text.c_str() : "";
}

void updwinEnable(s32 id, s32 enabled)
{
	if (Control *c = s_control(id)) {
		c->enabled = enabled != 0;
	}
}

s32 updwinIsEnabled(s32 id)
{
	Control *c = s_control(id);
	return c && c->enabled;
}

void updwinShow(s32 id, s32 visible)
{
	if (Control *c = s_control(id)) {
		c->visible = visible != 0;
	}
}

s32 updwinIsVisible(s32 id)
{
	Control *c = s_control(id);
	return c && c->visible;
}

void updwinSetChecked(s32 id, s32 checked)
{
	if (Control *c = s_control(id)) {
		c->checked = checked != 0;
	}
}

s32 updwinIsChecked(s32 id)
{
	Control *c = s_control(id);
	return c && c->checked;
}

void updwinProgressSetPos(s32 pos)
{
	// 1500 is stored as 1000 and -5 as 0, which keeps a back-end's fraction within 0 to 1.
	s_ProgressPos = pos < 0 ? 0 : pos > UPDWIN_PROGRESS_MAX ? UPDWIN_PROGRESS_MAX : pos;
}

s32 updwinProgressGetPos(void)
{
	return s_ProgressPos;
}

void updwinListClear(void)
{
	s_Rows.clear();
	s_Selected = -1;
}

void updwinListAddRow(const char *version, const char *type, const char *title)
{
	updwin_row r;
	s_copyField(r.version, sizeof(r.version), version);
	s_copyField(r.type, sizeof(r.type), type);
	s_copyField(r.title, sizeof(r.title), title);
	s_Rows.push_back(r);
}

s32 updwinListCount(void)
{
	return (s32)s_Rows.size();
}

// The row lives inside s_Rows, so adding or clearing rows can invalidate the pointer.
const updwin_row *updwinListRow(s32 row)
{
	return (row >= 0 && row < (s32)s_Rows.size()) ? &s_Rows[(size_t)row] : NULL;
}

void updwinListSelect(s32 row)
{
	s_Selected = (row >= 0 && row < (s32)s_Rows.size()) ? row : -1;
}

s32 updwinListSelected(void)
{
	return s_Selected;
}

void updwinClick(s32 id)
{
	Control *c = s_control(id);
	if (!c || !c->enabled || !c->visible) {
		return;
	}
	// The flip comes before the post, so the window procedure reads the new state when it handles
	// the command.
	if (id == UPD_ID_SHOW_DEV) {
		c->checked = !c->checked; // an automatic check box flips itself
	}
	updwinPostMessage(UPD_WM_COMMAND, (u64)id, 0);
}

void updwinClickRow(s32 row)
{
	// Unlike updwinListSelect, a row out of range leaves the current selection in place.
	if (row < 0 || row >= (s32)s_Rows.size() || !updwinIsEnabled(UPD_ID_LIST)) {
		return;
	}
	s_Selected = row;
	updwinPostMessage(UPD_WM_NOTIFY, UPD_ID_LIST, row);
}

void updwinRequestClose(void)
{
	updwinPostMessage(UPD_WM_CLOSE, 0, 0);
}

// [SECTION] layout

bool updwinLayout(s32 cw, s32 ch, s32 id, updwin_rect *out)
{
	// A margin of 12 pixels on each side: a client width of 720 gives W = 696.
	s32 W = cw - 24;
	if (W <= 0 || ch <= 0) {
		return false;
	}
	updwin_rect r;
	switch (id) {
	case UPD_ID_TITLE: r = { 12, 12, W, 28 }; break;
	case UPD_ID_CURRENT_VER: r = { 12, 46, cw - 232 > 100 ? cw - 232 : 100, 20 }; break;
	case UPD_ID_SHOW_DEV: r = { cw - 212, 46, 200, 20 }; break;
	case UPD_ID_CHECK: r = { 12, 76, 160, 30 }; break;
	case UPD_ID_LBL_RELEASES: r = { 12, 114, W, 18 }; break;
	case UPD_ID_LIST: r = { 12, 134, W, 160 }; break;
	case UPD_ID_LBL_NOTES: r = { 12, 306, W, 18 }; break;
	// At height 620 the notes are 188 high and end at 514, 12 pixels above the progress bar at
	// 526. The floor of 60 keeps the height positive.
	case UPD_ID_NOTES: r = { 12, 326, W, ch - 432 > 60 ? ch - 432 : 60 }; break;
	case UPD_ID_PROGRESS: r = { 12, ch - 94, W, 18 }; break;
	case UPD_ID_STATUS: r = { 12, ch - 72, W, 20 }; break;
	case UPD_ID_UPDATE: r = { cw - 240, ch - 44, 110, 32 }; break;
	case UPD_ID_CLOSE: r = { cw - 122, ch - 44, 110, 32 }; break;
	default: return false;
	}
	*out = r;
	return true;
}

s32 updwinTitleColumnWidth(s32 cw)
{
	// A width of 720 gives 472, the figure also used when 50 pixels or fewer would remain.
	return cw - 248 > 50 ? cw - 248 : 472;
}

// [SECTION] messages

void updwinPostMessage(u32 msg, u64 wParam, s64 lParam)
{
	{
		// The inner block frees s_QueueLock before the back-end lock is taken, so this function
		// does not hold both.
		std::lock_guard<std::mutex> lock(s_QueueLock);
		s_Queue.push_back({ msg, wParam, lParam });
	}
	s_QueueCv.notify_all();
	// Held across wake so that updwinDestroy cannot tear the back-end down during the call. A
	// back-end without wake relies on s_QueueCv alone.
	std::lock_guard<std::mutex> lock(s_BackendLock);
	if (s_Backend && s_Backend->wake) {
		s_Backend->wake();
	}
}

// Removes the oldest message as it returns it; with an empty queue the outputs stay untouched.
s32 updwinPeekMessage(u32 *msg, u64 *wParam, s64 *lParam)
{
	std::lock_guard<std::mutex> lock(s_QueueLock);
	if (s_Queue.empty()) {
		return 0;
	}
	Message m = s_Queue.front();
	s_Queue.pop_front();
	*msg = m.msg;
	*wParam = m.wParam;
	*lParam = m.lParam;
	return 1;
}

s32 updwinHasMessages(void)
{
	std::lock_guard<std::mutex> lock(s_QueueLock);
	return !s_Queue.empty();
}

void updwinClearMessages(void)
{
	std::lock_guard<std::mutex> lock(s_QueueLock);
	s_Queue.clear();
}

void updwinWaitForMessage(s32 waitMs)
{
	std::unique_lock<std::mutex> lock(s_QueueLock);
	// Testing under the lock leaves no gap in which a post could be missed. The wait can also end
	// without a message, so callers must look at the queue afterwards.
	if (waitMs > 0 && s_Queue.empty()) {
		s_QueueCv.wait_for(lock, std::chrono::milliseconds(waitMs));
	}
}

void updwinSetProc(updwin_proc proc)
{
	s_Proc = proc;
}

s32 updwinDispatchPending(void)
{
	for (;;) {
		Message m;
		{
			std::lock_guard<std::mutex> lock(s_QueueLock);
			if (s_Queue.empty()) {
				return 0;
			}
			m = s_Queue.front();
			// Messages behind the quit wait too, until it is taken off the queue.
			if (m.msg == UPD_WM_QUIT) {
				return 1; // stays queued for the outermost loop
			}
			s_Queue.pop_front();
		}
		// The lock is free by now: the procedure may post messages or open a box that dispatches
		// from here again, and the mutex is not recursive.
		if (s_Proc) {
			s_Proc(m.msg, m.wParam, m.lParam);
		}
	}
}

// [SECTION] life and frames

s32 updwinCreate(s32 headless)
{
	const updwin_backend *b = headless ? &g_UpdwinHeadless : &g_UpdwinImgui;
	for (Control &c : s_Controls) {
		c = Control();
	}
	s_Rows.clear();
	s_Selected = -1;
	s_ProgressPos = 0;
	s_BoxCaptions.clear();
	s_BoxTexts.clear();
	s_LastError.clear();
	if (b->create() != 0) {
		return -1;
	}
	// Published only after create has succeeded, so a worker's post cannot wake a half-built
	// window.
	std::lock_guard<std::mutex> lock(s_BackendLock);
	s_Backend = b;
	return 0;
}

void updwinDestroy(void)
{
	const updwin_backend *b;
	{
		// Once the pointer is swapped out no post can reach wake, so the back-end is destroyed
		// outside the lock. A second call finds NULL and does nothing.
		std::lock_guard<std::mutex> lock(s_BackendLock);
		b = s_Backend;
		s_Backend = NULL;
	}
	if (b) {
		b->destroy();
	}
}

s32 updwinIsOpen(void)
{
	return s_Backend != NULL;
}

s32 updwinIsHeadless(void)
{
	return s_Backend == &g_UpdwinHeadless;
}

const char *updwinLastError(void)
{
	return s_LastError.c_str();
}

void updwinSetLastError(const char *text)
{
	s_LastError = text ? text : "";
}

void updwinPumpEvents(s32 waitMs)
{
	if (s_Backend) {
		s_Backend->pumpEvents(waitMs);
	} else {
		updwinWaitForMessage(waitMs);
	}
}

void updwinDraw(void)
{
	if (s_Backend) {
		s_Backend->draw(NULL, NULL, NULL);
	}
}

s32 updwinCaptureFrame(std::vector<u8> *rgba, s32 *w, s32 *h)
{
	if (!s_Backend || s_Backend == &g_UpdwinHeadless) {
		return -1;
	}
	s_Backend->draw(rgba, w, h);
	return rgba->empty() ? -1 : 0;
}

void updwinGetClientSize(s32 *cw, s32 *ch)
{
	*cw = UPDWIN_CLIENT_W;
	*ch = UPDWIN_CLIENT_H;
	// The defaults go in first because a back-end may leave them alone, as the real one does
	// without a window.
	if (s_Backend && s_Backend->clientSize) {
		s_Backend->clientSize(cw, ch);
	}
}

// [SECTION] message boxes

s32 updwinMessageBox(const char *text, const char *caption, u32 flags)
{
	// Recorded before an answer is sought, so scripted and headless boxes count too.
	s_BoxCaptions.push_back(caption ? caption : "");
	s_BoxTexts.push_back(text ? text : "");
	if (!s_Answers.empty()) {
		s32 a = s_Answers.front();
		s_Answers.pop_front();
		fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
		return a;
	}
	// With no window open the headless back-end answers, so an early or late notice does not
	// block.
	const updwin_backend *b = s_Backend ? s_Backend : &g_UpdwinHeadless;
	return b->messageBox(text ? text : "", caption ? caption : "", flags);
}

void updwinHeadlessQueueAnswer(s32 answer)
{
	s_Answers.push_back(answer);
}

s32 updwinBoxCount(void)
{
	return (s32)s_BoxTexts.size();
}

const char *updwinBoxCaption(s32 idx)
{
	return (idx >= 0 && idx < (s32)s_BoxCaptions.size()) ? s_BoxCaptions[(size_t)idx].c_str() : "";
}

const char *updwinBoxText(s32 idx)
{
	return (idx >= 0 && idx < (s32)s_BoxTexts.size()) ? s_BoxTexts[(size_t)idx].c_str() : "";
}
