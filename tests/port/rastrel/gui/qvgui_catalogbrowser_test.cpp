// The Catalog tab on the headless GUI over the real catalog and manifest:
// type names (numbers for the types without one), namespaces and their
// sort, the search and type filter with a rebuild only on change, the
// counts with mod assets in green, the manifest table and the texture
// self-test's failure line. Drawn text lines are recorded through the
// linker's wrapping of the unformatted text call.
#include "qvgui_fixture.h"

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "manifest.h"
#include "qvgui_catalogbrowser.h"
#include "system.h"

using namespace guitest;

namespace {
// The colour is kept with the text because the tab marks mod assets by colour alone in some
// columns.
struct Drawn {
	std::string text;
	ImVec4 color;
};
// Lives at file scope because the wrapper below is a free function with no access to the fixture.
std::vector<Drawn> s_Drawn;
} // namespace

extern "C" void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
// The name is the mangled form of ImGui::TextUnformatted(const char *, const char *). C linkage
// keeps it from being mangled again, since the linker matches the __wrap_ and __real_ names
// exactly.
extern "C" void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	// A null end means the text runs to its terminator. Text and colour are copied during the
	// call, because the caller may reuse its buffer or pop the colour right afterwards.
	s_Drawn.push_back({ end ? std::string(text, end) : std::string(text ? text : ""),
		ImGui::GetStyleColorVec4(ImGuiCol_Text) });
	// The real call still has to run, or the widgets would get no size and the layout would differ
	// from the program's.
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}

namespace {

class CatalogBrowser : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		assetCatalogInit();
		manifestClear(&g_CurrentLoadedManifest);
		// The browser keeps its row list between frames, so it is reset along with the catalog;
		// its rows are pool indices and would otherwise refer to the previous test's entries.
		qvguiCatalogBrowserResetForTests();
	}
	void TearDown() override
	{
		// The manifest and the catalog are globals, so they are emptied again for whichever test
		// runs next.
		manifestClear(&g_CurrentLoadedManifest);
		assetCatalogInit();
		GuiTest::TearDown();
	}
	// Registers an asset and sets the fields the tab reads. The entry is returned so that a test
	// can also set its runtime index.
	asset_entry *entry(const char *id, asset_type_e type, bool bundled = true,
		asset_load_state_t state = ASSET_STATE_REGISTERED)
	{
		asset_entry *e = assetCatalogRegister(id, type);
		e->enabled = 1;
		e->bundled = bundled ? 1 : 0;
		e->load_state = state;
		return e;
	}
	// One GUI frame with the tab in a window of its own, as the settings view's scrolling child holds it.
	void tabFrame(void)
	{
		// Only the newest frame's lines are kept, so a text found by drawn() was drawn in that
		// frame.
		s_Drawn.clear();
		ImGuiIO &io = ImGui::GetIO();
		io.DisplaySize = ImVec2(1280, 1024);
		// ImGui needs a positive time step for each frame; a fixed one keeps the frames alike.
		io.DeltaTime = 1.0f / 60.0f;
		ImGui::NewFrame();
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(1280, 1024));
		ImGui::Begin("##cat_tab_test", nullptr, ImGuiWindowFlags_NoSavedSettings);
		renderSettingsCatalog(1.0f);
		ImGui::End();
		ImGui::Render();
	}
	std::vector<std::string> rows(void)
	{
		std::vector<std::string> out;
		for (s32 i = 0; i < qvguiCatalogBrowserRowCount(); i++) {
			// A row holds a pool index, not an entry. An index that no longer resolves becomes
			// "(gone)", which fails the comparison instead of dereferencing null.
			const asset_entry *e = assetCatalogGetByIndex(qvguiCatalogBrowserRowPoolIndex(i));
			out.push_back(e ? e->id : "(gone)");
		}
		return out;
	}
	// Finds the first line that equals the text as a whole, spaces included. The pointer is into
	// s_Drawn, so it must not be used after the next tabFrame().
	const Drawn *drawn(const std::string &text)
	{
		for (const Drawn &d : s_Drawn) {
			if (d.text == text) {
				return &d;
			}
		}
		return nullptr;
	}
};

using Ids = std::vector<std::string>;

TEST(CatalogNames, TypesWithoutANameShowTheirNumber)
{
	// Types 28 and 31 are in range but have no name; 32 and -1 are just outside the range and give
	// "?".
	const struct {
		s32 type;
		const char *name;
	} cases[] = { { 0, "None" }, { 1, "Map" }, { 14, "Arena" }, { 19, "Game Mode" }, { 20, "Voice" }, { 27, "Entity" },
		{ 28, "Type 28" }, { 31, "Type 31" }, { 32, "?" }, { -1, "?" } };
	for (const auto &c : cases) {
		char buf[16];
		EXPECT_STREQ(c.name, qvguiCatalogTypeName(c.type, buf, sizeof(buf))) << c.type;
	}
}

TEST(CatalogNames, NamespacesAreTheTextBeforeTheFirstColon)
{
	// A second colon is ignored, and both an empty namespace and a missing colon read as "base".
	const struct {
		const char *id, *ns;
	} cases[] = { { "base:tower", "base" }, { "mymod:gun:x", "mymod" }, { ":odd", "base" }, { "plain", "base" } };
	for (const auto &c : cases) {
		char buf[64];
		EXPECT_STREQ(c.ns, qvguiCatalogNamespace(c.id, buf, sizeof(buf))) << c.id;
	}
}

TEST_F(CatalogBrowser, NamespaceSortComparesTheTextBeforeTheColon)
{
	// Without a colon an id compares by its first four characters; a tie puts the shorter namespace first.
	const char *ids[] = { "zeta:a", "base:b", "abcdef", "abc:x", "ab:c" };
	std::vector<s32> idx;
	for (const char *id : ids) {
		entry(id, ASSET_WEAPON);
		idx.push_back((s32)idx.size());
	}
	// Pool indices of a fresh catalog run in registration order.
	for (s32 i = 0; i < (s32)idx.size(); i++) {
		// The sort works on pool indices, so the expected orders below mean nothing unless index i
		// is the i-th id.
		ASSERT_STREQ(ids[i], assetCatalogGetByIndex(i)->id);
	}
	const struct {
		bool descending;
		Ids order;
	} cases[] = { { false, { "ab:c", "abc:x", "abcdef", "base:b", "zeta:a" } },
		{ true, { "zeta:a", "base:b", "abcdef", "abc:x", "ab:c" } } };
	for (const auto &c : cases) {
		std::vector<s32> v = idx;
		qvguiCatalogBrowserSortIndices(v.data(), (s32)v.size(), QVGUI_CATCOL_NAMESPACE, c.descending);
		Ids got;
		for (s32 i : v) {
			got.push_back(assetCatalogGetByIndex(i)->id);
		}
		EXPECT_EQ(c.order, got) << c.descending;
	}
	EXPECT_LT(qvguiCatalogNamespaceCompare("ab:c", "abc:x"), 0);
	// Only the part before the colon counts, so different ids in one namespace compare equal.
	EXPECT_EQ(0, qvguiCatalogNamespaceCompare("base:a", "base:zz"));
}

TEST_F(CatalogBrowser, SortColumnsOrderByTheirKeys)
{
	// These get pool indices 0, 1 and 2. In the source column the two bundled entries tie and keep
	// index order, b:a before a:b, which an order by id would reverse.
	entry("m:c", ASSET_WEAPON, false, ASSET_STATE_ACTIVE)->runtime_index = 5;
	entry("b:a", ASSET_ARENA, true, ASSET_STATE_LOADED)->runtime_index = -1;
	entry("a:b", ASSET_MAP, true, ASSET_STATE_REGISTERED)->runtime_index = 9;
	const struct {
		s32 column;
		Ids order;
	} cases[] = { { QVGUI_CATCOL_ID, { "a:b", "b:a", "m:c" } }, { QVGUI_CATCOL_TYPE, { "a:b", "m:c", "b:a" } },
		{ QVGUI_CATCOL_STATE, { "a:b", "b:a", "m:c" } }, { QVGUI_CATCOL_IDX, { "b:a", "m:c", "a:b" } },
		{ QVGUI_CATCOL_SRC, { "m:c", "b:a", "a:b" } } };
	for (const auto &c : cases) {
		std::vector<s32> v = { 0, 1, 2 };
		qvguiCatalogBrowserSortIndices(v.data(), 3, c.column, false);
		Ids got;
		for (s32 i : v) {
			got.push_back(assetCatalogGetByIndex(i)->id);
		}
		EXPECT_EQ(c.order, got) << c.column;
	}
}

TEST_F(CatalogBrowser, SearchAndTypeFilterRebuildOnlyOnChange)
{
	entry("base:alpha", ASSET_WEAPON);
	entry("mod1:alphabet", ASSET_WEAPON, false);
	entry("base:beta", ASSET_ARENA);
	entry("x:gamma", ASSET_WEAPON);
	tabFrame();
	EXPECT_EQ((Ids{ "base:alpha", "base:beta", "mod1:alphabet", "x:gamma" }), rows());
	const u32 first = qvguiCatalogBrowserRebuildCount();
	for (s32 i = 0; i < 5; i++) {
		tabFrame();
	}
	EXPECT_EQ(first, qvguiCatalogBrowserRebuildCount()) << "unchanged frames gather nothing";

	// The cases run in sequence and each one differs from the filter before it, so each must cost
	// exactly one rebuild. "Alpha" finds nothing because the search is case-sensitive.
	const struct {
		s32 type;
		const char *search;
		Ids rows;
	} cases[] = { { 0, "alpha", { "base:alpha", "mod1:alphabet" } }, { 0, "Alpha", {} },
		{ ASSET_WEAPON, "", { "base:alpha", "mod1:alphabet", "x:gamma" } }, { ASSET_ARENA, "a", { "base:beta" } },
		{ 0, "", { "base:alpha", "base:beta", "mod1:alphabet", "x:gamma" } } };
	for (const auto &c : cases) {
		const u32 before = qvguiCatalogBrowserRebuildCount();
		qvguiCatalogBrowserSetFilter(c.type, c.search);
		// The frame that sees the change marks the list; the next one gathers it.
		tabFrame();
		tabFrame();
		// A third, unchanged frame shows that the rebuild happens once and is not repeated.
		tabFrame();
		EXPECT_EQ(c.rows, rows()) << c.type << " '" << c.search << "'";
		EXPECT_EQ(before + 1, qvguiCatalogBrowserRebuildCount()) << c.search;
	}

	// A new entry grows the pool: gathered again.
	const u32 before = qvguiCatalogBrowserRebuildCount();
	entry("base:delta", ASSET_WEAPON);
	// One frame is enough here: a grown pool is gathered in the frame that notices it, unlike a
	// filter change.
	tabFrame();
	EXPECT_EQ(before + 1, qvguiCatalogBrowserRebuildCount());
	EXPECT_EQ(5, qvguiCatalogBrowserRowCount());
}

TEST_F(CatalogBrowser, CountsAndModAssetsInGreen)
{
	// The loaded count takes in the loaded and active states but not the enabled or registered
	// ones, so a and c make 2.
	entry("base:a", ASSET_WEAPON, true, ASSET_STATE_LOADED);
	entry("base:b", ASSET_WEAPON, true, ASSET_STATE_ENABLED);
	entry("mymod:c", ASSET_ARENA, false, ASSET_STATE_ACTIVE);
	entry("base:d", ASSET_FONT, true);
	tabFrame();
	s32 total = 0, loaded = 0, mods = 0, per[32] = {};
	qvguiCatalogBrowserCounts(&total, &loaded, &mods, per);
	EXPECT_EQ(4, total);
	EXPECT_EQ(2, loaded);
	EXPECT_EQ(1, mods);
	EXPECT_EQ(2, per[ASSET_WEAPON]);
	EXPECT_NE(nullptr, drawn("Total registered: 4"));
	EXPECT_NE(nullptr, drawn("  Loaded: 2"));
	EXPECT_NE(nullptr, drawn("  Mod-overridden: 1"));
	char line[64];
	// Rebuilds the tab's line exactly, with the name padded to twelve characters, because drawn()
	// does not match parts of a line.
	snprintf(line, sizeof(line), "%-12s  %d", "Weapon", 2);
	EXPECT_NE(nullptr, drawn(line));
	snprintf(line, sizeof(line), "%-12s  %d", "Type 29", 1);
	EXPECT_NE(nullptr, drawn(line)) << "a type without a name is counted by number";

	const Drawn *id = drawn("mymod:c");
	ASSERT_NE(nullptr, id);
	EXPECT_FLOAT_EQ(0.5f, id->color.x);
	EXPECT_FLOAT_EQ(1.0f, id->color.y);
	const Drawn *src = drawn("MOD");
	ASSERT_NE(nullptr, src);
	EXPECT_FLOAT_EQ(0.5f, src->color.x);
	EXPECT_FLOAT_EQ(1.0f, src->color.y);
	const Drawn *active = drawn("Active");
	ASSERT_NE(nullptr, active);
	EXPECT_FLOAT_EQ(0.4f, active->color.x);
	EXPECT_NE(nullptr, drawn("Type 29"));

	// A load-state change without a pool change shows once the sweep has passed the pool.
	assetCatalogSetLoadState("base:b", ASSET_STATE_ACTIVE);
	tabFrame();
	tabFrame();
	// Null is passed for the counts that are not wanted. The count rises from 2 to 3 as b moves
	// from enabled to active.
	qvguiCatalogBrowserCounts(nullptr, &loaded, nullptr, nullptr);
	EXPECT_EQ(3, loaded);
}

TEST_F(CatalogBrowser, ManifestSectionAndTextureSelfTest)
{
	tabFrame();
	EXPECT_NE(nullptr, drawn("No manifest loaded (not in a match or SP stage)"));
	EXPECT_NE(nullptr, drawn("FAIL: qvguiGetUiTexture() returned NULL")) << "no UI texture on the headless GUI";
	EXPECT_EQ(0, qvguiCatalogBrowserManifestRowCount());

	// Added out of order on purpose: the rows must come out as entries 1, 0 and 2, while the
	// manifest's own array stays as it was filled.
	manifestAddEntry(&g_CurrentLoadedManifest, "base:weapon_b", MANIFEST_TYPE_WEAPON, 3);
	manifestAddEntry(&g_CurrentLoadedManifest, "base:stage_a", MANIFEST_TYPE_STAGE, MANIFEST_SLOT_MATCH);
	manifestAddEntry(&g_CurrentLoadedManifest, "mod:body_c", MANIFEST_TYPE_BODY, 0);
	tabFrame();
	EXPECT_NE(nullptr, drawn("Entries: 3"));
	ASSERT_EQ(3, qvguiCatalogBrowserManifestRowCount());
	const char *order[] = { "base:stage_a", "base:weapon_b", "mod:body_c" };
	for (s32 i = 0; i < 3; i++) {
		// Each row gives an index into the manifest's entries, so the id is looked up through it.
		EXPECT_STREQ(order[i], g_CurrentLoadedManifest.entries[qvguiCatalogBrowserManifestRow(i)].id) << i;
	}
	EXPECT_NE(nullptr, drawn("all"));
	EXPECT_NE(nullptr, drawn("Stage"));
	// As whole lines are matched, the id "mod:body_c" cannot satisfy this; the namespace must be
	// drawn on its own.
	EXPECT_NE(nullptr, drawn("mod"));
}

} // namespace
