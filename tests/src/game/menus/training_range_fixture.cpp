/*
 * Stands in for the engine services the firing range calls and provides the shared test fixture.
 * References to the wrapped functions go to the __wrap_ versions, which either log into g_FrRec,
 * return fixed answers or do nothing. SetUp clears the record, builds a small world and points the
 * engine globals at it; a test then loads a segment, selects a weapon, begins a session and ticks
 * it, reading the outcome from g_FrRec and g_FrData. TearDown puts the prop globals back and
 * releases the stage allocations.
 */
#include "training_range_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/chrmgr.h"
#include "game/explosion.h"
#include "game/filemgr.h"
#include "game/gamefile.h"
#include "game/pad.h"
#include "game/text.h"
#include "game/weapontypes.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "qvmain.h"

frrecord g_FrRec;

namespace {

// Set only between SetUp and TearDown, so that the C wrap for tag lookups can reach the running
// test's objects; outside that span lookups give null.
FiringRange *s_Fixture;
std::vector<void *> s_Allocs;

} // namespace

extern "C" {

void __wrap_endscreenSaveAgent(const char *tag)
{
	EXPECT_STREQ("TRAINING", tag);
	g_FrRec.saves++;
	g_FrRec.calls.push_back("save");
}

/* A completed session saves the agent as a mission's end does (its JSON file, then the pak store), never the store
 * alone. */
s32 __wrap_filemgrSaveOrLoad(fileguid *, s32, s32)
{
	ADD_FAILURE() << "a session wrote the pak store directly";
	return 1;
}

void __wrap_func0f0f85e0(menudialogdef *dialogdef, s32 root)
{
	EXPECT_EQ(MENUROOT_TRAINING, root);
	g_FrRec.pushed.push_back(dialogdef);
	// The calls list is shared by several wraps, so a test can check order across them, for
	// instance that "save" comes before or after "dialog".
	g_FrRec.calls.push_back("dialog");
}

void __wrap_bgunSetPassiveMode(s32 enable)
{
	g_FrRec.calls.push_back(enable ? "passive" : "active");
}

void __wrap_bgunSetAmmoQuantity(s32 ammotype, s32 quantity)
{
	g_FrRec.reserved[ammotype] = quantity;
}

s32 __wrap_bgunGetReservedAmmoCount(s32 ammotype)
{
	auto it = g_FrRec.reserved.find(ammotype);
	return it == g_FrRec.reserved.end() ? 0 : it->second;
}

s32 __wrap_bgunGetCapacityByAmmotype(s32 ammotype)
{
	// Type 11 holds 6 rounds and every other type 100, which gives tests one small capacity to run
	// into.
	return ammotype == 11 ? 6 : 100;
}

/* Each weapon's primary function uses the ammunition type of its number, clips of 8; no secondary. */
inventory_ammo *__wrap_weaponGetAmmoByFunction(u32 weaponnum, u32 funcnum)
{
	// Static, so a returned pointer outlives the call; each weapon has its own entry, and asking
	// for one leaves the others untouched.
	static inventory_ammo ammo[64];
	if (funcnum != 0 || weaponnum >= 64 || weaponnum == WEAPON_LASER) {
		return nullptr;
	}
	ammo[weaponnum].type = weaponnum;
	ammo[weaponnum].clipsize = 8;
	return &ammo[weaponnum];
}

void __wrap_bgunEquipWeapon(s32 weaponnum)
{
	g_FrRec.equipped = weaponnum;
}

s32 __wrap_invHasSingleWeaponIncAllGuns(s32 weaponnum)
{
	(void)weaponnum;
	// The answer is the same for every weapon number; a test clears hasweapon to play the case of
	// a missing gun.
	return g_FrRec.hasweapon;
}

void __wrap_psStopSound(prop *prop, s32 type, u16 flags)
{
	(void)prop, (void)type, (void)flags;
	g_FrRec.stops++;
}

s32 __wrap_psCreate(struct audiochannel *channel, prop *prop, s32 soundnum, s32 padnum, s32 vol, u32 flags,
	u32 flags2, s32 type, coord *pos, f32 pitch, RoomNum *rooms, s32 room, f32 dist1, f32 dist2, f32 dist3)
{
	(void)channel, (void)prop, (void)padnum, (void)vol, (void)flags, (void)flags2, (void)type, (void)pos;
	(void)pitch, (void)rooms, (void)room, (void)dist1, (void)dist2, (void)dist3;
	g_FrRec.sounds++;
	g_FrRec.calls.push_back("ps" + std::to_string(soundnum));
	return 1;
}

struct sndstate *__wrap_sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch,
	s32 fxbus, s32 fxmix)
{
	(void)arg0, (void)handle, (void)vol, (void)pan, (void)pitch, (void)fxbus, (void)fxmix;
	g_FrRec.calls.push_back("sfx" + std::to_string(sound));
	return nullptr;
}

void __wrap_objFree(defaultobj *obj, s32 freeprop, s32 canregen)
{
	(void)obj, (void)freeprop, (void)canregen;
}

void __wrap_objFreePermanently(defaultobj *obj, s32 freeprop)
{
	EXPECT_EQ(1, freeprop);
	// Only the pointer is noted. The target objects are members of the fixture, so releasing them
	// here would be wrong.
	g_FrRec.freed.push_back(obj);
}

void __wrap_func0f069c70(defaultobj *obj, s32 refreshgeo, s32 refreshrooms)
{
	(void)obj, (void)refreshgeo, (void)refreshrooms;
}

s32 __wrap_explosionCreateSimple(prop *prop, coord *pos, RoomNum *rooms, s16 type, s32 playernum)
{
	(void)prop, (void)pos, (void)rooms;
	EXPECT_EQ(5, type);
	EXPECT_EQ(1, playernum);
	g_FrRec.explosions++;
	return 1;
}

void __wrap_hudmsgCreate(const char *text, s32 type)
{
	EXPECT_EQ(10, type);
	g_FrRec.hudmsgs.push_back(text);
}

void __wrap_playerDisplayHealth(void)
{
	g_FrRec.calls.push_back("health");
}

void __wrap_roomSetLightOp(s32 roomnum, s32 operation, u8 br_to, u8 br_from, u8 duration60)
{
	(void)roomnum, (void)operation, (void)br_to, (void)br_from, (void)duration60;
}

void __wrap_roomGetProps(const RoomNum *rooms, s16 *propnums, s32 len)
{
	(void)rooms;
	s32 n = 0;
	// Copies at most len entries, then closes the list with -1; with no roomprops set the list is
	// just the terminator.
	for (; n < (s32)g_FrRec.roomprops.size() && n < len; n++) {
		propnums[n] = g_FrRec.roomprops[n];
	}
	propnums[n] = -1;
}

s32 __wrap_bgRoomGetNeighbours(s32 roomnum, RoomNum *dstrooms, s32 len)
{
	(void)roomnum, (void)len;
	dstrooms[0] = -1;
	return 0;
}

void __wrap_coordTriggerProxies(coord *pos, s32 arg1)
{
	(void)pos, (void)arg1;
}

void __wrap_doorsRequestMode(doorobj *door, s32 newmode)
{
	(void)door, (void)newmode;
}

defaultobj *__wrap_objFindByTagId(s32 tag)
{
	if (!s_Fixture) {
		return nullptr;
	}
	return s_Fixture->findTag(tag);
}

void __wrap_padUnpack(s32 padnum, u32 fields, pad *out)
{
	(void)fields;
	memset(out, 0, sizeof(*out));
	out->pos.x = padnum * 10.0f;
}

void *__wrap_mempAlloc(u32 len, u8 pool)
{
	EXPECT_EQ(MEMPOOL_STAGE, pool);
	// Zero-filled, and a length of 0 is raised to 1 so that the request still yields a distinct
	// block to free later.
	void *p = calloc(1, len ? len : 1);
	s_Allocs.push_back(p);
	return p;
}

/* Text is 10 pixels a character; the medium font is the one the HUD's upper texts use. */
void __wrap_textMeasure(s32 *textheight, s32 *textwidth, const char *text, struct fontchar *chars, struct font *font,
	s32 lineheight)
{
	(void)chars, (void)font, (void)lineheight;
	*textheight = 10;
	*textwidth = 10 * (s32)strcspn(text, "\n");
}

Gfx *__wrap_textRender(Gfx *gdl, s32 *x, s32 *y, const char *text, struct fontchar *chars, struct font *font,
	u32 textcolour, u32 edgecolour, s32 width, s32 height, s32 yoffset, s32 lineheight)
{
	(void)width, (void)height, (void)yoffset, (void)lineheight;
	g_FrRec.texts.push_back({ *x, *y, text, textcolour, edgecolour, font == g_FontHandelGothicXs });
	(void)chars;
	return gdl;
}

Gfx *__wrap_text0f153628(Gfx *gdl)
{
	g_FrRec.calls.push_back("textbegin");
	return gdl;
}

Gfx *__wrap_text0f153780(Gfx *gdl)
{
	g_FrRec.calls.push_back("textend");
	return gdl;
}

s16 __wrap_viGetViewLeft(void) { return (s16)g_FrRec.viewleft; }
s16 __wrap_viGetViewTop(void) { return (s16)g_FrRec.viewtop; }
s16 __wrap_viGetViewWidth(void) { return (s16)g_FrRec.viewwidth; }

/* Texts are their ids, so a test reads which text was chosen. */
char *__wrap_langGet(s32 textid)
{
	static char texts[8][32];
	static s32 next;
	// Eight buffers are used in turn, so a result stays readable until the eighth call after it
	// overwrites it. Id 1025 gives "T2.1": 1025 / 512 is 2, remainder 1.
	char *t = texts[next++ & 7];
	snprintf(t, sizeof(texts[0]), "T%d.%d", textid / 512, textid % 512);
	return t;
}

}

// Runs the script through a shell and returns its output without the newlines. An output line over
// 255 characters would arrive as several entries, since fgets fills a 256-byte buffer. Without
// QV_SOURCE_DIR the path starts at the current directory.
std::vector<std::string> frReference(const std::string &table)
{
	const char *src = getenv("QV_SOURCE_DIR");
	std::string cmd = std::string(QV_PYTHON3) + " '" + (src ? src : ".") + "/tests/fixtures/firingrange_ref.py' " + table;
	std::vector<std::string> lines;
	FILE *p = popen(cmd.c_str(), "r");
	char buf[256];
	while (p && fgets(buf, sizeof(buf), p)) {
		std::string line = buf;
		if (!line.empty() && line.back() == '\n') {
			line.pop_back();
		}
		lines.push_back(line);
	}
	if (p) {
		EXPECT_EQ(0, pclose(p)) << cmd;
	}
	return lines;
}

defaultobj *FiringRange::findTag(s32 tag)
{
	// The tags form two runs that share one array: 5 to 12 map to indices 0 to 7, and 17 to 26 to
	// indices 8 to 17, so tag 17 gives 8 + 17 - 17 = 8.
	if (tag >= 5 && tag <= 12) {
		return &m_targetobjs[tag - 5];
	}
	if (tag >= 17 && tag <= 26) {
		return &m_targetobjs[8 + tag - 17];
	}
	if (tag == FR_TERMINAL_TAG) {
		return &m_terminal;
	}
	return nullptr;
}

void FiringRange::SetUp()
{
	// Assigning a fresh record restores the defaults too, such as equipped at -1 and hasweapon at
	// true, so nothing carries over from an earlier test.
	g_FrRec = frrecord();
	s_Fixture = this;
	memset(&g_GameFile, 0, sizeof(g_GameFile));
	memset(&g_FrData, 0, sizeof(g_FrData));
	g_StageFlags = 0;
	g_StageNum = STAGE_CITRAINING;
	m_playerprop.rooms[0] = FR_ROOM;
	// Room lists end with -1, so the player stands in FR_ROOM alone.
	m_playerprop.rooms[1] = -1;
	m_player.prop = &m_playerprop;
	m_player.hands[0].gset.weaponnum = WEAPON_UNARMED;
	m_player.gunctrl.ammotypes[0] = -1;
	m_player.gunctrl.ammotypes[1] = -1;
	g_Vars.currentplayer = &m_player;
	g_Vars.lvupdate60 = 1;
	g_Vars.lvupdate240 = 4;
	// The real prop array and its size are kept here because the next lines swap in the fixture's
	// four-entry one; TearDown restores both.
	m_savedprops = g_Vars.props;
	m_savedmaxprops = g_Vars.maxprops;
	g_Vars.props = m_world;
	g_Vars.maxprops = 4;
	for (s32 i = 0; i < FR_NUM_TARGETS; i++) {
		m_targetprops[i].type = PROPTYPE_OBJ;
		m_targetprops[i].obj = &m_targetobjs[i];
		m_targetprops[i].rooms[0] = FR_ROOM;
		m_targetprops[i].rooms[1] = -1;
		// Prop and object point at each other, so either can be reached from the other.
		m_targetobjs[i].prop = &m_targetprops[i];
		m_targetobjs[i].modelnum = 332;
		m_targetobjs[i].maxdamage = 4;
	}
	frReset();
}

void FiringRange::TearDown()
{
	if (g_FrIsValidWeapon) {
		g_FrIsValidWeapon = 0;
	}
	// Done while the player, the props and the fixture pointer are still in place, and before the
	// blocks from mempAlloc are freed.
	frReset();
	g_Vars.currentplayer = nullptr;
	g_Vars.props = m_savedprops;
	g_Vars.maxprops = m_savedmaxprops;
	s_Fixture = nullptr;
	for (void *p : s_Allocs) {
		free(p);
	}
	// The list outlives the fixture; left filled, the next TearDown would free the same blocks
	// again.
	s_Allocs.clear();
}

void FiringRange::load(const frseg::Segment &seg)
{
	frseg::bytes data = seg.build();
	// A failed assertion leaves only this function, so the caller's test carries on unless it
	// checks for a fatal failure.
	ASSERT_EQ(1, frSetSegment(data.data(), (u32)data.size()));
	frSetTargetProps();
	g_FrData.slot = 0;
	g_FrData.difficulty = 0;
	g_FrData.donelighting = 0;
}

void FiringRange::selectWeapon(s32 weapon)
{
	// Marked found before the search, which walks only the slots available at that moment. If none
	// matches, the current slot stays as it was and the test fails without stopping.
	frSetWeaponFound(weapon);
	for (s32 slot = 0; slot < frGetNumWeaponsAvailable(); slot++) {
		if (frGetWeaponBySlot(slot) == weapon) {
			frSetSlot(slot);
			return;
		}
	}
	ADD_FAILURE() << "weapon " << weapon << " has no slot";
}

void FiringRange::begin()
{
	// Takes the weapon from the current slot, so load and, for any but the first slot,
	// selectWeapon must come first.
	frBeginSession(frGetWeaponBySlot(frGetSlot()));
}

void FiringRange::tick(s32 frames)
{
	for (s32 i = 0; i < frames; i++) {
		frTick();
	}
}

void FiringRange::skipCountdown()
{
	// timetaken is negative during the countdown and the loop stops once it reaches 0. The session
	// flag is tested as well, so a session that ends early cannot keep the loop running.
	while (g_FrIsValidWeapon && g_FrData.timetaken < 0) {
		frTick();
	}
}
