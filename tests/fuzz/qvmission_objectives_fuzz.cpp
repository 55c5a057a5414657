// Feeds arbitrary texts to the mission exporter's objective-row reader (as
// a scenario's "objectives.json"), and the rows it reads to the builders of
// the mission graph and the mission's objectives text. The reader must
// stay inside its text; the builders must take whatever rows it gives.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "romimport/romextract_qvmeta_internal.h"

using namespace qvmeta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	// An exact copy, so reading one byte past the text is caught.
	char *text = (char *)malloc(size ? size : 1);
	if (!text) {
		return 0;
	}
	memcpy(text, data, size);
	static std::vector<qvmeta_objective_row> rows(QVMETA_MAX_OBJECTIVE_ROWS);
	const s32 n = s_parseScenarioObjectiveRows(text, size, rows.data(), QVMETA_MAX_OBJECTIVE_ROWS);
	if (n > 0) {
		qvmeta_textbuf graph{}, objectives{};
		s_buildMissionGraph("base:mission_fuzz", "base:scenario_fuzz", "base_scenario_fuzz", "fuzz", rows.data(), n,
			&graph);
		s_buildMissionObjectivesJson("base_scenario_fuzz", rows.data(), n, &objectives);
		s_textbufFree(&graph);
		s_textbufFree(&objectives);
	}
	char value[64];
	s_jsonObjectStringValue(text, text + size, "objective_id", value, sizeof(value));
	s_jsonFindObjectEnd(text, text + size);
	free(text);
	return 0;
}
