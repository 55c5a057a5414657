/*
 * Command-line launch, automation and debug latches.
 *
 * Launch options start the game straight into a mission, a multiplayer
 * room, a test scenario, a network server or client, or a debugging
 * situation. The entry captures the plain options (boot.cpp); the fast
 * paths here run once, after the first stage was chosen and before the main
 * loop, in a fixed order: some act at once (the mission and room configs,
 * the menu view), the others arm a latch that a per-frame tick consumes
 * once the game reaches the state it needs.
 *
 * Launch options never stop the start: a malformed value is warned about
 * with a line beginning "BOOT: " that names the option, its latch stays
 * unarmed and the game starts normally. Every latch is armed at most once
 * per run.
 *
 * Index:
 *   [SECTION] latches
 *   [SECTION] value parsing
 *   [SECTION] resolvers
 *   [SECTION] fast paths
 *   [SECTION] first-person view options
 */
#include "boot.h"

#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "assetcatalog.h"
#include "bootsvc.h"
#include "launchsvc.h"
#include "system.h"

// The generated-model render audit lives in the engine library, which
// qv_core does not link; the program links both, programs without the
// engine simply have no audit to switch on.
extern "C" void modAssetCompilerSetGeneratedModeldefRenderAudit(s32 enabled) __attribute__((weak));

// [SECTION] latches

s32 g_BootLaunchScenarioId = 0;
// The scenario id counts only while this is 1; the id is written first and the latch is set after
// it.
s32 g_BootLaunchScenarioPending = 0;
s32 g_BootLaunchMpMatchPending = 0;
s32 g_BootMountBikePending = 0;
// Position and room are meaningful only once g_BootSpawnAtPending is set; a malformed option
// leaves all of them at their defaults.
f32 g_BootSpawnAtX = 0;
f32 g_BootSpawnAtY = 0;
f32 g_BootSpawnAtZ = 0;
s32 g_BootSpawnAtRoom = -1;
s32 g_BootSpawnAtPending = 0;
// Holds 63 characters and the terminator. A longer name is refused, not cut.
char g_BootLoadAgentName[64];
s32 g_BootLoadAgentArmed = 0;
s32 g_BootListenBindPort = 0;
s32 g_BootListenBindArmed = 0;
char g_BootConnectHostAddr[64];
s32 g_BootConnectHostArmed = 0;
char g_BootDumpSwarmPath[260];
s32 g_BootDumpSwarmArmed = 0;
s32 g_BootDumpSwarmDumpsLeft = 0;
s32 g_BootDumpSwarmTickCounter = 0;
s32 g_BootDebugForceFirstPersonPending = 0;
s32 g_BootDebugForceFirstPersonFrames = 0;
f32 g_BootDebugForceFirstPersonLookVec[3];
s32 g_BootDebugForceFirstPersonLook = 0;
s32 g_BootDebugForceFirstPersonLookLogged = 0;
f32 g_BootDebugForceFirstPersonCamOffsetVec[3];
s32 g_BootDebugForceFirstPersonCamOffset = 0;
s32 g_BootDebugPlaceBotNearPlayerPending = 0;
// Borrowed pointer that is only compared here, never followed. NULL means that no bot has been
// picked yet.
struct prop *g_BootDebugPlaceBotNearPlayerProp = NULL;
s32 g_BootDebugPlaceBotNearPlayerLogged = 0;
s32 g_BootDebugPlaceBotNearPlayerHoldFrames = 0;
s32 g_BootDebugPlaceBotNearPlayerFrames = 0;
u32 g_BootDebugPlaceBotNearPlayerTraceMask = 0;
s32 g_BootDebugPlaceBotNearPlayerTraceBudget = 0;

#define BOOT_DUMP_SWARM_MAX      10
#define BOOT_DUMP_SWARM_INTERVAL 60
#define BOOT_PLACE_BOT_TRACE_BUDGET 160

// [SECTION] value parsing

static s32 bootEqualsNoCase(const char *a, const char *b)
{
	// Stops at the end of the shorter string, and the final comparison then needs both to have
	// ended: "a" against "agent" leaves a terminator against 'g' and is unequal. The unsigned
	// casts matter because tolower is undefined for negative characters.
	for (; *a && *b; a++, b++) {
		if (tolower((unsigned char)*a) != tolower((unsigned char)*b)) {
			return 0;
		}
	}
	return *a == *b;
}

/* A whole decimal number (leading and trailing blanks allowed). */
static s32 bootParseFloat(const char *text, f32 *out)
{
	char *end = NULL;
	// strtod sets errno on a range error but does not clear it on success, so an old value would
	// look like a failure.
	errno = 0;
	double v = strtod(text, &end);
	// Nothing was converted, as with an empty token or plain letters.
	if (end == text) {
		return 0;
	}
	while (*end == ' ' || *end == '\t') {
		end++;
	}
	// Text left over after the number, such as "1.5m", is refused. strtod also accepts "inf" and
	// "nan", which the isfinite test turns away. The output is untouched on failure.
	if (*end != '\0' || errno == ERANGE || !isfinite(v)) {
		return 0;
	}
	*out = (f32)v;
	return 1;
}

/* A whole integer with its base taken from the prefix, within s32. */
static s32 bootParseInt(const char *text, s32 *out)
{
	char *end = NULL;
	errno = 0;
	// Base 0 reads the prefix: "18" is 18, "0x12" is also 18, and "022" is octal and 18 again.
	long long v = strtoll(text, &end, 0);
	if (end == text) {
		return 0;
	}
	while (*end == ' ' || *end == '\t') {
		end++;
	}
	// The value is parsed wider than s32, so 3000000000 is seen as it is and refused rather than
	// wrapped to a negative number.
	if (*end != '\0' || errno == ERANGE || v < -0x7fffffffLL - 1 || v > 0x7fffffffLL) {
		return 0;
	}
	*out = (s32)v;
	return 1;
}

/* Splits the first 127 characters of value at commas into exactly count
 * decimals (the last `intLast` token an integer with base prefix). */
/* 1 when value holds `count` comma-separated numbers (the last an integer
 * when intLast is given); 0 for another number of tokens; -n when token n
 * (from 1) is not a number. */
static s32 bootParseVector(const char *value, f32 *out, s32 count, s32 *intLast)
{
	// Works on a copy, because the commas are overwritten with terminators and the callers still
	// print the original value in their warnings.
	char buf[128];
	snprintf(buf, sizeof(buf), "%s", value);
	char *tokens[8];
	s32 n = 0;
	char *p = buf;
	for (;;) {
		// Tested before the store, so a ninth token ends the parse instead of running past the
		// array.
		if (n == 8) {
			return 0;
		}
		tokens[n++] = p;
		char *comma = strchr(p, ',');
		if (!comma) {
			break;
		}
		*comma = '\0';
		p = comma + 1;
	}
	// Empty tokens count too: "1,,3" has three tokens, passes this test for a count of 3, and then
	// fails on token 2 with -2.
	if (n != count) {
		return 0;
	}
	for (s32 i = 0; i < count; i++) {
		// The integer goes to intLast alone, so out[count - 1] is not written in that case.
		if (intLast && i == count - 1) {
			if (!bootParseInt(tokens[i], intLast)) {
				// Counted from 1, because token 0 would give 0 and look like a wrong number of
				// tokens.
				return -(i + 1);
			}
		} else if (!bootParseFloat(tokens[i], &out[i])) {
			return -(i + 1);
		}
	}
	return 1;
}

// [SECTION] resolvers

s32 bootResolveStageIdToNum(const char *id)
{
	if (!id || !*id) {
		return -1;
	}
	// Text that starts with a digit is tried as a number first. If it is malformed or out of
	// range, it is still looked up as a catalog id below.
	if (isdigit((unsigned char)id[0])) {
		// "0x" means hexadecimal; a leading 0 alone does not mean octal.
		s32 hex = id[0] == '0' && (id[1] == 'x' || id[1] == 'X');
		const char *p = hex ? id + 2 : id;
		s32 base = hex ? 16 : 10;
		s64 v = 0;
		// An empty digit string, as in a bare "0x", is not a number.
		s32 whole = *p != '\0';
		for (; *p && whole; p++) {
			// Yields the digit's value, or -1 for a character that does not belong to the base.
			// Letters count only in hexadecimal: 'A' is lowered to 'a' and gives 10.
			s32 d = isdigit((unsigned char)*p) ? *p - '0'
					: (hex && isxdigit((unsigned char)*p)) ? tolower((unsigned char)*p) - 'a' + 10
					: -1;
			if (d < 0) {
				whole = 0;
			} else if (v <= 255) {
				// Stops growing once it has passed 255, so a long digit string cannot overflow:
				// "99999" goes 9, 99, 999 and stays there, which is enough to be refused. "0x5a"
				// goes 5, then 5 * 16 + 10 = 90.
				v = v * base + d;
			}
		}
		if (whole && v >= 1 && v <= 255) {
			return (s32)v;
		}
	}
	const asset_entry *e = assetCatalogResolve(id);
	if (e) {
		// Stays 0 for other asset types, which then count as unresolved just like an entry whose
		// stage number is not positive.
		s32 stage = 0;
		if (e->type == ASSET_MAP) {
			stage = e->ext.map.stagenum;
		} else if (e->type == ASSET_SCENARIO) {
			stage = e->ext.scenario.stagenum;
		} else if (e->type == ASSET_ARENA) {
			stage = e->ext.arena.stagenum;
		}
		if (stage > 0) {
			return stage;
		}
	}
	return -1;
}

s32 bootResolveDifficulty(const char *name)
{
	// Never fails: an absent or empty name and, after a warning, an unknown one give 0, so callers
	// need no error path.
	if (!name || !*name || bootEqualsNoCase(name, "agent") || bootEqualsNoCase(name, "a")) {
		return 0;
	}
	if (bootEqualsNoCase(name, "special") || bootEqualsNoCase(name, "sa") || bootEqualsNoCase(name, "special-agent")) {
		return 1;
	}
	if (bootEqualsNoCase(name, "velnar") || bootEqualsNoCase(name, "va") || bootEqualsNoCase(name, "velnar-agent")) {
		return 2;
	}
	sysLogPrintf(LOG_WARNING, "BOOT: --difficulty '%s' unrecognised; defaulting to Agent", name);
	return 0;
}

const char *bootValidateDebugBotAsset(const char *option, const char *id, s32 expectedType, s32 *outIndex)
{
	*outIndex = -1;
	// Without a value the option was not used, so this returns without a warning. On each refusal
	// outIndex is left at -1.
	if (!id || !*id) {
		return NULL;
	}
	const asset_entry *e = assetCatalogResolve(id);
	if (!e) {
		sysLogPrintf(LOG_WARNING, "BOOT: %s failed id='%s' reason=missing_catalog_entry", option, id);
		return NULL;
	}
	if ((s32)e->type != expectedType) {
		sysLogPrintf(LOG_WARNING, "BOOT: %s failed id='%s' reason=wrong_type actual=%d expected=%d", option, id,
			(s32)e->type, expectedType);
		return NULL;
	}
	if (e->mp_index < 0) {
		sysLogPrintf(LOG_WARNING, "BOOT: %s failed id='%s' reason=missing_mp_index", option, id);
		return NULL;
	}
	*outIndex = e->mp_index;
	sysLogPrintf(LOG_NOTE, "BOOT: %s '%s' mp%s=%d", option, id, expectedType == ASSET_HEAD ? "head" : "body",
		*outIndex);
	// Returns the caller's own string, not a copy, so the result lives as long as the option text.
	return id;
}

s32 bootConsumeDebugAutoStartMatch(void)
{
	if (!g_BootDebugAutoStartMatch) {
		return 0;
	}
	// Cleared on the first successful call, so only one caller ever gets 1 and the match is not
	// started twice.
	g_BootDebugAutoStartMatch = 0;
	sysLogPrintf(LOG_NOTE, "BOOT: --debug-auto-start-match consumed");
	return 1;
}

s32 bootDebugPlaceBotNearPlayerIsAuditProp(const struct prop *prop)
{
	// The check on prop is needed because the held prop is NULL until a bot is chosen; a NULL
	// argument would otherwise match it.
	return g_BootDebugPlaceBotNearPlayerPending && prop && prop == g_BootDebugPlaceBotNearPlayerProp;
}

// [SECTION] fast paths

static void bootApplyDebugInstallReceivedMod(void)
{
	const char *path = g_BootDebugInstallReceivedMod;
	if (!path || !*path) {
		return;
	}
	sysLogPrintf(LOG_NOTE, "BOOT: --debug-install-received-mod installing '%s'", path);
	// The transfer function reports success as 0.
	if (fileTransferDebugInstallReceivedModForSmoke(path, 1) == 0) {
		sysLogPrintf(LOG_NOTE, "BOOT: --debug-install-received-mod applied '%s'", path);
	} else {
		sysLogPrintf(LOG_WARNING, "BOOT: --debug-install-received-mod failed for '%s'", path);
	}
}

static void bootApplyMainMenu(void)
{
	if (g_BootMainMenu) {
		g_PostExitMainMenuView = 0;
		sysLogPrintf(LOG_NOTE, "BOOT: --main-menu armed g_PostExitMainMenuView=0 (top-level)");
	}
}

static void bootApplyLaunchScenario(void)
{
	const char *name = g_BootLaunchScenario;
	if (!name || !*name) {
		return;
	}
	static const struct {
		const char *name;
		s32 id;
	} names[] = {
		{"empty_map", 1}, {"empty-map", 1}, {"empty", 1}, {"swarm_cpu", 2}, {"swarm-cpu", 2},
		{"swarm_gpu", 3}, {"swarm-gpu", 3},
	};
	// The spellings with '_' and '-' share an id, and letter case is ignored. An unknown name
	// falls out of the loop with the latch unarmed.
	for (const auto &n : names) {
		if (bootEqualsNoCase(name, n.name)) {
			g_BootLaunchScenarioId = n.id;
			g_BootLaunchScenarioPending = 1;
			sysLogPrintf(LOG_NOTE,
				"BOOT: --launch-scenario '%s' armed (will dispatch testScenarioLaunch(%d) once lvframenum >= 4)",
				name, n.id);
			return;
		}
	}
	sysLogPrintf(LOG_WARNING, "BOOT: --launch-scenario '%s' unknown (expected empty_map|swarm_cpu|swarm_gpu)", name);
}

static void bootApplyLaunchMission(void)
{
	const char *id = g_BootLaunchMission;
	if (!id || !*id) {
		return;
	}
	// Resolved before anything is written, so a bad id leaves the mission configuration and the
	// chosen first stage as they were.
	s32 stage = bootResolveStageIdToNum(id);
	if (stage < 0) {
		sysLogPrintf(LOG_WARNING, "BOOT: --launch-mission '%s' unresolved (try 0xNN hex or base:* catalog ID)", id);
		return;
	}
	s32 difficulty = bootResolveDifficulty(g_BootLaunchDifficulty);
	// Clears MISSIONCONFIG_LAUNCH_CLEAR bytes from the start of the structure, so the fields set
	// below must come after it.
	memset(&g_MissionConfig, 0, MISSIONCONFIG_LAUNCH_CLEAR);
	g_MissionConfig.difficulty = (u8)difficulty;
	g_MissionConfig.qvmodehealth = 128;
	g_MissionConfig.qvmodedamage = 128;
	g_MissionConfig.qvmodeaccuracy = 128;
	// A hexadecimal stage number is not a catalog id, so it is not stored as one.
	if (!(id[0] == '0' && (id[1] == 'x' || id[1] == 'X'))) {
		snprintf(g_MissionConfig.stage_id, sizeof(g_MissionConfig.stage_id), "%s", id);
	}
	g_MissionConfig.stagenum = (u8)stage;
	// Replaces the stage chosen by bootChooseFirstStage, which has already run by now.
	g_StageNum = stage;
	// A profile given with "--profile" is kept; only the unset value -1 becomes 0.
	if (g_FileAutoSelect < 0) {
		g_FileAutoSelect = 0; // profile 0 loads by itself
	}
	sysLogPrintf(LOG_NOTE, "BOOT: --launch-mission '%s' -> stagenum=0x%02x difficulty=%d", id, stage, difficulty);
}

static void bootApplyLaunchMpRoom(void)
{
	const char *arena = g_BootLaunchMpArena;
	// Also NULL when bootCaptureLatches cancelled the launch for lack of a scenario and bot count
	// after the arena.
	if (!arena) {
		return;
	}
	const char *scenario = g_BootLaunchMpScenario;
	// Must come before the fields below, which change the defaults it sets up.
	matchConfigInit();
	snprintf(g_MatchConfig.stage_id, sizeof(g_MatchConfig.stage_id), "%s", arena);
	if (scenario && *scenario) {
		snprintf(g_MatchConfig.scenario_id, sizeof(g_MatchConfig.scenario_id), "%s", scenario);
	}
	// Takes effect only together with a room launch, since this function has already returned
	// without an arena.
	if (g_BootDebugSpawnWeapon && *g_BootDebugSpawnWeapon) {
		snprintf(g_MatchConfig.spawn_weapon_id, sizeof(g_MatchConfig.spawn_weapon_id), "%s", g_BootDebugSpawnWeapon);
		g_MatchConfig.spawnWeaponMode = 0;
		g_MatchConfig.spawnWeaponNum = 255;
		sysLogPrintf(LOG_NOTE, "BOOT: --debug-spawn-weapon '%s' (SPECIFIC)", g_BootDebugSpawnWeapon);
	}
	const asset_entry *e = assetCatalogResolve(arena);
	// The id text is stored in any case, but the stage number only for a catalog entry that is an
	// arena. Otherwise the number left by matchConfigInit stays.
	if (e && e->type == ASSET_ARENA) {
		g_MatchConfig.stagenum = (u8)e->ext.arena.stagenum;
	}

	s32 bodyIndex = -1;
	s32 headIndex = -1;
	// A missing or refused id comes back as NULL, and the bots are then added without that part
	// named. A bad body does not stop a valid head from being used, or the room from starting.
	const char *body = bootValidateDebugBotAsset("--debug-bot-body", g_BootDebugBotBody, ASSET_BODY, &bodyIndex);
	const char *head = bootValidateDebugBotAsset("--debug-bot-head", g_BootDebugBotHead, ASSET_HEAD, &headIndex);
	if ((body || head) && g_BootLaunchMpBotCount == 0) {
		sysLogPrintf(LOG_WARNING, "BOOT: --debug-bot-appearance requested but --launch-mp-room bot_count=0");
	}
	// The count was limited to 0..31 when the options were captured.
	for (s32 i = 0; i < g_BootLaunchMpBotCount; i++) {
		s32 slot = matchConfigAddBot(0, 2, body, head, NULL);
		// A negative slot means that the bot was not added, so there is no slot to read back. The
		// log shows what the slot really holds, not what was asked for.
		if (slot >= 0 && (body || head)) {
			const matchslot *s = &g_MatchConfig.slots[slot];
			sysLogPrintf(LOG_NOTE,
				"BOOT: --debug-bot-appearance applied slot=%d body_id='%s' head_id='%s' bodynum=%d headnum=%d", slot,
				s->body_id[0] ? s->body_id : "(empty)", s->head_id[0] ? s->head_id : "(empty)", s->bodynum,
				s->headnum);
		}
	}

	g_PostExitMainMenuView = 0;
	// Only the title is replaced. A stage picked by "--launch-mission", which ran earlier, or by
	// "--boot-stage" is kept.
	if (g_StageNum == STAGE_TITLE) {
		g_StageNum = STAGE_CITRAINING;
	}
	sysLogPrintf(LOG_NOTE, "BOOT: --launch-mp-room arena='%s' scenario='%s' bots=%d (seeded g_MatchConfig)", arena,
		scenario && *scenario ? scenario : "(default)", g_BootLaunchMpBotCount);

	// Must follow the assignment of the menu view above, because a direct start replaces that 0
	// with -1. Without a room launch the latch is not consumed here and stays for another caller.
	if (bootConsumeDebugAutoStartMatch()) {
		sysLogPrintf(LOG_NOTE, "BOOT: --launch-mp-room direct match start armed");
		g_BootLaunchMpMatchPending = 1;
		g_PostExitMainMenuView = -1;
	}
}

static void bootApplyDebugMpOptions(void)
{
	// A separate flag records that the option was given, so an explicit value of 0 is applied too.
	if (g_BootDebugMpOptionsSet) {
		g_MpSetup.options = g_BootDebugMpOptions;
		sysLogPrintf(LOG_NOTE, "BOOT: --debug-mp-options applied -- g_MpSetup.options=0x%08x", g_MpSetup.options);
	}
}

static void bootApplyDebugMountBike(void)
{
	if (g_BootMountBike) {
		g_BootMountBikePending = 1;
		sysLogPrintf(LOG_NOTE, "BOOT: --debug-mount-bike armed (will mount on first hoverbike prop after stage load)");
	}
}

static void bootApplyDebugSpawnAt(const char *value)
{
	if (!value || !*value) {
		return;
	}
	// Only the first three elements are filled; the fourth token goes to room as an integer.
	// "100,0,-250.5,0x12" gives x 100, y 0, z -250.5 and room 18.
	f32 v[4];
	s32 room = -1;
	// A wrong number of tokens (0) and a bad token (negative) share one warning here. Nothing has
	// been stored at this point.
	if (bootParseVector(value, v, 4, &room) <= 0) {
		sysLogPrintf(LOG_WARNING, "BOOT: --debug-spawn-at expects 4 comma-separated tokens (x,y,z,room); got: '%s'",
			value);
		return;
	}
	g_BootSpawnAtX = v[0];
	g_BootSpawnAtY = v[1];
	g_BootSpawnAtZ = v[2];
	g_BootSpawnAtRoom = room;
	g_BootSpawnAtPending = 1;
	sysLogPrintf(LOG_NOTE, "BOOT: --debug-spawn-at armed: pos=(%f,%f,%f) room=%d", g_BootSpawnAtX, g_BootSpawnAtY,
		g_BootSpawnAtZ, g_BootSpawnAtRoom);
}

static void bootApplyDebugForceFirstPerson(void)
{
	if (g_BootDebugForceFirstPerson) {
		// The option latch says what was asked for; this one says that the hold is still to be
		// carried out, and its frame count starts at 0.
		g_BootDebugForceFirstPersonPending = 1;
		g_BootDebugForceFirstPersonFrames = 0;
		sysLogPrintf(LOG_NOTE,
			"BOOT: --debug-force-first-person armed (will hold player 0 in default camera before render)");
	}
}

static void bootApplyDebugPlaceBotNearPlayer(void)
{
	if (g_BootDebugPlaceBotNearPlayer) {
		g_BootDebugPlaceBotNearPlayerPending = 1;
		// Starts the hold from a clean state: no bot chosen, nothing logged, counters at 0 and the
		// full trace budget of 160.
		g_BootDebugPlaceBotNearPlayerProp = NULL;
		g_BootDebugPlaceBotNearPlayerLogged = 0;
		g_BootDebugPlaceBotNearPlayerHoldFrames = 0;
		g_BootDebugPlaceBotNearPlayerFrames = 0;
		g_BootDebugPlaceBotNearPlayerTraceMask = 0;
		g_BootDebugPlaceBotNearPlayerTraceBudget = BOOT_PLACE_BOT_TRACE_BUDGET;
		sysLogPrintf(LOG_NOTE, "BOOT: --debug-place-bot-near-player armed (will hold first spawned bot in player 0 "
			"room before prop sorting)");
	}
}

static void bootApplyLaunchLoadAgent(const char *name)
{
	if (!name) {
		return;
	}
	// Refused rather than cut, because a shortened name could match a different agent.
	if (strlen(name) > sizeof(g_BootLoadAgentName) - 1) {
		sysLogPrintf(LOG_WARNING, "BOOT: --launch-load-agent name too long (max %zu chars); got: '%s'",
			sizeof(g_BootLoadAgentName) - 1, name);
		return;
	}
	snprintf(g_BootLoadAgentName, sizeof(g_BootLoadAgentName), "%s", name);
	g_BootLoadAgentArmed = 1;
	sysLogPrintf(LOG_NOTE, "BOOT: --launch-load-agent armed: name='%s'", g_BootLoadAgentName);
}

static void bootApplyListenBind(const char *value)
{
	if (!value) {
		return;
	}
	s32 port = 0;
	// A whole number only: no blanks or letters after it.
	char *end = NULL;
	errno = 0;
	// strtoll would skip leading blanks and accept a sign, so the first character must be a digit.
	// If it is not, end stays NULL and the next test refuses the value.
	long long v = isdigit((unsigned char)value[0]) ? strtoll(value, &end, 0) : -1;
	// Unlike bootParseInt this allows no trailing blank. "0x1F90" is accepted as 8080, while "0",
	// "65536" and "80a" are refused.
	if (!end || *end != '\0' || errno == ERANGE || v < 1 || v > 65535) {
		sysLogPrintf(LOG_WARNING, "BOOT: --listen-bind expects a UDP port in 1..65535; got: '%s'", value);
		return;
	}
	port = (s32)v;
	g_BootListenBindPort = port;
	g_BootListenBindArmed = 1;
	sysLogPrintf(LOG_NOTE, "BOOT: --listen-bind armed: port=%d", port);
}

static void bootApplyConnectHost(const char *addr)
{
	if (!addr) {
		return;
	}
	// Only the length is checked here, up to 63 characters; whether the address is usable shows
	// when the latch is consumed.
	if (strlen(addr) > sizeof(g_BootConnectHostAddr) - 1) {
		sysLogPrintf(LOG_WARNING, "BOOT: --connect-host address too long (max %zu chars); got: '%s'",
			sizeof(g_BootConnectHostAddr) - 1, addr);
		return;
	}
	snprintf(g_BootConnectHostAddr, sizeof(g_BootConnectHostAddr), "%s", addr);
	g_BootConnectHostArmed = 1;
	sysLogPrintf(LOG_NOTE, "BOOT: --connect-host armed: addr='%s'", g_BootConnectHostAddr);
}

static void bootApplyDumpSwarmState(const char *path)
{
	if (!path) {
		return;
	}
	// The limit is 259 characters. A cut path would name a different file, so a longer one is
	// refused.
	if (strlen(path) > sizeof(g_BootDumpSwarmPath) - 1) {
		sysLogPrintf(LOG_WARNING, "BOOT: --dump-swarm-state path too long (max %zu chars); got: '%s'",
			sizeof(g_BootDumpSwarmPath) - 1, path);
		return;
	}
	snprintf(g_BootDumpSwarmPath, sizeof(g_BootDumpSwarmPath), "%s", path);
	g_BootDumpSwarmArmed = 1;
	// Allows ten dumps, with the tick counter starting from 0.
	g_BootDumpSwarmDumpsLeft = BOOT_DUMP_SWARM_MAX;
	g_BootDumpSwarmTickCounter = 0;
	sysLogPrintf(LOG_NOTE, "BOOT: --dump-swarm-state armed: path='%s' max_dumps=%d interval=%d_frames",
		g_BootDumpSwarmPath, BOOT_DUMP_SWARM_MAX, BOOT_DUMP_SWARM_INTERVAL);
}

void bootApplyCliFastPaths(void)
{
	// The function is a weak symbol and its address is null in programs without the engine, so it
	// is tested before the call.
	if (sysArgCheck("--debug-generated-mesh-render-audit") && modAssetCompilerSetGeneratedModeldefRenderAudit) {
		modAssetCompilerSetGeneratedModeldefRenderAudit(1);
	}
	bootApplyDebugInstallReceivedMod();
	bootApplyMainMenu();
	bootApplyLaunchScenario();
	// The mission comes before the room: the room launch looks at g_StageNum and must see the
	// stage the mission has set.
	bootApplyLaunchMission();
	bootApplyLaunchMpRoom();
	bootApplyDebugMpOptions();
	bootApplyDebugMountBike();
	bootApplyDebugSpawnAt(sysArgGetString("--debug-spawn-at"));
	bootApplyDebugForceFirstPerson();
	bootApplyDebugPlaceBotNearPlayer();
	bootApplyLaunchLoadAgent(sysArgGetString("--launch-load-agent"));
	bootApplyListenBind(sysArgGetString("--listen-bind"));
	bootApplyConnectHost(sysArgGetString("--connect-host"));
	bootApplyDumpSwarmState(sysArgGetString("--dump-swarm-state"));
	bootArmDebugLoadCatalogAssets();
	bootApplyDeferredDebugLoadCatalogAssets();
}

// [SECTION] first-person view options

/* Three numbers x,y,z of a first-person option; 0 after the warning that
 * says what is wrong with them. */
static s32 bootVectorOption(const char *option, const char *value, f32 *v)
{
	// A missing value is treated like a wrong number of tokens, and the warning then shows an
	// empty string instead of passing NULL to the format.
	const s32 parsed = value ? bootParseVector(value, v, 3, NULL) : 0;
	if (parsed < 0) {
		// The sign is turned back into a position: "1,x,3" parses to -2 and the warning names
		// token 2.
		sysLogPrintf(LOG_WARNING, "BOOT: %s expects 3 comma-separated tokens (x,y,z) that are numbers; token %d is "
			"not: '%s'", option, -parsed, value);
	} else if (parsed == 0) {
		sysLogPrintf(LOG_WARNING, "BOOT: %s expects 3 comma-separated tokens (x,y,z); got: '%s'", option,
			value ? value : "");
	}
	return parsed > 0;
}

void bootApplyDebugForceFirstPersonLook(const char *value)
{
	f32 v[3];
	if (!bootVectorOption("--debug-force-first-person-look", value, v)) {
		return;
	}
	f32 len2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
	// Written as a negated comparison so that NaN is refused as well. Very large components are
	// caught by isfinite: 1e20 squared no longer fits in f32 and becomes infinite.
	if (!(len2 >= 0.000001f) || !isfinite(len2)) {
		sysLogPrintf(LOG_WARNING, "BOOT: --debug-force-first-person-look ignored zero-length vector: '%s'", value);
		return;
	}
	f32 len = sqrtf(len2);
	for (s32 i = 0; i < 3; i++) {
		// Stored with length 1: "3,0,4" has a squared length of 25, is divided by 5 and becomes
		// (0.6, 0, 0.8).
		g_BootDebugForceFirstPersonLookVec[i] = v[i] / len;
	}
	// Set only after the whole vector is stored; a refused value leaves the flag and the earlier
	// vector alone.
	g_BootDebugForceFirstPersonLook = 1;
	g_BootDebugForceFirstPersonLookLogged = 0;
	sysLogPrintf(LOG_NOTE, "BOOT: --debug-force-first-person-look armed: look=(%f,%f,%f)",
		g_BootDebugForceFirstPersonLookVec[0], g_BootDebugForceFirstPersonLookVec[1],
		g_BootDebugForceFirstPersonLookVec[2]);
}

void bootApplyDebugForceFirstPersonCamOffset(const char *value)
{
	f32 v[3];
	if (!bootVectorOption("--debug-force-first-person-cam-offset", value, v)) {
		return;
	}
	for (s32 i = 0; i < 3; i++) {
		// Kept as given, without scaling to length 1, since the size of an offset matters. "0,0,0"
		// is valid here, unlike for the look direction.
		g_BootDebugForceFirstPersonCamOffsetVec[i] = v[i];
	}
	g_BootDebugForceFirstPersonCamOffset = 1;
	sysLogPrintf(LOG_NOTE, "BOOT: --debug-force-first-person-cam-offset armed: offset=(%f,%f,%f)", v[0], v[1], v[2]);
}
