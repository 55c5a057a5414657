// Explosions on the props harness: slots and refusals, the portal reach of
// the room boxes, damage with its falloff and push, the life span, the
// rising type and the view's shake.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "gamesettings.h"
#include "game/bg.h"
#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/explosion.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "prop_harness.h"

namespace {

// The tests create explosions through explosionCreateSimple, tick them by hand and check the
// slots, boxes and shake they leave. Damage, push and hearing calls are caught by linker wraps
// that store their arguments in file-level vectors, so effects are read there and not from the
// victims. Two switches, s_fakeChrs and s_chrBoxes, decide whether the other wraps answer with
// test values or pass through. The fixture sets up rooms, player and slots before each test and
// clears the shared state after it.
struct ChrHit {
	chrdata *chr;
	f32 damage;
	coord push;
};
std::vector<ChrHit> s_chrHits;
std::vector<f32> s_objHits;
std::vector<coord> s_pushes;

} // namespace

// Takes the place of the damage call at link time. The push vector is copied, since the pointer
// need not stay valid after the call returns.
extern "C" void __wrap_chrDamageByExplosion(chrdata *chr, f32 damage, coord *vector, prop *attacker,
	coord *explosionpos)
{
	(void)attacker, (void)explosionpos;
	s_chrHits.push_back({chr, damage, *vector});
}

// Stores the damage alone and leaves the object unharmed, so one object can be hit again under the
// same conditions.
extern "C" void __wrap_func0f085050(prop *p, f32 damage, coord *pos, s32 weaponnum, s32 playernum)
{
	(void)p, (void)pos, (void)weaponnum, (void)playernum;
	s_objHits.push_back(damage);
}

// Stores the speed without moving the object, so its distance from the explosion stays the same
// for the next tick.
extern "C" void __wrap_objApplyMomentum(defaultobj *obj, coord *speed, f32 rotation, s32 addspeed, s32 addrotation)
{
	(void)obj, (void)rotation, (void)addspeed, (void)addrotation;
	s_pushes.push_back(*speed);
}

/* The match's characters by player number, the characters' targets and what they heard, and the objects'
 * health: set by the object and alert tests, passed through to the linked forms otherwise. */
namespace {
// One switch covers the four wraps below. A test that turns it on must therefore also set the
// targets and health it depends on.
bool s_fakeChrs;
std::vector<chrdata *> s_mpChrs;
prop *s_chrTarget;
std::vector<chrdata *> s_heard;
bool s_objHealthy = true;
} // namespace

extern "C" chrdata *__real_mpGetChrFromPlayerIndex(s32 index);
extern "C" chrdata *__wrap_mpGetChrFromPlayerIndex(s32 index)
{
	if (!s_fakeChrs) {
		return __real_mpGetChrFromPlayerIndex(index);
	}
	// Indices outside the list give null, the same answer as a player without a character.
	return index >= 0 && index < (s32)s_mpChrs.size() ? s_mpChrs[(size_t)index] : nullptr;
}

extern "C" prop *__real_chrGetTargetProp(chrdata *chr);
extern "C" prop *__wrap_chrGetTargetProp(chrdata *chr)
{
	return s_fakeChrs ? s_chrTarget : __real_chrGetTargetProp(chr);
}

extern "C" void __real_chrRecordLastHearTargetTime(chrdata *chr);
extern "C" void __wrap_chrRecordLastHearTargetTime(chrdata *chr)
{
	if (!s_fakeChrs) {
		__real_chrRecordLastHearTargetTime(chr);
		return;
	}
	s_heard.push_back(chr);
}

extern "C" s32 __real_objIsHealthy(defaultobj *obj);
extern "C" s32 __wrap_objIsHealthy(defaultobj *obj)
{
	// Health is a single flag for all objects, not a state held per object.
	return s_fakeChrs ? s_objHealthy : __real_objIsHealthy(obj);
}

extern "C" void __real_propGetBbox(prop *p, f32 *radius, f32 *ymax, f32 *ymin);

/* Characters of these tests stand 100 tall with radius 40; other tests get the real boxes. */
bool s_chrBoxes;

extern "C" void __wrap_propGetBbox(prop *p, f32 *radius, f32 *ymax, f32 *ymin)
{
	// The switch is off outside the Explosions fixture, so other tests linked with this wrap get
	// the real boxes.
	if (!s_chrBoxes) {
		__real_propGetBbox(p, radius, ymax, ymin);
		return;
	}
	*radius = 40;
	*ymax = p->pos.y + 100;
	*ymin = p->pos.y;
}

/* The harness records the prop walk's explosion ticks; these tests call the real one. */
extern "C" s32 __real_explosionTick(prop *p);

namespace {

using qvtest::PropHarness;

// Calling explosionTick by its plain name would reach the harness's recorder and nothing would
// age, so the tests go through this function.
s32 tick(prop *p)
{
	return __real_explosionTick(p);
}

struct Explosions : ::testing::Test {
	PropHarness h{4, 200};
	player pl = {};
	// The table's bytes live as long as the fixture; TearDown withdraws the table before they are
	// freed.
	std::vector<u8> portals;

	void SetUp() override
	{
		// The records are file-level and would otherwise still hold the previous test's hits.
		s_chrHits.clear();
		s_objHits.clear();
		s_pushes.clear();
		s_chrBoxes = true;
		// Rooms 0, 1, 2 in a row along x, 200 wide each; room 3 far away.
		for (s32 r = 0; r < 4; r++) {
			room &rm = h.rooms[(size_t)r];
			rm.bbmin[0] = r * 200.0f;
			rm.bbmax[0] = r * 200.0f + 200;
			rm.bbmin[1] = 0;
			rm.bbmax[1] = 200;
			rm.bbmin[2] = 0;
			rm.bbmax[2] = 200;
		}
		// Room 3 differs in x alone; its y and z stay as the loop set them.
		h.rooms[3].bbmin[0] = 5000;
		h.rooms[3].bbmax[0] = 5200;
		// The stage must be set before explosionsReset, which gives no slots on a menu stage such
		// as 0x5b.
		g_Vars.stagenum = 0x26;
		g_Vars.currentplayer = &pl;
		// One frame per tick, so the number of ticks equals the age.
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate60freal = 1.0f;
		explosionsReset();
	}
	void TearDown() override
	{
		// Runs first, while the current player and the rooms are still in place.
		explosionsStop();
		s_chrBoxes = false;
		s_fakeChrs = false;
		s_mpChrs.clear();
		s_chrTarget = nullptr;
		s_heard.clear();
		s_objHealthy = true;
		// The slots belong to vectors local to a test, so the global pointer must not outlast
		// them.
		g_ChrSlots = nullptr;
		g_NumChrSlots = 0;
		g_Vars.antiplayernum = -1;
		g_Vars.varekplayernum = 0;
		g_Vars.coopplayernum = -1;
		g_Vars.currentplayer = nullptr;
		bgAdoptPortalTableSized(nullptr, 0, 0);
	}

	// Doorways at x = 200 (rooms 0|1) and x = 400 (rooms 1|2), 100 x 100 in y and z.
	void addPortals()
	{
		struct Rec {
			u16 off;
			s16 r1, r2;
			u8 flags, pad;
		};
		const s32 count = 2;
		// There is one record more than there are doorways, left all zero at the end. With 8-byte
		// records and 12-byte coords the head is 24 bytes, each block is 52, and the blocks start
		// at 24 and 76.
		const size_t head = sizeof(Rec) * (count + 1);
		const size_t block = 4 + 4 * sizeof(coord);
		portals.assign(head + block * count, 0);
		for (s32 i = 0; i < count; i++) {
			Rec rec = {(u16)(head + block * (size_t)i), (s16)i, (s16)(i + 1), 0, 0};
			memcpy(&portals[sizeof(Rec) * (size_t)i], &rec, sizeof(rec));
			u8 *v = &portals[head + block * (size_t)i];
			// A block begins with its vertex count; the vertices follow 4 bytes in.
			v[0] = 4;
			const f32 x = 200.0f * (i + 1);
			const coord c[4] = {{x, 50, 50}, {x, 150, 50}, {x, 150, 150}, {x, 50, 150}};
			memcpy(v + 4, c, sizeof(c));
		}
		bgAdoptPortalTableSized(portals.data(), (u32)portals.size(), count);
	}
	// New explosions take the first free slot, so the tests know them by order of creation: the
	// first is 0, the next 1.
	explosion *live(s32 i) { return &g_Explosions[i]; }
};

TEST_F(Explosions, AnExplosionNearADoorwayReachesTheRoomBehindAndTheNextInLine)
{
	addPortals();
	// 20 units short of the doorway at x = 200, so the explosion reaches through it.
	coord pos = {180, 100, 100};
	// Room lists end with -1.
	RoomNum rooms[] = {0, -1};
	ASSERT_EQ(explosionCreateSimple(nullptr, &pos, rooms, 3, 0), 1);
	explosion *e = live(0);
	ASSERT_NE(e->prop, nullptr);
	ASSERT_EQ(e->numbb, 2);
	EXPECT_EQ(e->bbs[0].room, 0);
	EXPECT_EQ(e->bbs[1].room, 1);
	EXPECT_EQ(e->bbs[1].room2, 2) << "the far doorway frames the same opening";
	EXPECT_FLOAT_EQ(e->bbs[1].bbmin.x, 100) << "thickened by the doorway's 100, clamped to the first room";
	EXPECT_FLOAT_EQ(e->bbs[1].bbmax.x, 600) << "widened over the room behind and the next in line";
	EXPECT_FLOAT_EQ(e->bbs[1].bbmin.y, 50) << "the doorway's cross-section";
	EXPECT_FLOAT_EQ(e->bbs[1].bbmax.z, 150);

	// This one is 180 from the doorway. The first explosion is still live, so it goes into slot 1.
	coord far = {20, 100, 100};
	ASSERT_EQ(explosionCreateSimple(nullptr, &far, rooms, 3, 0), 1);
	EXPECT_EQ(live(1)->numbb, 1) << "the final box does not touch the doorway";
}

TEST_F(Explosions, DamageFallsOffWithDistanceAndOnlyTheFirstFramePushes)
{
	prop *chr = h.spawn(PROPTYPE_CHR, {0});
	chr->pos = {150, 100, 100};
	prop *crate = h.spawnObj({0});
	crate->pos = {100, 100, 100};
	// Flag 0x1 of flags3 makes the crate movable, so the missing push below comes from its
	// position and not from its flags.
	crate->obj->flags3 = 0x1;
	prop *away = h.spawn(PROPTYPE_CHR, {0});
	// 150 away along z, outside the radius of 100 even with the character's own 40 added.
	away->pos = {100, 100, 250};

	coord pos = {100, 100, 100};
	RoomNum rooms[] = {0, -1};
	ASSERT_EQ(explosionCreateSimple(nullptr, &pos, rooms, 3, 0), 1);
	prop *ep = live(0)->prop;
	// Age 0 of type 3: radius 100; the character 50 away along x has frac 0.5.
	EXPECT_EQ(tick(ep), TICKOP_NONE);
	ASSERT_EQ(s_chrHits.size(), 1u) << "only props within the radius on every axis";
	EXPECT_EQ(s_chrHits[0].chr, chr->chr);
	EXPECT_FLOAT_EQ(s_chrHits[0].damage, 1.0f);
	EXPECT_FLOAT_EQ(s_chrHits[0].push.x, 1.0f);
	EXPECT_FLOAT_EQ(s_chrHits[0].push.z, 0.0f);
	ASSERT_EQ(s_objHits.size(), 1u);
	// A range is checked here because the object's damage has a random factor; the object test
	// below predicts that factor exactly.
	EXPECT_GE(s_objHits[0], 0.5f);
	EXPECT_LE(s_objHits[0], 0.75f) << "(1 x 0.7 + 0.3) x 0.5, times 1 to 1.5";
	EXPECT_TRUE(s_pushes.empty()) << "straight above or at the centre there is no horizontal push";

	s_chrHits.clear();
	tick(ep);
	ASSERT_EQ(s_chrHits.size(), 1u);
	EXPECT_FLOAT_EQ(s_chrHits[0].damage, 0.05f) << "later ages: x 0.05 x lvupdate60freal";
	// The push is still passed on later ages, but as a zero vector.
	EXPECT_FLOAT_EQ(s_chrHits[0].push.x, 0.0f);
}

TEST_F(Explosions, AType3ExplosionEndsWhenItsAgeReaches109AndPlaysItsSoundOnce)
{
	coord pos = {100, 100, 100};
	RoomNum rooms[] = {0, -1};
	ASSERT_EQ(explosionCreateSimple(nullptr, &pos, rooms, 3, 0), 1);
	prop *ep = live(0)->prop;
	// Counted after the creation, so the one sound found later was started by a tick.
	const size_t sounds = h.sounds.size();
	s32 ticks = 0, op = TICKOP_NONE;
	// The cap of 200 turns an explosion that fails to end into a failed check instead of a hang.
	while (op == TICKOP_NONE && ticks < 200) {
		op = tick(ep);
		ticks++;
	}
	EXPECT_EQ(op, TICKOP_FREE);
	EXPECT_EQ(ticks, 109);
	// The tick that returns TICKOP_FREE has already released the slot.
	EXPECT_EQ(live(0)->prop, nullptr) << "the slot is free again";
	ASSERT_EQ(h.sounds.size(), sounds + 1);
	EXPECT_EQ(h.sounds.back().soundnum, 0x809a);

	g_Vars.lvupdate60 = 0;
	// Slot 0 was freed above, so the new explosion is live(0) again.
	ASSERT_EQ(explosionCreateSimple(nullptr, &pos, rooms, 3, 0), 1);
	EXPECT_EQ(tick(live(0)->prop), TICKOP_NONE);
	EXPECT_EQ(live(0)->age, 0) << "a paused tick changes nothing";
}

TEST_F(Explosions, ASourcePropFreedAndHandedOutAgainIsNoLongerTheExplosionsSource)
{
	coord pos = {100, 100, 100};
	RoomNum rooms[] = {0, -1};
	prop *rocket = propAllocate();
	ASSERT_NE(rocket, nullptr);
	rocket->pos = pos;
	ASSERT_EQ(explosionCreateSimple(rocket, &pos, rooms, 13, 0), 1);
	// A second prop shows that the source is compared by identity: freeing this one must not clear
	// it.
	prop *other = propAllocate();
	ASSERT_NE(other, nullptr);
	ASSERT_EQ(live(0)->source, rocket);
	propFree(other);
	EXPECT_EQ(live(0)->source, rocket) << "another prop's end leaves it";
	propFree(rocket);
	// Props are reused last freed, first out. Without clearing, the source would now point at an
	// unrelated prop at the same address.
	EXPECT_EQ(propAllocate(), rocket) << "the freed prop is the next one handed out";
	EXPECT_EQ(live(0)->source, nullptr) << "the smoke goes up at the explosion, not where the prop is used next";
}

TEST_F(Explosions, FullSlotsRecycleOnlyTheOldestPuffAndFarPuffsTakeNoSlot)
{
	coord pos = {100, 100, 100};
	RoomNum rooms[] = {0, -1};
	struct Row {
		const char *what;
		s16 type;
		RoomNum room;
		s32 result;
	} refused[] = {{"type 0", 0, 0, 0}, {"type past the table", 26, 0, 0}, {"negative type", -3, 0, 0},
		{"no room", 3, -1, 0}, {"a room the stage does not have", 3, 9, 0}};
	for (const Row &r : refused) {
		// For the "no room" row this list is empty, as its first entry is already -1.
		RoomNum rl[] = {r.room, -1};
		EXPECT_EQ(explosionCreateSimple(nullptr, &pos, rl, r.type, 0), r.result) << r.what;
	}

	// The camera is 900 away along z, far enough for a type 1 puff to be drawn as smoke alone. The
	// call still returns 1.
	pl.cam_pos = {100, 100, 1000};
	pl.c_lodscalez = 1.0f;
	EXPECT_EQ(explosionCreateSimple(nullptr, &pos, rooms, 1, 0), 1);
	EXPECT_EQ(live(0)->prop, nullptr) << "a far puff is only smoke";
	// With the camera at the explosion, the puffs created next do take slots.
	pl.cam_pos = pos;

	for (s32 i = 0; i < EXPLOSION_MAX_SLOTS; i++) {
		// Slots 5 and 9 get puffs, type 1; the others get type 3, which may not be recycled.
		ASSERT_EQ(explosionCreateSimple(nullptr, &pos, rooms, i == 5 || i == 9 ? 1 : 3, 0), 1);
	}
	// Ages are set by hand so that slot order and age order disagree: slot 9 is the older puff
	// although slot 5 comes first.
	live(5)->age = 3;
	live(9)->age = 7;
	EXPECT_EQ(explosionCreateSimple(nullptr, &pos, rooms, 7, 0), 1);
	EXPECT_EQ(live(9)->type, 7) << "the oldest puff gave way";
	EXPECT_EQ(live(5)->type, 1);
	// Slot 9 now holds a type 7, so the one puff left, in slot 5, gives way next.
	EXPECT_EQ(explosionCreateSimple(nullptr, &pos, rooms, 7, 0), 1);
	EXPECT_EQ(live(5)->type, 7);
	EXPECT_EQ(explosionCreateSimple(nullptr, &pos, rooms, 7, 0), 0) << "24 live and none a puff";
	// Recycling frees a prop and takes another, so the prop lists are checked for consistency
	// afterwards.
	EXPECT_EQ(h.checkInvariants(false), "");

	g_Vars.stagenum = 0x5b;
	// Stopping comes before the reset so that the props of the live slots are returned before the
	// slots are set up again.
	explosionsStop();
	explosionsReset();
	EXPECT_EQ(explosionCreateSimple(nullptr, &pos, rooms, 3, 0), 0) << "no slots on the menu stages";
}

TEST_F(Explosions, TheRisingTypeClimbsFromAge8To31AndThenKeepsAFlatRange)
{
	coord pos = {100, 50, 100};
	RoomNum rooms[] = {0, -1};
	ASSERT_EQ(explosionCreateSimple(nullptr, &pos, rooms, 14, 0), 1);
	explosion *e = live(0);
	std::vector<f32> y;
	for (s32 i = 0; i < 40; i++) {
		tick(e->prop);
		// Entry i holds the height after the tick at age i, since the first tick runs at age 0.
		y.push_back(e->prop->pos.y);
	}
	EXPECT_FLOAT_EQ(y[7], 50) << "age 7 does not rise";
	EXPECT_FLOAT_EQ(y[8], 60);
	// 24 ages at 10 each make 240, added to the start of 50.
	EXPECT_FLOAT_EQ(y[31], 290) << "ages 8 to 31 rise 10 each";
	EXPECT_FLOAT_EQ(y[39], 290);
	// The frame is an argument, so these answers do not depend on the explosion's current age of
	// 40.
	EXPECT_FLOAT_EQ(explosionGetVerticalRangeAtFrame(e, 33), 20);
	EXPECT_FLOAT_EQ(explosionGetHorizontalRangeAtFrame(e, 33), 139);
	EXPECT_FLOAT_EQ(explosionGetHorizontalRangeAtFrame(e, 100), 300);
	// The horizontal range jumps between frames 32 and 33, from 50 to 139, once the climb is over.
	EXPECT_FLOAT_EQ(explosionGetHorizontalRangeAtFrame(e, 32), 50);
}

TEST_F(Explosions, TheShakeWeighsEachExplosionByDistanceAndAlternatesItsSign)
{
	coord pos = {100, 100, 100};
	RoomNum rooms[] = {0, -1};
	ASSERT_EQ(explosionCreateSimple(nullptr, &pos, rooms, 3, 0), 1);
	EXPECT_EQ(g_ExplosionShakeTotalTimer, 12);
	coord eye = {100, 100, 200}, dir = {1, 0, 0}, out = {};
	explosionsUpdateShake(&eye, &dir, &out);
	// innersize 50 at distance 100: 7.5; the timer is now 11 (bit 1 set).
	EXPECT_EQ(g_ExplosionShakeTotalTimer, 11);
	// The weight is 50 x 15 / 100; it falls with distance, so 200 away it would be 3.75.
	EXPECT_FLOAT_EQ(out.y, 7.5f);
	EXPECT_NEAR(out.x, 0.6967067f * -7.5f, 1e-5);
	explosionsUpdateShake(&eye, &dir, &out);
	explosionsUpdateShake(&eye, &dir, &out);
	// The timer drops before the sign is chosen. 11 and 10 have bit 1 set, 9 and 8 do not, so the
	// sign holds for two updates at a time.
	EXPECT_EQ(g_ExplosionShakeTotalTimer, 9);
	EXPECT_FLOAT_EQ(out.y, -7.5f) << "bit 1 clear: the sign turns";

	explosionsStop();
	explosionsReset();
	ASSERT_EQ(explosionCreateSimple(nullptr, &pos, rooms, 16, 0), 1);
	// The timer stood at 9 before the stop and reset, so 0 also shows that they cleared it.
	EXPECT_EQ(g_ExplosionShakeTotalTimer, 0) << "type 16 does not shake";
}

TEST_F(Explosions, TheEverywhereTypeOverlapsEveryPropAndAStageStopFreesEverySlotsProp)
{
	coord pos = {100, 100, 100};
	RoomNum rooms[] = {0, -1};
	ASSERT_EQ(explosionCreateSimple(nullptr, &pos, rooms, 25, 0), 1);
	ASSERT_EQ(explosionCreateSimple(nullptr, &pos, rooms, 3, 0), 1);
	ASSERT_EQ(explosionCreateSimple(nullptr, &pos, rooms, 14, 0), 1);
	// The character is in room 3, far from all three explosions and not joined to their room by a
	// doorway.
	prop *far = h.spawn(PROPTYPE_CHR, {3});
	far->pos = {5100, 100, 100};
	// The character's box: 40 either side of its position and 100 tall.
	coord min = {5060, 100, 60}, max = {5140, 200, 140};
	EXPECT_EQ(explosionOverlapsProp(live(0), far, &min, &max), 1) << "type 25 reaches every room";
	EXPECT_EQ(explosionOverlapsProp(live(1), far, &min, &max), 0) << "type 3 stays in its boxes";

	explosionsStop();
	for (s32 i = 0; i < EXPLOSION_MAX_SLOTS; i++) {
		EXPECT_EQ(live(i)->prop, nullptr) << "slot " << i;
	}
	EXPECT_EQ(h.checkInvariants(false), "") << "the props went back to the free list";
	explosionsReset();
	for (s32 i = 0; i < EXPLOSION_MAX_SLOTS; i++) {
		// All slots fill again, which needs both the slots and their props to have been released.
		ASSERT_EQ(explosionCreateSimple(nullptr, &pos, rooms, 3, 0), 1) << "the next stage has all 24 slots";
	}
}

/* One type 3 explosion at (100, 100, 100) against one object: age 0 has radius 100. */
struct ObjRow {
	const char *what;
	coord pos;
	u32 hidden, flags2, flags3;
	// The two results are independent: some flags stop the damage but leave the push, others the
	// reverse.
	bool damaged, pushed;
};

TEST_F(Explosions, ObjectsTakeDamageAndAPushOf4TimesItUnlessShieldedOrFixed)
{
	s_fakeChrs = true;
	// 0.5 x 0.7 + 0.3 = 0.65, halved to 0.325. The diagonal row uses the same figure though it is
	// 70.7 away in a straight line, so the falloff goes by the offset per axis, 50 here.
	const f32 base = (0.5f * 0.7f + 0.3f) * 0.5f; /* frac 0.5, type 3's damage 0.5 */
	const f32 r2 = sqrtf(0.5f);
	const ObjRow rows[] = {
		{"free to move", {150, 100, 100}, 0, 0, 0x1, true, true},
		{"diagonal", {150, 100, 150}, 0, 0, 0x1, true, true},
		{"straight above", {100, 150, 100}, 0, 0, 0x1, true, false},
		{"not movable (flags3 0x1 clear)", {150, 100, 100}, 0, 0, 0, true, false},
		{"hidden 0x1000 takes no damage", {150, 100, 100}, 0x1000, 0, 0x1, false, true},
		{"flags2 0x400 takes no damage", {150, 100, 100}, 0, 0x400, 0x1, false, true},
		{"flags2 0x200000 takes no damage", {150, 100, 100}, 0, 0x200000, 0x1, false, true},
		{"hidden 0x4000000 is not pushed", {150, 100, 100}, 0x4000000, 0, 0x1, true, false},
		{"hidden 0x8000000 is not pushed", {150, 100, 100}, 0x8000000, 0, 0x1, true, false},
	};
	coord pos = {100, 100, 100};
	RoomNum rooms[] = {0, -1};
	for (const ObjRow &r : rows) {
		SCOPED_TRACE(r.what);
		prop *obj = h.spawnObj({0});
		obj->pos = r.pos;
		obj->obj->hidden = r.hidden;
		obj->obj->flags2 = r.flags2;
		obj->obj->flags3 = r.flags3;
		ASSERT_EQ(explosionCreateSimple(nullptr, &pos, rooms, 3, 0), 1);
		prop *ep = live(0)->prop;
		s_objHits.clear();
		s_pushes.clear();

		// The damage's random factor is the tick's only draw: take it from the same seed.
		const u64 seed = g_RngSeed;
		// Scales the 32-bit draw to the range 0 to 1, which makes the damage factor 1 to 1.5.
		const f32 rnd = (f32)rngRandom() * (1.0f / 4294967296.0f);
		// Putting the seed back makes the tick draw the same number.
		g_RngSeed = seed;
		tick(ep);
		if (r.damaged) {
			ASSERT_EQ(s_objHits.size(), 1u);
			EXPECT_FLOAT_EQ(s_objHits[0], base * (1.0f + rnd * 0.5f));
		} else {
			EXPECT_TRUE(s_objHits.empty());
		}
		if (r.pushed) {
			ASSERT_EQ(s_pushes.size(), 1u);
			const bool diag = r.pos.z != 100;
			// The push comes from the damage before the random factor: 4 x 0.325 = 1.3 along x, or
			// about 0.919 on each axis for the diagonal.
			EXPECT_NEAR(s_pushes[0].x, 4 * base * (diag ? r2 : 1.0f), 1e-5);
			EXPECT_FLOAT_EQ(s_pushes[0].y, 0);
			EXPECT_NEAR(s_pushes[0].z, diag ? 4 * base * r2 : 0.0f, 1e-5);
		} else {
			EXPECT_TRUE(s_pushes.empty());
		}

		// Later ages: healthy, unshielded objects only, 0.05 x lvupdate60freal of the damage, never a push.
		g_Vars.lvupdate60freal = 2.0f;
		// The records are emptied between ticks so that each check sees a single tick's calls.
		s_objHits.clear();
		s_pushes.clear();
		const u64 seed2 = g_RngSeed;
		const f32 rnd2 = (f32)rngRandom() * (1.0f / 4294967296.0f);
		g_RngSeed = seed2;
		tick(ep);
		if (r.damaged) {
			ASSERT_EQ(s_objHits.size(), 1u);
			// With lvupdate60freal at 2 the share is 0.05 x 2 = 0.1, giving 0.0325 before the
			// random factor.
			EXPECT_FLOAT_EQ(s_objHits[0], base * 0.05f * 2.0f * (1.0f + rnd2 * 0.5f));
		} else {
			EXPECT_TRUE(s_objHits.empty());
		}
		EXPECT_TRUE(s_pushes.empty());
		// Health is turned off for one tick and back on for the next row.
		s_objHealthy = false;
		s_objHits.clear();
		tick(ep);
		EXPECT_TRUE(s_objHits.empty()) << "a destroyed object takes no more";
		s_objHealthy = true;
		g_Vars.lvupdate60freal = 1.0f;

		explosionsStop();
		explosionsReset();
		// The object is not freed, so it is taken out of its room and moved away; otherwise the
		// next row's explosion would hit it as well.
		propDeregisterRooms(obj);
		obj->pos = {5000, 5000, 5000};
	}
}

TEST_F(Explosions, AnotherPlayersExplosionSparesTheObjectsOfFlags2Bit1)
{
	s_fakeChrs = true;
	// An empty record is enough: the test depends on whether the player number has a character,
	// not on the character's contents.
	chrdata owner = {};
	struct Row {
		const char *what;
		s32 anti, owner;
		bool ownerchr;
		u32 flags2;
		bool spared;
	} rows[] = {
		{"the anti player's, flagged", 1, 1, true, 0x1, true},
		{"the anti player's, unflagged", 1, 1, true, 0, false},
		{"the main player's, flagged", 1, 0, true, 0x1, false},
		{"the anti player has no character", 1, 1, false, 0x1, false},
		{"no anti player", -1, 1, true, 0x1, false},
	};
	coord pos = {100, 100, 100};
	RoomNum rooms[] = {0, -1};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.what);
		g_Vars.antiplayernum = r.anti;
		g_Vars.varekplayernum = 0;
		// All four player numbers start without a character, so a row gets one just where it asks
		// for it.
		s_mpChrs.assign(4, nullptr);
		if (r.ownerchr) {
			s_mpChrs[(size_t)r.owner] = &owner;
		}
		prop *obj = h.spawnObj({0});
		obj->pos = {150, 100, 100};
		obj->obj->flags2 = r.flags2;
		obj->obj->flags3 = 0x1;
		s_objHits.clear();
		s_pushes.clear();
		// The last argument is the owner's player number, which is compared with antiplayernum to
		// decide whether a flagged object is spared.
		ASSERT_EQ(explosionCreateSimple(nullptr, &pos, rooms, 3, r.owner), 1);
		tick(live(0)->prop);
		EXPECT_EQ(s_objHits.size(), r.spared ? 0u : 1u);
		EXPECT_EQ(s_pushes.size(), r.spared ? 0u : 1u) << "a spared object is not pushed either";
		explosionsStop();
		explosionsReset();
		propDeregisterRooms(obj);
	}
}

TEST_F(Explosions, CharactersTargetingThePlayerHearItWithinTenRadiiTimesTheirHearingScale)
{
	s_fakeChrs = true;
	prop target = {};
	pl.prop = &target;
	s_chrTarget = &target;
	// Just an address to make the model pointer non-null; the bytes are not a model.
	static u8 modelstandin[64];
	struct Row {
		const char *what;
		s16 type;
		f32 dist, hearingscale;
		bool heard;
	} rows[] = {
		{"type 3 (radius 50), just inside 500", 3, 499, 1, true},
		{"type 3 at exactly 500: not above 1", 3, 500, 1, false},
		{"a keen ear doubles the reach", 3, 999, 2, true},
		{"a dull ear halves it", 3, 300, 0.5f, false},
		{"deaf but standing on it", 3, 0, 0, true},
		{"deaf", 3, 10, 0, false},
		{"type 13 (radius 80) reaches 800", 13, 799, 1, true},
		{"type 2 (radius 20) does not reach 200", 2, 200, 1, false},
	};
	coord pos = {100, 100, 100};
	RoomNum rooms[] = {0, -1};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.what);
		std::vector<chrdata> slots(1);
		// The body is registered in room 3 while it stands near the explosion in room 0: hearing
		// goes by distance, not by shared rooms.
		prop *body = h.spawn(PROPTYPE_CHR, {3});
		body->pos = {100 + r.dist, 100, 100};
		slots[0].prop = body;
		slots[0].model = reinterpret_cast<struct model *>(modelstandin);
		slots[0].hearingscale = r.hearingscale;
		g_ChrSlots = slots.data();
		g_NumChrSlots = 1;
		s_heard.clear();
		ASSERT_EQ(explosionCreateSimple(nullptr, &pos, rooms, r.type, 0), 1);
		// No tick is needed, because characters are alerted while the explosion is being created.
		EXPECT_EQ(s_heard.size(), r.heard ? 1u : 0u);
		explosionsStop();
		explosionsReset();
		// The vector ends with this pass of the loop, so the global pointer is cleared first.
		g_ChrSlots = nullptr;
		g_NumChrSlots = 0;
		propDeregisterRooms(body);
	}

	// Who listens at all: a character with a model, a character prop that is enabled, aiming at the player.
	struct Who {
		const char *what;
		bool model, chrprop, enabled, targetsplayer;
	} who[] = {
		{"all set", true, true, true, true},
		{"no model", false, true, true, true},
		{"a player's body", true, false, true, true},
		{"disabled", true, true, false, true},
		{"aiming elsewhere", true, true, true, false},
	};
	prop other = {};
	for (const Who &w : who) {
		SCOPED_TRACE(w.what);
		std::vector<chrdata> slots(1);
		prop *body = h.spawn(w.chrprop ? PROPTYPE_CHR : PROPTYPE_PLAYER, {3});
		// Only 10 away with a reach of 500, so a row that stays silent does so because of its
		// missing condition.
		body->pos = {110, 100, 100};
		if (!w.enabled) {
			body->flags &= ~PROPFLAG_ENABLED;
		}
		slots[0].prop = body;
		slots[0].model = w.model ? reinterpret_cast<struct model *>(modelstandin) : nullptr;
		slots[0].hearingscale = 1;
		s_chrTarget = w.targetsplayer ? &target : &other;
		g_ChrSlots = slots.data();
		g_NumChrSlots = 1;
		s_heard.clear();
		ASSERT_EQ(explosionCreateSimple(nullptr, &pos, rooms, 3, 0), 1);
		// The first row alone meets every condition. The comparison is by address, so the loop
		// must walk the array by reference.
		EXPECT_EQ(s_heard.size(), &w == &who[0] ? 1u : 0u);
		explosionsStop();
		explosionsReset();
		g_ChrSlots = nullptr;
		g_NumChrSlots = 0;
		propDeregisterRooms(body);
	}
	// target is local to this test, while the player is still current when TearDown runs.
	pl.prop = nullptr;
}

TEST_F(Explosions, TheShakeSumsEveryLiveExplosionAndHandsTheVideoItsTimerTimesTheSignedIntensity)
{
	// Two type 3 explosions (innersize 50) 100 and 200 from the eye: 7.5 + 3.75.
	coord near = {100, 100, 100}, far = {100, 100, 0};
	RoomNum rooms[] = {0, -1};
	ASSERT_EQ(explosionCreateSimple(nullptr, &near, rooms, 3, 0), 1);
	// A second explosion does not add to the timer: it still starts from 12, as the first update
	// gives 11.
	ASSERT_EQ(explosionCreateSimple(nullptr, &far, rooms, 3, 0), 1);
	coord eye = {100, 100, 200}, dir = {0, 0, 1}, out = {};
	const f32 sum = 11.25f;
	// The multiplier is a shared setting; it is set to 1 for plain numbers here and restored at
	// the end.
	const f32 mult = g_ViShakeIntensityMult;
	g_ViShakeIntensityMult = 1.0f;
	struct Step {
		s32 timer;  /* after the update */
		f32 y;      /* out.y */
		f32 vi;     /* what the video is given, before its clamp to 0..14 */
	} steps[] = {
		{11, sum, 11 * -sum}, /* bit 1 set: the view's offset up, the video's shake negative */
		{10, sum, 10 * -sum},
		{9, -sum, 9 * sum},
		{8, -sum, 8 * sum},
		{7, sum, 7 * -sum},
	};
	for (const Step &st : steps) {
		explosionsUpdateShake(&eye, &dir, &out);
		EXPECT_EQ(g_ExplosionShakeTotalTimer, st.timer);
		EXPECT_FLOAT_EQ(out.y, st.y) << st.timer;
		EXPECT_NEAR(out.x, -0.7173561f * -st.y, 1e-4) << "dir z only: x takes the second term";
		EXPECT_NEAR(out.z, 0.6967067f * -st.y, 1e-4);
		// After the clamp the video's shake is either 0 or 14 here: 11 x -11.25 is below the range
		// and 9 x 11.25 = 101.25 above it.
		const f32 clamped = st.vi > 14 ? 14 : st.vi < 0 ? 0 : st.vi;
		EXPECT_EQ(g_ViShakeIntensity, (s32)clamped) << st.timer;
	}

	// Once the timer has run out the view keeps still and the video's shake is 0.
	g_ExplosionShakeTotalTimer = 0;
	// A value other than 0 is planted so that the check proves the update writes 0 and does not
	// just leave it.
	g_ViShakeIntensity = 5;
	out = {};
	explosionsUpdateShake(&eye, &dir, &out);
	EXPECT_EQ(g_ViShakeIntensity, 0);
	EXPECT_EQ(out.y, 0);
	g_ViShakeIntensityMult = mult;
}

} // namespace
