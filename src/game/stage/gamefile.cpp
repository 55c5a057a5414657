/*
 * The solo game file.
 *
 * g_GameFile holds one agent's progress and preferences. Its option flags
 * mirror the live settings: gamefileApplyOptions pushes flags into the
 * settings, gamefileSave collects the settings into the flags before it
 * writes. The stored form is a bit stream, most significant bit first, in
 * the save buffer, written field by field in a fixed order (1,277 bits);
 * the sound volumes, sound mode and control modes are written from the live
 * settings and restored into them on load. Decoding reads the stored body
 * only (the save buffer reads zeros past it) and always terminates the name.
 *
 * Option slots: without a co-operative or counter-operative player the two
 * players' options live in slots 4 and 5, otherwise in 0 and 1.
 */
#include "game/gamefile.h"

#include <string.h>

#include "gamesettings.h"
#include "game/bossfile.h"
#include "game/gamefile_svc.h"
#include "game/pak.h"
#include "lib/vars.h"
#include "system.h"

struct gamefile g_GameFile;
// Identifies the file last saved: a successful gamefileSave fills in both fields, and gamefileLoad
// takes the file id from here, so the id must be set before a load.
fileguid g_GameFileGuid;
// Result of the last pak read or write that was attempted. A call turned away for a bad device
// number returns -1 and leaves the old value here.
s32 g_FilemgrLastPakError;

namespace {

// The 1,277-bit stream rounded up to whole bytes: 159 bytes hold only 1,272 bits, so 160 are
// needed. A field added to the stream must be checked against this length.
constexpr s32 GAMEFILE_BODYLEN = 160;
// Also the ceiling for the effects volume when it is saved, see gamefileEncode.
constexpr u16 VOLUME_DEFAULT = 20480;
// The control mode of a player with extended controls. As 8 it needs a fourth bit, so it cannot be
// stored in the 3-bit mode field and is derived from the player's configuration instead.
constexpr s32 CONTROLMODE_EXT = 8;

// Ties one per-player option to its two file flags and its live accessors. Applying and saving
// both walk the same table, so a new row is carried in both directions for both players.
struct optionflag {
	u8 p1, p2;
	s32 (*get)(s32 slot);
	void (*set)(s32 slot, s32 enable);
};

const optionflag s_OptionFlags[] = {
	{ GAMEFILEFLAG_P1_FORWARDPITCH, GAMEFILEFLAG_P2_FORWARDPITCH, optionsGetForwardPitch, optionsSetForwardPitch },
	{ GAMEFILEFLAG_P1_AUTOAIM, GAMEFILEFLAG_P2_AUTOAIM, optionsGetAutoAim, optionsSetAutoAim },
	{ GAMEFILEFLAG_P1_AIMCONTROL, GAMEFILEFLAG_P2_AIMCONTROL, optionsGetAimControl, optionsSetAimControl },
	{ GAMEFILEFLAG_P1_SIGHTONSCREEN, GAMEFILEFLAG_P2_SIGHTONSCREEN, optionsGetSightOnScreen, optionsSetSightOnScreen },
	{ GAMEFILEFLAG_P1_LOOKAHEAD, GAMEFILEFLAG_P2_LOOKAHEAD, optionsGetLookAhead, optionsSetLookAhead },
	{ GAMEFILEFLAG_P1_AMMOONSCREEN, GAMEFILEFLAG_P2_AMMOONSCREEN, optionsGetAmmoOnScreen, optionsSetAmmoOnScreen },
	{ GAMEFILEFLAG_P1_HEADROLL, GAMEFILEFLAG_P2_HEADROLL, optionsGetHeadRoll, optionsSetHeadRoll },
	{ GAMEFILEFLAG_P1_SHOWGUNFUNCTION, GAMEFILEFLAG_P2_SHOWGUNFUNCTION, optionsGetShowGunFunction,
			optionsSetShowGunFunction },
	{ GAMEFILEFLAG_P1_ALWAYSSHOWTARGET, GAMEFILEFLAG_P2_ALWAYSSHOWTARGET, optionsGetAlwaysShowTarget,
			optionsSetAlwaysShowTarget },
	{ GAMEFILEFLAG_P1_SHOWZOOMRANGE, GAMEFILEFLAG_P2_SHOWZOOMRANGE, optionsGetShowZoomRange, optionsSetShowZoomRange },
	{ GAMEFILEFLAG_P1_SHOWMISSIONTIME, GAMEFILEFLAG_P2_SHOWMISSIONTIME, optionsGetShowMissionTime,
			optionsSetShowMissionTime },
	{ GAMEFILEFLAG_P1_PAINTBALL, GAMEFILEFLAG_P2_PAINTBALL, optionsGetPaintball, optionsSetPaintball },
};

/* Flags on by default; every other flag starts off. */
const u8 s_DefaultFlags[] = {
	GAMEFILEFLAG_P1_FORWARDPITCH, GAMEFILEFLAG_P2_FORWARDPITCH, GAMEFILEFLAG_P1_AUTOAIM, GAMEFILEFLAG_P2_AUTOAIM,
	GAMEFILEFLAG_P1_SIGHTONSCREEN, GAMEFILEFLAG_P2_SIGHTONSCREEN, GAMEFILEFLAG_P1_AMMOONSCREEN,
	GAMEFILEFLAG_P2_AMMOONSCREEN, GAMEFILEFLAG_P1_HEADROLL, GAMEFILEFLAG_P2_HEADROLL, GAMEFILEFLAG_P1_SHOWGUNFUNCTION,
	GAMEFILEFLAG_P2_SHOWGUNFUNCTION, GAMEFILEFLAG_P1_ALWAYSSHOWTARGET, GAMEFILEFLAG_P2_ALWAYSSHOWTARGET,
	GAMEFILEFLAG_P1_SHOWZOOMRANGE, GAMEFILEFLAG_P2_SHOWZOOMRANGE, GAMEFILEFLAG_INGAMESUBTITLES,
	GAMEFILEFLAG_COOPRADARON, GAMEFILEFLAG_COOPFRIENDLYFIRE, GAMEFILEFLAG_ANTIRADARON, GAMEFILEFLAG_ANTIPLAYERNUM,
};

// The choice is made anew at each call from the current player numbers, where a negative number
// means no such player and 0 counts as present. Options applied in one mode and saved in the other
// would therefore use different slots.
void s_slots(s32 *p1, s32 *p2)
{
	const bool solo = g_Vars.coopplayernum < 0 && g_Vars.antiplayernum < 0;
	*p1 = solo ? 4 : 0;
	*p2 = solo ? 5 : 1;
}

bool s_extControls(s32 player)
{
	return g_PlayerExtCfg[player].extcontrols != 0;
}

// Flags are packed eight to a byte, lowest bit first: flag 35 is byte 4, bit 3. The ten bytes give
// flags 0 to 79; a higher number is ignored so that it cannot write past the array.
void s_setFlag(struct gamefile *file, u32 flag, bool on)
{
	if (flag >= 80) {
		return;
	}
	if (on) {
		file->flags[flag / 8] |= (u8)(1 << (flag % 8));
	} else {
		file->flags[flag / 8] &= (u8)~(1 << (flag % 8));
	}
}

// An out-of-range flag reads as off, and the range test comes first so the array is not indexed
// for it.
bool s_hasFlag(const struct gamefile *file, u32 flag)
{
	return flag < 80 && (file->flags[flag / 8] >> (flag % 8)) & 1;
}

// Extended controls are stored as 0. If the file is later loaded with extended controls turned
// off, the player gets mode 0.
u32 s_controlModeBits(s32 slot)
{
	const s32 mode = optionsGetControlMode(slot);
	return mode == CONTROLMODE_EXT ? 0 : (u32)mode & 7;
}

} // namespace

extern "C" {

// Hands out the live array, not a copy. Writes through the pointer change the game file directly
// and skip the range check in s_setFlag.
u8 *gamefileGetFlags(void)
{
	return g_GameFile.flags;
}

void gamefileSetFlag(u32 flag)
{
	s_setFlag(&g_GameFile, flag, true);
}

void gamefileUnsetFlag(u32 flag)
{
	s_setFlag(&g_GameFile, flag, false);
}

u32 gamefileHasFlag(u32 flag)
{
	return s_hasFlag(&g_GameFile, flag);
}

void gamefilePrintFlags(void)
{
	// A retained hook: it reads the unlock flags and reports nothing.
	for (u32 flag = 35; flag <= 78; flag++) {
		(void)gamefileHasFlag(flag);
	}
}

// Covers only what is held in flags. Volumes, sound mode and control modes have no flags and are
// set by gamefileDecode or gamefileLoadDefaults, so callers fill the flags first and call this
// last.
void gamefileApplyOptions(struct gamefile *file)
{
	s32 p1, p2;
	s_slots(&p1, &p2);
	for (const optionflag &o : s_OptionFlags) {
		o.set(p1, s_hasFlag(file, o.p1));
		o.set(p2, s_hasFlag(file, o.p2));
	}
	optionsSetInGameSubtitles(s_hasFlag(file, GAMEFILEFLAG_INGAMESUBTITLES));
	optionsSetCutsceneSubtitles(s_hasFlag(file, GAMEFILEFLAG_CUTSCENESUBTITLES));
	g_Vars.langfilteron = s_hasFlag(file, GAMEFILEFLAG_LANGFILTERON);
	g_ViRes = s_hasFlag(file, GAMEFILEFLAG_HIRES);
	optionsSetScreenSplit(s_hasFlag(file, GAMEFILEFLAG_SCREENSPLIT));
	optionsSetScreenRatio(s_hasFlag(file, GAMEFILEFLAG_SCREENRATIO));
	// Two flags encode three sizes: neither gives 0, cinema gives 1, wide gives 2. Wide is tested
	// first, so it wins if a file has both set.
	optionsSetScreenSize(s_hasFlag(file, GAMEFILEFLAG_SCREENSIZE_WIDE) ? 2
			: s_hasFlag(file, GAMEFILEFLAG_SCREENSIZE_CINEMA)             ? 1
																			: 0);
	g_Vars.pendingantiplayernum = s_hasFlag(file, GAMEFILEFLAG_ANTIPLAYERNUM);
	g_Vars.coopradaron = s_hasFlag(file, GAMEFILEFLAG_COOPRADARON);
	g_Vars.coopfriendlyfire = s_hasFlag(file, GAMEFILEFLAG_COOPFRIENDLYFIRE);
	g_Vars.antiradaron = s_hasFlag(file, GAMEFILEFLAG_ANTIRADARON);
}

// Resets more than the struct passed in: volumes, sound mode, control modes, challenge completions
// and the options are live state, so they change even when file is not g_GameFile. A null file
// changes nothing.
void gamefileLoadDefaults(struct gamefile *file)
{
	if (!file) {
		return;
	}
	memset(file->name, 0, sizeof(file->name));
	strcpy(file->name, "Vantis");
	file->thumbnail = 0;
	file->autodifficulty = 0;
	file->autostageindex = 0;
	file->totaltime = 0;

	// These settings have no field in the struct, so their defaults go straight to the live
	// modules.
	sndSetSfxVolume(VOLUME_DEFAULT);
	optionsSetMusicVolume(VOLUME_DEFAULT);
	sndSetSoundMode(1);
	s32 p1, p2;
	s_slots(&p1, &p2);
	optionsSetControlMode(p1, s_extControls(0) ? CONTROLMODE_EXT : 0);
	optionsSetControlMode(p2, s_extControls(1) ? CONTROLMODE_EXT : 0);

	// Clearing comes before the defaults because the table below can only turn flags on.
	for (u32 flag = 0; flag <= 78; flag++) {
		s_setFlag(file, flag, false);
	}
	for (u8 flag : s_DefaultFlags) {
		s_setFlag(file, flag, true);
	}

	file->unk1e = 0;
	memset(file->besttimes, 0, sizeof(file->besttimes));
	for (s32 c = 0; c < GAMEFILE_NUM_CHALLENGES; c++) {
		for (s32 n = 1; n <= 4; n++) {
			challengeSetCompletedByAnyPlayerWithNumPlayers(c, n, 0);
		}
	}
	// Called once the loops are done, so it works from the complete set of completion bits rather
	// than a half-reset one.
	challengeDetermineUnlockedFeatures();
	memset(file->coopcompletions, 0, sizeof(file->coopcompletions));
	memset(file->firingrangescores, 0, sizeof(file->firingrangescores));
	memset(file->weaponsfound, 0, sizeof(file->weaponsfound));

	// Must follow the flag set-up above, otherwise the live options would be taken from the file's
	// earlier flags.
	gamefileApplyOptions(file);
}

// Writes the flags as they stand; it does not collect the live options, which gamefileSave does
// beforehand. The order and widths here must match gamefileDecode exactly, since the stream has no
// markers: a field one bit wider shifts everything after it and makes existing files unreadable.
void gamefileEncode(savebuffer *buffer)
{
	const struct gamefile &f = g_GameFile;
	s32 p1, p2;
	s_slots(&p1, &p2);

	savebufferClear(buffer);
	savebufferWriteString(buffer, f.name);
	savebufferOr(buffer, f.thumbnail, 5);
	savebufferOr(buffer, f.totaltime, 32);
	savebufferOr(buffer, f.autodifficulty & 3, 2);
	savebufferOr(buffer, f.autostageindex, 5);
	// Volumes are stored in steps of 512, so 20480 becomes 40 and 1000 becomes 1, which loads as
	// 512. An effects volume above the default is stored as 40 and so comes back as 20480.
	savebufferOr(buffer, g_SfxVolume <= VOLUME_DEFAULT ? g_SfxVolume >> 9 : 40, 6);
	savebufferOr(buffer, optionsGetMusicVolume() >> 9, 6);
	savebufferOr(buffer, (u32)g_SoundMode & 3, 2);
	savebufferOr(buffer, s_controlModeBits(p1), 3);
	savebufferOr(buffer, s_controlModeBits(p2), 3);
	for (u8 byte : f.flags) {
		savebufferOr(buffer, byte, 8);
	}
	savebufferOr(buffer, f.unk1e, 16);
	for (s32 s = 0; s < GAMEFILE_NUM_SOLOSTAGES; s++) {
		for (s32 d = 0; d < GAMEFILE_NUM_DIFFICULTIES; d++) {
			savebufferOr(buffer, f.besttimes[s][d], 12);
		}
	}
	// Completion bits belong to the challenge module, so they are fetched one at a time, four per
	// challenge for 1 to 4 players.
	for (s32 c = 0; c < GAMEFILE_NUM_CHALLENGES; c++) {
		for (s32 n = 1; n <= 4; n++) {
			savebufferOr(buffer, challengeIsCompletedByAnyPlayerWithNumPlayers(c, n) ? 1 : 0, 1);
		}
	}
	for (s32 d = 0; d < GAMEFILE_NUM_DIFFICULTIES; d++) {
		savebufferOr(buffer, (u32)f.coopcompletions[d], 21);
	}
	for (s32 i = 0; i < 8; i++) {
		savebufferOr(buffer, f.firingrangescores[i], 8);
	}
	// The ninth byte has only 2 bits in the stream, unlike the eight before it.
	savebufferOr(buffer, f.firingrangescores[8], 2);
	for (s32 i = 0; i < 4; i++) {
		savebufferOr(buffer, f.weaponsfound[i], 8);
	}
}

// Overwrites g_GameFile and the live volumes, sound mode, control modes and challenge completions.
// The option flags are only stored, not applied; gamefileLoad calls gamefileApplyOptions for that.
// A body longer than 160 bytes is cut to that length.
void gamefileDecode(const u8 *body, u32 bodylen)
{
	struct gamefile &f = g_GameFile;
	s32 p1, p2;
	s_slots(&p1, &p2);

	savebuffer buffer;
	savebufferClear(&buffer);
	savebufferWriteData(&buffer, body, (s32)(bodylen > GAMEFILE_BODYLEN ? GAMEFILE_BODYLEN : bodylen));
	if (bodylen < SAVEBUFFER_SIZE) {
		// Nothing past the stored body is read as data.
		memset(buffer.bytes + bodylen, 0, SAVEBUFFER_SIZE - bodylen);
	}

	memset(f.name, 0, sizeof(f.name));
	savebufferReadString(&buffer, f.name, sizeof(f.name), 0);
	f.thumbnail = (u8)savebufferReadBits(&buffer, 5);
	f.totaltime = (u32)savebufferReadBits(&buffer, 32);
	f.autodifficulty = (u8)savebufferReadBits(&buffer, 2);
	f.autostageindex = (u8)savebufferReadBits(&buffer, 5);
	const u32 sfx = (u32)savebufferReadBits(&buffer, 6);
	// The top step is special: 63 gives 32640 instead of 63 * 512 = 32256. Since 32640 >> 9 is
	// again 63, a full music volume stays the same through repeated saves. Step 40 gives 20480.
	sndSetSfxVolume(sfx < 63 ? (u16)(sfx * 512) : 32640);
	const u32 music = (u32)savebufferReadBits(&buffer, 6);
	optionsSetMusicVolume(music < 63 ? (u16)(music * 512) : 32640);
	sndSetSoundMode((s32)savebufferReadBits(&buffer, 2));
	// Both modes are read even when extended controls override them, because skipping a read would
	// misalign the fields that follow.
	const s32 mode1 = (s32)savebufferReadBits(&buffer, 3);
	const s32 mode2 = (s32)savebufferReadBits(&buffer, 3);
	optionsSetControlMode(p1, s_extControls(0) ? CONTROLMODE_EXT : mode1);
	optionsSetControlMode(p2, s_extControls(1) ? CONTROLMODE_EXT : mode2);
	for (u8 &byte : f.flags) {
		byte = (u8)savebufferReadBits(&buffer, 8);
	}
	f.unk1e = (u16)savebufferReadBits(&buffer, 16);
	for (s32 s = 0; s < GAMEFILE_NUM_SOLOSTAGES; s++) {
		for (s32 d = 0; d < GAMEFILE_NUM_DIFFICULTIES; d++) {
			f.besttimes[s][d] = (u16)savebufferReadBits(&buffer, 12);
		}
	}
	for (s32 c = 0; c < GAMEFILE_NUM_CHALLENGES; c++) {
		for (s32 n = 1; n <= 4; n++) {
			challengeSetCompletedByAnyPlayerWithNumPlayers(c, n, (s32)savebufferReadBits(&buffer, 1));
		}
	}
	challengeDetermineUnlockedFeatures();
	for (s32 d = 0; d < GAMEFILE_NUM_DIFFICULTIES; d++) {
		f.coopcompletions[d] = (s32)savebufferReadBits(&buffer, 21);
	}
	for (s32 i = 0; i < 8; i++) {
		f.firingrangescores[i] = (u8)savebufferReadBits(&buffer, 8);
	}
	f.firingrangescores[8] = (u8)savebufferReadBits(&buffer, 2);
	for (s32 i = 0; i < 4; i++) {
		f.weaponsfound[i] = (u8)savebufferReadBits(&buffer, 8);
	}
}

// Returns 0 on success and -1 on failure. The body is read into a local buffer first, so a failed
// read leaves the game file and live settings as they were.
s32 gamefileLoad(s32 device)
{
	if (device < 0 || device >= PAK_NUM_DEVICES) {
		return -1;
	}
	u8 body[SAVEBUFFER_SIZE] = {};
	g_FilemgrLastPakError = pakReadBodyAtGuid((s8)device, g_GameFileGuid.fileid, body, 0, GAMEFILE_BODYLEN);
	if (g_FilemgrLastPakError != PAKERR_OK) {
		return -1;
	}
	cheatsInit();
	gamefileDecode(body, GAMEFILE_BODYLEN);
	// Weapons 32 to 34 are kept as three consecutive flags. This only marks weapons as found; a
	// clear flag does not take back one already marked in the firing range.
	for (s32 i = 0; i < 3; i++) {
		if (gamefileHasFlag(GAMEFILEFLAG_FOUNDWEAPON32 + i)) {
			frSetWeaponFound(32 + i);
		}
	}
	gamefileApplyOptions(&g_GameFile);
	return 0;
}

// Returns 0 on success and -1 on failure. The live options are gathered before the device is
// checked, so even a call with a bad device refreshes the flags in memory, though nothing is
// written.
s32 gamefileSave(s32 device, s32 fileid, u16 deviceserial)
{
	// Raised before any check, so a save that fails raises it too.
	var80075bd0[0] = 1;

	s32 p1, p2;
	s_slots(&p1, &p2);
	struct gamefile *f = &g_GameFile;
	for (const optionflag &o : s_OptionFlags) {
		s_setFlag(f, o.p1, o.get(p1) != 0);
		s_setFlag(f, o.p2, o.get(p2) != 0);
	}
	s_setFlag(f, GAMEFILEFLAG_SCREENSPLIT, optionsGetScreenSplit() != 0);
	s_setFlag(f, GAMEFILEFLAG_SCREENRATIO, optionsGetScreenRatio() != 0);
	// Size 0 clears both flags, the counterpart of the choice in gamefileApplyOptions.
	s_setFlag(f, GAMEFILEFLAG_SCREENSIZE_CINEMA, optionsGetScreenSize() == 1);
	s_setFlag(f, GAMEFILEFLAG_SCREENSIZE_WIDE, optionsGetScreenSize() == 2);
	s_setFlag(f, GAMEFILEFLAG_HIRES, g_ViRes == 1);
	s_setFlag(f, GAMEFILEFLAG_INGAMESUBTITLES, optionsGetInGameSubtitles() != 0);
	s_setFlag(f, GAMEFILEFLAG_CUTSCENESUBTITLES, optionsGetCutsceneSubtitles() != 0);
	s_setFlag(f, GAMEFILEFLAG_LANGFILTERON, g_Vars.langfilteron != 0);
	for (s32 i = 0; i < 3; i++) {
		s_setFlag(f, GAMEFILEFLAG_FOUNDWEAPON32 + i, frIsWeaponFound(32 + i) != 0);
	}
	s_setFlag(f, GAMEFILEFLAG_ANTIPLAYERNUM, g_Vars.pendingantiplayernum == 1);
	s_setFlag(f, GAMEFILEFLAG_COOPRADARON, g_Vars.coopradaron == 1);
	s_setFlag(f, GAMEFILEFLAG_COOPFRIENDLYFIRE, g_Vars.coopfriendlyfire == 1);
	s_setFlag(f, GAMEFILEFLAG_ANTIRADARON, g_Vars.antiradaron == 1);

	if (device < 0 || device >= PAK_NUM_DEVICES) {
		return -1;
	}
	savebuffer buffer;
	gamefileEncode(&buffer);
	s32 newfileid = 0;
	g_FilemgrLastPakError = pakSaveAtGuid((s8)device, fileid, PAKFILETYPE_GAM, buffer.bytes, &newfileid, nullptr);
	if (g_FilemgrLastPakError != PAKERR_OK) {
		return -1;
	}
	// The id comes from the save call and may differ from the one passed in. It is recorded only
	// after success, so after a failed save the next load still refers to the earlier file.
	g_GameFileGuid.fileid = newfileid;
	g_GameFileGuid.deviceserial = deviceserial;
	return 0;
}

// Reads a stored file's summary without touching g_GameFile or any setting. The data must supply
// at least 15 bytes and name must have room for 11; any output pointer may be null. The value
// returned as stage is the 5-bit thumbnail field, not autostageindex.
void gamefileGetOverview(const u8 *data, char *name, u8 *stage, u8 *difficulty, u32 *time)
{
	savebuffer buffer;
	savebufferClear(&buffer);
	// The overview fields lie in the first 15 bytes.
	savebufferWriteData(&buffer, data, 15);
	char text[11] = {};
	// Fields are read whether or not the caller wants them, since each read moves the stream on to
	// the next: the 5, 32 and 2 bits follow the name directly.
	savebufferReadString(&buffer, text, sizeof(text), 0);
	if (name) {
		memcpy(name, text, sizeof(text));
	}
	const u8 thumbnail = (u8)savebufferReadBits(&buffer, 5);
	const u32 total = (u32)savebufferReadBits(&buffer, 32);
	const u8 diff = (u8)savebufferReadBits(&buffer, 2);
	if (stage) {
		*stage = thumbnail;
	}
	if (time) {
		*time = total;
	}
	if (difficulty) {
		*difficulty = diff;
	}
}

// Changes only the state in memory; gamefileSave has to be called for it to last.
void gamefileUnlockEverything(void)
{
	for (s32 c = 0; c < GAMEFILE_NUM_CHALLENGES; c++) {
		for (s32 n = 1; n <= 4; n++) {
			challengeSetCompletedByAnyPlayerWithNumPlayers(c, n, 1);
		}
	}
	challengeDetermineUnlockedFeatures();
	for (s32 &c : g_GameFile.coopcompletions) {
		// 21 ones, exactly the width gamefileEncode gives each difficulty.
		c = 0x1FFFFF;
	}
	memset(g_GameFile.weaponsfound, 0xff, sizeof(g_GameFile.weaponsfound));
	for (auto &stage : g_GameFile.besttimes) {
		for (u16 &t : stage) {
			t = 7;
		}
	}
	g_AltTitleUnlocked = 1;
	// All nine bytes become 255 in memory, but the last is stored in 2 bits and loads as at most
	// 3.
	memset(g_GameFile.firingrangescores, 0xff, sizeof(g_GameFile.firingrangescores));
	for (u32 flag = GAMEFILEFLAG_DEVICES_FIRST; flag <= GAMEFILEFLAG_DEVICES_LAST; flag++) {
		gamefileSetFlag(flag);
	}
}

// Returns 0 for an index out of range, the same value a cleared entry has, so callers cannot tell
// the two apart.
u16 gamefileGetBestTime(s32 stage, s32 difficulty)
{
	if (stage < 0 || stage >= GAMEFILE_NUM_SOLOSTAGES || difficulty < 0 || difficulty >= GAMEFILE_NUM_DIFFICULTIES) {
		return 0;
	}
	return g_GameFile.besttimes[stage][difficulty];
}

} // extern "C"
