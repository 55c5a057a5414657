// The assignment solver of the match start against every permutation.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "game/mplayer.h"

namespace {

// Checks mpHungarianMinSquare against exhaustive search on square cost matrices stored row by row.
// The reference walks the column permutations from the sorted one, so std::next_permutation
// reaches all n! of them, and keeps the smallest sum of cost[r * n + perm[r]]. The test first
// covers sizes one and zero, then random matrices, where the solver must return the same total and
// a match that uses each column once and adds up to that total.
s64 bruteForce(s32 n, const std::vector<s64> &cost)
{
	std::vector<s32> perm(n);
	std::iota(perm.begin(), perm.end(), 0);
	s64 best = -1;
	do {
		s64 sum = 0;
		for (s32 r = 0; r < n; r++) {
			sum += cost[r * n + perm[r]];
		}
		// A negative best means no sum yet, so this works only while costs are not negative.
		best = best < 0 || sum < best ? sum : best;
	} while (std::next_permutation(perm.begin(), perm.end()));
	return best;
}

} // namespace

TEST(MatchStartAssignment, TheSolverFindsTheCheapestOneToOneMatch)
{
	{
		const s64 one = 42;
		s32 match = 7;
		EXPECT_EQ(42, mpHungarianMinSquare(1, &one, &match));
		EXPECT_EQ(0, match);
		s32 untouched = 7;
		EXPECT_EQ(0, mpHungarianMinSquare(0, &one, &untouched));
		EXPECT_EQ(7, untouched);
	}
	// Costs of the assignment's size: squared distances with the zone and origin penalties, zero rows among them.
	std::mt19937 rng(5);
	for (s32 n = 2; n <= 7; n++) {
		for (s32 round = 0; round < 20; round++) {
			std::vector<s64> cost(n * n);
			for (s64 &c : cost) {
				// An entry can reach 1539999999, so two rows may already pass 32 signed bits.
				c = (s64)(rng() % 40000000) + (rng() % 3 == 0 ? 1000000000 : 0) + (rng() % 5 == 0 ? 500000000 : 0);
			}
			if (round % 4 == 0) {
				std::fill(cost.begin() + (n - 1) * n, cost.end(), 0);
			}
			std::vector<s32> match(n, -1);
			const s64 total = mpHungarianMinSquare(n, cost.data(), match.data());
			// Totals are compared, not matches, because different permutations may cost the same.
			EXPECT_EQ(bruteForce(n, cost), total) << "n=" << n << " round " << round;
			std::vector<s32> cols = match;
			std::sort(cols.begin(), cols.end());
			std::vector<s32> all(n);
			std::iota(all.begin(), all.end(), 0);
			EXPECT_EQ(all, cols) << "a column for every row";
			s64 sum = 0;
			for (s32 r = 0; r < n; r++) {
				sum += cost[r * n + match[r]];
			}
			EXPECT_EQ(total, sum) << "the match costs what the solver returned";
		}
	}
}
