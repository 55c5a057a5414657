/*
 * The setup, pads and tiles converters on arbitrary stored files: each must
 * stay inside its input and the caller's buffer of the estimated size, and
 * report a size no larger than that buffer. QV_STAGE_FUZZ selects the load
 * type (4 setup, 5 pads, 2 tiles), or a stage package builder on arbitrary
 * converted files: 10 the setup members, paths, spawns and AI lists, 11 collision.obj,
 * 12 pads, volumes and the navigation tables. Seeds come from the console
 * builders (converted first for the builders).
 */
#include <stdlib.h>
#include <string.h>

#include "fuzz_seeds.h"
#include "preprocess.h"
#include "romdata.h"
#include "romimport/romextract_qvarena.h"
#include "stage_console.h"

#ifndef QV_STAGE_FUZZ
#define QV_STAGE_FUZZ 4
#endif

static void s_writeSeeds(void)
{
	using namespace qvtest;
	if (QV_STAGE_FUZZ == 10 || QV_STAGE_FUZZ == LOADTYPE_SETUP) {
		ConsoleSetup s;
		Bytes door = consoleCommand(1);
		s.commands = { door, consoleCommand(9), consoleCommand(22), consoleCommand(16), consoleCommand(57) };
		s.intro = { { 0, 1, 2 }, { 3, 1, 2, 3, 4, 5, 6, 7 } };
		s.lists = { { 0x00, 0xB5, 'h', 'i', 0x00, 0x00, 0x04 }, { 0x00, 0x04 } };
		s.ailists = { { 0, 1 }, { 1, 2 }, { 0, 3 } };
		s.paths = { { { 0, 1, -1 }, 1, 0, 2 } };
		Bytes b = s.build();
		if (QV_STAGE_FUZZ == 10) {
			const u32 stored = (u32)b.size();
			b.resize(romdataFileGetEstimatedSize(stored, LOADTYPE_SETUP));
			u32 out = 0;
			preprocessSetupFile(b.data(), stored, &out);
			b.resize(out);
		}
		fuzzseeds::writeSeed("setup", b);
	} else if (QV_STAGE_FUZZ == 12 || QV_STAGE_FUZZ == LOADTYPE_PADS) {
		ConsolePads p;
		p.pads.resize(3);
		p.pads[0].header = 0x4000;
		p.pads[1].header = 1u << 23;
		p.pads[2].header = (1u << 16) | (1u << 21);
		p.waypoints = { { 0, { 1 }, 0 }, { 1, { 0 }, 0 } };
		p.waygroups = { { {}, { 0, 1 } } };
		p.covers.resize(2);
		Bytes b = p.build();
		if (QV_STAGE_FUZZ == 12) {
			const u32 stored = (u32)b.size();
			b.resize(romdataFileGetEstimatedSize(stored, LOADTYPE_PADS));
			u32 out = 0;
			preprocessPadsFile(b.data(), stored, &out);
			b.resize(out);
		}
		fuzzseeds::writeSeed("pads", b);
	} else {
		ConsoleTiles t;
		ConsoleTile a{ 0, 1, 2, 3, { 1, 2, 3, 4, 5, 6 }, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } };
		t.rooms = { { a }, {}, { a, a } };
		Bytes b = t.build();
		if (QV_STAGE_FUZZ == 11) {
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
#if QV_STAGE_FUZZ >= 10
	{
		u8 *copy = (u8 *)malloc(size);
		memcpy(copy, data, size);
		qvscenario_textbuf_t a{}, b{}, c{};
		s32 n1 = 0, n2 = 0, n3 = 0;
		if (QV_STAGE_FUZZ == 10) {
			s_buildSetupTables(copy, (u32)size, &a, &b, &c, &n1, &n2);
			s_textbufFree(&a);
			s_textbufFree(&b);
			s_buildPathsJson(copy, (u32)size, &a, &n1);
			s_buildIntroSpawnsTable(copy, (u32)size, &b, &n2);
			s_textbufFree(&a);
			s_textbufFree(&b);
			s_buildAiListsTable(copy, (u32)size, &a, &b, &c, &n1, &n2);
		} else if (QV_STAGE_FUZZ == 11) {
			s_buildTilesExports(copy, (u32)size, &a, &n1, &n2, &n3);
		} else {
			s_buildPadsJson(copy, (u32)size, &a, nullptr, &b, &n1);
			s_textbufFree(&a);
			s_textbufFree(&b);
			s_buildNavigationJson(copy, (u32)size, &a, &b, &c, &n1, &n2, &n3);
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
