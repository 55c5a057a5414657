/*
 * This folder holds start-up: entry, command line, boot job, pool and progress, main loop, scheduler, video, the smoke harness and repeatable runs.
 *
 * The smoke test harness.
 *
 * "--smoke <script.json>" arms a scripted run: the script lists timed
 * events (key, mouse and action-map input, wait markers and an exit), and
 * the harness fires them as time passes, then ends the process with an exit
 * code a test runner reads: 0 the script's exit, 1 the wall-clock timeout,
 * 2 a script that cannot be read or is not a JSON object. Other callers may
 * end a run with their own code through `smokeHarnessExit`.
 *
 * Time is SDL milliseconds since arming, so the boot job's time counts: the
 * entry pumps the tick while it waits for the boot job and the main tick
 * calls it first thing every frame. Events fire in script order; the first
 * one not yet due stops a pass, so a script must list events by time.
 *
 * Keys and mouse buttons become window-system events in SDL's queue, so they
 * take the road real input takes; actions go straight into the action map,
 * and a "mouse_move" (dx, dy) into the input layer's mouse as the relative
 * motion a captured mouse reports.
 * A tap presses at its time and releases 16 ms later.
 *
 * An event may be keyed by "at_frame" instead: frames counted from the first
 * main-loop frame after the boot job finished ("SMOKE: frame 0"), so with
 * the fixed step ("fixed_step", see repeatrun.h) a script lands on the same
 * frames however fast the machine is; such a tap releases a frame later.
 * Both kinds may be mixed in one script, in firing order. Three events serve
 * program tests: "capture" reads back the frame the renderer drew, before
 * the swap, into a PNG beside the script (a name passing the shared name
 * check); "item" clicks the centre of a GUI item found by its label through
 * the GUI's item recorder, waiting until it is drawn; "text" types its text
 * as SDL text input; "pad" taps a "button" (SDL's game controller button
 * names: "a", "x", "start", ...) of a virtual game controller the harness
 * attaches for a script that has such events. "wait_file" meets another
 * program's step: a test that runs several programs writes the "file"
 * beside the script once the step is done (a peer in the room), and the
 * script goes on from there, every later event as far after it as written.
 *
 * The script is outside input. Its reader is a small scanner of our own: it
 * takes the text and its length, never recurses, copies strings with bounds
 * and turns everything it does not understand into a skipped token, so any
 * file of up to 2 MiB is read to its end or its closing brace.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] scanner
 *   [SECTION] script
 *   [SECTION] file
 *   [SECTION] injection
 *   [SECTION] capture
 *   [SECTION] virtual controller
 *   [SECTION] harness
 */
#include "smoke.h"
#include "smoke_internal.h"

#include <SDL2/SDL.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "actionmap.h"
#include "bootsvc.h"
#include "framecapture.h"
#include "fs.h"
#include "input.h"
#include "platform.h"
#include "qvgui_itemrec.h"
#include "repeatrun.h"
#include "system.h"

extern "C" unsigned char *stbi_write_png_to_mem(const unsigned char *pixels, int stride_bytes, int x, int y, int n,
	int *out_len);

// Programs and tests without a renderer or a GUI have nothing to read back or click.
#pragma weak gfxCaptureFrame
#pragma weak qvguiItemRecFind
#pragma weak qvguiItemRecInstall

// [SECTION] state

static SmokeState s_State;
/* Main-loop tick CPU times of this run, the newest SMOKE_FRAME_SAMPLES. */
#define SMOKE_FRAME_SAMPLES 8192
static u32 s_FrameCpuUs[SMOKE_FRAME_SAMPLES];
static s32 s_FrameCount;
/* The game frames' stage work and list interpretation, paired by frame. */
static u32 s_StageCpuUs[SMOKE_FRAME_SAMPLES];
static u32 s_InterpretCpuUs[SMOKE_FRAME_SAMPLES];
static s32 s_StageFrameCount;
/* Frames finished when the last key, mouse or action event was fired; -1 none. */
static s32 s_LastInputFrame = -1;
static u32 (*s_Clock)(void) = NULL;
static void (*s_Exit)(s32 code) = NULL;
/* The script's frames: -1 until the first main-loop tick after the boot job. */
static s32 s_BootDone;
static s32 s_GameFrame = -1;
/* Capture events fired this frame, written when the frame is drawn. */
#define SMOKE_MAX_PENDING_CAPTURES 8
static s32 s_PendingCaptures[SMOKE_MAX_PENDING_CAPTURES];
static s32 s_PendingCaptureCount;
/* The item event waiting for its item: since which frame and millisecond (-1 not waiting). */
static s32 s_ItemWaitFrame = -1;
static s64 s_ItemWaitMs = -1;
/* How much later than written the events after a met "wait_file" come. */
static s32 s_FrameShift;
static s64 s_MsShift;
/* The script as the start-up read it before the window opened, for the harness's start (read: it tried). */
static char *s_EarlyText;
static size_t s_EarlyLen;
static s32 s_EarlyRead;
/* A clicked item's button comes up the frame after it went down. */
static s32 s_ItemReleaseFrame = -1;
static s32 s_ItemReleaseX;
static s32 s_ItemReleaseY;

struct SmokeKeyEntry {
	const char *name;
	s32 scancode;
};

static const SmokeKeyEntry s_KeyTable[] = {
	{"Return", 40}, {"Enter", 40}, {"Escape", 41}, {"Esc", 41}, {"Tab", 43},
	{"Space", 44}, {"Backspace", 42}, {"Up", 82}, {"Down", 81}, {"Left", 80},
	{"Right", 79}, {"LShift", 225}, {"RShift", 229}, {"LCtrl", 224},
	{"RCtrl", 228}, {"LAlt", 226}, {"RAlt", 230}, {"F1", 58}, {"F2", 59},
	{"F3", 60}, {"F4", 61}, {"F5", 62}, {"F6", 63}, {"F7", 64}, {"F8", 65},
	{"F9", 66}, {"F10", 67}, {"F11", 68}, {"F12", 69},
};

static u32 smokeNow(void)
{
	return s_Clock ? s_Clock() : SDL_GetTicks();
}

SmokeState *smokeGetState(void)
{
	return &s_State;
}

void smokeSetClockForTest(u32 (*clock)(void))
{
	s_Clock = clock;
}

void smokeSetExitForTest(void (*exitFn)(s32 code))
{
	s_Exit = exitFn;
}

static s32 smokeLower(s32 c)
{
	return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

static s32 smokeEqualsNoCase(const char *a, const char *b)
{
	for (; *a && *b; a++, b++) {
		if (smokeLower((unsigned char)*a) != smokeLower((unsigned char)*b)) {
			return 0;
		}
	}
	return *a == *b;
}

// [SECTION] scanner

enum SmokeTok {
	TOK_END,
	TOK_LBRACE,
	TOK_RBRACE,
	TOK_LBRACKET,
	TOK_RBRACKET,
	TOK_COLON,
	TOK_COMMA,
	TOK_STRING,
	TOK_NUMBER,
	TOK_TRUE,
	TOK_FALSE,
	TOK_NULL,
	TOK_ERROR,
};

struct SmokeScanner {
	const char *text;
	size_t len;
	size_t pos;
	// The last token: strings point into the text (raw, escapes kept).
	SmokeTok tok;
	const char *str;
	size_t strLen;
	s64 num;
};

static s32 smokeIsDigit(s32 c)
{
	return c >= '0' && c <= '9';
}

static s32 smokeIsHex(s32 c)
{
	return smokeIsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

static void smokeSkipSpace(SmokeScanner *sc)
{
	while (sc->pos < sc->len) {
		char c = sc->text[sc->pos];
		if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
			sc->pos++;
		} else if (c == '/' && sc->pos + 1 < sc->len && sc->text[sc->pos + 1] == '/') {
			while (sc->pos < sc->len && sc->text[sc->pos] != '\n') {
				sc->pos++;
			}
		} else {
			break;
		}
	}
}

static s32 smokeMatchWord(SmokeScanner *sc, const char *word)
{
	size_t n = strlen(word);
	if (sc->len - sc->pos >= n && memcmp(sc->text + sc->pos, word, n) == 0) {
		sc->pos += n;
		return 1;
	}
	return 0;
}

/* Reads the number text at pos the way the original reader did: base from
 * the prefix (0x hexadecimal, leading 0 octal, else decimal), the fraction
 * dropped, saturated at the ends of 64 bits. */
static void smokeScanNumber(SmokeScanner *sc)
{
	size_t start = sc->pos;
	if (sc->text[sc->pos] == '-') {
		sc->pos++;
	}
	if (sc->len - sc->pos >= 2 && sc->text[sc->pos] == '0'
			&& (sc->text[sc->pos + 1] == 'x' || sc->text[sc->pos + 1] == 'X')
			&& sc->len - sc->pos >= 3 && smokeIsHex((unsigned char)sc->text[sc->pos + 2])) {
		sc->pos += 2;
		while (sc->pos < sc->len && smokeIsHex((unsigned char)sc->text[sc->pos])) {
			sc->pos++;
		}
	} else {
		while (sc->pos < sc->len && smokeIsDigit((unsigned char)sc->text[sc->pos])) {
			sc->pos++;
		}
	}
	size_t intEnd = sc->pos;
	if (sc->pos + 1 < sc->len && sc->text[sc->pos] == '.' && smokeIsDigit((unsigned char)sc->text[sc->pos + 1])) {
		sc->pos++;
		while (sc->pos < sc->len && smokeIsDigit((unsigned char)sc->text[sc->pos])) {
			sc->pos++;
		}
	}
	char buf[64];
	size_t n = intEnd - start;
	if (n >= sizeof(buf)) {
		// Longer than any 64-bit number: it saturates like strtoll would.
		sc->num = sc->text[start] == '-' ? LLONG_MIN : LLONG_MAX;
		return;
	}
	memcpy(buf, sc->text + start, n);
	buf[n] = '\0';
	sc->num = strtoll(buf, NULL, 0);
}

static SmokeTok smokeNext(SmokeScanner *sc)
{
	smokeSkipSpace(sc);
	sc->str = NULL;
	sc->strLen = 0;
	sc->num = 0;
	if (sc->pos >= sc->len) {
		return sc->tok = TOK_END;
	}
	char c = sc->text[sc->pos];
	switch (c) {
	case '{': sc->pos++; return sc->tok = TOK_LBRACE;
	case '}': sc->pos++; return sc->tok = TOK_RBRACE;
	case '[': sc->pos++; return sc->tok = TOK_LBRACKET;
	case ']': sc->pos++; return sc->tok = TOK_RBRACKET;
	case ':': sc->pos++; return sc->tok = TOK_COLON;
	case ',': sc->pos++; return sc->tok = TOK_COMMA;
	case '"': {
		size_t start = ++sc->pos;
		while (sc->pos < sc->len && sc->text[sc->pos] != '"') {
			// A backslash takes the next character into the string as is.
			sc->pos += (sc->text[sc->pos] == '\\' && sc->pos + 1 < sc->len) ? 2 : 1;
		}
		sc->str = sc->text + start;
		sc->strLen = sc->pos - start;
		if (sc->pos < sc->len) {
			sc->pos++; // closing quote; an unterminated string runs to the end
		}
		return sc->tok = TOK_STRING;
	}
	default:
		break;
	}
	if (smokeIsDigit((unsigned char)c)
			|| (c == '-' && sc->pos + 1 < sc->len && smokeIsDigit((unsigned char)sc->text[sc->pos + 1]))) {
		smokeScanNumber(sc);
		return sc->tok = TOK_NUMBER;
	}
	if (smokeMatchWord(sc, "true")) {
		return sc->tok = TOK_TRUE;
	}
	if (smokeMatchWord(sc, "false")) {
		return sc->tok = TOK_FALSE;
	}
	if (smokeMatchWord(sc, "null")) {
		return sc->tok = TOK_NULL;
	}
	sc->pos++;
	return sc->tok = TOK_ERROR;
}

/* Skips the rest of a value whose first token was just read: an object or
 * an array runs to its matching closing bracket (or the end of the text). */
static void smokeSkipValue(SmokeScanner *sc)
{
	if (sc->tok != TOK_LBRACE && sc->tok != TOK_LBRACKET) {
		return;
	}
	s64 depth = 1;
	while (depth > 0) {
		SmokeTok t = smokeNext(sc);
		if (t == TOK_END) {
			return;
		}
		if (t == TOK_LBRACE || t == TOK_LBRACKET) {
			depth++;
		} else if (t == TOK_RBRACE || t == TOK_RBRACKET) {
			depth--;
		}
	}
}

/* Reads the token after a key, stepping over the optional colon. */
static SmokeTok smokeNextValue(SmokeScanner *sc)
{
	if (smokeNext(sc) == TOK_COLON) {
		smokeNext(sc);
	}
	return sc->tok;
}

/* Steps to the next member of the object being read and reads the first
 * token of its value: 1 with the key set, 0 at the object's end, the
 * text's end or a key without a value. Stray tokens where a key belongs are
 * skipped. */
static s32 smokeNextMember(SmokeScanner *sc, const char **key, size_t *keyLen)
{
	for (;;) {
		SmokeTok t = smokeNext(sc);
		if (t == TOK_END || t == TOK_RBRACE) {
			return 0;
		}
		if (t != TOK_STRING) {
			smokeSkipValue(sc); // a stray token or value where a key belongs
			continue;
		}
		*key = sc->str;
		*keyLen = sc->strLen;
		smokeNextValue(sc);
		return sc->tok != TOK_END && sc->tok != TOK_RBRACE;
	}
}

/* Copies the current string token into a field, cut to its size less one;
 * control characters become '?' so names reach the log unharmed. Another
 * token leaves the field empty (and skips an object or array). */
static void smokeTakeString(SmokeScanner *sc, char *dst, size_t size)
{
	dst[0] = '\0';
	if (sc->tok != TOK_STRING) {
		smokeSkipValue(sc);
		return;
	}
	size_t n = sc->strLen < size - 1 ? sc->strLen : size - 1;
	for (size_t i = 0; i < n; i++) {
		unsigned char ch = (unsigned char)sc->str[i];
		dst[i] = (ch < 0x20 || ch == 0x7f) ? '?' : (char)ch;
	}
	dst[n] = '\0';
}

/* A text field (labels, window names, typed text): like smokeTakeString, but
 * the escapes \" \\ and \/ stand for their character, so a label may hold
 * a quote. */
static void smokeTakeText(SmokeScanner *sc, char *dst, size_t size)
{
	dst[0] = '\0';
	if (sc->tok != TOK_STRING) {
		smokeSkipValue(sc);
		return;
	}
	size_t n = 0;
	for (size_t i = 0; i < sc->strLen && n < size - 1; i++) {
		unsigned char ch = (unsigned char)sc->str[i];
		if (ch == '\\' && i + 1 < sc->strLen && strchr("\"\\/", sc->str[i + 1])) {
			ch = (unsigned char)sc->str[++i];
		}
		dst[n++] = (ch < 0x20 || ch == 0x7f) ? '?' : (char)ch;
	}
	dst[n] = '\0';
}

/* A number field: any other token reads 0. */
static s64 smokeTakeNumber(SmokeScanner *sc)
{
	if (sc->tok == TOK_NUMBER) {
		return sc->num;
	}
	smokeSkipValue(sc);
	return 0;
}

static s32 smokeClampS32(s64 v)
{
	return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : (s32)v;
}

static s32 smokeKeyIs(const char *key, size_t keyLen, const char *want)
{
	return strlen(want) == keyLen && memcmp(key, want, keyLen) == 0;
}

// [SECTION] script

s32 smokeResolveKeyName(const char *name)
{
	if (!name || !name[0]) {
		return 0;
	}
	if (name[1] == '\0') {
		char c = (char)smokeLower((unsigned char)name[0]);
		if (c >= 'a' && c <= 'z') {
			return SDL_SCANCODE_A + (c - 'a');
		}
		if (c >= '1' && c <= '9') {
			return SDL_SCANCODE_1 + (c - '1');
		}
		if (c == '0') {
			return SDL_SCANCODE_0;
		}
	}
	for (const SmokeKeyEntry &e : s_KeyTable) {
		if (smokeEqualsNoCase(name, e.name)) {
			return e.scancode;
		}
	}
	return 0;
}

u32 smokeParseChannelMaskString(const char *text)
{
	if (smokeEqualsNoCase(text, "all")) {
		return 0xFFFF;
	}
	if (smokeEqualsNoCase(text, "none")) {
		return 0;
	}
	if (smokeIsDigit((unsigned char)text[0]) || (text[0] == '-' && smokeIsDigit((unsigned char)text[1]))) {
		char *end = NULL;
		long long v = strtoll(text, &end, 0);
		while (end && *end == ' ') {
			end++;
		}
		if (end && *end == '\0') {
			return (u32)v;
		}
	}
	u32 mask = 0;
	const char *p = text;
	while (*p) {
		while (*p && strchr(",|+; ", *p)) {
			p++;
		}
		if (!*p) {
			break;
		}
		char token[96];
		size_t n = 0;
		while (*p && !strchr(",|+; ", *p)) {
			if (n < sizeof(token) - 1) {
				token[n++] = *p;
			}
			p++;
		}
		token[n] = '\0';
		u32 bit = 0;
		for (s32 i = 0; i < LOGCH_COUNT; i++) {
			if (smokeEqualsNoCase(token, sysLogChannelNames[i])) {
				bit = sysLogChannelBits[i];
			}
		}
		if (smokeEqualsNoCase(token, "mod")) {
			bit = LOGCH_MODS;
		} else if (smokeEqualsNoCase(token, "test")) {
			bit = LOGCH_TESTSCEN;
		}
		if (!bit) {
			sysLogPrintf(LOG_WARNING, "SMOKE: unknown log_channel_mask token '%s'", token);
		}
		mask |= bit;
	}
	return mask;
}

struct SmokeEventFields {
	s64 atMs;
	s64 atFrame;
	s32 hasAtFrame;
	char file[256];
	char window[96];
	char label[256];
	char text[256];
	char type[32];
	char key[32];
	s64 scancode;
	char action[16];
	char name[64];
	s64 x;
	s64 y;
	s32 hasX;
	s32 hasY;
	s64 dx;
	s64 dy;
	s32 hasDx;
	s32 hasDy;
	char button[16];
};

static void smokeReadEventObject(SmokeScanner *sc, SmokeEventFields *f)
{
	memset(f, 0, sizeof(*f));
	const char *key;
	size_t keyLen;
	while (smokeNextMember(sc, &key, &keyLen)) {
		if (smokeKeyIs(key, keyLen, "at_ms")) {
			f->atMs = smokeTakeNumber(sc);
		} else if (smokeKeyIs(key, keyLen, "at_frame")) {
			f->atFrame = smokeTakeNumber(sc);
			f->hasAtFrame = 1;
		} else if (smokeKeyIs(key, keyLen, "file")) {
			smokeTakeString(sc, f->file, sizeof(f->file));
		} else if (smokeKeyIs(key, keyLen, "window")) {
			smokeTakeText(sc, f->window, sizeof(f->window));
		} else if (smokeKeyIs(key, keyLen, "label")) {
			smokeTakeText(sc, f->label, sizeof(f->label));
		} else if (smokeKeyIs(key, keyLen, "text")) {
			smokeTakeText(sc, f->text, sizeof(f->text));
		} else if (smokeKeyIs(key, keyLen, "type")) {
			smokeTakeString(sc, f->type, sizeof(f->type));
		} else if (smokeKeyIs(key, keyLen, "key")) {
			smokeTakeString(sc, f->key, sizeof(f->key));
		} else if (smokeKeyIs(key, keyLen, "scancode")) {
			f->scancode = smokeTakeNumber(sc);
		} else if (smokeKeyIs(key, keyLen, "action")) {
			smokeTakeString(sc, f->action, sizeof(f->action));
		} else if (smokeKeyIs(key, keyLen, "name")) {
			smokeTakeString(sc, f->name, sizeof(f->name));
		} else if (smokeKeyIs(key, keyLen, "x")) {
			f->x = smokeTakeNumber(sc);
			f->hasX = 1;
		} else if (smokeKeyIs(key, keyLen, "y")) {
			f->y = smokeTakeNumber(sc);
			f->hasY = 1;
		} else if (smokeKeyIs(key, keyLen, "dx")) {
			f->dx = smokeTakeNumber(sc);
			f->hasDx = 1;
		} else if (smokeKeyIs(key, keyLen, "dy")) {
			f->dy = smokeTakeNumber(sc);
			f->hasDy = 1;
		} else if (smokeKeyIs(key, keyLen, "button")) {
			smokeTakeString(sc, f->button, sizeof(f->button));
		} else {
			smokeSkipValue(sc);
		}
	}
}

/* The phase from "action": 0 press, 1 release, 2 tap. */
static s32 smokePhase(const char *action)
{
	if (strcmp(action, "press") == 0) {
		return 0;
	}
	if (strcmp(action, "release") == 0) {
		return 1;
	}
	return 2;
}

static s32 smokeMouseButton(const char *name)
{
	static const struct {
		const char *name;
		s32 button;
	} buttons[] = {
		{"left", 1}, {"lmb", 1}, {"middle", 2}, {"mmb", 2}, {"right", 3}, {"rmb", 3},
		{"x1", 4}, {"side1", 4}, {"x2", 5}, {"side2", 5},
	};
	if (!name[0]) {
		return 1;
	}
	for (const auto &b : buttons) {
		if (smokeEqualsNoCase(name, b.name)) {
			return b.button;
		}
	}
	return 0;
}

/* Cuts a sequence left incomplete at the end of a cut field. */
static void smokeTrimUtf8(char *text)
{
	size_t len = strlen(text);
	size_t lead = len;
	while (lead > 0 && len - lead < 4 && ((unsigned char)text[lead - 1] & 0xC0) == 0x80) {
		lead--;
	}
	if (lead == 0) {
		return;
	}
	const unsigned char c = (unsigned char)text[lead - 1];
	const size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
	if (len - (lead - 1) < want) {
		text[lead - 1] = '\0';
	}
}

/* Builds one event from its fields; 0 when it is refused (logged). */
static s32 smokeBuildEvent(const SmokeEventFields *f, SmokeEvent *ev)
{
	memset(ev, 0, sizeof(*ev));
	ev->at_ms = smokeClampS32(f->atMs);
	ev->action_id = -1;
	ev->release_at_ms = -1;
	ev->at_frame = -1;
	ev->release_at_frame = -1;
	if (f->hasAtFrame) {
		if (f->atFrame < 0) {
			sysLogPrintf(LOG_ERROR, "SMOKE: event has a negative at_frame (%d)", smokeClampS32(f->atFrame));
			return 0;
		}
		// One frame short of the largest, so a tap's release frame still fits.
		ev->at_frame = (s32)std::min<s64>(f->atFrame, INT_MAX - 1);
		ev->at_ms = 0;
	}
	s32 phase = smokePhase(f->action);

	if (f->type[0] == '\0' || strcmp(f->type, "wait") == 0) {
		ev->type = SMOKE_EVENT_WAIT;
	} else if (strcmp(f->type, "exit") == 0) {
		ev->type = SMOKE_EVENT_EXIT;
	} else if (strcmp(f->type, "key") == 0) {
		s64 sc = f->key[0] ? smokeResolveKeyName(f->key) : f->scancode;
		// Scancodes past SDL's range would index past the key tables of
		// whatever reads the event.
		if (sc <= 0 || sc >= SDL_NUM_SCANCODES) {
			sysLogPrintf(LOG_ERROR, "SMOKE: key event has unresolved key (key='%s', scancode=%d)",
				f->key, smokeClampS32(sc));
			return 0;
		}
		ev->scancode = (s32)sc;
		ev->type = phase == 0 ? SMOKE_EVENT_KEY_PRESS : phase == 1 ? SMOKE_EVENT_KEY_RELEASE : SMOKE_EVENT_KEY_TAP;
	} else if (strcmp(f->type, "action") == 0) {
		if (!f->name[0]) {
			sysLogPrintf(LOG_ERROR, "SMOKE: action event missing 'name' (at_ms=%d)", ev->at_ms);
			return 0;
		}
		s32 id = actionmapResolveByName(f->name);
		if (id < 0) {
			sysLogPrintf(LOG_ERROR, "SMOKE: action event has unknown name '%s' (at_ms=%d)", f->name, ev->at_ms);
			return 0;
		}
		ev->action_id = id;
		ev->type = phase == 0 ? SMOKE_EVENT_ACTION_PRESS : phase == 1 ? SMOKE_EVENT_ACTION_RELEASE : SMOKE_EVENT_ACTION_TAP;
	} else if (strcmp(f->type, "mouse") == 0) {
		if (!f->hasX || !f->hasY) {
			sysLogPrintf(LOG_ERROR, "SMOKE: mouse event missing x/y (at_ms=%d)", ev->at_ms);
			return 0;
		}
		s32 button = smokeMouseButton(f->button);
		if (!button) {
			sysLogPrintf(LOG_ERROR, "SMOKE: mouse event has unknown button '%s' (at_ms=%d)", f->button, ev->at_ms);
			return 0;
		}
		ev->mouse_x = smokeClampS32(f->x);
		ev->mouse_y = smokeClampS32(f->y);
		ev->mouse_button = button;
		ev->type = phase == 0 ? SMOKE_EVENT_MOUSE_PRESS : phase == 1 ? SMOKE_EVENT_MOUSE_RELEASE : SMOKE_EVENT_MOUSE_TAP;
	} else if (strcmp(f->type, "mouse_move") == 0) {
		if (!f->hasDx && !f->hasDy) {
			sysLogPrintf(LOG_ERROR, "SMOKE: mouse_move event missing dx/dy (at_ms=%d)", ev->at_ms);
			return 0;
		}
		// A motion past a few screens in one step is no mouse's; the bound also keeps the sums small.
		ev->mouse_x = (s32)std::clamp<s64>(f->dx, -SMOKE_MAX_MOTION, SMOKE_MAX_MOTION);
		ev->mouse_y = (s32)std::clamp<s64>(f->dy, -SMOKE_MAX_MOTION, SMOKE_MAX_MOTION);
		ev->type = SMOKE_EVENT_MOUSE_MOVE;
	} else if (strcmp(f->type, "capture") == 0 || strcmp(f->type, "wait_file") == 0) {
		// Both name a file beside the script: a name, never a path out of its folder.
		const char *why = NULL;
		if (!fsOutsideNameCheck(f->file, 0, &why)) {
			sysLogPrintf(LOG_ERROR, "SMOKE: %s event refuses file name '%s' (%s)", f->type, f->file,
				why ? why : "not a name");
			return 0;
		}
		snprintf(ev->arg, sizeof(ev->arg), "%s", f->file);
		ev->type = f->type[0] == 'c' ? SMOKE_EVENT_CAPTURE : SMOKE_EVENT_WAIT_FILE;
	} else if (strcmp(f->type, "item") == 0) {
		if (!f->window[0] || !f->label[0]) {
			sysLogPrintf(LOG_ERROR, "SMOKE: item event needs 'window' and 'label'");
			return 0;
		}
		snprintf(ev->window, sizeof(ev->window), "%s", f->window);
		snprintf(ev->arg, sizeof(ev->arg), "%s", f->label);
		ev->type = SMOKE_EVENT_ITEM;
	} else if (strcmp(f->type, "pad") == 0) {
		const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(f->button);
		if (b == SDL_CONTROLLER_BUTTON_INVALID) {
			sysLogPrintf(LOG_ERROR, "SMOKE: pad event has unknown button '%s' (at_ms=%d)", f->button, ev->at_ms);
			return 0;
		}
		ev->pad_button = (s32)b;
		ev->type = SMOKE_EVENT_PAD_TAP;
	} else if (strcmp(f->type, "text") == 0) {
		if (!f->text[0]) {
			sysLogPrintf(LOG_ERROR, "SMOKE: text event missing 'text'");
			return 0;
		}
		snprintf(ev->arg, sizeof(ev->arg), "%s", f->text);
		smokeTrimUtf8(ev->arg);
		ev->type = SMOKE_EVENT_TEXT;
	} else {
		sysLogPrintf(LOG_ERROR, "SMOKE: unknown event type '%s' (at_ms=%d)", f->type, ev->at_ms);
		return 0;
	}
	if (ev->type == SMOKE_EVENT_KEY_TAP || ev->type == SMOKE_EVENT_ACTION_TAP || ev->type == SMOKE_EVENT_MOUSE_TAP
		|| ev->type == SMOKE_EVENT_PAD_TAP) {
		if (ev->at_frame >= 0) {
			ev->release_at_frame = ev->at_frame + 1;
		} else {
			ev->release_at_ms = smokeClampS32((s64)ev->at_ms + SMOKE_TAP_MS);
		}
	}
	return 1;
}

static void smokeReadSequence(SmokeScanner *sc, SmokeState *st)
{
	if (sc->tok != TOK_LBRACKET) {
		smokeSkipValue(sc);
		return;
	}
	s32 capLogged = 0;
	for (;;) {
		SmokeTok t = smokeNext(sc);
		if (t == TOK_END || t == TOK_RBRACKET) {
			return;
		}
		if (t != TOK_LBRACE) {
			smokeSkipValue(sc); // commas, scalars and nested arrays
			continue;
		}
		SmokeEventFields f;
		smokeReadEventObject(sc, &f);
		if (st->event_count >= SMOKE_MAX_EVENTS) {
			// Said once: a large script would otherwise flood the log.
			if (!capLogged) {
				sysLogPrintf(LOG_WARNING, "SMOKE: event cap reached (%d), dropping the rest", SMOKE_MAX_EVENTS);
				capLogged = 1;
			}
			continue;
		}
		if (smokeBuildEvent(&f, &st->events[st->event_count])) {
			st->event_count++;
		}
	}
}

/* "fixed_step": true (or a non-zero number); "seed": a number from 0 to 2^32 - 1 (others refused, logged). */
static void smokeTakeRepeatOption(SmokeScanner *sc, const char *key, size_t keyLen, s32 *fixedStep, s32 *hasSeed,
	u32 *seed)
{
	if (smokeKeyIs(key, keyLen, "fixed_step")) {
		*fixedStep = sc->tok == TOK_TRUE || (sc->tok == TOK_NUMBER && sc->num != 0);
		smokeSkipValue(sc);
		return;
	}
	if (sc->tok == TOK_NUMBER && sc->num >= 0 && sc->num <= 0xFFFFFFFFll) {
		*seed = (u32)sc->num;
		*hasSeed = 1;
		return;
	}
	sysLogPrintf(LOG_WARNING, "SMOKE: seed wants a number from 0 to 4294967295; the clock seeds");
	smokeSkipValue(sc);
}

s32 smokeParseRepeatOptions(const char *text, size_t len, s32 *fixedStep, s32 *hasSeed, u32 *seed)
{
	SmokeScanner sc = {};
	sc.text = text;
	sc.len = len;
	*fixedStep = 0;
	*hasSeed = 0;
	*seed = 0;
	if (smokeNext(&sc) != TOK_LBRACE) {
		return 0;
	}
	const char *key;
	size_t keyLen;
	while (smokeNextMember(&sc, &key, &keyLen)) {
		if (smokeKeyIs(key, keyLen, "fixed_step") || smokeKeyIs(key, keyLen, "seed")) {
			smokeTakeRepeatOption(&sc, key, keyLen, fixedStep, hasSeed, seed);
		} else {
			smokeSkipValue(&sc);
		}
	}
	return 1;
}

s32 smokeSplitText(const char *text, void (*emit)(const char *piece, size_t len, void *ctx), void *ctx)
{
	s32 pieces = 0;
	size_t len = strlen(text);
	size_t pos = 0;
	while (pos < len) {
		size_t n = len - pos < SMOKE_TEXT_CHUNK ? len - pos : SMOKE_TEXT_CHUNK;
		// Never end a piece inside a sequence: back off over continuation bytes.
		if (pos + n < len) {
			size_t cut = n;
			while (cut > 0 && ((unsigned char)text[pos + cut] & 0xC0) == 0x80) {
				cut--;
			}
			if (cut > 0) {
				n = cut;
			}
		}
		emit(text + pos, n, ctx);
		pieces++;
		pos += n;
	}
	return pieces;
}

s32 smokeParseScript(const char *text, size_t len, SmokeState *st)
{
	SmokeScanner sc = {};
	sc.text = text;
	sc.len = len;
	strcpy(st->scenario_name, "(unnamed)");
	st->channel_mask = 0xFFFF;
	st->verbose = 0;
	st->timeout_ms = SMOKE_DEFAULT_TIMEOUT * 1000;
	st->event_count = 0;
	st->fixed_step = 0;
	st->has_seed = 0;
	st->seed = 0;

	if (smokeNext(&sc) != TOK_LBRACE) {
		sysLogPrintf(LOG_ERROR, "SMOKE: test JSON must be an object");
		return 0;
	}
	const char *key;
	size_t keyLen;
	while (smokeNextMember(&sc, &key, &keyLen)) {
		if (smokeKeyIs(key, keyLen, "scenario_name")) {
			smokeTakeString(&sc, st->scenario_name, sizeof(st->scenario_name));
		} else if (smokeKeyIs(key, keyLen, "log_channel_mask")) {
			if (sc.tok == TOK_NUMBER) {
				st->channel_mask = (u32)sc.num;
			} else if (sc.tok == TOK_STRING) {
				char text[256];
				smokeTakeString(&sc, text, sizeof(text));
				st->channel_mask = smokeParseChannelMaskString(text);
			} else {
				smokeSkipValue(&sc);
				st->channel_mask = 0xFFFF;
			}
		} else if (smokeKeyIs(key, keyLen, "verbose")) {
			st->verbose = smokeTakeNumber(&sc) != 0;
		} else if (smokeKeyIs(key, keyLen, "timeout_seconds")) {
			s64 secs = smokeTakeNumber(&sc);
			if (secs <= 0) {
				secs = SMOKE_DEFAULT_TIMEOUT;
			} else if (secs > SMOKE_MAX_TIMEOUT) {
				secs = SMOKE_MAX_TIMEOUT;
			}
			st->timeout_ms = (s32)secs * 1000;
		} else if (smokeKeyIs(key, keyLen, "input_sequence")) {
			smokeReadSequence(&sc, st);
		} else if (smokeKeyIs(key, keyLen, "fixed_step") || smokeKeyIs(key, keyLen, "seed")) {
			smokeTakeRepeatOption(&sc, key, keyLen, &st->fixed_step, &st->has_seed, &st->seed);
		} else {
			smokeSkipValue(&sc);
		}
	}
	return 1;
}

// [SECTION] file

/* Reads the whole script; null (logged) when it cannot. */
static char *smokeReadFile(const char *path, size_t *outLen)
{
	FILE *f = fopen(path, "rb");
	if (!f) {
		sysLogPrintf(LOG_ERROR, "SMOKE: cannot open test file '%s'", path);
		return NULL;
	}
	long size = -1;
	if (fseek(f, 0, SEEK_END) == 0) {
		size = ftell(f);
	}
	if (size < 1 || size > SMOKE_MAX_FILE_BYTES || fseek(f, 0, SEEK_SET) != 0) {
		sysLogPrintf(LOG_ERROR, "SMOKE: test file '%s' size %ld out of range", path, size);
		fclose(f);
		return NULL;
	}
	char *buf = (char *)malloc((size_t)size + 1);
	if (!buf) {
		sysLogPrintf(LOG_ERROR, "SMOKE: cannot alloc %ld bytes for test file", size + 1);
		fclose(f);
		return NULL;
	}
	size_t got = fread(buf, 1, (size_t)size, f);
	fclose(f);
	if (got != (size_t)size) {
		// A folder opens but does not read; neither does a file cut meanwhile.
		sysLogPrintf(LOG_ERROR, "SMOKE: cannot open test file '%s'", path);
		free(buf);
		return NULL;
	}
	buf[size] = '\0';
	*outLen = (size_t)size;
	return buf;
}

// [SECTION] injection

static u32 smokeResolveWindowId(void)
{
	SDL_Window *w = (SDL_Window *)videoGetWindowHandle();
	if (!w) {
		w = SDL_GetKeyboardFocus();
	}
	if (!w) {
		w = SDL_GetMouseFocus();
	}
	return w ? SDL_GetWindowID(w) : 0;
}

static void smokePushKey(s32 scancode, s32 down)
{
	if (scancode <= 0) {
		return;
	}
	SDL_Event ev;
	memset(&ev, 0, sizeof(ev));
	ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
	ev.key.timestamp = SDL_GetTicks();
	ev.key.windowID = smokeResolveWindowId();
	ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
	ev.key.repeat = 0;
	ev.key.keysym.scancode = (SDL_Scancode)scancode;
	ev.key.keysym.sym = SDL_GetKeyFromScancode((SDL_Scancode)scancode);
	ev.key.keysym.mod = 0;
	SDL_PushEvent(&ev);
}

static void smokePushMouse(s32 button, s32 x, s32 y, s32 down)
{
	if (button <= 0) {
		return;
	}
	u32 window = smokeResolveWindowId();
	SDL_Event ev;
	if (down) {
		memset(&ev, 0, sizeof(ev));
		ev.type = SDL_MOUSEMOTION;
		ev.motion.timestamp = SDL_GetTicks();
		ev.motion.windowID = window;
		ev.motion.which = 0;
		ev.motion.state = 0;
		ev.motion.x = x;
		ev.motion.y = y;
		SDL_PushEvent(&ev);
	}
	memset(&ev, 0, sizeof(ev));
	ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
	ev.button.timestamp = SDL_GetTicks();
	ev.button.windowID = window;
	ev.button.which = 0;
	ev.button.button = (u8)button;
	ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
	ev.button.clicks = 1;
	ev.button.x = x;
	ev.button.y = y;
	SDL_PushEvent(&ev);
}

static void smokePushTextPiece(const char *piece, size_t len, void *)
{
	SDL_Event ev;
	memset(&ev, 0, sizeof(ev));
	ev.type = SDL_TEXTINPUT;
	ev.text.timestamp = SDL_GetTicks();
	ev.text.windowID = smokeResolveWindowId();
	memcpy(ev.text.text, piece, len);
	ev.text.text[len] = '\0';
	SDL_PushEvent(&ev);
}

/* A click on an item moves the system's pointer too: the GUI reads the
 * pointer's own position whenever no button is down. */
static void smokeWarpPointer(s32 x, s32 y)
{
	SDL_Window *w = (SDL_Window *)videoGetWindowHandle();
	if (w) {
		SDL_WarpMouseInWindow(w, x, y);
	}
}

// [SECTION] capture

/* The folder of the script, where captures go. */
static void smokeScriptDir(char *out, size_t size)
{
	snprintf(out, size, "%s", s_State.test_path);
	char *slash = strrchr(out, '/');
	if (!slash) {
		snprintf(out, size, ".");
	} else if (slash == out) {
		out[1] = '\0';
	} else {
		*slash = '\0';
	}
}

/* Writes the pending captures from one read-back; 0 when one failed (the run ends). */
static s32 smokeWriteCaptures(void)
{
	s32 w = 0;
	s32 h = 0;
	u8 *rgba = gfxCaptureFrame ? gfxCaptureFrame(&w, &h) : NULL;
	s32 ok = 1;
	for (s32 i = 0; i < s_PendingCaptureCount && ok; i++) {
		const SmokeEvent *ev = &s_State.events[s_PendingCaptures[i]];
		char dir[1024];
		char path[1400];
		smokeScriptDir(dir, sizeof(dir));
		const char *why = NULL;
		if (!rgba) {
			why = "no image to read";
		} else if (!fsOutsideNameJoin(dir, ev->arg, path, sizeof(path))) {
			why = "name refused";
		}
		int pngLen = 0;
		unsigned char *png = why ? NULL : stbi_write_png_to_mem(rgba, w * 4, w, h, 4, &pngLen);
		if (!why && !png) {
			why = "PNG encoding failed";
		}
		if (!why && platWriteFileAtomic(path, png, (size_t)pngLen) != 0) {
			why = "write failed";
		}
		free(png);
		if (why) {
			sysLogPrintf(LOG_ERROR, "SMOKE: capture of frame %d to %s failed (%s)", s_GameFrame, ev->arg, why);
			ok = 0;
		} else {
			sysLogPrintf(LOG_NOTE, "SMOKE: captured frame %d to %s (%dx%d)", s_GameFrame, ev->arg, w, h);
		}
	}
	free(rgba);
	s_PendingCaptureCount = 0;
	return ok;
}

void smokeHarnessFrameDrawn(void)
{
	if (!s_State.active || s_State.exited || s_PendingCaptureCount == 0) {
		return;
	}
	if (!smokeWriteCaptures()) {
		smokeHarnessExit(1, "capture_failed");
	}
}

// [SECTION] virtual controller

/* A script with pad events gets one game controller on SDL's virtual
 * joystick driver, attached when the script is read, so the input layer
 * finds it at its start like any controller plugged in before. */
static SDL_Joystick *s_Pad;

static void smokeAttachPad(void)
{
	if (s_Pad) {
		return;
	}
	if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
		sysLogPrintf(LOG_ERROR, "SMOKE: no game controller subsystem for the virtual pad: %s", SDL_GetError());
		return;
	}
	SDL_VirtualJoystickDesc desc;
	SDL_zero(desc);
	desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
	desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
	desc.naxes = SDL_CONTROLLER_AXIS_MAX;
	desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
	desc.name = "Smoke Virtual Pad";
	const int index = SDL_JoystickAttachVirtualEx(&desc);
	s_Pad = index >= 0 ? SDL_JoystickOpen(index) : NULL;
	if (!s_Pad) {
		sysLogPrintf(LOG_ERROR, "SMOKE: could not attach the virtual pad: %s", SDL_GetError());
		return;
	}
	sysLogPrintf(LOG_NOTE, "SMOKE: virtual pad attached (device %d)", index);
}

static void smokeSetPadButton(s32 button, s32 down)
{
	if (s_Pad) {
		SDL_JoystickSetVirtualButton(s_Pad, button, (Uint8)(down ? 1 : 0));
	}
}

// [SECTION] harness

s32 smokeHarnessIsActive(void)
{
	return s_State.active;
}

/* A script's step and seed; the command line's seed wins. */
static void smokeApplyRepeatOptions(s32 fixedStep, s32 hasSeed, u32 seed)
{
	if (fixedStep) {
		repeatRunEnableFixedStep();
	}
	if (hasSeed && !repeatRunGetSeed(NULL)) {
		repeatRunSetSeed(seed);
	}
}

s32 smokeHarnessInit(void)
{
	memset(&s_State, 0, sizeof(s_State));
	s_FrameCount = 0;
	s_StageFrameCount = 0;
	s_LastInputFrame = -1;
	s_BootDone = 0;
	s_GameFrame = -1;
	s_PendingCaptureCount = 0;
	s_ItemWaitFrame = -1;
	s_ItemWaitMs = -1;
	s_ItemReleaseFrame = -1;
	s_FrameShift = 0;
	s_MsShift = 0;
	const char *path = sysArgGetString("--smoke");
	if (!path || !path[0]) {
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "SMOKE: harness init, test=%s", path);
	snprintf(s_State.test_path, sizeof(s_State.test_path), "%s", path);

	// The start-up read it already for its step and seed (smokeHarnessPreInit); it is parsed whole here.
	size_t len = s_EarlyLen;
	char *text = s_EarlyRead ? s_EarlyText : smokeReadFile(s_State.test_path, &len);
	s_EarlyText = NULL;
	s_EarlyLen = 0;
	s_EarlyRead = 0;
	if (!text) {
		sysLogPrintf(LOG_ERROR, "SMOKE: failed to read test file");
		smokeHarnessExit(2, "bad_script");
		return 0;
	}
	s32 ok = smokeParseScript(text, len, &s_State);
	free(text);
	if (!ok) {
		sysLogPrintf(LOG_ERROR, "SMOKE: failed to parse test file");
		smokeHarnessExit(2, "bad_script");
		return 0;
	}

	// Already applied before the window opened when the start-up read the script first; applying twice is harmless.
	smokeApplyRepeatOptions(s_State.fixed_step, s_State.has_seed, s_State.seed);
	for (s32 i = 0; i < s_State.event_count; i++) {
		if (s_State.events[i].type == SMOKE_EVENT_PAD_TAP) {
			smokeAttachPad();
			break;
		}
	}
	if (qvguiItemRecInstall) {
		qvguiItemRecInstall();
	}
	sysLogSetChannelMask(s_State.channel_mask);
	sysLogSetVerbose(s_State.verbose);
	sysLogPrintf(LOG_NOTE, "SMOKE: scenario=%s timeout_ms=%d events=%d channel_mask=0x%04X verbose=%d",
		s_State.scenario_name, s_State.timeout_ms, s_State.event_count, s_State.channel_mask, s_State.verbose);
	s_State.active = 1;
	s_State.next_event_idx = 0;
	s_State.events_fired = 0;
	s_State.start_ticks_ms = smokeNow();
	return 1;
}

void smokeHarnessPreInit(void)
{
	const char *path = sysArgGetString("--smoke");
	if (!path || !path[0]) {
		return;
	}
	// Kept for the harness's start, which parses it whole; a file that cannot be read is said once, there.
	s_EarlyText = smokeReadFile(path, &s_EarlyLen);
	s_EarlyRead = 1;
	if (!s_EarlyText) {
		return;
	}
	s32 fixedStep = 0;
	s32 hasSeed = 0;
	u32 seed = 0;
	smokeParseRepeatOptions(s_EarlyText, s_EarlyLen, &fixedStep, &hasSeed, &seed);
	smokeApplyRepeatOptions(fixedStep, hasSeed, seed);
}

void smokeHarnessBootFinished(void)
{
	s_BootDone = 1;
}

static void smokeReleaseTaps(s64 now)
{
	for (s32 i = 0; i < s_State.next_event_idx; i++) {
		SmokeEvent *ev = &s_State.events[i];
		if (ev->released != 1) {
			continue;
		}
		if (ev->at_frame >= 0 ? s_GameFrame < ev->release_at_frame : ev->release_at_ms > now) {
			continue;
		}
		ev->released = 2;
		if (ev->type == SMOKE_EVENT_KEY_TAP) {
			smokePushKey(ev->scancode, 0);
			sysLogPrintf(LOG_NOTE, "SMOKE: tap-release scancode=%d at_ms=%d", ev->scancode, (s32)now);
		} else if (ev->type == SMOKE_EVENT_ACTION_TAP) {
			actionmapInjectStateForSmoke(0, ev->action_id, 0);
			sysLogPrintf(LOG_NOTE, "SMOKE: action tap-release id=%d at_ms=%d", ev->action_id, (s32)now);
		} else if (ev->type == SMOKE_EVENT_MOUSE_TAP) {
			smokePushMouse(ev->mouse_button, ev->mouse_x, ev->mouse_y, 0);
			sysLogPrintf(LOG_NOTE, "SMOKE: mouse tap-release btn=%d at_ms=%d", ev->mouse_button, (s32)now);
		} else if (ev->type == SMOKE_EVENT_PAD_TAP) {
			smokeSetPadButton(ev->pad_button, 0);
			sysLogPrintf(LOG_NOTE, "SMOKE: pad tap-release button=%d at_ms=%d", ev->pad_button, (s32)now);
		}
	}
}

/* Fires one event; 0 when it ended the run. */
static s32 smokeFire(SmokeEvent *ev)
{
	switch (ev->type) {
	case SMOKE_EVENT_WAIT:
		sysLogPrintf(LOG_NOTE, "SMOKE: wait marker at_ms=%d", ev->at_ms);
		break;
	case SMOKE_EVENT_KEY_PRESS:
	case SMOKE_EVENT_KEY_RELEASE:
		smokePushKey(ev->scancode, ev->type == SMOKE_EVENT_KEY_PRESS);
		sysLogPrintf(LOG_NOTE, ev->type == SMOKE_EVENT_KEY_PRESS ? "SMOKE: press scancode=%d at_ms=%d"
				: "SMOKE: release scancode=%d at_ms=%d", ev->scancode, ev->at_ms);
		break;
	case SMOKE_EVENT_KEY_TAP:
		smokePushKey(ev->scancode, 1);
		ev->released = 1;
		sysLogPrintf(LOG_NOTE, "SMOKE: tap-press scancode=%d at_ms=%d", ev->scancode, ev->at_ms);
		break;
	case SMOKE_EVENT_ACTION_PRESS:
	case SMOKE_EVENT_ACTION_RELEASE:
		actionmapInjectStateForSmoke(0, ev->action_id, ev->type == SMOKE_EVENT_ACTION_PRESS);
		sysLogPrintf(LOG_NOTE, ev->type == SMOKE_EVENT_ACTION_PRESS ? "SMOKE: action press id=%d at_ms=%d"
				: "SMOKE: action release id=%d at_ms=%d", ev->action_id, ev->at_ms);
		break;
	case SMOKE_EVENT_ACTION_TAP:
		actionmapInjectStateForSmoke(0, ev->action_id, 1);
		ev->released = 1;
		sysLogPrintf(LOG_NOTE, "SMOKE: action tap-press id=%d at_ms=%d", ev->action_id, ev->at_ms);
		break;
	case SMOKE_EVENT_MOUSE_PRESS:
	case SMOKE_EVENT_MOUSE_RELEASE:
		smokePushMouse(ev->mouse_button, ev->mouse_x, ev->mouse_y, ev->type == SMOKE_EVENT_MOUSE_PRESS);
		sysLogPrintf(LOG_NOTE, ev->type == SMOKE_EVENT_MOUSE_PRESS ? "SMOKE: mouse press btn=%d xy=(%d,%d) at_ms=%d"
				: "SMOKE: mouse release btn=%d xy=(%d,%d) at_ms=%d",
			ev->mouse_button, ev->mouse_x, ev->mouse_y, ev->at_ms);
		break;
	case SMOKE_EVENT_MOUSE_TAP:
		smokePushMouse(ev->mouse_button, ev->mouse_x, ev->mouse_y, 1);
		ev->released = 1;
		sysLogPrintf(LOG_NOTE, "SMOKE: mouse tap-press btn=%d xy=(%d,%d) at_ms=%d",
			ev->mouse_button, ev->mouse_x, ev->mouse_y, ev->at_ms);
		break;
	case SMOKE_EVENT_MOUSE_MOVE:
		inputMouseInjectMotion(ev->mouse_x, ev->mouse_y);
		sysLogPrintf(LOG_NOTE, "SMOKE: mouse move dxy=(%d,%d) at_ms=%d", ev->mouse_x, ev->mouse_y, ev->at_ms);
		break;
	case SMOKE_EVENT_CAPTURE:
		if (s_PendingCaptureCount < SMOKE_MAX_PENDING_CAPTURES) {
			s_PendingCaptures[s_PendingCaptureCount++] = (s32)(ev - s_State.events);
		} else {
			sysLogPrintf(LOG_WARNING, "SMOKE: more than %d captures in frame %d; %s skipped", SMOKE_MAX_PENDING_CAPTURES,
				s_GameFrame, ev->arg);
		}
		break;
	case SMOKE_EVENT_PAD_TAP:
		smokeSetPadButton(ev->pad_button, 1);
		ev->released = 1;
		sysLogPrintf(LOG_NOTE, "SMOKE: pad tap-press button=%d at_ms=%d", ev->pad_button, ev->at_ms);
		break;
	case SMOKE_EVENT_TEXT:
		smokeSplitText(ev->arg, smokePushTextPiece, NULL);
		sysLogPrintf(LOG_NOTE, "SMOKE: text '%s' at frame %d", ev->arg, s_GameFrame);
		break;
	case SMOKE_EVENT_ITEM:
		break; // clicked by smokeTryItem before it fires
	case SMOKE_EVENT_WAIT_FILE:
		break; // met by smokeTryWaitFile before it fires
	case SMOKE_EVENT_EXIT:
		sysLogPrintf(LOG_NOTE, "SMOKE: scripted exit at_ms=%d", ev->at_ms);
		smokeHarnessExit(0, "scripted_exit");
		return 0;
	case SMOKE_EVENT_NONE:
		break;
	}
	return 1;
}

/* An item event: 1 when its item was found and pressed, 0 while it waits
 * (the run ends once it has waited too long). */
static s32 smokeTryItem(const SmokeEvent *ev, s64 now)
{
	// Items exist once the main loop draws the GUI, and one click is in flight at a time.
	if (s_GameFrame < 0 || s_ItemReleaseFrame >= 0) {
		return 0;
	}
	QvguiRecItem item;
	if (qvguiItemRecFind && qvguiItemRecFind(ev->window, ev->arg, &item)) {
		const s32 x = (s32)((item.x0 + item.x1) * 0.5f);
		const s32 y = (s32)((item.y0 + item.y1) * 0.5f);
		smokeWarpPointer(x, y);
		smokePushMouse(1, x, y, 1);
		s_ItemReleaseFrame = s_GameFrame + 1;
		s_ItemReleaseX = x;
		s_ItemReleaseY = y;
		s_ItemWaitFrame = -1;
		s_ItemWaitMs = -1;
		sysLogPrintf(LOG_NOTE, "SMOKE: item '%s' in '%s' clicked at (%d,%d) frame %d", ev->arg, ev->window, x, y,
			s_GameFrame);
		return 1;
	}
	if (s_ItemWaitFrame < 0) {
		s_ItemWaitFrame = s_GameFrame;
		s_ItemWaitMs = now;
	}
	const s32 waitedOut = repeatRunIsFixedStep() ? s_GameFrame - s_ItemWaitFrame >= SMOKE_ITEM_WAIT_FRAMES
		: now - s_ItemWaitMs >= SMOKE_ITEM_WAIT_MS;
	if (waitedOut) {
		sysLogPrintf(LOG_ERROR, "SMOKE: no GUI item '%s' in '%s'", ev->arg, ev->window);
		smokeHarnessExit(1, "no_gui_item");
	}
	return 0;
}

/* A "wait_file" event: 1 once its file is there (the script's later events then move by how late it came), 0 while
 * it waits; the script's timeout bounds the wait. */
static s32 smokeTryWaitFile(const SmokeEvent *ev, s64 now)
{
	char dir[1024];
	char path[1400];
	smokeScriptDir(dir, sizeof(dir));
	if (!fsOutsideNameJoin(dir, ev->arg, path, sizeof(path)) || platPathType(path) != PLAT_PATH_FILE) {
		return 0;
	}
	if (ev->at_frame >= 0) {
		s_FrameShift += std::max<s32>(0, s_GameFrame - (ev->at_frame + s_FrameShift));
	} else {
		s_MsShift += std::max<s64>(0, now - ((s64)ev->at_ms + s_MsShift));
	}
	sysLogPrintf(LOG_NOTE, "SMOKE: file '%s' came at frame %d; the script goes on from there", ev->arg, s_GameFrame);
	return 1;
}

/* 1 when the event's time or frame has come. */
static s32 smokeEventDue(const SmokeEvent *ev, s64 now)
{
	return ev->at_frame >= 0 ? (s64)s_GameFrame >= (s64)ev->at_frame + s_FrameShift : (s64)ev->at_ms + s_MsShift <= now;
}

void smokeHarnessTick(void)
{
	if (!s_State.active || s_State.exited) {
		return;
	}
	// Each main-loop tick after the boot job is one frame of the script's count.
	if (s_BootDone) {
		if (++s_GameFrame == 0) {
			sysLogPrintf(LOG_NOTE, "SMOKE: frame 0");
		}
	}
	s64 now = (s64)(u32)(smokeNow() - s_State.start_ticks_ms);
	smokeReleaseTaps(now);
	if (s_ItemReleaseFrame >= 0 && s_GameFrame >= s_ItemReleaseFrame) {
		smokePushMouse(1, s_ItemReleaseX, s_ItemReleaseY, 0);
		s_ItemReleaseFrame = -1;
	}
	while (s_State.next_event_idx < s_State.event_count && !s_State.exited) {
		SmokeEvent *ev = &s_State.events[s_State.next_event_idx];
		if (!smokeEventDue(ev, now)) {
			break;
		}
		// A capture is written when its frame is drawn; the run ends after that.
		if (ev->type == SMOKE_EVENT_EXIT && s_PendingCaptureCount > 0) {
			break;
		}
		if (ev->type == SMOKE_EVENT_ITEM && !smokeTryItem(ev, now)) {
			break;
		}
		if (ev->type == SMOKE_EVENT_WAIT_FILE && !smokeTryWaitFile(ev, now)) {
			break;
		}
		// Input reaches the game at the next frame's start and is read at its
		// end; a late exit (a stalled frame, a slow boot) waits for that frame
		// so an earlier key always takes effect before the run ends.
		if (ev->type == SMOKE_EVENT_EXIT && s_LastInputFrame >= 0 && s_FrameCount < s_LastInputFrame + 2) {
			break;
		}
		if (ev->type != SMOKE_EVENT_EXIT && ev->type != SMOKE_EVENT_WAIT && ev->type != SMOKE_EVENT_NONE
				&& ev->type != SMOKE_EVENT_CAPTURE) {
			s_LastInputFrame = s_FrameCount;
		}
		s_State.next_event_idx++;
		s_State.events_fired++;
		// A tap's release moves with its press.
		if (ev->release_at_frame >= 0) {
			ev->release_at_frame = (s32)std::min<s64>((s64)ev->release_at_frame + s_FrameShift, INT_MAX);
		} else if (ev->release_at_ms > 0) {
			ev->release_at_ms = (s32)std::min<s64>((s64)ev->release_at_ms + s_MsShift, INT_MAX);
		}
		if (!smokeFire(ev)) {
			return;
		}
	}
	if (!s_State.exited && now >= s_State.timeout_ms) {
		smokeHarnessExit(1, "timeout");
	}
}

void smokeRecordFrameCpu(u32 us)
{
	if (s_State.active && !s_State.exited) {
		s_FrameCpuUs[s_FrameCount % SMOKE_FRAME_SAMPLES] = us;
		s_FrameCount++;
	}
}

void smokeRecordStageCpu(u32 stageUs, u32 interpretUs)
{
	if (s_State.active && !s_State.exited) {
		s_StageCpuUs[s_StageFrameCount % SMOKE_FRAME_SAMPLES] = stageUs;
		s_InterpretCpuUs[s_StageFrameCount % SMOKE_FRAME_SAMPLES] = interpretUs;
		s_StageFrameCount++;
	}
}

/* The median of the first n samples of `from` (n > 0). */
static u32 smokeMedian(const u32 *from, s32 n)
{
	static u32 sorted[SMOKE_FRAME_SAMPLES];
	memcpy(sorted, from, (size_t)n * sizeof(u32));
	std::sort(sorted, sorted + n);
	return sorted[(n - 1) / 2];
}

/* "SMOKE: frame cpu_us ..." with the median and 99th percentile of the kept
 * ticks, and "SMOKE: stage cpu_us ..." with the medians of the game frames'
 * stage work and list interpretation. */
static void smokeReportFrames(void)
{
	const s32 n = s_FrameCount < SMOKE_FRAME_SAMPLES ? s_FrameCount : SMOKE_FRAME_SAMPLES;
	if (n > 0) {
		static u32 sorted[SMOKE_FRAME_SAMPLES];
		memcpy(sorted, s_FrameCpuUs, (size_t)n * sizeof(u32));
		std::sort(sorted, sorted + n);
		const s32 p99 = (s32)(((s64)n * 99 + 99) / 100) - 1; // nearest rank
		sysLogPrintf(LOG_NOTE, "SMOKE: frame cpu_us median=%u p99=%u max=%u ticks=%d", sorted[(n - 1) / 2],
			sorted[p99 < 0 ? 0 : p99], sorted[n - 1], s_FrameCount);
	}
	const s32 m = s_StageFrameCount < SMOKE_FRAME_SAMPLES ? s_StageFrameCount : SMOKE_FRAME_SAMPLES;
	if (m > 0) {
		sysLogPrintf(LOG_NOTE, "SMOKE: stage cpu_us median=%u interpret cpu_us median=%u frames=%d",
			smokeMedian(s_StageCpuUs, m), smokeMedian(s_InterpretCpuUs, m), s_StageFrameCount);
	}
}

void smokeHarnessExit(s32 code, const char *reason)
{
	if (s_State.active) {
		if (s_State.exited) {
			return;
		}
		s_State.exited = 1;
		smokeReportFrames();
		s32 elapsed = (s32)(u32)(smokeNow() - s_State.start_ticks_ms);
		sysLogPrintf(code == 0 ? LOG_NOTE : LOG_WARNING,
			"SMOKE: result=%s scenario=%s elapsed_ms=%d events_fired=%d/%d code=%d",
			reason ? reason : "unknown", s_State.scenario_name, elapsed, s_State.events_fired,
			s_State.event_count, code);
		fflush(NULL);
	}
	if (s_Exit) {
		s_Exit(code);
		return;
	}
	sysExit(code); // during boot this first stops the boot job
}
