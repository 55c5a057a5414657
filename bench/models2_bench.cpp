/*
 * Model matrix speed: matrices per second for a 40-node animated character
 * (a chr info root and 39 joints, a third with half rotations), frames a and
 * b blended, with and without a merge source, computed by the fast walker
 * (frame decoding into fixed-point slots) and by the general walker (per
 * part frame reads and float tweening). The frames are in the cache, as
 * they are after the first model drawn in a frame.
 *
 * Reference: a plain loop doing each matrix's arithmetic and nothing else
 * (the two frames' angles given already decoded): blend the three angles
 * in fixed point, three sine and cosine pairs with the game's sinf, the
 * rotation, the node's offset and the parent multiply. With a merge source
 * the plain loop does what a merge needs per joint instead: both
 * animations' blends, the half-angle sines and cosines of both poses, their
 * quaternions, the slerp between them (arccosine and three sines), the
 * rotation of the result and the parent multiply, and the half rotation's
 * matrix where the joint has one. Each walker's row gives the plain loop's
 * time per matrix measured in the same run, its own ratio to it, the goal
 * (fast walker within 2x, general within 4x) and a character's share of a
 * 60 Hz frame.
 */
#include <benchmark/benchmark.h>

#include <math.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "bench_row.h"
#include "anim_fixture.h"
#include "frame_budget.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "model_env.h"
#include "model_fixture.h"

using namespace qvtest;
using MB = ModelFileBuilder;

namespace {

const int kParts = 40;

AnimDesc randomAnim(std::mt19937 &rng)
{
	AnimDesc s;
	s.framelen = 14;
	for (int p = 0; p < kParts; p++) {
		s.parts.push_back(p < 3 ? animPartTR(8, 14) : animPartR(14));
	}
	for (int f = 0; f < 2; f++) {
		std::vector<AnimPartFrame> frame;
		for (int p = 0; p < kParts; p++) {
			AnimPartFrame v;
			for (int a = 0; a < 3; a++) {
				v.rot[a] = rng() & 0x3fff;
				v.trans[a] = rng() & 0xff;
			}
			frame.push_back(v);
		}
		s.frames.push_back(frame);
	}
	return s;
}

struct Scene {
	InstalledAnims anims;
	std::vector<uint8_t> bytes;
	int nummatrices = 0;

	Scene()
	{
		std::mt19937 rng(7);
		AnimSegmentBuilder ab;
		ab.add(AnimDesc{});
		ab.add(randomAnim(rng));
		ab.add(randomAnim(rng));
		anims.install(ab);

		MB b;
		uint32_t root = b.addNode(MB::CHRINFO, b.addChrInfo(0, (int16_t)nummatrices++));
		b.setRoot(root);
		std::vector<uint32_t> joints = {root};
		for (int p = 1; p < kParts; p++) {
			bool halfrot = p % 3 == 0;
			int16_t m0 = (int16_t)nummatrices++;
			int16_t m1 = halfrot ? (int16_t)nummatrices++ : -1;
			uint32_t node = b.addNode((uint16_t)(MB::POSITION | (halfrot ? MB::HALFROT : 0)),
				b.addPosition(1, 10, 2, (uint16_t)p, m0, m1));
			b.link(joints[(size_t)(rng() % joints.size())], node);
			joints.push_back(node);
		}
		b.setNumMatrices((int16_t)nummatrices);
		bytes = b.bytes();
	}
};

Scene &scene()
{
	static Scene s;
	return s;
}

void setUp(LoadedModel &lm, bool merge)
{
	anim &a = lm.a;
	a.animnum = 1;
	a.framea = 0;
	a.frameb = 1;
	a.frac = 0.4f;
	if (merge) {
		a.animnum2 = 2;
		a.frame2a = 1;
		a.frame2b = 0;
		a.frac2 = 0.7f;
		a.fracmerge = 0.6f;
	}
	lm.chr()->yrot = 1.2f;
	animLoadHeader(a.animnum);
	a.frameslot1 = animLoadFrame(a.animnum, a.framea);
	a.frameslot2 = animLoadFrame(a.animnum, a.frameb);
	if (merge) {
		animLoadHeader(a.animnum2);
		a.frameslot3 = animLoadFrame(a.animnum2, a.frame2a);
		a.frameslot4 = animLoadFrame(a.animnum2, a.frame2b);
	}
	animForgetFrameBirths();
	lm.m.matrices = lm.mtx.data();
}

/* The plain loop's input: per matrix its parent matrix (-1: the root) and
 * the two frames' decoded angles. */
struct PlainJob {
	std::vector<s32> parent;
	std::vector<u16> a, b;
	std::vector<Mtxf> out;

	explicit PlainJob(s32 n) : parent((size_t)n), a((size_t)n * 3), b((size_t)n * 3), out((size_t)n)
	{
		std::mt19937 rng(11);
		for (s32 i = 0; i < n; i++) {
			parent[(size_t)i] = i == 0 ? -1 : (s32)(rng() % (u32)i);
			for (s32 k = 0; k < 3; k++) {
				a[(size_t)i * 3 + k] = (u16)rng();
				b[(size_t)i * 3 + k] = (u16)rng();
			}
		}
	}
};

u16 plainBlend(u16 a, u16 b, s32 w)
{
	const u32 d = (u16)(b - a);
	return d <= 0x7fff ? (u16)(a + (((s32)d * w) >> 12)) : (u16)(a - (((s32)(0x10000 - d) * w) >> 12));
}

void plainMatrices(PlainJob &job, s32 w)
{
	const s32 n = (s32)job.parent.size();

	for (s32 i = 0; i < n; i++) {
		f32 c[3], sn[3];
		for (s32 k = 0; k < 3; k++) {
			const f32 x = plainBlend(job.a[(size_t)i * 3 + k], job.b[(size_t)i * 3 + k], w) * 9.58738e-05f;
			c[k] = sinf(x + 1.5707963f);
			sn[k] = sinf(x);
		}
		const f32 local[4][3] = {
			{c[2] * c[1], sn[2] * c[1], -sn[1]},
			{sn[1] * sn[0] * c[2] - c[0] * sn[2], sn[1] * sn[0] * sn[2] + c[0] * c[2], sn[0] * c[1]},
			{c[0] * c[2] * sn[1] + sn[0] * sn[2], sn[1] * c[0] * sn[2] - sn[0] * c[2], c[0] * c[1]},
			{1, 10, 2},
		};
		Mtxf &dst = job.out[(size_t)i];
		const s32 p = job.parent[(size_t)i];
		for (s32 r = 0; r < 4; r++) {
			for (s32 col = 0; col < 3; col++) {
				dst.m[r][col] = p < 0 ? local[r][col]
					: local[r][0] * job.out[(size_t)p].m[0][col] + local[r][1] * job.out[(size_t)p].m[1][col]
						+ local[r][2] * job.out[(size_t)p].m[2][col] + (r == 3 ? job.out[(size_t)p].m[3][col] : 0);
			}
			dst.m[r][3] = r == 3 ? 1 : 0;
		}
	}
}

/* The merged plain loop's input: per joint its parent joint (-1: the root),
 * whether it has a half rotation, and four frames' decoded angles (frames a
 * and b of the playing animation and of the merge source). */
struct PlainMergeJob {
	std::vector<s32> parent;
	std::vector<u8> halfrot;
	std::vector<u16> a, b, c, d;
	std::vector<Mtxf> out;
	std::vector<Mtxf> half;

	explicit PlainMergeJob(s32 joints)
		: parent((size_t)joints), halfrot((size_t)joints), a((size_t)joints * 3), b((size_t)joints * 3),
		  c((size_t)joints * 3), d((size_t)joints * 3), out((size_t)joints), half((size_t)joints)
	{
		std::mt19937 rng(13);
		for (s32 i = 0; i < joints; i++) {
			parent[(size_t)i] = i == 0 ? -1 : (s32)(rng() % (u32)i);
			halfrot[(size_t)i] = i > 0 && i % 3 == 0;
			for (s32 k = 0; k < 3; k++) {
				a[(size_t)i * 3 + k] = (u16)rng();
				b[(size_t)i * 3 + k] = (u16)(a[(size_t)i * 3 + k] + (rng() & 0x1fff));
				c[(size_t)i * 3 + k] = (u16)(a[(size_t)i * 3 + k] + (rng() & 0x1fff));
				d[(size_t)i * 3 + k] = (u16)(c[(size_t)i * 3 + k] + (rng() & 0x1fff));
			}
		}
	}

	s32 matrices() const
	{
		s32 n = (s32)parent.size();
		for (u8 h : halfrot) {
			n += h;
		}
		return n;
	}
};

/* The quaternion (w, x, y, z) of three 16-bit angles from their half-angle sines and cosines. */
void plainQuat(const u16 ang[3], f32 q[4])
{
	f32 c[3], sn[3];
	for (s32 k = 0; k < 3; k++) {
		const f32 x = ang[k] * 4.79369e-05f;
		c[k] = sinf(x + 1.5707964f);
		sn[k] = sinf(x);
	}
	q[0] = c[2] * c[0] * c[1] + sn[2] * sn[0] * sn[1];
	q[1] = c[2] * c[1] * sn[0] - sn[2] * c[0] * sn[1];
	q[2] = c[0] * sn[1] * c[2] + c[1] * sn[0] * sn[2];
	q[3] = sn[2] * c[0] * c[1] - c[2] * sn[0] * sn[1];
}

/* dst = the rotation of quaternion q, normalised, at offset (1, 10, 2), placed under parent (if any). */
void plainPlace(const f32 q[4], const Mtxf *parent, Mtxf &dst)
{
	const f32 w = q[0], x = q[1], y = q[2], z = q[3];
	const f32 e = 2 / (w * w + x * x + y * y + z * z);
	const f32 local[4][3] = {
		{1 - e * (y * y + z * z), e * (w * z + x * y), e * (x * z - w * y)},
		{e * (x * y - w * z), 1 - e * (z * z + x * x), e * (w * x + y * z)},
		{e * (w * y + x * z), e * (y * z - w * x), 1 - e * (x * x + y * y)},
		{1, 10, 2},
	};
	for (s32 r = 0; r < 4; r++) {
		for (s32 col = 0; col < 3; col++) {
			dst.m[r][col] = !parent ? local[r][col]
				: local[r][0] * parent->m[0][col] + local[r][1] * parent->m[1][col] + local[r][2] * parent->m[2][col]
					+ (r == 3 ? parent->m[3][col] : 0);
		}
		dst.m[r][3] = r == 3 ? 1 : 0;
	}
}

void plainMergedMatrices(PlainMergeJob &job, s32 w, s32 w2, f32 fracmerge)
{
	const s32 n = (s32)job.parent.size();

	for (s32 i = 0; i < n; i++) {
		u16 pa[3], pb[3];
		for (s32 k = 0; k < 3; k++) {
			const size_t at = (size_t)i * 3 + k;
			pa[k] = plainBlend(job.a[at], job.b[at], w);
			pb[k] = plainBlend(job.c[at], job.d[at], w2);
		}
		f32 qa[4], qb[4], q[4];
		plainQuat(pa, qa);
		plainQuat(pb, qb);
		f32 dot = qa[0] * qb[0] + qa[1] * qb[1] + qa[2] * qb[2] + qa[3] * qb[3];
		if (dot < 0) {
			dot = -dot;
			for (f32 &v : qb) {
				v = -v;
			}
		}
		f32 wa = 1 - fracmerge, wb = fracmerge;
		if (dot <= 0.99995f) {
			const f32 angle = acosf(dot), s = sinf(angle);
			wa = sinf((1 - fracmerge) * angle) / s;
			wb = sinf(fracmerge * angle) / s;
		}
		for (s32 k = 0; k < 4; k++) {
			q[k] = qa[k] * wa + qb[k] * wb;
		}
		const s32 p = job.parent[(size_t)i];
		const Mtxf *parent = p < 0 ? nullptr : &job.out[(size_t)p];
		plainPlace(q, parent, job.out[(size_t)i]);
		if (job.halfrot[(size_t)i]) {
			const f32 h[4] = {q[0] + (q[0] < 0 ? -1.0f : 1.0f), q[1], q[2], q[3]};
			plainPlace(h, parent, job.half[(size_t)i]);
		}
	}
}

/* Seconds per call of a and of b, timed in alternating runs of 500 calls
 * (eight of each) and each the best of its runs: the runs least disturbed by
 * other work on the machine, and both sides seeing the same machine. */
template <typename A, typename B> void bestSecondsBeside(A a, B b, double *sa, double *sb)
{
	const s32 reps = 500;
	double best[2] = {1e9, 1e9};
	for (s32 run = 0; run < 16; run++) {
		const bool isb = run & 1;
		const auto t0 = std::chrono::steady_clock::now();
		for (s32 r = 0; r < reps; r++) {
			if (isb) {
				b(r);
			} else {
				a(r);
			}
		}
		const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		best[isb] = t < best[isb] ? t : best[isb];
	}
	*sa = best[0] / reps;
	*sb = best[1] / reps;
}

/* Counters and the frame line of a walker's row: its time per matrix beside
 * the plain loop's, both timed together the same way. */
template <typename Walk>
void report(benchmark::State &state, const char *walker, Walk walk, s32 nummatrices, double goal)
{
	state.counters["matrices/s"] = benchmark::Counter((double)state.iterations() * nummatrices,
		benchmark::Counter::kIsRate);
	double seconds, plain;
	if (state.range(0)) {
		PlainMergeJob job(kParts);
		bestSecondsBeside([&](s32) { walk(); },
			[&](s32 r) {
				plainMergedMatrices(job, 1638 + (r & 7), 2867, 0.6f);
				benchmark::DoNotOptimize(job.out.data());
				benchmark::DoNotOptimize(job.half.data());
			},
			&seconds, &plain);
		plain /= job.matrices();
	} else {
		PlainJob job(nummatrices);
		bestSecondsBeside([&](s32) { walk(); },
			[&](s32 r) {
				plainMatrices(job, 1638 + (r & 7));
				benchmark::DoNotOptimize(job.out.data());
			},
			&seconds, &plain);
		plain /= nummatrices;
	}
	const double permatrix = seconds / nummatrices;
	state.counters["ns/matrix"] = permatrix * 1e9;
	state.counters["plain_ns"] = plain * 1e9;
	state.counters["x_plain"] = permatrix / plain;
	framebudget::share(state,
		std::string(walker) + (state.range(0) ? ", merged" : "") + ", one " + std::to_string(nummatrices)
			+ "-matrix character",
		seconds);
	char ratio[128];
	snprintf(ratio, sizeof(ratio), "; plain loop %.1f ns a matrix, %.2fx (goal %.0fx, %s)", plain * 1e9,
		permatrix / plain, goal, permatrix / plain <= goal ? "met" : "MISSED");
	framebudget::lines()[std::string(walker) + (state.range(0) ? ", merged" : "") + ", one "
		+ std::to_string(nummatrices) + "-matrix character"] += ratio;
	// The row is the walker beside the plain loop: the frame share has no goal of its own.
	const std::string name = std::string(walker) + (state.range(0) ? ", merged" : "") + ", one "
		+ std::to_string(nummatrices) + "-matrix character";
	benchrow::rows().erase(name);
	benchrow::row(name + ", a matrix", name + ", a matrix", permatrix * 1e9, "ns", "plain loop", plain * 1e9, goal);
}

void BM_FastWalker(benchmark::State &state)
{
	Scene &sc = scene();
	LoadedModel lm(sc.bytes);
	setUp(lm, state.range(0) != 0);
	Mtxf camera;
	mtx4LoadIdentity(&camera);
	modelrenderdata rd = lm.renderdata(&camera);

	auto walk = [&] {
		const s32 ok = modelasm00018680(&rd, &lm.m);
		benchmark::DoNotOptimize(lm.mtx.data());
		return ok;
	};
	for (auto _ : state) {
		if (!walk()) {
			state.SkipWithError("the fast walker refused the model");
			return;
		}
	}
	report(state, "fast walker", walk, sc.nummatrices, 2);
}

void BM_GeneralWalker(benchmark::State &state)
{
	Scene &sc = scene();
	LoadedModel lm(sc.bytes);
	setUp(lm, state.range(0) != 0);
	Mtxf camera;
	mtx4LoadIdentity(&camera);
	modelrenderdata rd = lm.renderdata(&camera);

	auto walk = [&] {
		modelUpdateMatrices(&rd, &lm.m);
		benchmark::DoNotOptimize(lm.mtx.data());
	};
	for (auto _ : state) {
		walk();
	}
	report(state, "general walker", walk, sc.nummatrices, 4);
}

} // namespace

BENCHMARK(BM_FastWalker)->ArgName("merge")->Arg(0)->Arg(1);
BENCHMARK(BM_GeneralWalker)->ArgName("merge")->Arg(0)->Arg(1);
