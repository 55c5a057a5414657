// The built program on the fixture ROM under Xvfb: the title's first frames
// draw only with programs the render thread was asked to make ahead while
// the boot overlay showed. Whether each one was made ahead or, on a fast
// start, on first use after all depends on the machine; which ones a frame
// made on first use does not, so that is what is checked.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "gfx_opengl.h"
#include "program_run.h"

namespace {

using Id = std::pair<unsigned long long, unsigned>;

/* The programs the log says were made, by how. */
std::set<Id> made(const std::string &out, const char *how)
{
	std::set<Id> ids;
	const std::string head = "R3D: program ";
	for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
		const size_t end = out.find('\n', at);
		const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
		unsigned long long id0 = 0;
		unsigned id1 = 0;
		if (line.find(how) != std::string::npos && sscanf(line.c_str() + head.size(), "%llx, %x", &id0, &id1) == 2) {
			ids.insert({id0, id1});
		}
	}
	return ids;
}

TEST(GfxGlProgram, TheTitlesFirstFramesDrawOnlyWithProgramsAskedForAhead)
{
	size_t n = 0;
	const GfxProgramId *list = gfx_opengl_first_frame_programs(&n);
	std::set<Id> asked;
	for (size_t i = 0; i < n; i++) {
		asked.insert({(unsigned long long)list[i].id0, (unsigned)list[i].id1});
	}
	ASSERT_EQ(asked.size(), n) << "a program is asked for twice";

	const std::string dir = "title_programs";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	// The legal screen's first frames on the fixed step, then the script's exit.
	std::ofstream(dir + "/frames.json") << programrun::FrameKeyScript{30}.exit().json("title_programs", 120);
	const int rc = programrun::run(dir, "--savedir ./save --verbose --no-update-check --smoke frames.json",
		"SMOKE: result=", "wait $pid");
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	ASSERT_TRUE(programrun::inOrder(out, {"INTRO: mainLoop - entering tick loop", "SMOKE: result=scripted_exit"}));

	const std::set<Id> ahead = made(out, " made ahead");
	const std::set<Id> onUse = made(out, " made on first use");
	ASSERT_FALSE(onUse.empty() && ahead.empty()) << "the title drew with no program at all\n" << out;
	for (const Id &id : onUse) {
		char name[48];
		snprintf(name, sizeof(name), "%llx, %x", id.first, id.second);
		EXPECT_TRUE(asked.count(id)) << "program " << name << " was not asked for ahead";
	}
	// Nothing is made ahead that was not asked for, nor made twice.
	for (const Id &id : ahead) {
		EXPECT_TRUE(asked.count(id));
		EXPECT_FALSE(onUse.count(id));
	}
}

} // namespace
