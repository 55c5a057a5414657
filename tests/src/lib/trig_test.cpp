// The game's own trigonometric and rounding functions: the documented
// values, a bit-exact sweep against the python3 reference model, and the
// tables against their formulas.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "lib/trig.h"
#include "mathref.h"

namespace {

// Gives the raw bits, so that comparisons tell 0.0 from -0.0 and can match a NaN, which float
// equality cannot do. 1.0f gives 0x3f800000.
u32 bitsOf(f32 v)
{
	u32 b;
	memcpy(&b, &v, sizeof(b));
	return b;
}


// The function under test has already run when a row is built; the loop only compares, and `what`
// names the call in a failure.
struct FloatCase {
	const char *what;
	f32 got;
	f32 want;
};

TEST(Trig, ReproducesDocumentedValues)
{
	// Kept in f32 so that the expected products round in single precision like the results.
	// acosf(1) is 58 table units, 58 * pi / 65535 or about 0.00278, rather than 0.
	const f32 pi = 3.1415927f;
	const FloatCase cases[] = {
		{"sinf(0.5)", sinf(0.5f), 0.47942555f},
		{"sinf(1)", sinf(1.0f), 0.84147096f},
		{"sinf(10)", sinf(10.0f), -0.54402101f},
		{"sinf(-10)", sinf(-10.0f), 0.54402101f},
		{"sinf(pi)", sinf(3.1415927f), 3.1786509e-8f},
		{"sinf(1e-4)", sinf(1e-4f), 1e-4f},
		{"sinf(-2^-13)", sinf(-0.0001220703125f), -0.0001220703125f},
		{"sinf(2^28)", sinf(268435456.0f), 0.0f},
		{"sinf(inf)", sinf(INFINITY), 0.0f},
		{"sinf(nan)", sinf(NAN), 0.0f},
		{"cosf(2^28)", cosf(268435456.0f), 0.0f},
		{"cosf(nan)", cosf(NAN), 0.0f},
		{"acosf(1)", acosf(1.0f), 58.0f * pi / 65535.0f},
		{"acosf(2)", acosf(2.0f), 58.0f * pi / 65535.0f},
		{"acosf(-1)", acosf(-1.0f), 3.1388123f},
		{"acosf(0)", acosf(0.0f), 32768.0f * pi / 65535.0f},
		{"acosf(0.5)", acosf(0.5f), 1.0472455f},
		{"acosf(nan)", acosf(NAN), 32768.0f * pi / 65535.0f},
		{"asinf(0)", asinf(0.0f), -pi / 65535.0f},
		{"asinf(1)", asinf(1.0f), 1.5679921f},
		{"asinf(-1)", asinf(-1.0f), -1.56804f},
		{"atan2f(0,0)", atan2f(0.0f, 0.0f), 0.0f},
		{"atan2f(0,-1)", atan2f(0.0f, -1.0f), pi},
		{"atan2f(0,nan)", atan2f(0.0f, NAN), pi},
		{"atan2f(1,0)", atan2f(1.0f, 0.0f), 1.5707964f},
		{"atan2f(-1,0)", atan2f(-1.0f, 0.0f), 4.712389f},
		{"atan2f(1,1)", atan2f(1.0f, 1.0f), 0.78533828f},
		{"atan2f(-1,1)", atan2f(-1.0f, 1.0f), 5.4978471f},
		{"atan2f(1,-1)", atan2f(1.0f, -1.0f), 2.3561347f},
		{"atan2f(-1,-1)", atan2f(-1.0f, -1.0f), 3.9269309f},
		{"floorf(-0.5)", floorf(-0.5f), -1.0f},
		{"floorf(-2)", floorf(-2.0f), -2.0f},
		{"floorf(2.7)", floorf(2.7f), 2.0f},
		{"ceilf(2.1)", ceilf(2.1f), 3.0f},
		{"ceilf(-2.7)", ceilf(-2.7f), -2.0f},
		{"ceilf(0)", ceilf(0.0f), 0.0f},
		{"floorf(2^31)", floorf(2147483648.0f), -2147483648.0f},
		{"floorf(-3e9)", floorf(-3e9f), -2147483648.0f},
		{"ceilf(1e20)", ceilf(1e20f), -2147483648.0f},
		{"ceilf(-2^31)", ceilf(-2147483648.0f), -2147483648.0f},
		{"floorf(nan)", floorf(NAN), -2147483648.0f},
		{"ceilf(nan)", ceilf(NAN), -2147483648.0f},
	};
	for (const FloatCase &c : cases) {
		EXPECT_EQ(bitsOf(c.got), bitsOf(c.want)) << c.what << ": got " << c.got << ", want " << c.want;
	}

	// Floor goes down and ceiling up for negative values too: -0.25 gives -1 and 0, where a plain
	// cast would give 0 for both. Whole numbers stay as they are.
	EXPECT_EQ(floortoint(-0.25f), -1);
	EXPECT_EQ(floortoint(7.0f), 7);
	EXPECT_EQ(floortoint(-7.0f), -7);
	EXPECT_EQ(ceiltoint(0.25f), 1);
	EXPECT_EQ(ceiltoint(-0.25f), 0);
	EXPECT_EQ(ceiltoint(-7.5f), -7);
}

TEST(Trig, FixedPointLookupsAndSixteenBitAngles)
{
	// Arccosine results run from 0 to 0xffff for 0 to pi. The arcsine values here equal 32767
	// minus the arccosine: 32767 - 58 = 32709, and 32767 - 32768 = -1 for an input of 0.
	EXPECT_EQ(acosx(-32768), 0xffff);
	EXPECT_EQ(acosx(0x7fff), 58);
	EXPECT_EQ(acosx(0), 32768);
	EXPECT_EQ(asinx(-32768), -32768);
	EXPECT_EQ(asinx(0x7fff), 32709);
	EXPECT_EQ(asinx(-32767), -32710);
	EXPECT_EQ(asinx(0), -1);

	// Segment ends and their neighbours.
	EXPECT_EQ(func0f096890(0), 32768);
	EXPECT_EQ(func0f096890(512), 32442);
	EXPECT_EQ(func0f096890(3584), 30481);
	EXPECT_EQ(func0f096890(30720), 7414);
	EXPECT_EQ(func0f096890(30752), 7355);
	EXPECT_EQ(func0f096890(32704), 1304);
	EXPECT_EQ(func0f096890(32736), 922);
	EXPECT_EQ(func0f096890(32744), 798);
	EXPECT_EQ(func0f096890(32768), 0);

	// A full turn is 0x10000, and each quarter uses 1024 steps of 16. The second and fourth
	// quarters run backwards, so 0x4000 gives the same peak as 0x3ff0, and 0xfff0 already gives 0.
	struct {
		u16 angle;
		s16 sin;
	} sinCases[] = {
		{0, 0}, {0x10, 50}, {0x3ff0, 32767}, {0x4000, 32767}, {0x8000, 0}, {0xc000, -32767}, {0x8010, -50}, {0xfff0, 0},
	};
	for (auto &c : sinCases) {
		EXPECT_EQ(sins(c.angle), c.sin) << std::hex << c.angle;
	}
	EXPECT_EQ(coss(0), 32767);
	EXPECT_EQ(coss(0x4000), 0);
	EXPECT_EQ(coss(0x8000), -32767);
}

TEST(Trig, SineTableFollowsItsFormula)
{
	for (s32 i = 0; i < 1024; i++) {
		// 2046 is twice 1023, so the last entry falls exactly on a quarter turn and gives 32767.
		// The cast cuts the fraction: entry 1 is about 50.3 and becomes 50.
		s32 want = (s32)(32767.0 * sin(i * M_PI / 2046.0));
		ASSERT_EQ(sins((u16)(i << 4)), want) << "entry " << i;
	}
}

TEST(Trig, ArccosineSamplesWithinOneUnitOfTheirFormula)
{
	// The samples of the three segments; between them the lookup interpolates.
	std::vector<s32> samples;
	// The steps shrink from 512 to 32 to 8 towards 32768, where the arccosine is steepest. Each
	// loop starts one step past the last, so no sample is taken twice.
	for (s32 x = 0; x <= 30720; x += 512) {
		samples.push_back(x);
	}
	for (s32 x = 30752; x <= 32736; x += 32) {
		samples.push_back(x);
	}
	for (s32 x = 32744; x <= 32768; x += 8) {
		samples.push_back(x);
	}
	for (s32 x : samples) {
		// The scale puts a quarter turn at 32768: x = 0 gives 32768 and x = 32768 gives 0.
		f64 formula = acos(x / 32768.0) * 65536.0 / M_PI;
		EXPECT_NEAR(func0f096890(x), formula, 1.0) << "sample " << x;
	}
	s32 prev = func0f096890(0);
	// Every input is walked, not only the samples, so a bad join between segments would show as a
	// rise. Equal neighbours are allowed.
	for (s32 x = 1; x <= 32768; x++) {
		s32 v = func0f096890(x);
		ASSERT_LE(v, prev) << "not falling at " << x;
		prev = v;
	}
}

TEST(Trig, CloseToTheMathematicalFunctions)
{
	for (f32 x = -1000.0f; x < 1000.0f; x += 0.37f) {
		// The reduction by multiples of pi and the quarter-turn offset of
		// cosf lose a little more the larger the argument.
		f64 tol = 4e-6 + 2.5e-7 * fabs((f64)x);
		// The bound is 4e-6 at 0 and about 2.54e-4 at 1000. The reference takes the same f32
		// argument widened, so the rounding of x adds no error.
		ASSERT_NEAR(sinf(x), sin((f64)x), tol) << x;
		ASSERT_NEAR(cosf(x), cos((f64)x), tol) << x;
	}
	for (f32 v = -1.0f; v <= 1.0f; v += 0.001f) {
		// The bound has to exceed the error at the ends: acosf(1) alone is about 0.00278 off.
		ASSERT_NEAR(acosf(v), acos((f64)v), 0.0035) << v;
		ASSERT_NEAR(asinf(v), asin((f64)v), 0.0035) << v;
	}
	for (f32 a = 0.0f; a < 6.28f; a += 0.01f) {
		// The sine goes first, so atan2f should give back a itself; the radius of 3 must not
		// matter.
		f32 x = (f32)sin((f64)a) * 3.0f;
		f32 z = (f32)cos((f64)a) * 3.0f;
		f32 got = atan2f(x, z);
		EXPECT_GE(got, 0.0f);
		EXPECT_LT(got, 6.2831855f);
		f64 diff = fabs(got - a);
		// Takes the shorter way round the circle: for a = 0 a result of 6.283 differs by 6.283
		// directly but by only about 0.0002 across the wrap.
		ASSERT_LT(fmin(diff, 6.283185307 - diff), 0.004) << a;
	}
}

// Every function against the independent python3 model over a sweep of
// arguments, compared bit for bit.
TEST(Trig, MatchesReferenceModelBitForBit)
{
	std::vector<std::string> calls;
	std::vector<u32> results;
	// Adds a call and its result together, so that results[i] always belongs to calls[i]. The
	// argument is written as its bits, since decimal text could round it: sinf(1) becomes "sinf
	// 3f800000".
	auto addf = [&](const char *fn, f32 v, u32 result) {
		char line[64];
		snprintf(line, sizeof(line), "%s %08x", fn, bitsOf(v));
		calls.push_back(line);
		results.push_back(result);
	};

	std::vector<f32> args;
	for (f32 v = -40.0f; v < 40.0f; v += 0.0173f) {
		args.push_back(v);
	}
	// Both sides of the limits: 2^-12 and 2^28 each with a float just below, the largest floats
	// under 1 and 2^31, signed zeros, infinities and NaN.
	const f32 special[] = {0.0f, -0.0f, 1.0f, -1.0f, 1.5f, 1.4999999f, 0.000244140625f, 0.00024414061f,
		268435440.0f, 268435456.0f, 1e7f, -123456.78f, 2147483520.0f, 2147483648.0f, -2147483648.0f,
		0.99999994f, -0.99999994f, 3.1415927f, 6.2831855f, INFINITY, -INFINITY, NAN};
	args.insert(args.end(), std::begin(special), std::end(special));

	for (f32 v : args) {
		addf("sinf", v, bitsOf(sinf(v)));
		addf("cosf", v, bitsOf(cosf(v)));
		addf("floorf", v, bitsOf(floorf(v)));
		addf("ceilf", v, bitsOf(ceilf(v)));
		// Scales the sweep to -1..1; the large special values stay far outside, which covers
		// out-of-range input too.
		f32 unit = v / 40.0f;
		addf("acosf", unit, bitsOf(acosf(unit)));
		addf("asinf", unit, bitsOf(asinf(unit)));
		// Results beyond s32 cannot be returned as integers. The test is false for infinities and
		// for NaN as well, so those are left out here.
		if (fabsf(v) < 2147483520.0f) {
			addf("floortoint", v, (u32)floortoint(v));
			addf("ceiltoint", v, (u32)ceiltoint(v));
		}
	}
	// Both steps are exact in binary, so the loops hit 0 exactly and cover the axes and the
	// origin.
	for (f32 x = -3.0f; x <= 3.0f; x += 0.25f) {
		for (f32 z = -3.0f; z <= 3.0f; z += 0.375f) {
			char line[64];
			snprintf(line, sizeof(line), "atan2f %08x %08x", bitsOf(x), bitsOf(z));
			calls.push_back(line);
			results.push_back(bitsOf(atan2f(x, z)));
		}
	}
	// 97 is one more than a multiple of 16, so the low four bits change from each angle to the
	// next instead of staying on table steps.
	for (u32 a = 0; a < 65536; a += 97) {
		char line[64];
		snprintf(line, sizeof(line), "sins %08x", a);
		calls.push_back(line);
		// Widened through s32 to keep the sign: -50 is compared as ffffffce.
		results.push_back((u32)(s32)sins((u16)a));
		snprintf(line, sizeof(line), "acosx %08x", a);
		calls.push_back(line);
		results.push_back((u32)acosx((s16)(u16)a));
		snprintf(line, sizeof(line), "asinx %08x", a);
		calls.push_back(line);
		results.push_back((u32)(s32)asinx((s16)(u16)a));
	}

	std::string input;
	for (const std::string &c : calls) {
		input += c + "\n";
	}
	std::string out;
	// All calls go to the model in one run, one per line, and it answers in the same order.
	if (!mathRefRun("trig", input, &out)) {
		GTEST_SKIP() << "python3 reference model not available";
	}
	std::istringstream lines(out);
	std::string line;
	size_t i = 0;
	s32 mismatches = 0;
	while (std::getline(lines, line) && i < calls.size()) {
		u32 want = (u32)strtoul(line.c_str(), nullptr, 16);
		// The counter goes up for every difference, but only the first ten are printed.
		if (want != results[i] && mismatches++ < 10) {
			ADD_FAILURE() << calls[i] << ": got " << std::hex << results[i] << ", model " << want;
		}
		i++;
	}
	// Fails if the model gave fewer answers than there were calls, which the loop alone would pass
	// over.
	EXPECT_EQ(i, calls.size());
	EXPECT_EQ(mismatches, 0);
}

} // namespace
