// The UV outline over the real catalog and body manager: a body registered
// in a custom slot with a model tree built here. The cap of 2048 segments
// across two display-list nodes, the depth-first order, normalising and
// clamping, and the bodies that cannot give an outline.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "assetcatalog.h"
#include "catalogmgr.h"
#include "gbi.h"
#include "lib/model.h"
#include "log_fixture.h"
#include "qvgui_skin_uv.h"

namespace {

struct Line {
	float u0, v0, u1, v1;
};

Line line(int idx)
{
	Line l;
	skinUvGetLine(idx, &l.u0, &l.v0, &l.u1, &l.v1);
	return l;
}

// A model tree of owned nodes; display-list nodes carry their vertices.
struct Tree {
	std::vector<modelnode *> nodes;
	std::vector<modelrodata *> rodata;
	std::vector<std::vector<Vtx>> verts;
	modeldef def{};

	modelnode *add(modelnode *parent, u16 type, std::vector<Vtx> v = {})
	{
		modelnode *n = new modelnode{};
		n->type = type;
		modelrodata *ro = new modelrodata{};
		verts.push_back(std::move(v));
		ro->dl.vertices = verts.back().empty() ? nullptr : verts.back().data();
		ro->dl.numvertices = (s16)verts.back().size();
		n->rodata = ro;
		n->parent = parent;
		if (parent) {
			if (!parent->child) {
				parent->child = n;
			} else {
				modelnode *last = parent->child;
				while (last->next) {
					last = last->next;
				}
				last->next = n;
				n->prev = last;
			}
		} else {
			def.rootnode = n;
		}
		nodes.push_back(n);
		rodata.push_back(ro);
		return n;
	}

	~Tree()
	{
		for (modelnode *n : nodes) {
			delete n;
		}
		for (modelrodata *r : rodata) {
			delete r;
		}
	}
};

// Vertices whose texture coordinates count up, so every segment is known.
std::vector<Vtx> ramp(int n, int base)
{
	std::vector<Vtx> v((size_t)n);
	for (int i = 0; i < n; i++) {
		v[(size_t)i].s = (s16)(base + i);
		v[(size_t)i].t = (s16)(2 * (base + i));
	}
	return v;
}

class SkinUv : public ::testing::Test {
protected:
	void SetUp() override
	{
		assetCatalogInit();
		catalogManagerBodyShutdown();
		skinUvClear();
	}
	void TearDown() override
	{
		skinUvClear();
		catalogManagerBodyShutdown();
	}

	// Registers the body in a custom slot with the tree as its loaded model.
	void registerBody(const char *id, Tree &tree)
	{
		ASSERT_NE(assetCatalogRegisterBody(id, 160, 0, 0, 0), nullptr);
		body_data_t rec{};
		rec.modeldef = &tree.def;
		catalogManagerRegisterBody(id, &rec);
	}
};

TEST_F(SkinUv, TwoLargeNodesAreCutAt2048Lines)
{
	Tree tree;
	modelnode *root = tree.add(nullptr, MODELNODETYPE_POSITION);
	tree.add(root, MODELNODETYPE_DL, ramp(1500, 0));
	tree.add(root, MODELNODETYPE_DL, ramp(700, 10000));
	registerBody("mod:uvbody", tree);

	LogMark mark;
	const int tex = 1024; // 1/32 texel units: s / (32 * 1024)
	skinUvExtract("mod:uvbody", tex, tex);
	ASSERT_EQ(skinUvGetNumLines(), 2048);
	EXPECT_EQ(mark.count("skin_uv: extracted 2048 UV lines from 'mod:uvbody'"), 1u);
	const float k = 1.0f / (32.0f * tex);
	// The first node: 1499 joins and the closing segment back to vertex 0.
	EXPECT_FLOAT_EQ(line(0).u0, 0.0f);
	EXPECT_FLOAT_EQ(line(0).u1, 1 * k);
	EXPECT_FLOAT_EQ(line(0).v1, 2 * k);
	EXPECT_FLOAT_EQ(line(1498).u1, 1499 * k);
	EXPECT_FLOAT_EQ(line(1499).u0, 1499 * k);
	EXPECT_FLOAT_EQ(line(1499).u1, 0.0f);
	// The second node gives 548 before the cap, without its closing segment.
	EXPECT_FLOAT_EQ(line(1500).u0, 10000 * k);
	EXPECT_FLOAT_EQ(line(2047).u0, 10547 * k);
	EXPECT_FLOAT_EQ(line(2047).u1, 10548 * k);
	// Outside the lines: four zeros.
	const Line none = line(2048);
	EXPECT_EQ(none.u0 + none.v0 + none.u1 + none.v1, 0.0f);
	EXPECT_EQ(line(-1).u1, 0.0f);

	skinUvClear();
	EXPECT_EQ(skinUvGetNumLines(), 0);
}

TEST_F(SkinUv, WalkIsDepthFirstAndSmallNodesAddNothing)
{
	Tree tree;
	modelnode *root = tree.add(nullptr, MODELNODETYPE_POSITION);
	modelnode *a = tree.add(root, MODELNODETYPE_POSITION);
	tree.add(a, MODELNODETYPE_DL, ramp(3, 100)); // first: under the first child
	tree.add(a, MODELNODETYPE_DL, ramp(2, 900)); // two vertices: no lines
	tree.add(root, MODELNODETYPE_DL, ramp(4, -2)); // then the root's second child, partly below 0
	tree.add(root, MODELNODETYPE_BBOX, ramp(5, 700)); // not a display list
	registerBody("mod:uvtree", tree);

	// Non-positive sizes count as 1 (a divisor of 32): 100 / 32 is clamped to 1.
	skinUvExtract("mod:uvtree", 0, -3);
	ASSERT_EQ(skinUvGetNumLines(), 3 + 4);
	EXPECT_FLOAT_EQ(line(0).u0, 1.0f);
	EXPECT_FLOAT_EQ(line(6).u0, 1.0f / 32.0f);

	skinUvExtract("mod:uvtree", 8, 16);
	ASSERT_EQ(skinUvGetNumLines(), 7);
	EXPECT_FLOAT_EQ(line(0).u0, 100.0f / 256.0f);
	EXPECT_FLOAT_EQ(line(0).v0, 200.0f / 512.0f);
	EXPECT_FLOAT_EQ(line(2).u0, 102.0f / 256.0f);
	EXPECT_FLOAT_EQ(line(2).u1, 100.0f / 256.0f);
	// The second display list: -2 .. 1, negatives clamped to 0, closed back to its first vertex.
	EXPECT_EQ(line(3).u0, 0.0f);
	EXPECT_EQ(line(3).v1, 0.0f);
	EXPECT_FLOAT_EQ(line(5).u1, 1.0f / 256.0f);
	EXPECT_FLOAT_EQ(line(6).u0, 1.0f / 256.0f);
	EXPECT_FLOAT_EQ(line(6).v0, 2.0f / 512.0f);
	EXPECT_EQ(line(6).u1, 0.0f);
}

TEST_F(SkinUv, BodiesWithoutAnOutline)
{
	Tree tree;
	tree.add(nullptr, MODELNODETYPE_DL, ramp(10, 0));
	registerBody("mod:uvok", tree);
	skinUvExtract("mod:uvok", 64, 64);
	ASSERT_EQ(skinUvGetNumLines(), 10);

	LogMark mark;
	skinUvExtract("nope", 64, 64); // unknown: the outline is emptied
	EXPECT_EQ(skinUvGetNumLines(), 0);
	EXPECT_EQ(mark.count("skin_uv: cannot resolve body 'nope'"), 1u);

	assetCatalogRegisterHead("mod:uvhead", 160, 0);
	skinUvExtract("mod:uvhead", 64, 64); // not a body
	EXPECT_EQ(mark.count("skin_uv: cannot resolve body 'mod:uvhead'"), 1u);

	skinUvExtract("mod:uvok", 64, 64);
	ASSERT_EQ(skinUvGetNumLines(), 10);
	skinUvExtract("", 64, 64);
	skinUvExtract(nullptr, 64, 64);
	EXPECT_EQ(skinUvGetNumLines(), 0);
	EXPECT_EQ(mark.count("skin_uv:"), 3u); // the two notes above and the one extraction

	// A body whose model has no root node.
	Tree empty;
	ASSERT_NE(assetCatalogRegisterBody("mod:uvempty", 161, 0, 0, 0), nullptr);
	body_data_t rec{};
	rec.modeldef = &empty.def;
	catalogManagerRegisterBody("mod:uvempty", &rec);
	skinUvExtract("mod:uvempty", 64, 64);
	EXPECT_EQ(skinUvGetNumLines(), 0);
	EXPECT_EQ(mark.count("skin_uv: no modeldef for body 'mod:uvempty'"), 1u);
}

} // namespace
