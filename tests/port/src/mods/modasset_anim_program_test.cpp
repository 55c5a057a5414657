// The program on the fixture ROM with a mods folder holding an animation
// component whose source is a GLB from the shared writer: the catalog probe
// compiles it readably, builds its clip and activates it; the block's size
// is the python encoder's; python reads the cache file; a second start hits
// the cache. A cubic-spline source is refused and stays inactive. Both runs
// end by themselves with status 0.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "program_run.h"
#include "zip_fixture.h"

namespace {

// Three samplers with different key times share one animation. The longest has three keys, which
// gives the frame count of 3 asserted below although the translation has two. The name "walk" and
// the three channels come back in the log line and in the cache file's "walk 3 3".
const char *const k_Walk = R"({"format": "glb", "nodes": 3, "animations": [{"name": "walk",
  "samplers": [{"times": [0, 0.5, 1.5], "values": [[0,0,0,1], [0.2,0,0,0.98], [0,0.6,0,0.8]]},
               {"times": [0, 1.5], "values": [[0.5,1,-2], [-0.25,3,2]]},
               {"times": [0, 1, 1.5], "values": [[1,1,1], [2,2,2], [1,1,1]], "interpolation": "STEP"}],
  "channels": [{"sampler": 0, "node": 0, "path": "rotation"}, {"sampler": 1, "node": 2, "path": "translation"},
               {"sampler": 2, "node": 2, "path": "scale"}]}],
  "extras": {"qv_anim_flags": 1, "qv_cut_skip_frames": [1]}})";

// A cubic-spline key stores in-tangent, value and out-tangent, so two keys need 2 * 3 = 6 values.
// The table has the right length for its mode, which leaves the interpolation as the reason for
// refusal.
const char *const k_Cubic = R"({"format": "glb", "nodes": 1, "animations": [{"samplers": [{"times": [0, 1],
  "values": [[0,0,0,1], [0,0,0,1], [0,0,0,1], [0,0,0,1], [0,0,0,1], [0,0,0,1]], "interpolation": "CUBICSPLINE"}],
  "channels": [{"sampler": 0, "node": 0, "path": "rotation"}]}]})";

// Returns the output and drops the exit status, so a failing command shows in the caller as text
// that doesn't parse or match.
std::string sh(const std::string &cmd)
{
	std::string out;
	zipfix::shell(cmd, &out);
	return out;
}

// Returns void because gtest's ASSERT macros need it. A failed ASSERT leaves this helper but not
// the calling test, which is still marked as failed.
void component(const std::string &mods, const std::string &name, const std::string &id, const std::string &desc)
{
	// The folder name mod_x comes back as the first level of the cache path, mod-cache/mod_x, that
	// the tests look into.
	const std::string folder = mods + "/mod_x/_components/animations/" + name;
	ASSERT_EQ(0, zipfix::shell("mkdir -p '" + folder + "'"));
	zipfix::writeFile(folder + "/animation.ini", "[animation]\ncatalog_id = " + id + "\nanimation_file = " + name + ".glb\n");
	zipfix::writeFile(folder + "/" + name + ".json", desc);
	ASSERT_EQ(0, zipfix::shell(QV_PYTHON3 " " QV_FIXTURES_DIR "/gltf_writer.py '" + folder + "/" + name + ".json' '" + folder
							   + "/" + name + ".glb'"));
	// The description was input for the writer; removing it leaves just the ini and the GLB for
	// the program to find.
	ASSERT_EQ(0, zipfix::shell("rm '" + folder + "/" + name + ".json'"));
}

TEST(ModAnimationProgram, ComponentClipActivatesThroughTheCatalogAndHitsTheCache)
{
	const std::string dir = "modanim_program";
	// Clearing the save folder matters: a cache from an earlier test run would turn the first
	// start into a cache hit and the "cached external animation" line would be absent.
	ASSERT_EQ(0, zipfix::shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir + "/mods'"));
	component(dir + "/mods", "walk", "mod:walk", k_Walk);
	zipfix::writeFile(dir + "/idle.json", R"({"scenario_name": "idle", "timeout_seconds": 120, "fixed_step": true,
		"input_sequence": [{"at_frame": 100000, "type": "wait"}]})");
	const std::string glb = dir + "/mods/mod_x/_components/animations/walk/walk.glb";
	// The final 0 asks the encoder for the source's own frame count. Parsing without exceptions
	// turns bad python output into a discarded value, which the is_object check reports.
	const nlohmann::json ref = nlohmann::json::parse(sh(QV_PYTHON3 " " QV_FIXTURES_DIR "/animclip_ref.py encode '" + glb + "' 0"),
		nullptr, false);
	ASSERT_TRUE(ref.is_object());
	// Two hex digits stand for one byte.
	const size_t bytes = ref["hex"].get<std::string>().size() / 2;
	const int frames = ref["row"]["numframes"].get<int>();
	ASSERT_EQ(3, frames);

	const std::string args = "--savedir ./save --debug-seed 7 --debug-load-catalog-assets animation=mod:walk "
							 "--debug-load-catalog-assets-source-only --debug-exit-after-catalog-probes --smoke idle.json";
	const std::string source = "source=./mods/mod_x/_components/animations/walk/walk.glb";
	// Waits for the program to end by itself.
	ASSERT_EQ(0, programrun::run(dir, args, "no line stops this wait early"));
	std::string out = programrun::readFile(dir + "/out.txt");
	// The newline after the byte count makes the whole number match: without it an expected 13
	// would also be found in 130.
	EXPECT_TRUE(programrun::inOrder(out,
		{ "MODASSET.COMPILER: cached external animation 'mod:walk' " + source + " cache=$S/mod-cache/mod_x/mod_walk/",
			"MODASSET.COMPILER: built animation clip 'mod:walk' " + source
				+ " clips=1 channels=3 frames=3 boundary=animtableentry",
			"CATALOG.LIFECYCLE.ACTIVATE: activated animation clip 'mod:walk' frames=3",
			"BOOT: --debug-load-catalog-assets animation id='mod:walk' clip=",
			"bytes=" + std::to_string(bytes) + "\n", "SMOKE: result=scripted_exit" }))
		<< out;
	// glibc prints a null pointer as (nil), so this shows that the probe got a clip block.
	EXPECT_EQ(std::string::npos, out.find("clip=(nil)")) << out;
	// The colon of the id mod:walk becomes an underscore in the folder name.
	const std::string cache = sh("cd '" + dir + "/save/mod-cache/mod_x/mod_walk' && ls");
	EXPECT_NE(std::string::npos, cache.find(".qvanimation.json")) << cache;
	EXPECT_NE(std::string::npos, cache.find(".qvmc")) << cache;
	EXPECT_EQ("walk 3 3\n", sh("cd '" + dir + "/save/mod-cache/mod_x/mod_walk' && " QV_PYTHON3 " -c \"import json, glob; "
							   "d = json.load(open(glob.glob('*.qvanimation.json')[0])); "
							   "print(d['clip_name'], d['channel_count'], d['frame_count'])\""));

	// Same folder and arguments, with the save folder left as the first run filled it; that is
	// what makes the hit possible.
	ASSERT_EQ(0, programrun::run(dir, args, "no line stops this wait early"));
	out = programrun::readFile(dir + "/out.txt");
	// A hit covers the readable files and not the clip block: the block is built again from the
	// GLB and must come out at the same size.
	EXPECT_TRUE(programrun::inOrder(out, { "MODASSET.COMPILER: cache hit for external animation 'mod:walk' " + source,
											 "MODASSET.COMPILER: built animation clip 'mod:walk'",
											 "CATALOG.LIFECYCLE.ACTIVATE: activated animation clip 'mod:walk' frames=3",
											 "bytes=" + std::to_string(bytes) + "\n" }))
		<< out;
	EXPECT_EQ(std::string::npos, out.find("MODASSET.COMPILER: cached external")) << out;
}

// The readable compile accepts this source and logs it as cached; the refusal comes later, when
// the clip is built. The program still exits with status 0, so the log is what tells failure from
// success.
TEST(ModAnimationProgram, CubicSplineSourceStaysInactive)
{
	const std::string dir = "modanim_cubic_program";
	ASSERT_EQ(0, zipfix::shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir + "/mods'"));
	component(dir + "/mods", "spin", "mod:spin", k_Cubic);
	zipfix::writeFile(dir + "/idle.json", R"({"scenario_name": "idle", "timeout_seconds": 120, "fixed_step": true,
		"input_sequence": [{"at_frame": 100000, "type": "wait"}]})");
	const std::string args = "--savedir ./save --debug-seed 7 --debug-load-catalog-assets animation=mod:spin "
							 "--debug-load-catalog-assets-source-only --debug-exit-after-catalog-probes --smoke idle.json";
	ASSERT_EQ(0, programrun::run(dir, args, "no line stops this wait early"));
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_TRUE(programrun::inOrder(out,
		{ "MODASSET.COMPILER: cached external animation 'mod:spin'",
			"MODASSET.COMPILER: animation source invalid for 'mod:spin': ./mods/mod_x/_components/animations/spin/spin.glb "
			"(gltf_animation_interpolation_not_supported)",
			"CATALOG.LIFECYCLE.ACTIVATE: 'mod:spin' external animation clip build failed",
			"BOOT: --debug-load-catalog-assets result type=animation id='mod:spin' result=FAIL state=0 payload=0",
			"SMOKE: result=scripted_exit" }))
		<< out;
	// The ordered list above can't rule out an extra line, so the absence of an activation is
	// checked by itself.
	EXPECT_EQ(std::string::npos, out.find("activated animation clip 'mod:spin'")) << out;
}

} // namespace
