// The logic graph: wires and their refusals, event matching, channels,
// conditions, actions once per frame, the depth cap, the firing budget on
// hostile graphs, and the cycle check.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include "forgecore.h"
#include "log_fixture.h"

namespace {

class ForgeLogic : public ::testing::Test {
protected:
	void SetUp() override { forgeCoreReset(); }

	static forge_logic_node *node(forge_logic_kind k, forge_logic_op op) { return forgeLogicNodeAllocate(k, op); }

	static forge_logic_node *message(const char *text)
	{
		forge_logic_node *n = node(FORGE_LOGIC_ACTION, FORGE_OP_SHOW_MESSAGE);
		forgeCopyStr(n->param_text_a, text, sizeof(n->param_text_a));
		return n;
	}

	static void wire(const forge_logic_node *a, const forge_logic_node *b)
	{
		ASSERT_GE(forgeLogicWireCreate(a->uid, b->uid, 0, 0), 0);
	}

	/* The graph as a hostile map would bring it: written as "map.json" text and read back into a new model. */
	static void asMapFile()
	{
		char *text = nullptr;
		size_t len = 0;
		ASSERT_EQ(1, forgeSerializeWriteMapText("hostile", &text, &len));
		const s32 nodes = forgeLogicNodeCount(), wires = forgeLogicWireCount();
		ASSERT_EQ(1, forgeSerializeReadMapText(text, len, "hostile"));
		free(text);
		ASSERT_EQ(nodes, forgeLogicNodeCount());
		ASSERT_EQ(wires, forgeLogicWireCount());
	}
};

TEST_F(ForgeLogic, WireRefusalsAndNodeRemoval)
{
	forge_logic_node *a = node(FORGE_LOGIC_EVENT, FORGE_OP_ON_TIMER);
	forge_logic_node *b = node(FORGE_LOGIC_ACTION, FORGE_OP_AWARD_SCORE);
	forge_logic_node *c = node(FORGE_LOGIC_ACTION, FORGE_OP_AWARD_SCORE);
	struct Case {
		u32 src, dst;
		bool ok;
	};
	const Case cases[] = {
		{a->uid, a->uid, false}, {0, b->uid, false}, {a->uid, 0, false}, {a->uid, 9999, false},
		{a->uid, b->uid, true}, {a->uid, b->uid, true} /* duplicates allowed */, {b->uid, a->uid, true},
		{c->uid, a->uid, true},
	};
	for (const Case &cs : cases) {
		EXPECT_EQ(cs.ok, forgeLogicWireCreate(cs.src, cs.dst, 1, 2) >= 0) << cs.src << "->" << cs.dst;
	}
	EXPECT_EQ(4, forgeLogicWireCount());
	// A two-node loop is reported once.
	LogMark mark;
	s32 warns = -1;
	forgeLogicDetectCycles(&warns);
	EXPECT_EQ(1, warns);
	EXPECT_EQ(1u, mark.count("GRID.LOGIC: cycle detected involving node uid="));
	forgeLogicNodeRemove(b->uid);
	EXPECT_EQ(1, forgeLogicWireCount());
	EXPECT_EQ(c->uid, forgeLogicWireGet(3)->src_node_uid);
	forgeLogicDetectCycles(&warns);
	EXPECT_EQ(0, warns);
	// Logic nodes draw from the objects' counter.
	EXPECT_EQ(c->uid + 1, forgeObjectAllocate(FORGE_CAT_COUNT, "base:floor_1x1")->uid);
}

TEST_F(ForgeLogic, NodePoolFullWarns)
{
	for (s32 i = 0; i < FORGE_MAX_LOGIC_NODES; i++) {
		ASSERT_NE(nullptr, node(FORGE_LOGIC_EVENT, FORGE_OP_ON_TIMER));
	}
	LogMark mark;
	EXPECT_EQ(nullptr, node(FORGE_LOGIC_EVENT, FORGE_OP_ON_TIMER));
	EXPECT_EQ(1u, mark.count("GRID: logic node pool full (max=256)"));
}

TEST_F(ForgeLogic, EventNodeFiresForItsZoneOrForAll)
{
	forge_logic_node *any = node(FORGE_LOGIC_EVENT, FORGE_OP_ON_PLAYER_ENTER);
	forge_logic_node *only = node(FORGE_LOGIC_EVENT, FORGE_OP_ON_PLAYER_ENTER);
	only->target_uid_a = 77;
	wire(any, message("any"));
	wire(only, message("only77"));
	struct Case {
		u32 zone;
		size_t any, only;
	};
	const Case cases[] = {{77, 1, 1}, {78, 1, 0}, {0, 1, 1}};
	for (const Case &c : cases) {
		forgeLogicResetPerFrameFlags();
		LogMark mark;
		forgeLogicFireEvent(FORGE_OP_ON_PLAYER_ENTER, c.zone);
		EXPECT_EQ(c.any, mark.count("HUD message 'any'")) << c.zone;
		EXPECT_EQ(c.only, mark.count("HUD message 'only77'")) << c.zone;
	}
}

TEST_F(ForgeLogic, ActionRunsOncePerFrame)
{
	forge_logic_node *ev = node(FORGE_LOGIC_EVENT, FORGE_OP_ON_TIMER);
	forge_logic_node *c1 = node(FORGE_LOGIC_CONDITION, FORGE_OP_HAS_ITEM);
	forge_logic_node *act = message("once");
	wire(ev, act);
	wire(ev, c1);
	wire(c1, act);
	LogMark mark;
	forgeLogicFireEvent(FORGE_OP_ON_TIMER, 0);
	EXPECT_EQ(1u, mark.count("HUD message 'once'"));
	forgeLogicFireEvent(FORGE_OP_ON_TIMER, 0);
	EXPECT_EQ(1u, mark.count("HUD message 'once'"));
	forgeCoreTick();
	forgeLogicFireEvent(FORGE_OP_ON_TIMER, 0);
	EXPECT_EQ(2u, mark.count("HUD message 'once'"));
}

TEST_F(ForgeLogic, ChannelChangesFireByDirection)
{
	forge_logic_node *on = node(FORGE_LOGIC_EVENT, FORGE_OP_ON_CHANNEL);
	forgeCopyStr(on->param_text_a, "gate", 128);
	on->param_int_a = 1;
	forge_logic_node *off = node(FORGE_LOGIC_EVENT, FORGE_OP_ON_CHANNEL);
	forgeCopyStr(off->param_text_a, "gate", 128);
	off->param_int_a = 2;
	forge_logic_node *every = node(FORGE_LOGIC_EVENT, FORGE_OP_ON_CHANNEL);
	forgeCopyStr(every->param_text_a, "gate", 128);
	// The chain sees the old state: the condition reads "off" during the ON firing.
	forge_logic_node *cond = node(FORGE_LOGIC_CONDITION, FORGE_OP_CHANNEL_STATE);
	forgeCopyStr(cond->param_text_a, "gate", 128);
	wire(on, message("on"));
	wire(off, message("off"));
	wire(every, message("every"));
	wire(on, cond);
	wire(cond, message("saw-on"));

	LogMark mark;
	forgeChannelSet("gate", 0); // created off: no change
	EXPECT_EQ(0u, mark.count("GRID.LOGIC: channel"));
	forgeChannelSet("gate", 2);
	EXPECT_EQ(1u, mark.count("GRID.LOGIC: channel 'gate' ON"));
	EXPECT_EQ(1, forgeChannelFind("gate")->state);
	EXPECT_EQ(1u, mark.count("HUD message 'on'"));
	EXPECT_EQ(1u, mark.count("HUD message 'every'"));
	EXPECT_EQ(0u, mark.count("HUD message 'off'"));
	EXPECT_EQ(0u, mark.count("HUD message 'saw-on'"));
	forgeChannelSet("gate", 1); // already on
	EXPECT_EQ(1u, mark.count("GRID.LOGIC: channel"));
	forgeCoreTick();
	forgeChannelSet("gate", 0);
	EXPECT_EQ(1u, mark.count("GRID.LOGIC: channel 'gate' OFF"));
	EXPECT_EQ(1u, mark.count("HUD message 'off'"));
	EXPECT_EQ(2u, mark.count("HUD message 'every'"));

	// A name longer than the 63 characters kept finds its own channel again.
	const std::string longName(100, 'L');
	forgeChannelSet(longName.c_str(), 1);
	forgeChannelSet(longName.c_str(), 0);
	forgeChannelSet(longName.c_str(), 1);
	EXPECT_EQ(2, forgeChannelCount());
	EXPECT_EQ(std::string(63, 'L'), forgeChannelFind(longName.c_str())->name);
	EXPECT_EQ(1, forgeChannelFind(longName.c_str())->state);

	EXPECT_EQ(nullptr, forgeChannelCreate(nullptr));
	for (s32 i = 0; i < 40; i++) {
		forgeChannelCreate(("c" + std::to_string(i)).c_str());
	}
	EXPECT_EQ(FORGE_MAX_CHANNELS, forgeChannelCount());
	EXPECT_EQ(nullptr, forgeChannelCreate("one more"));
	forgeChannelSet("one more", 1); // nothing to set
	EXPECT_EQ(nullptr, forgeChannelFind("one more"));
}

TEST_F(ForgeLogic, ConditionsByOp)
{
	forge_logic_node n = {};
	struct Case {
		u8 op;
		s32 param;
		s32 want;
	};
	const Case cases[] = {
		{FORGE_OP_RANDOM, 100, 1}, {FORGE_OP_RANDOM, 250, 1}, {FORGE_OP_RANDOM, 0, 0}, {FORGE_OP_RANDOM, -5, 0},
		{FORGE_OP_HAS_ITEM, 0, 1}, {FORGE_OP_TIMER_ELAPSED, 0, 1}, {FORGE_OP_ON_TIMER, 0, 0},
		{FORGE_OP_OPEN_DOOR, 0, 0}, {FORGE_OP_CHANNEL_STATE, 0, 0},
	};
	for (const Case &c : cases) {
		n.op = c.op;
		n.param_int_a = c.param;
		for (s32 i = 0; i < 50; i++) {
			EXPECT_EQ(c.want, forgeLogicEvalCondition(&n)) << (int)c.op << " " << c.param;
		}
	}
	EXPECT_EQ(0, forgeLogicEvalCondition(nullptr));
	// The editor's own generator decides 50 %: seeded, the same draws give the same answers.
	n.op = FORGE_OP_RANDOM;
	n.param_int_a = 50;
	forgeRandSeed(7);
	std::string first, second;
	for (s32 i = 0; i < 64; i++) {
		first += forgeLogicEvalCondition(&n) ? '1' : '0';
	}
	forgeRandSeed(7);
	for (s32 i = 0; i < 64; i++) {
		second += forgeLogicEvalCondition(&n) ? '1' : '0';
	}
	EXPECT_EQ(first, second);
	EXPECT_NE(std::string::npos, first.find('1'));
	EXPECT_NE(std::string::npos, first.find('0'));
}

TEST_F(ForgeLogic, ActionsOnObjectsObjectivesAndDoors)
{
	forge_object *door = forgeObjectAllocate(FORGE_CAT_COUNT, "base:door_keycard");
	forgeCopyStr(door->label, "vault", 32);
	forge_object *crate = forgeObjectAllocate(FORGE_CAT_COUNT, "base:prop_crate_small");
	forgeObjectiveAllocate(FORGE_OBJ_PRIMARY);
	forge_logic_node *ev = node(FORGE_LOGIC_EVENT, FORGE_OP_ON_INTERACT);
	auto act = [&](forge_logic_op op, u32 target, s32 p = 0) {
		forge_logic_node *a = node(FORGE_LOGIC_ACTION, op);
		a->target_uid_a = target;
		a->param_int_a = p;
		wire(ev, a);
		return a;
	};
	act(FORGE_OP_OPEN_DOOR, door->uid);
	act(FORGE_OP_OPEN_DOOR, crate->uid); // wrong category: nothing
	act(FORGE_OP_DISABLE_OBJECT, crate->uid);
	act(FORGE_OP_SPAWN_OBJECT, crate->uid);
	act(FORGE_OP_OBJECTIVE_COMPLETE, 0, 0);
	act(FORGE_OP_ACTIVATE_ELEVATOR, 0);
	act(FORGE_OP_SPAWN_AI, 0);
	act(FORGE_OP_SPAWN_WAVE, 0, 3);
	LogMark mark;
	forgeLogicFireEvent(FORGE_OP_ON_INTERACT, 0);
	EXPECT_EQ(0, door->props.door.locked);
	EXPECT_EQ(1u, mark.count("GRID.LOGIC: open door uid=1 'vault' (no live doorobj, unlocked)"));
	EXPECT_EQ(1u, mark.count("GRID.LOGIC: open door"));
	EXPECT_EQ(0, crate->enabled);
	EXPECT_EQ(3, forgeObjectCount());
	EXPECT_EQ(FORGE_OBJ_COMPLETE, forgeObjectiveGet(0)->status);
	EXPECT_EQ(1u, mark.count("GRID.LOGIC: action op=23 (runtime placeholder)"));

	// Lock writes the third property byte of any interactable.
	forge_object *lift = forgeObjectAllocate(FORGE_CAT_COUNT, "base:elevator_2stop");
	forgeCoreTick();
	forge_logic_node *ev2 = node(FORGE_LOGIC_EVENT, FORGE_OP_ON_SWITCH);
	forge_logic_node *lock = node(FORGE_LOGIC_ACTION, FORGE_OP_LOCK_DOOR);
	lock->target_uid_a = lift->uid;
	forge_logic_node *destroy = node(FORGE_LOGIC_ACTION, FORGE_OP_DESTROY_OBJECT);
	destroy->target_uid_a = crate->uid;
	wire(ev2, lock);
	wire(lock, destroy);
	forgeLogicFireEvent(FORGE_OP_ON_SWITCH, 0);
	EXPECT_EQ(1, lift->props.elevator.loop);
	EXPECT_EQ(nullptr, forgeObjectFindByUid(crate->uid));
	EXPECT_EQ(1u, mark.count("GRID.LOGIC: destroy uid=2 'base:prop_crate_small'"));
}

TEST_F(ForgeLogic, ChainOf200ConditionsStopsAtTheDepthCap)
{
	forge_logic_node *ev = node(FORGE_LOGIC_EVENT, FORGE_OP_ON_ROUND_START);
	forge_logic_node *prev = ev;
	for (s32 i = 0; i < 200; i++) {
		forge_logic_node *c = node(FORGE_LOGIC_CONDITION, FORGE_OP_PLAYER_COUNT);
		forgeCopyStr(c->label, std::to_string(i).c_str(), 32);
		wire(prev, c);
		// Messages beside the levels round the cap tell how deep the chain ran.
		if (i >= 126 && i <= 128) {
			wire(c, message(("depth " + std::to_string(i)).c_str()));
		}
		prev = c;
	}
	asMapFile();
	LogMark mark;
	forgeLogicFireEvent(FORGE_OP_ON_ROUND_START, 0);
	EXPECT_EQ(1u, mark.count("GRID.LOGIC: recursion depth cap hit"));
	// Levels 1-129 run: the event's own following is level 1, the conditions 0-127 follow theirs.
	EXPECT_EQ(1u, mark.count("HUD message 'depth 127'"));
	EXPECT_EQ(0u, mark.count("HUD message 'depth 128'"));
	EXPECT_EQ(0u, mark.count("firing budget exhausted"));
}

TEST_F(ForgeLogic, ChannelPingPongEndsWithinTheBudget)
{
	// "a" changing sets "b", "b" changing sets "a" back, through 127 action nodes on each side: the chain runs
	// until the firing budget ends it.
	forge_logic_node *ea = node(FORGE_LOGIC_EVENT, FORGE_OP_ON_CHANNEL);
	forgeCopyStr(ea->param_text_a, "a", 128);
	forge_logic_node *eb = node(FORGE_LOGIC_EVENT, FORGE_OP_ON_CHANNEL);
	forgeCopyStr(eb->param_text_a, "b", 128);
	for (s32 k = 0; k < 127; k++) {
		forge_logic_node *p = node(FORGE_LOGIC_ACTION, FORGE_OP_SET_CHANNEL);
		forgeCopyStr(p->param_text_a, "b", 128);
		p->param_int_a = k % 2 == 0;
		wire(ea, p);
		forge_logic_node *q = node(FORGE_LOGIC_ACTION, FORGE_OP_SET_CHANNEL);
		forgeCopyStr(q->param_text_a, "a", 128);
		q->param_int_a = k % 2 == 1;
		wire(eb, q);
	}
	asMapFile();
	LogMark mark;
	forgeChannelSet("a", 1);
	EXPECT_EQ(1u, mark.count("GRID.LOGIC: firing budget exhausted"));
	EXPECT_LE(mark.count("GRID.LOGIC: recursion depth cap hit"), 1u);
	EXPECT_LE(mark.count("GRID.LOGIC: channel '"), 255u);
}

TEST_F(ForgeLogic, NestedChannelFiringsShareOneDepthCount)
{
	// A ring of 32 channels, each change setting the next one on, through five action nodes per channel:
	// every hop is a nested channel firing, and a channel's new state is stored only once its chain has run,
	// so each set is a change. Were the depth reset by each nested firing, the stack
	// would grow by a level with every action node and the cap would never be met; counted from the
	// outermost firing, the chain stops at the cap.
	forge_logic_node *ev[32];
	for (s32 i = 0; i < 32; i++) {
		ev[i] = node(FORGE_LOGIC_EVENT, FORGE_OP_ON_CHANNEL);
		forgeCopyStr(ev[i]->param_text_a, ("c" + std::to_string(i)).c_str(), 128);
	}
	for (s32 i = 0; i < 32; i++) {
		for (s32 r = 0; r < 5; r++) {
			forge_logic_node *a = node(FORGE_LOGIC_ACTION, FORGE_OP_SET_CHANNEL);
			forgeCopyStr(a->param_text_a, ("c" + std::to_string((i + 1) % 32)).c_str(), 128);
			a->param_int_a = 1;
			wire(ev[i], a);
		}
	}
	asMapFile();
	LogMark mark;
	forgeChannelSet("c0", 1);
	EXPECT_EQ(1u, mark.count("GRID.LOGIC: recursion depth cap hit"));
	EXPECT_LE(mark.count("GRID.LOGIC: firing budget exhausted"), 1u);
	EXPECT_LE(mark.count("GRID.LOGIC: channel '"), 161u);
}

TEST_F(ForgeLogic, DoubledFanOutOf40LevelsEndsWithinTheBudget)
{
	forge_logic_node *ev = node(FORGE_LOGIC_EVENT, FORGE_OP_ON_KILL);
	forge_logic_node *prev = ev;
	for (s32 i = 0; i < 40; i++) {
		forge_logic_node *c = node(FORGE_LOGIC_CONDITION, FORGE_OP_KILL_COUNT_GE);
		wire(prev, c);
		wire(prev, c);
		prev = c;
	}
	asMapFile();
	LogMark mark;
	forgeLogicFireEvent(FORGE_OP_ON_KILL, 0);
	EXPECT_EQ(1u, mark.count("GRID.LOGIC: firing budget exhausted"));
	// A later firing starts with a fresh budget.
	forgeLogicFireEvent(FORGE_OP_ON_KILL, 0);
	EXPECT_EQ(2u, mark.count("GRID.LOGIC: firing budget exhausted"));
}

} // namespace
