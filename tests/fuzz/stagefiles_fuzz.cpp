/*
 * The setup, pads and tiles converters on arbitrary stored files: each must
 * stay inside its input and the caller's buffer of the estimated size, and
 * report a size no larger than that buffer. QV_STAGE_FUZZ selects the load
 * type (4 setup, 5 pads, 2 tiles), or 0: the stage package's setup members
 * built from arbitrary converted setup files, or 1: its collision.obj built
 * from arbitrary converted tiles files. Seeds come from the console builders
 * (converted first for the members).
 */
#include <stdlib.h>
#include <string.h>

#include "fuzz_seeds.h"
#include "preprocess.h"
#include "romdata.h"
#if QV_STAGE_FUZZ <= 1
#include "romextract_qvarena.h"
#endif
#include "stage_console.h"

#ifndef QV_STAGE_FUZZ
#define QV_STAGE_FUZZ 4
#endif

static void s_writeSeeds(void)
{
	using namespace qvtest;
	if (QV_STAGE_FUZZ == 0 || QV_STAGE_FUZZ == LOADTYPE_SETUP) {
		ConsoleSetup s;
		Bytes door = consoleCommand(1);
		s.commands = { door, consoleCommand(9), consoleCommand(22), consoleCommand(16), consoleCommand(57) };
		s.intro = { { 0, 1, 2 }, { 3, 1, 2, 3, 4, 5, 6, 7 } };
		s.lists = { { 0x00, 0xB5, 'h', 'i', 0x00, 0x00, 0x04 }, { 0x00, 0x04 } };
		s.ailists = { { 0, 1 }, { 1, 2 }, { 0, 3 } };
		s.paths = { { { 0, 1, -1 }, 1, 0, 2 } };
		Bytes b = s.build();
		if (QV_STAGE_FUZZ == 0) {
			const u32 stored = (u32)b.size();
			b.resize(romdataFileGetEstimatedSize(stored, LOADTYPE_SETUP));
			u32 out = 0;
			preprocessSetupFile(b.data(), stored, &out);
			b.resize(out);
		}
		fuzzseeds::writeSeed("setup", b);
	} else if (QV_STAGE_FUZZ == LOADTYPE_PADS) {
		ConsolePads p;
		p.pads.resize(3);
		p.pads[0].header = 0x4000;
		p.pads[1].header = 1u << 23;
		p.pads[2].header = (1u << 16) | (1u << 21);
		p.waypoints = { { 0, { 1 }, 0 }, { 1, { 0 }, 0 } };
		p.waygroups = { { {}, { 0, 1 } } };
		p.covers.resize(2);
		fuzzseeds::writeSeed("pads", p.build());
	} else {
		ConsoleTiles t;
		ConsoleTile a{ 0, 1, 2, 3, { 1, 2, 3, 4, 5, 6 }, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } };
		t.rooms = { { a }, {}, { a, a } };
		Bytes b = t.build();
		if (QV_STAGE_FUZZ == 1) {
			const u32 stored = (u32)b.size();
			b.resize(romdataFileGetEstimatedSize(stored, LOADTYPE_TILES) + 16);
			u32 out = 0;
			preprocessTilesFile(b.data(), stored, &out);
			b.resize(out);
		}
		fuzzseeds::writeSeed("tiles", b);
	}
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "stagefiles", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size == 0 || size > (1u << 20)) {
		return 0;
	}
#if QV_STAGE_FUZZ <= 1
	{
		u8 *copy = (u8 *)malloc(size);
		memcpy(copy, data, size);
		qvscenario_textbuf_t a{}, b{}, c{};
		s32 objects = 0, objectives = 0;
		if (QV_STAGE_FUZZ == 0) {
			s_buildSetupTables(copy, (u32)size, &a, &b, &c, &objects, &objectives);
		} else {
			s_buildTilesExports(copy, (u32)size, &a, &objects, &objectives, &objects);
		}
		s_textbufFree(&a);
		s_textbufFree(&b);
		s_textbufFree(&c);
		free(copy);
		return 0;
	}
#endif
	const u32 cap = romdataFileGetEstimatedSize((u32)size, QV_STAGE_FUZZ);
	u8 *buf = (u8 *)malloc(cap > size ? cap : size);
	memcpy(buf, data, size);
	u32 out = 0;
	switch (QV_STAGE_FUZZ) {
	case LOADTYPE_SETUP: preprocessSetupFile(buf, (u32)size, &out); break;
	case LOADTYPE_PADS: preprocessPadsFile(buf, (u32)size, &out); break;
	default: preprocessTilesFile(buf, (u32)size, &out); break;
	}
	if (out > (cap > size ? cap : size)) {
		abort();
	}
	free(buf);
	return 0;
}
