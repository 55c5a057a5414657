/*
 * Builds small model files in memory, promotes their stored addresses to pointers, and checks the
 * node tree, rw data, matrix searches and display list walk that result. The body and head structs
 * write bytes through a ModelFileBuilder and keep the file offset of each node they add; Loaded
 * promotes those bytes in its constructor and turns the offsets into pointers, valid only while it
 * lives. Tests that read rw data call modelAllocateRwData on the loaded definition first, then
 * build an Instance over it. Refusal tests change a good body before loading and look for the log
 * line that the load adds.
 */
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

#include "lib/model.h"
#include "model_fixture.h"
#include "system.h"

using qvtest::ModelBlock;
using qvtest::ModelFileBuilder;
using MB = ModelFileBuilder;

namespace {

// Callers pass the ring count taken before the action as since, so a matching line left by an
// earlier test or case does not count.
bool logHas(const char *needle, s32 since = 0)
{
	for (s32 i = since; i < sysLogRingGetCount(); i++) {
		const char *line = sysLogRingGetLine(i);
		if (line && strstr(line, needle)) {
			return true;
		}
	}
	return false;
}

/* Runs body in this (child) process with a one-second alarm and exits 0
 * when it holds: a crash, a hang or a failed check fails the test. */
[[noreturn]] void probe(const std::function<bool()> &body)
{
	// The default action of SIGALRM kills the process, so a hang ends as death by signal and not
	// as exit code 0.
	alarm(1);
	// _exit skips the exit handlers and stdio buffers inherited from the parent. A false result
	// gives 3, which fails the wait for 0.
	_exit(body() ? 0 : 3);
}

/*
 * A small body: a position root (part 1) with a dl node, a distance switch
 * holding a bbox, a toggle holding a position (part 3, half rotation and
 * half yaw) and a gun display-list node.
 */
struct Body {
	MB b;
	// These are byte offsets in the built file, not addresses, and they stay usable when the load
	// is refused.
	uint32_t root, dl, distance, bbox, toggle, pos2, gundl, dlVerts, gunOpa, gunXlu;

	explicit Body(size_t align = 8)
	{
		// Has to come before the first record, because each add call hands back an offset that
		// later calls store.
		b.setRecordAlign(align);
		// The root uses matrix 0 and pos2 uses 1, 2 and 3, so four is the smallest count that
		// loads.
		b.setNumMatrices(4);
		root = b.addNode(MB::POSITION, b.addPosition(0, 10, 0, 1, 0));
		b.setRoot(root);

		// The second argument puts the array 4 bytes past an 8-byte boundary, which the colour
		// array test depends on.
		dlVerts = b.addVertices(10, 4);
		dl = b.addNode(MB::DL, b.addDl(b.addGdl(), b.addGdl(), dlVerts, 10, 3));
		b.link(root, dl);

		distance = b.addNode(MB::DISTANCE);
		b.link(root, distance);
		bbox = b.addNode(MB::BBOX, b.addBbox(7, -1, 1, -1, 1, -1, 1));
		b.link(distance, bbox);
		// The record names its target node, so it can only be written once bbox has an offset. The
		// toggle below follows the same order with pos2.
		b.setRodata(distance, b.addDistance(0, 1000, bbox));

		toggle = b.addNode(MB::TOGGLE);
		b.link(root, toggle);
		pos2 = b.addNode(MB::POSITION | MB::HALFROT | MB::HALFYAW, b.addPosition(5, 0, 0, 3, 1, 2, 3));
		b.link(toggle, pos2);
		b.setRodata(toggle, b.addToggle(pos2));

		gunOpa = b.addGdl();
		gunXlu = b.addGdl();
		gundl = b.addNode(MB::GUNDL, b.addGundl(gunOpa, gunXlu, b.addVertices(4), 4));
		b.link(pos2, gundl);

		// The part numbers are given out of order (5, 2, 9) so that the sort done at load has
		// something to do.
		b.setParts({{5, pos2}, {2, root}, {9, gundl}});
	}
};

// Declares block before def because def points into it. ok is 1 when the model was accepted and 0
// when it was refused.
struct Loaded {
	ModelBlock block;
	modeldef *def;
	s32 ok;

	explicit Loaded(const std::vector<uint8_t> &bytes) : block(bytes)
	{
		def = block.at<modeldef>(0);
		// Stored addresses count from MODEL_VMA: one holding MODEL_VMA plus an offset becomes the
		// block's address plus that offset.
		ok = modelPromoteOffsetsToPointers(def, MODEL_VMA, block.addr(), block.len());
	}

	template <typename T> T *at(uint32_t off) { return block.at<T>(off); }
};

TEST(ModelPromotion, PromotesPointersAndSortsParts)
{
	Body body;
	Loaded m(body.b.bytes());
	// Stops here on a refused model, whose fields would still hold stored addresses that must not
	// be followed.
	ASSERT_EQ(m.ok, 1);

	modeldef *def = m.def;
	EXPECT_EQ(def->rootnode, m.at<modelnode>(body.root));
	modelnode *root = def->rootnode;
	EXPECT_EQ(root->child, m.at<modelnode>(body.dl));
	EXPECT_EQ(root->child->next, m.at<modelnode>(body.distance));
	EXPECT_EQ(m.at<modelnode>(body.distance)->child, m.at<modelnode>(body.bbox));
	EXPECT_EQ(m.at<modelnode>(body.bbox)->parent, m.at<modelnode>(body.distance));

	modelrodata_dl *dl = &m.at<modelnode>(body.dl)->rodata->dl;
	EXPECT_EQ((void *)dl->vertices, (void *)m.at<u8>(body.dlVerts));
	// This field gets the start of the block, not the colour table; the table's place is worked
	// out from the vertices when rw data is set up.
	EXPECT_EQ(dl->colours, (void *)m.block.addr());
	// Display lists stay as stored until the loader converts them.
	EXPECT_EQ((uintptr_t)m.at<modelnode>(body.gundl)->rodata->gundl.opagdl, (uintptr_t)MB::ptr(body.gunOpa));
	EXPECT_EQ(m.at<modelnode>(body.gundl)->rodata->gundl.baseaddr, (void *)m.block.addr());

	// The part numbers lie directly behind the node pointers, so with three parts they begin where
	// parts[3] would be. Pointers and numbers must be sorted together or a number would find the
	// wrong node.
	s16 *nums = (s16 *)&def->parts[def->numparts];
	EXPECT_EQ(nums[0], 2);
	EXPECT_EQ(nums[1], 5);
	EXPECT_EQ(nums[2], 9);
	EXPECT_EQ(modelGetPart(def, 9), m.at<modelnode>(body.gundl));
	EXPECT_EQ(modelGetPart(def, 2), m.at<modelnode>(body.root));
	EXPECT_EQ(modelGetPart(def, 5), m.at<modelnode>(body.pos2));
	// 10 lies above the highest number and 1 below the lowest, so the lookup is tried past both
	// ends of the table.
	EXPECT_EQ(modelGetPart(def, 10), nullptr);
	EXPECT_EQ(modelGetPart(def, 1), nullptr);
	EXPECT_EQ(modelGetPartRodata(def, 9), m.at<modelnode>(body.gundl)->rodata);
}

TEST(ModelPromotion, FourByteAlignedRecordsLoadAndWalk)
{
	// The console data converter aligns nodes, records and part tables to 4 bytes only.
	Body body(4);
	// Makes sure the root really is off an 8-byte boundary; otherwise the test would pass without
	// trying the case.
	ASSERT_EQ(body.root % 8, 4u);
	Loaded m(body.b.bytes());
	ASSERT_EQ(m.ok, 1);
	EXPECT_EQ(modelGetPart(m.def, 9), m.at<modelnode>(body.gundl));
	// modelGetPartNode takes a position in the sorted table, not a part number: position 0 holds
	// part 2, the root, and position 3 is one past the last of three.
	EXPECT_EQ(modelGetPartNode(m.def, 0), m.at<modelnode>(body.root));
	EXPECT_EQ(modelGetPartNode(m.def, 3), nullptr);

	modelAllocateRwData(m.def);
	// rwdatalen counts 32-bit words. The spare word keeps the buffer from being empty.
	std::vector<u32> rw((size_t)m.def->rwdatalen + 1, 0);
	std::vector<Mtxf> mtx(4);
	model inst{};
	modelInit(&inst, m.def, rw.data(), 1);
	modelrenderdata rd{};
	rd.unk10 = mtx.data();
	modelSetMatrices(&rd, &inst);
	// Row 3 holds the translation. The root stands at (0, 10, 0), and pos2 is offset by 5 in x
	// from a root whose x is 0.
	EXPECT_EQ(mtx[0].m[3][1], 10);
	EXPECT_EQ(mtx[1].m[3][0], 5);
	modelUpdateRelations(&inst);
	modelnode *node = NULL;
	Gfx *gdl = NULL;
	s32 lists = 0;
	// Both cursors start null, and a null node ends the walk. That last call also yields no list,
	// so only non-null lists are counted: two from dl and two from gundl.
	do {
		modelIterateDisplayLists(m.def, &node, &gdl);
		lists += gdl != NULL;
	} while (node);
	EXPECT_EQ(lists, 4);
}

TEST(ModelPromotion, EmptyPartTableFindsNothing)
{
	// setParts is not called here, so the lookup runs on a table with no entries.
	MB b;
	uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
	b.setRoot(root);
	b.setNumMatrices(1);
	Loaded m(b.bytes());
	ASSERT_EQ(m.ok, 1);
	EXPECT_EQ(modelGetPart(m.def, 0), nullptr);
}

/* Each mutation makes the body malformed in one way; the model is refused and the block left as stored. */
struct BadCase {
	const char *name;
	std::function<void(Body &)> mutate;
};

TEST(ModelPromotion, RejectsMalformedModelsWithoutTouchingThem)
{
	// One megabyte, well past the end of these small bodies. Being a constant, it can be used in
	// the lambdas that capture nothing.
	const uint32_t far = 0x00100000;
	// The mutations write to fixed places in the stored layout. In the header, 0 is the root
	// pointer, 16 the part table pointer and 24 the part count; in a node, 8 is the rodata pointer
	// and 24 the next pointer.
	std::vector<BadCase> cases = {
		{"root outside the block", [&](Body &x) { x.b.put64(0, MB::VMA + far); }},
		{"root below the segment", [](Body &x) { x.b.put64(0, 0x04000000); }},
		{"misaligned node", [](Body &x) { x.b.put64(0, MB::ptr(x.root + 4)); }},
		{"node overruns the block", [](Body &x) { x.b.put64(0, MB::ptr(((uint32_t)x.b.size() - 40) & ~7u)); }},
		{"rodata overruns the block", [](Body &x) { x.b.setRodata(x.bbox, (uint32_t)x.b.size() - 12); }},
		{"misaligned rodata", [](Body &x) { x.b.setRodata(x.dl, x.b.get64(x.dl + 8) - MB::VMA + 4); }},
		{"null rodata", [](Body &x) { x.b.setRodata(x.bbox, 0); }},
		{"vertex array outside", [](Body &x) {
			// The node stores an address, so subtracting the base gives the record's offset in the
			// file.
			uint32_t r = (uint32_t)(x.b.get64(x.dl + 8) - MB::VMA);
			// 30000 vertices of 12 bytes would need 360000 bytes, far more than the block has.
			x.b.put16(r + 32, 30000);
		}},
		{"negative vertex count", [](Body &x) {
			uint32_t r = (uint32_t)(x.b.get64(x.gundl + 8) - MB::VMA);
			// 0xffff reads as -1 in a signed 16-bit count.
			x.b.put16(r + 32, 0xffff);
		}},
		{"colour array outside", [](Body &x) {
			uint32_t r = (uint32_t)(x.b.get64(x.dl + 8) - MB::VMA);
			x.b.put16(r + 38, 60000);
		}},
		{"display list outside", [](Body &x) {
			uint32_t r = (uint32_t)(x.b.get64(x.gundl + 8) - MB::VMA);
			x.b.put64(r + 8, MB::VMA + far);
		}},
		{"part table overruns", [](Body &x) { x.b.put16(24, 2000); }},
		{"negative part count", [](Body &x) { x.b.put16(24, 0xfff0); }},
		{"part names a node outside the tree", [](Body &x) {
			uint32_t parts = (uint32_t)(x.b.get64(16) - MB::VMA);
			// The new node is well formed but is not linked to any parent, so a walk from the root
			// does not reach it.
			x.b.putPtr(parts, x.b.addNode(MB::BBOX, x.b.addBbox(0, 0, 0, 0, 0, 0, 0)));
		}},
		{"texture configurations overrun", [](Body &x) { x.b.setTexConfigs(x.b.addTexConfigs(1), 5); }},
		{"matrix index out of range", [](Body &x) { x.b.setNumMatrices(2); }},
		{"child names another parent", [](Body &x) { x.b.setParent(x.dl, x.toggle); }},
		{"root has a parent", [](Body &x) { x.b.setParent(x.root, x.dl); }},
		{"toggle target outside its children", [](Body &x) {
			uint32_t r = (uint32_t)(x.b.get64(x.toggle + 8) - MB::VMA);
			// dl is a sibling of the toggle, so the target is a valid node but not one the toggle
			// could switch.
			x.b.putPtr(r, x.dl);
		}},
		{"records overlap", [](Body &x) { x.b.setRodata(x.bbox, x.b.get64(x.dl + 8) - MB::VMA); }},
		{"rodata inside a vertex array", [](Body &x) { x.b.setRodata(x.bbox, x.dlVerts + 4); }},
		{"pointer with high bits", [](Body &x) { x.b.put64(x.dl + 24, (1ull << 40) + MB::ptr(x.distance)); }},
		{"display list without an end", [](Body &x) {
			// A command takes 16 bytes, so the third and last one, the end command, starts at list
			// + 32.
			uint32_t list = x.b.addGdl(3);
			x.b.put32(list + 32, 0xBF000000u); // a triangle where the end was, the block's last bytes
			x.b.putPtr((uint32_t)(x.b.get64(x.gundl + 8) - MB::VMA) + 8, list);
		}},
		{"display list ending only inside a rectangle's words", [](Body &x) {
			// The rectangle at 0 takes the commands at 16 and 32 as its own words, so the end
			// codes there are data. The walk goes on at 48, which is past the block. A plain scan
			// for an end code would wrongly accept this list.
			uint32_t list = x.b.addGdl(3);
			x.b.put32(list, 0xE4000000u); // a textured rectangle: the next two commands are its words
			x.b.put32(list + 16, 0xB8000000u);
			x.b.put32(list + 32, 0xB8000000u);
			x.b.putPtr((uint32_t)(x.b.get64(x.dl + 8) - MB::VMA), list);
		}},
		{"vertex colour index past the colour table", [](Body &x) {
			// Byte 7 of a 12-byte vertex holds the colour index times four. The last vertex,
			// number 9, gets index 3 where only 0 to 2 exist.
			x.b.put8(x.dlVerts + 9 * 12 + 7, 3 << 2); // the node has three colours
		}},
	};

	for (BadCase &c : cases) {
		SCOPED_TRACE(c.name);
		Body body;
		c.mutate(body);
		// Taken after the mutation, so the comparison below is against the malformed bytes and not
		// the good body.
		std::vector<uint8_t> stored = body.b.bytes();
		s32 since = sysLogRingGetCount();
		Loaded m(stored);
		EXPECT_EQ(m.ok, 0);
		// Holds only if every check is done before the first pointer is written; a refusal halfway
		// through promotion would leave changed bytes.
		EXPECT_EQ(memcmp(m.block.data(), stored.data(), stored.size()), 0);
		EXPECT_TRUE(logHas("MODELDEF: model rejected", since));
	}
}

TEST(ModelPromotion, ListsEndInsideTheBlock)
{
	// A list whose end follows a rectangle's extra words, and one ending in
	// a branch, load; the colour index of the last colour is in the table.
	Body body;
	// The rectangle at 0 takes the commands at 16 and 32, which leaves the end command at 48 as
	// the real end.
	uint32_t rect = body.b.addGdl(4);
	body.b.put32(rect, 0xE4000000u);
	body.b.put32(rect + 16, 0xBF000000u);
	uint32_t branch = body.b.addGdl(2);
	// Replaces the end command, so the list is accepted only if a branch also counts as an end.
	body.b.put32(branch + 16, 0x06010000u);
	uint32_t r = (uint32_t)(body.b.get64(body.dl + 8) - MB::VMA);
	body.b.putPtr(r, rect);
	body.b.putPtr(r + 8, branch);
	body.b.put8(body.dlVerts + 9 * 12 + 7, 2 << 2);
	Loaded m(body.b.bytes());
	ASSERT_EQ(m.ok, 1);

	// The block's length is known for the lists' readers (once the loader
	// has turned the lists' stored addresses into pointers into the block).
	EXPECT_EQ(modelDefBlockBytesFrom(m.def, m.block.data() + rect), m.block.len() - rect);
	// The address one past the last byte has nothing left to read.
	EXPECT_EQ(modelDefBlockBytesFrom(m.def, m.block.data() + m.block.len()), 0u);
	modeldef other = {};
	EXPECT_EQ(modelDefBlockBytesFrom(&other, &other), 0u) << "never promoted";
}

TEST(ModelPromotion, MalformedListsAndColoursEndQuicklyInAChild)
{
	// Each refusal happens in a child that must finish within a second and
	// without a fault; the list without an end is the last thing stored.
	const std::pair<const char *, std::function<void(Body &)>> cases[] = {
		{"display list without an end", [](Body &x) {
			uint32_t list = x.b.addGdl(1);
			// Overwrites the list's only command, so no end is left before the block stops.
			x.b.put32(list, 0xBF000000u);
			x.b.putPtr((uint32_t)(x.b.get64(x.dl + 8) - MB::VMA), list);
		}},
		{"vertex colour index past the colour table", [](Body &x) { x.b.put8(x.dlVerts + 7, 63 << 2); }},
	};
	for (const auto &c : cases) {
		Body body;
		c.second(body);
		const std::vector<uint8_t> bytes = body.b.bytes();
		auto check = [&] {
			// Exactly the stored bytes, so a read past them is caught.
			std::vector<uint64_t> words((bytes.size() + 7) / 8);
			// The 64-bit words give the copy the 8-byte alignment that the model's pointers need.
			memcpy(words.data(), bytes.data(), bytes.size());
			s32 since = sysLogRingGetCount();
			s32 ok = modelPromoteOffsetsToPointers((modeldef *)words.data(), MODEL_VMA, (uintptr_t)words.data(),
				(u32)bytes.size());
			// The case name doubles as the text expected in the log. The log is searched in here
			// because lines written by the child do not reach the parent's ring.
			return ok == 0 && logHas(c.first, since);
		};
		EXPECT_EXIT(probe(check), testing::ExitedWithCode(0), "")
			<< c.first;
	}
}

TEST(ModelPromotion, CyclicNextStopsWithWarning)
{
	Body body;
	body.b.setNext(body.gundl, 0);
	// The toggle's last child loops back to an earlier sibling of the root's children.
	body.b.setNext(body.toggle, body.dl);
	s32 since = sysLogRingGetCount();
	Loaded m(body.b.bytes());
	EXPECT_EQ(m.ok, 0);
	EXPECT_TRUE(logHas("MODELDEF: promotion stopped at repeated/deep node=", since));
	// seen=1 marks a node met twice; the node limit is logged with seen=0.
	EXPECT_TRUE(logHas("seen=1", since));
}

TEST(ModelPromotion, TreeOfMoreThan4096NodesStopsWithWarning)
{
	// With 0 the tree has exactly 4096 nodes and loads; with 1 it has 4097 and is refused.
	for (int extra : {0, 1}) {
		MB b;
		b.setNumMatrices(1);
		uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
		b.setRoot(root);
		// Counts from 1 because the root is already one of the nodes: extra 0 adds 4095 children.
		for (int i = 1; i < 4096 + extra; i++) {
			b.link(root, b.addNode(0x0a, b.addBbox(0, 0, 0, 0, 0, 0, 0)));
		}
		s32 since = sysLogRingGetCount();
		Loaded m(b.bytes());
		EXPECT_EQ(m.ok, extra ? 0 : 1) << extra;
		EXPECT_EQ(logHas("seen=0 count=4096 cap=4096", since), extra == 1);
	}
}

TEST(ModelPromotion, ShortOrUnalignedBlocksAreRefused)
{
	Body body;
	std::vector<uint8_t> bytes = body.b.bytes();
	ModelBlock block(bytes);
	EXPECT_EQ(modelPromoteOffsetsToPointers(block.at<modeldef>(0), MODEL_VMA, block.addr(), 40), 0);
	// A block cut short inside the tree.
	EXPECT_EQ(modelPromoteOffsetsToPointers(block.at<modeldef>(0), MODEL_VMA, block.addr(), 200), 0);
	// Also shows that the first refusal left the block intact for the second call.
	EXPECT_EQ(memcmp(block.data(), bytes.data(), bytes.size()), 0);
}

/* [SECTION] rw data, heads and searches */

struct Instance {
	model m{};
	std::vector<u32> rw;
	std::vector<Mtxf> mtx;

	// words is the rw size the test needs, which may include room for a head attached later. The
	// model keeps pointers into both vectors, so they must not be resized afterwards.
	Instance(modeldef *def, size_t words)
	{
		// The fill is not zero, so a field that reads as 0 or null was set by the code under test
		// and not by a cleared buffer.
		rw.assign(words + 8, 0xdeadbeef);
		mtx.resize(def->nummatrices > 0 ? def->nummatrices : 1);
		modelInit(&m, def, rw.data(), 1);
		m.matrices = mtx.data();
	}
};

/* A body of 30 rw words: chr info root (24), head spot (4), toggle (1), distance (1). */
struct ChrBody {
	// Words are handed out in tree order: root 0 to 23, head spot 24 to 27, toggle 28, distance
	// 29. The held position node takes none.
	MB b;
	uint32_t root, headspot, toggle, distance, held;

	ChrBody()
	{
		b.setNumMatrices(2);
		root = b.addNode(MB::CHRINFO, b.addChrInfo(0, 0));
		b.setRoot(root);
		headspot = b.addNode(MB::HEADSPOT, b.addHeadspot());
		b.link(root, headspot);
		toggle = b.addNode(MB::TOGGLE);
		b.link(root, toggle);
		held = b.addNode(MB::POSITIONHELD, b.addPositionHeld(0, 50, 0, 1));
		b.link(toggle, held);
		b.setRodata(toggle, b.addToggle(held));
		distance = b.addNode(MB::DISTANCE);
		b.link(root, distance);
		b.setRodata(distance, b.addDistance(0, 100, 0));
	}
};

/* A head of 26 rw words: position root, four dl nodes (6 each), a toggle and a distance. */
struct Head {
	// The root takes no words, so the dl nodes start at 0, 6, 12 and 18, the toggle is at 24 and
	// the distance at 25.
	MB b;
	uint32_t root, dls[4], toggle, distance;

	Head()
	{
		b.setNumMatrices(1);
		root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
		b.setRoot(root);
		for (auto &d : dls) {
			d = b.addNode(MB::DL, b.addDl(b.addGdl(), 0, b.addVertices(3), 3, 2));
			b.link(root, d);
		}
		toggle = b.addNode(MB::TOGGLE, b.addToggle(0));
		b.link(root, toggle);
		distance = b.addNode(MB::DISTANCE, b.addDistance(0, 1, 0));
		b.link(root, distance);
	}
};

TEST(ModelRwData, HeadFollowsBodyData)
{
	ChrBody body;
	Head head;
	Loaded bm(body.b.bytes());
	Loaded hm(head.b.bytes());
	ASSERT_EQ(bm.ok, 1);
	ASSERT_EQ(hm.ok, 1);

	modelAllocateRwData(bm.def);
	modelAllocateRwData(hm.def);
	EXPECT_EQ(bm.def->rwdatalen, 30);
	EXPECT_EQ(hm.def->rwdatalen, 26);

	// 30 words for the body and 26 for the head, which is attached after the instance is made.
	Instance inst(bm.def, 56);
	EXPECT_EQ(inst.m.unk00 & 1, 1);
	EXPECT_EQ(inst.m.rwdatalen, -1);
	EXPECT_EQ(inst.m.scale, 1.0f);

	modelnode *spot = bm.at<modelnode>(body.headspot);
	// Returns the number of words the head adds, and raises the body's own length from 30 to 56.
	EXPECT_EQ(modelAttachHead(&inst.m, bm.def, spot, hm.def), 26);
	EXPECT_EQ(bm.def->rwdatalen, 56);
	// modelInit ran before the head was attached and set up only the body's nodes, so the head's
	// need their own pass.
	modelInitRwData(&inst.m, hm.def->rootnode);

	EXPECT_EQ(spot->child, hm.def->rootnode);
	EXPECT_EQ(hm.def->rootnode->parent, spot);

	// Body nodes index from word 0, head nodes from word 30.
	EXPECT_EQ(modelGetNodeRwData(&inst.m, bm.def->rootnode), (void *)&inst.rw[0]);
	EXPECT_EQ(modelGetNodeRwData(&inst.m, spot), (void *)&inst.rw[24]);
	modelnode *firstdl = hm.at<modelnode>(head.dls[0]);
	EXPECT_EQ(modelGetNodeRwData(&inst.m, firstdl), (void *)&inst.rw[30]);
	// Word 25 of the head after the body's 30 is word 55, the last of the 56.
	EXPECT_EQ(modelGetNodeRwData(&inst.m, hm.at<modelnode>(head.distance)), (void *)&inst.rw[55]);

	modelrwdata_dl *rw = (modelrwdata_dl *)modelGetNodeRwData(&inst.m, firstdl);
	EXPECT_EQ((void *)rw->vertices, (void *)firstdl->rodata->dl.vertices);
	EXPECT_EQ((void *)rw->gdl, (void *)firstdl->rodata->dl.opagdl);

	// Toggles start visible, distance switches not.
	EXPECT_EQ(((modelrwdata_toggle *)modelGetNodeRwData(&inst.m, bm.at<modelnode>(body.toggle)))->visible, 1);
	EXPECT_EQ(((modelrwdata_distance *)modelGetNodeRwData(&inst.m, bm.at<modelnode>(body.distance)))->visible, 0);
}

TEST(ModelRwData, ChrInfoResetKeepsExtraTurn)
{
	ChrBody body;
	Loaded bm(body.b.bytes());
	ASSERT_EQ(bm.ok, 1);
	modelAllocateRwData(bm.def);
	Instance inst(bm.def, 30);
	modelrwdata_chrinfo *chr = (modelrwdata_chrinfo *)modelGetNodeRwData(&inst.m, bm.def->rootnode);
	// All three fields get values other than 0, so the second initialisation shows which it clears
	// and which it keeps.
	chr->unk58 = 0.25f;
	chr->yrot = 2;
	chr->pos.x = 3;
	modelInitRwData(&inst.m, bm.def->rootnode);
	EXPECT_EQ(chr->unk58, 0.25f);
	EXPECT_EQ(chr->yrot, 0.0f);
	EXPECT_EQ(chr->pos.x, 0.0f);
}

TEST(ModelRwData, ColourArrayFollowsVerticesOnEightByteBoundary)
{
	Body body;
	Loaded m(body.b.bytes());
	ASSERT_EQ(m.ok, 1);
	modelAllocateRwData(m.def);
	Instance inst(m.def, m.def->rwdatalen);
	modelnode *dl = m.at<modelnode>(body.dl);
	uintptr_t vtx = (uintptr_t)dl->rodata->dl.vertices;
	// The padding exists only because the array starts 4 bytes off: its 120 bytes are a multiple
	// of 8 and keep that remainder, so 4 more reach the boundary.
	ASSERT_EQ(vtx % 8, 4u);
	modelrwdata_dl *rw = (modelrwdata_dl *)modelGetNodeRwData(&inst.m, dl);
	EXPECT_EQ((uintptr_t)rw->colours, vtx + 120 + 4);
}

TEST(ModelRwData, OversizedHeadIsNotAttached)
{
	ChrBody body;
	Head head;
	Loaded bm(body.b.bytes());
	Loaded hm(head.b.bytes());
	modelAllocateRwData(bm.def);
	// 0x7ff0 is 32752, and 26 more makes 32778, above the signed 16-bit limit of 32767. It is set
	// after the allocation so the node indexes stay real.
	bm.def->rwdatalen = 0x7ff0;
	Instance inst(bm.def, 30);
	modelnode *spot = bm.at<modelnode>(body.headspot);
	EXPECT_EQ(modelAttachHead(&inst.m, bm.def, spot, hm.def), 0);
	EXPECT_EQ(bm.def->rwdatalen, 0x7ff0);
	EXPECT_EQ(((modelrwdata_headspot *)modelGetNodeRwData(&inst.m, spot))->headmodeldef, nullptr);
}

TEST(ModelRwData, HeadWithMatricesPastTheBodyIsNotAttached)
{
	ChrBody body;
	MB hb;
	hb.setNumMatrices(5);
	// Matrix 4 is valid among the head's own five, so the head loads by itself. The conflict
	// appears only against a body with matrices 0 and 1.
	uint32_t hroot = hb.addNode(MB::POSITION, hb.addPosition(0, 0, 0, 0, 4));
	hb.setRoot(hroot);
	Loaded bm(body.b.bytes());
	Loaded hm(hb.bytes());
	ASSERT_EQ(hm.ok, 1);
	modelAllocateRwData(bm.def);
	Instance inst(bm.def, 40);
	s32 since = sysLogRingGetCount();
	EXPECT_EQ(modelAttachHead(&inst.m, bm.def, bm.at<modelnode>(body.headspot), hm.def), 0);
	EXPECT_TRUE(logHas("MODEL: head not attached: its matrix 4 is past the body's 2 matrices", since));
	EXPECT_EQ(bm.def->rwdatalen, 30);
}

TEST(ModelSearch, MatrixIndexesAndNodes)
{
	Body body;
	Loaded m(body.b.bytes());
	ASSERT_EQ(m.ok, 1);
	modelnode *gundl = m.at<modelnode>(body.gundl);
	modelnode *bbox = m.at<modelnode>(body.bbox);
	modelnode *pos2 = m.at<modelnode>(body.pos2);
	modelnode *root = m.def->rootnode;

	// A node below the half-rotation position node: each of its three matrices.
	EXPECT_EQ(modelFindNodeMtxIndex(gundl, 0), 1);
	EXPECT_EQ(modelFindNodeMtxIndex(gundl, 0x100), 2);
	EXPECT_EQ(modelFindNodeMtxIndex(gundl, 0x200), 3);
	EXPECT_EQ(modelFindNodeMtxIndex(bbox, 0x200), -1); // the root has no third matrix
	EXPECT_EQ(modelNodeFindMtxNode(bbox), root);
	EXPECT_EQ(modelNodeFindParentMtxNode(pos2), root);
	EXPECT_EQ(modelNodeFindParentMtxNode(root), nullptr);
	EXPECT_EQ(modelNodeFindChildMtxNode(root), pos2);
	EXPECT_EQ(modelNodeFindChildMtxNode(pos2), nullptr);
	// The result is neither a child nor a parent of dl: the search runs on through later siblings
	// to the toggle and finds pos2 below it. After gundl, the last node in the tree, nothing is
	// left to find.
	EXPECT_EQ(modelNodeFindChildOrParentMtxNode(m.at<modelnode>(body.dl)), pos2);
	EXPECT_EQ(modelNodeFindChildOrParentMtxNode(gundl), nullptr);

	Instance inst(m.def, 16);
	// pos2 owns matrices 1, 2 and 3, so a search by its third index must also lead to it.
	EXPECT_EQ(modelFindNodeByMtxIndex(&inst.m, 3), pos2);
	EXPECT_EQ(modelFindNodeByMtxIndex(&inst.m, 0), root);
	EXPECT_EQ(modelFindNodeByMtxIndex(&inst.m, 7), nullptr);
	EXPECT_EQ(modelFindNodeMtx(&inst.m, gundl, 0x100), &inst.mtx[2]);
	EXPECT_EQ(modelGetRootMtx(&inst.m), &inst.mtx[0]);
}

TEST(ModelDisplayLists, IteratesOpaqueThenTranslucentAndReplaces)
{
	MB b;
	b.setNumMatrices(1);
	uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
	b.setRoot(root);
	uint32_t opa = b.addGdl(), xlu = b.addGdl();
	uint32_t gun = b.addNode(MB::GUNDL, b.addGundl(opa, xlu, 0, 0));
	b.link(root, gun);
	Loaded m(b.bytes());
	ASSERT_EQ(m.ok, 1);

	modelnode *node = NULL;
	Gfx *gdl = NULL;
	modelIterateDisplayLists(m.def, &node, &gdl);
	EXPECT_EQ(node, m.at<modelnode>(gun));
	// Promotion leaves list addresses as stored, so they are compared with the builder's address
	// and not with a pointer into the block.
	EXPECT_EQ((uintptr_t)gdl, (uintptr_t)MB::ptr(opa));
	modelIterateDisplayLists(m.def, &node, &gdl);
	EXPECT_EQ(node, m.at<modelnode>(gun));
	EXPECT_EQ((uintptr_t)gdl, (uintptr_t)MB::ptr(xlu));
	modelIterateDisplayLists(m.def, &node, &gdl);
	EXPECT_EQ(node, nullptr);
	EXPECT_EQ(gdl, nullptr);

	Gfx replacement[2];
	// The list to replace is found by its old address, so the opaque list of the same node must
	// stay unchanged.
	modelNodeReplaceGdl(m.def, m.at<modelnode>(gun), (Gfx *)(uintptr_t)MB::ptr(xlu), replacement);
	EXPECT_EQ(m.at<modelnode>(gun)->rodata->gundl.xlugdl, replacement);
	EXPECT_EQ((uintptr_t)m.at<modelnode>(gun)->rodata->gundl.opagdl, (uintptr_t)MB::ptr(opa));
}

TEST(ModelDisplayLists, IterationReachesSwitchedOffNodes)
{
	Body body;
	Loaded m(body.b.bytes());
	ASSERT_EQ(m.ok, 1);
	// Stands for a toggle that is switched off: pos2 and gundl can now be reached only through the
	// target in the toggle's record.
	m.at<modelnode>(body.toggle)->child = NULL;

	std::vector<uintptr_t> seen;
	modelnode *node = NULL;
	Gfx *gdl = NULL;
	do {
		modelIterateDisplayLists(m.def, &node, &gdl);
		if (gdl) seen.push_back((uintptr_t)gdl);
	} while (node);
	// dl opaque, dl translucent, gun opaque, gun translucent (behind the toggle).
	ASSERT_EQ(seen.size(), 4u);
	EXPECT_EQ(seen[2], (uintptr_t)MB::ptr(body.gunOpa));
	EXPECT_EQ(seen[3], (uintptr_t)MB::ptr(body.gunXlu));
}

} // namespace
