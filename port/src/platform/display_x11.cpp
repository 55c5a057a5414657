/*
 * The window system's connection, X11 form (see platform.h).
 *
 * When the X server ends or is killed, Xlib reports the broken connection
 * through its I/O error handler. Xlib's own handler prints a line and calls
 * exit(1) on the spot, deep inside whatever call noticed it; the exit
 * handlers then tear the window down over the dead connection, where SDL
 * waits for an event that can never arrive, at full speed, for ever. The
 * handler installed here hands the report to the program instead, which
 * ends the run itself and leaves the window alone.
 *
 * Xlib keeps one I/O error handler for the whole process, whichever library
 * opened the connection, so it also covers the connection SDL opens.
 *
 * A write to the server's closed socket raises SIGPIPE, whose default ends
 * the process before Xlib can see the broken connection and report it; with
 * the signal ignored the write fails with EPIPE and the report comes.
 */
#include "platform.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace {

void (*s_OnLost)(const char *display);
std::atomic<int> s_Reported;

int s_onIoError(Display *dpy)
{
	// Xlib marks the connection broken before it calls here and answers later
	// calls on it without another report; a second one still must not start
	// a second exit from inside the first.
	if (s_Reported.exchange(1) == 0 && s_OnLost) {
		s_OnLost(dpy ? DisplayString(dpy) : "");
	}
	_exit(1); // returning would let Xlib exit with the teardown still to hang
}

} // namespace

void platWatchDisplayLoss(void (*onLost)(const char *display))
{
	s_OnLost = onLost;
	signal(SIGPIPE, SIG_IGN);
	XSetIOErrorHandler(s_onIoError);
}

s32 platDisplayHasWindowManager(void *display)
{
	Display *dpy = (Display *)display;
	if (!dpy) {
		return -1;
	}
	// A window manager of the common desktops' convention names its check
	// window on the root window; without the atom no one ever did.
	const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", True);
	if (check == None) {
		return 0;
	}
	Atom type = None;
	int format = 0;
	unsigned long count = 0, after = 0;
	unsigned char *data = nullptr;
	const int rc = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format,
		&count, &after, &data);
	const bool named = rc == Success && type == XA_WINDOW && format == 32 && count == 1 && data
		&& *(const Window *)data != 0;
	if (data) {
		XFree(data);
	}
	return named ? 1 : 0;
}
