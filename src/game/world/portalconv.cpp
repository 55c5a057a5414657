/*
 * A portal's outline in camera space, clipped against the camera plane.
 *
 * Vertex i lands in things[39 - i] with its behind flag (camera z >= 0). When
 * every vertex is in front the outline is things[40 - count .. 39]. Otherwise
 * vertex 0 is copied once more below the outline so that reading upwards
 * gives the closed loop, and its edges are clipped in that order into
 * things[0] upwards: a crossing point lies on z = 0 and carries no behind
 * value. The caller keeps every point with z <= 0 and builds a screen box
 * from them, so the order carries no meaning.
 *
 * The outline comes from the stage package: a portal whose vertex block is
 * missing or holds more than 39 vertices is refused, and the clip never
 * writes past the 40 entries.
 */
#include "game/portal.h"

#include "game/bg.h"
#include "game/bgsvc.h"
#include "system.h"

static s32 s_Warnings;

extern "C" s32 portalConvertCoordinates(s32 portalnum, s32 *start, portalthing2 *things)
{
	*start = 0;

	const portalvertices *pv = bgGetPortalVertices(portalnum);
	if (!pv) {
		return 0;
	}
	const s32 count = pv->count;
	if (count > PORTAL_CONVERT_MAX_VERTICES) {
		if (s_Warnings < 8) {
			s_Warnings++;
			sysLogPrintf(LOG_WARNING, "PORTAL: portal %d has %d vertices, more than %d: not drawn", portalnum, count,
					PORTAL_CONVERT_MAX_VERTICES);
		}
		return 0;
	}
	if (count == 0) {
		*start = PORTAL_CONVERT_MAX_THINGS;
		return 0;
	}

	bool anybehind = false;
	for (s32 i = 0; i < count; i++) {
		portalthing2 *t = &things[39 - i];
		bgCameraTransform(&pv->vertices[i], &t->coord);
		t->behind = t->coord.z >= 0.0f;
		anybehind |= t->behind != 0;
	}

	if (!anybehind) {
		*start = PORTAL_CONVERT_MAX_THINGS - count;
		return count;
	}

	things[39 - count] = things[39];

	// The clip reads the closed loop from a copy: its output grows faster than the loop is read, and a
	// crooked outline can make more points than the 40 entries hold (the rest are dropped).
	portalthing2 loop[PORTAL_CONVERT_MAX_THINGS];
	for (s32 k = 0; k <= count; k++) {
		loop[k] = things[39 - count + k];
	}

	s32 n = 0;
	for (s32 k = 0; k < count && n < PORTAL_CONVERT_MAX_THINGS; k++) {
		const portalthing2 &a = loop[k];
		const portalthing2 &b = loop[k + 1];
		if (!a.behind && !b.behind) {
			things[n++] = b;
			continue;
		}
		if (a.behind && b.behind) {
			continue;
		}
		const f32 t = -a.coord.z / (b.coord.z - a.coord.z);
		portalthing2 cross;
		cross.coord.x = a.coord.x + (b.coord.x - a.coord.x) * t;
		cross.coord.y = a.coord.y + (b.coord.y - a.coord.y) * t;
		cross.coord.z = 0.0f;
		cross.behind = 0;
		if (a.behind) {
			things[n++] = b;
		}
		if (n < PORTAL_CONVERT_MAX_THINGS) {
			things[n++] = cross;
		}
	}

	return n;
}
