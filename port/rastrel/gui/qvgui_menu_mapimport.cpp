/*
 * The modding hub's "Map Import" page: runs the map import on a source
 * folder with an optional map name, shows its result and counts, and offers
 * the spawn pool's two smoke tests (the sweep also writes its CSV).
 *
 * The page writes nothing itself; it keeps only the form, one status line
 * and the last counts, cleared by importReset (the page's activation step
 * and its "Reset" button). Operations run synchronously in the frame whose
 * button was pressed.
 *
 * A relative source folder never depends on the working directory: "mods/"
 * names the mod manager's mods folder, any other relative path lies under
 * the base folder; an absolute path is used as typed. The smoke sweep's
 * "Build/smoke-test-results.csv" lies under the base folder too.
 */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "fs.h"
#include "game/playerspawn.h"
#include "mapimport.h"
#include "modmgr.h"
#include "qvgui_imgui.h"
#include "qvgui_mainmenu.h"
#include "qvgui_moddinghub_tools.h"
#include "system.h"

// Programs and tests that link the GUI without the mod or player libraries get a page whose operations fail.
#pragma weak mapImportRunFull
#pragma weak mapImportResultStr
#pragma weak spawnPoolSmokeTest
#pragma weak spawnPoolSmokeAll
#pragma weak spawnPoolSmokeWriteCSV

#define MAPIMP_CSV "Build/smoke-test-results.csv"

namespace {

char s_MapImpPath[512];
char s_MapImpName[64];
char s_MapImpError[256];
char s_MapImpStatus[128];
bool s_MapImpStatusOk = true;
int s_MapImpNumRooms;
int s_MapImpNumPads;
int s_MapImpGenSpawns;
bool s_MapImpRunning;
bool s_MapImpDone;

void textDisabled(const char *s)
{
	ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
	ImGui::TextUnformatted(s);
	ImGui::PopStyleColor();
}

void setStatus(bool ok, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void setStatus(bool ok, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(s_MapImpStatus, sizeof(s_MapImpStatus), fmt, ap);
	va_end(ap);
	s_MapImpStatusOk = ok;
	// The line the player reads, for scripted runs that cannot see the screen.
	sysLogPrintf(LOG_VERBOSE, "MODHUB: map import status: %s", s_MapImpStatus);
}

void importNow(void)
{
	s_MapImpRunning = true;
	s_MapImpDone = false;
	s_MapImpError[0] = '\0';
	s_MapImpStatus[0] = '\0';
	// The folder's own last component names the map when the name field is empty; a trailing "/" would hide it.
	std::string src = hubResolveField(s_MapImpPath);
	while (src.size() > 1 && (src.back() == '/' || src.back() == '\\')) {
		src.pop_back();
	}
	char err[256] = "";
	int rooms = 0, pads = 0, spawns = 0;
	const s32 rc = mapImportRunFull
		? mapImportRunFull(src.c_str(), s_MapImpName[0] ? s_MapImpName : nullptr, err, sizeof(err), &rooms, &pads,
			  &spawns)
		: MAPIMPORT_ERR_REGISTER_FAILED;
	s_MapImpNumRooms = rooms;
	s_MapImpNumPads = pads;
	s_MapImpGenSpawns = spawns;
	s_MapImpRunning = false;
	s_MapImpDone = true;
	if (rc != 0) {
		setStatus(false, "Import failed: %s", mapImportResultStr ? mapImportResultStr(rc) : "Unknown error");
		snprintf(s_MapImpError, sizeof(s_MapImpError), "%s", err);
		return;
	}
	setStatus(true, "Import successful! %d rooms, %d pads, %d spawns generated.", rooms, pads, spawns);
}

void smokeTest(void)
{
	const s32 n = spawnPoolSmokeTest ? spawnPoolSmokeTest() : 0;
	setStatus(n == 0, "Smoke test: %d stage(s) needed L3/L4. Check log.", n);
	s_MapImpDone = true;
}

void smokeAll(void)
{
	const s32 n = spawnPoolSmokeAll ? spawnPoolSmokeAll() : 0;
	const char *base = fsGetBaseDir();
	const std::string csv = base && base[0] ? std::string(base) + "/" MAPIMP_CSV : std::string(MAPIMP_CSV);
	if (spawnPoolSmokeWriteCSV) {
		spawnPoolSmokeWriteCSV(csv.c_str());
	}
	setStatus(n == 0, "Smoke sweep done: %d L3/L4 map(s). CSV -> " MAPIMP_CSV, n);
	s_MapImpDone = true;
}

void wrapped(const ImVec4 &colour, const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, colour);
	ImGui::PushTextWrapPos(0.0f);
	ImGui::TextUnformatted(text);
	ImGui::PopTextWrapPos();
	ImGui::PopStyleColor();
}

} // namespace

void importReset(void)
{
	s_MapImpPath[0] = '\0';
	s_MapImpName[0] = '\0';
	s_MapImpError[0] = '\0';
	s_MapImpStatus[0] = '\0';
	s_MapImpStatusOk = true;
	s_MapImpNumRooms = 0;
	s_MapImpNumPads = 0;
	s_MapImpGenSpawns = 0;
	s_MapImpRunning = false;
	s_MapImpDone = false;
}

void renderMapImport(float contentW, float contentH, float scale)
{
	(void)contentH;
	textDisabled("Import Map -- stage editable map source");
	ImGui::Spacing();

	ImGui::TextUnformatted("Source Directory:");
	ImGui::SameLine();
	ImGui::SetNextItemWidth(0.6f * contentW);
	ImGui::InputText("##mapimp_path", s_MapImpPath, sizeof(s_MapImpPath));
	ImGui::TextUnformatted("Map Name:");
	ImGui::SameLine();
	ImGui::SetNextItemWidth(0.3f * contentW);
	ImGui::InputText("##mapimp_name", s_MapImpName, sizeof(s_MapImpName));
	ImGui::Spacing();

	const bool blocked = !s_MapImpPath[0] || s_MapImpRunning;
	if (blocked) {
		ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * 0.5f);
	}
	const bool pressed = QvButton("Import Map", 140.0f * scale, 28.0f * scale);
	if (blocked) {
		ImGui::PopStyleVar();
	}
	if (pressed && !blocked) {
		importNow();
	}
	ImGui::SameLine();
	if (QvButton("Reset", 80.0f * scale, 28.0f * scale)) {
		importReset();
	}
	ImGui::SameLine();
	if (QvButton("Smoke Test", 120.0f * scale, 28.0f * scale)) {
		smokeTest();
	}
	ImGui::SameLine();
	if (QvButton("Run All", 100.0f * scale, 28.0f * scale)) {
		smokeAll();
	}

	if (s_MapImpDone) {
		ImGui::Spacing();
		ImGui::Separator();
		ImGui::Spacing();
		wrapped(s_MapImpStatusOk ? ImVec4(0.2f, 1.0f, 0.4f, 1.0f) : ImVec4(1.0f, 0.3f, 0.3f, 1.0f), s_MapImpStatus);
		char line[320];
		if (!s_MapImpStatusOk && s_MapImpError[0]) {
			snprintf(line, sizeof(line), "Detail: %s", s_MapImpError);
			wrapped(ImGui::GetStyleColorVec4(ImGuiCol_Text), line);
		}
		if (s_MapImpStatusOk && s_MapImpNumRooms > 0) {
			snprintf(line, sizeof(line), "Rooms: %d   Pads: %d   Generated Spawns: %d", s_MapImpNumRooms,
				s_MapImpNumPads, s_MapImpGenSpawns);
			ImGui::TextUnformatted(line);
		}
	}

	ImGui::Spacing();
	ImGui::Separator();
	ImGui::Spacing();
	textDisabled("Accepts external-layout folders, scene.glb/gltf, geometry.obj, .qvarena, or .qvscenario source.");
	textDisabled("Native .bg/.bin/.pad/.setup payloads are rejected.");
	textDisabled("Imported source is staged under mods/ and picked up by the catalog scanner.");
}
