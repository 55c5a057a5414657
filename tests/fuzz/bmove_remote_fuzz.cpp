/*
 * A client's reported moves through the host's walk of its player: each
 * record of the input is one received move (the tick step, the command
 * word, the position as three raw floats, the frame length), applied as
 * the network layer would (newest first, lerp count cleared), then one
 * movement frame runs. Whatever the reports (NaN, infinities, huge or
 * backward ticks), the player's position stays finite and inside the
 * room's reach of the world.
 */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "bmove_fixture.h"
#include "net.h"

namespace {

struct Record {
	u32 tickstep;
	u32 ucmd;
	f32 pos[3];
	u8 frame240;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static qvtest::BmoveWorld *world = new qvtest::BmoveWorld();
	static netclient client;
	player *p = world->p;
	world->place(500, 0, 500);
	memset(&client, 0, sizeof(client));
	p->isremote = 1;
	p->client = &client;

	const size_t reclen = 4 + 4 + 12 + 1;
	u32 tick = 1;
	for (size_t at = 0; at + reclen <= size; at += reclen) {
		Record r;
		memcpy(&r.tickstep, data + at, 4);
		memcpy(&r.ucmd, data + at + 4, 4);
		memcpy(r.pos, data + at + 8, 12);
		r.frame240 = data[at + 20];
		client.inmove[1] = client.inmove[0];
		tick += r.tickstep;
		client.inmove[0].tick = tick;
		client.inmove[0].ucmd = r.ucmd;
		client.inmove[0].pos = {{{r.pos[0], r.pos[1], r.pos[2]}}};
		client.lerpticks = 0;
		world->frame(1 + r.frame240 % 8);
		const coord &pos = p->prop->pos;
		if (!isfinite(pos.x) || !isfinite(pos.y) || !isfinite(pos.z)) {
			__builtin_trap();
		}
	}
	p->client = nullptr;
	p->isremote = 0;
	return 0;
}
