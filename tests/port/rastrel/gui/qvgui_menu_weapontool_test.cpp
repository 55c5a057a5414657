// The hub's Weapons tool over the real catalog, ZIP reader, graph builder and
// compiler, with template archives the tests write (nested archives with
// descriptors, bindings JSON): the INI and JSON string readers, the small
// path and preview utilities, the list order, reference discovery, preview
// loading with its refusals, the template start (names, graph text or seed
// fallback, nested text, log line, status) and the list view on the
// headless GUI, clicked by label as scripts do.
#include "qvgui_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "fs.h"
#include "qvgui_moddinghub_tools.h"
#include "qvgui_weapongraph_builder.h"
#include "qvgui_weaponsave.h"
#include "qvgui_weapontool.h"
#include "system.h"
#include "zip_fixture.h"

#pragma weak weaponSaveDisplayName
#pragma weak weaponSaveModalIsOpen
#pragma weak weaponOpenSaveModal
#pragma weak weaponSaveStatusText
#pragma weak weaponSaveCloseModal

using namespace guitest;

// Collects what ImGui's unformatted text call receives while the tests run. It grows across frames
// and belongs to the whole program, so a test clears it before the frames whose text it wants to
// judge; otherwise a string from an earlier frame would still count as seen.
static std::vector<std::string> s_Texts;

extern "C" void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
// The `__wrap_` and `__real_` prefixes follow the linker's `--wrap` option: with it, calls to
// `ImGui::TextUnformatted` from other objects land here, and the `__real_` name reaches the
// library's function. The mangled name encodes the parameter types, so a change of that signature
// in ImGui needs the same change in both declarations.
extern "C" void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	// A null `end` means that `text` is NUL-terminated. Otherwise the text stops at `end` and may
	// have no terminator there, so it must be copied by range.
	s_Texts.push_back(end ? std::string(text, end) : std::string(text));
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}

namespace {

// Compares whole strings, not parts of them: a line drawn as "Base weapon is read-only" does not
// satisfy a search for "Base". A hit may come from any frame since `s_Texts` was last cleared.
bool sawText(const std::string &text)
{
	return std::find(s_Texts.begin(), s_Texts.end(), text) != s_Texts.end();
}

// Turns a path relative to the working directory into an absolute one, since the path lookup sends
// a relative weapon source through the path layer, while the tests compare an absolute one
// unchanged. If the working directory cannot be read, the relative path comes back as it was.
std::string absDir(const std::string &rel)
{
	char cwd[4096];
	if (!getcwd(cwd, sizeof(cwd))) {
		return rel;
	}
	return std::string(cwd) + "/" + rel;
}

/* A nested archive whose descriptor (at descriptor) names catalogId. */
std::string nestedArchive(const char *descriptor, const char *catalogId)
{
	zipfix::Archive a;
	// The readme comes first so that the descriptor has to be found by its name and not by being
	// the first member.
	a.entries.push_back({ "readme.txt", "not a descriptor" });
	a.entries.push_back({ descriptor, std::string("[asset]\ncatalog_id = ") + catalogId + "\n" });
	return zipfix::build(a);
}

std::string s(const char *text)
{
	return text;
}

// [SECTION] string readers

TEST(WeaponToolReaders, IniValues)
{
	// Each row gives a descriptor text, the key to look up and the expected result. Rows with
	// `found` false expect an empty string, because a failed lookup must also clear the output.
	const struct {
		const char *what;
		const char *text;
		const char *key;
		bool found;
		const char *value;
	} cases[] = {
		{ "a key under [references] is found: sections do not count", "[weapon]\nname = Gun\n\n[references]\nmodel_ref = base:gun\n",
			"model_ref", true, "base:gun" },
		{ "an empty value stops the search for the key", "model_ref =\nmodel_ref = base:late\n", "model_ref", false, "" },
		{ "spaces, tabs and a CR around key and value", " \t\r model_file \t=  models/a.qvmesh \r\n", "model_file", true,
			"models/a.qvmesh" },
		{ "one pair of quotes removed", "name = \"\"Gun\"\"\n", "name", true, "\"Gun\"" },
		{ "quotes around nothing count as empty", "name = \"\"\nname = later\n", "name", false, "" },
		{ "a lone quote stays", "name = \"\n", "name", true, "\"" },
		{ "comments and headers are skipped", "# model = a\n; model = b\n[model = c]\nmodel = d\n", "model", true, "d" },
		{ "a line without '=' is ignored", "model\nmodel = e\n", "model", true, "e" },
		{ "case counts in keys", "Model = x\n", "model", false, "" },
		{ "a longer key is another key", "model_ref = a:b\n", "model", false, "" },
		{ "the value keeps later '='", "ref = a=b\n", "ref", true, "a=b" },
		{ "the last line needs no line feed", "x = 1\nref = base:z", "ref", true, "base:z" },
		{ "empty text", "", "ref", false, "" },
	};
	for (const auto &c : cases) {
		// The buffer starts with junk so that a reader which returns false without touching its
		// output fails the string comparison.
		char out[64] = "junk";
		EXPECT_EQ(c.found, weaponIniGetValue(c.text, c.key, out, sizeof(out))) << c.what;
		EXPECT_STREQ(c.value, out) << c.what;
	}
	// Five bytes hold four characters and the terminator, so "base:long" comes back as "base". A
	// shortened value still counts as found, and a caller cannot tell from the return value that
	// it was cut.
	char small[5];
	EXPECT_TRUE(weaponIniGetValue("ref = base:long\n", "ref", small, sizeof(small)));
	EXPECT_STREQ("base", small);
}

TEST(WeaponToolReaders, JsonStrings)
{
	// The reader scans for a key with a usable string value instead of parsing the document, so
	// nesting does not matter. The escape row shows its limits: in the text `a\"b\\c\n` each
	// backslash is dropped and the next character kept, which turns `\n` into the letter n and not
	// into a line feed.
	const struct {
		const char *what;
		const char *json;
		const char *key;
		bool found;
		const char *value;
	} cases[] = {
		{ "plain", "{\"catalog_id\": \"base:anim\"}", "catalog_id", true, "base:anim" },
		{ "white space around the colon", "{\"catalog_id\"  \n:\t \"a:b\"}", "catalog_id", true, "a:b" },
		{ "an empty string is passed over", "{\"catalog_id\": \"\", \"catalog_id\": \"a:c\"}", "catalog_id", true, "a:c" },
		{ "a non-string value is passed over", "[{\"catalog_id\": 5}, {\"catalog_id\": \"a:d\"}]", "catalog_id", true,
			"a:d" },
		{ "a backslash takes the next character", "{\"k\": \"a\\\"b\\\\c\\n\"}", "k", true, "a\"b\\cn" },
		{ "the key as a value is no key", "{\"x\": \"catalog_id\"}", "catalog_id", false, "" },
		{ "an unterminated string gives nothing", "{\"k\": \"abc", "k", false, "" },
		{ "a longer key is another key", "{\"catalog_id2\": \"a:e\"}", "catalog_id", false, "" },
	};
	for (const auto &c : cases) {
		char out[64] = "junk";
		EXPECT_EQ(c.found, weaponJsonFindFirstStringField(c.json, c.key, out, sizeof(out))) << c.what;
		EXPECT_STREQ(c.value, out) << c.what;
	}
	// As with the descriptor reader, a short buffer cuts the value and still reports success: four
	// bytes leave room for "abc".
	char small[4];
	EXPECT_TRUE(weaponJsonFindFirstStringField("{\"k\": \"abcdef\"}", "k", small, sizeof(small)));
	EXPECT_STREQ("abc", small);

	// The first object has its member before the id, the second after it, so the lookup must
	// consider the whole object around a match. The third has an id but no member and must give
	// nothing, not an entry borrowed from a neighbour.
	const char *bindings = "{ \"animations\": [\n"
						   "  { \"archive_entry\": \"animations/idle.qvanim\", \"catalog_id\": \"base:idle\" },\n"
						   "  { \"catalog_id\": \"base:fire\", \"archive_entry\": \"animations/fire.qvanim\" },\n"
						   "  { \"catalog_id\": \"base:none\" }\n] }";
	// The last row is a prefix of the ids in the text: "base" must not match "base:idle", so
	// values are compared whole.
	const struct {
		const char *value;
		bool found;
		const char *entry;
	} matched[] = {
		{ "base:idle", true, "animations/idle.qvanim" },
		{ "base:fire", true, "animations/fire.qvanim" },
		{ "base:none", false, "" },
		{ "base:missing", false, "" },
		{ "base", false, "" },
	};
	for (const auto &m : matched) {
		char out[64] = "junk";
		EXPECT_EQ(m.found,
			weaponJsonFindFieldForMatchedObject(bindings, "catalog_id", m.value, "archive_entry", out, sizeof(out)))
			<< m.value;
		EXPECT_STREQ(m.entry, out) << m.value;
	}
}

// [SECTION] small utilities

TEST(WeaponToolUtilities, PathsRefsExtensionsAndPreviews)
{
	// A dot counts as the start of an extension only in the last part of the path, so
	// "dir.d/noext" has none, and "c.tar.gz" yields just ".gz". In "pack.zip::models/gun.qvmesh"
	// the extension is that of the member, not of the archive.
	const struct {
		const char *path, *leaf, *ext;
	} paths[] = {
		{ "C:\\Models\\My Gun (v2).obj", "My Gun (v2).obj", ".obj" },
		{ "/a/b/c.tar.gz", "c.tar.gz", ".gz" },
		{ "noext", "noext", "" },
		{ "dir.d/noext", "noext", "" },
		{ "pack.zip::models/gun.qvmesh", "gun.qvmesh", ".qvmesh" },
		{ "pack.qvweapon::noext", "noext", "" },
		{ "dir/", "", "" },
	};
	for (const auto &p : paths) {
		// The leaf is compared only for plain paths. Rows with "::" exercise the extension alone.
		if (!strstr(p.path, "::")) {
			EXPECT_STREQ(p.leaf, weaponPathLeaf(p.path)) << p.path;
		}
		char ext[16] = "junk";
		weaponExtFromRef(p.path, ext, sizeof(ext));
		EXPECT_STREQ(p.ext, ext) << p.path;
	}

	char out[64];
	// Colons are replaced one by one, so an id with two of them still gives a single flat file
	// name. Base weapon archives are found under names of this form.
	weaponIdToFilename("base:gun:hi", out, sizeof(out));
	EXPECT_STREQ("base_gun_hi", out);

	const struct {
		const char *ref;
		bool catalog, any;
	} refs[] = { { "base:gun", true, true }, { "held_hi", false, true }, { "", false, false } };
	for (const auto &r : refs) {
		// Both buffers start as "kept" because a refused reference must leave the destination
		// alone. This differs from the string readers, which clear their output on failure, and it
		// lets a caller try several sources in turn without losing an earlier value.
		char a[64] = "kept", b[64] = "kept";
		EXPECT_EQ(r.catalog, weaponCopyCatalogRef(a, sizeof(a), r.ref)) << r.ref;
		EXPECT_STREQ(r.catalog ? r.ref : "kept", a) << r.ref;
		EXPECT_EQ(r.any, weaponCopyCatalogOrArchiveRef(b, sizeof(b), r.ref)) << r.ref;
		EXPECT_STREQ(r.any ? r.ref : "kept", b) << r.ref;
	}
	// A null reference is refused like an empty one.
	EXPECT_FALSE(weaponCopyCatalogRef(out, sizeof(out), nullptr));

	EXPECT_STREQ(".qvanim", weaponExtForCatalogType(ASSET_ANIMATION));
	EXPECT_STREQ(".qvmesh", weaponExtForCatalogType(ASSET_MODEL));
	EXPECT_STREQ(".qvprojectile", weaponExtForCatalogType(ASSET_PROJECTILE));
	EXPECT_STREQ(".qventity", weaponExtForCatalogType(ASSET_ENTITY));
	// A type without an archive extension of its own gives an empty string, and so does a number
	// outside the type range; neither gives a null pointer.
	EXPECT_STREQ("", weaponExtForCatalogType(ASSET_TEXTURE));
	EXPECT_STREQ("", weaponExtForCatalogType(-1));

	for (char c : std::string(" \t\r\n")) {
		EXPECT_TRUE(weaponCharIsSpace(c));
	}
	// The vertical tab is left out on purpose of the set checked above: unlike C's `isspace` in
	// the default locale, this function accepts it as an ordinary character.
	EXPECT_FALSE(weaponCharIsSpace('\v'));
	EXPECT_FALSE(weaponCharIsSpace('x'));

	// Previews: what fits is copied whole; what does not ends in a line feed and "...".
	static char preview[8192];
	// The buffer of 8192 bytes holds 8191 characters and a terminator, so 8191 is the longest text
	// copied whole and 8192 the shortest one cut. A cut keeps 8184 characters and adds the four of
	// the marker, giving 8188.
	const struct {
		size_t len;
		bool cut;
	} previews[] = { { 0, false }, { 8191, false }, { 8192, true }, { 20000, true } };
	for (const auto &p : previews) {
		const std::string text = zipfix::noise(p.len, 7);
		std::string printable = text;
		// Every byte is mapped to a letter from a to z. A zero byte in the noise would end the C
		// string early and make the text shorter than the length under test.
		for (char &ch : printable) {
			ch = (char)('a' + ((unsigned char)ch % 26));
		}
		weaponCopyPreview(preview, sizeof(preview), printable.c_str());
		if (p.cut) {
			EXPECT_EQ(printable.substr(0, 8184) + "\n...", std::string(preview)) << p.len;
		} else {
			EXPECT_EQ(printable, std::string(preview)) << p.len;
		}
	}
}

TEST(WeaponToolUtilities, ListOrderIgnoresCaseThenId)
{
	// Static storage leaves the other fields of the entries zeroed, so only the ids need filling
	// in.
	static asset_entry e[5];
	const char *ids[] = { "mod:b", "base:a", "base:c", "mod:a", "base:z" };
	for (int i = 0; i < 5; i++) {
		snprintf(e[i].id, sizeof(e[i].id), "%s", ids[i]);
	}
	modhub_weapon_list_entry rows[5] = {
		{ &e[0], "raduvu" }, { &e[1], "Raduvu" }, { &e[2], "alpha" }, { &e[3], "RADUVU" }, { &e[4], "Zeta" },
	};
	// `qsort` does not promise to keep equal elements in order, so the comparison itself has to
	// settle ties. The three spellings of "raduvu" count as equal and fall back to the id: base:a,
	// then mod:a, then mod:b, between "alpha" and "Zeta".
	qsort(rows, 5, sizeof(rows[0]), modhubWeaponListCompare);
	const char *order[] = { "base:c", "base:a", "mod:a", "mod:b", "base:z" };
	for (int i = 0; i < 5; i++) {
		EXPECT_STREQ(order[i], rows[i].entry->id) << i;
	}
}

// [SECTION] catalog and archives

class WeaponTool : public GuiTest {
protected:
	// Prepares the GUI, the menu's input context, an empty catalog and an empty work directory.
	// The base class goes first here and last in `TearDown`, so the GUI exists for as long as the
	// tool may use it.
	void SetUp() override
	{
		GuiTest::SetUp();
		inputCtxPush(&g_CtxImGuiMenu);
		inputCtxEndFrame();
		assetCatalogInit();
		// The directory is emptied because a file left by an earlier test could make an archive
		// appear present that a test expects to be missing. If the command fails, the test body is
		// skipped, but `TearDown` still runs and undoes the steps taken so far.
		ASSERT_EQ(0, system("rm -rf weapontool_fx && mkdir -p weapontool_fx"));
		m_Dir = absDir("weapontool_fx");
		// The tool keeps its selection, loaded id and template state in globals that outlive a
		// test. Without this reset a test would begin with the previous one's selection.
		s_WeaponSelectedId[0] = '\0';
		s_WeaponLoadedId[0] = '\0';
		s_WeaponEditActive = false;
		s_WeaponTemplateMenuOpen = false;
		s_Texts.clear();
	}
	void TearDown() override
	{
		// The hub is hidden before the catalog is cleared, so that it is not left showing entries
		// that are gone.
		qvguiModdingHubHide();
		assetCatalogClear();
		// The pop is only deferred, so the input frame must be ended afterwards for the context to
		// leave before the GUI is shut down.
		inputCtxPopDeferred(&g_CtxImGuiMenu);
		inputCtxEndFrame();
		GuiTest::TearDown();
	}
	/* A template archive at weapontool_fx/<file> with the given members. */
	std::string archive(const std::string &file, const std::vector<zipfix::Entry> &members)
	{
		zipfix::Archive a;
		a.entries = members;
		const std::string path = m_Dir + "/" + file;
		// The returned path is absolute and can be given straight to `weapon` as the source. Using
		// the same file name again within a test replaces the earlier archive.
		zipfix::writeFile(path, zipfix::build(a));
		return path;
	}
	/* A mod weapon whose source is dirpath. */
	const asset_entry *weapon(const char *id, const char *name, const std::string &dirpath, const char *model = "",
		s32 dual = 0, bool bundled = false)
	{
		// Registration does not take a source, so the path and the bundled flag are written into
		// the catalog's own entry afterwards. The entry belongs to the catalog and must not be
		// used after `assetCatalogClear`.
		asset_entry *e = assetCatalogRegisterWeapon(id, 1, name, model, dual);
		EXPECT_NE(nullptr, e);
		if (!e) {
			return nullptr;
		}
		snprintf(e->dirpath, sizeof(e->dirpath), "%s", dirpath.c_str());
		e->bundled = bundled ? 1 : 0;
		return e;
	}
	/* Selects id, loads its previews and starts a template from it. */
	void start(const char *id)
	{
		// Follows the order of a user's actions: select, load, start. The load may be refused; the
		// start is still attempted, which lets a test check that the refusal carries over and
		// which status is left at the end.
		snprintf(s_WeaponSelectedId, sizeof(s_WeaponSelectedId), "%s", id);
		weaponToolLoadSelected();
		weaponToolStartTemplate(weaponSelectedEntry());
	}
	std::string m_Dir;
};

TEST_F(WeaponTool, PreviewsLoadAndRefusals)
{
	const std::string graph = "{ \"schema\": \"qv.weapon_graph.v1\" }";
	const std::string path = archive("laser.qvweapon",
		{ { "weapon.ini", "[weapon]\nname = Laser\n" }, { "behavior.graph.json", graph },
			{ "models/extra.bin", "x" } });
	weapon("mod:laser", "Laser", path);
	weapon("mod:folder", "Folder", m_Dir);
	weapon("mod:gone", "Gone", m_Dir + "/gone.qvweapon");
	weapon("base:nofile", "No File", "", "", 0, true);
	// This id exists in the catalog but belongs to a model, so it tests that the selection is
	// checked by type and not just by presence.
	assetCatalogRegister("mod:notweapon", ASSET_MODEL);

	// Selecting writes the id only. Nothing is read until the load is called, which then fills the
	// previews, the archive path and the loaded id together.
	snprintf(s_WeaponSelectedId, sizeof(s_WeaponSelectedId), "mod:laser");
	weaponToolLoadSelected();
	EXPECT_STREQ("Loaded weapon archive preview", weaponStatusText());
	EXPECT_TRUE(weaponStatusOk());
	EXPECT_STREQ("mod:laser", s_WeaponLoadedId);
	EXPECT_EQ(path, std::string(s_WeaponArchivePath));
	EXPECT_STREQ("[weapon]\nname = Laser\n", s_WeaponIniPreview);
	EXPECT_EQ(graph, std::string(s_WeaponGraphPreview));
	// The archive has no nested payload list, and that is no failure: the preview is empty while
	// the load as a whole reports success.
	EXPECT_STREQ("", s_WeaponNestedPreview);

	// A bundled weapon gets its own message, because its archive is one that can be generated
	// later. Mod sources that are a folder or a missing file share the general one.
	const struct {
		const char *id;
		const char *status;
	} refusals[] = {
		{ "mod:folder", "Archive preview unavailable for this catalog source" },
		{ "mod:gone", "Archive preview unavailable for this catalog source" },
		{ "base:nofile", "Archive preview unavailable until base assets regenerate" },
		{ "mod:notweapon", "No weapon selected" },
		{ "", "No weapon selected" },
	};
	for (const auto &r : refusals) {
		snprintf(s_WeaponSelectedId, sizeof(s_WeaponSelectedId), "%s", r.id);
		weaponToolLoadSelected();
		EXPECT_STREQ(r.status, weaponStatusText()) << r.id;
		EXPECT_FALSE(weaponStatusOk()) << r.id;
		// The first refusal comes right after a successful load, so text left from that weapon
		// would be caught here. A refused load must not leave one weapon's preview under another's
		// selection.
		EXPECT_STREQ("", s_WeaponIniPreview) << r.id;
		EXPECT_STREQ("", s_WeaponGraphPreview) << r.id;
	}

	// A base weapon's archive lies under the data directory, named by the id.
	char expect[1024], data[1024];
	// The expected path is built without the tool's helper: "base:nofile" becomes the file name
	// "base_nofile.qvweapon". The lookup returns this path even though loading the weapon was
	// refused just before, so a path is no proof that the file can be read.
	fsDataPathFor("weapons/base_nofile.qvweapon", data, sizeof(data));
	fsFullPath(data, expect, sizeof(expect));
	char got[1024];
	weaponArchivePathForEntry(assetCatalogResolve("base:nofile"), got, sizeof(got));
	EXPECT_STREQ(expect, got);
	// A mod source without ".qvweapon" has no archive; a relative one goes through the path layer.
	weaponArchivePathForEntry(assetCatalogResolve("mod:folder"), got, sizeof(got));
	EXPECT_STREQ("", got);
	asset_entry *rel = assetCatalogGetMutable("mod:gone");
	snprintf(rel->dirpath, sizeof(rel->dirpath), "weapontool_fx/laser.qvweapon");
	// `expect` keeps this full path for the first row of the table below, so it must not be
	// overwritten before that table is built.
	fsFullPath("weapontool_fx/laser.qvweapon", expect, sizeof(expect));
	weaponArchivePathForEntry(rel, got, sizeof(got));
	EXPECT_STREQ(expect, got);
	// A weapon from a typed archive keeps its folder as source: the archive is the file its members are in.
	const struct {
		const char *member; /* the graph the catalog recorded */
		// An empty string means that no archive is accepted. The file before "::" must be a
		// .qvweapon with a name, and the member must lie directly in it: an archive inside a zip,
		// a path without a member, a bare ".qvweapon" and another file type are all turned down.
		std::string want;
	} members[] = {
		{ "weapontool_fx/laser.qvweapon::behavior.graph.json", expect },
		{ "/abs/x.qvweapon::behavior.graph.json", "/abs/x.qvweapon" },
		{ "weapontool_fx/pack.zip::weapons/laser.qvweapon::behavior.graph.json", "" },
		{ "weapontool_fx/laser.qvweapon", "" },
		{ ".qvweapon::behavior.graph.json", "" },
		{ "weapontool_fx/laser.qvmesh::behavior.graph.json", "" },
	};
	// This entry's source is a plain folder, which gives no archive by itself, so any path
	// returned in the loop must come from the recorded graph member.
	asset_entry *folder = assetCatalogGetMutable("mod:folder");
	for (const auto &m : members) {
		snprintf(folder->ext.weapon.behavior_graph, sizeof(folder->ext.weapon.behavior_graph), "%s", m.member);
		weaponArchivePathForEntry(folder, got, sizeof(got));
		EXPECT_EQ(m.want, got) << m.member;
	}
	folder->ext.weapon.behavior_graph[0] = '\0';

	// A refresh forgets the loaded id and the message, and sets the status to ok. An empty message
	// with a failed state would otherwise remain from the last refusal.
	weaponToolRefresh();
	EXPECT_STREQ("", s_WeaponLoadedId);
	EXPECT_STREQ("", weaponStatusText());
	EXPECT_TRUE(weaponStatusOk());
}

// Runs the full template start for each case and compares the edit fields it fills. A reference
// can come from the descriptor, the weapon's catalog entry, a bindings file or a descriptor inside
// a nested archive; the cases fix which source wins when several are present.
TEST_F(WeaponTool, ReferenceDiscovery)
{
	const std::string nestedModel = nestedArchive("mesh.ini", "base:held_mesh");
	const std::string nestedSound = nestedArchive("sound.ini", "base:shot_sfx");
	const std::string noColon = nestedArchive("mesh.ini", "plainid");
	const std::string late = [] {
		// The first descriptor with a catalog id in the table's order wins.
		zipfix::Archive a;
		// The archive stores theme.ini first although model.ini must win. A search in member order
		// would return base:late and fail.
		a.entries.push_back({ "theme.ini", "catalog_id = base:late\n" });
		a.entries.push_back({ "model.ini", "catalog_id = base:early\n" });
		return zipfix::build(a);
	}();
	// The first object's id is empty and has to be skipped. The second supplies the id, and that
	// id then leads to the member in the same object.
	const char *animBindings = "{ \"animations\": [ { \"catalog_id\": \"\" }, "
							   "{ \"catalog_id\": \"base:fire_anim\", \"archive_entry\": \"animations/fire.qvanim\" } ] }";
	// The binding has no catalog id, only a member name. The id must be read from the sound's own
	// descriptor inside that member.
	const char *audioBindings = "{ \"audio\": [ { \"archive_entry\": \"audio/shot.qvsfx\" } ] }";
	const struct {
		const char *what;
		const char *ini;
		std::vector<zipfix::Entry> members;
		// The reference fields hold what the edit form shows; the two member fields name the file
		// inside the template archive behind it. A member field stays empty when the reference is
		// known only to the catalog or when the archive lacks the named file.
		const char *model, *modelMember, *texture, *anim, *animMember, *audio, *projectile, *entity;
		// The default lets rows leave out the last column, which means a weapon registered without
		// a model file.
		const char *weaponModel = "";
	} cases[] = {
		{ "model_ref under [references]", "[weapon]\nname = X\n[references]\nmodel_ref = base:gun\n", {}, "base:gun", "",
			"", "", "", "", "", "" },
		{ "an empty model_ref falls through to model_file, a member without ':'",
			"model_ref =\nmodel_file = models/held_hi.qvmesh\n", {}, "models/held_hi.qvmesh", "models/held_hi.qvmesh", "", "",
			"", "", "", "" },
		{ "the descriptor replaces the weapon's model file", "model = base:other\n", {}, "base:other", "", "", "", "", "",
			"", "", "base:weapon_model" },
		{ "the weapon's model file stays when the descriptor names none", "", {}, "base:weapon_model", "", "", "", "", "",
			"", "", "base:weapon_model" },
		{ "the nested held model's descriptor", "", { { "models/held_hi.qvmesh", nestedModel } }, "base:held_mesh",
			"models/held_hi.qvmesh", "", "", "", "", "", "" },
		{ "a nested descriptor without ':' gives nothing", "", { { "models/held_hi.qvmesh", noColon } }, "", "", "", "",
			"", "", "", "" },
		{ "descriptors are tried in the table's order", "", { { "models/held_hi.qvmesh", late } }, "base:early",
			"models/held_hi.qvmesh", "", "", "", "", "", "" },
		{ "a nested member that is no archive gives nothing", "", { { "models/held_hi.qvmesh", "garbage" } }, "", "", "",
			"", "", "", "", "" },
		{ "texture and audio need ':'", "texture_ref = skin\naudio_ref = bang\n", {}, "", "", "", "", "", "", "", "" },
		{ "catalog texture, audio, projectile and entity",
			"texture_ref = base:tex\naudio_ref = base:snd\nprojectile_ref = base:rocket\nentity_ref = base:mine\n", {}, "",
			"", "base:tex", "", "", "base:snd", "base:rocket", "base:mine" },
		{ "an animation member named by the descriptor", "animation_ref = animations/own.qvanim\n",
			{ { "animations/own.qvanim", "anim" } }, "", "", "", "animations/own.qvanim", "animations/own.qvanim", "", "",
			"" },
		{ "an animation name the archive lacks is only a reference", "animation_ref = animations/own.qvanim\n", {}, "", "",
			"", "animations/own.qvanim", "", "", "", "" },
		{ "the animation bindings: first catalog id, then its member",
			"", { { "bindings/animations.json", animBindings }, { "animations/fire.qvanim", "anim" } }, "", "", "",
			"base:fire_anim", "animations/fire.qvanim", "", "", "" },
		{ "a bound member the archive lacks is not taken", "", { { "bindings/animations.json", animBindings } }, "", "",
			"", "base:fire_anim", "", "", "", "" },
		{ "the descriptor's animation wins over the bindings, whose member then follows it",
			"animation_ref = base:fire_anim\n", { { "bindings/animations.json", animBindings },
				{ "animations/fire.qvanim", "anim" } }, "", "", "", "base:fire_anim", "animations/fire.qvanim", "", "",
			"" },
		{ "the audio bindings name a nested sound", "",
			{ { "bindings/audio.json", audioBindings }, { "audio/shot.qvsfx", nestedSound } }, "", "", "", "", "",
			"base:shot_sfx", "", "" },
	};
	int n = 0;
	for (const auto &c : cases) {
		// Every case registers the same id, so the catalog is emptied first. The edit globals are
		// not reset here: the start itself must replace them, and a model left over from one case
		// would show up in the next.
		assetCatalogClear();
		assetCatalogInit();
		std::vector<zipfix::Entry> members = c.members;
		members.insert(members.begin(), { "weapon.ini", c.ini });
		const std::string path = archive("case" + std::to_string(n++) + ".qvweapon", members);
		weapon("mod:case", "Case", path, c.weaponModel);
		start("mod:case");
		ASSERT_TRUE(s_WeaponEditActive) << c.what << ": " << weaponStatusText();
		EXPECT_STREQ(c.model, s_WeaponEditModelRef) << c.what;
		EXPECT_STREQ(c.modelMember, s_WeaponEditTemplateModelFile) << c.what;
		EXPECT_STREQ(c.texture, s_WeaponEditTextureRef) << c.what;
		EXPECT_STREQ(c.anim, s_WeaponEditAnimationRef) << c.what;
		EXPECT_STREQ(c.animMember, s_WeaponEditTemplateAnimationFile) << c.what;
		EXPECT_STREQ(c.audio, s_WeaponEditAudioRef) << c.what;
		EXPECT_STREQ(c.projectile, s_WeaponEditProjectileRef) << c.what;
		EXPECT_STREQ(c.entity, s_WeaponEditEntityRef) << c.what;
	}
}

TEST_F(WeaponTool, GraphReferencesFillProjectileAndEntity)
{
	const struct {
		const char *what;
		// The descriptor is empty in these cases, so the projectile and entity fields can be
		// filled from the graph alone. A bare name such as "rocket" is not taken, since a graph
		// reference needs the colon of a catalog id.
		std::string graph;
		const char *projectile, *entity;
	} cases[] = {
		{ "projectile and entity refs of the graph",
			"{ \"nodes\": [ { \"params\": { \"projectile_ref\": \"user:rocket\", \"entity_ref\": \"user:mine\" } } ] }",
			"user:rocket", "user:mine" },
		{ "a payload ref stands in for the entity", "{ \"params\": { \"payload_ref\": \"user:payload\" } }", "",
			"user:payload" },
		{ "graph refs without ':' are not taken", "{ \"projectile_ref\": \"rocket\", \"entity_ref\": \"mine\" }", "", "" },
	};
	int n = 0;
	for (const auto &c : cases) {
		assetCatalogClear();
		assetCatalogInit();
		const std::string path =
			archive("graph" + std::to_string(n++) + ".qvweapon", { { "weapon.ini", "" }, { "behavior.graph.json", c.graph } });
		weapon("mod:g", "G", path);
		start("mod:g");
		ASSERT_TRUE(s_WeaponEditActive) << c.what;
		EXPECT_STREQ(c.projectile, s_WeaponEditProjectileRef) << c.what;
		EXPECT_STREQ(c.entity, s_WeaponEditEntityRef) << c.what;
	}
}

TEST_F(WeaponTool, TemplateStartNamesGraphNestedAndLog)
{
	const std::string nested = "{\n  \"schema\": \"qv.weapon_nested_payloads.v1\",\n  \"payloads\": [ 1 ]\n}\n";
	// The builder's own output serves as the archive's graph, which ensures that it is in the form
	// the builder writes. It carries the id in force at this point, not that of the template to
	// come.
	weaponGraphBuilderSeedSingleShot();
	const std::string seeded = weaponGraphBuilderText();
	const std::string path = archive("raduvu2.qvweapon",
		{ { "weapon.ini", "[weapon]\nname = Raduvu 2\n" }, { "behavior.graph.json", seeded },
			{ "nested_payloads.json", nested } });
	weapon("mod:raduvu2", "Raduvu 2", path, "base:gun_hi", 1);
	// These two values stand for leftovers of an earlier edit. The start must clear them, as this
	// weapon supplies neither an import path nor a texture.
	snprintf(s_WeaponImportModelPath, sizeof(s_WeaponImportModelPath), "old.obj");
	snprintf(s_WeaponEditTextureRef, sizeof(s_WeaponEditTextureRef), "base:old");

	// The sequence is taken before the start so that only log lines written afterwards are
	// counted.
	const u32 since = sysLogEntryGetSequence();
	start("mod:raduvu2");
	EXPECT_TRUE(s_WeaponEditActive);
	EXPECT_TRUE(s_WeaponTemplateMenuOpen);
	EXPECT_STREQ("Template ready. Edit fields, then save as a weapon mod.", weaponStatusText());
	EXPECT_TRUE(weaponStatusOk());
	EXPECT_STREQ("mod:raduvu2", s_WeaponEditTemplateId);
	EXPECT_EQ(path, std::string(s_WeaponEditTemplateArchive));
	EXPECT_TRUE(s_WeaponEditDualWieldable);
	EXPECT_STREQ("Raduvu 2 Custom", weaponEditDisplayName());
	// The slug comes from the display name: "Raduvu 2 Custom" is put in lower case, its spaces
	// become underscores and "weapon_" goes in front. The catalog id is "mod:" followed by that
	// slug.
	EXPECT_STREQ("weapon_raduvu_2_custom", s_WeaponEditSlug);
	EXPECT_STREQ("mod:weapon_raduvu_2_custom", weaponEditCatalogId());
	// The descriptor names no model, so the model given at registration is used.
	EXPECT_STREQ("base:gun_hi", s_WeaponEditModelRef);
	EXPECT_STREQ("", s_WeaponEditTextureRef);
	EXPECT_STREQ("", s_WeaponImportModelPath);
	EXPECT_EQ(nested, std::string(s_WeaponEditNested));
	// The template's graph, now under the new catalog id, loaded and regenerated.
	EXPECT_NE(nullptr, strstr(weaponGraphBuilderText(), "\"asset_id\": \"mod:weapon_raduvu_2_custom\""));
	EXPECT_EQ(2, weaponGraphBuilderModel()->node_count);
	// The expected text stops after the opening quote because the path that follows depends on the
	// working directory.
	EXPECT_EQ(1, logCount("WEAPONMOD.TEMPLATE.START template=mod:raduvu2 display='Raduvu 2 Custom' "
						  "catalog=mod:weapon_raduvu_2_custom dual=1 archive='",
					 since));
	// The save functions are declared weak, so their addresses are null when the save is not
	// linked, and calling one would crash. Where they exist, the start must have passed on the new
	// name without opening the save window.
	if (weaponSaveDisplayName) {
		EXPECT_STREQ("Raduvu 2 Custom", weaponSaveDisplayName());
		EXPECT_FALSE(weaponSaveModalIsOpen());
	}

	// A weapon without name or nested list: the id names it, the empty list is written.
	const std::string bare = archive("bare.qvweapon", { { "weapon.ini", "" } });
	weapon("mod:Bare", "", bare);
	start("mod:Bare");
	EXPECT_STREQ("mod:Bare Custom", weaponEditDisplayName());
	EXPECT_STREQ("weapon_mod_bare_custom", s_WeaponEditSlug);
	// The template before this one was dual wieldable, so false shows that the flag is set anew
	// from each weapon.
	EXPECT_FALSE(s_WeaponEditDualWieldable);
	EXPECT_STREQ("{\n  \"schema\": \"qv.weapon_nested_payloads.v1\",\n  \"asset_id\": \"mod:weapon_mod_bare_custom\",\n"
				 "  \"payloads\": []\n}\n",
		s_WeaponEditNested);
	// No graph in the archive: the empty graph does not load, so the Single Shot seed stands.
	EXPECT_EQ(2, weaponGraphBuilderModel()->node_count);
	EXPECT_STREQ("fire.hitscan", weaponGraphBuilderModel()->nodes[1].kind);
	EXPECT_NE(nullptr, strstr(weaponGraphBuilderText(), "\"asset_id\": \"mod:weapon_mod_bare_custom\""));

	// A name made only of punctuation has no slug: the default one is used.
	weapon("mod:punct", "!!!", bare);
	start("mod:punct");
	EXPECT_STREQ("weapon_custom", s_WeaponEditSlug);
	EXPECT_STREQ("mod:weapon_custom", weaponEditCatalogId());
}

TEST_F(WeaponTool, OversizedGraphPreviewIsCutAndTheSeedStands)
{
	weaponGraphBuilderSeedDualFireModes();
	std::string big = weaponGraphBuilderText();
	// The padding is spaces only, put before the last two characters, so the start of the text is
	// still that of a real graph. It pushes the text past the 8192-byte preview buffer, and the
	// part kept has lost its end and cannot load.
	big.insert(big.size() - 2, std::string(9000, ' '));
	ASSERT_GE(big.size(), 8192u);
	const std::string path = archive("big.qvweapon", { { "weapon.ini", "" }, { "behavior.graph.json", big } });
	weapon("mod:big", "Big", path);
	start("mod:big");
	const std::string preview = s_WeaponGraphPreview;
	EXPECT_EQ(8188u, preview.size());
	EXPECT_EQ("\n...", preview.substr(preview.size() - 4));
	EXPECT_TRUE(s_WeaponEditActive);
	// The two nodes are those of the Single Shot seed. The start goes ahead with the seed when the
	// graph cannot be loaded, so `s_WeaponEditActive` does not show that the template's own graph
	// was taken.
	EXPECT_EQ(2, weaponGraphBuilderModel()->node_count);
	EXPECT_STREQ("event.trigger_pressed", weaponGraphBuilderModel()->nodes[0].kind);
	EXPECT_STREQ("fire.hitscan", weaponGraphBuilderModel()->nodes[1].kind);
}

TEST_F(WeaponTool, RefusedStartsChangeNothing)
{
	const std::string path = archive("ok.qvweapon", { { "weapon.ini", "model_ref = base:kept\n" } });
	weapon("mod:ok", "Ok", path);
	weapon("base:missing", "Missing", "", "", 0, true);
	start("mod:ok");
	ASSERT_TRUE(s_WeaponEditActive);

	weaponToolStartTemplate(nullptr);
	EXPECT_STREQ("Select a weapon before creating a template", weaponStatusText());
	EXPECT_FALSE(weaponStatusOk());

	// The load inside `start` replaces the previews with empty ones, but the edit fields still
	// hold the earlier template. They may change only once the archive is known to be usable, or a
	// refused start would destroy work in progress.
	start("base:missing");
	EXPECT_STREQ("Template archive is not available yet", weaponStatusText());
	EXPECT_FALSE(weaponStatusOk());
	EXPECT_STREQ("mod:ok", s_WeaponEditTemplateId);
	EXPECT_STREQ("base:kept", s_WeaponEditModelRef);
	EXPECT_STREQ("Ok Custom", weaponEditDisplayName());

	// A template from a weapon other than the loaded one loads that weapon's previews first.
	snprintf(s_WeaponSelectedId, sizeof(s_WeaponSelectedId), "base:missing");
	// Leaves base:missing as the loaded weapon, with nothing to copy from. The next call passes a
	// different entry, so using the previews as they stand would fail.
	weaponToolLoadSelected();
	weaponToolStartTemplate(assetCatalogResolve("mod:ok"));
	EXPECT_STREQ("Template ready. Edit fields, then save as a weapon mod.", weaponStatusText());
	EXPECT_EQ(path, std::string(s_WeaponEditTemplateArchive));
}

TEST_F(WeaponTool, FilePreviewsAndTheModalsMirroredStatus)
{
	const std::string file = m_Dir + "/graph.json";
	zipfix::writeFile(file, "0123456789");
	// A file preview is cut to four characters and the terminator without any marker, unlike
	// `weaponCopyPreview`, which ends cut text in dots.
	char small[5] = "junk";
	EXPECT_TRUE(weaponReadTextFilePreview(file.c_str(), small, sizeof(small)));
	EXPECT_STREQ("0123", small);
	char whole[64];
	EXPECT_TRUE(weaponReadTextFilePreview(file.c_str(), whole, sizeof(whole)));
	EXPECT_STREQ("0123456789", whole);
	EXPECT_FALSE(weaponReadTextFilePreview((m_Dir + "/missing.json").c_str(), whole, sizeof(whole)));
	// The buffer still held the digits of the read before, so an empty string shows that a failed
	// read clears it.
	EXPECT_STREQ("", whole);
	EXPECT_FALSE(weaponReadTextFilePreview("", whole, sizeof(whole)));

	// While the save modal is open every creator status shows there too.
	if (!weaponOpenSaveModal) {
		// The file checks above have already run when the test is skipped. One weak function is
		// tested for the whole group, so the save functions must be linked together or not at all.
		GTEST_SKIP() << "the save is not linked";
	}
	const std::string path = archive("m.qvweapon", { { "weapon.ini", "" } });
	weapon("mod:m", "M", path);
	start("mod:m");
	weaponOpenSaveModal();
	ASSERT_TRUE(weaponSaveModalIsOpen());
	weaponSetStatus(false, "Graph validation passed?");
	EXPECT_STREQ("Graph validation passed?", weaponSaveStatusText());
	weaponSaveCloseModal();
	weaponSetStatus(true, "after");
	// Closing the window ends the mirroring but does not erase its text: the later "after" reaches
	// the creator's status alone.
	EXPECT_STREQ("Graph validation passed?", weaponSaveStatusText());
}

// [SECTION] list view

TEST_F(WeaponTool, ListViewSelectsPreviewsAndStarts)
{
	qvguiModdingHubShowTool(9);
	frame();
	frame();
	EXPECT_TRUE(sawText("No weapon assets registered."));
	EXPECT_TRUE(sawText("Select a weapon."));

	const std::string path = archive("b.qvweapon", { { "weapon.ini", "[weapon]\nname = beta\n" } });
	weapon("mod:beta", "beta", path);
	weapon("base:alpha", "Alpha", "", "", 0, true);
	// The name is empty, so the row is labelled with the id. Its archive does not exist, which is
	// harmless as long as the row is merely listed.
	weapon("mod:zed", "", m_Dir + "/zed.qvweapon");
	// Drops the texts of the empty list, so that the checks below can be met only by frames drawn
	// with the three weapons registered.
	s_Texts.clear();
	frame();
	frame();
	// The first row by shown name becomes the selection and its previews load.
	EXPECT_STREQ("base:alpha", s_WeaponSelectedId);
	EXPECT_STREQ("base:alpha", s_WeaponLoadedId);
	EXPECT_TRUE(sawText("Base"));
	EXPECT_TRUE(sawText("Base weapon is read-only; templates save as a new mod."));
	EXPECT_TRUE(sawText("(weapon.ini unavailable)"));
	QvguiRecItem it;
	EXPECT_TRUE(qvguiItemRecFind("##modhub", "Alpha", &it));
	EXPECT_TRUE(qvguiItemRecFind("##modhub", "mod:zed", &it));

	// Alpha has no archive, so the button is shown but the start is refused. The creator stays
	// closed, and "Open Creator" is not offered because no template is active yet.
	ASSERT_TRUE(menuClick("##modhub", "Use as Template"));
	EXPECT_STREQ("Template archive is not available yet", weaponStatusText());
	EXPECT_FALSE(s_WeaponTemplateMenuOpen);
	EXPECT_FALSE(qvguiItemRecFind("##modhub", "Open Creator", &it));

	const u32 picked = sysLogEntryGetSequence();
	// The click on the row selects and loads in one step; the single status line in the log shows
	// that the preview was not loaded again on each frame.
	ASSERT_TRUE(menuClick("##modhub", "beta"));
	EXPECT_EQ(1, logCount("MODHUB: weapon status ok: Loaded weapon archive preview", picked));
	s_Texts.clear();
	frame();
	EXPECT_STREQ("mod:beta", s_WeaponLoadedId);
	EXPECT_STREQ("Loaded weapon archive preview", weaponStatusText());
	EXPECT_TRUE(sawText("Mod weapon can be cloned into a new self-contained .qvweapon."));
	EXPECT_TRUE(sawText("[weapon]\nname = beta\n"));

	const u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(menuClick("##modhub", "Use as Template"));
	EXPECT_EQ(1, logCount("WEAPONMOD.TEMPLATE.START template=mod:beta display='beta Custom'", since));
	EXPECT_TRUE(s_WeaponTemplateMenuOpen);

	// Back in the list, the started template can be opened again.
	s_WeaponTemplateMenuOpen = false;
	frame();
	frame();
	ASSERT_TRUE(menuClick("##modhub", "Open Creator"));
	EXPECT_TRUE(s_WeaponTemplateMenuOpen);
	EXPECT_STREQ("mod:beta", s_WeaponEditTemplateId);
}

} // namespace
