// A stage whose graphs, setup or pads cannot be compiled ends the process with the scenario runtime's fallback
// error (the real one: this binary links the scenario library).
#include <gtest/gtest.h>

#include <stdlib.h>

#include "game/setup.h"
#include "lang_fixture.h"
#include "lib/vars.h"
#include "setup_block.h"
#include "setup_fakes.h"

namespace {

void loadStage()
{
	g_Vars.stagenum = 0x20;
	setupLoadFiles(0x20);
}

TEST(SetupDeathTest, MissingSourcesEndWithTheFallbackText)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	struct Case {
		const char *name;
		bool graphs, setup;
		const char *text;
	} cases[] = {
		{"graphs", false, true, "ASSET.FALLBACK: Scenario stage .* cannot use legacy level graph id=.*level graph activation failed"},
		{"setup", true, false, "ASSET.FALLBACK: Scenario stage .* cannot use legacy setup id=.*setup source compile failed"},
		{"pads", true, true, "ASSET.FALLBACK: Scenario stage .* cannot use legacy pads id=.*pads source compile failed"},
	};
	char dir[] = "/tmp/qv_setup_langXXXXXX";
	ASSERT_TRUE(mkdtemp(dir));
	qvtest::registerTextBank(dir, 10, 1);
	for (const Case &c : cases) {
		setupFakesReset();
		setupFakes().graphsActivate = c.graphs;
		if (c.setup) {
			qvtest::SetupBlockBuilder b;
			b.add("prop", {{"modelnum", 7}, {"pad", 0}});
			setupFakes().setupBlock = b.build();
		}
		EXPECT_EXIT(loadStage(), ::testing::ExitedWithCode(1), c.text) << c.name;
	}
}

} // namespace
