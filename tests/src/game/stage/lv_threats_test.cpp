// Crosshair threat tracking: which on-screen props are threats, which of the
// current player's four slots a threat takes, how held slots are refreshed
// and dropped, and when a tracked entry keeps its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "game/chr.h"
#include "game/lv.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/vars.h"

namespace {

// Screen boxes of the models the test puts on screen; others are off screen.
std::map<const struct model *, std::array<f32, 4>> s_boxes;
// Both lists are matched by address, so a test marks one exact prop or character and not a kind of
// them.
std::vector<const prop *> s_explodable;
std::vector<const chrdata *> s_dead;

} // namespace

extern "C" s32 __wrap_modelGetScreenCoords(struct model *model, f32 *x2, f32 *x1, f32 *y2, f32 *y1)
{
	// The outputs come in the order x2, x1, y2, y1, while a box is stored as x1, y1, x2, y2. For a
	// model without a box they are left unwritten and the result is 0, which means off screen.
	auto it = s_boxes.find(model);
	if (it == s_boxes.end()) {
		return 0;
	}
	*x1 = it->second[0];
	*y1 = it->second[1];
	*x2 = it->second[2];
	*y2 = it->second[3];
	return 1;
}

extern "C" s32 __wrap_frIsTargetOneHitExplodable(prop *p)
{
	return std::find(s_explodable.begin(), s_explodable.end(), p) != s_explodable.end();
}

extern "C" s32 __wrap_chrIsDead(chrdata *chr)
{
	return std::find(s_dead.begin(), s_dead.end(), chr) != s_dead.end();
}

namespace {

// Every object is backed by a full weaponobj, whatever its type, so that the base pointer in the
// prop can be cast back when the type is a weapon.
struct Thing {
	weaponobj obj = {};
	struct model *model = nullptr;
	prop p = {};
};

struct Threats : ::testing::Test {
	player pl = {};
	// Held by pointer because the props and objects point at each other. Their addresses must not
	// change when the vector grows.
	std::vector<std::unique_ptr<Thing>> things;
	std::vector<prop *> onscreen;
	// Distinct addresses stand for the models.
	std::vector<u8> models = std::vector<u8>(64);

	void SetUp() override
	{
		s_boxes.clear();
		s_explodable.clear();
		s_dead.clear();
		g_Vars.currentplayer = &pl;
		// An empty slot has no prop and a box with x1 = -1 and x2 = -2, the same values that
		// lvFindThreats leaves in a slot it frees.
		for (auto &t : pl.trackedprops) {
			t.prop = nullptr;
			t.x1 = -1;
			t.x2 = -2;
		}
	}
	void TearDown() override
	{
		g_Vars.currentplayer = nullptr;
		g_Vars.onscreenprops = g_Vars.endonscreenprops = nullptr;
	}

	// An on-screen object prop at distance x along the view, box 10..20.
	prop *add(u8 objtype, s16 modelnum, f32 x, bool listed = true)
	{
		things.push_back(std::make_unique<Thing>());
		Thing &t = *things.back();
		// The index begins at 1 and must stay below the 64 entries, so a test can add at most 63
		// things.
		t.model = (struct model *)&models[things.size()];
		t.obj.base.type = objtype;
		t.obj.base.modelnum = modelnum;
		t.obj.base.model = t.model;
		t.obj.base.prop = &t.p;
		t.p.type = objtype == OBJTYPE_WEAPON ? PROPTYPE_WEAPON : PROPTYPE_OBJ;
		t.p.flags = PROPFLAG_ONSCREEN;
		t.p.obj = &t.obj.base;
		t.p.pos = {x, 0, 0};
		t.p.z = 1;
		// The fractions show the rounding: widened by 2 on each side and truncated, 10.6 becomes 8
		// and 20.4 becomes 22.
		s_boxes[t.model] = {10.6f, 10.0f, 20.4f, 20.0f};
		if (listed) {
			onscreen.push_back(&t.p);
		}
		return &t.p;
	}
	prop *weapon(u8 weaponnum, u8 func, f32 x)
	{
		prop *p = add(OBJTYPE_WEAPON, 0, x);
		((weaponobj *)p->obj)->gunsettings.weaponnum = weaponnum;
		((weaponobj *)p->obj)->gunsettings.weaponfunc = func;
		return p;
	}
	void run()
	{
		// Set afresh on every run, because adding a prop can move the vector's storage. The end
		// pointer is one past the last prop.
		g_Vars.onscreenprops = onscreen.data();
		g_Vars.endonscreenprops = onscreen.data() + onscreen.size();
		lvFindThreats();
	}
	s32 slotOf(const prop *p) const
	{
		for (s32 i = 0; i < 4; i++) {
			if (pl.trackedprops[i].prop == p) {
				return i;
			}
		}
		return -1;
	}
};

TEST_F(Threats, OnlyArmedDangerousObjectsAreThreats)
{
	// Weapon 15 counts only with its secondary function, while 30 to 34 are threats and 35 is the
	// first one outside. Model 332 depends on being destroyable with one hit.
	struct Row {
		const char *what;
		u8 objtype;
		s16 modelnum;
		u32 flags2;
		s32 weaponnum, func;
		bool explodable, threat;
	} rows[] = {
		{"autogun", OBJTYPE_AUTOGUN, 0, 0, -1, 0, false, true},
		{"destroyed autogun", OBJTYPE_AUTOGUN, 0, 0x80000000u, -1, 0, false, false},
		{"deactivated autogun", OBJTYPE_AUTOGUN, 0, 0x20000000u, -1, 0, false, false},
		{"model 200", 0x01, 200, 0, -1, 0, false, true},
		{"weapon 15 secondary", OBJTYPE_WEAPON, 0, 0, 15, 1, false, true},
		{"weapon 15 primary", OBJTYPE_WEAPON, 0, 0, 15, 0, false, false},
		{"weapon 30", OBJTYPE_WEAPON, 0, 0, 30, 0, false, true},
		{"weapon 34", OBJTYPE_WEAPON, 0, 0, 34, 0, false, true},
		{"weapon 35", OBJTYPE_WEAPON, 0, 0, 35, 0, false, false},
		{"range target, one hit", 0x01, 332, 0, -1, 0, true, true},
		{"range target", 0x01, 332, 0, -1, 0, false, false},
		{"crate", 0x01, 12, 0, -1, 0, false, false},
	};
	for (const Row &r : rows) {
		// All rows share one fixture, so the slots are emptied by hand. Otherwise threats from
		// earlier rows would still hold them.
		SetUp();
		onscreen.clear();
		prop *p = r.weaponnum >= 0 ? weapon((u8)r.weaponnum, (u8)r.func, 100) : add(r.objtype, r.modelnum, 100);
		p->obj->flags2 = r.flags2;
		if (r.explodable) {
			s_explodable.push_back(p);
		}
		run();
		EXPECT_EQ(slotOf(p) >= 0, r.threat) << r.what;
	}
}

TEST_F(Threats, NewThreatsTakeTheHighestFreeSlotThenDisplaceTheFarthest)
{
	prop *a = weapon(30, 0, 100);
	run();
	EXPECT_EQ(slotOf(a), 3) << "four free slots: the first threat takes slot 3";
	EXPECT_EQ(pl.trackedprops[3].x1, 8);
	EXPECT_EQ(pl.trackedprops[3].y1, 8);
	EXPECT_EQ(pl.trackedprops[3].x2, 22);
	EXPECT_EQ(pl.trackedprops[3].y2, 22) << "the box widened by 2 and truncated";
	// A marker: placing a threat in a slot sets its targetset to 0, so a surviving 77 proves that
	// the slot was only refreshed.
	pl.targetset[3] = 77;
	run();
	EXPECT_EQ(slotOf(a), 3);
	EXPECT_EQ(pl.targetset[3], 77) << "a held threat is refreshed, not placed again";

	// The walk runs from the last on-screen prop to the first.
	prop *b = weapon(31, 0, 400);
	prop *c = weapon(32, 0, 300);
	prop *d = weapon(33, 0, 200);
	run();
	// The last prop added is visited first and takes the highest free slot, so the slots fill in
	// the order 2, 1, 0.
	EXPECT_EQ(slotOf(d), 2);
	EXPECT_EQ(slotOf(c), 1);
	EXPECT_EQ(slotOf(b), 0);

	prop *far = weapon(34, 0, 500);
	run();
	EXPECT_EQ(slotOf(far), -1) << "farther than every held threat";
	prop *near = weapon(30, 0, 50);
	run();
	// Slot 0 held b at 400, the farthest of 100, 200, 300 and 400. b is still on screen, but it is
	// now farther than every holder and does not get back in.
	EXPECT_EQ(slotOf(near), 0) << "the nearest displaces the farthest (400)";
	EXPECT_EQ(slotOf(b), -1);
	EXPECT_EQ(pl.targetset[0], 0);
}

TEST_F(Threats, AThreatOffScreenFreesItsSlotAndABehindTopLevelPropOnlyOffersItsChildren)
{
	prop *a = weapon(30, 0, 100);
	run();
	ASSERT_EQ(slotOf(a), 3);
	// The prop stays in the list and only loses its flag, so the flag alone is enough to free the
	// slot.
	a->flags &= ~PROPFLAG_ONSCREEN;
	run();
	EXPECT_EQ(slotOf(a), -1);
	EXPECT_EQ(pl.trackedprops[3].x1, -1);
	EXPECT_EQ(pl.trackedprops[3].x2, -2);

	onscreen.clear();
	prop *host = weapon(30, 0, 100);
	// A negative z puts the host behind the camera. Its children are not in the on-screen list, so
	// they can only be found through the host.
	host->z = -5;
	prop *child = add(OBJTYPE_WEAPON, 0, 120, false);
	((weaponobj *)child->obj)->gunsettings.weaponnum = 31;
	prop *sibling = add(OBJTYPE_AUTOGUN, 0, 130, false);
	host->child = child;
	child->parent = host;
	child->next = sibling;
	sibling->parent = host;
	run();
	EXPECT_EQ(slotOf(host), -1) << "behind the camera";
	EXPECT_GE(slotOf(child), 0);
	EXPECT_GE(slotOf(sibling), 0) << "a child's siblings are visited too";
}

TEST_F(Threats, ATrackedDeadCharacterKeepsItsBoxBrieflyAndTheAimEntryDropsItAtOnce)
{
	chrdata chr = {};
	chr.model = (struct model *)&models[40];
	s_boxes[chr.model] = {50, 60, 70, 80};
	prop p = {};
	p.type = PROPTYPE_CHR;
	p.flags = PROPFLAG_ONSCREEN;
	p.chr = &chr;

	trackedprop t = {&p, 0, 0, 0, 0};
	// The second argument is the slot, which also selects the targetset timer. The box 50, 60, 70,
	// 80 is widened by 2, giving 48 on the left and 82 at the bottom.
	EXPECT_EQ(lvUpdateTrackedProp(&t, 1), 1);
	EXPECT_EQ(t.x1, 48);
	EXPECT_EQ(t.y2, 82);

	s_dead.push_back(&chr);
	pl.targetset[1] = 10;
	EXPECT_EQ(lvUpdateTrackedProp(&t, 1), 1);
	EXPECT_EQ(pl.targetset[1], 129) << "the timer jumps to 129 when the character dies";
	// At 175 the time allowed for a dead character has run out and the entry is emptied.
	pl.targetset[1] = 175;
	EXPECT_EQ(lvUpdateTrackedProp(&t, 1), 0);
	EXPECT_EQ(t.prop, nullptr);

	trackedprop aim = {&p, 0, 0, 0, 0};
	// Slot -1 is the aim entry. It has no timer to count with, so a dead character is dropped at
	// once.
	EXPECT_EQ(lvUpdateTrackedProp(&aim, -1), 0);
	EXPECT_EQ(aim.prop, nullptr);

	// The character is alive again for this check, so the hidden flag alone must drop the entry.
	s_dead.clear();
	chr.hidden = 0x800;
	trackedprop hidden = {&p, 0, 0, 0, 0};
	EXPECT_EQ(lvUpdateTrackedProp(&hidden, 0), 0);

	trackedprop none = {nullptr, 0, 0, 0, 0};
	EXPECT_EQ(lvUpdateTrackedProp(&none, 0), 1) << "an empty entry is kept";

	pl.prop = &p;
	p.type = PROPTYPE_PLAYER;
	// The hidden flag is cleared too, which leaves the match with pl.prop as the only ground for
	// dropping the entry.
	chr.hidden = 0;
	trackedprop self = {&p, 0, 0, 0, 0};
	EXPECT_EQ(lvUpdateTrackedProp(&self, 0), 0) << "the current player never tracks itself";
	pl.prop = nullptr;
}

} // namespace
