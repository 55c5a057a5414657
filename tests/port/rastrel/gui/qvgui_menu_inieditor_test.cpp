// The modding hub's INI editor and model scale tool over the real catalog
// and files the tests write: the line records and what a save writes back
// (read again with python's configparser), the refusal of files beyond the
// editor's limits, the page's Save button for mod and base entries on the
// headless GUI, the mesh INI source rules over real nested archives, the
// scale read and the scale page's turning preview. Drawn texts are caught
// through the linker's wrapping.
#include "qvgui_fixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "ini_readback.h"
#include "qvgui_charpreview.h"
#include "qvgui_inieditor.h"
#include "qvgui_moddinghub_tools.h"
#include "system.h"
#include "zip_fixture.h"

using namespace guitest;

// Filled by the wrapper below in drawing order, across frames, until a test clears it. A text
// found here may come from an earlier frame, so clear the list just before the step whose drawing
// is to be checked.
static std::vector<std::string> s_Texts;

// With the linker's wrap option for this symbol, calls to ImGui::TextUnformatted from other object
// files land in the "__wrap_" function, and the "__real_" name reaches ImGui's own. extern "C"
// keeps both names as spelled, so the mangled part must match ImGui's signature exactly; if the
// parameters change, the hook no longer catches anything.
extern "C" void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
extern "C" void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	// A null end means the text runs to its NUL; otherwise the range may have no terminator and
	// must be cut at end. The text is copied because the caller's buffer need not outlive the
	// call.
	s_Texts.push_back(end ? std::string(text, end) : std::string(text));
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}

namespace {

// Binary mode keeps CR LF and every other byte, so results can be compared exactly. A file that
// cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream s;
	s << f.rdbuf();
	return s.str();
}

// Joins rel to the working directory without resolving links or "..". If the working directory
// cannot be read, rel comes back as it was.
std::string absDir(const std::string &rel)
{
	char cwd[4096];
	if (!getcwd(cwd, sizeof(cwd))) {
		return rel;
	}
	return std::string(cwd) + "/" + rel;
}

using inireadback::configValue;
using inireadback::fixedLines;

// Matches a whole drawn string, not a part of one, among the texts caught since the last clear.
bool sawText(const char *text)
{
	for (const std::string &t : s_Texts) {
		if (t == text) {
			return true;
		}
	}
	return false;
}

// Each text is read into records and the records are written back at once, without an edit. The
// written form is normalised: one space on both sides of the first "=", LF endings and a final
// newline. Indentation before the key and spaces after the value survive, so "  key   =   value  "
// becomes "  key = value  ".
TEST(IniEditorRecords, ReadAndWriteBack)
{
	// PLAIN stands for a record with none of the three flags set, such as a section header.
	enum Kind { BLANK, COMMENT, PLAIN, PAIR };
	const struct {
		const char *what;
		std::string text;
		std::vector<Kind> kinds;
		std::vector<std::pair<std::string, std::string>> keyVals; /* of the pairs */
		std::string written;
	} cases[] = {
		{ "header, comment, blank, pair without spaces", "[weapon]\n# a comment\n\nname=Laser\n",
			{ PLAIN, COMMENT, BLANK, PAIR }, { { "name", "Laser" } }, "[weapon]\n# a comment\n\nname = Laser\n" },
		{ "spaces around the key and value", "  key   =   value  \n", { PAIR }, { { "  key", "value  " } },
			"  key = value  \n" },
		{ "empty file", "", {}, {}, "" },
		{ "CR LF endings and a ; comment", "a=b\r\n;c\r\n", { PAIR, COMMENT }, { { "a", "b" } }, "a = b\n;c\n" },
		{ "no newline at the end", "x = 1", { PAIR }, { { "x", "1" } }, "x = 1\n" },
		{ "the first = splits", "k= v = w\n", { PAIR }, { { "k", "v = w" } }, "k = v = w\n" },
		{ "a tab before the value", "a=\tb\n", { PAIR }, { { "a", "b" } }, "a = b\n" },
	};
	for (const auto &c : cases) {
		IniKV kv[INI_EDITOR_MAX_RECORDS];
		// Starts as true, so the check below passes only if the reader itself sets it to false.
		bool beyond = true;
		const s32 n = iniEditorReadRecords(c.text.data(), c.text.size(), kv, INI_EDITOR_MAX_RECORDS, &beyond);
		EXPECT_FALSE(beyond) << c.what;
		ASSERT_EQ((s32)c.kinds.size(), n) << c.what;
		size_t pair = 0;
		for (s32 i = 0; i < n; i++) {
			// The flags are tested in this order, so a record carrying two of them would count as
			// the earlier kind.
			const Kind k = kv[i].is_blank ? BLANK : kv[i].is_comment ? COMMENT : kv[i].is_pair ? PAIR : PLAIN;
			EXPECT_EQ(c.kinds[i], k) << c.what << " record " << i;
			if (k == PAIR) {
				// Stops the test before keyVals is indexed past its end, should the reader find
				// more pairs than the row lists.
				ASSERT_LT(pair, c.keyVals.size());
				EXPECT_EQ(c.keyVals[pair].first, kv[i].key) << c.what;
				EXPECT_EQ(c.keyVals[pair].second, kv[i].val) << c.what;
				pair++;
			}
		}
		EXPECT_EQ(c.written, iniEditorWriteRecords(kv, n)) << c.what;
	}
}

TEST(IniEditorRecords, BeyondTheLimitsIsReportedAtTheEdgesExactly)
{
	auto lines = [](int n) {
		std::string s;
		for (int i = 0; i < n; i++) {
			s += "k" + std::to_string(i) + "=v\n";
		}
		return s;
	};
	const struct {
		const char *what;
		std::string text;
		bool beyond;
	} cases[] = {
		{ "64 lines", lines(64), false },
		{ "65 lines", lines(65), true },
		{ "64 lines and a blank", lines(64) + "\n", true },
		{ "key of 127 and value of 255 (385 characters)", std::string(127, 'k') + " = " + std::string(255, 'v') + "\n",
			false },
		{ "key of 128", std::string(128, 'k') + "=v\n", true },
		{ "value of 256", "k=" + std::string(256, 'v') + "\n", true },
		{ "comment of 128", "#" + std::string(127, 'c') + "\n", true },
		{ "line of 388", std::string(388, 'a') + "\n", true },
		{ "NUL inside a value", std::string("a=x\0y\n", 6), true },
		{ "a control character", "a=x\x01y\n", true },
	};
	for (const auto &c : cases) {
		IniKV kv[INI_EDITOR_MAX_RECORDS];
		// Starts as the opposite of the expected answer, so an untouched flag fails the row.
		bool beyond = !c.beyond;
		const s32 n = iniEditorReadRecords(c.text.data(), c.text.size(), kv, INI_EDITOR_MAX_RECORDS, &beyond);
		EXPECT_EQ(c.beyond, beyond) << c.what;
		// Even when the text holds more lines, the count must stay within the array the caller
		// passed.
		EXPECT_LE(n, INI_EDITOR_MAX_RECORDS) << c.what;
	}
	// A long line is read as pieces of 387 characters.
	const std::string longLine = std::string(800, 'a') + "\n";
	IniKV kv[INI_EDITOR_MAX_RECORDS];
	bool beyond = false;
	// 800 characters split into 387 + 387 + 26, hence three records for a single line.
	EXPECT_EQ(3, iniEditorReadRecords(longLine.data(), longLine.size(), kv, INI_EDITOR_MAX_RECORDS, &beyond));
	EXPECT_TRUE(beyond);
}

// Gives each test an empty catalog and an empty "inieditor_fx" folder under the working directory.
// Tests add entries with weapon(), look them up with entry() and then load and save by the
// returned index.
class IniEditor : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		// Paired with the pop in TearDown; both are followed by inputCtxEndFrame, and the pair
		// keeps the menu's input context from staying pushed for the next test.
		inputCtxPush(&g_CtxImGuiMenu);
		inputCtxEndFrame();
		assetCatalogInit();
		// TearDown leaves the folder on disk, so this removal is what keeps files of an earlier
		// test or run out of the next one.
		ASSERT_EQ(0, system("rm -rf inieditor_fx && mkdir -p inieditor_fx"));
		s_Texts.clear();
	}
	void TearDown() override
	{
		qvguiModdingHubHide();
		assetCatalogClear();
		inputCtxPopDeferred(&g_CtxImGuiMenu);
		inputCtxEndFrame();
		GuiTest::TearDown();
	}
	/* A weapon entry whose folder holds weapon.ini with text (no file for a null text). */
	std::string weapon(const char *id, const char *folder, const char *text, bool bundled = false)
	{
		// The path is absolute because it goes into the entry's dirpath. The checks here are
		// EXPECT, as gtest's ASSERT macros need a function returning void; a failure is therefore
		// reported but the helper carries on.
		const std::string dir = absDir(std::string("inieditor_fx/") + folder);
		EXPECT_EQ(0, system(("mkdir -p '" + dir + "'").c_str()));
		if (text) {
			std::ofstream(dir + "/weapon.ini", std::ios::binary) << text;
		}
		asset_entry *e = assetCatalogRegister(id, ASSET_WEAPON);
		EXPECT_NE(nullptr, e);
		if (e) {
			snprintf(e->dirpath, sizeof(e->dirpath), "%s", dir.c_str());
			e->bundled = bundled ? 1 : 0;
		}
		// The path is returned even when no file was written, so a test can check that none
		// appears later.
		return dir + "/weapon.ini";
	}
	// Rebuilds the editor's list first, because entries registered since the last refresh are not
	// in it yet. The index refers to that list, so fetch it again after another refresh.
	s32 entry(const char *id)
	{
		iniRefreshEntries();
		return iniEditorFindEntry(id);
	}
	// Returns the index among all records, headers, comments and blanks included, or -1 if no pair
	// has the key. With kLaser, "damage" is record 4, not 1.
	s32 record(const char *key)
	{
		for (s32 i = 0; i < iniEditorRecordCount(); i++) {
			if (iniEditorRecord(i)->is_pair && strcmp(iniEditorRecord(i)->key, key) == 0) {
				return i;
			}
		}
		return -1;
	}
};

// Eight lines covering both comment signs, two sections, a blank and a pair without spaces around
// "=", so a save that drops or moves a line shows up.
const char kLaser[] = "; Laser, the first mod weapon\n[weapon]\n# shown in the lists\nname = Laser\ndamage=10\n\n"
	"[extra]\nnote = kept\n";

TEST_F(IniEditor, SaveWritesTheEditAndKeepsHeadersAndComments)
{
	const std::string path = weapon("mod:laser", "laser", kLaser);
	const s32 idx = entry("mod:laser");
	ASSERT_GE(idx, 0);
	iniLoadFile(idx);
	ASSERT_EQ(8, iniEditorRecordCount());
	const s32 dmg = record("damage");
	ASSERT_GE(dmg, 0);
	// Writes straight into the loaded record, bypassing the page's input field, so the edit has to
	// be marked by hand before the save.
	snprintf(iniEditorRecord(dmg)->val, sizeof(iniEditorRecord(dmg)->val), "%s", "25");
	iniEditorMarkDirty();
	ASSERT_EQ(1, iniSaveFile(idx));
	bool ok = false;
	EXPECT_STREQ("Saved: weapon.ini", iniEditorStatus(&ok));
	EXPECT_TRUE(ok);
	// Reading back by section and key also proves that the pairs still stand under their own
	// headers.
	EXPECT_EQ("25", configValue(path, "weapon", "damage"));
	EXPECT_EQ("Laser", configValue(path, "weapon", "name"));
	EXPECT_EQ("kept", configValue(path, "extra", "note"));
	EXPECT_EQ(fixedLines(kLaser), fixedLines(readFile(path)));
	// No temporary file is left beside it.
	std::string out;
	// "ls -A" includes names starting with a dot, so a hidden leftover would be seen as well.
	ASSERT_EQ(0, zipfix::shell("ls -A '" + absDir("inieditor_fx/laser") + "'", &out));
	EXPECT_EQ("weapon.ini\n", out);
}

// Saving rewrites the file from the records, so a file that was read incompletely would lose text.
// Each case breaks one limit: 70 lines against 64, a value of 300 against 255, a line of 400
// against 387.
TEST_F(IniEditor, FilesBeyondTheLimitsAreNeverSaved)
{
	std::string many;
	for (int i = 0; i < 70; i++) {
		many += "k" + std::to_string(i) + " = " + std::to_string(i) + "\n";
	}
	const struct {
		const char *what;
		std::string text;
	} cases[] = {
		{ "70 lines", many },
		{ "a value of 300 characters", "[weapon]\nname = " + std::string(300, 'n') + "\n" },
		{ "a line of 400 characters", "[weapon]\n#" + std::string(399, 'c') + "\n" },
	};
	int n = 0;
	for (const auto &c : cases) {
		const std::string id = "mod:big" + std::to_string(n);
		const std::string path = weapon(id.c_str(), ("big" + std::to_string(n)).c_str(), c.text.c_str());
		n++;
		const s32 idx = entry(id.c_str());
		ASSERT_GE(idx, 0) << c.what;
		iniLoadFile(idx);
		// Whatever fits is still loaded for viewing; only the save is refused.
		EXPECT_GT(iniEditorRecordCount(), 0) << c.what;
		// Marked as edited so that the refusal below cannot be put down to having nothing to save.
		iniEditorMarkDirty();
		EXPECT_EQ(0, iniSaveFile(idx)) << c.what;
		bool ok = true;
		EXPECT_STREQ("File exceeds the INI editor's limits", iniEditorStatus(&ok)) << c.what;
		EXPECT_FALSE(ok) << c.what;
		EXPECT_EQ(c.text, readFile(path)) << c.what;
	}
}

TEST_F(IniEditor, MissingAndEmptyFiles)
{
	// The folder exists but holds no file, which must be told apart from the empty file of the
	// second entry.
	weapon("mod:none", "none", nullptr);
	const std::string empty = weapon("mod:empty", "empty", "");
	s32 idx = entry("mod:none");
	ASSERT_GE(idx, 0);
	iniLoadFile(idx);
	bool ok = true;
	EXPECT_STREQ("File not found: weapon.ini", iniEditorStatus(&ok));
	EXPECT_FALSE(ok);
	EXPECT_EQ(0, iniEditorRecordCount());
	// Nothing was read, so nothing is written.
	iniEditorMarkDirty();
	EXPECT_EQ(0, iniSaveFile(idx));
	// Opening for reading creates nothing, so a null result shows the refused save left no file
	// behind.
	EXPECT_EQ(nullptr, fopen(absDir("inieditor_fx/none/weapon.ini").c_str(), "rb"));

	// No refresh is needed: entry() above ran after both weapons were registered.
	idx = iniEditorFindEntry("mod:empty");
	iniLoadFile(idx);
	EXPECT_STREQ("Loaded: weapon.ini", iniEditorStatus(&ok));
	EXPECT_TRUE(ok);
	EXPECT_EQ(0, iniEditorRecordCount());
	// The two indexes just outside the list, -1 and the count itself, must be refused.
	EXPECT_EQ(0, iniSaveFile(-1));
	EXPECT_EQ(0, iniSaveFile(iniEditorEntryCount()));
}

TEST_F(IniEditor, ModEntriesComeFirstAndTheListStopsAt256)
{
	// More of the game's own assets than the list holds, registered before the mod's.
	for (int i = 0; i < 300; i++) {
		asset_entry *e = assetCatalogRegister(("base:w" + std::to_string(i)).c_str(), ASSET_WEAPON);
		ASSERT_NE(nullptr, e);
		e->bundled = 1;
	}
	asset_entry *skin = assetCatalogRegister("base:skin", ASSET_SKIN);
	ASSERT_NE(nullptr, skin);
	skin->bundled = 1;
	weapon("mod:late", "late", "[weapon]\nname = Late\n");
	iniRefreshEntries();
	EXPECT_EQ(INI_EDITOR_MAX_ENTRIES, iniEditorEntryCount());
	// Within each pass the types keep their walk order (skins before weapons).
	EXPECT_STREQ("mod:late", iniEditorEntryId(0));
	EXPECT_STREQ("base:skin", iniEditorEntryId(1));
	EXPECT_STREQ("base:w0", iniEditorEntryId(2));
	// One mod entry and one skin leave 256 - 2 = 254 places for base weapons, w0 to w253; w254 to
	// w299 are dropped.
	EXPECT_STREQ("base:w253", iniEditorEntryId(255));
	// A base entry without a folder reads no file at the root.
	iniLoadFile(2);
	bool ok = true;
	EXPECT_STREQ("File not found: weapon.ini", iniEditorStatus(&ok));
	EXPECT_FALSE(ok);
}

TEST_F(IniEditor, PageTypesAndSavesAModValueAndBaseEntriesHaveNoSave)
{
	const std::string path = weapon("mod:laser", "laser", kLaser);
	weapon("base:gun", "gun", "[weapon]\nname = Gun\n", true);
	weapon("mod:empty", "empty", "");
	qvguiModdingHubShowTool(1);
	// The items must have been drawn before they can be found and clicked, so the hub gets a few
	// frames first.
	for (int i = 0; i < 6; i++) {
		frame();
	}
	// Log counts below start from this mark, so lines written while the hub opened are not
	// counted.
	const u32 since = sysLogEntryGetSequence();
	QvguiRecItem it;
	ASSERT_TRUE(menuClick("##modhub", "base:gun"));
	EXPECT_EQ(1, logCount("modhub.ini: selected idx=", since));
	// The value fields are named "ini_v" plus the record index. In this file record 0 is the
	// header and record 1 the name.
	EXPECT_TRUE(qvguiItemRecFind("##modhub", "ini_v1", &it));
	EXPECT_FALSE(qvguiItemRecFind("##modhub", "Save", &it));

	// Cleared so that the message must be drawn after the click on the empty entry.
	s_Texts.clear();
	ASSERT_TRUE(menuClick("##modhub", "mod:empty"));
	EXPECT_TRUE(sawText("(empty or not found)"));
	EXPECT_TRUE(qvguiItemRecFind("##modhub", "Save", &it));

	ASSERT_TRUE(menuClick("##modhub", "mod:laser"));
	// Nothing edited yet: Save is disabled.
	ASSERT_TRUE(menuClick("##modhub", "Save"));
	EXPECT_EQ(0, logCount("modhub.ini: saved", since));
	const s32 dmg = record("damage");
	ASSERT_GE(dmg, 0);
	// The typed 5 lands behind the existing 10, which gives 105 in the log and in the file.
	ASSERT_TRUE(menuClick("##modhub", ("ini_v" + std::to_string(dmg)).c_str()));
	ImGui::GetIO().AddInputCharactersUTF8("5");
	frame();
	frame();
	EXPECT_EQ(1, logCount("modhub.ini: first edit in session id='mod:laser' key='damage' value='105'", since));
	ASSERT_TRUE(menuClick("##modhub", "Save"));
	EXPECT_EQ(1, logCount("modhub.ini: saved id='mod:laser'", since));
	EXPECT_EQ("105", configValue(path, "weapon", "damage"));
	EXPECT_EQ(fixedLines(kLaser), fixedLines(readFile(path)));
}

// Works on real archives in an own folder with a fresh catalog. Unlike IniEditor it pushes no
// input context, as these tests click nothing.
class ScaleTool : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		assetCatalogInit();
		ASSERT_EQ(0, system("rm -rf scaletool_fx && mkdir -p scaletool_fx"));
		m_Dir = absDir("scaletool_fx");
	}
	void TearDown() override
	{
		assetCatalogClear();
		GuiTest::TearDown();
	}
	/* A body archive whose body.ini names mesh_archive (none for a null value), with a
	 * mesh archive member meshes/hero.qvmesh holding mesh.ini. */
	std::string bodyArchive(const char *name, const char *meshArchive, const char *meshIni = "[mesh]\nmodel_scale = 1.25\n")
	{
		// The mesh archive is built first because its finished bytes become a member of the body
		// archive. That member is named "meshes/hero.qvmesh" whatever meshArchive says, so a test
		// can make body.ini point at something the archive does not hold.
		zipfix::Archive mesh;
		mesh.entries.push_back({ "mesh.ini", meshIni });
		zipfix::Archive body;
		if (meshArchive) {
			body.entries.push_back({ "body.ini", std::string("[body]\nmesh_archive = ") + meshArchive + "\n" });
		}
		body.entries.push_back({ "meshes/hero.qvmesh", zipfix::build(mesh) });
		const std::string path = m_Dir + "/" + name;
		zipfix::writeFile(path, zipfix::build(body));
		return path;
	}
	std::string m_Dir;
};

// The page asks for its turning preview each frame; the request's lines are written once, not once a frame.
TEST_F(ScaleTool, ThePageRequestsItsTurningPreviewEachFrameAndLogsTheRequestOnce)
{
	const std::string archive = bodyArchive("tall.qvbody", "meshes/hero.qvmesh");
	ASSERT_NE(nullptr, assetCatalogRegisterCharacter("mod:tall", archive.c_str(), ""));
	asset_entry *body = assetCatalogRegisterBody("base:bodyonly", 5, 0, 0, 0);
	ASSERT_NE(nullptr, body);
	body->bundled = 1;
	// The number the request must report for this body is mp_index, 3, and not the 5 it was
	// registered with.
	body->mp_index = 3;
	const std::string bodyMesh = bodyArchive("bodyonly.qvbody", "meshes/hero.qvmesh") + "::meshes/hero.qvmesh";
	snprintf(body->ext.body.mesh_archive, sizeof(body->ext.body.mesh_archive), "%s", bodyMesh.c_str());
	scaleRefreshEntries();
	ASSERT_EQ(2, scaleEditorEntryCount());

	const struct {
		const char *id;
		std::vector<const char *> lines;
	} cases[] = {
		// A character entry's id is no body id: the body does not resolve.
		{ "mod:tall", { "qvgui_charpreview: body resolve failed id='mod:tall'",
						  "qvgui_charpreview: request character head_id='' body_id='mod:tall' -> headnum=0 bodynum=0" } },
		{ "base:bodyonly",
			{ "qvgui_charpreview: request character head_id='' body_id='base:bodyonly' -> headnum=0 bodynum=3" } },
	};
	menumodel &m = g_Menus[0].menumodel;
	for (s32 i = 0; i < 2; i++) {
		const auto &c = cases[i];
		ASSERT_STREQ(c.id, scaleEditorEntryId(i));
		// Clears what the previous entry left, so the angle starts at 0 again and the request
		// lines are logged anew.
		qvguiCharPreviewResetForTests();
		scaleSelectEntry(i);
		const u32 since = sysLogEntryGetSequence();
		for (s32 f = 1; f <= 5; f++) {
			// A fixed step of 1/60 second makes the turn predictable: at 0.8 per second, frame 5
			// must stand at 0.8 * 5 / 60, about 0.067.
			ImGuiIO &io = ImGui::GetIO();
			io.DisplaySize = ImVec2(1280, 960);
			io.DeltaTime = 1.0f / 60.0f;
			ImGui::NewFrame();
			ImGui::Begin("ScalePage");
			renderScaleTool(900.0f, 600.0f, 1.0f);
			ImGui::End();
			ImGui::EndFrame();
			EXPECT_NEAR(0.8f * (f32)f / 60.0f, m.newroty, 1e-5f) << c.id << " frame " << f;
			EXPECT_EQ(1, qvguiCharPreviewProbe().requested) << c.id << " frame " << f;
		}
		for (const char *line : c.lines) {
			EXPECT_EQ(1, logCount(line, since)) << line;
		}
		// Counting by the common prefix catches unexpected extra lines as well: two in total for
		// the character, one for the body.
		EXPECT_EQ((s32)c.lines.size(), logCount("qvgui_charpreview: ", since)) << c.id;
	}
	qvguiCharPreviewResetForTests();
}

TEST_F(ScaleTool, MeshIniSourceFromTheBodyArchive)
{
	const struct {
		const char *value; /* null: body.ini missing */
		const char *source; /* after the archive and "::"; "=" the value unchanged; null: no source */
	} cases[] = {
		{ "meshes/hero.qvmesh", "meshes/hero.qvmesh::mesh.ini" },
		// A value holding "::" names its archive itself.
		{ "meshes/hero.qvmesh::mesh.ini", "=" },
		{ "other.qvmesh::inner.qvmesh", "=" },
		{ "other.qvmesh::mesh.ini", "=" },
		// Outside names: absolute, "$", "..", backslashes give no source.
		{ "$B/meshes/hero.qvmesh", nullptr },
		{ "/abs/hero.qvmesh", nullptr },
		{ "../hero.qvmesh", nullptr },
		{ "C:\\\\hero.qvmesh", nullptr },
		{ "", nullptr },
		{ nullptr, nullptr },
	};
	int n = 0;
	for (const auto &c : cases) {
		const std::string archive = bodyArchive(("b" + std::to_string(n++) + ".qvbody").c_str(), c.value);
		char out[1024] = "x";
		const bool ok = scaleBuildMeshIniFromBodyArchive(archive.c_str(), out, sizeof(out));
		const char *what = c.value ? c.value : "(no body.ini)";
		if (!c.source) {
			EXPECT_FALSE(ok) << what;
			continue;
		}
		ASSERT_TRUE(ok) << what;
		// A plain member name is looked up in the body archive, giving
		// "<dir>/b0.qvbody::meshes/hero.qvmesh::mesh.ini" for the first row. A value with "::" is
		// not put behind the archive and gets "::mesh.ini" only if it lacks it, so
		// "other.qvmesh::inner.qvmesh" becomes "other.qvmesh::inner.qvmesh::mesh.ini".
		const std::string want = strcmp(c.source, "=") == 0
			? (strstr(c.value, "::mesh.ini") ? std::string(c.value) : std::string(c.value) + "::mesh.ini")
			: archive + "::" + c.source;
		EXPECT_EQ(want, out) << what;
	}
	char out[16];
	// An empty path and a result too long for the buffer both fail. The 26 characters of the
	// second name alone exceed the 16 bytes, and a cut path would name another file.
	EXPECT_FALSE(scaleBuildMeshIniSource("", out, sizeof(out)));
	EXPECT_FALSE(scaleBuildMeshIniSource("a_much_longer_archive_name", out, sizeof(out)));
	// The member counts only behind the "::" separator; a file name that merely ends in "mesh.ini"
	// is no archive member.
	EXPECT_TRUE(scalePathHasMeshIniMember("x::mesh.ini"));
	EXPECT_FALSE(scalePathHasMeshIniMember("x.mesh.ini"));
}

TEST_F(ScaleTool, EntriesFromCharactersAndBodiesAndTheScaleRead)
{
	// A scale of 0 in the last column marks a row whose read must fail: zero, negative, or a key
	// outside the "[mesh]" section. A missing key inside the section is no failure and reads as 1.
	const struct {
		const char *id;
		const char *meshIni;
		f32 scale;
	} cases[] = {
		{ "mod:tall", "[mesh]\nmodel_scale = 1.25\n", 1.25f },
		{ "mod:zero", "[mesh]\nmodel_scale = 0\n", 0.0f },
		{ "mod:neg", "[mesh]\nmodel_scale = -2\n", 0.0f },
		{ "mod:nokey", "[mesh]\nname = x\n", 1.0f },
		{ "mod:nosection", "model_scale = 3\n", 0.0f },
	};
	for (const auto &c : cases) {
		// c.id + 4 skips "mod:", so "mod:tall" gets the archive "tall.qvbody".
		const std::string archive = bodyArchive((std::string(c.id + 4) + ".qvbody").c_str(), "meshes/hero.qvmesh", c.meshIni);
		ASSERT_NE(nullptr, assetCatalogRegisterCharacter(c.id, archive.c_str(), ""));
	}
	// A character without body file, and one whose body names a mesh outside the mod, are not listed.
	ASSERT_NE(nullptr, assetCatalogRegisterCharacter("mod:nobody", "", ""));
	const std::string outside = bodyArchive("outside.qvbody", "/etc/hero.qvmesh");
	ASSERT_NE(nullptr, assetCatalogRegisterCharacter("mod:outside", outside.c_str(), ""));
	// A body entry is listed from its mesh_archive field: the game's own hold the catalog's paths, a mod's
	// field is its body.ini's text and must stay inside the mod.
	asset_entry *body = assetCatalogRegisterBody("base:bodyonly", 5, 0, 0, 0);
	ASSERT_NE(nullptr, body);
	body->bundled = 1;
	asset_entry *modBody = assetCatalogRegisterBody("mod:outsidebody", 6, 0, 0, 0);
	ASSERT_NE(nullptr, modBody);
	snprintf(modBody->ext.body.mesh_archive, sizeof(modBody->ext.body.mesh_archive), "%s", "/etc/hero.qvmesh");
	const std::string bodyMesh = bodyArchive("bodyonly.qvbody", "meshes/hero.qvmesh") + "::meshes/hero.qvmesh";
	snprintf(body->ext.body.mesh_archive, sizeof(body->ext.body.mesh_archive), "%s", bodyMesh.c_str());

	scaleRefreshEntries();
	// The five characters of the table plus "base:bodyonly". Characters are listed before bodies,
	// which puts the body at index 5 and lets the loop below use the table's indexes.
	ASSERT_EQ(6, scaleEditorEntryCount());
	EXPECT_STREQ("base:bodyonly", scaleEditorEntryId(5));
	EXPECT_EQ(bodyMesh + "::mesh.ini", scaleEditorEntrySource(5));
	for (s32 i = 0; i < 5; i++) {
		const auto &c = cases[i];
		ASSERT_STREQ(c.id, scaleEditorEntryId(i));
		scaleSelectEntry(i);
		bool ok = false;
		const std::string status = scaleEditorStatus(&ok);
		// The expected text is fixed at 1.2500, which fits the one row that gets here; another row
		// with a different scale needs its own text.
		if (c.scale > 0.0f && c.scale != 1.0f) {
			EXPECT_TRUE(ok) << c.id;
			EXPECT_EQ("Loaded source scale: 1.2500", status) << c.id;
			EXPECT_FLOAT_EQ(c.scale, scaleEditorOriginal()) << c.id;
		} else if (c.scale == 1.0f) {
			// A missing key reads as the default 1.
			EXPECT_TRUE(ok) << c.id;
			EXPECT_FLOAT_EQ(1.0f, scaleEditorOriginal()) << c.id;
		} else {
			// After a failed read the original scale is 1, not the rejected number and not the
			// value of the entry selected before.
			EXPECT_FALSE(ok) << c.id;
			EXPECT_EQ("Scale source missing model_scale.", status) << c.id;
			EXPECT_FLOAT_EQ(1.0f, scaleEditorOriginal()) << c.id;
		}
	}
}

} // namespace
