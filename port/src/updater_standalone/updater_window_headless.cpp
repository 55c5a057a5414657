/*
 * The headless back-end of the updater's window: no window and no drawing.
 * Message boxes write their caption and text to standard error and answer
 * at once with the answer that changes nothing (No, Cancel, or OK for a
 * plain notice). Scripted answers (updwinHeadlessQueueAnswer) are taken by
 * the shared layer before a back-end is asked.
 */
#include <stdio.h>

#include "updater_window.h"

namespace {

s32 s_create(void)
{
	return 0;
}

void s_destroy(void)
{
}

void s_pumpEvents(s32 waitMs)
{
	updwinWaitForMessage(waitMs);
}

void s_draw(std::vector<u8> *capture, s32 *w, s32 *h)
{
	if (capture) {
		capture->clear();
	}
}

s32 s_messageBox(const char *text, const char *caption, u32 flags)
{
	fprintf(stderr, "%s: %s\n", caption, text);
	fflush(stderr);
	switch (flags & 0x0F) {
	case UPDWIN_MB_OKCANCEL: return UPDWIN_IDCANCEL;
	case UPDWIN_MB_YESNO: return UPDWIN_IDNO;
	default: return UPDWIN_IDOK;
	}
}

void s_clientSize(s32 *cw, s32 *ch)
{
	*cw = UPDWIN_CLIENT_W;
	*ch = UPDWIN_CLIENT_H;
}

} // namespace

const updwin_backend g_UpdwinHeadless = {
	s_create, s_destroy, s_pumpEvents, s_draw, s_messageBox, NULL, s_clientSize,
};
