/*
 * Random pairs of client movement samples through the host's remote input
 * and a walking step: no crash, and the player's view, speeds and position
 * stay finite. The input is split into frames of two samples each. The
 * player stands in room 1 of the two-room stage of the collision tests, so
 * the walking step has walls and a floor to meet.
 */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "bmove_input_fixture.h"
#include "fuzz_seeds.h"
#include "tilebuilder.h"
#include "net.h"
#include "game/bmove.h"
#include "game/bmove_input.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/mesh.h"
#include "lib/vars.h"

namespace {

void s_writeSeeds(void)
{
	// Four frames whose last pushes the body while its planned move is a vanishing fraction of a unit,
	// with the lean already at its target: the lean's step once came out as no number.
	fuzzseeds::writeSeed("lean_vanishing_move.bin", fuzzseeds::fromHex(
		"00004247554e2e414e494d2e534f555243453a0000fdfdfdfdfdfdfdfd00000000000000000000000000020000000040"
		"00000000000000000000000000000000fbff00000000415544494f3a1c1c1c1c1c1c1c1c1c1cab69aa241c1c1c1c1c1c"
		"1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1ce4e91c1c1c1c1cab69aa241c1c1c1c1c1c1c1c1c1c"
		"1c1c1c1c1c1c1c2b1c1c1c1c1c1c1cfdfd0000fdfdfdfdacacacfdfdfdfdfdfdfdfdfdfdfdfdfdfdfdfdfdfdfdfdfdfd"
		"fdfdfdfdfdfdfdfdffffff2dfdfdfdfdfdfdfdfdfdfdfdc7c7c7c735fdfdfdfdfdfdfdfdfdfdfdfdfdfdfd0000000000"
		"0000000000000000000000ffff0100557a24aa717000000000453a0000fdfdfdfdfdfdfdfd0000000000000000000000"
		"000002000000004000000000000000000000000000000000fbff00000000415544494f3a1cfdc6873c315600001cab69"
		"aa241c1c1c1c1c0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
		"00000000000000000000000000000000000000003400000000ab69aa241c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c2b1c"
		"1c1c1c1c1c1cfdfdfdfdfdfd0100557a24aa64c41cffffffffffffffffffffff1c0a44494f3a1c1c1c1c1c1c1c1c1c1c"
		"ab1c0a1c1c1ce4e91c1c1c1c1cab69aa241c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c2b1c1c1c1c1c1c1cfdfdfdfdfdfd"
		"0100557a24aa00000037ffffffffffffffffffff55313c87c3e01c1c1c1c1c2b1c1c1c1c1c1c1cfdfdfdfdfdfd010055"
		"7a24aa64c41cffffffffffffffffffffff1c0a1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1ce4e91c"
		"1c1c1c1cab69aa241c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c2b1c1c1c1c1c1c1cfdfdfdfdfdfd0100557a24aa64c41c"
		"ffffffffffffffffffffff1c0a1c1c1cfdfdfdfdfdfd0100557a24aa64c41cffffffffffffffffffffff1c0a1c1c1c1c"
		"1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1ce4e91c1c1c1c1cab69aa241c1c1c1c1c1c1c1c1c1c1c1c1c1c1c"
		"1c1c2b1c1c1c1c1c1c1cfdfdfdfdfdfd0100557a24aa64c41cffffffffffffffffffffff1c0a1c1c1ce4e91c1c1c1c1c"
		"ab69aa241c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c2b1c1c1c1c1c1c1cfdfdfdfdfdfd0100557a24aa64c41cffffffff"
		"ffffffffffffff55313c87c3e01c1c1c1c1c2b1c1c1c1c1c1c1cfdfdfdfdfdfd0100557a24aa64c41cffffffffffffff"
		"ffffffff1c0a1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1ce4e91c1c1c1c1cab69aa241c1c1c1c1c"
		"1c1c1c1c1c1c1c1c1c1c1c1c2b1c1c1c1c1c1c1cfdfdfdfdfdfd0100557a24aa64c41cffffffffffffffffffffff1c0a"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "bmove_input_remote", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, size_t size)
{
	// One world for the whole run (the action map's set-up is slow); each
	// input starts from the same player and an empty client record.
	static player *s_Start = nullptr;
	static qvtest::TileBuilder *s_Tiles;
	static qvtest::PortalBuilder *s_Portals;
	static s32 s_RoomCount;
	if (!s_Start) {
		bmtest::worldInit();
		bmtest::attachClient();
		meshWorldInit();
		s_Tiles = new qvtest::TileBuilder();
		s_Portals = new qvtest::PortalBuilder();
		qvtest::sceneTwoRooms(*s_Tiles, *s_Portals);
		s_Tiles->install();
		s_Portals->install();
		s_RoomCount = g_Vars.roomcount;
		bmtest::g_World.pr->rooms[0] = 1;
		bmtest::g_World.pr->rooms[1] = -1;
		s_Start = new player(*bmtest::g_World.pl);
	}
	// The room count is the installed stage's: the vertical step looks rooms up by position.
	g_Vars.roomcount = s_RoomCount;
	player *p = bmtest::g_World.pl;
	netclient *cl = bmtest::g_World.client;
	*p = *s_Start;
	memset((void *)cl, 0, sizeof(*cl));
	cl->player = p;
	cl->settings.fovy = 60.0f;
	bmtest::g_World.pr->pos = {500, 159, 500};
	g_NetMode = NETMODE_SERVER;
	g_NetInterpTicks = 3;

	const size_t per = 2 * sizeof(netplayermove) + 4;
	for (size_t off = 0; off + per <= size && off < 64 * per; off += per) {
		memcpy(&cl->inmove[0], data + off, sizeof(netplayermove));
		memcpy(&cl->inmove[1], data + off + sizeof(netplayermove), sizeof(netplayermove));
		u32 extra;
		memcpy(&extra, data + off + 2 * sizeof(netplayermove), 4);
		cl->inmovetick = extra & 0xff;
		cl->lerpticks = (extra >> 8) & 0xff;
		p->varekmovemode = (extra >> 16) & 1 ? MOVEMODE_GRAB : MOVEMODE_WALK;

		bmoveProcessInput(1, 1, (extra >> 24) & 1, 0);
		bwalkUpdateRemote();
		bwalkTick();
		// The least walking step: the speeds carry the prop along the heading.
		f32 rad = p->vv_theta * 0.017450513f;
		p->prop->pos.x += (p->speedforwards * sinf(rad) + p->speedsideways * cosf(rad)) * 4.0f;
		p->prop->pos.z += (p->speedforwards * cosf(rad) - p->speedsideways * sinf(rad)) * 4.0f;
		cl->inmovetick = cl->inmove[0].tick;

		if (!isfinite(p->vv_theta) || !isfinite(p->vv_verta) || !isfinite(p->speedforwards)
				|| !isfinite(p->speedsideways) || !isfinite(p->crouchoffset) || !isfinite(p->crosspos[0])
				|| !isfinite(p->crosspos[1]) || !isfinite(p->prop->pos.x) || !isfinite(p->prop->pos.z)
				|| p->vv_verta < -360.0f || p->vv_verta > 360.0f) {
			abort();
		}
	}
	g_NetMode = NETMODE_NONE;
	return 0;
}
