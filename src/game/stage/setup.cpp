/*
 * Stage setup files: the compiled setup block and the pads file of the
 * current stage, both from the stage's public scenario source.
 *
 * Order of setupLoadFiles: the stage's graphs are activated, the setup
 * block compiled, the language bank loaded; then every field of the block's
 * header is resolved against the block's bounds (intro, props, paths, AI
 * lists), the command stream is indexed once, the pads file compiled, the
 * AI lists sorted by id and the model pools sized from the stream's counts.
 * Nothing comes from console data: a stage whose graphs, setup or pads
 * cannot be compiled ends the process. Damaged parts of a block that was
 * obtained are disabled with a warning and the stage still loads.
 *
 * The block is outside data. Every address taken from it lies inside it;
 * the command stream is walked once here (setupIndexStream) with its
 * guards, and the other walks use that index.
 *
 * Sections: [SECTION] block helpers, [SECTION] stream index,
 * [SECTION] loading, [SECTION] briefing.
 */
#include "game/setup.h"

#include <string.h>

#include "asset_source_debug.h"
#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "assetprovider.h"
#include "game/bg.h"
#include "game/chrai.h"
#include "game/file.h"
#include "game/lang.h"
#include "game/modelmgr.h"
#include "game/setupsvc.h"
#include "game/stagetable.h"
#include "langmanifest.h"
#include "launchsvc.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "romdata.h"
#include "scenario_source_runtime.h"
#include "system.h"

// Start of the current stage's compiled setup block, with g_SetupBlockSize as its byte length.
// setupLoadFiles sets the two together: stages 0x5a to 0x5c leave null and 0.
u8 *g_AxCreditsData;
u32 g_SetupBlockSize;
// Back to 1 at each stage load. Any other value makes setupCreateDoor scale the x extents of a
// door pad's box and shift the box along the portal's normal.
f32 g_DoorScale = 1.0f;
padeffectobj *g_PadEffects;
s32 g_LastPadEffectIndex = -1;

namespace {

// Never negative: setupSetPadFileDataSize stores 0 for a negative size.
s32 s_SetupPadFileDataSize;

/* The index of the current stream: the word offset of each command from props, then the end command's. */
u32 s_CmdOffsets[SETUP_MAX_COMMANDS + 1];
/* The index in use: the stage's own, or the solo stream's while the lift overlay walks it. */
const u32 *s_ActiveOffsets = s_CmdOffsets;
// Commands before the end command, so s_ActiveOffsets[s_NumCmds] is the offset of the end command
// itself. The count belongs to s_IndexedProps and means nothing for another stream.
s32 s_NumCmds;
u32 *s_IndexedProps;

// The stages 0x5a, 0x5b and 0x5c run without a setup block: setupLoadFiles leaves early for them,
// setupLoadBriefing does nothing and setupBriefingIsPresent answers 1.
bool s_isNoSetupStage(s32 stagenum)
{
	return stagenum >= 0x5a && stagenum <= 0x5c;
}

// Copies the bytes instead of dereferencing, so the read is defined for any alignment and whatever
// type the bytes were written as.
u32 s_readU32(const void *p)
{
	u32 v;
	memcpy(&v, p, sizeof(v));
	return v;
}

// Table rows are accepted at 4-byte alignment, so an 8-byte pointer slot in them may be misaligned
// for a direct u64 load.
u64 s_readU64(const void *p)
{
	u64 v;
	memcpy(&v, p, sizeof(v));
	return v;
}

/* Whether [p, p + n) lies inside the block. */
bool s_inBlock(const u8 *block, u32 size, const void *p, u64 n)
{
	// Works on integers because comparing unrelated pointers is undefined. The offset is taken
	// after a >= b holds and n is compared with what remains, so nothing wraps: with size 100 and
	// p at offset 96, n = 4 passes and n = 5 fails.
	const uintptr_t a = (uintptr_t)p, b = (uintptr_t)block;
	return a >= b && a - b <= size && n <= size - (a - b);
}

// Difficulty 0 gives kind 3, 1 gives kind 2, and the rest give kind 1. setupReadBriefing accepts
// kind 1 in any case, so from difficulty 2 up kind 1 is the sole match.
s32 s_difficultyBriefingType(s32 difficulty)
{
	return difficulty == 0 ? 3 : difficulty == 1 ? 2 : 1;
}

} // namespace

extern "C" {

// [SECTION] block helpers

s32 setupResolvePointerInLoadedSetup(const u8 *setup, u32 loadedsize, u64 raw, u32 minsize, u32 align, u8 **out)
{
	// A raw value of 0 is the null pointer, and a block no longer than its header has nothing a
	// pointer could name. On each failure *out keeps its old value, so callers set it to null
	// first.
	if (!setup || !out || raw == 0 || loadedsize <= SETUP_BLOCK_HEADER_BYTES) {
		return 0;
	}

	const uintptr_t start = (uintptr_t)setup;
	uintptr_t addr = (uintptr_t)raw;
	// A raw value is either an address inside the block or an offset from its start. In a block of
	// 0x1000 bytes, 0x200 becomes start + 0x200, while start + 0x200 is kept as it is; resolving
	// an already resolved slot therefore gives the same address.
	if (raw < start || raw - start >= loadedsize) {
		if (raw >= loadedsize) {
			return 0;
		}
		addr = start + (uintptr_t)raw;
	}

	const uintptr_t offset = addr - start;
	// The target may not lie in the header, and minsize is compared with the bytes left rather
	// than added to the offset, which could wrap. In 0x1000 bytes, offset 0xffc has room for 4
	// bytes but not for 8.
	if (offset < SETUP_BLOCK_HEADER_BYTES || minsize > loadedsize - offset) {
		return 0;
	}
	// Alignment is judged on the final address, not on the offset, since that address is what gets
	// dereferenced. An align of 0 skips the test.
	if (align && addr % align) {
		return 0;
	}

	*out = (u8 *)addr;
	return 1;
}

s32 setupResolvePropsInLoadedSetup(const u8 *setup, u32 loadedsize, u32 **out)
{
	if (!setup || !out || loadedsize <= SETUP_BLOCK_HEADER_BYTES) {
		return 0;
	}
	u8 *addr = nullptr;
	// Asks for one command word only; whether the whole stream fits is decided by the walk that
	// follows, in setupIndexStream or setupReadBriefing.
	if (!setupResolvePointerInLoadedSetup(setup, loadedsize, s_readU64(setup + 8 * SETUP_HEADER_SLOT_PROPS), 4, 4,
				&addr)) {
		return 0;
	}
	*out = (u32 *)addr;
	return 1;
}

s32 setupIntroCommandWords(s32 type)
{
	// Lengths in 32-bit words, the type word included, indexed by command type. Type 12 ends the
	// list and is one word long. No entry is 0, which leaves 0 free to mean an unknown type.
	static const s32 words[13] = {3, 4, 4, 8, 2, 2, 10, 3, 2, 3, 3, 2, 1};
	return type >= 0 && type < 13 ? words[type] : 0;
}

// Walks the intro commands and returns 1 only on reaching the end command (type 12) within bounds.
// An unknown type, a command cut off by the end or a missing end command gives 0.
s32 setupIntroCommandsAreValid(const u8 *setup, u32 loadedsize, const s32 *intro, const u32 *props)
{
	if (!setup || !intro || loadedsize < SETUP_BLOCK_HEADER_BYTES || (const u8 *)intro < setup) {
		return 0;
	}

	const u8 *end = setup + loadedsize;
	// A props stream after the intro bounds it as well.
	if (props && (const u8 *)props > (const u8 *)intro && (const u8 *)props < end) {
		end = (const u8 *)props;
	}
	const u8 *p = (const u8 *)intro;
	if (p >= end || end - p < 4) {
		return 0;
	}

	// The cap bounds the work on a long run of valid commands; reaching it counts as invalid.
	for (s32 i = 0; i < 10000; i++) {
		if (end - p < 4) {
			return 0;
		}
		const s32 type = (s32)s_readU32(p);
		const s32 words = setupIntroCommandWords(type);
		if (words == 0) {
			return 0;
		}
		if (type == 12) {
			return 1;
		}
		// The whole command has to fit before p moves past it, otherwise end - p would turn
		// negative on the next round.
		if ((u64)(end - p) < (u64)words * 4) {
			return 0;
		}
		p += words * 4;
	}
	return 0;
}

void setupSetPadFileDataSize(s32 size)
{
	s_SetupPadFileDataSize = size < 0 ? 0 : size;
}

s32 setupGetPadFileDataSize(void)
{
	return s_SetupPadFileDataSize;
}

// [SECTION] stream index

s32 setupIndexStream(const u8 *block, u32 blocksize, u32 *props, u32 *offsets, s32 maxcmds)
{
	// Returns the number of commands before the end command, or -1. The offsets array needs room
	// for maxcmds + 1 entries, and after a failure it may be partly filled, so its contents count
	// only when the result is not negative.
	if (!block || !props || !s_inBlock(block, blocksize, props, 4) || ((uintptr_t)props & 3)) {
		sysLogPrintf(LOG_WARNING, "SETUP: command stream %p lies outside the setup block (size=%u)", (void *)props,
				blocksize);
		return -1;
	}

	const u8 *end = block + blocksize;
	const u8 *p = (const u8 *)props;
	for (s32 index = 0;; index++) {
		if (end - p < 4) {
			sysLogPrintf(LOG_WARNING, "SETUP: command stream ended before its end command (index=%d)", index);
			return -1;
		}
		// Guards the store below: with a negative maxcmds not even the first offset is written.
		if (index > maxcmds) {
			sysLogPrintf(LOG_WARNING, "SETUP: command stream holds more than %d commands", maxcmds);
			return -1;
		}
		// Stored in words, so that props + offsets[i] is the command itself. Commands of 3 and 5
		// words followed by the end command give 0, 3, 8 and a result of 2.
		offsets[index] = (u32)((p - (const u8 *)props) / 4);
		const u32 type = s_readU32(p) >> 24;
		if (type == OBJTYPE_END) {
			return index;
		}
		// Entry maxcmds is reserved for the end command; any other command at that index is one
		// too many.
		if (index == maxcmds) {
			sysLogPrintf(LOG_WARNING, "SETUP: command stream holds more than %d commands", maxcmds);
			return -1;
		}
		const s32 len = setupGetCmdLength((const u32 *)p);
		// A length of 0 would keep the walk on the same command and a negative one would move it
		// backwards, so both are refused along with a command that crosses the end of the block.
		if (len <= 0 || (u64)(end - p) < (u64)len * 4) {
			sysLogPrintf(LOG_WARNING, "SETUP: command type=%u index=%d len=%d runs past the setup block", type, index,
					len);
			return -1;
		}
		p += len * 4;
	}
}

/* Clears what the stream holds in the pointer slots of a record; link targets keep their indexes. */
static void setupClearPointerSlots(u32 *cmd)
{
	const u32 type = cmd[0] >> 24;

	// The four common slots are cleared only in object records of at least 28 words; a shorter one
	// gets none of these stores.
	if (setupIsObjectType(type) && setupGetCmdLength(cmd) >= 28) {
		defaultobj *obj = (defaultobj *)cmd;
		obj->prop = nullptr;
		obj->model = nullptr;
		obj->geotilef = nullptr;
		obj->projectile = nullptr;
	}

	// Leftover file bytes would pass a null test and be followed as addresses. Doors and lifts
	// have no case here because their sibling and door slots carry relative indexes, which
	// setupCreateDoor and setupCreateLift still have to read.
	switch (type) {
	case OBJTYPE_WEAPON:
	case OBJTYPE_MINE:
		((weaponobj *)cmd)->dualweapon = nullptr;
		break;
	case OBJTYPE_AUTOGUN:
		((autogunobj *)cmd)->beam = nullptr;
		((autogunobj *)cmd)->target = nullptr;
		break;
	case OBJTYPE_SINGLEMONITOR:
		((singlemonitorobj *)cmd)->screen.cmdlist = nullptr;
		((singlemonitorobj *)cmd)->screen.tconfig = nullptr;
		((singlemonitorobj *)cmd)->screen.tconfignum = -1;
		break;
	case OBJTYPE_MULTIMONITOR:
		for (tvscreen &screen : ((multimonitorobj *)cmd)->screens) {
			screen.cmdlist = nullptr;
			screen.tconfig = nullptr;
			screen.tconfignum = -1;
		}
		break;
	// For the four vehicle kinds path is cleared but ailist is not: it still holds a list id that
	// setupResetVehicleAi turns into a pointer when the vehicle is built.
	case OBJTYPE_TRUCK:
		((truckobj *)cmd)->path = nullptr;
		break;
	case OBJTYPE_HELI:
		((heliobj *)cmd)->path = nullptr;
		break;
	case OBJTYPE_HOVERCAR:
		((hovercarobj *)cmd)->path = nullptr;
		break;
	case OBJTYPE_CHOPPER:
		((chopperobj *)cmd)->path = nullptr;
		((chopperobj *)cmd)->fireslotthing = nullptr;
		break;
	case OBJTYPE_LINKLIFTDOOR:
		((linkliftdoorobj *)cmd)->next = nullptr;
		break;
	case OBJTYPE_TAG:
		((tag *)cmd)->next = nullptr;
		((tag *)cmd)->obj = nullptr;
		break;
	case OBJECTIVETYPE_HOLOGRAPH:
	case OBJECTIVETYPE_ENTERROOM:
		((criteria_holograph *)cmd)->next = nullptr;
		break;
	case OBJECTIVETYPE_THROWINROOM:
		((criteria_throwinroom *)cmd)->next = nullptr;
		break;
	case OBJTYPE_BRIEFING:
		((briefingobj *)cmd)->next = nullptr;
		break;
	case OBJTYPE_RENAMEOBJ:
		((textoverride *)cmd)->next = nullptr;
		((textoverride *)cmd)->obj = nullptr;
		break;
	case OBJTYPE_PADLOCKEDDOOR:
		((padlockeddoorobj *)cmd)->next = nullptr;
		break;
	case OBJTYPE_SAFEITEM:
		((safeitemobj *)cmd)->next = nullptr;
		break;
	case OBJTYPE_CONDITIONALSCENERY:
		((linksceneryobj *)cmd)->next = nullptr;
		break;
	case OBJTYPE_BLOCKEDPATH:
		((blockedpathobj *)cmd)->next = nullptr;
		break;
	default:
		break;
	}
}

// Needs the offsets of a successful setupIndexStream and must run before any object is built,
// because it would wipe live prop and model pointers as readily as file bytes. The end command at
// offsets[numcmds] is left alone.
void setupClearStreamPointerSlots(u32 *props, const u32 *offsets, s32 numcmds)
{
	for (s32 i = 0; i < numcmds; i++) {
		setupClearPointerSlots(props + offsets[i]);
	}
}

void setupAdoptStream(u8 *block, u32 blocksize, u32 *props)
{
	// The old stream is dropped before the new one is looked at, so a null or refused stream
	// leaves no props and no index. A null stream is accepted without a warning.
	s_IndexedProps = nullptr;
	s_ActiveOffsets = s_CmdOffsets;
	s_NumCmds = 0;
	g_StageSetup.props = nullptr;
	if (!props) {
		return;
	}
	const s32 n = setupIndexStream(block, blocksize, props, s_CmdOffsets, SETUP_MAX_COMMANDS);
	if (n < 0) {
		sysLogPrintf(LOG_WARNING, "SETUP: setup command stream refused -- the stage gets no props");
		return;
	}
	// Clearing relies on the offsets just written, and it comes before the stream is published so
	// that no reader of g_StageSetup.props meets uncleared slots.
	setupClearStreamPointerSlots(props, s_CmdOffsets, n);
	s_IndexedProps = props;
	s_NumCmds = n;
	g_StageSetup.props = props;
}

const u32 *setupStreamOffsets(s32 *numcmds)
{
	// The index is handed out only while g_StageSetup.props is the stream it was built from. If
	// the two differ the caller gets null and 0 instead of offsets that would land in the middle
	// of other commands.
	if (!g_StageSetup.props || g_StageSetup.props != s_IndexedProps) {
		*numcmds = 0;
		return nullptr;
	}
	*numcmds = s_NumCmds;
	return s_ActiveOffsets;
}

// Exchanges the active stream, offsets and count with the caller's three variables; a second call
// with the same variables restores the first state. The incoming index is taken as given, so it
// must come from a successful setupIndexStream on that stream.
void setupSwapStreamIndex(u32 **props, const u32 **offsets, s32 *numcmds)
{
	u32 *oldProps = s_IndexedProps;
	const u32 *oldOffsets = s_ActiveOffsets;
	const s32 oldNum = s_NumCmds;
	s_IndexedProps = *props;
	// Null offsets stand for the stage's own table.
	s_ActiveOffsets = *offsets ? *offsets : s_CmdOffsets;
	s_NumCmds = *numcmds;
	g_StageSetup.props = *props;
	*props = oldProps;
	*offsets = oldOffsets;
	*numcmds = oldNum;
}

s32 setupCountCommandType(u32 type)
{
	s32 n = 0;
	const u32 *offsets = setupStreamOffsets(&n);
	if (!offsets) {
		return 0;
	}
	s32 count = 0;
	for (s32 i = 0; i < n; i++) {
		// The shift binds tighter than the comparison, so this compares the top byte of the
		// command's first word with the type.
		if (g_StageSetup.props[offsets[i]] >> 24 == type) {
			count++;
		}
	}
	return count;
}

s32 setupCountTinyModeExtraChrs(void)
{
	s32 n = 0;
	const u32 *offsets = setupStreamOffsets(&n);
	s32 count = 0;
	for (s32 i = 0; offsets && i < n; i++) {
		u32 *cmd = g_StageSetup.props + offsets[i];
		if (cmd[0] >> 24 == OBJTYPE_CHR) {
			// Uses the same count function as setupCreateTinyModeExtraChrs, so the model slots
			// reserved here match the clones made later. Without an index the loop does not run
			// and the sum is 0.
			count += bodyTinyModeExtraChrCountForPacked((const packedchr *)cmd);
		}
	}
	return count;
}

// [SECTION] loading

static void setupSortAilists(ailist *rows, s32 count)
{
	// Bubble sort in place, ascending by id. The strict comparison keeps rows of equal id in their
	// order, and a table already in order costs one pass. Ids 3, 1, 2 become 1, 2, 3 in the first
	// pass, and the second finds nothing to swap.
	bool swapped = true;
	while (swapped) {
		swapped = false;
		for (s32 i = 0; i + 1 < count; i++) {
			if (rows[i].id > rows[i + 1].id) {
				const ailist tmp = rows[i];
				rows[i] = rows[i + 1];
				rows[i + 1] = tmp;
				swapped = true;
			}
		}
	}
}

/* Resolves the AI list rows in place; the number of rows before the terminator, or -1 when the table is disabled. */
static s32 setupResolveAilists(u8 *block, u32 size, s32 stagenum, s32 fileid)
{
	ailist *rows = g_StageSetup.ailists;
	s32 i = 0;
	for (;; i++) {
		ailist *row = rows + i;
		// Checked before the row is read, since a table without a null row would otherwise run out
		// of the block. This case gives up the whole table, unlike a bad list pointer, which keeps
		// the rows before it.
		if (!s_inBlock(block, size, row, sizeof(*row))) {
			sysLogPrintf(LOG_WARNING, "SETUP: ailist table for stagenum=0x%02x file=%d reached setup bounds -- disabling ailists",
					stagenum, fileid);
			return -1;
		}
		const u64 raw = s_readU64(&row->list);
		if (raw == 0) {
			return i;
		}
		u8 *list = nullptr;
		// A list needs two bytes and may start at any address, hence align 1.
		if (!setupResolvePointerInLoadedSetup(block, size, raw, 2, 1, &list)) {
			sysLogPrintf(LOG_WARNING,
					"SETUP: invalid ailist list pointer for stagenum=0x%02x file=%d ailist=%d id=%d raw=%p -- truncating ailists",
					stagenum, fileid, i, row->id, (void *)(uintptr_t)raw);
			// Writing null turns the bad row into the table's terminator, so later readers stop
			// where the returned count does.
			row->list = nullptr;
			return i;
		}
		row->list = list;
	}
}

/* Resolves the path rows in place; false when the paths are disabled. */
static bool setupResolvePaths(u8 *block, u32 size, s32 stagenum, s32 fileid)
{
	// All or nothing: one bad row disables every path, although the rows before it may already
	// hold resolved pointers.
	path *rows = g_StageSetup.paths;
	for (s32 i = 0;; i++) {
		path *row = rows + i;
		if (!s_inBlock(block, size, row, sizeof(*row))) {
			sysLogPrintf(LOG_WARNING, "SETUP: path list for stagenum=0x%02x file=%d reached setup bounds -- disabling paths",
					stagenum, fileid);
			return false;
		}
		const u64 raw = s_readU64(&row->pads);
		if (raw == 0) {
			return true;
		}
		u8 *pads = nullptr;
		if (!setupResolvePointerInLoadedSetup(block, size, raw, 4, 4, &pads)) {
			sysLogPrintf(LOG_WARNING,
					"SETUP: invalid path pads pointer for stagenum=0x%02x file=%d path=%d raw=%p -- disabling paths",
					stagenum, fileid, i, (void *)(uintptr_t)raw);
			return false;
		}
		const s32 *entries = (const s32 *)pads;
		// Whole words between the pad list and the end of the block, the most that may be read in
		// search of the terminator.
		const s32 room = (s32)((block + size - pads) / 4);
		s32 len = 0;
		// A negative entry ends the list: {5, 9, -1} gives len 2. Reaching room means that no
		// terminator exists inside the block.
		while (len < room && entries[len] >= 0) {
			len++;
		}
		if (len >= room) {
			sysLogPrintf(LOG_WARNING,
					"SETUP: path pads for stagenum=0x%02x file=%d path=%d reached setup bounds -- disabling paths",
					stagenum, fileid, i);
			return false;
		}
		row->pads = (s32 *)pads;
		// Saturates instead of wrapping: 70000 pads are recorded as 65535, where a plain cast
		// would give 4464.
		row->len = (u16)(len > 0xffff ? 0xffff : len);
	}
}

// One slot for each command of a listed type. Each type walks the stream index anew, and without a
// usable stream the sum is 0.
static s32 setupModelObjectCount(void)
{
	static const u8 types[] = {OBJTYPE_WEAPON, OBJTYPE_KEY, OBJTYPE_HAT, OBJTYPE_DOOR, OBJTYPE_CCTV, OBJTYPE_AUTOGUN,
		OBJTYPE_HANGINGMONITORS, OBJTYPE_SINGLEMONITOR, OBJTYPE_MULTIMONITOR, OBJTYPE_SHIELD, OBJTYPE_BASIC,
		OBJTYPE_DEBRIS, OBJTYPE_GLASS, OBJTYPE_TINTEDGLASS, OBJTYPE_SAFE, OBJTYPE_29, OBJTYPE_GASBOTTLE, OBJTYPE_ALARM,
		OBJTYPE_AMMOCRATE, OBJTYPE_MULTIAMMOCRATE, OBJTYPE_TRUCK, OBJTYPE_TANK, OBJTYPE_LIFT, OBJTYPE_HOVERBIKE,
		OBJTYPE_HOVERPROP, OBJTYPE_FAN, OBJTYPE_HOVERCAR, OBJTYPE_CHOPPER, OBJTYPE_HELI, OBJTYPE_ESCASTEP};
	s32 n = 0;
	for (u8 type : types) {
		n += setupCountCommandType(type);
	}
	return n;
}

// Reads the stream index, so it runs after setupAdoptStream. Everything that will need a model
// beyond the stream's own commands has to be added here, as the pools are allocated once from
// these totals.
static void setupSizeModelPools(void)
{
	s32 numchrs = setupCountCommandType(OBJTYPE_CHR);
	const s32 extras = setupCountTinyModeExtraChrs();
	if (extras > 0) {
		numchrs += extras;
		sysLogPrintf(LOG_NOTE, "TINYMODE: added %d generic-enemy chr slots for model allocation; numchrs=%d", extras,
				numchrs);
	}

	s32 numobjs = 0;
	if (!g_Vars.normmplayerisrunning && g_MissionConfig.iscoop && g_Vars.numaibuddies >= 1) {
		// A buddy takes a slot in both pools.
		numchrs += g_Vars.numaibuddies;
		numobjs = g_Vars.numaibuddies;
	}
	numobjs += setupModelObjectCount();
	if (g_Vars.normmplayerisrunning) {
		numobjs += scenarioNumProps();
		if (mpHasSimulants()) {
			// Participant slots 8 to 39 are the simulants; only the active ones are counted.
			for (s32 slot = 8; slot < 40; slot++) {
				if (mpIsParticipantActive(slot)) {
					numchrs++;
				}
			}
			sysLogPrintf(LOG_NOTE, "MODELMGR: added simulant bot count to numchrs=%d for model slot allocation", numchrs);
		}
	}
	const s32 swarm = testScenarioGetSwarmMaxCount();
	if (swarm > 0) {
		numchrs += swarm;
		sysLogPrintf(LOG_NOTE, "TESTSCEN: added %d swarm chr slots for benchmark; numchrs=%d", swarm, numchrs);
	}

	sysLogPrintf(LOG_NOTE, "LOAD: model allocation numobjs=%d numchrs=%d", numobjs, numchrs);
	modelmgrAllocateSlots(numobjs, numchrs);
	sysLogPrintf(LOG_NOTE, "LOAD: modelmgrAllocateSlots done");
	// The limit on props leaves 100 beyond the counted ones: 200 objects and 30 characters give
	// 330. A stage without setup gets the bare 100.
	g_Vars.maxprops = numobjs + numchrs + 100;
}

static void setupClearStage(void)
{
	g_StageSetup.waypoints = nullptr;
	g_StageSetup.waygroups = nullptr;
	g_StageSetup.cover = nullptr;
	g_StageSetup.intro = nullptr;
	g_StageSetup.props = nullptr;
	g_StageSetup.paths = nullptr;
	g_StageSetup.ailists = nullptr;
	g_StageSetup.padfiledata = nullptr;
	// The index goes together with the stream, so setupStreamOffsets returns null until another
	// stream is adopted.
	s_IndexedProps = nullptr;
	s_ActiveOffsets = s_CmdOffsets;
	s_NumCmds = 0;
}

void setupLoadFiles(s32 stagenum)
{
	sysLogPrintf(LOG_NOTE, "LOAD: setupLoadFiles(0x%02x) g_StageIndex=%d normmplay=%d", stagenum, g_StageIndex,
			(s32)g_Vars.normmplayerisrunning);
	g_PadEffects = nullptr;
	g_LastPadEffectIndex = -1;
	g_DoorScale = 1.0f;
	// setupLoadModeldef skips a model whose entry is already set, so an entry left from the
	// previous stage would be used as it stands instead of being loaded again.
	for (modelstate &state : g_ModelStates) {
		state.modeldef = nullptr;
	}

	// Comes before the early return, so that a stage without setup does not keep the pointers of
	// the stage before it.
	setupClearStage();
	if (s_isNoSetupStage(stagenum)) {
		g_AxCreditsData = nullptr;
		g_SetupBlockSize = 0;
		setupSetPadFileDataSize(0);
		modelmgrAllocateSlots(0, 0);
		g_Vars.maxprops = 100;
		return;
	}

	catalog_stage_result_t stage = {};
	catalogGetStageResultByIndex(g_StageIndex, &stage);
	const s32 mp = g_Vars.normmplayerisrunning ? 1 : 0;
	const s32 fileid = mp ? stage.mpsetupfileid : stage.setupfileid;
	const asset_data_handle_t handle = mp ? stage.mpsetup_handle : stage.setup_handle;
	const char *catalogId = stage.entry ? stage.entry->id : "?";

	g_LoadType = LOADTYPE_SETUP;
	sysLogPrintf(LOG_NOTE, "LOAD: loading setup file id=%d (mp=%d, sp=%d)", fileid, stage.mpsetupfileid,
			stage.setupfileid);

	if (!scenarioSourceActivateGraphsForStage(&stage, mp)) {
		scenarioSourceFatalRuntimeFallbackForStage(&stage, mp, "level graph", fileid, "level graph activation failed");
	}

	u32 size = 0;
	u8 *block = (u8 *)scenarioSourceLoadSetupForStage(&stage, mp, &size);
	g_AxCreditsData = block;
	g_SetupBlockSize = block ? size : 0;
	if (!block) {
		const char *context = mp ? "mp setup" : "setup";
		assetSourceDebugFatalHandleFallback(ASSET_SCENARIO, context, catalogId, handle);
		scenarioSourceFatalRuntimeFallbackForStage(&stage, mp, context, fileid, "setup source compile failed");
	}

	const s32 bank = (s32)langGetLangBankIndexFromStagenum(stagenum);
	langLoad(bank);
	langManifestRecordBank(bank);

	if (size > SETUP_BLOCK_HEADER_BYTES) {
		u8 *intro = nullptr;
		// An unusable intro pointer gives no warning at this point; the intro simply stays null.
		if (setupResolvePointerInLoadedSetup(block, size, s_readU64(block + 8 * SETUP_HEADER_SLOT_INTRO), 4, 4, &intro)) {
			g_StageSetup.intro = (s32 *)intro;
		}
		u32 *props = nullptr;
		// A slot of 0 means the stage has no props and passes quietly; a slot that is set but
		// cannot be resolved is reported.
		if (s_readU64(block + 8 * SETUP_HEADER_SLOT_PROPS) != 0 && !setupResolvePropsInLoadedSetup(block, size, &props)) {
			sysLogPrintf(LOG_WARNING, "SETUP: invalid props pointer for stagenum=0x%02x file=%d size=%d raw=%p -- no props",
					stagenum, fileid, (s32)size, (void *)(uintptr_t)s_readU64(block + 8 * SETUP_HEADER_SLOT_PROPS));
		}
		// Also called with null props, which resets the index.
		setupAdoptStream(block, size, props);

		const u64 rawPaths = s_readU64(block + 8 * SETUP_HEADER_SLOT_PATHS);
		u8 *paths = nullptr;
		// Room for the first row is all that is asked here; setupResolvePaths checks each row as
		// it reaches it.
		if (rawPaths && !setupResolvePointerInLoadedSetup(block, size, rawPaths, 16, 4, &paths)) {
			sysLogPrintf(LOG_WARNING, "SETUP: invalid paths pointer for stagenum=0x%02x file=%d size=%d raw=%p -- disabling paths",
					stagenum, fileid, (s32)size, (void *)(uintptr_t)rawPaths);
		}
		g_StageSetup.paths = (path *)paths;

		const u64 rawAilists = s_readU64(block + 8 * SETUP_HEADER_SLOT_AILISTS);
		u8 *ailists = nullptr;
		if (rawAilists && !setupResolvePointerInLoadedSetup(block, size, rawAilists, 16, 4, &ailists)) {
			sysLogPrintf(LOG_WARNING,
					"SETUP: invalid ailists pointer for stagenum=0x%02x file=%d size=%d raw=%p -- disabling ailists",
					stagenum, fileid, (s32)size, (void *)(uintptr_t)rawAilists);
		}
		g_StageSetup.ailists = (ailist *)ailists;
	} else {
		sysLogPrintf(LOG_WARNING, "SETUP: setup block for stagenum=0x%02x file=%d holds no header (size=%d)", stagenum,
				fileid, (s32)size);
	}

	// The intro is checked wherever it lies, not only near the props stream.
	if (g_StageSetup.intro) {
		// The stream is taken after setupAdoptStream, so a refused one is null here and the intro
		// is then bounded by the end of the block alone. The distance serves the warning only.
		const s32 *intro = g_StageSetup.intro;
		const u32 *props = g_StageSetup.props;
		const u64 dist = props ? (u64)((const u8 *)props > (const u8 *)intro ? (const u8 *)props - (const u8 *)intro
																			  : (const u8 *)intro - (const u8 *)props)
							   : 0;
		const u32 first = s_readU32(intro);
		if (!setupIntroCommandsAreValid(block, size, intro, props) || first > 12) {
			sysLogPrintf(LOG_WARNING, "LOAD: invalid intro data (first cmd=%d, intro=%p, props=%p, dist=%llu), nulling intro",
					(s32)first, (const void *)intro, (const void *)props, (unsigned long long)dist);
			g_StageSetup.intro = nullptr;
		}
	}

	g_LoadType = LOADTYPE_PADS;
	sysLogPrintf(LOG_NOTE, "LOAD: loading pad file id=%d", stage.padsfileid);
	u32 padsize = 0;
	g_StageSetup.padfiledata = (u8 *)scenarioSourceLoadPadsForStage(&stage, mp, &padsize);
	if (!g_StageSetup.padfiledata) {
		assetSourceDebugFatalHandleFallback(ASSET_SCENARIO, "pads", catalogId, stage.pads_handle);
		scenarioSourceFatalRuntimeFallbackForStage(&stage, mp, "pads", stage.padsfileid, "pads source compile failed");
	}
	// The size getter returns a signed value, so a larger size is held at the s32 maximum instead
	// of turning negative.
	setupSetPadFileDataSize(padsize > 0x7fffffff ? 0x7fffffff : (s32)padsize);
	g_LoadType = LOADTYPE_NONE;

	g_StageSetup.waypoints = nullptr;
	g_StageSetup.waygroups = nullptr;
	g_StageSetup.cover = nullptr;

	s32 numLv = 0;
	if (g_StageSetup.ailists) {
		numLv = setupResolveAilists(block, size, stagenum, fileid);
		if (numLv < 0) {
			g_StageSetup.ailists = nullptr;
			numLv = 0;
		}
	}

	s32 numGlobal = 0;
	// The global table ends at its first row with a null list. It is sorted in place, so on later
	// loads it is normally in order already.
	while (g_GlobalAilists[numGlobal].list) {
		numGlobal++;
	}
	setupSortAilists(g_GlobalAilists, numGlobal);
	if (numLv > 1) {
		setupSortAilists(g_StageSetup.ailists, numLv);
	}
	if (numLv > 0) {
		// The prop records are linked in place when props are created, and a block may lay them over this table:
		// the table keeps rows of its own (an empty one is none at all).
		const u32 bytes = (u32)sizeof(ailist) * (u32)(numLv + 1);
		// Rounded up to a multiple of 16: 72 bytes become 80. If the allocation fails the table
		// inside the block stays in use.
		ailist *own = (ailist *)mempAlloc((bytes + 15) & ~15u, MEMPOOL_STAGE);
		if (own) {
			memcpy(own, g_StageSetup.ailists, sizeof(ailist) * (u32)numLv);
			// The count covers the real rows only, so the copy needs its own null row for readers
			// that walk to the terminator.
			own[numLv] = ailist{};
			g_StageSetup.ailists = own;
		}
	} else {
		g_StageSetup.ailists = nullptr;
	}
	g_NumGlobalAilists = numGlobal;
	g_NumLvAilists = numLv;
	// Each list is checked against the end of the block before it can run; a failing one idles.
	chraiRegisterStageLists(g_StageSetup.ailists, numLv, block + size);

	if (g_StageSetup.paths && !setupResolvePaths(block, size, stagenum, fileid)) {
		g_StageSetup.paths = nullptr;
	}

	setupSizeModelPools();
}

// [SECTION] briefing

void setupLoadBriefing(s32 stagenum, u8 *buffer, s32 bufferlen, briefing *out)
{
	if (s_isNoSetupStage(stagenum) || !buffer || !out || bufferlen <= 0) {
		return;
	}

	// An unknown stage falls back to index 0 here, while setupBriefingIsPresent answers 0 for it.
	s32 index = stageGetIndex(stagenum);
	if (index < 0) {
		index = 0;
	}
	catalog_stage_result_t stage = {};
	catalogGetStageResultByIndex(index, &stage);
	g_LoadType = LOADTYPE_SETUP;
	assetSourceDebugFatalHandleFallback(ASSET_SCENARIO, "briefing setup", stage.entry ? stage.entry->id : "?",
			stage.setup_handle);

	// A missing setup file leaves the briefing empty; loading it would end the program.
	if (!assetLoadIsPresent(stage.setup_handle)
			|| !assetLoadToAddr(stage.setup_handle, 34, buffer, (u32)bufferlen)) {
		sysLogPrintf(LOG_ERROR, "SETUP: failed to load briefing setup fileid=%d for stage index=%d", stage.setupfileid,
				index);
		g_LoadType = LOADTYPE_NONE;
		return;
	}
	const s32 size = assetLoadGetLoadedSize(stage.setup_handle);
	// A setup that fills the buffer exactly is refused too. Up to this point out has not been
	// written, so after a failure the caller still has what it put there.
	if (size <= 0 || size >= bufferlen) {
		sysLogPrintf(LOG_ERROR, "SETUP: invalid briefing setup size=%d buffer=%d fileid=%d", size, bufferlen,
				stage.setupfileid);
		g_LoadType = LOADTYPE_NONE;
		return;
	}

	// The stage's texts come from its bank; without a source for it the
	// briefing keeps its text numbers and shows no texts.
	const s32 bank = (s32)langGetLangBankIndexFromStagenum(stagenum);
	// Tried in order: a bank already in memory, then one the manifest has a source for and can
	// load. langbank 0 marks a briefing without texts.
	if (langIsBankLoaded(bank) || (langManifestFindBestEntryForBank(bank) && langManifestLoadBankFromCatalog(bank))) {
		out->langbank = (u16)bank;
	} else {
		sysLogPrintf(LOG_WARNING, "SETUP: briefing of stage index=%d has no text bank %d; its texts are missing", index,
				bank);
		out->langbank = 0;
	}

	setupReadBriefing(buffer, (u32)size, out);
}

// Tells whether setupLoadBriefing would have both a setup file and a text bank, without loading
// either: a bank that merely has a source counts.
s32 setupBriefingIsPresent(s32 stagenum)
{
	if (s_isNoSetupStage(stagenum)) {
		return 1;
	}
	const s32 index = stageGetIndex(stagenum);
	catalog_stage_result_t stage = {};
	if (index < 0 || !catalogGetStageResultByIndex(index, &stage) || !assetLoadIsPresent(stage.setup_handle)) {
		return 0;
	}
	const s32 bank = (s32)langGetLangBankIndexFromStagenum(stagenum);
	return langIsBankLoaded(bank) || langManifestFindBestEntryForBank(bank) != nullptr;
}

void setupReadBriefing(const u8 *block, u32 size, briefing *out)
{
	// A name of 0 marks an objective the stream does not define; the matching difficulty entry is
	// not touched.
	for (s32 i = 0; i < 6; i++) {
		out->objectivenames[i] = 0;
	}
	// Stays in place when the stream cannot be resolved or holds no briefing of a fitting kind.
	out->briefingtextnum = 0x582a;

	// The walk stays inside the loaded setup: a damaged stream ends it.
	u32 *props = nullptr;
	if (!setupResolvePropsInLoadedSetup(block, size, &props)) {
		return;
	}
	const s32 wanted = s_difficultyBriefingType(lvGetDifficulty());
	const u8 *end = block + size;
	const u8 *p = (const u8 *)props;
	for (s32 i = 0; i <= SETUP_MAX_COMMANDS && end - p >= 4; i++) {
		const u32 type = s_readU32(p) >> 24;
		if (type == OBJTYPE_END) {
			break;
		}
		const s32 len = setupGetCmdLength((const u32 *)p);
		// A negative length becomes a huge unsigned value and ends the walk as well. A length of 0
		// would repeat the same command until the loop's count runs out, which is why the loop is
		// counted.
		if ((u64)(end - p) < (u64)len * 4) {
			break;
		}
		if (type == OBJTYPE_BEGINOBJECTIVE) {
			const s32 index = (s32)s_readU32(p + 4);
			if (index >= 0 && index < 6) {
				// Text numbers are the low 16 bits of the word at byte 8. An objective index
				// outside 0 to 5 is skipped, as the arrays hold six.
				out->objectivenames[index] = (u16)s_readU32(p + 8);
				out->objectivedifficulties[index] = p[15];
			}
		} else if (type == OBJTYPE_BRIEFING) {
			const s32 kind = (s32)s_readU32(p + 4);
			// The last match wins. At difficulty 0 the wanted kind is 3, so a kind 1 text followed
			// by a kind 3 text leaves the latter, and the reverse order leaves the former.
			if (kind == 1 || kind == wanted) {
				out->briefingtextnum = (u16)s_readU32(p + 8);
			}
		}
		p += len * 4;
	}
}

} // extern "C"
