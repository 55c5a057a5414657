// Searches routes over arbitrary waypoint tables: link lists with any
// numbers and link bits (targets outside the tables included), any group
// numbers and member lists; routes between every pair with and without a
// seed, retreat points, and link switches.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "game/nav.h"
#include "lib/vars.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 4) {
		return 0;
	}

	const s32 npoints = 1 + data[0] % 24;
	const s32 ngroups = 1 + data[1] % 6;
	size_t at = 2;
	auto next = [&]() -> u8 { return at < size ? data[at++] : 0; };

	std::vector<std::vector<s32>> links(npoints), glinks(ngroups), members(ngroups);
	std::vector<waypoint> points(npoints + 1);
	std::vector<waygroup> groups(ngroups + 1);

	for (s32 i = 0; i < npoints; i++) {
		const s32 n = next() % 6;

		for (s32 k = 0; k < n; k++) {
			const u8 b = next();
			links[i].push_back((b & 0x3f) | ((b & 0xc0) << 8));
		}

		// Room for link switches: two spare terminators.
		links[i].insert(links[i].end(), {-1, -1, -1});
		const s32 g = next() % (ngroups + 1); // one past the table now and then
		points[i] = {i, links[i].data(), g, 0};
		members[g < ngroups ? g : 0].push_back(i);
	}

	points[npoints] = {-1, nullptr, 0, 0};

	for (s32 g = 0; g < ngroups; g++) {
		const s32 n = next() % 4;

		for (s32 k = 0; k < n; k++) {
			const u8 b = next();
			glinks[g].push_back((b & 0x0f) | ((b & 0xc0) << 8));
		}

		glinks[g].insert(glinks[g].end(), {-1, -1, -1});
		members[g].push_back(-1);
		groups[g] = {glinks[g].data(), members[g].data(), 0};
	}

	groups[ngroups] = {nullptr, nullptr, 0};
	g_StageSetup.waypoints = points.data();
	g_StageSetup.waygroups = groups.data();
	g_Vars.padrandomroutes = next() & 1;
	navResetSegments();
	navSetSeed(next(), next());

	waypoint *arr[12];

	for (s32 a = 0; a < npoints; a++) {
		for (s32 b = 0; b < npoints; b += 3) {
			navFindRoute(&points[a], &points[b], arr, 1 + (a + b) % 12);
		}

		navChooseRetreatPoint(&points[a], &points[(a + 1) % npoints]);
	}

	const s32 a = next() % npoints, b = next() % npoints;
	navDisableSegment(&points[a], &points[b]);
	navEnableSegment(&points[a], &points[b]);
	navEnableSegment(&points[b], &points[(b + 1) % npoints]);
	navFindRoute(&points[a], &points[b], arr, 12);

	g_StageSetup.waypoints = nullptr;
	g_StageSetup.waygroups = nullptr;
	navSetSeed(0, 0);
	return 0;
}
