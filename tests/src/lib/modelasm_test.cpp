#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "anim_fixture.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/trig.h"
#include "model_env.h"
#include "model_fixture.h"

using namespace qvtest;
using MB = ModelFileBuilder;

namespace {

/* Loads the frames an anim record needs into the frame cache, as the matrix fill does. */
void loadFrames(anim &a)
{
	if (a.animnum != 0) {
		animLoadHeader(a.animnum);
		a.frameslot1 = animLoadFrame(a.animnum, a.framea);
		if (a.frac != 0) {
			a.frameslot2 = animLoadFrame(a.animnum, a.frameb);
		}
		if (a.animnum2 != 0) {
			animLoadHeader(a.animnum2);
			a.frameslot3 = animLoadFrame(a.animnum2, a.frame2a);
			if (a.frac2 != 0) {
				a.frameslot4 = animLoadFrame(a.animnum2, a.frame2b);
			}
		}
	}
	animForgetFrameBirths();
}

/* Runs the fast walker; its result and matrices. */
s32 runFast(LoadedModel &lm, Mtxf *unk00, std::vector<Mtxf> *out = nullptr)
{
	modelrenderdata rd = lm.renderdata(unk00);
	lm.m.matrices = lm.mtx.data();
	memset(lm.mtx.data(), 0, lm.mtx.size() * sizeof(Mtxf));
	s32 ok = modelasm00018680(&rd, &lm.m);
	if (out) {
		*out = lm.mtx;
	}
	return ok;
}

std::vector<Mtxf> runGeneral(LoadedModel &lm, Mtxf *unk00)
{
	modelrenderdata rd = lm.renderdata(unk00);
	lm.m.matrices = lm.mtx.data();
	memset(lm.mtx.data(), 0, lm.mtx.size() * sizeof(Mtxf));
	modelUpdateMatrices(&rd, &lm.m);
	return lm.mtx;
}

bool sameMatrices(const std::vector<Mtxf> &a, const std::vector<Mtxf> &b, int count)
{
	return memcmp(a.data(), b.data(), (size_t)count * sizeof(Mtxf)) == 0;
}

/* A rotation field that stores the 16-bit angle exactly at the given precision. */
AnimPartHeader rotPart(uint8_t framelen, bool translation = false, uint8_t transbits = 8)
{
	AnimPartHeader p = translation ? animPartTR(transbits, framelen) : animPartR(framelen);
	return p;
}

AnimPartFrame rotFrame(uint16_t x, uint16_t y, uint16_t z, uint8_t framelen = 16)
{
	AnimPartFrame f;
	f.rot[0] = (uint32_t)x >> (16 - framelen);
	f.rot[1] = (uint32_t)y >> (16 - framelen);
	f.rot[2] = (uint32_t)z >> (16 - framelen);
	return f;
}

/* A position root (part 0, matrix 0) with a joint (part 1 at (0, 10, 0), matrices 1 to 3) and a held point (4). */
const int kJointMatrices = 5;
std::vector<uint8_t> jointModel(uint16_t extraflags = 0, uint16_t jointpart = 1)
{
	MB b;
	b.setNumMatrices(kJointMatrices);
	uint32_t root = b.addNode(MB::POSITION, b.addPosition(0, 0, 0, 0, 0));
	b.setRoot(root);
	uint32_t joint = b.addNode(MB::POSITION | extraflags, b.addPosition(0, 10, 0, jointpart, 1, 2, 3));
	b.link(root, joint);
	b.link(joint, b.addNode(MB::POSITIONHELD, b.addPositionHeld(0, 0, 4, 4)));
	return b.bytes();
}

class ModelAsm : public ::testing::Test {
protected:
	InstalledAnims anims;

	void SetUp() override
	{
		modelEnvResetHeap();
		g_ModelDistanceDisabled = 0;
		g_ModelDistanceScale = 1;
	}

	void install(const std::vector<AnimDesc> &descs)
	{
		AnimSegmentBuilder b;
		b.add(AnimDesc{});
		for (const AnimDesc &s : descs) {
			b.add(s);
		}
		anims.install(b);
	}
};

// [SECTION] the decoder

TEST_F(ModelAsm, DecodesFieldsAsStored)
{
	AnimDesc s;
	s.framelen = 12;
	AnimPartHeader p;
	p.flags = 0x03;
	p.trans16[0] = {0x0010, 3};  // bits 111: -1, value 15
	p.trans16[1] = {0xFFF0, 0};  // no bits: the base, -16
	p.trans16[2] = {0x0005, 4};  // bits 0011: 3, value 8
	p.rot16[0] = {0x0100, 4};    // bits 1010: (0x100 + 10) << 4 = 0x10A0
	s.parts = {p, p};
	AnimPartFrame f;
	f.trans[0] = 7;
	f.trans[2] = 3;
	f.rot[0] = 10;
	s.frames = {{f, f}};
	install({s});

	LoadedModel lm(jointModel());
	lm.a.animnum = 1;
	lm.a.animscale = 2;
	loadFrames(lm.a);
	ASSERT_EQ(runFast(lm, nullptr), 1);

	const Mtxf &root = lm.mtx[0];
	f32 a = 0x10A0 * 9.58738e-05f;
	EXPECT_FLOAT_EQ(root.m[1][1], sinf(a + 1.5707963f));
	EXPECT_FLOAT_EQ(root.m[1][2], sinf(a));
	EXPECT_FLOAT_EQ(root.m[2][1], -sinf(a));
	EXPECT_FLOAT_EQ(root.m[0][0], 1);
	// The root's translation is the stored one times the anim scale.
	EXPECT_FLOAT_EQ(root.m[3][0], 30);
	EXPECT_FLOAT_EQ(root.m[3][1], -32);
	EXPECT_FLOAT_EQ(root.m[3][2], 16);

	// Other nodes add their position, in the parent's frame.
	coord off = {{{30, 10 - 32, 16}}};
	coord want;
	mtx4TransformVec(&root, &off, &want);
	EXPECT_NEAR(lm.mtx[1].m[3][0], want.x, 1e-3);
	EXPECT_NEAR(lm.mtx[1].m[3][1], want.y, 1e-3);
	EXPECT_NEAR(lm.mtx[1].m[3][2], want.z, 1e-3);
}

TEST_F(ModelAsm, FlippedPartsAreMirrored)
{
	AnimDesc s;
	s.parts = {rotPart(16), rotPart(16), rotPart(16)};
	s.frames = {{rotFrame(0, 0, 0), rotFrame(0x1000, 0x2000, 0x0300), rotFrame(0x0400, 0x0500, 0x0600)}};
	install({s});

	u8 things[3][2] = {{0, 0}, {1, 2}, {2, 1}};
	skeleton skel = {0, 3, things};
	std::vector<Mtxf> flipped, plain;

	LoadedModel lm(jointModel());
	lm.def->skel = &skel;
	lm.a.animnum = 1;
	lm.a.flip = 1;
	loadFrames(lm.a);
	ASSERT_EQ(runFast(lm, nullptr, &flipped), 1);

	// The joint (part 1) takes part 2's angles with y and z negated.
	coord rot = {{{0x0400 * 9.58738e-05f, (0x10000 - 0x0500) * 9.58738e-05f, (0x10000 - 0x0600) * 9.58738e-05f}}};
	Mtxf want;
	mtx4LoadRotation(&rot, &want);
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++) {
			EXPECT_NEAR(flipped[1].m[r][c], want.m[r][c], 2e-5) << r << "," << c;
		}
	}
}

TEST_F(ModelAsm, BlendsFramesTheShorterWay)
{
	AnimDesc s;
	s.parts = {rotPart(16), rotPart(16)};
	AnimPartFrame zero = rotFrame(0, 0, 0);
	s.frames = {
		{zero, rotFrame(0xFFF0, 0x0010, 0x1000)},
		{zero, rotFrame(0x0010, 0xFFF0, 0x3000)},
		{zero, rotFrame(0x0000, 0x0000, 0x2000)}, // halfway either way, through the wrap for x and y
		{zero, rotFrame(0xFFF8, 0x0008, 0x1800)}, // a quarter of the way from frame 0
		{zero, rotFrame(0xFFE8, 0x0018, 0x0800)}, // a quarter of the way from frame 0, away from frame 1
	};
	install({s});

	auto pose = [&](s16 fa, s16 fb, f32 frac) {
		LoadedModel lm(jointModel());
		lm.a.animnum = 1;
		lm.a.framea = fa;
		lm.a.frameb = fb;
		lm.a.frac = frac;
		loadFrames(lm.a);
		std::vector<Mtxf> out;
		EXPECT_EQ(runFast(lm, nullptr, &out), 1);
		return out;
	};

	struct Case { s16 fa, fb; f32 frac; s16 same; } cases[] = {
		{0, 1, 0.5f, 2},      // 0xFFF0 + 0x10 wraps to 0; 0x0010 - 0x10 is 0 (d = 0xFFE0 goes down)
		{1, 0, 0.5f, 2},
		{0, 1, 0.25f, 3},
		{0, 1, -0.25f, 4},    // a backward blend moves frame a away from frame b
		{0, 1, 0.00001f, 0},  // below 1/4096: frame a alone
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.frac);
		EXPECT_TRUE(sameMatrices(pose(c.fa, c.fb, c.frac), pose(c.same, c.same, 0), kJointMatrices));
	}

	// With a fraction of exactly 0 frame b is never read.
	LoadedModel lm(jointModel());
	lm.a.animnum = 1;
	loadFrames(lm.a);
	lm.a.frameslot2 = 200; // no such slot
	std::vector<Mtxf> out;
	ASSERT_EQ(runFast(lm, nullptr, &out), 1);
	EXPECT_TRUE(sameMatrices(out, pose(0, 0, 0), kJointMatrices));
}

TEST_F(ModelAsm, ChrRootYawWrapsAtTwoPi)
{
	MB b;
	b.setNumMatrices(1);
	b.setRoot(b.addNode(MB::CHRINFO, b.addChrInfo(0, 0)));
	std::vector<uint8_t> bytes = b.bytes();
	install({});

	struct Case { f32 yrot, unk1c, unk18, yaw; } cases[] = {
		{1.0f, 1.2f, 0.5f, 1.1f},
		{1.0f, 0.8f, 0.5f, 0.9f},
		{1.0f, 3.0f, 0, 1.0f},
		// 0.1 - 6.2 + 2 pi = 0.1831855; 6.2 + 0.0915927 passes 2 pi: 0.0084072 (the general walker gets 0.0089075).
		{6.2f, 0.1f, 0.5f, 0.0084072f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.unk1c);
		LoadedModel lm(bytes, false);
		modelrwdata_chrinfo *chr = lm.chr();
		chr->yrot = c.yrot;
		chr->unk1c = c.unk1c;
		chr->unk18 = c.unk18;
		chr->pos = {{{1, 2, 3}}};
		ASSERT_EQ(runFast(lm, nullptr), 1);
		double yaw = atan2(-(double)lm.mtx[0].m[0][2], (double)lm.mtx[0].m[0][0]);
		if (yaw < 0) yaw += 2 * M_PI;
		if (c.yaw < 0.1f && yaw > M_PI) yaw -= 2 * M_PI;
		EXPECT_NEAR(yaw, c.yaw, 2e-5);
		EXPECT_EQ(lm.mtx[0].m[3][2], 3);
	}
}

// [SECTION] refusals

TEST_F(ModelAsm, RefusedModelsGetTheGeneralWalker)
{
	AnimDesc wide; // third part uses a 32-bit translation
	wide.parts = {rotPart(16), rotPart(16), rotPart(16)};
	wide.parts[2].flags = 0x21;
	wide.parts[2].trans32[0] = {4, 100};
	wide.frames = {{rotFrame(0, 0, 0), rotFrame(0x1000, 0, 0), rotFrame(0, 0x100, 0)}};
	wide.frames[0][2].trans[0] = 3;

	AnimDesc parts60, parts61;
	for (int i = 0; i < 61; i++) {
		(i < 60 ? parts60 : parts61).parts.push_back(rotPart(16));
	}
	parts61.parts.insert(parts61.parts.begin(), parts60.parts.begin(), parts60.parts.end());
	parts60.frames = {std::vector<AnimPartFrame>(60, rotFrame(0x100, 0x200, 0x300))};
	parts61.frames = {std::vector<AnimPartFrame>(61, rotFrame(0x100, 0x200, 0x300))};

	AnimDesc truncated;
	truncated.parts = {rotPart(16), rotPart(16)};
	truncated.frames = {{rotFrame(0x100, 0, 0), rotFrame(0x200, 0, 0)}};
	truncated.headerLenOverride = 15; // the second record stops short

	AnimDesc plain;
	plain.parts = {rotPart(16), rotPart(16)};
	plain.frames = {{rotFrame(0x100, 0, 0), rotFrame(0x2000, 0x300, 0)}};

	install({wide, parts60, parts61, truncated, plain});
	enum { WIDE = 1, P60, P61, TRUNCATED, PLAIN };

	struct Case {
		const char *name;
		s16 animnum, animnum2;
		uint16_t extraflags;
		uint16_t jointpart;
		s32 fast;
	} cases[] = {
		{"extended header", WIDE, 0, 0, 1, 0},
		{"extended merge source", PLAIN, WIDE, 0, 1, 0},
		{"60 parts", P60, 0, 0, 1, 1},
		{"61 parts", P61, 0, 0, 1, 0},
		{"record past the header", TRUNCATED, 0, 0, 1, 0},
		{"half yaw", PLAIN, 0, MB::HALFYAW, 1, 0},
		{"part 59", P60, 0, 0, 59, 1},
		{"part 60", P60, 0, 0, 60, 0},
		{"plain", PLAIN, 0, MB::HALFROT, 1, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		LoadedModel lm(jointModel(c.extraflags, c.jointpart));
		lm.a.animnum = c.animnum;
		lm.a.framea = 0;
		if (c.animnum2) {
			lm.a.animnum2 = c.animnum2;
			lm.a.fracmerge = 0.5f;
		}
		loadFrames(lm.a);
		EXPECT_EQ(runFast(lm, nullptr), c.fast);

		// Through the matrix fill a refused model gets exactly the general walker's matrices.
		std::vector<Mtxf> general = runGeneral(lm, nullptr);
		modelrenderdata rd = lm.renderdata();
		modelSetMatricesWithAnim(&rd, &lm.m);
		EXPECT_EQ(sameMatrices(lm.mtx, general, lm.def->nummatrices), c.fast == 0);
	}
}

// [SECTION] agreement with the general walker

/*
 * Random skeletons and animations where the two walkers must agree: 16-bit
 * rotations and translations only (no extended fields, no absolute
 * animations), no half-yaw nodes. They differ by design in the angle unit
 * (2 pi / 65536 here, 6.282185 / 65536 there: up to 0.001 rad per axis and
 * joint), the 12-bit blend weight, the slerp threshold and the yaw wrap.
 * Stated tolerance: 0.01 on every rotation element, and 2 units on every
 * translation for skeletons about 150 units across seen from 400 units
 * away (over 3000 scenes the worst seen were 0.007 and 1.1).
 */
struct RandomScene {
	std::mt19937 rng;
	std::vector<AnimDesc> descs;
	std::vector<uint8_t> body, head;
	u8 things[24][2];
	skeleton skel = {0, 24, things};
	int nummatrices = 0;

	/* extended: the playing animation absolute and every half-rotation joint
	 * also a half-yaw joint (general walker only); the same draws either way. */
	explicit RandomScene(unsigned seed, bool extended = false) : rng(seed), extended(extended)
	{
		for (int p = 0; p < 24; p++) {
			things[p][0] = (u8)p;
			things[p][1] = (u8)(p == 0 ? 0 : (p % 2 ? p + 1 : p - 1) % 24);
		}
		descs.push_back(randomAnim());
		descs.push_back(nearbyAnim(descs[0]));
		if (extended) {
			descs[0].flags |= 0x02;
		}
		buildModels();
	}

	bool extended;

	int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
	float real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

	AnimDesc randomAnim()
	{
		AnimDesc s;
		s.framelen = (uint8_t)uniform(12, 16);
		int shift = 16 - s.framelen;
		std::vector<int> kinds;
		for (int p = 0; p < 24; p++) {
			AnimPartHeader h;
			int kind = uniform(0, 5);
			h.flags = (uint8_t)(kind == 0 ? 0x00 : kind == 1 ? 0x02 : kind == 2 ? 0x09 : kind == 3 ? 0x03 : 0x01);
			for (int a = 0; a < 3; a++) {
				h.rot16[a] = {(uint16_t)(uniform(0, 0xffff) >> shift), s.framelen};
				h.trans16[a] = {(uint16_t)uniform(-40, 40), (uint8_t)uniform(0, 9)};
			}
			for (int a = 0; a < 4; a++) {
				h.four[a] = {0, (uint8_t)uniform(0, 12)};
			}
			s.parts.push_back(h);
		}
		for (int f = 0; f < 2; f++) {
			std::vector<AnimPartFrame> frame;
			for (int p = 0; p < 24; p++) {
				AnimPartFrame v;
				for (int a = 0; a < 3; a++) {
					v.trans[a] = s.parts[p].trans16[a].nbits ? (uint32_t)uniform(0, (1 << s.parts[p].trans16[a].nbits) - 1) : 0;
					// Frame 1 within 1/8 turn of frame 0 (often across the wrap): poses of the
					// scene stay within a quarter turn per axis of each other (see nearbyAnim).
					uint32_t mask = (1u << s.framelen) - 1;
					v.rot[a] = f == 0 ? (uint32_t)uniform(0, (int)mask)
						: ((uint32_t)((int)s.frames[0][(size_t)p].rot[a] + (uniform(-0x2000, 0x2000) >> (16 - s.framelen))) & mask);
				}
				for (int a = 0; a < 4; a++) {
					v.four[a] = s.parts[p].four[a].nbits ? (uint32_t)uniform(0, (1 << s.parts[p].four[a].nbits) - 1) : 0;
				}
				frame.push_back(v);
			}
			s.frames.push_back(frame);
		}
		// Keep every blend away from a half turn, where the walkers may go opposite ways round.
		avoidHalfTurns(s);
		return s;
	}

	/*
	 * A merge source posed near the playing animation (within 1/8 turn per
	 * axis): poses half a turn apart have no shorter way between them, and
	 * rounding may send the two walkers' slerps opposite ways (a real
	 * ambiguity of the data, not a disagreement of the walkers).
	 */
	AnimDesc nearbyAnim(const AnimDesc &from)
	{
		AnimDesc s = from;
		int shift = 16 - s.framelen;
		for (auto &frame : s.frames) {
			for (auto &part : frame) {
				for (int a = 0; a < 3; a++) {
					int step = uniform(-0x2000, 0x2000) >> shift;
					part.rot[a] = (uint32_t)((int)part.rot[a] + step) & ((1u << s.framelen) - 1);
				}
			}
		}
		avoidHalfTurns(s);
		return s;
	}

	void avoidHalfTurns(AnimDesc &s)
	{
		int shift = 16 - s.framelen;
		for (int p = 0; p < 24; p++) {
			for (int a = 0; a < 3; a++) {
				auto angle = [&](int f) { return (uint16_t)((s.parts[p].rot16[a].base + s.frames[f][p].rot[a]) << shift); };
				uint16_t d = (uint16_t)(angle(1) - angle(0));
				if (d > 0x7000 && d < 0x9000) {
					s.frames[1][p].rot[a] = s.frames[0][p].rot[a];
				}
			}
		}
	}

	void buildModels()
	{
		MB b;
		int part = 1;
		uint32_t root = b.addNode(MB::CHRINFO, b.addChrInfo(0, (int16_t)nummatrices++));
		b.setRoot(root);
		std::vector<uint32_t> joints = {root};
		uint32_t headspot = 0;
		for (int i = 0; i < 14; i++) {
			uint32_t parent = joints[(size_t)uniform(0, (int)joints.size() - 1)];
			bool halfrot = uniform(0, 2) == 0;
			int16_t m0 = (int16_t)nummatrices++;
			int16_t m1 = halfrot ? (int16_t)nummatrices++ : -1;
			int16_t m2 = halfrot && extended ? (int16_t)nummatrices++ : -1;
			uint16_t flags = halfrot ? (uint16_t)(MB::HALFROT | (extended ? MB::HALFYAW : 0)) : 0;
			uint32_t node = b.addNode((uint16_t)(MB::POSITION | flags),
				b.addPosition(real(-20, 20), real(-20, 20), real(-20, 20), (uint16_t)part++, m0, m1, m2));
			b.link(parent, node);
			joints.push_back(node);
			if (i == 5) {
				uint32_t held = b.addNode(MB::POSITIONHELD, b.addPositionHeld(real(-5, 5), real(-5, 5), 3, (int16_t)nummatrices++));
				b.link(node, held);
			}
			if (i == 8) {
				uint32_t dist = b.addNode(MB::DISTANCE);
				b.link(node, dist);
				uint32_t inner = b.addNode(MB::POSITION, b.addPosition(1, 2, 3, (uint16_t)part++, (int16_t)nummatrices++));
				b.link(dist, inner);
				b.setRodata(dist, b.addDistance(0, 1e6f, inner));
			}
			if (i == 10) {
				headspot = b.addNode(MB::HEADSPOT, b.addHeadspot());
				b.link(node, headspot);
			}
		}
		int headmtx = nummatrices++;
		int headhalf = nummatrices++;
		b.setNumMatrices((int16_t)nummatrices);
		body = b.bytes();
		headspotOffset = headspot;

		// The head: a joint with a half rotation and a display list (which gives it rw data).
		MB h;
		h.setNumMatrices((int16_t)nummatrices);
		uint32_t hroot = h.addNode(MB::POSITION | MB::HALFROT,
			h.addPosition(0, 8, 2, (uint16_t)part++, (int16_t)headmtx, (int16_t)headhalf));
		h.setRoot(hroot);
		h.link(hroot, h.addNode(MB::DL, h.addDl(h.addGdl(), 0, h.addVertices(3), 3, 1)));
		head = h.bytes();
	}

	uint32_t headspotOffset = 0;
};

/* Attaches the head and draws the scene's pose: frames, fractions, flips,
 * merge, scale, the character's place and yaw, and the camera. */
void poseScene(RandomScene &sc, LoadedModel &body, LoadedModel &head, Mtxf &camera)
{
	ASSERT_EQ(body.ok, 1);
	ASSERT_EQ(head.ok, 1);
	body.def->skel = &sc.skel;
	ASSERT_EQ(modelAttachHead(&body.m, body.def, body.node(sc.headspotOffset), head.def), 6);
	modelInitRwData(&body.m, head.def->rootnode);

	anim &a = body.a;
	a.animnum = 1;
	a.framea = 0;
	a.frameb = 1;
	a.frac = sc.uniform(0, 3) == 0 ? 0 : sc.real(-0.9f, 0.95f);
	a.flip = (s8)sc.uniform(0, 1);
	a.animscale = sc.uniform(0, 1) ? 1 : sc.real(0.5f, 2);
	if (sc.uniform(0, 1)) {
		a.animnum2 = 2;
		a.frame2a = 1;
		a.frame2b = 0;
		a.frac2 = sc.uniform(0, 1) ? 0 : sc.real(0, 0.95f);
		a.fracmerge = sc.real(0.05f, 1);
		a.flip2 = a.flip;
	}
	body.m.scale = sc.uniform(0, 1) ? 1 : sc.real(0.5f, 1.5f);
	modelrwdata_chrinfo *chr = body.chr();
	chr->pos = {{{sc.real(-100, 100), sc.real(-20, 20), sc.real(-100, 100)}}};
	chr->yrot = sc.real(0, 6.28f);
	if (sc.uniform(0, 1)) {
		chr->unk18 = sc.real(0, 1);
		chr->unk1c = sc.real(0, 6.28f);
	}

	coord eye = {{{sc.real(-50, 50), 30, 400}}}, at = {{{0, 0, 0}}}, up = {{{0, 1, 0}}};
	mtx00016874(&camera, eye.x, eye.y, eye.z, at.x, at.y, at.z, up.x, up.y, up.z);
}

TEST_F(ModelAsm, AgreesWithTheGeneralWalkerOnRandomAnimations)
{
	double worstRot = 0, worstPos = 0;
	int compared = 0;

	for (unsigned seed = 1; seed <= 200; seed++) {
		SCOPED_TRACE(seed);
		RandomScene sc(seed);
		install(sc.descs);

		LoadedModel body(sc.body);
		LoadedModel head(sc.head, false);
		Mtxf camera;
		ASSERT_NO_FATAL_FAILURE(poseScene(sc, body, head, camera));
		anim &a = body.a;

		loadFrames(a);
		std::vector<Mtxf> fast;
		ASSERT_EQ(runFast(body, &camera, &fast), 1);
		std::vector<Mtxf> general = runGeneral(body, &camera);

		for (int k = 0; k < sc.nummatrices; k++) {
			const Mtxf &f = fast[(size_t)k], &g = general[(size_t)k];
			for (int r = 0; r < 3; r++) {
				for (int c = 0; c < 3; c++) {
					double d = fabs((double)f.m[r][c] - g.m[r][c]);
					worstRot = std::max(worstRot, d);
					EXPECT_LE(d, 0.01) << "matrix " << k << " element " << r << "," << c;
				}
			}
			for (int c = 0; c < 3; c++) {
				double d = fabs((double)f.m[3][c] - g.m[3][c]);
				worstPos = std::max(worstPos, d);
				EXPECT_LE(d, 2.0) << "matrix " << k << " translation " << c;
			}
			compared++;
		}
	}

	EXPECT_GT(compared, 200 * 18);
	RecordProperty("worst_rotation_difference", std::to_string(worstRot));
	RecordProperty("worst_translation_difference", std::to_string(worstPos));
}

/* FNV-1a over the bytes of the first count matrices, folded into h. */
u64 digest(u64 h, const std::vector<Mtxf> &m, int count)
{
	const u8 *p = (const u8 *)m.data();
	for (size_t i = 0; i < (size_t)count * sizeof(Mtxf); i++) {
		h = (h ^ p[i]) * 0x100000001b3ull;
	}
	return h;
}

/*
 * Both walkers' matrices stay bit for bit what they were when these digests
 * were recorded: speed work on either walker must not move a single bit.
 * The random scenes as above (merges, flips, blends, scales, yaw blends, a
 * head), and for the general walker the same scenes with an absolute
 * playing animation and half-yaw joints. A change that is meant to alter
 * the matrices records new digests and says why.
 */
TEST_F(ModelAsm, WalkersKeepTheirMatricesBitForBit)
{
	u64 fastDigest = 0xcbf29ce484222325ull, generalDigest = fastDigest, extendedDigest = fastDigest;

	for (unsigned seed = 1; seed <= 60; seed++) {
		SCOPED_TRACE(seed);
		for (bool extended : {false, true}) {
			RandomScene sc(seed, extended);
			install(sc.descs);
			LoadedModel body(sc.body);
			LoadedModel head(sc.head, false);
			Mtxf camera;
			ASSERT_NO_FATAL_FAILURE(poseScene(sc, body, head, camera));
			loadFrames(body.a);

			if (!extended) {
				std::vector<Mtxf> fast;
				ASSERT_EQ(runFast(body, &camera, &fast), 1);
				fastDigest = digest(fastDigest, fast, sc.nummatrices);
				generalDigest = digest(generalDigest, runGeneral(body, &camera), sc.nummatrices);
			} else {
				extendedDigest = digest(extendedDigest, runGeneral(body, &camera), sc.nummatrices);
			}
		}
	}

	EXPECT_EQ(fastDigest, 0xe1ebc68926bbf0f9ull) << std::hex << fastDigest;
	EXPECT_EQ(generalDigest, 0x597ca0bf7bd24a6aull) << std::hex << generalDigest;
	EXPECT_EQ(extendedDigest, 0x09a06cba01ab1f4aull) << std::hex << extendedDigest;
}

} // namespace
