// The prop walks: frame and player walks, pausing, the on-screen sort, the drawing passes and the pad effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <unordered_map>

#include "game/pad.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "pad_fixture.h"
#include "prop_harness.h"

using qvtest::PropHarness;

namespace {

TEST(PropWalk, RetickOfTheLastPropTicksItAgainInTheSameWalk)
{
	PropHarness h(4, 8);
	prop *a = h.spawnObj({1});
	prop *last = h.spawnObj({1});
	propDelist(last);
	propActivateThisFrame(last);
	// The frame walk: the last prop returns RETICK once, then NONE.
	h.fake(last).onFrameTick = [&](prop *p) { return h.fake(p).frameticks == 1 ? TICKOP_RETICK : TICKOP_NONE; };
	propsTick();
	EXPECT_EQ(h.fake(a).frameticks, 1);
	EXPECT_EQ(h.fake(last).frameticks, 2) << "reticked at once while it is still last";
	// Not the last: the walk meets it again at the tail.
	h.fake(a).onFrameTick = [&](prop *p) { return h.fake(p).frameticks == 2 ? TICKOP_RETICK : TICKOP_NONE; };
	propsTick();
	EXPECT_EQ(h.fake(a).frameticks, 3);
	EXPECT_EQ(h.fake(last).frameticks, 3);
	EXPECT_EQ(g_Vars.activepropstail, a);
	propDelist(last);
	propActivateThisFrame(last);

	// The player walk: a last prop in the background that asks for a retick comes back in the foreground.
	h.fake(last).onPlayerTick = [&](prop *p) {
		return h.fake(p).playerticks == 1 ? TICKOP_RETICK : TICKOP_NONE;
	};
	h.fake(last).playerticks = 0;
	g_Vars.currentplayerindex = 0;
	h.setOnscreen(1, true);
	propsTickPlayer(1);
	EXPECT_EQ(h.fake(last).playerticks, 2);
	EXPECT_EQ(g_Vars.activepropstail, last);
	EXPECT_EQ(h.checkInvariants(), "");
}

TEST(PropWalk, ARelistedPropIsLeftAloneAndTheWalkGoesOnWithItsSuccessor)
{
	PropHarness h(4, 8);
	prop *a = h.spawnObj({1}); // the head: ticked first
	prop *b = h.spawnObj({1});
	prop *c = h.spawnObj({1});
	// c, b, a on the chain; b pauses itself.
	h.setOnscreen(1, true);
	h.fake(b).onPlayerTick = [](prop *p) {
		propPause(p);
		return TICKOP_RELISTED;
	};
	propsTickPlayer(1);
	EXPECT_EQ(h.fake(c).playerticks, 1);
	EXPECT_EQ(h.fake(b).playerticks, 1);
	EXPECT_EQ(h.fake(a).playerticks, 1) << "the successor noted before the call";
	EXPECT_EQ(g_Vars.pausedprops, b);
	// When the relisted prop was the last active one the walk ends there.
	h.fake(a).onPlayerTick = [](prop *p) {
		propPause(p);
		return TICKOP_RELISTED;
	};
	propsTickPlayer(1);
	EXPECT_EQ(h.fake(a).playerticks, 2);
	EXPECT_EQ(h.fake(b).playerticks, 1) << "paused props are not walked";
	EXPECT_EQ(h.checkInvariants(), "");
}

TEST(PropWalk, PausableObjectsPauseOnTheirGroupsLastBackgroundTurnAndReturnOnScreen)
{
	for (bool mp : {false, true}) {
		PropHarness h(4, 16, mp);
		const s32 groups = mp ? 4 : 7;
		prop *crate = h.spawnObj({2}, OBJTYPE_AMMOCRATE);
		prop *regen = h.spawnObj({2}, OBJTYPE_AMMOCRATE);
		prop *door = h.spawn(PROPTYPE_DOOR, {2}, OBJTYPE_DOOR);
		propDeregisterRooms(regen); // hidden while it waits
		regen->timetoregen = 100;
		// The first pass ticks them all in the foreground (forceonetick); after that they are background.
		h.frame();
		s32 passes = 0;
		while (crate->active && passes < 100) {
			h.frame();
			passes++;
		}
		EXPECT_FALSE(crate->active) << "mp " << mp;
		EXPECT_EQ(crate->backgroundedframes, 0) << "delisting clears the count";
		EXPECT_GE(passes, groups * (groups - 1)) << "paused on the group's " << groups << "th background turn";
		EXPECT_LE(passes, groups * groups);
		EXPECT_TRUE(regen->active) << "a prop waiting to regenerate is never paused";
		EXPECT_TRUE(door->active) << "doors are not pausable";
		EXPECT_EQ(h.checkInvariants(), "");

		// Its room comes on screen: the background wakes it.
		h.setOnscreen(2, true);
		bgUnpausePropsInRoom(2, 0);
		EXPECT_TRUE(crate->active);
		const s32 before = h.fake(crate).playerticks;
		h.frame();
		EXPECT_EQ(h.fake(crate).playerticks, before + 1);
		EXPECT_EQ(h.checkInvariants(), "");
	}
}

TEST(PropWalk, OutsideNormalPlayEveryActivePropIsForeground)
{
	PropHarness h(4, 16);
	std::vector<prop *> ps;
	for (s32 i = 0; i < 6; i++) {
		ps.push_back(h.spawnObj({3}, OBJTYPE_DOOR));
	}
	h.frame();
	g_Vars.tickmode = 6;
	for (s32 f = 0; f < 5; f++) {
		h.frame();
	}
	for (prop *p : ps) {
		EXPECT_EQ(h.fake(p).playerticks, 6);
	}
	g_Vars.tickmode = 1;
	h.frame();
	s32 ticked = 0;
	for (prop *p : ps) {
		ticked += h.fake(p).playerticks == 7;
	}
	EXPECT_LT(ticked, 6) << "back in normal play only the running group's background props tick";
}

TEST(PropWalk, TheOnScreenListIsSortedFarToNearAndBounded)
{
	PropHarness h(4, 300);
	h.setOnscreen(1, true);
	std::vector<prop *> ps;
	const f32 depths[] = {5, 30, 30, 1, 12, 30};
	for (f32 z : depths) {
		ps.push_back(h.spawnObj({1}));
		ps.back()->z = z;
	}
	prop *hidden = h.spawnObj({1});
	h.fake(hidden).hidden = true;
	prop *disabled = h.spawnObj({1});
	h.frame();
	propDisable(disabled);
	// The tick set ONSCREEN again, but the sort leaves out a prop that is not enabled.
	disabled->flags |= PROPFLAG_ONSCREEN;
	propsSort();
	std::vector<prop *> got(g_Vars.onscreenprops, g_Vars.endonscreenprops);
	ASSERT_EQ(got.size(), 6u);
	for (size_t i = 1; i < got.size(); i++) {
		EXPECT_GE(got[i - 1]->z, got[i]->z);
	}
	// Equal depths: the chain runs newest first (ps[5], ps[2], ps[1]); the first found moves forward each time.
	EXPECT_EQ(got[0], ps[5]);
	EXPECT_EQ(got[1], ps[2]);
	EXPECT_EQ(got[2], ps[1]);
	EXPECT_EQ(std::count(got.begin(), got.end(), disabled), 0);

	// 250 props on screen: 199 kept, one line a sort.
	for (s32 i = 0; i < 244; i++) {
		h.spawnObj({1})->z = (f32)i;
	}
	LogMark log;
	h.frame();
	EXPECT_EQ(g_Vars.numonscreenprops, 199);
	EXPECT_EQ(*g_Vars.endonscreenprops, nullptr);
	EXPECT_EQ(log.count("PROP: more than 199 props on screen"), 1u);
	EXPECT_EQ(h.checkInvariants(), "");
}

TEST(PropWalk, DrawPassesFollowThePropFlags)
{
	PropHarness h(5, 16);
	h.setOnscreen(2, true);
	h.setOnscreen(3, true);
	prop *plain = h.spawnObj({2});
	prop *after = h.spawnObj({3});
	after->flags |= PROPFLAG_DRAWAFTERBG;
	prop *xlu = h.spawnObj({3, 2});
	xlu->flags |= PROPFLAG_OPAINXLUPASS;
	prop *nowhere = h.spawnObj({4}); // seen, but through no room the view draws
	h.fake(nowhere).alwaysSeen = true;
	h.frame();

	std::map<prop *, std::vector<std::tuple<s32, s32, s32>>> got;
	for (const qvtest::DrawRec &d : h.draws) {
		got[d.p].push_back({d.room, d.pass, d.xlupass});
	}
	using T = std::vector<std::tuple<s32, s32, s32>>;
	EXPECT_EQ(got[plain], (T{{2, 0, 0}, {2, 1, 1}}));
	EXPECT_EQ(got[after], (T{{3, 2, 0}, {3, 1, 1}}));
	EXPECT_EQ(got[xlu], (T{{3, 1, 0}, {3, 1, 1}})) << "drawn with its first on-screen room, opaque part in pass 1";
	EXPECT_EQ(got[nowhere], (T{{0, 0, 0}, {0, 1, 1}})) << "with the first visible room's props of room 0";
}

TEST(PropWalk, PadEffectsSparkAndSmokeInOnScreenRoomsOnly)
{
	PropHarness h(4, 8);
	qvtest::PadFileBuilder pb;
	for (s32 room : {1, 2, 1}) {
		qvtest::PadRecord r;
		r.header = (u32)room << 4;
		r.pos = {100, 0, 100};
		pb.pads.push_back(r);
	}
	std::vector<u8> file = pb.build();
	padsSetFile(file.data(), (u32)file.size());
	padeffectobj effects[] = {{0, 5, 0}, {0, 0, 2}, {0, 2, 0}};
	g_PadEffects = effects;
	g_LastPadEffectIndex = 2;
	h.setOnscreen(1, true);

	// [5, 0]: outside the closing cutscene the smoke-only effect ends the walk, so the sparks never come.
	for (s32 i = 0; i < 3000; i++) {
		propsTickPadEffects();
	}
	EXPECT_TRUE(h.sparks.empty());
	EXPECT_TRUE(h.smokes.empty());

	// A sparking point in an on-screen room sparks now and then, with a sound per burst; a vent smokes.
	effects[0].effect = 0;
	effects[1].pad = 0;
	effects[2].effect = 2;
	rngSetSeed(12345);
	const u64 seed = g_RngSeed;
	for (s32 i = 0; i < 3000; i++) {
		propsTickPadEffects();
	}
	EXPECT_GT(h.sparks.size(), 0u);
	EXPECT_GT(h.sounds.size(), 0u);
	EXPECT_EQ(h.smokes.size(), 3000u);
	EXPECT_EQ(h.smokes[0].type, 20);
	for (const qvtest::SparkRec &s : h.sparks) {
		EXPECT_EQ(s.room, 1);
	}
	// Three draws per sparking point per frame, whatever they yield.
	g_RngSeed = seed;
	for (s32 i = 0; i < 3000 * 2 * 3; i++) {
		rngRandom();
	}
	const u64 expect = g_RngSeed;
	g_RngSeed = seed;
	for (s32 i = 0; i < 3000; i++) {
		propsTickPadEffects();
	}
	EXPECT_EQ(g_RngSeed, expect);

	// A pad whose room is off screen does nothing.
	h.setOnscreen(1, false);
	const size_t n = h.sparks.size();
	for (s32 i = 0; i < 500; i++) {
		propsTickPadEffects();
	}
	EXPECT_EQ(h.sparks.size(), n);
	g_PadEffects = nullptr;
	g_LastPadEffectIndex = -1;
	padsSetFile(nullptr, 0);
}

TEST(PropWalk, BboxOfAWeaponIsEmpty)
{
	PropHarness h(4, 8);
	prop *w = h.spawn(PROPTYPE_WEAPON, {1});
	f32 r = 9, top = 9, bottom = 9;
	propGetBbox(w, &r, &top, &bottom);
	EXPECT_EQ(r, 0);
	EXPECT_EQ(top, 0);
	EXPECT_EQ(bottom, 0);
}

TEST(PropWalk, PropsOutsideTheViewAreForegroundForTheirOwnReasons)
{
	PropHarness h(6, 32);
	h.setStandby(3, true);
	prop *flying = h.spawnObj({2});
	flying->obj->hidden |= OBJHFLAG_PROJECTILE;
	prop *standby = h.spawnObj({2, 3});
	prop *forced = h.spawnObj({2}, OBJTYPE_DOOR);
	forced->forcetick = 1;
	prop *seenlast = h.spawnObj({2}, OBJTYPE_DOOR);
	prop *plain = h.spawnObj({2}, OBJTYPE_DOOR);
	prop *badroom = h.spawnObj({2}, OBJTYPE_DOOR);
	badroom->rooms[0] = 99; // outside the table: skipped, and reported early in the stage
	badroom->rooms[1] = -1;
	g_Vars.lvframe60 = 0;
	LogMark log;
	h.frame(); // the first pass of each is forced (forceonetick)
	seenlast->flags |= PROPFLAG_ONSCREENTHISFRAME; // becomes "last frame" at the next frame's first pass
	for (s32 f = 0; f < 7; f++) {
		h.frame();
		if (f == 0) {
			EXPECT_EQ(h.fake(seenlast).playerticks, 2) << "on some screen last frame";
		}
	}
	// Reported only in the stage's first frames (up to lvframe60 2).
	EXPECT_EQ(log.count("PROP: invalid prop room prop="), 2u);
	EXPECT_EQ(log.count("PROP: invalid standby room prop="), 1u);
	EXPECT_EQ(h.fake(flying).playerticks, 8) << "a flying object";
	EXPECT_EQ(h.fake(standby).playerticks, 8) << "one of its rooms on standby";
	EXPECT_EQ(h.fake(forced).playerticks, 8) << "forcetick";
	EXPECT_EQ(h.fake(plain).playerticks, 2) << "the first pass, and its group's one background turn of seven";
}

/* The headless driver: about 1,000 props in 30 rooms, random moves and tick operations every frame. */
void drive(s32 numplayers, s32 frames, u32 seed)
{
	PropHarness h(30, 1100);
	h.setPlayers(numplayers);
	std::mt19937 rng(seed);
	auto roomlist = [&]() {
		std::vector<s16> r;
		// Mostly one room, some on a doorway: about 1,250 registrations fit the 1,792 slots of the pool.
		const s32 n = rng() % 4 == 0 ? 2 : 1;
		for (s32 i = 0; i < n; i++) {
			r.push_back((s16)(1 + rng() % 29));
		}
		return r;
	};
	static const u8 objtypes[] = {OBJTYPE_BASIC, OBJTYPE_AMMOCRATE, OBJTYPE_DOOR, OBJTYPE_TINTEDGLASS, OBJTYPE_DEBRIS};
	std::vector<prop *> live;
	std::map<prop *, s32> spawnedat;
	std::set<prop *> losttime; // reticked, paused themselves or disabled: their ticks do not add up
	auto add = [&]() {
		const u32 kind = rng() % 10;
		prop *p = kind < 2 ? h.spawn(PROPTYPE_CHR, roomlist()) : h.spawnObj(roomlist(), objtypes[rng() % 5]);
		if (p) {
			losttime.erase(p);
			if (kind == 9) {
				p->flags |= rng() % 2 ? PROPFLAG_DRAWAFTERBG : PROPFLAG_OPAINXLUPASS;
			}
			live.push_back(p);
			spawnedat[p] = h.clock240;
		}
	};
	for (s32 i = 0; i < 1000; i++) {
		add();
	}
	std::vector<prop *> disabled;
	for (s32 f = 0; f < frames; f++) {
		h.clearRoomFlags();
		for (s32 i = 0; i < 4; i++) {
			const s32 r = 1 + (s32)(rng() % 29);
			h.setOnscreen(r, true);
			bgUnpausePropsInRoom((u32)r, 0);
			h.setStandby(1 + (s32)(rng() % 29), true);
		}
		for (s32 i = 0; i < 5 && !live.empty(); i++) {
			prop *p = live[rng() % live.size()];
			if (!p->parent) {
				h.move(p, roomlist());
			}
		}
		// Tick operations for a few props this frame.
		for (s32 i = 0; i < 3 && !live.empty(); i++) {
			const size_t k = rng() % live.size();
			prop *p = live[k];
			const u32 what = rng() % 8;
			qvtest::PropFake &fk = h.fake(p);
			if (what == 0) {
				fk.onPlayerTick = [&h, &live](prop *q) {
					h.fake(q).onPlayerTick = nullptr;
					live.erase(std::find(live.begin(), live.end(), q));
					return TICKOP_FREE;
				};
			} else if (what == 1 && p->type != PROPTYPE_CHR) {
				losttime.insert(p);
				fk.onPlayerTick = [&h, &live, &disabled](prop *q) {
					h.fake(q).onPlayerTick = nullptr;
					live.erase(std::find(live.begin(), live.end(), q));
					disabled.push_back(q);
					return TICKOP_DISABLE;
				};
			} else if (what == 2) {
				losttime.insert(p);
				fk.onPlayerTick = [&h](prop *q) {
					h.fake(q).onPlayerTick = nullptr;
					return TICKOP_RETICK;
				};
			} else if (what == 3 && p->type != PROPTYPE_CHR) {
				losttime.insert(p);
				fk.onPlayerTick = [&h](prop *q) {
					h.fake(q).onPlayerTick = nullptr;
					propPause(q);
					return TICKOP_RELISTED;
				};
			}
		}
		if (!disabled.empty() && rng() % 4 == 0) {
			// A disabled prop comes back where it was.
			prop *p = disabled.back();
			disabled.pop_back();
			propRegisterRooms(p);
			propEnable(p);
			propActivate(p);
			live.push_back(p);
		}
		while (live.size() < 1000 && g_Vars.freeprops) {
			add();
		}
		for (s32 i = 0; i < 50 && !live.empty(); i++) {
			live[rng() % live.size()]->z = (f32)(rng() % 1000);
		}
		h.frame(2 + (s32)(rng() % 7));
		const std::string err = h.checkInvariants();
		ASSERT_EQ(err, "") << "frame " << f << " players " << numplayers;
		for (const std::vector<f32> &zs : h.sortedz) {
			ASSERT_TRUE(std::is_sorted(zs.rbegin(), zs.rend())) << "frame " << f;
		}
		// Each drawn prop: its opaque part once in the pass its flags choose, its translucent part once in pass 1.
		std::unordered_map<prop *, std::pair<s32, s32>> parts;
		for (const qvtest::DrawRec &d : h.draws) {
			const s32 want = d.xlupass ? 1 : (d.p->flags & PROPFLAG_OPAINXLUPASS) ? 1 : (d.p->flags & PROPFLAG_DRAWAFTERBG) ? 2 : 0;
			ASSERT_EQ(d.pass, want) << "frame " << f;
			(d.xlupass ? parts[d.p].second : parts[d.p].first)++;
		}
		for (auto &[p, n] : parts) {
			ASSERT_EQ(n.first, n.second) << "frame " << f;
			ASSERT_LE(n.first, numplayers);
		}
		h.sortedz.clear();
		h.draws.clear();
	}
	if (numplayers == 1) {
		// Every prop ticked with the time that passed for it, up to its last tick (paused time aside).
		for (prop *p : live) {
			const bool pausable = p->type == PROPTYPE_OBJ && p->obj->type < 60 && g_PausableObjs[p->obj->type];
			if (pausable || losttime.count(p) || h.fake(p).playerticks == 0) {
				continue;
			}
			EXPECT_EQ(h.fake(p).tick240, h.fake(p).lastticktime - spawnedat[p] + 0)
				<< "prop " << propGetIndex(p);
		}
	}
}

TEST(PropWalk, TenThousandFramesOfOnePlayerKeepTheInvariantsAndTheTickTimes)
{
	drive(1, 10000, 1);
}

// The same 10,000 frames with two and four views a frame.
TEST(PropWalk, TwoAndFourPlayersKeepTheInvariants)
{
	drive(2, 10000, 2);
	drive(4, 10000, 4);
}

} // namespace
