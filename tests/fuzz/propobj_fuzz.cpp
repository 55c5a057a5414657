// Builds objects from arbitrary bytes: a model file that passed the model
// loader's checks (promotion, display lists, validation), or a model built
// in memory with a bounding box of any size, footprint parts 100-102 with
// any vertex count and a vehicle skeleton; random flag words and types; then makes them
// live, places them on pads (floor search, resting on each other, wall
// mount), moves and refreshes them and walks the collision ranges they
// report. The geometry list must hold every entry the ranges name.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "game/modeldef.h"
#include "game/tex.h"
#include "fuzz_seeds.h"
#include "model_fixture.h"
#include "fuzz_reader.h"
#include "obj_fixture.h"

using namespace qvtest;

namespace {

using fuzzseeds::Reader;

/* The size objInit gave the list, recomputed from the flags it left. */
u32 listBytes(const defaultobj *o)
{
	u32 size = 0;
	s32 tiles = o->geocount;
	if (o->hidden2 & OBJH2FLAG_HASPERIMETER) {
		size += (o->flags3 & OBJFLAG3_PERIMCYLINDER) ? 24 : 76;
		tiles--;
	}
	return size + 64 * (u32)(tiles > 0 ? tiles : 0);
}

void checkRange(prop *p)
{
	u8 *start, *end;
	if (!objUpdateGeometry(p, &start, &end)) {
		return;
	}
	u8 *list = (u8 *)p->obj->geotilef;
	if (start < list || end > list + listBytes(p->obj) || end <= start) {
		fprintf(stderr, "propobj: range [%td, %td) outside the %u-byte list\n", start - list, end - list,
			listBytes(p->obj));
		abort();
	}
	// Walk it as the collision queries do.
	for (u8 *q = start; q < end;) {
		const geo *g = (const geo *)q;
		u32 step = g->type == GEOTYPE_BLOCK ? 76 : g->type == GEOTYPE_CYL ? 24 : g->type == GEOTYPE_TILE_F ? 16 + 12u * g->numvertices : 0;
		if (!step || q + step > end) {
			fprintf(stderr, "propobj: entry of type %d (%u bytes) at %td breaks the list\n", g->type, step, q - list);
			abort();
		}
		q += step;
	}
}

} // namespace

/* A crate model file (box, a floor footprint on part 101, a toggle) for the loader mode, and an
 * in-memory crate, each with two objects. */
static void writeSeeds(void)
{
	ModelFileBuilder b;
	b.setNumMatrices(1);
	const uint32_t box = b.addNode(ModelFileBuilder::BBOX, b.addBbox(0, -20, 20, 0, 40, -50, 50));
	const uint32_t fprd = b.addType19(4);
	const float verts[4][3] = {{-5, 40, -5}, {-5, 40, 5}, {5, 40, 5}, {5, 40, -5}};
	for (int i = 0; i < 4; i++) {
		for (int a = 0; a < 3; a++) {
			b.putF32(fprd + 4 + (uint32_t)(i * 12 + a * 4), verts[i][a]);
		}
	}
	const uint32_t fp = b.addNode(ModelFileBuilder::TYPE19, fprd);
	b.setRoot(box);
	b.linkSibling(box, fp);
	b.setParts({{101, fp}});
	const std::vector<uint8_t> &file = b.bytes();
	std::vector<uint8_t> seed = {0x03, (uint8_t)file.size(), (uint8_t)(file.size() >> 8)};
	seed.insert(seed.end(), file.begin(), file.end());
	for (int i = 0; i < 2; i++) {
		const uint8_t obj[] = {3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 20, 30};
		seed.insert(seed.end(), obj, obj + sizeof(obj));
	}
	fuzzseeds::writeSeed("loaded_crate", seed);

	std::vector<uint8_t> mem = {0x02, 0, 20, 0, 40, 236, 20, 0x01};
	mem.resize(200, 7);
	fuzzseeds::writeSeed("memory_crates", mem);
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "propobj", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	Reader r{data, size};
	ObjStage st;
	std::vector<std::unique_ptr<ObjModel>> models;
	std::vector<prop *> props;
	const u8 mode = r.u8();
	const s32 numobjs = 1 + (mode >> 1) % 4;

	// Loader mode: a length-prefixed model file, finalised as a stage load does.
	modeldef *loaded = nullptr;
	if (mode & 1) {
		static std::vector<uint8_t> poolMem(64 * 1024);
		const size_t len = ((size_t)r.u8() | (size_t)r.u8() << 8) % (r.n + 1);
		texpool pool;
		texInitPool(&pool, poolMem.data(), (int32_t)poolMem.size());
		const s32 fit = (s32)((len + 15) & ~(size_t)15);
		u8 *buf = (u8 *)mempAlloc((u32)(fit + 0x8000), MEMPOOL_STAGE);
		if (buf && len >= 48) {
			memset(buf, 0, (size_t)fit + 0x8000);
			memcpy(buf, r.p, len);
			loaded = modeldefFinalizeLoadedWithSizes((modeldef *)buf, 1, fit + 0x8000, fit, nullptr, &pool, 0);
		}
		r.p += len;
		r.n -= len;
	}

	for (s32 i = 0; i < numobjs && r.n; i++) {
		if (loaded) {
			defaultobj *o = st.record(r.u8() % 60, r.u32(), r.u32());
			o->hidden = r.u32() & ~(OBJHFLAG_PROJECTILE | OBJHFLAG_EMBEDDED);
			Mtxf pad;
			mtx4LoadYRotation(r.f(7), &pad);
			coord centre = {{{1000 + r.f(1500), r.f(400), 1000 + r.f(1500)}}};
			RoomNum rooms[2] = {1, -1};
			if (objInit(o, loaded, nullptr, nullptr)) {
				func0f06a730(o, &centre, &pad, rooms, &centre);
				props.push_back(o->prop);
				checkRange(o->prop);
			}
			continue;
		}
		const f32 scale = r.f(200);
		ObjBox box{r.f(300), r.f(300), r.f(300), r.f(300), r.f(300), r.f(300)};
		models.push_back(std::make_unique<ObjModel>(box, scale));
		ObjModel &m = *models.back();
		const u8 parts = r.u8();
		for (s32 part = 100; part <= 102; part++) {
			if (parts & (1 << (part - 100))) {
				std::vector<std::array<f32, 3>> v(4);
				for (auto &c : v) {
					c = {r.f(300), r.f(300), r.f(300)};
				}
				m.footprint((s16)part, v, (s32)(int8_t)r.u8() % 9);
			}
		}
		if (parts & 0x8) {
			m.plainPart(101 + (parts >> 7));
		}
		if (parts & 0x10) {
			m.skeleton(st.skel(OBJSKEL_HOVERBIKE + (r.u8() % 4)));
		}
		m.toggles(r.u8() % 3);

		const u8 type = r.u8() % 60;
		defaultobj *o = st.record(type, r.u32(), r.u32());
		o->hidden = r.u32() & ~(OBJHFLAG_PROJECTILE | OBJHFLAG_EMBEDDED);
		o->flags2 = r.u32();
		if (type == OBJTYPE_HOVERBIKE || type == OBJTYPE_HOVERPROP) {
			((hoverbikeobj *)o)->hov.type = r.u8();
			((hoverbikeobj *)o)->hov.ground = r.f(500);
		}
		Mtxf pad;
		mtx4LoadYRotation(r.f(7), &pad);
		coord centre = {{{1000 + r.f(1500), r.f(400), 1000 + r.f(1500)}}};
		prop *p = st.place(o, m, pad, centre);
		if (p) {
			props.push_back(p);
			checkRange(p);
		}
	}

	while (r.n && !props.empty()) {
		prop *p = props[r.u8() % props.size()];
		switch (r.u8() % 4) {
		case 0: {
			Mtxf m;
			mtx4LoadZRotation(r.f(7), &m);
			coord to = {{{2000 + r.f(1900), r.f(800), 2000 + r.f(1900)}}};
			RoomNum rooms[2] = {1, -1};
			func0f06a580(p->obj, &to, &m, rooms);
			break;
		}
		case 1:
			func0f069c70(p->obj, r.u8() & 1, r.u8() & 1);
			break;
		case 2:
			objSetPerimEnabled(p, r.u8() & 1);
			p->obj->hidden ^= (r.u8() & 1) ? OBJHFLAG_PERIMOPEN : 0;
			break;
		default: {
			f32 rad, ymax, ymin;
			objGetBbox(p, &rad, &ymax, &ymin);
			coord at = p->pos;
			objFindByPos(&at, p->rooms);
			break;
		}
		}
		checkRange(p);
	}
	return 0;
}
