// The timed event queue of the players.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "lib/naudio/n_libaudio.h"

namespace {

struct Queue {
	ALEventQueue q;
	N_ALEventListItem items[8];
	explicit Queue(s32 n = 8) { n_alEvtqNew(&q, items, n); }

	void post(s16 type, ALMicroTime delta, s32 force = 0)
	{
		N_ALEvent e = {};
		e.type = type;
		n_alEvtqPostEvent(&q, &e, delta, force);
	}

	// (type, delta) of every queued event, draining the queue.
	std::vector<std::pair<s16, s32>> drain()
	{
		std::vector<std::pair<s16, s32>> v;
		for (;;) {
			N_ALEvent e;
			ALMicroTime d = n_alEvtqNextEvent(&q, &e);
			if (e.type == -1) {
				return v;
			}
			v.push_back({e.type, d});
		}
	}
};

using Events = std::vector<std::pair<s16, s32>>;

} // namespace

TEST(SynthEventQueue, OrdersByTimeAndPutsEqualTimesAfterEarlierPosts)
{
	Queue q;
	q.post(1, 300);
	q.post(2, 100);
	q.post(3, 300); // due with 1: after it
	q.post(4, 0);
	q.post(5, 200);
	EXPECT_EQ(q.drain(), (Events{{4, 0}, {2, 100}, {5, 100}, {1, 100}, {3, 0}}));
}

TEST(SynthEventQueue, EndDeltaAppendsAfterTheLastWithoutDelay)
{
	Queue q;
	q.post(1, 500);
	q.post(2, AL_EVTQ_END);
	q.post(3, 100);
	EXPECT_EQ(q.drain(), (Events{{3, 100}, {1, 400}, {2, 0}}));

	Queue empty;
	empty.post(7, AL_EVTQ_END);
	EXPECT_EQ(empty.drain(), (Events{{7, 0}}));
}

TEST(SynthEventQueue, TheLastFreeItemIsKeptForForcedPosts)
{
	Queue q(3);
	q.post(1, 10);
	q.post(2, 20);
	q.post(3, 30); // one item left: dropped
	q.post(9, 40, 1); // the tick takes it
	q.post(4, 50, 1); // nothing left at all
	EXPECT_EQ(q.drain(), (Events{{1, 10}, {2, 10}, {9, 20}}));

	N_ALEvent e;
	EXPECT_EQ(n_alEvtqNextEvent(&q.q, &e), 0);
	EXPECT_EQ(e.type, -1);
}

TEST(SynthEventQueue, FlushingATypeKeepsTheOthersOnTime)
{
	Queue q;
	q.post(1, 100);
	q.post(2, 150);
	q.post(1, 200);
	q.post(3, 400);
	n_alEvtqFlushType(&q.q, 1);
	EXPECT_EQ(q.drain(), (Events{{2, 150}, {3, 250}}));
	// The flushed items are free again.
	for (s32 i = 0; i < 6; i++) {
		q.post(5, i);
	}
	EXPECT_EQ(q.drain().size(), 6u);
}
