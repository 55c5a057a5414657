/*
 * Checks how a model's node tree becomes matrices, how switch nodes relink their children and how
 * root motion moves a character. Models and animations are built in memory; Loaded turns the bytes
 * into a live model, and the fixture resets the pool, players and distance settings that the tests
 * share as globals. Two tests send the same nodes, frame bytes and parent matrix to a Python
 * script and compare the results element by element, while the others check worked numbers.
 * Animations have to be installed before a model that plays them is computed.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "anim_fixture.h"
#include "game/player.h"
#include "lib/model.h"
#include "lib/memp.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "model_fixture.h"
#include "system.h"

using namespace qvtest;
using MB = ModelFileBuilder;

namespace {

// `since` is a sysLogRingGetCount() value taken before the action under test, so an equal line
// logged earlier cannot satisfy the check.
bool logHas(const char *needle, s32 since)
{
	for (s32 i = since; i < sysLogRingGetCount(); i++) {
		const char *line = sysLogRingGetLine(i);
		if (line && strstr(line, needle)) {
			return true;
		}
	}
	return false;
}

// 64 MiB, made on first use and kept for the whole run, because the fixture hands this memory to
// the pools only once.
std::vector<u8> &heap()
{
	static std::vector<u8> h(64u << 20);
	return h;
}

// Two digits per byte, high nibble first and leading zeros kept (0x0f becomes "0f"), so the string
// is exactly 2n characters long.
std::string hex(const u8 *p, size_t n)
{
	static const char *digits = "0123456789abcdef";
	std::string s;
	for (size_t i = 0; i < n; i++) {
		s += digits[p[i] >> 4];
		s += digits[p[i] & 15];
	}
	return s;
}

// A model together with the memory it points into: def lies inside block, and m is set up with def
// and rw.data(). A copied instance would still point into the first one, so tests build each in
// place and keep it alive while they use its nodes.
struct Loaded {
	ModelBlock block;
	modeldef *def;
	std::vector<u32> rw;
	std::vector<Mtxf> mtx;
	model m{};
	anim a{};

	explicit Loaded(const std::vector<uint8_t> &bytes) : block(bytes)
	{
		def = block.at<modeldef>(0);
		// Has to come first, because the file's links are offsets until this call turns them into
		// pointers. The buffers below are sized from def only after modelAllocateRwData() has run.
		EXPECT_EQ(modelPromoteOffsetsToPointers(def, MODEL_VMA, block.addr(), block.len()), 1);
		modelAllocateRwData(def);
		rw.assign((size_t)def->rwdatalen + 64, 0); // room for an attached head
		// The four spare matrices let a walker that goes slightly too far be reported by the check
		// in compute() instead of writing past the vector.
		mtx.resize((size_t)def->nummatrices + 4);
		modelInit(&m, def, rw.data(), 1);
		// Prepared but not attached to m: a test that plays an animation sets m.m.anim to it.
		animInit(&a);
	}

	template <typename T> T *at(uint32_t off) { return block.at<T>(off); }
	// Valid only when the root is a CHRINFO node; with another root the cast would read a record
	// of a different kind.
	modelrwdata_chrinfo *chr() { return (modelrwdata_chrinfo *)modelGetNodeRwData(&m, def->rootnode); }

	// unk00 is the parent matrix, or NULL for none. The walker writes from rd.unk10 on and
	// advances it, so its final position shows that exactly nummatrices slots were claimed.
	void compute(Mtxf *unk00)
	{
		modelrenderdata rd{};
		rd.unk00 = unk00;
		rd.unk10 = mtx.data();
		modelSetMatricesWithAnim(&rd, &m);
		EXPECT_EQ(rd.unk10, mtx.data() + def->nummatrices);
	}
};

class ModelMatrices : public ::testing::Test {
protected:
	void SetUp() override
	{
		static bool carved = false;
		// The heap is handed over once per run; later tests only empty the permanent pool, so the
		// models of earlier tests do not use it up.
		if (!carved) {
			mempSetHeap(heap().data(), (u32)heap().size());
			carved = true;
		}
		mempResetPool(MEMPOOL_PERMANENT);
		// With no players set there is no split screen. Records left over from another test could
		// switch off frame blending and change the matrices.
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		g_ModelDistanceDisabled = 0;
		g_ModelDistanceScale = 1;
	}

	void install(AnimSegmentBuilder &builder)
	{
		m_seg = builder.build();
		m_bytes = m_seg.bytes;
		// Zero bytes behind the last frame keep a read slightly past it inside the buffer. The
		// resize has to happen before data() is taken below, since it may move the storage, and
		// m_bytes is a member because the globals go on pointing into it.
		m_bytes.resize(m_bytes.size() + 64, 0);
		_animationsSegmentRomStart = m_bytes.data();
		_animationsTableRomStart = m_bytes.data() + m_seg.tableOffset;
		_animationsTableRomEnd = m_bytes.data() + m_seg.tableOffset + m_seg.tableLength;
		animsInit();
	}

	// Row n gives the offsets and `anim` the part and frame counts, so `anim` must be the
	// description that was added as number n. Frame f starts at data + headerlen + f *
	// bytesperframe.
	std::string animJson(int n, const AnimDesc &anim)
	{
		const AnimRow &row = m_seg.rows[n];
		std::ostringstream o;
		o << "\"" << n << "\":{\"framelen\":" << (int)row.framelen << ",\"numparts\":" << anim.parts.size()
		  << ",\"header\":\"" << hex(&m_seg.bytes[row.data], row.headerlen) << "\",\"frames\":[";
		for (size_t f = 0; f < anim.frames.size(); f++) {
			o << (f ? "," : "") << "\"" << hex(&m_seg.bytes[row.data + row.headerlen + f * row.bytesperframe], row.bytesperframe) << "\"";
		}
		o << "]}";
		return o.str();
	}

	AnimSegment m_seg;
	std::vector<u8> m_bytes;
};

/* [SECTION] the numpy reference */

/*
 * A character: chr info root (part 0); an arm of two position nodes (part
 * 1 with a half rotation, part 2 with a half yaw) ending in a held point,
 * and a head spot on the arm; a second position node (part 3) on the root.
 * Matrix 7 is the attached head's.
 */
struct Skeleton {
	MB b;
	uint32_t root, arm, forearm, held, leg, headspot;

	Skeleton()
	{
		// The eight are numbered 0 for the root, 1 and 2 for the arm, 3 and 4 for the forearm, 5
		// for the held point and 6 for the leg; 7 is left for the head.
		b.setNumMatrices(8);
		root = b.addNode(MB::CHRINFO, b.addChrInfo(0, 0));
		b.setRoot(root);
		arm = b.addNode(MB::POSITION | MB::HALFROT, b.addPosition(0, 30, 0, 1, 1, 2));
		b.link(root, arm);
		// The -1 means no matrix for a half rotation; the half yaw goes to matrix 4.
		forearm = b.addNode(MB::POSITION | MB::HALFYAW, b.addPosition(10, 0, 5, 2, 3, -1, 4));
		b.link(arm, forearm);
		held = b.addNode(MB::POSITIONHELD, b.addPositionHeld(0, 0, 7, 5));
		b.link(forearm, held);
		headspot = b.addNode(MB::HEADSPOT, b.addHeadspot());
		b.link(arm, headspot);
		leg = b.addNode(MB::POSITION, b.addPosition(-10, 20, 0, 3, 6));
		b.link(root, leg);
	}

	// A handwritten twin of the constructor, so a change there has to be made here too. `parent`
	// counts entries of this array. Entry 4 is the head's own node, placed under the arm (entry 1)
	// as if attached at the head spot.
	static const char *nodesJson()
	{
		return "[{\"kind\":\"chrinfo\",\"parent\":-1,\"part\":0,\"pos\":[0,0,0],\"mtx\":[0],\"flags\":0},"
		       "{\"kind\":\"position\",\"parent\":0,\"part\":1,\"pos\":[0,30,0],\"mtx\":[1,2,-1],\"flags\":256},"
		       "{\"kind\":\"position\",\"parent\":1,\"part\":2,\"pos\":[10,0,5],\"mtx\":[3,-1,4],\"flags\":512},"
		       "{\"kind\":\"held\",\"parent\":2,\"part\":0,\"pos\":[0,0,7],\"mtx\":[5],\"flags\":0},"
		       "{\"kind\":\"position\",\"parent\":1,\"part\":4,\"pos\":[0,8,2],\"mtx\":[7],\"flags\":0},"
		       "{\"kind\":\"position\",\"parent\":0,\"part\":3,\"pos\":[-10,20,0],\"mtx\":[6],\"flags\":0}]";
	}
};

AnimDesc walkAnim()
{
	AnimDesc s;
	s.parts = {animPartTR(8, 16), animPartR(16), animPartTR(6, 16), animPartR(16), animPartR(12, 0x100)};
	AnimPartFrame a[5], b[5];
	a[4].rot[0] = 0x200; a[4].rot[1] = 0xE00; a[4].rot[2] = 0x010;
	b[4].rot[0] = 0xF00; b[4].rot[1] = 0x100; b[4].rot[2] = 0x020;
	// Root: rotation crosses the wrap between the frames.
	a[0].rot[0] = 0xF000; a[0].rot[1] = 0x0800; a[0].rot[2] = 0x0100;
	// From 0xF000 to 0x1000 it is 0x2000 forward through zero but 0xE000 back, so a blend that
	// ignores the wrap turns the root the wrong way round.
	b[0].rot[0] = 0x1000; b[0].rot[1] = 0x0C00; b[0].rot[2] = 0xFF00;
	a[1].rot[0] = 0x2000; a[1].rot[1] = 0x4000; a[1].rot[2] = 0x0000;
	b[1].rot[0] = 0x2800; b[1].rot[1] = 0x3000; b[1].rot[2] = 0x0400;
	a[2].rot[0] = 0x0000; a[2].rot[1] = 0x9000; a[2].rot[2] = 0x1000;
	b[2].rot[0] = 0x0200; b[2].rot[1] = 0xA000; b[2].rot[2] = 0x1200;
	a[2].trans[0] = 3; a[2].trans[1] = 0x3f; a[2].trans[2] = 10; // (3, -1, 10)
	b[2].trans[0] = 20; b[2].trans[1] = 0; b[2].trans[2] = 1;
	a[3].rot[0] = 0x8000; a[3].rot[1] = 0x0001; a[3].rot[2] = 0xC000;
	// rot[1] goes from 0x0001 to 0xFFF0, which is 17 units back through zero: a second wrap, in
	// the other direction.
	b[3].rot[0] = 0x7000; b[3].rot[1] = 0xFFF0; b[3].rot[2] = 0xC800;
	s.frames.push_back({a[0], a[1], a[2], a[3], a[4]});
	s.frames.push_back({b[0], b[1], b[2], b[3], b[4]});
	return s;
}

// A single frame of rotations without translations: both merge frames are frame 0, so frac2 has
// nothing to blend.
AnimDesc mergeAnim()
{
	AnimDesc s;
	s.parts = {animPartR(16), animPartR(16), animPartR(16), animPartR(16), animPartR(16)};
	AnimPartFrame f[5];
	f[4].rot[0] = 0x3000; f[4].rot[1] = 0xF000; f[4].rot[2] = 0x0800;
	f[0].rot[0] = 0x0400; f[0].rot[1] = 0x1800; f[0].rot[2] = 0xF800;
	f[1].rot[0] = 0xE000; f[1].rot[1] = 0x0000; f[1].rot[2] = 0x2000;
	f[2].rot[0] = 0x1000; f[2].rot[1] = 0x6000; f[2].rot[2] = 0x0000;
	f[3].rot[0] = 0x9000; f[3].rot[1] = 0x0100; f[3].rot[2] = 0xB000;
	s.frames.push_back({f[0], f[1], f[2], f[3], f[4]});
	return s;
}

std::vector<std::vector<double>> runReference(const std::string &json, const char *name)
{
	std::string in = std::string(name) + ".json";
	// The temporary stream is closed at the end of this statement, so the file is complete before
	// the script reads it.
	std::ofstream(in) << json;
	const char *src = getenv("QV_SOURCE_DIR");
	std::string cmd = std::string(QV_PYTHON3) + " " + (src ? src : ".") + "/tests/src/lib/model_reference.py < " + in;
	FILE *p = popen(cmd.c_str(), "r");
	std::vector<std::vector<double>> out;
	// Covers only a failure to start the shell. If Python or numpy is missing, popen() still
	// succeeds and no matrix rows arrive, which the callers notice by the row count.
	if (!p) {
		return out;
	}
	char line[4096];
	while (fgets(line, sizeof(line), p)) {
		std::istringstream ss(line);
		std::vector<double> row;
		double v;
		while (ss >> v) row.push_back(v);
		// Only lines of exactly 16 numbers count as matrices. Anything else the script prints is
		// dropped and shows up as too few rows.
		if (row.size() == 16) out.push_back(row);
	}
	pclose(p);
	return out;
}

TEST_F(ModelMatrices, AnimatedSkeletonMatchesNumpyReference)
{
	AnimSegmentBuilder ab;
	// The empty description takes number 0, so walk becomes animation 1 and merge animation 2, the
	// numbers used on the model and in the JSON.
	ab.add(AnimDesc{});
	AnimDesc walk = walkAnim(), merge = mergeAnim();
	ab.add(walk);
	ab.add(merge);
	install(ab);

	struct Scenario {
		const char *name;
		f32 frac, fracmerge, scale, unk18;
	} scenarios[] = {
		{"walk_blend", 0.3f, 0, 1.25f, 0.5f},
		{"walk_merge", 0.3f, 0.4f, 1, 0},
		{"frame_a_only", 0, 0, 1, 0},
	};

	Mtxf camera = {};
	// A camera-like parent: rotation about y by 0.7 and x by 0.2, then a translation.
	{
		f32 cy = cosf(0.7f), sy = sinf(0.7f), cx = cosf(0.2f), sx = sinf(0.2f);
		// Written for row vectors: rows 0 to 2 are the rotated axes and row 3 holds the
		// translation.
		f32 r[3][3] = {{cy, 0, -sy}, {sx * sy, cx, sx * cy}, {cx * sy, -sx, cx * cy}};
		for (int i = 0; i < 3; i++) for (int j = 0; j < 3; j++) camera.m[i][j] = r[i][j];
		camera.m[3][0] = 12; camera.m[3][1] = -40; camera.m[3][2] = -300; camera.m[3][3] = 1;
	}

	for (const Scenario &sc : scenarios) {
		SCOPED_TRACE(sc.name);
		Skeleton sk;
		Loaded m(sk.b.bytes());
		// A head: one position node (part 4) using the body's matrix 7.
		MB hb;
		// The head declares the body's eight matrices although it writes only number 7, because
		// its indices refer to the body's array.
		hb.setNumMatrices(8);
		uint32_t hroot = hb.addNode(MB::POSITION, hb.addPosition(0, 8, 2, 4, 7));
		hb.setRoot(hroot);
		hb.link(hroot, hb.addNode(MB::DL, hb.addDl(hb.addGdl(), 0, hb.addVertices(3), 3, 1)));
		Loaded head(hb.bytes());
		ASSERT_EQ(modelAttachHead(&m.m, m.def, m.at<modelnode>(sk.headspot), head.def), 6);
		// The head's nodes need state of their own in m's rw buffer, which is what the 64 spare
		// words in Loaded are for.
		modelInitRwData(&m.m, head.def->rootnode);
		m.m.anim = &m.a;
		m.m.scale = sc.scale;
		m.a.animnum = 1;
		m.a.framea = 0;
		m.a.frameb = 1;
		m.a.frac = sc.frac;
		m.a.speed = 0.25f;
		if (sc.fracmerge != 0) {
			m.a.animnum2 = 2;
			m.a.frame2a = 0;
			m.a.frame2b = 0;
			m.a.fracmerge = sc.fracmerge;
		}
		modelrwdata_chrinfo *chr = m.chr();
		chr->pos = {{{100, 5, -50}}};
		chr->yrot = 1.0f;
		chr->unk18 = sc.unk18;
		chr->unk1c = 1.5f;

		m.compute(&camera);

		std::ostringstream js;
		// The script is told the same values that were set on m above, written out a second time;
		// the two have to be changed together.
		js << "{\"anims\":{" << animJson(1, walk) << "," << animJson(2, merge) << "},"
		   << "\"nodes\":" << Skeleton::nodesJson() << ",\"nummatrices\":8,"
		   << "\"anim\":{\"animnum\":1,\"framea\":0,\"frameb\":1,\"frac\":" << sc.frac
		   << ",\"animnum2\":2,\"frame2a\":0,\"frame2b\":0,\"frac2\":0,\"fracmerge\":" << sc.fracmerge
		   << ",\"animscale\":1},"
		   << "\"chr\":{\"pos\":[100,5,-50],\"yrot\":1.0,\"unk18\":" << sc.unk18 << ",\"unk1c\":1.5},"
		   << "\"scale\":" << sc.scale << ",\"unk00\":[";
		// The stream prints six significant digits, so the script works from slightly rounded
		// input; the tolerance below absorbs that.
		for (int i = 0; i < 16; i++) js << (i ? "," : "") << camera.m[i / 4][i % 4];
		js << "]}";

		auto ref = runReference(js.str(), sc.name);
		ASSERT_EQ(ref.size(), 8u) << "python3 with numpy is needed for the reference";
		for (int k = 0; k < 8; k++) {
			for (int e = 0; e < 16; e++) {
				double want = ref[k][e];
				// The tolerance grows with the value: 0.001 near 0, about 0.3 at 300.
				EXPECT_NEAR(m.mtx[k].m[e / 4][e % 4], want, 1e-3 * (1 + fabs(want))) << "matrix " << k << " element " << e;
			}
		}
	}
}

/*
 * A model whose root is a position node standing away from the model's origin, at (0, -5, 12), like a gun whose
 * root carries an offset, with a child position node and a held point, under a parent that also scales by 0.1
 * (as a gun's base matrix does). The root's own position takes no part in its matrix, animated or not: only an
 * animation's stored translation moves the root, and the child keeps its position on top of the root's matrix.
 */
TEST_F(ModelMatrices, ATranslatedPositionRootMatchesNumpyReference)
{
	AnimSegmentBuilder ab;
	ab.add(AnimDesc{});
	AnimDesc walk = walkAnim();
	ab.add(walk);
	install(ab);

	Mtxf parent = {};
	{
		f32 cy = cosf(3.1415927f), sy = sinf(3.1415927f);
		f32 r[3][3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
		// Only the 3x3 part is scaled, so the child's offset of 10 moves its matrix by 1, while
		// the translation (10, -12, -25) counts in full.
		for (int i = 0; i < 3; i++) for (int j = 0; j < 3; j++) parent.m[i][j] = 0.1f * r[i][j];
		parent.m[3][0] = 10; parent.m[3][1] = -12; parent.m[3][2] = -25; parent.m[3][3] = 1;
	}

	struct Scenario {
		const char *name;
		u16 rootpart; // part 1 of the animation is rotated only, part 0 also carries a translation
		s32 animnum;
		f32 frac;
	} scenarios[] = {
		{"rotated_root", 1, 1, 0.3f},
		{"translated_root", 0, 1, 0},
		{"still_root", 1, 0, 0},
	};
	for (const Scenario &sc : scenarios) {
		SCOPED_TRACE(sc.name);
		MB b;
		b.setNumMatrices(3);
		uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, -5, 12, sc.rootpart, 0));
		b.setRoot(root);
		uint32_t kid = b.addNode(MB::POSITION, b.addPosition(10, 0, 5, 2, 1));
		b.link(root, kid);
		b.link(kid, b.addNode(MB::POSITIONHELD, b.addPositionHeld(0, 0, 7, 2)));
		Loaded m(b.bytes());
		m.m.anim = &m.a;
		m.a.animnum = sc.animnum;
		m.a.framea = 0;
		m.a.frameb = 1;
		m.a.frac = sc.frac;
		m.a.animscale = 1;
		m.compute(&parent);

		std::ostringstream js;
		// Animation 0 needs an entry with two empty frames, because "still_root" names frames 0
		// and 1 of it as well.
		js << "{\"anims\":{" << animJson(1, walk) << ",\"0\":{\"framelen\":16,\"numparts\":0,\"header\":\"\","
		   << "\"frames\":[\"\",\"\"]}},\"nodes\":["
		   << "{\"kind\":\"position\",\"parent\":-1,\"part\":" << sc.rootpart
		   << ",\"pos\":[0,-5,12],\"mtx\":[0,-1,-1],\"flags\":0},"
		   << "{\"kind\":\"position\",\"parent\":0,\"part\":2,\"pos\":[10,0,5],\"mtx\":[1,-1,-1],\"flags\":0},"
		   << "{\"kind\":\"held\",\"parent\":1,\"part\":0,\"pos\":[0,0,7],\"mtx\":[2],\"flags\":0}],"
		   << "\"nummatrices\":3,\"anim\":{\"animnum\":" << sc.animnum << ",\"framea\":0,\"frameb\":1,\"frac\":"
		   << sc.frac << ",\"animnum2\":0,\"frame2a\":0,\"frame2b\":0,\"frac2\":0,\"fracmerge\":0,\"animscale\":1},"
		   << "\"chr\":{\"pos\":[0,0,0],\"yrot\":0,\"unk18\":0,\"unk1c\":0},\"scale\":1,\"unk00\":[";
		for (int i = 0; i < 16; i++) js << (i ? "," : "") << parent.m[i / 4][i % 4];
		js << "]}";

		auto ref = runReference(js.str(), sc.name);
		ASSERT_EQ(ref.size(), 3u) << "python3 with numpy is needed for the reference";
		for (int k = 0; k < 3; k++) {
			for (int e = 0; e < 16; e++) {
				double want = ref[k][e];
				EXPECT_NEAR(m.mtx[k].m[e / 4][e % 4], want, 1e-3 * (1 + fabs(want))) << "matrix " << k << " element " << e;
			}
		}
		// A check that does not depend on the script and is much tighter, within a few float steps
		// instead of 1e-3.
		if (sc.animnum == 0) {
			// The root's matrix is its parent's, not moved by its (0, -5, 12).
			for (int e = 0; e < 16; e++) {
				EXPECT_FLOAT_EQ(m.mtx[0].m[e / 4][e % 4], parent.m[e / 4][e % 4]) << "element " << e;
			}
		}
	}
}

/* [SECTION] numeric examples */

TEST(ModelTween, RotAxisTakesTheShorterWay)
{
	// The full turn here is 6.282185: from 6.0 up to 0.2 it is 6.282185 - 6.0 + 0.2 = 0.482185,
	// and half of that on top of 6.0 gives 6.2410925. With 2 pi the result would be 6.2415925,
	// outside the tolerance.
	EXPECT_NEAR(modelTweenRotAxis(6.0f, 0.2f, 0.5f), 6.2410925f, 1e-5);
	EXPECT_NEAR(modelTweenRotAxis(0.2f, 6.0f, 0.5f), 6.2410925f, 1e-5);
	EXPECT_NEAR(modelTweenRotAxis(1.0f, 1.2f, 0.5f), 1.1f, 1e-6);
	coord cur = {{{0, 2, 4}}}, goal = {{{10, 4, 0}}};
	// The result replaces cur: y is 2 + (4 - 2) * 0.25 = 2.5 and z is 4 + (0 - 4) * 0.25 = 3.
	modelTweenPos(&cur, &goal, 0.25f);
	EXPECT_EQ(cur.x, 2.5f);
	EXPECT_EQ(cur.y, 2.5f);
	EXPECT_EQ(cur.z, 3.0f);
}

struct ChrModel {
	MB b;
	uint32_t root, distance, child, reorder, a1, a2, b1, b2, toggle, tchild;

	ChrModel()
	{
		b.setNumMatrices(2);
		root = b.addNode(MB::CHRINFO, b.addChrInfo(0, 0));
		b.setRoot(root);
		// Added without its record, which names the child by an offset that exists only once the
		// child has been added; setRodata() supplies it afterwards. The reorder and toggle nodes
		// are built in the same order for the same reason.
		distance = b.addNode(MB::DISTANCE);
		b.link(root, distance);
		child = b.addNode(MB::BBOX, b.addBbox(0, 0, 0, 0, 0, 0, 0));
		b.link(distance, child);
		b.setRodata(distance, b.addDistance(0, 1000, child));

		reorder = b.addNode(MB::REORDER);
		b.link(root, reorder);
		a1 = b.addNode(MB::BBOX, b.addBbox(1, 0, 0, 0, 0, 0, 0));
		a2 = b.addNode(MB::BBOX, b.addBbox(2, 0, 0, 0, 0, 0, 0));
		b1 = b.addNode(MB::BBOX, b.addBbox(3, 0, 0, 0, 0, 0, 0));
		b2 = b.addNode(MB::BBOX, b.addBbox(4, 0, 0, 0, 0, 0, 0));
		for (uint32_t n : {a1, a2, b1, b2}) b.link(reorder, n);
		// The plane's point (0, 0, 10) and normal (0, 0, 1), then the first node of each group: a1
		// leads a1 and a2, b1 leads b1 and b2.
		b.setRodata(reorder, b.addReorder(0, 0, 10, 0, 0, 1, a1, b1, 0));

		toggle = b.addNode(MB::TOGGLE);
		b.link(root, toggle);
		tchild = b.addNode(MB::POSITIONHELD, b.addPositionHeld(1, 2, 3, 1));
		b.link(toggle, tchild);
		b.setRodata(toggle, b.addToggle(tchild));
	}
};

TEST_F(ModelMatrices, ChrRotYAndPositionMoveTheStoredFrames)
{
	ChrModel cm;
	Loaded m(cm.b.bytes());
	modelrwdata_chrinfo *chr = m.chr();
	chr->yrot = 6.2f;
	chr->unk30 = 6.0f;
	chr->unk20 = 1.0f;
	modelSetChrRotY(&m.m, 0.1f);
	// Turning from 6.2 to 0.1 goes forward through the wrap by 0.1 - 6.2 + 6.282185 = 0.182185.
	// Both stored yaws move by that amount, so the next blend continues from the new facing.
	EXPECT_NEAR(chr->unk30, 6.182185f, 1e-5);
	EXPECT_NEAR(chr->unk20, 1.182185f, 1e-5);
	EXPECT_EQ(chr->yrot, 0.1f);
	EXPECT_EQ(modelGetChrRotY(&m.m), 0.1f);

	chr->pos = {{{1, 2, 3}}};
	chr->unk34 = {{{10, 20, 30}}};
	chr->unk24 = {{{0, 0, 0}}};
	coord to = {{{4, 100, -2}}};
	modelSetRootPosition(&m.m, &to);
	EXPECT_EQ(chr->pos.y, 100);
	// The root moves by (3, 98, -5). The stored positions follow in x and z, 10 + 3 = 13 and 30 -
	// 5 = 25, while their height stays at 20.
	EXPECT_EQ(chr->unk34.x, 13);
	EXPECT_EQ(chr->unk34.y, 20);
	EXPECT_EQ(chr->unk34.z, 25);
	EXPECT_EQ(chr->unk24.x, 3);
	coord got;
	modelGetRootPosition(&m.m, &got);
	EXPECT_EQ(got.x, 4);

	coord rel;
	modelNodeGetModelRelativePosition(&m.m, m.at<modelnode>(cm.tchild), &rel);
	// The held point's (1, 2, 3) on top of the root's (4, 100, -2); the toggle node in between
	// adds nothing.
	EXPECT_EQ(rel.x, 5);
	EXPECT_EQ(rel.y, 102);
	EXPECT_EQ(rel.z, 1);
}

TEST_F(ModelMatrices, DistanceSwitchByDepthAndScale)
{
	ChrModel cm;
	Loaded m(cm.b.bytes());
	modelnode *dist = m.at<modelnode>(cm.distance);
	modelnode *target = m.at<modelnode>(cm.child);
	modelrodata_distance *rd = &dist->rodata->distance;
	s32 *visible = (s32 *)modelGetNodeRwData(&m.m, dist);
	m.m.matrices = m.mtx.data();

	// The limits are multiplied by the model's scale. A far limit of 1000 at scale 2 is 2000 and
	// still included, while a near limit of 500 becomes 1000 and is excluded, so 1000 is off and
	// 1000.5 on.
	struct Case { f32 nearv, farv, scale, depth; bool disabled; bool on; } cases[] = {
		{0, 1000, 2, 1999, false, true},
		{0, 1000, 2, 2000, false, true},
		{0, 1000, 2, 2000.5f, false, false},
		{0, 1000, 2, -500, false, true},   // behind the camera
		{500, 1000, 2, 1000, false, false},
		{500, 1000, 2, 1000.5f, false, true},
		{0, 10, 1, 5000, true, true},      // distance checks off: every switch sees 0
		{500, 5000, 1, 1000, true, false},
	};
	for (auto &c : cases) {
		SCOPED_TRACE(c.depth);
		rd->near = c.nearv;
		rd->far = c.farv;
		m.m.scale = c.scale;
		modelSetDistanceChecksDisabled(c.disabled);
		mtx4LoadIdentity(&m.mtx[0]);
		// The view looks along -z, so a depth of 1999 is a z of -1999 in the root's matrix.
		m.mtx[0].m[3][2] = -c.depth;
		modelUpdateDistanceRelations(&m.m, dist);
		EXPECT_EQ(*visible, c.on ? 1 : 0);
		// The link itself is cut when the switch is off, so a walk over the tree does not reach
		// the hidden child.
		EXPECT_EQ(dist->child, c.on ? target : nullptr);
	}
	modelSetDistanceChecksDisabled(0);

	// The distance scale multiplies the depth.
	rd->near = 0;
	rd->far = 100;
	m.m.scale = 1;
	m.mtx[0].m[3][2] = -80;
	modelSetDistanceScale(2);
	modelUpdateDistanceRelations(&m.m, dist);
	// 80 * 2 = 160 lies beyond the far limit of 100, although 80 alone would not.
	EXPECT_EQ(*visible, 0);
	modelSetDistanceScale(1);
	EXPECT_EQ(modelGetScreenDistance(&m.m), 80);
}

std::vector<modelnode *> childList(modelnode *node)
{
	std::vector<modelnode *> out;
	// The cap of 10 ends the walk if a wrong relink has made the list circular; the comparison
	// then fails instead of the test hanging.
	for (modelnode *n = node->child; n && out.size() < 10; n = n->next) out.push_back(n);
	return out;
}

TEST_F(ModelMatrices, ReorderPutsOneGroupFirst)
{
	ChrModel cm;
	Loaded m(cm.b.bytes());
	modelnode *reorder = m.at<modelnode>(cm.reorder);
	modelnode *a1 = m.at<modelnode>(cm.a1), *a2 = m.at<modelnode>(cm.a2);
	modelnode *b1 = m.at<modelnode>(cm.b1), *b2 = m.at<modelnode>(cm.b2);

	modelApplyReorderRelationsByArg(reorder, 1);
	EXPECT_EQ(childList(reorder), (std::vector<modelnode *>{a1, a2, b1, b2}));
	// The joint between the two groups is where a relink can forget the back link, so prev is
	// checked there.
	EXPECT_EQ(b1->prev, a2);
	modelApplyReorderRelationsByArg(reorder, 0);
	EXPECT_EQ(childList(reorder), (std::vector<modelnode *>{b1, b2, a1, a2}));
	EXPECT_EQ(a1->prev, b2);
	modelApplyReorderRelationsByArg(reorder, 1);
	EXPECT_EQ(childList(reorder), (std::vector<modelnode *>{a1, a2, b1, b2}));

	// Update: the side of the plane through (0, 0, 10) with normal +z seen through the node's matrix.
	s32 *reverse = (s32 *)modelGetNodeRwData(&m.m, reorder);
	m.m.matrices = m.mtx.data();
	mtx4LoadIdentity(&m.mtx[0]);
	modelUpdateReorderRelations(&m.m, reorder);
	// Seen from the origin, the plane at z = 10 shows its back (0 < 10), so the flag is 0 and the
	// b group comes first. Moved by -20 the plane lies at z = -10, the origin is on the side of
	// the normal, and the a group leads.
	EXPECT_EQ(*reverse, 0);
	EXPECT_EQ(reorder->child, b1);
	m.mtx[0].m[3][2] = -20;
	modelUpdateReorderRelations(&m.m, reorder);
	EXPECT_EQ(*reverse, 1);
	EXPECT_EQ(reorder->child, a1);
}

TEST_F(ModelMatrices, UnreadableSwitchRecordsAreLoggedAndSwitchedOff)
{
	ChrModel cm;
	Loaded m(cm.b.bytes());
	modelnode *toggle = m.at<modelnode>(cm.toggle);
	modelnode *reorder = m.at<modelnode>(cm.reorder);
	modelnode *dist = m.at<modelnode>(cm.distance);
	modelApplyToggleRelations(&m.m, toggle);
	EXPECT_EQ(toggle->child, m.at<modelnode>(cm.tchild));

	s32 since = sysLogRingGetCount();
	toggle->rodata = NULL;
	reorder->rodata = NULL;
	modelnode *before = dist->child;
	modelrodata *saved = dist->rodata;
	dist->rodata = NULL;
	modelApplyToggleRelations(&m.m, toggle);
	modelApplyReorderRelationsByArg(reorder, 1);
	modelUpdateDistanceRelations(&m.m, dist);
	EXPECT_EQ(toggle->child, nullptr);
	EXPECT_EQ(reorder->child, nullptr);
	EXPECT_EQ(dist->child, before); // update sites leave the node as it was
	modelApplyDistanceRelations(&m.m, dist);
	// The apply call cuts the child link where the update call above kept it. The record is put
	// back afterwards, as dist still needs it.
	EXPECT_EQ(dist->child, nullptr);
	dist->rodata = saved;
	EXPECT_TRUE(logHas("MODEL.RODATA.MISS: site=ApplyToggle", since));
	// The ByArg form is given only the node, so the log has no model to name and prints a null
	// pointer.
	EXPECT_TRUE(logHas("site=ApplyReorderByArg model=(nil)", since));
	EXPECT_TRUE(logHas("site=UpdateDistance", since));
	EXPECT_TRUE(logHas("reason=NULL", since));

	// A bad record met every frame logs its first eight misses per site only.
	since = sysLogRingGetCount();
	for (s32 frame = 0; frame < 100; frame++) {
		modelApplyToggleRelations(&m.m, toggle);
	}
	s32 lines = 0;
	for (s32 i = since; i < sysLogRingGetCount(); i++) {
		lines += strstr(sysLogRingGetLine(i), "MODEL.RODATA.MISS: site=ApplyToggle") != nullptr;
	}
	EXPECT_EQ(lines, 7) << "one logged above, seven more";
	EXPECT_TRUE(logHas("site=ApplyToggle model=", since));
	EXPECT_TRUE(logHas("reason=NULL (count=8)", since));
	EXPECT_FALSE(logHas("(count=9)", since));
}

TEST_F(ModelMatrices, HalfYawRowFactor)
{
	MB b;
	b.setNumMatrices(3);
	uint32_t root = b.addNode(MB::POSITION | MB::HALFYAW, b.addPosition(0, 0, 0, 0, 0, -1, 2));
	b.setRoot(root);
	Loaded m(b.bytes());
	m.m.matrices = m.mtx.data();
	modelrenderdata rd{};

	// A yaw of 6.0 is past half a turn and counts as -0.282185, so the half angle is -0.1410925,
	// written here one turn higher. The factor is sqrt(tan(half) + 1), about 1.12 for 0.25; for
	// 1.5 that would be about 3.9, and 1.5 is used instead.
	struct Case { f32 y, half, factor; } cases[] = {
		{3.0f, 1.5f, 1.5f},
		{0.5f, 0.25f, sqrtf(tanf(0.25f) + 1)},
		{6.0f, 6.282185f - 0.1410925f, sqrtf(tanf(0.1410925f) + 1)},
	};
	for (auto &c : cases) {
		SCOPED_TRACE(c.y);
		coord rot = {{{0, c.y, 0}}}, pos = {{{1, 2, 3}}}, scale = {{{1, 1, 1}}};
		modelPositionJointUsingVecRot(&rd, &m.m, m.def->rootnode, &rot, &pos, 0, &scale);
		Mtxf &h = m.mtx[2];
		EXPECT_NEAR(h.m[0][0], cosf(c.half), 1e-4);
		EXPECT_NEAR(h.m[0][2], -sinf(c.half), 1e-4);
		// Only row 2 is stretched by the factor; row 0 stays a plain rotation.
		EXPECT_NEAR(h.m[2][0], sinf(c.half) * c.factor, 1e-4);
		EXPECT_NEAR(h.m[2][2], cosf(c.half) * c.factor, 1e-4);
		EXPECT_EQ(h.m[3][1], 2);
	}
}

TEST_F(ModelMatrices, SplitScreenDrawsFastAnimationsWithoutBlending)
{
	AnimSegmentBuilder ab;
	ab.add(AnimDesc{});
	ab.add(walkAnim());
	install(ab);

	for (f32 speed : {0.6f, 0.5f}) {
		Skeleton sk;
		Loaded m(sk.b.bytes());
		m.m.anim = &m.a;
		m.a.animnum = 1;
		m.a.framea = 0;
		m.a.frameb = 1;
		m.a.frac = 0.5f;
		m.a.speed = speed;
		// Two player records, neither in a cutscene: the count is what matters.
		static player two[2] = {};
		g_Vars.players[0] = &two[0];
		g_Vars.players[1] = &two[1];
		m.compute(NULL);
		// Copied, because the next compute() writes into the same m.mtx.
		Mtxf blended = m.mtx[6];
		EXPECT_EQ(m.a.frac, 0.5f); // put back after the computation

		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		// Without players and at frac 0 the result is the plain frame A pose. The two are compared
		// bit for bit: at speed 0.6 the split-screen pose equals it, while 0.5 is not yet fast
		// enough and still blends.
		m.a.frac = 0;
		m.compute(NULL);
		Mtxf frameA = m.mtx[6];
		bool same = memcmp(&blended, &frameA, sizeof(Mtxf)) == 0;
		EXPECT_EQ(same, speed > 0.5f) << speed;
	}
}

// Root-move callback that grants half of the wanted step in x. newpos comes in as the wanted
// position and leaves as the corrected one, and the new ground height goes out through the
// pointer.
s32 moveHalf(model *model, coord *oldpos, coord *newpos, f32 *ground)
{
	newpos->x = oldpos->x + (newpos->x - oldpos->x) * 0.5f;
	*ground = 4;
	return 1;
}

TEST_F(ModelMatrices, RootMotionFollowsFramesAndCallback)
{
	ChrModel cm;
	Loaded m(cm.b.bytes());
	m.m.anim = &m.a;
	modelrwdata_chrinfo *chr = m.chr();
	chr->unk34 = {{{0, 10, 0}}};
	chr->unk30 = 1.0f;
	chr->unk24 = {{{10, 20, 4}}};
	chr->unk20 = 1.2f;
	chr->unk01 = 1;
	chr->ground = 2;
	m.a.frac = 0.5f;
	modelUpdateInfo(&m.m);
	// Halfway between the two stored frames: x = 5, z = 2, yaw = 1.1, and a height of 15 with the
	// ground's 2 added.
	EXPECT_EQ(chr->pos.x, 5);
	EXPECT_EQ(chr->pos.y, 17);
	EXPECT_EQ(chr->pos.z, 2);
	EXPECT_NEAR(chr->yrot, 1.1f, 1e-6);

	// The merge source blends only the height.
	chr->unk02 = 1;
	chr->unk4c = {{{99, 40, 99}}};
	m.a.fracmerge = 0.5f;
	modelUpdateInfo(&m.m);
	EXPECT_EQ(chr->pos.x, 5);
	// The blended height 15 moves halfway towards the merge source's 40, giving 27.5, plus the
	// ground's 2. The 99s in x and z are there to show up if they were blended in.
	EXPECT_EQ(chr->pos.y, 15 + 12.5f + 2);

	// The callback may correct the position; the stored frames follow in x and z.
	m.a.fracmerge = 0;
	chr->unk02 = 0;
	chr->pos = {{{1, 0, 0}}};
	m.a.unk70 = moveHalf;
	modelUpdateInfo(&m.m);
	// From x = 1 the frames ask for 5 and the callback allows 3. That correction of -2 is carried
	// into the stored frames (0 to -2, 10 to 8), so the refused part is not asked for again in the
	// next update.
	EXPECT_EQ(chr->pos.x, 3);
	EXPECT_EQ(chr->pos.y, 15 + 4);
	EXPECT_EQ(chr->ground, 4);
	EXPECT_EQ(chr->unk34.x, -2);
	EXPECT_EQ(chr->unk24.x, 8);

	chr->unk00 = 1; // root updates switched off
	chr->pos.x = 77;
	modelUpdateInfo(&m.m);
	EXPECT_EQ(chr->pos.x, 77);
}

TEST_F(ModelMatrices, UnanimatedTreeIsTranslationsUnderTheParent)
{
	MB b;
	b.setNumMatrices(4);
	uint32_t root = b.addNode(MB::POSITION | MB::HALFROT, b.addPosition(1, 2, 3, 0, 0, 1));
	b.setRoot(root);
	uint32_t kid = b.addNode(MB::POSITION, b.addPosition(10, 0, 0, 1, 2));
	b.link(root, kid);
	uint32_t held = b.addNode(MB::POSITIONHELD, b.addPositionHeld(0, 5, 0, 3));
	b.link(kid, held);
	Loaded m(b.bytes());
	Mtxf parent;
	mtx4LoadIdentity(&parent);
	parent.m[3][0] = 100;

	// The general walker (the fast walker computes such models first; see below).
	modelrenderdata rd{};
	rd.unk00 = &parent;
	m.m.matrices = m.mtx.data();
	modelUpdateMatrices(&rd, &m.m);
	// The root's own x of 1 counts here: 100 + 1 = 101, then 111 with the child's 10. The height
	// of the held point is 2 + 5 = 7.
	EXPECT_EQ(m.mtx[0].m[3][0], 101);
	EXPECT_EQ(m.mtx[1].m[3][0], 101);
	EXPECT_EQ(m.mtx[2].m[3][0], 111);
	EXPECT_EQ(m.mtx[3].m[3][0], 111);
	EXPECT_EQ(m.mtx[3].m[3][1], 7);
	EXPECT_EQ(m.mtx[3].m[0][0], 1);

	// The fast walker keeps an unanimated root at the origin; other nodes sit at their positions.
	m.compute(&parent);
	// The same models lose the root's (1, 2, 3) in this walker: 100 for both root matrices, 110
	// for the child and a height of 5 for the held point.
	EXPECT_EQ(m.mtx[0].m[3][0], 100);
	EXPECT_EQ(m.mtx[1].m[3][0], 100);
	EXPECT_EQ(m.mtx[2].m[3][0], 110);
	EXPECT_EQ(m.mtx[3].m[3][1], 5);
}

} // namespace
