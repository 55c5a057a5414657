/*
 * The triangle-mesh collision world, least form: the room collision's
 * ground search asks it for a floor when no tile lies under a cylinder. The
 * answer is one height fed by the tests until the mesh world is built.
 */
#include "lib/mesh.h"

#include "standin.h"

static f32 s_StandinFloor = -30000.0f;

void meshStandinSetFloor(f32 y)
{
	STANDIN();
	s_StandinFloor = y;
}

f32 meshFindFloor(const coord *pos, f32 radius, f32 *out_normalY)
{
	STANDIN();

	if (s_StandinFloor > -30000.0f && s_StandinFloor <= pos->y) {
		if (out_normalY) {
			*out_normalY = 1.0f;
		}
		return s_StandinFloor;
	}

	return -30000.0f;
}
