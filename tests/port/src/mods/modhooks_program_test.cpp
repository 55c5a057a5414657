/*
 * Mod textures on the released program: a mod's texture component holding a magenta and black PNG, named by a material of a
 * mesh placed as a setup object on the fixture stage, is loaded by the texture loader through the public image hook
 * and shows magenta where the mesh is drawn. Two more components, a 300 x 300 PNG and a truncated one, are logged
 * with their numbers and paths, recorded as fallbacks, and the run still ends 0. Mod animation clips: one for an
 * animation the game loads at start-up, one for the animation a standing guard plays (its pose on the capture follows
 * the clip), and a base animation loaded through the catalog, which leaves the console animation playing.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "screen_capture.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\nTextureFilter=0\n";

const char *const kModel = "base:model_unlabeled_a_variant_d";

/* Writes idle.json: a fixed-step script that captures frame `frame` to `file` and exits on the next; an older
 * capture is removed first. */
void writeCaptureScript(const std::string &dir, int frame, const std::string &file)
{
	std::ofstream(dir + "/idle.json") << R"({"scenario_name": "idle", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [
		{"at_frame": )" << frame << R"(, "type": "capture", "file": ")" << file << R"("},
		{"at_frame": )" << frame + 1 << R"(, "type": "exit"}]})";
	remove((dir + "/" + file).c_str());
}

/* A mod's animation component `name` for the animation catalogId, its glTF written by the fixture's glTF writer
 * from the description `json`. */
void animationComponent(const std::string &dir, const std::string &name, const std::string &catalogId,
	const std::string &json)
{
	const std::string folder = dir + "/mods/mod_anim/_components/animations/" + name;
	ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
	std::ofstream(folder + "/animation.ini") << "[animation]\ncatalog_id = " << catalogId << "\nanimation_file = "
											  << name << ".glb\n";
	std::ofstream(folder + "/" + name + ".json") << json;
	const char *src = getenv("QV_SOURCE_DIR");
	ASSERT_EQ(0, system(("/usr/bin/python3 '" + std::string(src ? src : ".") + "/tests/fixtures/gltf_writer.py' '"
		+ folder + "/" + name + ".json' '" + folder + "/" + name + ".glb'").c_str()));
}

/* The probe's count of parts the animation moved, after its result line `result`; -1 (with a failure) when the
 * log has none. */
int probeChangedParts(const std::string &log, const std::string &result)
{
	const size_t at = log.find(" changed_parts=", log.find(result));
	EXPECT_NE(std::string::npos, at) << log;
	return at == std::string::npos ? -1 : atoi(log.c_str() + at + strlen(" changed_parts="));
}

/* Guard 100 on pad 4, 400 ahead of the start pad's eye, idling (its list only yields). */
const char *const kIdleGuardStage = "--solo-stage 0x30 --spawn 0 --pad 1:300:0:400 --chr "
	"4:base:vantis_combat:0x401:base:head_vantis_combat --ailist 0x401:0x0002.9,0x0003,0x0001.9,0x0004";

/* The idle guard's stage played to frame 120, captured to guard.png, with the probe sampling the guard's stand
 * animation; the exit status, with the log in `log`. */
int runIdleGuard(const std::string &dir, std::string *log)
{
	writeCaptureScript(dir, 120, "guard.png");
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke idle.json "
		"--debug-probe-animation-source base:animation_character_dc", "SMOKE: result=", ":", 120);
	*log = programrun::readFile(dir + "/out.txt");
	return rc;
}

/* The number of the guard's trace lines, each expected to hold `state`. */
size_t guardTraces(const std::string &log, const std::string &state)
{
	size_t traced = 0;
	for (size_t p = log.find("CHR.TRACE: smoke frame60="); p != std::string::npos;
		 p = log.find("CHR.TRACE: smoke frame60=", p + 1)) {
		EXPECT_NE(std::string::npos, log.substr(p, log.find('\n', p) - p).find(state)) << log.substr(p, 200);
		traced++;
	}
	return traced;
}

/* The white figures of the capture: the fixture body's flat figure. */
std::vector<screencap::Region> whiteFigures(const screencap::Image &img)
{
	return screencap::regions(img, {0, 0, 639, 479},
		[](screencap::Rgb p) { return p.r >= 235 && p.g >= 235 && p.b >= 235; }, 100);
}

/* Magenta, its right half black when `split`: a texture the program has no other way to draw (an unloaded one
 * shows as one flat colour). */
void writePng(const std::string &path, int w, int h, bool split, bool truncate)
{
	std::vector<unsigned char> px((size_t)w * h * 4);
	for (size_t i = 0; i < px.size(); i += 4) {
		const bool black = split && (int)(i / 4 % w) >= w / 2;
		px[i] = black ? 0 : 255, px[i + 1] = 0, px[i + 2] = black ? 0 : 255, px[i + 3] = 255;
	}
	std::string out;
	stbi_write_png_to_func(
		[](void *ctx, void *data, int size) { ((std::string *)ctx)->append((const char *)data, size); }, &out, w, h, 4,
		px.data(), w * 4);
	if (truncate) {
		out.resize(out.size() / 2);
	}
	std::ofstream(path, std::ios::binary) << out;
}

void textureComponent(const std::string &dir, const std::string &name, int w, int h, bool split, bool truncate)
{
	const std::string folder = dir + "/mods/mod_tex/_components/textures/" + name;
	ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
	std::ofstream(folder + "/texture.ini") << "[texture]\ncatalog_id = mod:" << name << "\nfile_path = " << name
										   << ".png\n";
	writePng(folder + "/" + name + ".png", w, h, split, truncate);
}

/* A mesh facing the player: a large quad over the view's centre spanning the mod image once and two small quads naming the broken
 * images, on a floor strip. */
std::string meshCommand(const std::string &dir)
{
	std::ofstream(dir + "/m.obj") << "mtllib model.mtl\n"
									 "v -10 4 0\nv 10 4 0\nv 10 0 0\nv -10 0 0\n"
									 "v -110 220 0\nv 110 220 0\nv 110 20 0\nv -110 20 0\n"
									 "v -150 260 0\nv -130 260 0\nv -130 240 0\nv -150 240 0\n"
									 "v 130 260 0\nv 150 260 0\nv 150 240 0\nv 130 240 0\n"
									 "vt 0 1\nvt 4 1\nvt 4 -3\nvt 0 -3\n"
									 "g m\nusemtl plain\nf 1 3 2\nf 1 4 3\n"
									 "usemtl magenta\nf 5/1 7/3 6/2\nf 5/1 8/4 7/3\n"
									 "usemtl big\nf 9/1 11/3 10/2\nf 9/1 12/4 11/3\n"
									 "usemtl cut\nf 13/1 15/3 14/2\nf 13/1 16/4 15/3\n";
	std::ofstream(dir + "/m.mtl") << "newmtl plain\nKd 1 1 1\n"
									 "newmtl magenta\nKd 1 1 1\nqv_texture_catalog = mod:magenta\n"
									 "newmtl big\nKd 1 1 1\nqv_texture_catalog = mod:big\n"
									 "newmtl cut\nKd 1 1 1\nqv_texture_catalog = mod:cut\n";
	std::ofstream(dir + "/m_mesh.json") << R"({"qv_kind": "mesh", "qv_schema_version": 1, "id": ")" << kModel
										<< R"(", "geometry": "model.obj"})";
	return "mkdir -p '" + dir + "/data/ntsc-final/meshes' && cd '" + dir + "' && /usr/bin/python3 -c \"import zipfile; "
		   "z = zipfile.ZipFile('data/ntsc-final/meshes/fixture_modtex.qvmesh', 'w'); z.write('m_mesh.json', "
		   "'manifest.json'); z.write('m.obj', 'model.obj'); z.write('m.mtl', 'model.mtl')\"";
}

TEST(ModTextureProgram, AModImageShowsOnTheStageAndBrokenImagesFallBack)
{
	const std::string dir = "modtex_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	textureComponent(dir, "magenta", 4, 4, true, false);
	textureComponent(dir, "big", 300, 300, false, false);
	textureComponent(dir, "cut", 16, 16, false, true);
	ASSERT_EQ(0, system(meshCommand(dir).c_str()));
	const std::string options = "--solo-stage 0x30 --spawn 0 --weapon-set --pad 1:300:0:300:0:-1 --object prop,4,"
		+ std::string(kModel);
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, options).c_str()));
	writeCaptureScript(dir, 180, "shot.png");
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke idle.json",
		"SMOKE: result=", ":", 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	EXPECT_TRUE(programrun::inOrder(log, {"REPEAT: fixed step on",
		std::string("MODASSET.COMPILER: built generated modeldef '") + kModel, "SMOKE: captured frame 180 to shot.png",
		"SMOKE: result=scripted_exit"}))
		<< log;
	EXPECT_NE(std::string::npos, log.find(" -> public image source \"./mods/mod_tex/_components/textures/magenta/magenta.png\" (entry "))
		<< log;
	EXPECT_NE(std::string::npos, log.find(", 4x4 RGBA32)")) << log;
	EXPECT_NE(std::string::npos, log.find("big/big.png\" (mod:big): the image exceeds the 255x255 runtime texture "
										  "header limit; using the console texture"))
		<< log;
	EXPECT_NE(std::string::npos,
		log.find("cut/cut.png\" (mod:cut): the image could not be decoded; using the console texture"))
		<< log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;

	screencap::Image img;
	ASSERT_TRUE(screencap::readPng(dir + "/shot.png", &img)) << "no capture";
	ASSERT_EQ(640, img.width);
	// The quad spans the image once about the crosshair: magenta to its left, black to its right.
	const int points[][3] = {{240, 180, 1}, {240, 240, 1}, {240, 300, 1}, {400, 180, 0}, {400, 240, 0}, {400, 300, 0}};
	for (const auto &p : points) {
		const screencap::Rgb c = img.at(p[0], p[1]);
		const bool ok = p[2] ? c.r >= 240 && c.g <= 15 && c.b >= 240 : c.r <= 15 && c.g <= 15 && c.b <= 15;
		EXPECT_TRUE(ok) << "(" << p[0] << "," << p[1] << "): " << (int)c.r << " " << (int)c.g << " " << (int)c.b;
	}
}

} // namespace

namespace {

/*
 * A mod clip for a console animation: a glTF component carrying the id of animation 41 (a row of the fixture's full
 * table) replaces that animation, so the engine's animation player, asked for 41 by the probe, gets the clip
 * generated from the glTF, and its frames move parts.
 */
TEST(ModAnimationProgram, AClipCarryingAConsoleAnimationsIdPlaysInItsPlace)
{
	const std::string dir = "modanim_clip_program";
	fixturestage::prepare(dir, "--chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	animationComponent(dir, "walk", "base:animation_character_ap",
		R"({"format": "glb", "nodes": 3, "animations": [{"name": "walk",
		"samplers": [{"times": [0, 0.5, 1.5], "values": [[0,0,0,1], [0.2,0,0,0.98], [0,0.6,0,0.8]]},
		             {"times": [0, 1.5], "values": [[0.5,1,-2], [-0.25,3,2]]}],
		"channels": [{"sampler": 0, "node": 0, "path": "rotation"}, {"sampler": 1, "node": 2, "path": "translation"}]}]})");
	if (HasFatalFailure()) {
		return;
	}
	const int rc = programrun::run(dir, "--savedir ./save --verbose --debug-probe-animation-source "
		"base:animation_character_ap", "debug-probe-animation-source result", ":", 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	EXPECT_TRUE(programrun::inOrder(log, {"BOOT: --debug-probe-animation-source request id='base:animation_character_ap'",
		"CATALOG: anim 41 -> generated clip \"./mods/mod_anim/_components/animations/walk/walk.glb\"",
		"BOOT: --debug-probe-animation-source result id='base:animation_character_ap' anim=41 result=OK"}))
		<< log;
	EXPECT_GT(probeChangedParts(log, "anim=41 result=OK"), 0) << log;
}

} // namespace

namespace {

/*
 * A mod clip for the animation a guard stands in: an unarmed human guard of the fixture stage enters its stand action
 * on its first tick, and the stand action plays animation 106 (base:animation_character_dc). A glTF clip carrying that
 * id turns the root 80 to 90 degrees about the view's axis, so the guard, a flat figure 50 wide and 170 tall on the
 * fixture body, is drawn lying on its side: as wide as it was tall and at most a third as high. The probe samples the
 * same animation through the engine's animation player.
 */
TEST(ModAnimationProgram, AStandingGuardTakesTheModClipForItsStandAnimation)
{
	const std::string dir = "modanim_guard_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font --body-model --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	animationComponent(dir, "lie", "base:animation_character_dc",
		R"({"format": "glb", "nodes": 1, "animations": [{"name": "lie",
		"samplers": [{"times": [0, 1], "values": [[0,0,0.70710678,0.70710678], [0,0,0.64278761,0.76604444]]}],
		"channels": [{"sampler": 0, "node": 0, "path": "rotation"}]}]})");
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, kIdleGuardStage).c_str()));
	std::string log;
	ASSERT_EQ(0, runIdleGuard(dir, &log)) << log;
	EXPECT_TRUE(programrun::inOrder(log, {"REPEAT: fixed step on",
		"CATALOG: anim 106 -> generated clip \"./mods/mod_anim/_components/animations/lie/lie.glb\"",
		"BOOT: --debug-probe-animation-source result id='base:animation_character_dc' anim=106 result=OK",
		"CHR: chrnum=100 made on pad 4", "SMOKE: captured frame 120 to guard.png", "SMOKE: result=scripted_exit"}))
		<< log;
	EXPECT_GT(probeChangedParts(log, "anim=106 result=OK"), 0) << log;
	// The guard stands (action 1) at every trace line: the action whose animation the clip replaces.
	EXPECT_GT(guardTraces(log, " chr=100 act=1 "), 0u) << log;
	for (const char *bad : {"FATAL", "replacement block shorter", "ERROR: AddressSanitizer", "runtime error:"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}

	screencap::Image img;
	ASSERT_TRUE(screencap::readPng(dir + "/guard.png", &img)) << "no capture";
	ASSERT_EQ(640, img.width);
	const std::vector<screencap::Region> figures = whiteFigures(img);
	ASSERT_EQ(1u, figures.size()) << "the guard's figure";
	const screencap::Box b = figures[0].box;
	const int w = b.x1 - b.x0 + 1, h = b.y1 - b.y0 + 1;
	// 170 units 400 away on a 480-row view of 60 degrees is about 175 pixels.
	EXPECT_GT(w, 140) << w << " x " << h;
	EXPECT_LT(w, 220) << w << " x " << h;
	EXPECT_GT(w, 2 * h) << "a figure lying on its side: " << w << " x " << h;
}

} // namespace

namespace {

/*
 * Loading a base animation through the catalog (here the probe; the AI graph's animation actions do the same) builds
 * its clip from the extracted archive but leaves the game on the console animation: the same idle guard without a mod
 * stays on its pad, standing. (The clip compiled back from the archive once took the animation's place, and the guard
 * drifted off its pad and out of view while it stood.)
 */
TEST(ModAnimationProgram, LoadingABaseAnimationLeavesTheConsoleAnimationPlaying)
{
	const std::string dir = "modanim_base_probe_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font --body-model --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, kIdleGuardStage).c_str()));
	std::string log;
	ASSERT_EQ(0, runIdleGuard(dir, &log)) << log;
	EXPECT_TRUE(programrun::inOrder(log, {"REPEAT: fixed step on",
		"CATALOG.LIFECYCLE.ACTIVATE: activated animation clip 'base:animation_character_dc'",
		"BOOT: --debug-probe-animation-source result id='base:animation_character_dc' anim=106 result=OK",
		"CHR: chrnum=100 made on pad 4", "SMOKE: captured frame 120 to guard.png", "SMOKE: result=scripted_exit"}))
		<< log;
	EXPECT_EQ(std::string::npos, log.find("CATALOG: anim 106 -> generated clip")) << log;
	EXPECT_GT(guardTraces(log, " chr=100 act=1 pos=(300.0,0.0,400.0) "), 0u) << log;

	screencap::Image img;
	ASSERT_TRUE(screencap::readPng(dir + "/guard.png", &img)) << "no capture";
	const std::vector<screencap::Region> figures = whiteFigures(img);
	ASSERT_EQ(1u, figures.size()) << "the guard's figure";
	const screencap::Box b = figures[0].box;
	EXPECT_GT(b.y1 - b.y0, 2 * (b.x1 - b.x0)) << "a figure standing up";
}

} // namespace
