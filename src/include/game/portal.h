#ifndef QV_GAME_PORTAL_H
#define QV_GAME_PORTAL_H
/*
 * Portal open fractions that doors drive, and a portal's outline in camera
 * space.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One point of a converted outline; behind: on or behind the camera plane. */
typedef struct portalthing2 {
	coord coord;
	s32 behind;
} portalthing2;

#define PORTAL_CONVERT_MAX_THINGS 40
/* Portals with more vertices are refused: the outline and its closing copy must fit the 40 entries. */
#define PORTAL_CONVERT_MAX_VERTICES 39

// [SECTION] open fractions (portalfrac.cpp)

extern u16 *g_PortalXluFracs;
extern s32 g_NumPortalXluFracs;

void portal0f0b65a8(s32 numportals);
void portalsReset(void);
void portalSetXluFrac(s32 portalnum, f32 frac);
void portalSetXluFrac2(s32 portalnum, f32 frac);
f32 portalGetXluFrac(s32 portalnum);
f32 portalGetXluFrac2(s32 portalnum);

// [SECTION] camera-space outline (portalconv.cpp)

/*
 * Writes the portal's outline in camera space into things (40 entries),
 * clipped against the camera plane z = 0; *start receives the index of the
 * first point, the result is the number of points (0 for a refused portal).
 */
s32 portalConvertCoordinates(s32 portalnum, s32 *start, portalthing2 *things);

#ifdef __cplusplus
}
#endif

#endif
