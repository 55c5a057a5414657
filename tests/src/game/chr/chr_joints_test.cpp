/*
 * Joint posing: the flinch curves, and the joint callback's matrices on the
 * human, Zozevo and robot skeletons checked against a numpy model of the
 * bends (run by python3 over the cases' inputs), with the camera's
 * world-to-screen matrix a turned and moved one and the projection matrix
 * its inverse, as the camera keeps them.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/body.h"
#include "game/bot.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/cheats.h"
#include "game/modeldef.h"
#include "game/player.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"

extern "C" {
f32 chrGetFlinchAmount(chrdata *chr);
void chrHandleJointPositioned(s32 joint, Mtxf *mtx);
/* The Zozevo skeleton: no loader names it yet, so the test installs one. */
skeleton *g_SkelZozevo;
}

namespace {

// Reads the camera matrices and the cases from the JSON file named on its command line and prints
// 16 elements per case, row by row. Vectors are rows, so a product applies its left factor first.
// bend() takes the joint to world space with P, sets its position aside, turns and scales it about
// the origin, puts the position back and returns with W. For the human and Zozevo skeletons pose()
// sums aims, sway and flinch into x, y and z, and returns the input when all are 0 and the scale
// is 1.
const char *kModel = R"PY(
import sys, json, numpy as np
TURN = 6.282185
def rot(axis, a):
    c, s = np.cos(a), np.sin(a)
    m = np.eye(4)
    if axis == 'x': m[1,1], m[1,2], m[2,1], m[2,2] = c, s, -s, c
    if axis == 'y': m[0,0], m[0,2], m[2,0], m[2,2] = c, -s, s, c
    if axis == 'z': m[0,0], m[0,1], m[1,0], m[1,1] = c, s, -s, c
    return m
def then(m, a):  # m transformed by m, then by a (row vectors, affine)
    r = m @ a
    r[:, 3] = [0, 0, 0, 1]
    return r
def flinch(c, head):
    if head:
        return np.sin(c * 1.5705463 * 0.25) if c <= 3 else 1 - np.sin((c - 4) * 0.060405627)
    return np.sin(c * 1.5705463 / 10) if c <= 9 else 1 - np.sin((c - 10) * 0.07852732)
def bend(M, P, W, rotations, scale):
    M = then(M, P)
    t = M[3, :3].copy()
    M[3, :3] = 0
    for axis, a in rotations:
        M = then(M, rot(axis, a))
    if scale != 1:
        M[:3, :] *= scale
    M[3, :3] = t
    return then(M, W)
def pose(c, M, P, W):
    if c['skel'] == 'robot':
        if c['joint'] not in (1, 2):
            return M
        k = c['joint'] - 1
        x, y, t = c['gunrotx'][k], c['gunroty'][k], c['theta']
        x = x + TURN if x < 0 else x
        y = y + TURN if y < 0 else y
        a = TURN - t + 1.5707964
        a = a - TURN if a >= TURN else a
        b = y + t
        b = b - TURN if b >= TURN else b
        return bend(M, P, W, [('y', a), ('x', x), ('y', b)], 1)
    base = {'chr': 0, 'zozevo': 1}.get(c['skel'])
    if base is None:
        return M
    kind = {0: 'neck', 1: 'waist', 2: 'lsh', 3: 'rsh'}.get(c['joint'] - base)
    if kind is None:
        return M
    scale = 1
    if c['cheat'] and c['race'] == 0:
        scale = {'neck': 4, 'lsh': 2.5, 'rsh': 2.5}.get(kind, 1)
    lim = c['hidden2'] & 4
    x = y = z = 0.0
    if kind == 'rsh': x = c['rsh']
    if kind == 'lsh': x = c['lsh']
    if kind == 'waist':
        x = c['back']
        if lim:
            x = x - 1.0470308 if x > 1.0470308 else x + 0.8725257 if x < -0.8725257 else 0
        y = c['side'] + c['angleoffset']
    if kind == 'neck':
        if lim:
            x = min(max(c['back'], -0.8725257), 1.0470308)
        else:
            x = c['lsh'] if c['flip'] else c['rsh']
        if c['blur'] > 1000 and c['tickmode'] != 6 and c['action'] not in (4, 5):
            z = c['sway'] / 360 * TURN
            x -= (28 - abs(c['sway'])) / 250 * TURN
    if c['flinch'] >= 0 and c['race'] in (0, 1):
        head = bool(c['hidden2'] & 0x1000)
        f = flinch(c['flinch'], head)
        d = (c['hidden2'] >> 13) & 7
        if not head and kind in ('lsh', 'rsh'):
            a = f * 0.2617577
            x -= a
            y += -a if d <= 2 else a if d <= 5 else 0
        elif not head and kind == 'waist':
            a = f * 0.2617577
            x += a
            y += a if d <= 2 else -a if d <= 5 else 0
            z += f * 0.17450514 if d in (2, 5, 7) else -f * 0.17450514 if d in (1, 4, 6) else 0
        elif head and kind == 'neck':
            m = (25 if c['race'] == 1 else 60) if d & 1 else (37.5 if c['race'] == 1 else 85)
            A = m * TURN / 360 * f
            z += -A if d >= 5 else A if 1 <= d <= 3 else 0
            x += A if d in (7, 0, 1) else -A if 3 <= d <= 5 else 0
    if x == 0 and y == 0 and z == 0 and scale == 1:
        return M
    g = c['aim']
    xx = -x if x < 0 else TURN - x
    y = y + TURN if y < 0 else y
    if xx != 0 or z != 0:
        r = [('y', y - g + TURN if y - g < 0 else y - g)]
        if xx != 0: r.append(('x', xx))
        if z != 0: r.append(('z', z))
        r.append(('y', g))
    else:
        r = [('y', y)]
    return bend(M, P, W, r, scale)
data = json.load(open(sys.argv[1]))
P, W = np.array(data['P']), np.array(data['W'])
for c in data['cases']:
    out = pose(c, np.array(c['M']), P, W)
    print(' '.join('%.9g' % v for v in out.flatten()))
)PY";

// One pose, written into the game's structs by setUp and into the JSON for the numpy model. The
// defaults leave a human joint still: the aims are 0, flinch -1 means none is running, and blur 0
// is under the threshold of 1000.
struct Case {
	const char *what;
	const char *skel; // chr, zozevo, robot, other
	s32 joint;
	s32 race = RACE_HUMAN;
	f32 rsh = 0, lsh = 0, back = 0, side = 0;
	// Bit 0x4 selects the limited back, 0x1000 a head flinch instead of a body one, and bits 13 to
	// 15 hold the flinch direction, 0 to 7.
	u16 hidden2 = 0;
	s8 flinch = -1;
	s16 blur = 0;
	f32 sway = 0;
	s32 action = ACT_ATTACK;
	bool flip = false;
	bool cheat = false;
	// Index 0 belongs to robot joint 1 and index 1 to joint 2.
	f32 gunrotx[2] = {0, 0}, gunroty[2] = {0, 0};
	// Goes into the bot's look angle. The numpy model is given what chrGetInverseTheta returns for
	// it, not this number.
	f32 theta = 0.7f;
	f32 angleoffset = 0;
};

std::string mtxJson(const Mtxf &m)
{
	std::ostringstream o;
	// Nine significant digits identify a 32-bit float, so the text adds no error that the
	// tolerance below would notice.
	o.precision(9);
	o << "[";
	for (s32 r = 0; r < 4; r++) {
		o << (r ? "," : "") << "[" << m.m[r][0] << "," << m.m[r][1] << "," << m.m[r][2] << "," << m.m[r][3] << "]";
	}
	o << "]";
	return o.str();
}

class ChrJointsTest : public ::testing::Test {
protected:
	// All four are zeroed and so alike in content; they can be told apart by address alone,
	// through the g_Skel pointers and def.skel.
	skeleton skelChr{}, skelZozevo{}, skelRobot{}, skelOther{};
	modeldef def{};
	anim an{};
	model mdl{};
	aibot bot{};
	player pl{};
	prop p{};
	chrdata chr{};
	Mtxf W, P;
	skeleton *savedChr = nullptr, *savedRobot = nullptr;

	void SetUp() override
	{
		savedChr = g_SkelChr;
		savedRobot = g_SkelRobot;
		g_SkelChr = &skelChr;
		g_SkelRobot = &skelRobot;
		g_SkelZozevo = &skelZozevo;
		mdl.definition = &def;
		mdl.anim = &an;
		p.type = PROPTYPE_CHR;
		p.chr = &chr;
		chr.prop = &p;
		chr.model = &mdl;
		chr.aibot = &bot;
		// A camera turned 0.3 about y and 0.2 about x, standing at (40, -15, 300).
		Mtxf rx, ry;
		mtx4LoadYRotation(0.3f, &ry);
		mtx4LoadXRotation(0.2f, &rx);
		mtx4MultMtx4(&rx, &ry, &W);
		W.m[3][0] = 40;
		W.m[3][1] = -15;
		W.m[3][2] = 300;
		// P is the inverse of the whole of W, so it has to be built after the translation row is
		// filled in. Going through P and then W must bring a joint back to where it was.
		mtx000172f0(&W, &P);
		// The camera keeps both in the current player.
		pl.worldtoscreenmtx = &W;
		pl.projectionmtx = &P;
		g_Vars.currentplayer = &pl;
		// chrHandleJointPositioned is handed just a joint and a matrix; this global tells it whose
		// joint it is.
		g_CurModelChr = &chr;
		g_CheatsActiveBank0 = 0;
		g_Vars.tickmode = 0;
	}

	void TearDown() override
	{
		g_SkelChr = savedChr;
		g_SkelRobot = savedRobot;
		g_SkelZozevo = nullptr;
		g_CurModelChr = nullptr;
		g_CheatsActiveBank0 = 0;
		g_Vars.currentplayer = nullptr;
	}

	// Not the gtest hook SetUp: the tests call this one themselves. It overwrites the same fields
	// for each case, so nothing is left from the one before. The joint goes to the callback as an
	// argument, and the tick mode is left to the caller.
	void setUp(const Case &c)
	{
		def.skel = !strcmp(c.skel, "chr") ? &skelChr
				: !strcmp(c.skel, "zozevo") ? &skelZozevo
				: !strcmp(c.skel, "robot") ? &skelRobot
				: &skelOther;
		chr.race = c.race;
		chr.aimuprshoulder = c.rsh;
		chr.aimuplshoulder = c.lsh;
		chr.aimupback = c.back;
		chr.aimsideback = c.side;
		chr.hidden2 = c.hidden2;
		chr.flinchcnt = c.flinch;
		chr.blurdrugamount = c.blur;
		chr.drugheadsway = c.sway;
		chr.actiontype = c.action;
		an.flip = c.flip ? 1 : 0;
		g_CheatsActiveBank0 = c.cheat ? 1u << 7 : 0;
		for (s32 i = 0; i < 2; i++) {
			chr.gunrotx[i] = c.gunrotx[i];
			chr.gunroty[i] = c.gunroty[i];
		}
		bot.lookangle = c.theta;
		bot.angleoffset = c.angleoffset;
	}

	/* A joint's screen-space matrix as the model code hands it over: turned, scaled a little, and placed. */
	static Mtxf jointMatrix(s32 i)
	{
		Mtxf m;
		// The index varies turn, size and place: 4 gives a turn of 0.5, a scale of 1.04 and the
		// position (16.5, 60, -432). With a scale other than 1 the bend also has to keep the
		// joint's own size.
		mtx4LoadZRotation(0.1f * (f32)(i + 1), &m);
		mtx00015f04(1.0f + 0.01f * (f32)i, &m);
		m.m[3][0] = 12.5f + (f32)i;
		m.m[3][1] = 60;
		m.m[3][2] = -420 - 3 * (f32)i;
		return m;
	}
};

// Runs the script once over all the cases and returns one row of numbers per printed line. If
// Python stops early there are too few rows, which the caller's check on the count reports.
std::vector<std::vector<double>> runModel(const std::string &json)
{
	// mkdtemp writes the unique name over the X's, so this has to be a writable array and not a
	// pointer to a literal.
	char dir[] = "/tmp/qv_chr_joints_XXXXXX";
	EXPECT_NE(mkdtemp(dir), nullptr);
	const std::string in = std::string(dir) + "/cases.json", py = std::string(dir) + "/pose.py";
	// The temporary stream closes, and so flushes, at the end of the statement; the file has to be
	// complete before Python starts.
	std::ofstream(in) << json;
	std::ofstream(py) << kModel;
	const std::string cmd = std::string(QV_PYTHON3) + " " + py + " " + in;
	FILE *f = popen(cmd.c_str(), "r");
	std::vector<std::vector<double>> rows;
	if (!f) {
		return rows;
	}
	// A line holds 16 numbers of at most 16 characters each plus spaces, under 300 in all, so one
	// read takes a whole row.
	char line[4096];
	while (fgets(line, sizeof(line), f)) {
		std::istringstream s(line);
		std::vector<double> v;
		double d;
		while (s >> d) {
			v.push_back(d);
		}
		rows.push_back(v);
	}
	// pclose waits for the script and returns its exit status, so a Python error shows here. It
	// has to come before the files are removed.
	EXPECT_EQ(pclose(f), 0);
	// rmdir takes only an empty directory, so both files go first.
	remove(in.c_str());
	remove(py.c_str());
	rmdir(dir);
	return rows;
}

} // namespace

TEST(ChrFlinch, TheHeadPeaksAfterFourFramesAndTheBodyAfterTenThenBothReturn)
{
	chrdata chr{};
	// At the peak frame the falling part of the numpy model's curve starts at 1 - sin(0) = 1. One
	// frame earlier the rising part gives about 0.924 for the head and 0.988 for the body.
	struct Curve {
		const char *what;
		u16 hidden2;
		s32 peak;
	} curves[] = {{"head", 0x1000, 4}, {"body", 0, 10}};
	for (const Curve &c : curves) {
		chr.hidden2 = c.hidden2;
		// Lies below the whole curve, so frame 0, where the amount is 0, passes the strict rise
		// check.
		f32 last = -1;
		for (s32 frame = 0; frame <= 29; frame++) {
			chr.flinchcnt = (s8)frame;
			const f32 f = chrGetFlinchAmount(&chr);
			EXPECT_GE(f, 0) << c.what << " " << frame;
			EXPECT_LE(f, 1.0001f) << c.what << " " << frame;
			if (frame <= c.peak) {
				EXPECT_GT(f, last) << c.what << " rises until its peak, frame " << frame;
			} else {
				EXPECT_LT(f, last) << c.what << " falls after its peak, frame " << frame;
			}
			last = f;
		}
		chr.flinchcnt = (s8)c.peak;
		EXPECT_FLOAT_EQ(chrGetFlinchAmount(&chr), 1) << c.what;
		chr.flinchcnt = 0;
		EXPECT_FLOAT_EQ(chrGetFlinchAmount(&chr), 0) << c.what;
	}
}

TEST_F(ChrJointsTest, BendsMatchTheNumpyModelOnTheThreeSkeletons)
{
	std::vector<Case> cases;
	// Takes the case by value, so one Case can be changed and added again, as lim, drug and cheat
	// are below.
	auto add = [&](Case c) { cases.push_back(c); };
	// Three attacks' aims: a standing shot up a stair, a kneeling shot down into a pit, a walking shot aside.
	for (s32 joint = 0; joint < 4; joint++) {
		// Joints 0 to 3 of this skeleton are neck, waist, left and right shoulder. Here the waist
		// tilts by 0.3 and turns by side plus angleoffset, 0.25, while the neck follows the right
		// shoulder's 0.42.
		Case up{"standing attack aiming up", "chr", joint};
		up.rsh = 0.42f, up.lsh = 0.38f, up.back = 0.3f, up.side = 0.15f, up.angleoffset = 0.1f;
		add(up);
		Case down{"kneeling attack aiming down", "chr", joint};
		down.rsh = -0.5f, down.lsh = -0.45f, down.back = -0.4f, down.side = -0.3f;
		add(down);
		// The flip changes which shoulder the neck follows: it bends by lsh 0.12 and not by rsh
		// 0.05.
		Case aside{"walking attack aiming aside, animation flipped", "chr", joint};
		aside.rsh = 0.05f, aside.lsh = 0.12f, aside.back = 0.1f, aside.side = 0.8f, aside.flip = true;
		add(aside);
	}
	// With bit 0x4 the waist keeps what lies beyond the range -0.8725257 to 1.0470308, here 1.3 -
	// 1.0470308 = 0.2529692, and the neck takes the part within it. The two together make up the
	// whole tilt.
	Case lim{"the back's dead zone above", "chr", 1};
	lim.back = 1.3f, lim.side = 0.2f, lim.hidden2 = 0x0004;
	add(lim);
	lim.what = "inside the dead zone the back only turns", lim.back = 0.5f;
	add(lim);
	lim.what = "the neck clamped below", lim.joint = 0, lim.back = -1.2f;
	add(lim);
	// Blur 2000 is over 1000, so sway 12 rolls the neck by 12 / 360 of a turn, about 0.209, and
	// takes (28 - 12) / 250 of a turn, about 0.402, off its tilt: 0.1 becomes about -0.302.
	Case drug{"a drugged neck sways", "chr", 0};
	drug.rsh = 0.1f, drug.blur = 2000, drug.sway = 12;
	add(drug);
	drug.what = "a dying neck does not sway", drug.action = ACT_DIE;
	add(drug);
	// The action goes back to ACT_ATTACK, so the tick mode alone holds the sway off. The loop
	// below finds this case by its text, so the two strings must stay the same.
	drug.what = "nor in a cutscene", drug.action = ACT_ATTACK;
	add(drug); // tickmode set below for this one
	// At frame 10 the flinch is 1: the waist tilts by 0.2617577 and the shoulders by as much the
	// other way. Directions 0 to 2 and 3 to 5 turn about y in opposite senses, and 6 and 7 add no
	// such turn.
	for (s32 d = 0; d < 8; d++) {
		for (s32 joint = 1; joint < 4; joint++) {
			Case body{"body flinch at its peak", "chr", joint};
			body.flinch = 10, body.hidden2 = (u16)(d << 13), body.side = 0.05f;
			add(body);
		}
		// Even directions swing the head 85 degrees about one axis, 0 about x and 2 about z; odd
		// ones swing it 60 degrees about both.
		Case head{"head flinch at its peak", "chr", 0};
		head.flinch = 4, head.hidden2 = (u16)(0x1000 | d << 13);
		add(head);
		// Joints on this skeleton are numbered one higher, so the neck is 1. Frame 7 is on the
		// falling side, 1 - sin(3 * 0.060405627) or about 0.82, and the swings are 37.5 and 25
		// degrees.
		Case zoz{"Zozevo's head flinch", "zozevo", 1, RACE_ZOZEVO};
		zoz.flinch = 7, zoz.hidden2 = (u16)(0x1000 | d << 13);
		add(zoz);
	}
	Case zozback{"Zozevo's back", "zozevo", 2, RACE_ZOZEVO};
	// Aim and flinch add up: frame 12 gives about 0.844, so the tilt is 0.3 + 0.844 * 0.2617577,
	// about 0.521.
	zozback.back = 0.3f, zozback.flinch = 12;
	add(zozback);
	// All angles are 0, so the scale alone keeps this from being left as a still joint.
	Case cheat{"cheat 7: a still human neck grows by 4", "chr", 0};
	cheat.cheat = true;
	add(cheat);
	cheat.what = "cheat 7: shoulders by 2.5", cheat.joint = 3, cheat.rsh = 0.2f;
	add(cheat);
	// rsh is cleared as well, because the neck would otherwise bend by it; with no scale and no
	// angle the matrix should come back as it went in.
	cheat.what = "cheat 7: not Zozevo", cheat.skel = "zozevo", cheat.race = RACE_ZOZEVO, cheat.joint = 1;
	cheat.rsh = 0;
	add(cheat);
	for (s32 joint = 0; joint < 4; joint++) {
		// A negative angle is raised by a turn of 6.282185 before use, so -0.4 becomes 5.882185.
		// rsh is set although the robot's branch does not read it: a shoulder aim must not move
		// the mounts.
		Case robot{"the robot's mounts", "robot", joint, RACE_ROBOT};
		robot.gunrotx[0] = 0.3f, robot.gunroty[0] = -0.4f, robot.gunrotx[1] = -0.2f, robot.gunroty[1] = 5.9f;
		robot.theta = 5.8f, robot.rsh = 0.5f;
		add(robot);
	}
	Case other{"another skeleton", "other", 3};
	other.rsh = 0.5f, other.back = 0.4f, other.cheat = true;
	add(other);
	Case still{"a still human joint", "chr", 2};
	add(still);

	std::ostringstream json;
	json.precision(9);
	json << "{\"P\":" << mtxJson(P) << ",\"W\":" << mtxJson(W) << ",\"cases\":[";
	// given keeps the input matrices, because the callback overwrites its argument in place.
	std::vector<Mtxf> got, given;
	for (size_t i = 0; i < cases.size(); i++) {
		const Case &c = cases[i];
		setUp(c);
		g_Vars.tickmode = !strcmp(c.what, "nor in a cutscene") ? 6 : 0;
		const Mtxf m = jointMatrix((s32)i);
		Mtxf out = m;
		chrHandleJointPositioned(c.joint, &out);
		got.push_back(out);
		given.push_back(m);
		// Written while this case is still set up, because theta and the aim angle come from the
		// game's own functions, which read the character. The comparison therefore covers the
		// bends and takes these two angles as given.
		json << (i ? "," : "") << "{\"skel\":\"" << c.skel << "\",\"joint\":" << c.joint << ",\"race\":" << c.race
			 << ",\"rsh\":" << c.rsh << ",\"lsh\":" << c.lsh << ",\"back\":" << c.back << ",\"side\":" << c.side
			 << ",\"hidden2\":" << c.hidden2 << ",\"flinch\":" << (s32)c.flinch << ",\"blur\":" << c.blur
			 << ",\"sway\":" << c.sway << ",\"action\":" << c.action << ",\"flip\":" << (c.flip ? 1 : 0)
			 << ",\"cheat\":" << (c.cheat ? 1 : 0) << ",\"tickmode\":" << g_Vars.tickmode << ",\"gunrotx\":["
			 << c.gunrotx[0] << "," << c.gunrotx[1] << "],\"gunroty\":[" << c.gunroty[0] << "," << c.gunroty[1]
			 << "],\"theta\":" << chrGetInverseTheta(&chr) << ",\"angleoffset\":" << c.angleoffset
			 << ",\"aim\":" << chrGetAimAngle(&chr) << ",\"M\":" << mtxJson(m) << "}";
	}
	json << "]}";
	g_Vars.tickmode = 0;

	const auto want = runModel(json.str());
	// Has to hold before the loop, which indexes want by case number.
	ASSERT_EQ(want.size(), cases.size());
	size_t bent = 0;
	for (size_t i = 0; i < cases.size(); i++) {
		ASSERT_EQ(want[i].size(), 16u) << i;
		bool changed = false;
		for (s32 k = 0; k < 16; k++) {
			const f32 v = got[i].m[k / 4][k % 4];
			// The relative part allows for large positions: an element of -420 may be off by 0.002
			// + 0.0042 = 0.0062, a small one by about 0.002.
			EXPECT_NEAR(v, want[i][(size_t)k], 2e-3 + 1e-5 * fabs(want[i][(size_t)k]))
					<< cases[i].what << " (skeleton " << cases[i].skel << ", joint " << cases[i].joint << ") element "
					<< k;
			changed |= v != given[i].m[k / 4][k % 4];
		}
		bent += changed;
		// What the model leaves alone, the callback leaves bit for bit.
		bool same = true;
		for (s32 k = 0; k < 16; k++) {
			same &= want[i][(size_t)k] == (double)given[i].m[k / 4][k % 4];
		}
		if (same) {
			EXPECT_FALSE(changed) << cases[i].what;
		}
	}
	// Guards against a set of cases in which most joints stay still, where agreement would say
	// little about the bends.
	EXPECT_GT(bent, cases.size() / 2);
}

TEST_F(ChrJointsTest, CheatSevenScalesAStillNeckByFourAndTheRobotsMountsTurnOnlyThemselves)
{
	Case cheat{"neck", "chr", 0};
	cheat.cheat = true;
	setUp(cheat);
	// Stops the test if the bit written by setUp is not the one the cheat lookup reads.
	ASSERT_TRUE(cheatIsActive(7));
	Mtxf m = jointMatrix(0), out = m;
	chrHandleJointPositioned(0, &out);
	// In world space the neck's axes are 4 times as long and the joint has not moved.
	Mtxf a = m, b = out;
	// In world space rows 0 to 2 are the joint's axes, and the lengths of the rows are its scale.
	mtx00015be0(&P, &a);
	mtx00015be0(&P, &b);
	for (s32 r = 0; r < 3; r++) {
		const f32 la = sqrtf(a.m[r][0] * a.m[r][0] + a.m[r][1] * a.m[r][1] + a.m[r][2] * a.m[r][2]);
		const f32 lb = sqrtf(b.m[r][0] * b.m[r][0] + b.m[r][1] * b.m[r][1] + b.m[r][2] * b.m[r][2]);
		EXPECT_NEAR(lb / la, 4, 1e-4) << r;
	}
	EXPECT_NEAR(out.m[3][0], m.m[3][0], 1e-3);
	EXPECT_NEAR(out.m[3][2], m.m[3][2], 1e-3);

	Case robot{"robot", "robot", 1, RACE_ROBOT};
	robot.gunrotx[0] = 0.6f;
	robot.gunroty[0] = 1.1f;
	setUp(robot);
	// These joints carry no mount, so the bytes must match exactly and not just within a
	// tolerance.
	for (s32 joint : {0, 3, 4}) {
		Mtxf j = jointMatrix(joint), o = j;
		chrHandleJointPositioned(joint, &o);
		EXPECT_EQ(0, memcmp(&j, &o, sizeof(Mtxf))) << "robot joint " << joint;
	}
	Mtxf j = jointMatrix(1), o = j;
	chrHandleJointPositioned(1, &o);
	EXPECT_NE(0, memcmp(&j, &o, sizeof(Mtxf)));
	EXPECT_NEAR(o.m[3][0], j.m[3][0], 1e-3) << "a mount turns about its own position";
	EXPECT_NEAR(o.m[3][1], j.m[3][1], 1e-3);

	// No character, or one without a model: nothing is touched.
	g_CurModelChr = nullptr;
	Mtxf k = jointMatrix(2), ko = k;
	chrHandleJointPositioned(3, &ko);
	EXPECT_EQ(0, memcmp(&k, &ko, sizeof(Mtxf)));
}
