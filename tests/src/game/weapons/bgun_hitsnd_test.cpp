// Impact sounds: the kind of hit and the material of the texture, the pool
// of eight handles, the stick-on devices' own sound and the silent cases.
// The sound player is the fixture's recording fake that fills the handle it is given.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/bgun_shot.h"
#include "game/chr.h"
#include "game/prop.h"
#include "game/tex.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "gunfire_fixture.h"

using gunfirefix::g_PropSounds;
using gunfirefix::g_Shield;
using gunfirefix::g_Started;
using gunfirefix::g_States;

namespace {

// Each of these numbers is below 16, so under the fixture's t % 16 rule it is also its own sound
// surface. Surface 13 stands for no material and 15 has no sound record, and a hit on either is
// expected to be silent altogether.
constexpr s32 STONE_TEX = 1, WOOD_TEX = 2, NONE_TEX = 13, NO_RECORD_TEX = 15;
const std::set<s32> STONE = {32903, 32904};
const std::set<s32> WOOD = {32894, 32895};

class HitSounds : public ::testing::Test {
protected:
	// The table belongs to the test object while g_Textures is global, so the old pointer and
	// count are kept and put back in TearDown. Otherwise g_Textures would point into a destroyed
	// object once the test ends.
	texture textures[3600] = {};
	texture *savedTex = nullptr;
	s32 savedNum = 0;
	chrdata chr = {};
	prop target = {};
	coord pos = {{{100, 0, -200}}};
	RoomNum rooms[2] = {1, -1};

	void SetUp() override
	{
		savedTex = g_Textures;
		savedNum = g_TexNumTextures;
		// Texture t has sound surface t % 16; the numbers above 3502 exist but count as no surface.
		for (s32 t = 0; t < 3600; t++) {
			textures[t].soundsurfacetype = (u32)(t % 16);
		}
		g_Textures = textures;
		g_TexNumTextures = 3600;
		// The step must not be zero: a frame without time starts no sound, and the tests that
		// expect one would fail.
		g_Vars.lvupdate240 = 4;
		clear();
		target.type = PROPTYPE_CHR;
		target.chr = &chr;
		target.pos = pos;
		target.rooms[0] = 1;
		target.rooms[1] = -1;
		g_Shield = 0.0f;
	}
	void TearDown() override
	{
		g_Textures = savedTex;
		g_TexNumTextures = savedNum;
		clear();
	}
	// Emptying the handles matters as much as emptying the records. The player fills a handle for
	// each sound, so without this the eight would run out after a few cases and later ones would
	// look silent.
	void clear()
	{
		for (sndstate *&h : g_BgunAudioHandles) {
			h = nullptr;
		}
		g_Started.clear();
		g_PropSounds.clear();
	}
};

TEST_F(HitSounds, KindOfHitThenMaterial)
{
	const std::set<s32> BLOWS = {47, 48, 49};
	const std::set<s32> PROPBULLETS = {27, 28, 29, 30, 35, 36, 37, 38, 39, 40, 41, 42};
	// On an object, texture number 10000 brings the shield sound 100 although g_Shield is 0 in
	// that case. The shield value itself is varied only for hits on characters.
	const struct {
		const char *name;
		u8 weapon, func;
		u8 proptype;
		f32 shield;
		s32 texture;
		std::set<s32> first; // empty: nothing at all
		std::set<s32> surface; // empty: no second sound
	} cases[] = {
		{"bullet into a shield", WEAPON_RADUVU2, 0, PROPTYPE_CHR, 2.0f, STONE_TEX, {100}, STONE},
		{"bullet into flesh", WEAPON_RADUVU2, 0, PROPTYPE_PLAYER, 0, WOOD_TEX, {32886}, WOOD},
		{"knife into flesh", WEAPON_COMBATKNIFE, 0, PROPTYPE_CHR, 0, STONE_TEX, {1526}, {}},
		{"bolt into flesh", WEAPON_BOLT, 0, PROPTYPE_CHR, 0, STONE_TEX, {1526}, {}},
		{"fist", WEAPON_UNARMED, 0, PROPTYPE_CHR, 0, STONE_TEX, BLOWS, STONE},
		{"pistol whip", WEAPON_RADUVU2_SCOPE, 1, PROPTYPE_CHR, 0, STONE_TEX, BLOWS, STONE},
		{"RO357 whip", WEAPON_RO357LX, 1, PROPTYPE_CHR, 0, STONE_TEX, BLOWS, STONE},
		{"bullet on an object", WEAPON_CYCLONE, 0, PROPTYPE_OBJ, 0, WOOD_TEX, PROPBULLETS, WOOD},
		{"knife on an object", WEAPON_COMBATKNIFE, 0, PROPTYPE_OBJ, 0, STONE_TEX, {32889}, {}},
		{"object's shield: no material", WEAPON_CYCLONE, 0, PROPTYPE_OBJ, 0, 10000, {100}, {}},
		{"surface none is silent", WEAPON_RADUVU2, 0, PROPTYPE_CHR, 2.0f, NONE_TEX, {}, {}},
		{"surface without record is silent", WEAPON_RADUVU2, 0, PROPTYPE_OBJ, 0, NO_RECORD_TEX, {}, {}},
		{"texture outside the table: no material", WEAPON_RADUVU2, 0, PROPTYPE_OBJ, 0, -5, PROPBULLETS, {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		clear();
		g_Shield = c.shield;
		target.type = c.proptype;
		gset gs = {c.weapon, 0, 0, c.func};
		bgunPlayPropHitSound(&gs, &target, c.texture);
		// These hits must go through the handle pool. Only the stick-on device, tested on its own
		// below, sounds on the prop itself.
		EXPECT_TRUE(g_PropSounds.empty());
		if (c.first.empty()) {
			EXPECT_TRUE(g_Started.empty());
			continue;
		}
		// The count is asserted, not just expected, because the lines below index g_Started. It
		// also catches an extra sound that the set checks would miss.
		ASSERT_EQ(g_Started.size(), c.surface.empty() ? 1u : 2u);
		// A hit may pick any sound of its set, so membership is checked and not one number.
		EXPECT_TRUE(c.first.count(g_Started[0])) << g_Started[0];
		if (!c.surface.empty()) {
			EXPECT_TRUE(c.surface.count(g_Started[1])) << g_Started[1];
		}
	}
}

TEST_F(HitSounds, BackgroundHits)
{
	const std::set<s32> BGBULLETS = {19, 20, 21, 22, 23, 24, 25, 26, 31, 32, 33, 35, 36, 37, 38, 39, 40, 41, 42};
	// Texture 3503 has surface 3503 % 16 = 15, the one that silences a hit. The ricochet is still
	// expected, which shows that numbers past the limit are treated as no texture and their
	// surface is not read. NONE_TEX + 16 is 29, again surface 13, so that silence comes from the
	// surface and not from the number.
	const struct {
		const char *name;
		u8 weapon, func, state;
		s32 texture;
		std::set<s32> first;
		std::set<s32> surface;
	} cases[] = {
		{"bullet on wood", WEAPON_DRAGON, 0, 0, WOOD_TEX, BGBULLETS, WOOD},
		{"knife on a wall: metal only", WEAPON_COMBATKNIFE, 0, 0, STONE_TEX, {32889}, {}},
		{"stick-on device", WEAPON_TRACERBUG, 0, 0, STONE_TEX, {32938}, {}},
		{"laser primary: cloak hiss only", WEAPON_LASER, 0, 0, STONE_TEX, {91, 92}, {}},
		{"laser secondary with a low state bit: silent", WEAPON_LASER, 1, 2, STONE_TEX, {}, {}},
		{"surface none: silent", WEAPON_DRAGON, 0, 0, NONE_TEX + 16, {}, {}},
		// The world's hit test names no texture: the ricochet sounds, with no material after it.
		{"no texture", WEAPON_DRAGON, 0, 0, -1, BGBULLETS, {}},
		{"above the numbered textures", WEAPON_DRAGON, 0, 0, 3503, BGBULLETS, {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		clear();
		// The third field carries the state. With the laser's secondary function a state of 2 is
		// expected to suppress even the hiss that the primary makes.
		gset gs = {c.weapon, 0, c.state, c.func};
		bgunPlayBgHitSound(&gs, &pos, c.texture, rooms);
		if (c.first.empty()) {
			EXPECT_TRUE(g_Started.empty());
			continue;
		}
		ASSERT_EQ(g_Started.size(), c.surface.empty() ? 1u : 2u);
		EXPECT_TRUE(c.first.count(g_Started[0])) << g_Started[0];
		if (!c.surface.empty()) {
			EXPECT_TRUE(c.surface.count(g_Started[1])) << g_Started[1];
		}
	}
}

TEST_F(HitSounds, StickOnDeviceOnAPropPlaysOnThePropWithoutAHandle)
{
	for (sndstate *&h : g_BgunAudioHandles) {
		// Any non-null pointer marks a handle as taken. With all eight taken a pooled sound could
		// not start, so the device's sound must come by the other route.
		h = reinterpret_cast<sndstate *>(g_States[0]); // pool full
	}
	gset gs = {WEAPON_ECMMINE, 0, 0, 0};
	bgunPlayPropHitSound(&gs, &target, STONE_TEX);
	EXPECT_EQ(g_PropSounds, std::vector<s32>{32938});
	EXPECT_TRUE(g_Started.empty());
}

TEST_F(HitSounds, NineHitsInOneFrameStartAtMostEightSounds)
{
	gset gs = {WEAPON_AR34, 0, 0, 0};
	// If each hit starts an impact and a material sound, four hits fill the pool and the other
	// five find no handle. They must be dropped without overwriting a handle in use.
	for (s32 i = 0; i < 9; i++) {
		bgunPlayBgHitSound(&gs, &pos, STONE_TEX, rooms);
	}
	EXPECT_EQ(g_Started.size(), 8u);
	EXPECT_EQ(bgunAllocateAudioHandle(), nullptr);
	// A sound that ends frees its handle for the next hit.
	g_BgunAudioHandles[3] = nullptr;
	// Slot 3 is the only empty one, so the search must return its address wherever it starts.
	EXPECT_EQ(bgunAllocateAudioHandle(), &g_BgunAudioHandles[3]);
}

// Random numbers must be drawn even when nothing is heard, or the sequence that later code sees
// would depend on whether a frame had time.
TEST_F(HitSounds, FrameWithoutTimeIsSilentButDrawsBothNumbers)
{
	g_Vars.lvupdate240 = 0;
	gset gs = {WEAPON_AR34, 0, 0, 0};
	rngSetSeed(77);
	bgunPlayBgHitSound(&gs, &pos, STONE_TEX, rooms);
	bgunPlayPropHitSound(&gs, &target, STONE_TEX);
	bgunPlayGlassHitSound(&pos, rooms, STONE_TEX);
	const u32 next = rngRandom();
	rngSetSeed(77);
	// The three silent calls together must use up four numbers. Replaying the seed and skipping
	// four has to give the same next number as the one taken after the calls.
	for (s32 i = 0; i < 4; i++) {
		rngRandom();
	}
	EXPECT_EQ(next, rngRandom());
	EXPECT_TRUE(g_Started.empty());
	g_Vars.lvupdate240 = 4;
	// The same glass call with time restored does start its sound, so the silence above was due to
	// the zero step and not to the arguments.
	bgunPlayGlassHitSound(&pos, rooms, STONE_TEX);
	EXPECT_EQ(g_Started, std::vector<s32>{32887});
}

} // namespace
