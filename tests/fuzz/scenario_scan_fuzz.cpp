// Feeds arbitrary text to the scenario source readers: the JSON scanner
// (key search in a range that ends inside the text, string reads, object
// ends and copies, whole-text string reads, occurrence counts, line and
// field cutters), graph text validation, row counting and hashing, and the
// spawn and path loaders. The first byte picks the reader; the rest is the
// text in an exact-size buffer with its terminator, so a read past it shows
// up under ASan.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "scenario/scenario_source_internal.h"

namespace {

void writeSeeds(void)
{
	const char *texts[] = {
		"\x00{\"schema\": \"qv2.scenario.spawns.v1\", \"rows\": [{\"spawn_id\": \"a\\\"b\", \"pad_ref\": \"pad_1\","
		" \"team\": \"team_2\"}, {\"spawn_id\": \"\", \"pad_ref\": \"12\"}]}",
		"\x01{\"schema\": \"qv2.scenario.paths.v1\", \"rows\": [{\"path_ref\": \"path_3\", \"flags\": \"0x3\", \"pads\":"
		" [\"pad_40_inward_outward\", \"pad_2\"]}]}",
		"\x02{\"a\": {\"b\": \"}\"}, \"team\": \"x\\ny\", \"v\": [1, 2, 3], \"n\": 010}",
		"\x03{\"schema\": \"qv.level\", \"scenario\": \"mod:s\", \"nodes\": [{\"kind\": \"mission.objective.source\"}],"
		" \"links\": []}",
		"\x04{\"schema\": \"qv2.t\", \"rows\": [{}, {\"x\": \"}\"}]}",
		"\x05line one\r\nfield\tfield2\nlast",
	};
	int i = 0;
	for (const char *t : texts) {
		size_t n = 1 + strlen(t + 1);
		fuzzseeds::writeSeed(("seed" + std::to_string(i++)).c_str(), std::vector<uint8_t>(t, t + n));
	}
}

void scan(const char *text, size_t n)
{
	const char *end = text + n;
	const char *keys[] = { "schema", "rows", "team", "v", "a", "n" };
	char out[64];
	for (const char *key : keys) {
		// Ranges that end inside the text as well as at its end.
		for (const char *e : { end, text + n / 2, text + n / 3 }) {
			(void)s_jsonValueAfterKey(text, e, key);
			(void)s_jsonReadStringValue(text, e, key, out, sizeof(out));
			s_jsonReadOptionalStringValue(text, e, key, out, 4);
			s32 v = 0;
			u32 u = 0;
			f32 vec[3];
			(void)s_jsonReadS32Value(text, e, key, &v);
			(void)s_jsonReadU32Value(text, e, key, &u);
			(void)s_jsonReadFloatArray3Value(text, e, key, vec);
			scenario_source_segment_list_t list = {};
			if (s_parseSegmentJsonArray(text, e, key, "", &list)) {
				free(list.values);
			}
		}
		(void)s_jsonStringValueForKey(text, key, out, sizeof(out));
		const char *k = s_jsonFindKeyInRange(text, end, key);
		if (k) {
			free(s_jsonObjectForKeyOccurrence(text, k));
		}
	}
	for (const char *p = text; p < end; p++) {
		if (*p == '{') {
			(void)s_jsonFindObjectEnd(p, end);
			break;
		}
	}
	(void)s_countTextOccurrences(text, "\"");
	u32 flag = 0;
	(void)s_parseStageFlagRef(text, &flag);
	(void)s_parseIndexedRef(text);
	std::vector<char> copy(text, end + 1);
	char *cursor = copy.data();
	while (char *line = s_nextLine(&cursor)) {
		char *fields = line;
		while (s_nextField(&fields)) {
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "scenario_scan", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	std::vector<char> buf(data + 1, data + size);
	buf.push_back('\0');
	const char *text = buf.data();
	const size_t n = buf.size() - 1;
	switch (data[0] % 6) {
	case 0: {
		scenario_source_spawn_table_t t = {};
		(void)s_loadSpawnSourceRows(text, &t);
		if (t.count > t.capacity || (t.count && !t.rows) || t.intro_count < 0
				|| t.intro_count > SCENARIO_INTRO_MAX_WORDS || t.intro_count % 4 != 0) {
			abort();
		}
		s_spawnFreeTable(&t);
		break;
	}
	case 1: {
		scenario_source_path_table_t t = {};
		(void)s_loadPathSourceRows(text, &t);
		for (s32 i = 0; i < t.count; i++) {
			if (t.rows[i].pad_count < 1 || t.rows[i].id < 0 || t.rows[i].id > 255 || t.rows[i].flags > 255) {
				abort();
			}
		}
		s_freePathTable(&t);
		break;
	}
	case 2:
	case 5:
		scan(text, n);
		break;
	case 3:
		(void)s_validateGraphText(data[0] & 0x80 ? ASSET_MISSION : ASSET_SCENARIO, "fuzz", "fuzz.json", text, "qv.level",
				"mod:s");
		break;
	case 4: {
		// Row counting reads a file: the text goes to a temporary one.
		static std::string path = "/tmp/qv_scenario_rows_fuzz." + std::to_string(getpid()) + ".json";
		FILE *f = fopen(path.c_str(), "wb");
		if (f) {
			fwrite(data + 1, 1, size - 1, f);
			fclose(f);
			s32 rows = 0;
			char hash[65];
			(void)s_countAndHashSourceJsonRows(path.c_str(), "qv2.t", &rows, hash);
			remove(path.c_str()); // nothing stays behind in the temporary folder
		}
		break;
	}
	}
	return 0;
}
