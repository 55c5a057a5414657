/*
 * Launch latch ticks: the second half of the launch, automation and debug
 * options. bootApplyCliFastPaths (bootcli.cpp) arms a latch per option
 * before the main loop; here each latch waits, frame after frame, until the
 * game reaches the state its action needs (the stage has run a few frames,
 * player 0 exists, networking is up), acts once, logs what happened and
 * disarms. Nothing re-arms a latch.
 *
 * "Frame" is the stage's frame counter (g_Vars.lvframenum); "player 0" is
 * the first entry of g_Vars.players that has a prop. Two latches hold
 * rather than fire once: the first-person hold (900 frames, before the
 * stage render) and the bot placement (180 successful frames, from the
 * stage render, given up after 900 frames without success).
 *
 * The services the ticks call go through g_BootTickServices so tests can
 * watch them; it holds the real services unless a test swaps them.
 *
 * Index: [SECTION] services, helpers, one-shot latches, network latches,
 * swarm dump, first-person hold, bot placement.
 */
#include <math.h>
#include <string.h>

#include "boot.h"
#include "bootcli_tick_internal.h"
#include "bootsvc.h"
#include "framesvc.h"
#include "game/chr.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "modasset_compiler.h"
#include "platform.h"
#include "system.h"

extern "C" {

// [SECTION] services

static const BootTickServices s_RealServices = {
	testScenarioLaunch,
	matchStart,
	saveLoadAgent,
	socialRebindToActiveAgent,
	socialHubBringOnline,
	presenceMarkAgentLoaded,
	netStartServer,
	netStartClient,
	swarmGpuReadbackTextureRows,
	chrMoveToPos,
	currentPlayerTryMountHoverbike,
	propActivateThisFrame,
	player0f0b9a20,
	playerSetCameraMode,
	playerSetCamProperties,
	bgunEquipWeapon2,
	modAssetCompilerGeneratedModeldefRenderAuditEnabled,
};

// Each tick reads its entry at call time, so a test may replace one function and leave the rest
// real. The initialiser above goes by position, so its order must match the members of
// BootTickServices.
BootTickServices g_BootTickServices = s_RealServices;

// Copies the whole table back, so a test need not remember which entries it swapped.
void bootTickServicesReset(void)
{
	g_BootTickServices = s_RealServices;
}

// One flag per option, so a warning about --listen-bind does not silence the one about
// --connect-host. bootTickNetReady sets them through a pointer.
static s32 s_ListenBindWarned;
static s32 s_ConnectHostWarned;

void bootTickResetWarnings(void)
{
	s_ListenBindWarned = 0;
	s_ConnectHostWarned = 0;
}

// [SECTION] helpers

/* Player 0: the first player with a prop; its number in *outNum. */
static player *bootTickPlayer0(s32 *outNum)
{
	// Slots can be empty or lack a prop, so the number found need not be 0: if only slot 2 has a
	// prop, *outNum becomes 2. When nothing is found *outNum is left untouched, so callers must
	// test the result before using the number.
	for (s32 i = 0; i < 8; i++) {
		player *p = g_Vars.players[i];
		if (p && p->prop) {
			if (outNum) {
				*outNum = i;
			}
			return p;
		}
	}
	return nullptr;
}

static const char *bootTickOkText(s32 ok)
{
	return ok ? "OK" : "FAILED";
}

// [SECTION] one-shot latches

s32 bootLaunchScenarioTick(void)
{
	// Frames 0 to 3 are refused; frame 4 is the first that can launch.
	if (!g_BootLaunchScenarioPending || g_Vars.lvframenum < 4) {
		return 0;
	}
	// An empty map name counts as no override and is passed on as null.
	const char *map = (g_BootDebugSwarmMap && g_BootDebugSwarmMap[0]) ? g_BootDebugSwarmMap : nullptr;
	sysLogPrintf(LOG_NOTE, "BOOT: --launch-scenario consuming latch: testScenarioLaunch(%d) at lvframenum=%d map_override=%s",
		g_BootLaunchScenarioId, g_Vars.lvframenum, map ? map : "(null)");
	// Nonzero means success here. A failed launch also uses up the latch, so it is tried once and
	// not on every frame.
	if (!g_BootTickServices.testScenarioLaunch(g_BootLaunchScenarioId, map)) {
		sysLogPrintf(LOG_WARNING, "BOOT: --launch-scenario deferred dispatch failed; falling back to default boot stage");
	}
	g_BootLaunchScenarioPending = 0;
	return 1;
}

s32 bootLaunchMpMatchTick(void)
{
	if (!g_BootLaunchMpMatchPending || g_Vars.stagenum != BOOT_STAGE_MP_ROOM) {
		return 0;
	}
	// There is no time limit: the latch stays armed until the room stage has a player whose prop
	// also has an obj. The prop itself needs no null test, as bootTickPlayer0 only returns players
	// that have one.
	player *p = bootTickPlayer0(nullptr);
	if (!p || !p->prop->obj) {
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "BOOT: --launch-mp-room direct match start");
	// Success is 0 here, the opposite of testScenarioLaunch above.
	if (g_BootTickServices.matchStart() != 0) {
		sysLogPrintf(LOG_WARNING, "BOOT: --launch-mp-room direct match start failed");
	}
	g_BootLaunchMpMatchPending = 0;
	return 1;
}

s32 bootDebugMountBikeTick(void)
{
	s32 num = 0;
	if (!g_BootMountBikePending || g_Vars.lvframenum <= 3 || !bootTickPlayer0(&num)) {
		return 0;
	}
	// The list should not be longer than maxprops; 65536 steps is the bound when that count is not
	// set.
	const s32 limit = g_Vars.maxprops > 0 ? g_Vars.maxprops : 0x10000;
	s32 walked = 0;
	// The walk is bounded: a damaged list must not hang the frame.
	for (prop *pr = g_Vars.activeprops; pr && walked < limit; pr = pr->next, walked++) {
		// The prop type is tested before pr->obj is looked into, so obj is only read for object
		// props. Bikes with the skip bit set are passed over and the walk goes on.
		if (pr->type != PROPTYPE_OBJ || !pr->obj || pr->obj->type != BOOT_OBJTYPE_HOVERBIKE
				|| (pr->obj->hidden & BOOT_OBJHIDDEN_SKIP_BIKE)) {
			continue;
		}
		// The mount call receives only the bike, so the player found above has to be made current
		// first.
		setCurrentPlayerNum(num);
		// The first suitable bike decides the outcome. A rejected mount also disarms the latch,
		// and no second bike is tried.
		const s32 mounted = g_BootTickServices.currentPlayerTryMountHoverbike(pr);
		sysLogPrintf(LOG_NOTE, "BOOT: --debug-mount-bike consumed: prop=%p stagenum=0x%02x result=%s", (void *)pr,
			g_Vars.stagenum, mounted ? "MOUNTED" : "REJECTED");
		g_BootMountBikePending = 0;
		return 1;
	}
	// Until this frame a stage without a bike just leaves the latch armed, so a bike that enters
	// the list later is still found.
	if (g_Vars.lvframenum >= BOOT_MOUNT_BIKE_LAST_FRAME) {
		sysLogPrintf(LOG_NOTE, "BOOT: --debug-mount-bike: no hoverbike prop on stagenum=0x%02x; one-shot consumed",
			g_Vars.stagenum);
		g_BootMountBikePending = 0;
		return 1;
	}
	return 0;
}

s32 bootDebugSpawnAtTick(void)
{
	s32 num = 0;
	if (!g_BootSpawnAtPending || g_Vars.lvframenum <= 3) {
		return 0;
	}
	player *p = bootTickPlayer0(&num);
	// A player with a prop but no chr yet keeps the latch waiting, since the chr is what gets
	// moved.
	if (!p || !p->prop->chr) {
		return 0;
	}
	setCurrentPlayerNum(num);
	coord pos;
	pos.x = g_BootSpawnAtX;
	pos.y = g_BootSpawnAtY;
	pos.z = g_BootSpawnAtZ;
	// The list holds the one requested room, closed by -1.
	RoomNum rooms[2] = {(RoomNum)g_BootSpawnAtRoom, -1};
	// The result is only logged: a refused move disarms the latch just as a successful one does.
	const s32 ok = g_BootTickServices.chrMoveToPos(p->prop->chr, &pos, rooms, 0.0f, 1);
	sysLogPrintf(LOG_NOTE, "BOOT: --debug-spawn-at consumed: prop=%p stagenum=0x%02x result=%s pos=(%f,%f,%f) room=%d",
		(void *)p->prop, g_Vars.stagenum, bootTickOkText(ok), g_BootSpawnAtX, g_BootSpawnAtY, g_BootSpawnAtZ,
		g_BootSpawnAtRoom);
	g_BootSpawnAtPending = 0;
	return 1;
}

s32 bootLaunchLoadAgentTick(void)
{
	if (!g_BootLoadAgentArmed || g_Vars.lvframenum <= 3) {
		return 0;
	}
	const s32 rc = g_BootTickServices.saveLoadAgent(g_BootLoadAgentName);
	sysLogPrintf(LOG_NOTE, "BOOT: --launch-load-agent consumed: name='%s' result=%s", g_BootLoadAgentName,
		bootTickOkText(rc == 0));
	// The social and presence steps run only after a successful load, and in this order: rebind to
	// the agent, bring the hub online, then mark the agent loaded.
	if (rc == 0) {
		g_BootTickServices.socialRebindToActiveAgent(g_BootLoadAgentName);
		g_BootTickServices.socialHubBringOnline();
		g_BootTickServices.presenceMarkAgentLoaded();
	}
	g_BootLoadAgentArmed = 0;
	return 1;
}

// [SECTION] network latches

/* Networking off (as with --no-net): warn once and stay armed, since the
 * user may yet bring it up. */
static s32 bootTickNetReady(const char *option, s32 *warned)
{
	if (g_NetInit) {
		return 1;
	}
	if (!*warned) {
		*warned = 1;
		sysLogPrintf(LOG_WARNING, "BOOT: %s cannot fire: g_NetInit is false (likely --no-net was also passed)", option);
	}
	return 0;
}

s32 bootListenBindTick(void)
{
	// The latch is tested first, so an option that was not given never triggers the networking
	// warning.
	if (!g_BootListenBindArmed || !bootTickNetReady("--listen-bind", &s_ListenBindWarned)) {
		return 0;
	}
	// An attempt to start disarms the latch even if it fails; only missing networking leaves it
	// waiting.
	const s32 rc = g_BootTickServices.netStartServer((u32)g_BootListenBindPort, g_NetMaxClients);
	sysLogPrintf(LOG_NOTE, "BOOT: --listen-bind consumed: port=%d maxclients=%d result=%s rc=%d", g_BootListenBindPort,
		g_NetMaxClients, bootTickOkText(rc == 0), rc);
	g_BootListenBindArmed = 0;
	return 1;
}

s32 bootConnectHostTick(void)
{
	if (!g_BootConnectHostArmed || !bootTickNetReady("--connect-host", &s_ConnectHostWarned)) {
		return 0;
	}
	const s32 rc = g_BootTickServices.netStartClient(g_BootConnectHostAddr);
	sysLogPrintf(LOG_NOTE, "BOOT: --connect-host consumed: addr='%s' result=%s rc=%d", g_BootConnectHostAddr,
		bootTickOkText(rc == 0), rc);
	g_BootConnectHostArmed = 0;
	return 1;
}

// [SECTION] swarm dump

static void bootTickPutU32(u8 *dst, u32 value)
{
	// Lowest byte first: 0x00000102 is stored as 02 01 00 00.
	dst[0] = (u8)value;
	dst[1] = (u8)(value >> 8);
	dst[2] = (u8)(value >> 16);
	dst[3] = (u8)(value >> 24);
}

/* Appends one record; 0 when the file could not be opened, -1 when a write
 * failed, 1 when written. Values are stored little-endian whatever the
 * host. */
static s32 bootTickAppendSwarmRecord(const f32 *texels, s32 numTexels, u32 frame)
{
	const int fd = platOpenAppend(g_BootDumpSwarmPath);
	if (fd < 0) {
		return 0;
	}
	u8 header[BOOT_SWARM_HEADER_BYTES];
	// Zeroed first because the fields below leave gaps (bytes 9 to 15 and everything from 28 on),
	// which would otherwise carry stack contents into the file.
	memset(header, 0, sizeof(header));
	memcpy(header, "QVSWARMv", 8);
	header[8] = '1';
	bootTickPutU32(header + 16, frame);
	bootTickPutU32(header + 20, BOOT_SWARM_ROW_TEXELS);
	bootTickPutU32(header + 24, BOOT_SWARM_ROWS);
	s32 ok = platWriteAll(fd, header, sizeof(header)) == 0;

	// Floats are converted and written in batches of 256 (1024 / 4). With 100 texels there are 400
	// floats, so the loop writes 256 and then 144.
	u8 chunk[1024];
	const size_t numFloats = (size_t)numTexels * 4;
	size_t done = 0;
	// Here done counts floats over the whole record and n counts those in the current chunk. A
	// failed header write skips the loop, and a failed chunk ends it.
	while (ok && done < numFloats) {
		size_t n = 0;
		for (; n < sizeof(chunk) / 4 && done < numFloats; n++, done++) {
			u32 bits;
			// Copies the bit pattern, so the float is stored exactly and without a type-punned
			// pointer read.
			memcpy(&bits, &texels[done], 4);
			bootTickPutU32(chunk + n * 4, bits);
		}
		ok = platWriteAll(fd, chunk, n * 4) == 0;
	}
	// Reached after failed writes too, so the descriptor does not leak. Whatever was already
	// written stays in the file.
	platClose(fd);
	return ok ? 1 : -1;
}

s32 bootDumpSwarmStateTick(void)
{
	// Static to keep the buffer off the stack. Each dump overwrites the previous one, so the
	// function must not run twice at once.
	static f32 s_buffer[BOOT_SWARM_BUFFER_FLOATS];
	if (!g_BootDumpSwarmArmed || g_Vars.lvframenum < 4) {
		return 0;
	}
	if (++g_BootDumpSwarmTickCounter < BOOT_SWARM_DUMP_INTERVAL) {
		return 0;
	}
	// Cleared before the readback, so a readback that returns nothing waits a full interval before
	// the next try. It does not use up one of the dumps.
	g_BootDumpSwarmTickCounter = 0;

	s32 texels = g_BootTickServices.swarmGpuReadbackTextureRows(0, BOOT_SWARM_ROWS, s_buffer,
		BOOT_SWARM_BUFFER_FLOATS);
	if (texels <= 0) {
		return 0;
	}
	// Never write more than the buffer holds, whatever the readback claims.
	if (texels > BOOT_SWARM_BUFFER_FLOATS / 4) {
		texels = BOOT_SWARM_BUFFER_FLOATS / 4;
	}
	const s32 written = bootTickAppendSwarmRecord(s_buffer, texels, (u32)g_Vars.lvframenum);
	if (written == 0) {
		sysLogPrintf(LOG_WARNING, "BOOT: --dump-swarm-state fopen failed for '%s'; disarming", g_BootDumpSwarmPath);
		g_BootDumpSwarmArmed = 0;
		return 1;
	}
	if (written < 0) {
		// A short record is reported, not counted as a dump.
		sysLogPrintf(LOG_WARNING, "BOOT: --dump-swarm-state write failed for '%s'; disarming", g_BootDumpSwarmPath);
		g_BootDumpSwarmArmed = 0;
		return 1;
	}
	// The dump number is worked out before the counter drops: with the counter still at
	// BOOT_SWARM_DUMP_MAX it prints 1, and with 1 left it prints the maximum.
	sysLogPrintf(LOG_NOTE,
		"BOOT: --dump-swarm-state dump %d/%d wrote frame=%u texels=%d header_bytes=%zu payload_floats=%zu path='%s'",
		BOOT_SWARM_DUMP_MAX + 1 - g_BootDumpSwarmDumpsLeft, BOOT_SWARM_DUMP_MAX, (u32)g_Vars.lvframenum, texels,
		(size_t)BOOT_SWARM_HEADER_BYTES, (size_t)texels * 4, g_BootDumpSwarmPath);
	if (--g_BootDumpSwarmDumpsLeft <= 0) {
		sysLogPrintf(LOG_NOTE, "BOOT: --dump-swarm-state consumed: max_dumps reached; disarming");
		g_BootDumpSwarmArmed = 0;
	}
	return 1;
}

// [SECTION] first-person hold

s32 bootDebugForceFirstPersonPreRenderTick(void)
{
	if (!g_BootDebugForceFirstPersonPending || g_Vars.lvframenum < 4) {
		return 0;
	}
	// While a multiplayer arena was requested and the room stage is still running, the hold has
	// not begun. These frames are not counted, so the full length is left for the match.
	if (g_BootLaunchMpArena && g_BootLaunchMpArena[0] && g_Vars.stagenum == BOOT_STAGE_MP_ROOM) {
		return 0;
	}
	s32 num = 0;
	player *p = bootTickPlayer0(&num);
	if (!p) {
		return 0;
	}
	setCurrentPlayerNum(num);

	// The frame counter is 0 only on the first held frame. The tick and move modes are saved now
	// because the calls below may change them, and the log at the end shows both values.
	const s32 first = g_BootDebugForceFirstPersonFrames == 0;
	const s32 tickBefore = g_Vars.tickmode;
	const s32 moveBefore = p->varekmovemode;
	if (first && (tickBefore != 1 || moveBefore != 0)) {
		g_BootTickServices.player0f0b9a20();
		// Read after the mode change, so it is the weapon that call left queued; a negative number
		// means none. Hand 1 is given weapon 0 and hand 0 the queued one.
		const s32 weapon = p->gunctrl.switchtoweaponnum;
		if (weapon >= 0) {
			g_BootTickServices.bgunEquipWeapon2(1, 0);
			g_BootTickServices.bgunEquipWeapon2(0, weapon);
			sysLogPrintf(LOG_NOTE, "BOOT: --debug-force-first-person restored queued weapon=%d after normal-mode release",
				weapon);
		}
	}

	const s32 modeBefore = p->cameramode;
	// Applied on every held frame, not just the first, so a camera mode set elsewhere in between
	// does not last.
	g_BootTickServices.playerSetCameraMode(0);

	if (g_BootDebugForceFirstPersonLook || g_BootDebugForceFirstPersonCamOffset) {
		coord pos = p->cam_pos;
		if (p->prop) {
			pos = p->prop->pos;
			// The eye sits vv_eyeheight above the prop. With the prop at y 100, an eye height of
			// 150 and an offset of 20, the camera ends up at y 270.
			pos.y += p->vv_eyeheight;
		}
		// Stays zero when only a look vector was given. The offset is added along the world axes
		// and does not turn with the look direction.
		coord offset = {};
		if (g_BootDebugForceFirstPersonCamOffset) {
			offset.x = g_BootDebugForceFirstPersonCamOffsetVec[0];
			offset.y = g_BootDebugForceFirstPersonCamOffsetVec[1];
			offset.z = g_BootDebugForceFirstPersonCamOffsetVec[2];
		}
		pos.x += offset.x;
		pos.y += offset.y;
		pos.z += offset.z;
		coord up = {};
		up.y = 1.0f;
		// With only an offset given, the player's present look direction is kept.
		coord look = p->cam_look;
		if (g_BootDebugForceFirstPersonLook) {
			look.x = g_BootDebugForceFirstPersonLookVec[0];
			look.y = g_BootDebugForceFirstPersonLookVec[1];
			look.z = g_BootDebugForceFirstPersonLookVec[2];
		}
		const s32 room = p->cam_room;
		g_BootTickServices.playerSetCamProperties(&pos, &up, &look, room);
		if (!g_BootDebugForceFirstPersonLookLogged) {
			g_BootDebugForceFirstPersonLookLogged = 1;
			sysLogPrintf(LOG_NOTE,
				"BOOT: --debug-force-first-person-look active: stagenum=0x%02x frame=%d look=(%f,%f,%f) offset=(%f,%f,%f) room=%d",
				g_Vars.stagenum, g_Vars.lvframenum, look.x, look.y, look.z, offset.x, offset.y, offset.z, room);
		}
	}

	if (first) {
		sysLogPrintf(LOG_NOTE,
			"BOOT: --debug-force-first-person active: stagenum=0x%02x frame=%d before=%d after=%d frames=%d tickmode=%d->%d movemode=%d->%d",
			g_Vars.stagenum, g_Vars.lvframenum, modeBefore, p->cameramode, BOOT_FIRST_PERSON_HOLD, tickBefore,
			g_Vars.tickmode, moveBefore, p->varekmovemode);
	}
	// Only frames that get this far count towards the hold; those turned away above do not shorten
	// it.
	if (++g_BootDebugForceFirstPersonFrames >= BOOT_FIRST_PERSON_HOLD) {
		sysLogPrintf(LOG_NOTE, "BOOT: --debug-force-first-person consumed: stagenum=0x%02x frame=%d", g_Vars.stagenum,
			g_Vars.lvframenum);
		g_BootDebugForceFirstPersonPending = 0;
	}
	return 1;
}

// [SECTION] bot placement

void bootDebugPlaceBotNearPlayerTrace(const char *stage, struct prop *pr, u32 onceBit, s32 a, s32 b, s32 c, s32 d)
{
	if (!g_BootDebugPlaceBotNearPlayerPending || !g_BootTickServices.renderAuditEnabled()) {
		return;
	}
	// A null prop stands for the placed bot. Before the first placement both are null, and the
	// next test returns.
	if (!pr) {
		pr = g_BootDebugPlaceBotNearPlayerProp;
	}
	if (!pr || pr != g_BootDebugPlaceBotNearPlayerProp) {
		return;
	}
	// Bits 0 to 31 log once each: onceBit 5 sets mask 0x20, and a second call with 5 is silent.
	// Larger values share a budget of repeated lines instead, and the test also keeps the shift
	// within 32 bits.
	if (onceBit <= 31) {
		if (g_BootDebugPlaceBotNearPlayerTraceMask & (1u << onceBit)) {
			return;
		}
		g_BootDebugPlaceBotNearPlayerTraceMask |= 1u << onceBit;
	} else {
		if (g_BootDebugPlaceBotNearPlayerTraceBudget <= 0) {
			return;
		}
		g_BootDebugPlaceBotNearPlayerTraceBudget--;
	}
	// pr->chr is only read for character props; other types log -1 for the numbers and a null
	// model.
	const chrdata *chr = pr->type == PROPTYPE_CHR ? pr->chr : nullptr;
	const struct model *model = chr ? chr->model : nullptr;
	sysLogPrintf(LOG_NOTE,
		"BOT.RENDER.AUDIT: stage=%s type=%d flags=0x%02x rooms=%d,%d pos=(%f,%f,%f) chrnum=%d body=%d head=%d hidden=0x%08x model=%p modeldef=%p args=%d,%d,%d,%d",
		stage ? stage : "(null)", pr->type, pr->flags, pr->rooms[0], pr->rooms[1], pr->pos.x, pr->pos.y, pr->pos.z,
		chr ? chr->chrnum : -1, chr ? chr->bodynum : -1, chr ? chr->headnum : -1, chr ? chr->hidden : 0u,
		(const void *)model, model ? (const void *)model->definition : nullptr, a, b, c, d);
}

/* The first multiplayer bot with a prop and a model. */
static chrdata *bootTickFirstBot(void)
{
	// Taking the lowest slot means the same bot is chosen on each frame, as long as it keeps its
	// prop and model.
	for (s32 i = 0; i < MAX_MPBOTS; i++) {
		chrdata *chr = g_MpBotChrPtrs[i];
		if (chr && chr->prop && chr->model) {
			return chr;
		}
	}
	return nullptr;
}

s32 bootDebugPlaceBotNearPlayerPreRenderTick(void)
{
	if (!g_BootDebugPlaceBotNearPlayerPending || g_Vars.lvframenum <= 3) {
		return 0;
	}
	s32 num = 0;
	player *p = bootTickPlayer0(&num);
	if (!p) {
		return 0;
	}
	setCurrentPlayerNum(num);

	// A negative camera room falls back to the first room of the player's prop. If that is
	// negative too, no move is tried and the frame counts as failed.
	const s32 room = p->cam_room >= 0 ? p->cam_room : p->prop->rooms[0];
	chrdata *bot = bootTickFirstBot();
	f32 dirx = p->cam_look.x;
	f32 dirz = p->cam_look.z;
	// Looking almost straight up or down leaves hardly any horizontal direction, so the player's
	// heading is used instead.
	if (fabsf(dirx) <= 0.001f && fabsf(dirz) <= 0.001f) {
		dirx = p->vv_sintheta;
		dirz = p->vv_costheta;
	}
	// Along the horizontal look direction, whatever its pitch.
	const f32 len = sqrtf(dirx * dirx + dirz * dirz);
	// Scales the direction to length 1, so the distance does not depend on pitch: (0.3, 0.4) has
	// length 0.5 and becomes (0.6, 0.8). A zero length is left alone to avoid dividing by zero.
	if (len > 0.0f) {
		dirx /= len;
		dirz /= len;
	}
	coord pos;
	pos.x = p->cam_pos.x + dirx * BOOT_PLACE_BOT_DISTANCE;
	// Height comes from the player's prop, not the camera, which would put the bot at eye level.
	pos.y = p->prop->pos.y;
	pos.z = p->cam_pos.z + dirz * BOOT_PLACE_BOT_DISTANCE;
	RoomNum rooms[2] = {(RoomNum)room, -1};

	if (room >= 0 && bot && g_BootTickServices.chrMoveToPos(bot, &pos, rooms, 0.0f, 1)) {
		prop *bp = bot->prop;
		// Added with OR, so flags already set on the prop are kept.
		bp->flags |= 0x46;
		g_BootTickServices.propActivateThisFrame(bp);
		// Must be set before the trace call, which ignores any prop other than this one.
		g_BootDebugPlaceBotNearPlayerProp = bp;
		bootDebugPlaceBotNearPlayerTrace("placed", bp, 0, room, bot->chrnum, g_Vars.lvframenum,
			g_BootDebugPlaceBotNearPlayerHoldFrames);
		if (!g_BootDebugPlaceBotNearPlayerLogged) {
			g_BootDebugPlaceBotNearPlayerLogged = 1;
			sysLogPrintf(LOG_NOTE,
				"BOOT: --debug-place-bot-near-player consumed: bot=%p chrnum=%d pos=(%f,%f,%f) rooms=%d,%d player_room=%d cam_dir=(%f,%f) hold=%d",
				(void *)bp, bot->chrnum, bp->pos.x, bp->pos.y, bp->pos.z, bp->rooms[0], bp->rooms[1], room, dirx,
				dirz, BOOT_PLACE_BOT_HOLD);
		}
		if (++g_BootDebugPlaceBotNearPlayerHoldFrames >= BOOT_PLACE_BOT_HOLD) {
			sysLogPrintf(LOG_NOTE, "BOOT: --debug-place-bot-near-player hold complete: frame=%d stage=0x%02x frames=%d",
				g_Vars.lvframenum, g_Vars.stagenum, g_BootDebugPlaceBotNearPlayerHoldFrames);
			g_BootDebugPlaceBotNearPlayerPending = 0;
		}
		return 1;
	}

	// Counts frames with a player but no placement, whether for want of a room, a bot or a
	// successful move. A success does not reset the count, and frames without a player are not
	// counted.
	if (++g_BootDebugPlaceBotNearPlayerFrames >= BOOT_PLACE_BOT_TIMEOUT) {
		sysLogPrintf(LOG_WARNING, "BOOT: --debug-place-bot-near-player timed out: frame=%d stage=0x%02x player_room=%d",
			g_Vars.lvframenum, g_Vars.stagenum, room);
		g_BootDebugPlaceBotNearPlayerPending = 0;
	}
	return 0;
}

}
