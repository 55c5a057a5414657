/*
 * Builds small model files in memory, loads them, and checks both the display-list commands that
 * modelRender and the render-mode writers produce and the answers of the hit tests. Most drawing
 * tests turn the written commands into text and compare that with expected strings; one runs the
 * list through the renderer and inspects the recorded vertices. Nodes are patched after loading to
 * point at lists owned by the test, and rw data and matrices must be in place before a render.
 * Veto hook, vertex allocator and hit margin are globals, so the test that sets one also puts it
 * back. Random rays are finally compared with a reference script run as a child process.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gbi_builder.h"
#include "gfx_pc_internal.h"
#include "gfx_recording_api.h"
#include "game/tex.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/trig.h"
#include "model_env.h"
#include "model_fixture.h"

using namespace qvtest;
using MB = ModelFileBuilder;

namespace {

// [SECTION] command dumps

/*
 * Commands as "w0:w1" in hexadecimal, separated by blanks; a second word
 * that is a known address is written as its name.
 */
struct Dump {
	// Keyed by the full address, because the lookup compares the whole second word of a command.
	std::map<uintptr_t, std::string> names;

	// Naming the same address again replaces its earlier name.
	void name(const void *p, const char *n) { names[(uintptr_t)p] = n; }

	// Covers the half-open range from..to, so an empty range gives an empty string. Numbers are
	// upper-case hexadecimal without leading zeros: words 0xB6000000 and 0x3000 become
	// "B6000000:3000".
	std::string operator()(const Gfx *from, const Gfx *to) const
	{
		std::string out;
		char buf[64];
		for (const Gfx *g = from; g < to; g++) {
			auto it = names.find(g->words.w1);
			if (it != names.end()) {
				// The blank goes in front of every command but the first, so expected strings need
				// no trailing blank.
				snprintf(buf, sizeof(buf), "%s%X:%s", out.empty() ? "" : " ", (unsigned)g->words.w0, it->second.c_str());
			} else {
				snprintf(buf, sizeof(buf), "%s%X:%X", out.empty() ? "" : " ", (unsigned)g->words.w0, (unsigned)g->words.w1);
			}
			out += buf;
		}
		return out;
	}
};

/* Runs one of the render-mode writers into a fresh list and dumps it. */
template <typename F> std::string modeDump(u32 envcolour, s32 submode, s32 zbuffer, F write)
{
	// The writers do no bounds check that the caller could see; they just advance rd.gdl, which
	// afterwards marks the end of what was written.
	Gfx list[32];
	modelrenderdata rd{};
	rd.gdl = list;
	rd.envcolour = envcolour;
	rd.fogcolour = 0x55667788;
	rd.unk30 = submode;
	rd.zbufferenabled = zbuffer;
	write(&rd);
	return Dump()(list, rd.gdl);
}

// Abbreviations of the expected commands.
#define SYNC "E7000000:0"
#define C1 "BA001402:0"
#define C2 "BA001402:100000"
// The second word is the fogcolour that modeDump stores in the render data; the two have to change
// together.
#define FOG "F8000000:55667788"
#define RMA "B900031D:C4112078"
#define RMB "B900031D:C41049D8"

TEST(ModelRenderModes, MatchTheirTables)
{
	// The "second byte" is counted from the low end: 0x11223344 has alpha 0x44 and then 0x33. Both
	// show up in the expected words, as in sub-mode 9, where A gives FB000000:44 and FA000000:33.
	const u32 A = 0x11223344; // alpha 0x44, second byte 0x33
	const u32 B = 0x112200FF; // alpha 255, second byte 0
	const u32 C = 0x11223300; // alpha 0
	const u32 D = 0x11220044; // alpha 0x44, second byte 0
	// The colours are chosen to switch branches. In sub-mode 5, A puts its alpha into
	// FB000000:FFFFFF44, B with alpha 255 leaves that command out, and D with a zero second byte
	// gets a different combine word (1F10FFFF in place of 1F10CFFF).
	struct Case {
		int type, submode;
		u32 env;
		// Under type 3 the rows with 0 here lack the sync and cycle prefix and may even be empty
		// (sub-mode 8), so they add only what differs after an opaque call. Under type 4 both
		// values write the full sequence.
		int opaque;
		const char *want;
	} cases[] = {
		{3, 4, A, 1, SYNC " " C2 " F8000000:11223344 FC26A004:1F1093FF " RMA},
		{3, 4, A, 0, RMB},
		{3, 5, A, 1, SYNC " " C2 " " FOG " FB000000:FFFFFF44 FC26EA04:1F10CFFF " RMB},
		{3, 5, D, 1, SYNC " " C2 " " FOG " FB000000:FFFFFF44 FC26EA04:1F10FFFF " RMB},
		{3, 5, B, 1, SYNC " " C2 " " FOG " FC26A004:1F1093FF " RMB},
		{3, 5, A, 0, "FC269A04:1F10FFFF"},
		{3, 5, B, 0, "FC26A004:1F1093FF"},
		{3, 7, A, 1, SYNC " " C2 " " FOG " FB000000:112233FF FC159804:5FFEDBF8 " RMA},
		{3, 7, A, 0, RMB},
		{3, 8, A, 1, SYNC " " C2 " " FOG " FB000000:11223344 FC159A04:5FFEFFF8 " RMB},
		{3, 8, A, 0, ""},
		{3, 9, A, 1, SYNC " " C2 " " FOG " FB000000:44 FC26E804:1FFCFBF8 B900031D:C4113078"},
		{3, 9, A, 0, "FA000000:33 FC26C204:1FCCDFF8 B900031D:C4113078"},
		{3, 9, C, 1, SYNC " " C2 " " FOG " FB000000:FFFFFFFF FA000000:33 FC26A004:1F1093FB " RMA},
		{3, 9, C, 0, RMB},
		{3, 0, A, 1, SYNC " " C2 " FC26A004:1F1093FF B900031D:C192078"},
		{3, 0, A, 0, "B900031D:C1849D8"},
		{4, 4, A, 1, SYNC " " C2 " F8000000:11223344 FC26A004:1F1093FF " RMA},
		{4, 4, A, 0, SYNC " " C2 " F8000000:11223344 FC26A004:1F1093FF " RMB},
		{4, 5, A, 1, SYNC " " C2 " " FOG " FB000000:FFFFFF44 FC26EA04:1F10CFFF " RMB},
		{4, 5, D, 1, SYNC " " C2 " " FOG " FB000000:FFFFFF44 FC26EA04:1F10FFFF " RMB},
		{4, 5, A, 0, SYNC " " C2 " " FOG " FB000000:FFFFFF44 FC269A04:1F10FFFF " RMB},
		{4, 5, B, 1, SYNC " " C2 " " FOG " FC26A004:1F1093FF " RMB},
		{4, 7, A, 1, SYNC " " C2 " " FOG " FB000000:112233FF FC159804:5FFEDBF8 " RMA},
		{4, 7, A, 0, SYNC " " C2 " " FOG " FB000000:112233FF FC159804:5FFEDBF8 " RMB},
		{4, 8, A, 0, SYNC " " C2 " " FOG " FB000000:11223344 FC159A04:5FFEFFF8 " RMB},
		{4, 9, A, 1, SYNC " " C2 " " FOG " FB000000:44 FC26E804:1FFCFBF8 B900031D:C4113078"},
		{4, 9, A, 0, SYNC " " C2 " " FOG " FB000000:44 FA000000:33 FC26C204:1FCCDFF8 B900031D:C4113078"},
		{4, 9, C, 1, SYNC " " C2 " " FOG " FB000000:FFFFFFFF FA000000:33 FC26A004:1F1093FB " RMA},
		{4, 9, C, 0, SYNC " " C2 " " FOG " FB000000:FFFFFFFF FA000000:33 FC26A004:1F1093FB " RMB},
		{4, 0, A, 1, SYNC " " C2 " F8000000:FFFFFF00 FC26A004:1F1093FF " RMA},
		{4, 0, A, 0, SYNC " " C2 " F8000000:FFFFFF00 FC26A004:1F1093FF " RMB},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "type " << c.type << " sub-mode " << c.submode << " env " << std::hex
			<< c.env << " opaque " << c.opaque);
		// modeDump passes only the render data to its writer, so the lambda captures the case to
		// supply the opaque argument.
		std::string got = modeDump(c.env, c.submode, 1, [&](modelrenderdata *rd) {
			if (c.type == 3) {
				modelApplyRenderModeType3(rd, c.opaque);
			} else {
				modelApplyRenderModeType4(rd, c.opaque);
			}
		});
		EXPECT_EQ(got, c.want);
	}

	// Without the z-buffer every render mode takes its second value.
	EXPECT_EQ(modeDump(A, 0, 0, modelApplyRenderModeType1), SYNC " " C1 " B900031D:552048 FC121824:FF33FFFF");
	EXPECT_EQ(modeDump(A, 0, 0, modelApplyRenderModeType2), SYNC " " C2 " B900031D:C192048 FC26A004:1F1093FF");
	// The same call with the z-buffer on, as a counterpart: only the B900031D value differs,
	// 552078 against 552048.
	EXPECT_EQ(modeDump(A, 0, 1, modelApplyRenderModeType1), SYNC " " C1 " B900031D:552078 FC121824:FF33FFFF");
	EXPECT_EQ(modeDump(A, 4, 0, [](modelrenderdata *rd) { modelApplyRenderModeType4(rd, 1); }),
		SYNC " " C2 " F8000000:11223344 FC26A004:1F1093FF B900031D:C4112048");
	EXPECT_EQ(modeDump(A, 4, 0, [](modelrenderdata *rd) { modelApplyRenderModeType3(rd, 0); }), "B900031D:C41041C8");

	struct Cull { u32 mode; const char *want; } culls[] = {
		{0, ""}, {1, "B6000000:3000"}, {2, "B7000000:1000"}, {3, "B7000000:2000"}, {4, ""},
	};
	for (const Cull &c : culls) {
		// Two slots suffice, since a cull mode writes at most one command; modes 0 and 4 write
		// none.
		Gfx list[2];
		modelrenderdata rd{};
		rd.gdl = list;
		rd.cullmode = c.mode;
		modelApplyCullMode(&rd);
		EXPECT_EQ(Dump()(list, rd.gdl), c.want) << c.mode;
	}
}

// [SECTION] drawing nodes

/* A position root (matrix 0) holding one gun display-list node and one dl node, each with both lists. */
struct DrawModel {
	MB b;
	// Offsets within the built file, not pointers. After loading, LoadedModel::node turns them
	// into the nodes in memory.
	uint32_t root, gundl, dl;

	DrawModel(int16_t gunmode, int16_t dlmode)
	{
		b.setNumMatrices(1);
		root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
		b.setRoot(root);
		gundl = b.addNode(MB::GUNDL, b.addGundl(b.addGdl(), b.addGdl(), 0, 0, gunmode));
		b.link(root, gundl);
		dl = b.addNode(MB::DL, b.addDl(b.addGdl(), b.addGdl(), b.addVertices(3), 3, 2, dlmode));
		b.link(root, dl);
	}
};

/* Model lists are converted by the loader after promotion; the tests point them at lists of their own. */
struct Drawn {
	LoadedModel lm;
	// Only the addresses of these arrays matter: modelRender writes them as the second word of a
	// list call and the dump shows them by name. Their contents are never filled in.
	Gfx gunOpa[1], gunXlu[1], dlOpa[1], dlXlu[1];
	// Every render starts again at the first slot and overwrites the previous commands; results
	// survive because render returns them as a string.
	Gfx list[64];
	Dump dump;

	explicit Drawn(DrawModel &dm) : lm(dm.b.bytes(), false)
	{
		modelnode *gun = lm.node(dm.gundl), *dl = lm.node(dm.dl);
		gun->rodata->gundl.opagdl = gunOpa;
		gun->rodata->gundl.xlugdl = gunXlu;
		dl->rodata->dl.opagdl = dlOpa;
		dl->rodata->dl.xlugdl = dlXlu;
		// Done after the lists are attached, because a dl node is drawn by way of the list pointer
		// in its rw data.
		modelInitRwData(&lm.m, lm.def->rootnode);
		// No matrices are computed in this fixture. The model only needs an array whose address
		// appears in the matrix command.
		lm.m.matrices = lm.mtx.data();
		// The vertex and colour addresses a dl node uses come from its rw data, so they can be
		// named only once that has been initialised.
		modelrwdata_dl *rw = (modelrwdata_dl *)modelGetNodeRwData(&lm.m, dl);
		dump.name(lm.mtx.data(), "MTX");
		dump.name(gun->rodata->gundl.baseaddr, "BASE");
		dump.name(gunOpa, "GUNOPA");
		dump.name(gunXlu, "GUNXLU");
		dump.name(dlOpa, "DLOPA");
		dump.name(dlXlu, "DLXLU");
		dump.name(rw->vertices, "VTX");
		dump.name(rw->colours, "COLS");
	}

	// Flag 1 asks for the opaque pass, 2 for the translucent one, 3 for both. The render data is
	// built anew on each call, but changes made to the model's rw data carry over to the next
	// render.
	std::string render(u32 flags, s32 submode = 0, u32 cullmode = 0)
	{
		modelrenderdata rd{};
		rd.gdl = list;
		rd.flags = flags;
		rd.zbufferenabled = 1;
		rd.unk30 = submode;
		rd.envcolour = 0x11223344;
		rd.fogcolour = 0x55667788;
		rd.cullmode = cullmode;
		modelRender(&rd, &lm.m);
		return dump(list, rd.gdl);
	}
};

TEST(ModelRender, GunAndDlNodesInBothPasses)
{
	modelEnvResetHeap();
	struct Case {
		int16_t gunmode, dlmode;
		u32 flags, cull;
		const char *want;
	} cases[] = {
		// Mode 3: both lists in the opaque pass (the second under type 3 for translucency), nothing in the other.
		{3, 0, 1, 0,
			"BC000C06:MTX BC001406:BASE " SYNC " " C2 " FC26A004:1F1093FF B900031D:C192078 6000000:GUNOPA "
			"B900031D:C1849D8 6000000:GUNXLU "
			"BC001406:BASE BC001006:VTX BC001806:COLS 6000000:DLOPA"},
		{3, 3, 2, 0, "BC000C06:MTX"},
		// Mode 4: the opaque list in the opaque pass, the translucent one in the translucent pass.
		{4, 4, 1, 1,
			"BC000C06:MTX BC001406:BASE B6000000:3000 " SYNC " " C2 " F8000000:FFFFFF00 FC26A004:1F1093FF " RMA
			" 6000000:GUNOPA "
			"BC001406:BASE B6000000:3000 " SYNC " " C2 " F8000000:FFFFFF00 FC26A004:1F1093FF " RMA
			" BC001006:VTX BC001806:COLS 6000000:DLOPA"},
		{4, 4, 2, 1,
			"BC000C06:MTX BC001406:BASE B6000000:3000 " SYNC " " C2 " F8000000:FFFFFF00 FC26A004:1F1093FF " RMB
			" 6000000:GUNXLU "
			"BC001406:BASE B6000000:3000 BC001006:VTX BC001806:COLS " SYNC " " C2 " F8000000:FFFFFF00 "
			"FC26A004:1F1093FF " RMB " 6000000:DLXLU"},
		// Modes 1 and 2, culling off the front faces.
		{1, 2, 1, 2,
			"BC000C06:MTX BC001406:BASE B7000000:1000 " SYNC " " C1 " B900031D:552078 FC121824:FF33FFFF "
			"6000000:GUNOPA "
			"BC001406:BASE B7000000:1000 " SYNC " " C2 " B900031D:C192078 FC26A004:1F1093FF "
			"BC001006:VTX BC001806:COLS 6000000:DLOPA"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "modes " << c.gunmode << "/" << c.dlmode << " flags " << c.flags);
		// A fresh model for each case, since the modes are written into the file when it is built.
		DrawModel dm(c.gunmode, c.dlmode);
		Drawn d(dm);
		EXPECT_EQ(d.render(c.flags, 0, c.cull), c.want);
	}

	// Both passes at once: each node writes its opaque commands, then its translucent ones.
	DrawModel dm(4, 1);
	Drawn d(dm);
	std::string both = d.render(3);
	// The position of GUNXLU is bounded from both sides: after the gun's opaque list and before
	// the first list of the dl node. Passes are therefore finished node by node, not over the
	// whole model.
	EXPECT_EQ(both.find("6000000:GUNOPA") < both.find("6000000:GUNXLU"), true);
	EXPECT_LT(both.find("6000000:GUNXLU"), both.find("6000000:DLOPA"));
	// The dl node has a translucent list attached, yet in mode 1 it stays out even with both
	// passes requested.
	EXPECT_EQ(both.find("DLXLU"), std::string::npos);
}

// Shared between the test and the hook, which takes no context argument; both values are set
// before the render.
s32 s_vetoCalls;
modelnode *s_vetoNode;
// A return of zero skips the node, anything else lets it be drawn. Calls are counted for refused
// nodes too.
s32 vetoGun(model *model, modelnode *node)
{
	s_vetoCalls++;
	return node != s_vetoNode;
}

TEST(ModelRender, VetoSkipsNodesAndSwitchesHideThem)
{
	modelEnvResetHeap();
	DrawModel dm(1, 1);
	Drawn d(dm);
	s_vetoNode = d.lm.node(dm.gundl);
	s_vetoCalls = 0;
	var8005efc4 = vetoGun;
	std::string got = d.render(1);
	// The hook is global, so it is cleared before the next render of this test, which would
	// otherwise lose its gun node as well.
	var8005efc4 = nullptr;
	// One call for the gun node and one for the dl node; the position root is not put to the hook.
	EXPECT_EQ(s_vetoCalls, 2);
	EXPECT_EQ(got.find("GUNOPA"), std::string::npos);
	EXPECT_NE(got.find("DLOPA"), std::string::npos);

	// A dl node without a display list in its rw data draws nothing.
	modelrwdata_dl *rw = (modelrwdata_dl *)modelGetNodeRwData(&d.lm.m, d.lm.node(dm.dl));
	rw->gdl = nullptr;
	EXPECT_EQ(d.render(1).find("DLOPA"), std::string::npos);

	// A toggle that is off hides its subtree from drawing.
	MB b;
	b.setNumMatrices(1);
	uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
	b.setRoot(root);
	// Created without its data, because the toggle's data must name the gun node, which does not
	// exist yet. setRodata fills it in below.
	uint32_t toggle = b.addNode(MB::TOGGLE);
	b.link(root, toggle);
	uint32_t gun = b.addNode(MB::GUNDL, b.addGundl(b.addGdl(), 0, 0, 0, 1));
	b.link(toggle, gun);
	b.setRodata(toggle, b.addToggle(gun));
	LoadedModel lm(b.bytes(), false);
	Gfx opa[1], list[16];
	lm.node(gun)->rodata->gundl.opagdl = opa;
	lm.m.matrices = lm.mtx.data();
	for (s32 visible : {1, 0}) {
		*(s32 *)modelGetNodeRwData(&lm.m, lm.node(toggle)) = visible;
		modelrenderdata rd{};
		rd.gdl = list;
		rd.flags = 1;
		modelRender(&rd, &lm.m);
		// Visible gives seven commands: matrix, base address, the four commands of render mode 1
		// and the list call. Hidden leaves only the root's matrix.
		EXPECT_EQ(rd.gdl - list, visible ? 7 : 1);
	}
}

// [SECTION] gunfire

Vtx s_vtxPool[64];
// Adds up over calls, so tests reset it to zero before the render they measure.
s32 s_vtxAsked;
// Hands out the start of the pool every time; a second request overwrites the vertices of the
// first. Requests above 64 get null.
Vtx *allocVtx(s32 count)
{
	s_vtxAsked += count;
	return count <= 64 ? s_vtxPool : nullptr;
}

TEST(ModelRender, StarGunfireFlashesAreRotatedAndScaled)
{
	modelEnvResetHeap();
	MB b;
	b.setNumMatrices(1);
	uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
	b.setRoot(root);
	uint32_t verts = b.addVertices(8);
	const int16_t corner[4][2] = {{-100, -60}, {100, -60}, {100, 60}, {-100, 60}};
	// The second quad is twice the size of the first (400 x 240 against 200 x 120) at the same z
	// of 40, so each flash has to be checked against its own corners.
	for (int q = 0; q < 2; q++) {
		for (int j = 0; j < 4; j++) {
			b.put16(verts + (uint32_t)(q * 4 + j) * 12 + 0, (uint16_t)(corner[j][0] * (q + 1)));
			b.put16(verts + (uint32_t)(q * 4 + j) * 12 + 2, (uint16_t)(corner[j][1] * (q + 1)));
			b.put16(verts + (uint32_t)(q * 4 + j) * 12 + 4, 40);
		}
	}
	b.addColours(2);
	uint32_t star = b.addNode(MB::STARGUNFIRE, b.addStarGunfire(2, verts, b.addGdl()));
	b.link(root, star);
	LoadedModel lm(b.bytes(), false);
	Gfx flash[1], list[16];
	modelrodata_stargunfire *rodata = &lm.node(star)->rodata->stargunfire;
	rodata->gdl = flash;
	lm.m.matrices = lm.mtx.data();
	modelSetVtxAllocatorFunc(allocVtx);

	Dump dump;
	dump.name(lm.mtx.data(), "MTX");
	dump.name(s_vtxPool, "DST");
	dump.name(rodata->baseaddr, "BASE");
	dump.name(flash, "FLASH");
	// The colours follow the 8 vertices of 12 bytes (96 bytes), rounded up to a multiple of 8.
	// With vertices at 0x1004 the sum is 0x1064, adding 7 gives 0x106B, and masking gives 0x1068.
	uintptr_t colours = ((uintptr_t)rodata->vertices + 96 + 7) & ~(uintptr_t)7;
	dump.name((void *)colours, "COLS");

	// The quarter-sized texture offsets of each 1/64 turn.
	auto angleOf = [](s32 ds, s32 dt) {
		// Finds the turn by trying all 64 and repeating the same integer arithmetic, so the
		// rounding matches exactly. For a cosine of 32767 the offset is 32767 * 5792 >> 18 = 723,
		// close to 512 times the square root of 2; -1 means no step fits.
		for (int k = 0; k < 64; k++) {
			s32 c = (coss((u16)(k * 1024)) * 5792) >> 18;
			s32 s = (sins((u16)(k * 1024)) * 5792) >> 18;
			if (ds == -c && dt == -s) return k;
		}
		return -1;
	};

	// Records which of the two corner orders has turned up over all 32 flashes drawn.
	bool orders[2] = {false, false};
	// A fixed seed keeps the random turns and sizes the same from run to run.
	rngSetSeed(12345);
	for (int draw = 0; draw < 16; draw++) {
		modelrenderdata rd{};
		rd.gdl = list;
		rd.flags = 1;
		s_vtxAsked = 0;
		modelRender(&rd, &lm.m);
		EXPECT_EQ(dump(list, rd.gdl), "BC000C06:MTX");
		EXPECT_EQ(s_vtxAsked, 0); // the opaque pass draws no flashes

		// Rewound to the start so that the dump holds this pass alone.
		rd.gdl = list;
		rd.flags = 2;
		modelRender(&rd, &lm.m);
		// Two flashes of four vertices. The count was last cleared before the opaque pass, which
		// asked for none.
		EXPECT_EQ(s_vtxAsked, 8);
		EXPECT_EQ(dump(list, rd.gdl), "BC000C06:MTX BC001006:DST BC001806:COLS BC001406:BASE F8000000:0 6000000:FLASH");

		for (int q = 0; q < 2; q++) {
			const Vtx *v = &s_vtxPool[q * 4];
			int k = angleOf(v[0].s - 512, v[0].t - 512);
			ASSERT_GE(k, 0) << "texture angle in 1/64 turns";
			// Recovers the offsets from corner 0, which lies at (512 - c, 512 - s). Each further
			// corner is a quarter turn about (512, 512), so (-c, -s) becomes (s, -c), then (c, s),
			// then (-s, c).
			s32 c = 512 - v[0].s, s = 512 - v[0].t;
			EXPECT_EQ(v[1].s, 512 + s);
			EXPECT_EQ(v[1].t, 512 - c);
			EXPECT_EQ(v[2].s, 512 + c);
			EXPECT_EQ(v[3].t, 512 + c);
			// Corner order as stored, or turned by one; a size between 0.75 and 1.
			int order = v[0].x > 0 ? 1 : 0;
			// Stored corner 0 has a negative x and corner 1 a positive one, so the sign of the
			// first x tells the order.
			orders[order] = true;
			for (int j = 0; j < 4; j++) {
				const int16_t *from = corner[(j + order) % 4];
				// Ratio to the stored corner of this flash. For the second quad turned by one, x =
				// 160 against 100 * 2 gives 0.8, and y should then be about -96 against -120.
				double kx = (double)v[j].x / (from[0] * (q + 1));
				double ky = (double)v[j].y / (from[1] * (q + 1));
				EXPECT_GE(kx, 0.74);
				EXPECT_LE(kx, 1.0);
				EXPECT_NEAR(kx, ky, 0.04); // whole units of 60 and 100
				EXPECT_NEAR(v[j].z, 40 * kx, 2);
			}
		}
	}
	// Fails if every flash used the same order, which the checks on single flashes would not
	// notice.
	EXPECT_TRUE(orders[0] && orders[1]);
	modelSetVtxAllocatorFunc(nullptr);
}

TEST(ModelRender, ChrGunfireFacesTheCamera)
{
	modelEnvResetHeap();
	MB b;
	b.setNumMatrices(1);
	uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
	b.setRoot(root);
	uint32_t tex = b.addTexConfigs(1);
	b.put8(tex + 8, 32); // width
	uint32_t rodata = b.addChrGunfire(tex);
	b.putF32(rodata + 0, 4);   // pos
	b.putF32(rodata + 4, 6);
	b.putF32(rodata + 8, -2);
	b.putF32(rodata + 12, 40); // dim
	b.putF32(rodata + 16, 20);
	b.putF32(rodata + 20, 8);
	uint32_t gunfire = b.addNode(MB::CHRGUNFIRE, rodata);
	b.link(root, gunfire);

	for (bool textured : {true, false}) {
		SCOPED_TRACE(textured);
		// Loaded anew for each round, because the untextured round clears the texture pointer in
		// the loaded data.
		LoadedModel lm(b.bytes(), false);
		modelnode *node = lm.node(gunfire);
		if (!textured) {
			node->rodata->chrgunfire.texture = nullptr;
		}
		modelrwdata_chrgunfire *rw = (modelrwdata_chrgunfire *)modelGetNodeRwData(&lm.m, node);
		lm.m.matrices = lm.mtx.data();
		mtx4LoadIdentity(&lm.mtx[0]);
		lm.mtx[0].m[3][2] = -300; // in front of the camera, looking down -z
		modelSetVtxAllocatorFunc(allocVtx);

		Gfx list[32];
		modelrenderdata rd{};
		rd.gdl = list;
		rd.flags = 2;
		rd.zbufferenabled = 1;
		rw->visible = 0;
		modelRender(&rd, &lm.m);
		// The single command is the root's matrix.
		EXPECT_EQ(rd.gdl - list, 1) << "hidden while not firing";

		rw->visible = 1;
		rd.gdl = list;
		s_vtxAsked = 0;
		modelRender(&rd, &lm.m);
		EXPECT_EQ(s_vtxAsked, 4);
		Dump dump;
		dump.name(lm.mtx.data(), "MTX");
		dump.name(node->rodata->chrgunfire.baseaddr, "BASE");
		dump.name(s_vtxPool, "VTX");
		// The address of the colour is not known beforehand, so it is read out of the command that
		// loads it, third from the end of the list.
		u32 *colour = (u32 *)list[rd.gdl - list - 3].words.w1;
		dump.name(colour, "COL");
		EXPECT_EQ(*colour, 0xFFFFFFFFu);
		std::string all = dump(list, rd.gdl);
		// The two leading commands take 13 and 14 characters including their blanks, hence 27.
		EXPECT_EQ(all.substr(0, 27), "BC000C06:MTX BC001406:BASE ");
		// The texture selection lies between; then the quad itself.
		EXPECT_EQ(dump(rd.gdl - 5, rd.gdl), "B7000000:2000 1020040:MTX 7000004:COL 4300030:VTX B1000002:3210");

		// Facing the camera: a rectangle in x and y about (pos.x - W / 2, pos.y), W and H from 3/4 to 5/4 of dim.
		const Vtx *v = s_vtxPool;
		// Vertices 0 and 2 lie on opposite sides in x, vertices 0 and 1 on opposite sides in y.
		// The sign depends on the winding, so absolute values are used.
		s32 w = abs(v[0].x - v[2].x), h = abs(v[1].y - v[0].y);
		EXPECT_GE(w, 40 * 0.75 - 2);
		EXPECT_LE(w, 40 * 1.25 + 2);
		// Width and height share one random factor: 20 / 40 stays 0.5 whatever the size.
		EXPECT_NEAR((double)h / w, 0.5, 0.05);
		// The quad ends at pos.x instead of being centred on it. With w = 40 its middle is at 4 -
		// 20 = -16, so it spans -36 to 4.
		EXPECT_NEAR((v[0].x + v[2].x) / 2.0, 4 - w / 2.0, 2);
		EXPECT_NEAR((v[0].y + v[1].y) / 2.0, 6, 1.5);
		EXPECT_NEAR(v[0].z, -2, 1.5);
		if (textured) {
			// Texture coordinates turn about the centre of a 32-texel texture (16 x 32 = 512).
			EXPECT_EQ(v[0].s + v[2].s, 1024);
			EXPECT_EQ(v[1].t + v[3].t, 1024);
		} else {
			EXPECT_EQ(v[0].s, 0);
		}
		modelSetVtxAllocatorFunc(nullptr);
	}
}

// [SECTION] the display list drawn

TEST(ModelRender, DrawnListReachesTheRenderer)
{
	modelEnvResetHeap();
	MB b;
	b.setNumMatrices(1);
	uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
	b.setRoot(root);
	uint32_t verts = b.addVertices(3);
	const int16_t xy[3][2] = {{0, 0}, {64, 0}, {0, 64}};
	for (int i = 0; i < 3; i++) {
		b.put16(verts + (uint32_t)i * 12 + 0, (uint16_t)xy[i][0]);
		b.put16(verts + (uint32_t)i * 12 + 2, (uint16_t)xy[i][1]);
		b.put16(verts + (uint32_t)i * 12 + 4, 0);
		// Byte 7 is the colour's byte offset at 4 bytes an entry: vertices 0, 1 and 2 get 0, 4 and
		// 8 and so a colour each.
		b.put8(verts + (uint32_t)i * 12 + 7, (uint8_t)(i * 4));
	}
	uint32_t dlnode = b.addNode(MB::DL, b.addDl(b.addGdl(), 0, verts, 3, 3, 0));
	b.link(root, dlnode);
	LoadedModel lm(b.bytes(), false);
	modelnode *node = lm.node(dlnode);

	// The node's list addresses the model's matrix, vertices and colours through segments 3, 4 and 6.
	gbi::DisplayList nodeList;
	// These commands have to outlive the render, since the node keeps only a pointer to them.
	nodeList.mtxAt(gbi::segAddr(3, 0), GBI_MTX_LOAD).colAt(3, gbi::segAddr(6, 0)).vtxAt(0, 3, gbi::segAddr(4, 0))
		.tri1(0, 1, 2).endDl();
	node->rodata->dl.opagdl = nodeList.data();
	modelInitRwData(&lm.m, lm.def->rootnode);
	modelrwdata_dl *rw = (modelrwdata_dl *)modelGetNodeRwData(&lm.m, node);
	const u8 colours[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
	memcpy(rw->colours, colours, sizeof(colours));

	Mtxf place;
	mtx4LoadIdentity(&place);
	place.m[3][0] = 10;
	modelrenderdata rd = lm.renderdata(&place);
	modelSetMatrices(&rd, &lm.m);

	gfxTestResetRenderer();
	// Scales 128 units to 1, which makes the expected positions easy to trace: x = 64 moved by 10
	// gives 74 / 128, and y = 64 gives 0.5.
	const float projection[4][4] = {{1.0f / 128, 0, 0, 0}, {0, 1.0f / 128, 0, 0}, {0, 0, 1.0f / 128, 0}, {0, 0, 0, 1}};
	Mtx proj = gbi::mtxFromFloat(projection);
	gbi::DisplayList frame;
	frame.mtx(&proj, GBI_MTX_PROJECTION | GBI_MTX_LOAD).setCycleType(GBI_H_CYC_1CYCLE).setRenderMode(0)
		.combine1(gbi::ccShade());
	std::vector<Gfx> cmds = frame.cmds;
	size_t at = cmds.size();
	cmds.resize(at + 32);
	// modelRender writes straight into the spare 32 slots. The vector must not grow until the end
	// pointer has been turned back into a size, or rd.gdl would dangle.
	rd.gdl = &cmds[at];
	rd.flags = 1;
	modelRender(&rd, &lm.m);
	cmds.resize((size_t)(rd.gdl - cmds.data()));
	gbi::DisplayList end;
	end.endDl();
	// May move the storage, which does no harm as rd.gdl is no longer used and the data pointer is
	// fetched again for the run.
	cmds.push_back(end.cmds[0]);

	// The conversion works on the model's own array. It may follow modelRender, which has put only
	// addresses into the list, but has to precede the run that reads the matrices.
	mtxF2LBulk(lm.m.matrices, lm.def->nummatrices); // the caller hands the renderer fixed-point matrices
	gfx_run_dl(cmds.data());
	gfx_flush();

	auto draws = gfxRecorder().draws();
	ASSERT_EQ(draws.size(), 1u);
	ASSERT_EQ(draws[0]->tris, 1u);
	const std::vector<float> &f = draws[0]->floats;
	int n = gfxRecFloatsPerVertex(*draws[0]);
	ASSERT_EQ(n, 7);
	// Each row is x, y, z, w and then red, green, blue; no alpha is among the 7 floats.
	const float want[3][7] = {
		{10 / 128.0f, 0, 0, 1, 1, 0, 0},
		{74 / 128.0f, 0, 0, 1, 0, 1, 0},
		{10 / 128.0f, 0.5f, 0, 1, 0, 0, 1},
	};
	for (int i = 0; i < 3; i++) {
		for (int k = 0; k < 7; k++) {
			EXPECT_FLOAT_EQ(f[(size_t)(i * n + k)], want[i][k]) << "vertex " << i << " float " << k;
		}
	}
	EXPECT_EQ(gfxRecorder().layout_errors, 0);
}

// [SECTION] hit tests

/* Boxes as children of a position node: A (part 5) holds B (part 7, outside A); C (part 9) follows A. */
struct HitModel {
	MB b;
	uint32_t root, a, bb, c;

	HitModel()
	{
		b.setNumMatrices(1);
		root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
		b.setRoot(root);
		a = b.addNode(MB::BBOX, b.addBbox(5, -10, 10, -10, 10, -10, 10));
		b.link(root, a);
		// B is a child of A in the tree but lies apart from it in x (30 to 40 against -10 to 10),
		// which separates the order of the walk from the geometry.
		bb = b.addNode(MB::BBOX, b.addBbox(7, 30, 40, -10, 10, -10, 10));
		b.link(a, bb);
		c = b.addNode(MB::BBOX, b.addBbox(9, -10, 10, -10, 10, 50, 60));
		b.link(root, c);
	}
};

TEST(ModelHit, SearchWalksBoxesAndContinues)
{
	modelEnvResetHeap();
	HitModel hm;
	LoadedModel lm(hm.b.bytes(), false);
	lm.m.matrices = lm.mtx.data();
	mtx4LoadIdentity(&lm.mtx[0]);

	// Along +x through A and B.
	coord p = {{{-100, 0, 0}}}, d = {{{1, 0, 0}}};
	// Both input and output: null starts at the root, a hit stores its node, and the next call
	// continues behind that node. When nothing is left the result is 0 and the pointer is null
	// again.
	modelnode *start = nullptr;
	EXPECT_EQ(modelTestForHit(&lm.m, &p, &d, &start), 5);
	EXPECT_EQ(start, lm.node(hm.a));
	EXPECT_EQ(modelTestForHit(&lm.m, &p, &d, &start), 7);
	EXPECT_EQ(start, lm.node(hm.bb));
	EXPECT_EQ(modelTestForHit(&lm.m, &p, &d, &start), 0);
	EXPECT_EQ(start, nullptr);

	// Through B alone: A is missed, so B is never tested; C lies on the ray.
	p = {{{35, 0, -100}}};
	d = {{{0, 0, 1}}};
	// Passing no start pointer is allowed; the search then begins at the root and reports only the
	// part number.
	EXPECT_EQ(modelTestForHit(&lm.m, &p, &d, nullptr), 0);
	p = {{{0, 0, -100}}};
	start = nullptr;
	EXPECT_EQ(modelTestForHit(&lm.m, &p, &d, &start), 5);
	// Continuing after A, the ray at x = 0 misses B, so the next hit is C at z 50 to 60.
	EXPECT_EQ(modelTestForHit(&lm.m, &p, &d, &start), 9);

	// The boxes move with the node's matrix.
	lm.mtx[0].m[3][0] = 1000;
	p = {{{-100, 0, 0}}};
	d = {{{1, 0, 0}}};
	// A now spans 990 to 1010 in x and is still on the ray; raising the start to y = 500 then
	// passes over it.
	EXPECT_EQ(modelTestForHit(&lm.m, &p, &d, nullptr), 5);
	p.y = 500;
	EXPECT_EQ(modelTestForHit(&lm.m, &p, &d, nullptr), 0);
}

TEST(ModelHit, BoxEdgeCases)
{
	// Part number first, then the low and high bound of each axis. Under the identity matrix the
	// rays below are in the box's own space.
	modelrodata_bbox box = {1, -10, 10, -10, 10, -10, 10};
	Mtxf m;
	mtx4LoadIdentity(&m);
	struct Case {
		const char *name;
		coord p, d;
		// Widens the box on every side. At y = 13 the ray misses a bound of 10 but hits 10 + 5 =
		// 15, while y = 18 is still outside.
		f32 margin;
		s32 hit;
	} cases[] = {
		{"starts inside", {{{1, 2, 3}}}, {{{0.3f, -0.4f, 0.5f}}}, 0, 1},
		{"starts inside, no direction", {{{1, 2, 3}}}, {{{0, 0, 0}}}, 0, 1},
		{"points away", {{{-30, 0, 0}}}, {{{-1, 0, 0}}}, 0, 0},
		{"box behind", {{{30, 30, 30}}}, {{{1, 1, 1}}}, 0, 0},
		{"towards it", {{{30, 30, 30}}}, {{{-1, -1, -1}}}, 0, 1},
		{"3 outside", {{{-50, 13, 0}}}, {{{1, 0, 0}}}, 0, 0},
		{"3 outside, margin 5", {{{-50, 13, 0}}}, {{{1, 0, 0}}}, 5, 1},
		{"8 outside, margin 5", {{{-50, 18, 0}}}, {{{1, 0, 0}}}, 5, 0},
		{"parallel inside the slab", {{{-50, 9, 9}}}, {{{1, 0, 0}}}, 0, 1},
		{"skew miss", {{{-50, 0, 0}}}, {{{1, 0.5f, 0.5f}}}, 0, 0},
		// Along one axis beside the box, parallel to two slabs (low side, then high side).
		{"along z, left of it", {{{35, 0, -100}}}, {{{0, 0, 1}}}, 0, 0},
		{"along z, right of it", {{{-35, 0, -100}}}, {{{0, 0, 1}}}, 0, 0},
		{"along z, below it", {{{0, -35, -100}}}, {{{0, 0, 1}}}, 0, 0},
		{"along z, through it", {{{0, 9, -100}}}, {{{0, 0, 1}}}, 0, 1},
		{"outside, no direction", {{{0, -35, 0}}}, {{{0, 0, 0}}}, 0, 0},
	};
	// The skew ray shows why the slabs must be entered together: it reaches x = -10 after 40
	// steps, when y is already 0.5 * 40 = 20 and past the bound of 10.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		var8005efc0 = c.margin;
		// Copied because the cases are const and the function takes pointers to modifiable
		// vectors.
		coord p = c.p, d = c.d;
		EXPECT_EQ(modelTestBboxNodeForHit(&box, &m, &p, &d), c.hit);
	}
	// Back to no margin, which the other hit tests rely on.
	var8005efc0 = 0;
}

/*
 * Random boxes under random rotations, axis scales and translations, hit by
 * random rays, against an independent numpy slab test in double precision
 * (tests/src/lib/model_hit_reference.py) that inverts the matrix. Rays that
 * graze an edge within 0.001 units are left out.
 */
TEST(ModelHit, AgreesWithNumpySlabReference)
{
	// Seeded with a constant, so a failing ray number names the same ray in the next run.
	std::mt19937 rng(99);
	auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };

	struct Ray {
		modelrodata_bbox box;
		Mtxf m;
		coord p, d;
	};
	std::vector<Ray> rays;
	std::ostringstream js;
	js.precision(9); // every float exactly
	js << "[";
	for (int i = 0; i < 2000; i++) {
		Ray r{};
		float lo[3], hi[3];
		for (int a = 0; a < 3; a++) {
			lo[a] = real(-20, 10);
			hi[a] = lo[a] + real(0.5f, 30);
		}
		r.box = {i, lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]};
		coord angles = {{{real(0, 6.28f), real(0, 6.28f), real(0, 6.28f)}}};
		mtx4LoadRotation(&angles, &r.m);
		for (int row = 0; row < 3; row++) {
			// One ray in three keeps a pure rotation. Otherwise each row, the image of one box
			// axis, gets its own factor, which stretches the box along its own axes without
			// shearing it.
			float s = i % 3 == 0 ? 1 : real(0.3f, 3);
			for (int c = 0; c < 3; c++) r.m.m[row][c] *= s;
		}
		for (int c = 0; c < 3; c++) r.m.m[3][c] = real(-50, 50);
		// Rays from around the box, aimed at points in and near it.
		coord local = {{{real(lo[0] - 8, hi[0] + 8), real(lo[1] - 8, hi[1] + 8), real(lo[2] - 8, hi[2] + 8)}}};
		coord target;
		mtx4TransformVec(&r.m, &local, &target);
		r.p = {{{r.m.m[3][0] + real(-150, 150), r.m.m[3][1] + real(-150, 150), r.m.m[3][2] + real(-150, 150)}}};
		float len = real(0.1f, 5);
		// Deliberately not normalised: the result must not depend on the length of the direction.
		r.d = {{{(target.x - r.p.x) * len, (target.y - r.p.y) * len, (target.z - r.p.z) * len}}};
		if (i % 5 == 0) {
			r.d.x = -r.d.x; // some pointing away
		}
		rays.push_back(r);
		js << (i ? "," : "") << "{\"lo\":[" << lo[0] << "," << lo[1] << "," << lo[2] << "],\"hi\":[" << hi[0] << ","
		   << hi[1] << "," << hi[2] << "],\"m\":[";
		for (int e = 0; e < 16; e++) js << (e ? "," : "") << r.m.m[e / 4][e % 4];
		js << "],\"p\":[" << r.p.x << "," << r.p.y << "," << r.p.z << "],\"d\":[" << r.d.x << "," << r.d.y << ","
		   << r.d.z << "]}";
	}
	js << "]";

	// The temporary stream is destroyed at the end of this statement, which flushes and closes the
	// file before the child process reads it.
	std::ofstream("hit_rays.json") << js.str();
	const char *src = getenv("QV_SOURCE_DIR");
	std::string cmd = std::string(QV_PYTHON3) + " " + (src ? src : ".") + "/tests/src/lib/model_hit_reference.py < hit_rays.json";
	FILE *pipe = popen(cmd.c_str(), "r");
	ASSERT_NE(pipe, nullptr);
	std::vector<std::pair<int, double>> ref;
	char line[128];
	while (fgets(line, sizeof(line), pipe)) {
		int hit;
		double margin;
		// Lines without both numbers are dropped. Results are matched to rays by position, so the
		// size check below must hold before any comparison.
		if (sscanf(line, "%d %lf", &hit, &margin) == 2) ref.emplace_back(hit, margin);
	}
	pclose(pipe);
	// popen can succeed although the interpreter is missing, as the shell itself still starts; the
	// failure then shows up here as too few results.
	ASSERT_EQ(ref.size(), rays.size()) << "python3 with numpy is needed for the reference";

	int compared = 0, hits = 0;
	for (size_t i = 0; i < rays.size(); i++) {
		if (ref[i].second < 0.001) {
			continue;
		}
		Ray &r = rays[i];
		EXPECT_EQ(modelTestBboxNodeForHit(&r.box, &r.m, &r.p, &r.d), ref[i].first) << "ray " << i;
		compared++;
		hits += ref[i].first;
	}
	// Of 2000 rays at most 99 may be left out as grazing; the next two checks demand more than 300
	// hits and more than 300 misses, so that neither answer alone could pass.
	EXPECT_GT(compared, 1900);
	EXPECT_GT(hits, 300);
	EXPECT_LT(hits, compared - 300);
}

} // namespace
