// Tremolo and vibrato oscillators.
#include <gtest/gtest.h>
#include <math.h>

#include <set>
#include <vector>

#include "lib/osc.h"

namespace {

// Starts an oscillator and keeps what initOsc returned. There is no destructor, so the record
// stays taken until stopOsc or until the next test sets up the pool again.
struct Osc {
	void *state = nullptr;
	f32 value = 0;
	ALMicroTime delay = 0;
	Osc(u8 type, u8 rate, u8 depth, u8 delay_, u8 fade)
	{
		delay = initOsc(&state, &value, type, rate, depth, delay_, fade);
	}
	oscData *rec() const { return (oscData *)state; }
};

} // namespace

TEST(Oscillators, TablesAndDepths)
{
	EXPECT_FLOAT_EQ(var8005f34c[0], 0.05f);
	EXPECT_FLOAT_EQ(var8005f34c[18], 0.5f);
	EXPECT_FLOAT_EQ(var8005f34c[19], 1.0f);
	EXPECT_FLOAT_EQ(var8005f34c[99], 21.0f);
	EXPECT_EQ(var8005f150[10], 100000);
	EXPECT_EQ(var8005f150[77], 10000000);
	EXPECT_EQ(var8005f150[86], 19000000);
	EXPECT_EQ(var8005f150[100], 50000000);
	EXPECT_EQ(var8005f150[126], 180000000);
	// The depth curve is exponential: 0 gives 1 cent and 255 about 2400, while 127, half way
	// along, gives only about 48.
	EXPECT_EQ(_depth2Cents(0), 1.0f);
	EXPECT_NEAR(_depth2Cents(127), 48.3f, 0.3f);
	EXPECT_NEAR(_depth2Cents(255), 2400.0f, 20.0f);
}

TEST(Oscillators, SimpleVolumeOscillatorSwingsAroundItsLevel)
{
	func00030bfc(nullptr, OSC_POOL_SIZE);
	Osc o(1, 255, 100, 3, 0);
	EXPECT_EQ(o.delay, 3 * 16384);
	// The level starts at 127 - 100 / 2 = 77 and swings 50 either way, hence the limits 27 and 127
	// below.
	EXPECT_EQ(o.value, 77.0f);
	f32 lo = 1000, hi = -1000;
	for (s32 i = 0; i < 4; i++) { // 4 steps per cycle at rate 255
		f32 v;
		EXPECT_EQ(updateOsc(o.state, &v), 16000);
		lo = fminf(lo, v);
		hi = fmaxf(hi, v);
	}
	EXPECT_NEAR(lo, 27.0f, 0.01f);
	EXPECT_NEAR(hi, 127.0f, 0.01f);

	// Type 128 yields a pitch ratio, so it rests at 1.0. Depth 127 is about 48.3 cents, which
	// keeps the first step below the ratio of 49 cents.
	Osc p(128, 200, 127, 1, 0);
	EXPECT_EQ(p.value, 1.0f);
	f32 v;
	updateOsc(p.state, &v);
	EXPECT_GT(v, 1.0f);
	EXPECT_LT(v, alCents2Ratio(49));
}

TEST(Oscillators, GeneralShapesStepsDepthsAndFadeIn)
{
	func00030bfc(nullptr, OSC_POOL_SIZE);
	// Sine at rate index 19 (1 Hz): 62 steps per cycle, every 16000 us.
	Osc sine(8, 19, 40, 10, 0);
	EXPECT_EQ(sine.delay, 100000);
	// One second holds 62.5 updates of 16000 us, cut to 62 whole steps.
	EXPECT_EQ(sine.rec()->unk16, 62);
	EXPECT_EQ(sine.value, 127.0f);

	// Expected scaling of depth 40 by type. Types 2 and 3 are updated once per half cycle of
	// 500000 us, the others every 16000 us. Each starts at 127 plus its offset.
	struct Shape {
		u8 type;
		f32 depth, offset;
		s32 interval;
	} shapes[] = {
		{2, 40, -40, 500000}, {3, 40, 0, 500000}, {6, 40, 0, 16000}, {7, 20, 20, 16000},
		{10, 80, -40, 16000}, {12, 40, 0, 16000}, {13, 20, 20, 16000},
	};
	for (const Shape &s : shapes) {
		Osc o(s.type, 19, 40, 1, 0);
		ASSERT_NE(o.rec(), nullptr) << (int)s.type;
		EXPECT_EQ(o.rec()->unk0c, s.depth) << (int)s.type;
		EXPECT_EQ(o.rec()->unk10, s.offset) << (int)s.type;
		EXPECT_EQ(o.rec()->curCount, s.interval) << (int)s.type;
		EXPECT_EQ(o.value, 127.0f + s.offset) << (int)s.type;
		stopOsc(o.state);
	}
	// These types yield no oscillator and a delay of 0. Type 1 works alone, but not with the pitch
	// bit 0x80 set.
	for (u8 none : {0, 1 | 0x80 | 0, 14, 100}) {
		void *st = nullptr;
		f32 v = -1;
		EXPECT_EQ(initOsc(&st, &v, none == 1 ? 0x81 : none, 19, 40, 1, 0), 0) << (int)none;
	}
	void *st = nullptr;
	f32 v;
	EXPECT_EQ(initOsc(&st, &v, 8, 19, 40, 0, 0), 0) << "no delay, no oscillator";

	// Square: offset first, then depth, alternating.
	Osc sq(2, 19, 40, 1, 0);
	std::vector<f32> got;
	for (s32 i = 0; i < 4; i++) {
		updateOsc(sq.state, &v);
		got.push_back(v);
	}
	EXPECT_EQ(got, (std::vector<f32>{87, 167, 87, 167}));

	// Fade-in index 10 (100000 us): 0.16 per update, full at the 7th.
	Osc f(6, 19, 40, 1, 10);
	for (s32 i = 1; i <= 7; i++) {
		updateOsc(f.state, &v);
		EXPECT_NEAR(f.rec()->unk18, fminf(1.0f, 0.16f * i), 1e-5) << i;
	}
	// Six updates reach 0.96 and the seventh is capped at 1; the fade step is then cleared.
	EXPECT_EQ(f.rec()->unk1c, 0.0f);

	// A pitch triangle: 2^(cents / 1200) of the rising edge 4 D x.
	Osc pt(0x86, 19, 127, 1, 0);
	EXPECT_EQ(pt.value, 1.0f);
	for (s32 i = 0; i < 15; i++) {
		updateOsc(pt.state, &v);
	}
	// 15 of 62 steps is just short of the quarter cycle at 15.5, so the wave is still rising:
	// about 4 x 48.3 x 0.242 = 46.7 cents, floored to whole cents.
	f32 x = 15.0f / 62.0f;
	EXPECT_EQ(v, alCents2Ratio((s32)floorf(4.0f * _depth2Cents(127) * x)));
}

TEST(Oscillators, DelayAndFadeIndicesPastTheTableTakeItsLastEntry)
{
	func00030bfc(nullptr, OSC_POOL_SIZE);
	Osc a(6, 19, 40, 127, 0);
	EXPECT_EQ(a.delay, 180000000);
	Osc b(6, 19, 40, 200, 127);
	EXPECT_EQ(b.delay, 180000000);
	// The fade step is one 16000 us update divided by the clamped fade time.
	EXPECT_FLOAT_EQ(b.rec()->unk1c, 16000.0f / 180000000.0f);
}

TEST(Oscillators, ThePoolNeverHandsOneRecordToTwoVoices)
{
	func00030bfc(nullptr, OSC_POOL_SIZE);
	std::vector<void *> live;
	for (s32 round = 0; round < 50; round++) {
		while (true) {
			void *st = nullptr;
			f32 v;
			// The delay index is 1, not 0, so a return of 0 here means that the pool is used up.
			// Alternating types 8 and 1 makes both kinds draw on the same records.
			if (!initOsc(&st, &v, (round & 1) ? 8 : 1, 19, 20, 1, 0)) {
				break;
			}
			live.push_back(st);
		}
		EXPECT_EQ(live.size(), (size_t)OSC_POOL_SIZE);
		// A record freed twice could be handed out twice in the next round, which would make the
		// set smaller than the list.
		std::set<void *> unique(live.begin(), live.end());
		EXPECT_EQ(unique.size(), live.size());
		// Stop some twice: the second stop must not free it again.
		for (size_t i = 0; i < live.size(); i += 3) {
			stopOsc(live[i]);
			stopOsc(live[i]);
		}
		std::vector<void *> kept;
		for (size_t i = 0; i < live.size(); i++) {
			if (i % 3) {
				kept.push_back(live[i]);
			}
		}
		// Drops the stopped pointers, whose records the next round hands out again.
		live = kept;
	}
}
