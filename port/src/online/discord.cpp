/*
 * Rich presence: the game's activity shown by a chat program running on the
 * same machine, through its local IPC socket "discord-ipc-0" to "-9"
 * (found by the platform layer in the runtime or temporary folders).
 *
 * The wire: frames of an 8-byte header (two little-endian u32, the opcode
 * 0 handshake or 1 frame, and the payload's length) and a UTF-8 JSON
 * payload. After the handshake a SET_ACTIVITY frame goes out whenever the
 * activity's text changes and every 15 s otherwise. Replies are read only
 * to empty the socket. Without a listener the ten names are tried once at
 * start and again every 30 s, never per frame.
 *
 * Failures are not logged: any failure closes the socket and leaves the
 * retry to the 30 s timer, a read error or a close seen while draining
 * included. A frame goes out in one write; a short write closes the socket
 * too: the rest could not follow without blocking, and a later frame after
 * half of one would spoil the stream, so it ends at the cut and the next
 * connection starts with its own handshake.
 *
 * Outside a stage (no stage text) are the title range 90 to 92 and the
 * menu stage 0x26 while it only holds the menus and lobbies, that is while
 * no match runs there and it is not the chosen mission's stage.
 *
 * Index:
 *   [SECTION] state and clock
 *   [SECTION] connection
 *   [SECTION] activity text
 *   [SECTION] sending
 *   [SECTION] per-frame update
 */
#include "discord.h"

#include <stdio.h>
#include <string.h>

#include "bootsvc.h"
#include "framesvc.h"
#include "game/mplayer.h"
#include "launchsvc.h"
#include "lib/vars.h"
#include "net_platform.h"
#include "platform.h"
#include "qvmain.h"
#include "repeatrun.h"

// Not every program carries the network library, the editor or the engine's
// state record: without them there is no game mode, session or match.
extern "C" {
extern u8 g_NetGameMode __attribute__((weak));
s32 forgeSessionIsActive(void) __attribute__((weak));
extern g_vars g_Vars __attribute__((weak));
}

// [SECTION] state and clock

#define DISC_TEXT_MAX 128
#define DISC_NAME_MAX 64
#define DISC_HANDSHAKE_MAX 128
#define DISC_PAYLOAD_MAX 2048
#define DISC_RESEND_SECONDS 15
#define DISC_RETRY_SECONDS 30
#define DISC_DRAIN_CHUNKS 16
#define DISC_DRAIN_CHUNK 512

// Stage numbers of the title range (no gameplay) and the menu stage.
#define DISC_STAGE_TITLE_FIRST 90
#define DISC_STAGE_TITLE_LAST 92
#define DISC_STAGE_MENU 0x26

typedef struct disc_activity_t {
	char details[DISC_TEXT_MAX];
	char state[DISC_TEXT_MAX];
	const char *small_icon; /* "" for none */
	const char *small_text;
} disc_activity_t;

static s32 s_Pipe = -1;
static s32 s_Ready;
static s64 s_LastConnect;
static s64 s_ActivityStart;
static s64 s_LastUpdate;
static char s_PrevDetails[DISC_TEXT_MAX];
static char s_PrevState[DISC_TEXT_MAX];
static u32 s_Nonce;
static u32 s_ConnectScans;

// Under the fixed frame step the clock follows the frames from the moment
// it is first read that way, so "15 s later" is 900 frames later on any
// machine; otherwise it is the calendar clock.
static s32 s_StepAnchored;
static u64 s_StepAnchor;

static u64 s_systemClock(void)
{
	if (repeatRunIsFixedStep()) {
		const u64 stepped = repeatRunMilliseconds() / 1000u;
		if (!s_StepAnchored) {
			const u64 wall = platUnixSeconds();
			s_StepAnchor = wall > stepped ? wall - stepped : 0;
			s_StepAnchored = 1;
		}
		return s_StepAnchor + stepped;
	}
	return platUnixSeconds();
}

u64 (*g_DiscordClock)(void) = s_systemClock;

static s64 s_now(void)
{
	return (s64)g_DiscordClock();
}

static void s_close(void)
{
	platIpcClose(s_Pipe);
	s_Pipe = -1;
	s_Ready = 0;
}

// [SECTION] connection

/* Sends one frame in a single write; 0 on success. A short write fails. */
static s32 disc_write_frame(u32 opcode, const char *payload, u32 len)
{
	u8 frame[8 + DISC_PAYLOAD_MAX];
	if (s_Pipe < 0 || len >= DISC_PAYLOAD_MAX) {
		return -1;
	}
	const u32 header[2] = { opcode, len };
	for (u32 i = 0; i < 2; i++) {
		for (u32 b = 0; b < 4; b++) {
			frame[i * 4 + b] = (u8)(header[i] >> (8 * b));
		}
	}
	memcpy(frame + 8, payload, len);
	const s32 n = platIpcWrite(s_Pipe, frame, 8 + len);
	return n == (s32)(8 + len) ? 0 : -1;
}

static void disc_try_connect(void)
{
	s_ConnectScans++;
	for (s32 i = 0; i < 10 && s_Pipe < 0; i++) {
		char name[32];
		snprintf(name, sizeof(name), "discord-ipc-%d", i);
		s_Pipe = platIpcConnectNamed(name);
	}
	if (s_Pipe < 0) {
		return;
	}
	char hello[DISC_HANDSHAKE_MAX + 1];
	const int len = snprintf(hello, sizeof(hello), "{\"v\":1,\"client_id\":\"%s\"}", "0");
	if (len < 0 || len >= DISC_HANDSHAKE_MAX || disc_write_frame(0, hello, (u32)len) != 0) {
		s_close();
		return;
	}
	s_Ready = 1;
	s_ActivityStart = s_now();
}

void discordInit(void)
{
	if (s_Pipe >= 0 && s_Ready) {
		return;
	}
	s_close();
	disc_try_connect();
	// Found or not, the next attempt waits 30 s from this one.
	s_LastConnect = s_now();
}

void discordShutdown(void)
{
	s_close();
}

// [SECTION] activity text

/* The stage id's name: everything up to the first ':' dropped, '_' read
 * as a space, the first letter and each one after an '_' upper-cased. */
static void stage_id_to_name(const char *id, char *out, size_t outSize)
{
	out[0] = '\0';
	if (!id || !id[0] || outSize == 0) {
		return;
	}
	const char *colon = strchr(id, ':');
	const char *p = colon ? colon + 1 : id;
	size_t n = 0;
	s32 upper = 1;
	const size_t cap = outSize - 1 < DISC_NAME_MAX - 1 ? outSize - 1 : DISC_NAME_MAX - 1;
	for (; *p && n < cap; p++) {
		char c = *p;
		if (c == '_') {
			out[n++] = ' ';
			upper = 1;
			continue;
		}
		if (upper && c >= 'a' && c <= 'z') {
			c = (char)(c - 'a' + 'A');
		}
		upper = 0;
		out[n++] = c;
	}
	out[n] = '\0';
}

static const char *s_scenarioName(u32 scenario)
{
	static const char *const names[] = { "Combat", "Hold the Case", "Hacker Central", "Dev i Viv",
		"King of the Hill", "Capture the Case" };
	return scenario < sizeof(names) / sizeof(names[0]) ? names[scenario] : names[0];
}

static const char *s_difficultyName(u32 difficulty)
{
	static const char *const names[] = { "Agent", "Special Agent", "Velnar Agent", "Vantis Agent" };
	difficulty &= 0x7f;
	return difficulty < sizeof(names) / sizeof(names[0]) ? names[difficulty] : names[0];
}

static s32 s_inTitleRange(s32 stage)
{
	return stage >= DISC_STAGE_TITLE_FIRST && stage <= DISC_STAGE_TITLE_LAST;
}

/* The menu stage is where menus and network lobbies wait: it reads as
 * outside a stage unless a match runs there or it is the chosen mission's
 * own stage (its training). */
static s32 s_onIdleMenuStage(s32 stage)
{
	const s32 matchRuns = &g_Vars && g_Vars.normmplayerisrunning;
	return stage == DISC_STAGE_MENU && !matchRuns && g_MissionConfig.stagenum != DISC_STAGE_MENU;
}

static void s_set(disc_activity_t *a, const char *icon, const char *text)
{
	a->small_icon = icon;
	a->small_text = text;
}

static void disc_build_activity(disc_activity_t *a)
{
	memset(a, 0, sizeof(*a));
	s_set(a, "", "");
	if (g_NetDedicated) {
		snprintf(a->details, sizeof(a->details), "Running Dedicated Server");
		return;
	}
	const s32 stage = g_StageNum;
	const s32 netActive = g_NetMode != 0;
	char name[DISC_NAME_MAX];
	stage_id_to_name(g_MissionConfig.stage_id, name, sizeof(name));
	if (!s_inTitleRange(stage) && forgeSessionIsActive && forgeSessionIsActive()) {
		snprintf(a->details, sizeof(a->details), "Editing in The Grid");
		snprintf(a->state, sizeof(a->state), "%s", name);
		s_set(a, "icon_forge", "The Grid");
		return;
	}
	if (!s_inTitleRange(stage) && !s_onIdleMenuStage(stage)) {
		const s32 matchRuns = &g_Vars && g_Vars.normmplayerisrunning;
		if (matchRuns || netActive) {
			const u8 mode = &g_NetGameMode ? g_NetGameMode : 0;
			const s32 players = mpGetActivePlayerCount();
			if (mode == 1) {
				snprintf(a->details, sizeof(a->details), "Co-op: %s", name);
				snprintf(a->state, sizeof(a->state), "%dP", players);
				s_set(a, "icon_coop", "Co-op");
			} else if (mode == 2) {
				snprintf(a->details, sizeof(a->details), "Counter-Op: %s", name);
				snprintf(a->state, sizeof(a->state), "%dP", players);
				s_set(a, "icon_counterop", "Counter-Op");
			} else {
				// A combat match is set up in the match setup, not the mission
				// configuration: its arena is the setup's stage.
				char arena[DISC_NAME_MAX];
				stage_id_to_name(g_MpSetup.stage_id, arena, sizeof(arena));
				const s32 bots = mpGetActiveBotCount();
				snprintf(a->details, sizeof(a->details), "Combat Simulator: %s", arena[0] ? arena : name);
				if (bots > 0) {
					snprintf(a->state, sizeof(a->state), "%s [%dP + %d Bots]", s_scenarioName(g_MpSetup.scenario),
						players, bots);
				} else {
					snprintf(a->state, sizeof(a->state), "%s [%dP]", s_scenarioName(g_MpSetup.scenario), players);
				}
				s_set(a, "icon_combat", "Combat Simulator");
			}
			return;
		}
		snprintf(a->details, sizeof(a->details), "%s", name);
		snprintf(a->state, sizeof(a->state), "%s", s_difficultyName(g_MissionConfig.difficulty));
		s_set(a, "icon_solo", "Solo Mission");
		return;
	}
	if (netActive) {
		const s32 players = mpGetActivePlayerCount();
		snprintf(a->details, sizeof(a->details), "In Lobby");
		if (players <= 0) {
			snprintf(a->state, sizeof(a->state), "Browsing");
		} else {
			snprintf(a->state, sizeof(a->state), "Waiting for Players [%d/8]", players);
		}
		s_set(a, "icon_combat", "Multiplayer");
		return;
	}
	snprintf(a->details, sizeof(a->details), "In Main Menu");
}

// [SECTION] sending

/* The length of the UTF-8 sequence that starts at p (1 to 4), or 0 when the
 * bytes there are not one. */
static u32 s_utf8Length(const u8 *p)
{
	const u8 c = p[0];
	u32 n = c < 0x80 ? 1 : (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 0;
	if (n == 2 && c < 0xc2) {
		return 0; // overlong
	}
	for (u32 i = 1; i < n; i++) {
		if ((p[i] & 0xc0) != 0x80) {
			return 0;
		}
	}
	return n;
}

/* Escapes text for a JSON string: a backslash before '\' and '"', control
 * characters as their short escapes or \u00XX, and a byte that starts no
 * UTF-8 sequence as '?', so the payload stays valid JSON and UTF-8. Keeps
 * at most 127 bytes of output and never cuts an escape or a character. */
static void disc_json_escape(const char *in, char *out, size_t outSize)
{
	const size_t cap = (outSize < DISC_TEXT_MAX ? outSize : DISC_TEXT_MAX) - 1;
	size_t n = 0;
	const u8 *p = (const u8 *)in;
	while (*p) {
		char esc[8];
		size_t len = 0;
		u32 take = 1;
		const u8 c = *p;
		if (c == '\\' || c == '"') {
			esc[0] = '\\';
			esc[1] = (char)c;
			len = 2;
		} else if (c < 0x20) {
			const char *shortForm = c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : c == '\b' ? "\\b"
				: c == '\f' ? "\\f" : nullptr;
			len = shortForm ? (size_t)snprintf(esc, sizeof(esc), "%s", shortForm)
							: (size_t)snprintf(esc, sizeof(esc), "\\u%04x", c);
		} else if (c < 0x80) {
			esc[0] = (char)c;
			len = 1;
		} else {
			take = s_utf8Length(p);
			if (take) {
				memcpy(esc, p, take);
				len = take;
			} else {
				esc[0] = '?';
				len = 1;
				take = 1;
			}
		}
		if (n + len > cap) {
			break;
		}
		memcpy(out + n, esc, len);
		n += len;
		p += take;
	}
	out[n] = '\0';
}

/* Sends the activity; 0 on success. */
static s32 disc_send_activity(const disc_activity_t *a)
{
	char details[DISC_TEXT_MAX];
	char state[DISC_TEXT_MAX];
	char payload[DISC_PAYLOAD_MAX + 1];
	disc_json_escape(a->details, details, sizeof(details));
	disc_json_escape(a->state, state, sizeof(state));
	const unsigned long pid = (unsigned long)platGetPid();
	const u32 nonce = ++s_Nonce;
	int len;
	if (a->small_icon && a->small_icon[0]) {
		len = snprintf(payload, sizeof(payload),
			"{\"cmd\":\"SET_ACTIVITY\",\"args\":{\"pid\":%lu,\"activity\":{\"details\":\"%s\",\"state\":\"%s\","
			"\"timestamps\":{\"start\":%lld},\"assets\":{\"large_image\":\"qv2_logo\",\"large_text\":\"Qorvane Vell 2 "
			"PC Port\",\"small_image\":\"%s\",\"small_text\":\"%s\"}}},\"nonce\":\"%u\"}",
			pid, details, state, (long long)s_ActivityStart, a->small_icon, a->small_text ? a->small_text : "", nonce);
	} else {
		len = snprintf(payload, sizeof(payload),
			"{\"cmd\":\"SET_ACTIVITY\",\"args\":{\"pid\":%lu,\"activity\":{\"details\":\"%s\","
			"\"timestamps\":{\"start\":%lld},\"assets\":{\"large_image\":\"qv2_logo\",\"large_text\":\"Qorvane Vell 2 "
			"PC Port\"}}},\"nonce\":\"%u\"}",
			pid, details, (long long)s_ActivityStart, nonce);
	}
	if (len < 0 || len >= DISC_PAYLOAD_MAX) {
		return -1;
	}
	return disc_write_frame(1, payload, (u32)len);
}

/* Reads and drops what the other end sent, a bounded amount a frame; 0 while
 * the socket is still good. */
static s32 disc_drain(void)
{
	u8 buf[DISC_DRAIN_CHUNK];
	for (s32 i = 0; i < DISC_DRAIN_CHUNKS; i++) {
		const s32 n = platIpcRead(s_Pipe, buf, sizeof(buf));
		if (n < 0) {
			return -1;
		}
		if (n == 0) {
			break;
		}
	}
	return 0;
}

// [SECTION] per-frame update

void discordTick(void)
{
	const s64 now = s_now();
	if (s_Pipe < 0 || !s_Ready) {
		if (now - s_LastConnect >= DISC_RETRY_SECONDS) {
			discordInit();
		}
		return;
	}
	disc_activity_t a;
	disc_build_activity(&a);
	if (strcmp(a.details, s_PrevDetails) != 0 || strcmp(a.state, s_PrevState) != 0) {
		s_ActivityStart = now;
	} else if (now - s_LastUpdate < DISC_RESEND_SECONDS) {
		return;
	}
	// A socket closed while draining waits the full 30 s too, as any failure does.
	if (disc_drain() != 0) {
		s_close();
		s_LastConnect = now;
		return;
	}
	if (disc_send_activity(&a) != 0) {
		s_close();
		s_LastConnect = now;
		return;
	}
	snprintf(s_PrevDetails, sizeof(s_PrevDetails), "%s", a.details);
	snprintf(s_PrevState, sizeof(s_PrevState), "%s", a.state);
	s_LastUpdate = now;
}

u32 discordConnectScansForTests(void)
{
	return s_ConnectScans;
}

void discordResetForTests(void)
{
	s_close();
	s_LastConnect = 0;
	s_ActivityStart = 0;
	s_LastUpdate = 0;
	s_PrevDetails[0] = '\0';
	s_PrevState[0] = '\0';
	s_Nonce = 0;
	s_ConnectScans = 0;
	s_StepAnchored = 0;
	g_DiscordClock = s_systemClock;
}
