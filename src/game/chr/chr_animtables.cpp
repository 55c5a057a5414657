/*
 * The death and injury animation tables of the races: per hit part a list
 * of death rows and a list of injury rows for humans and Zozevo (the other
 * three races have only an empty row 0), the special deaths the AI lists
 * choose, the deaths slumped against a wall, and the throws by explosions
 * with the rows that suit each of eight directions.
 *
 * A row list ends at a row whose animnum is not positive; the counts of the
 * hit-part rows are taken at start-up (raceInitAnims). The rows and their
 * sizes are the game's; where only a list's size is known the list is
 * filled by the project's own rows (marked PLACEHOLDER below), so a stage
 * or a test may install its own tables in g_AnimTablesByRace.
 *
 * Index:
 *   [SECTION] row builders
 *   [SECTION] hit-part tables
 *   [SECTION] special, slumped and thrown deaths
 */
#include <stddef.h>

#include <array>

#include "game/body.h"

namespace {

// [SECTION] row builders

constexpr s16 ANIM_DEATH_001A = 0x1a;
constexpr s16 ANIM_DEATH_001C = 0x1c;
constexpr s16 ANIM_DEATH_0020 = 0x20;
constexpr s16 ANIM_DEATH_0021 = 0x21;
constexpr s16 ANIM_DEATH_0022 = 0x22;
constexpr s16 ANIM_0019 = 0x19;
constexpr s16 ANIM_0082 = 0x82;
constexpr s16 ANIM_0089 = 0x89;
constexpr s16 ANIM_008A = 0x8a;
constexpr s16 ANIM_022B = 0x22b;
constexpr s16 ANIM_022C = 0x22c;
constexpr s16 ANIM_022D = 0x22d;
constexpr s16 ANIM_022E = 0x22e;
constexpr s16 ANIM_0257 = 0x257;
constexpr s16 ANIM_SPECIALDIE_FALLBACK = 609;
constexpr s16 ANIM_SPECIALDIE_ROLL1 = 610;
constexpr s16 ANIM_SPECIALDIE_ROLL2 = 611;
constexpr s16 ANIM_SPECIALDIE_ROLL3 = 615;
constexpr s16 ANIM_SPECIALDIE_OVERRAILING = 616;
constexpr s16 ANIM_033F = 0x33f;

constexpr animtablerow END = {0, 0, 0, 0, 0, -1, -1};

constexpr animtablerow s_row(s16 animnum, s32 flip, f32 endframe = -1, f32 speed = 0.5f, u32 push = 0,
		f32 thud1 = -1, f32 thud2 = -1)
{
	return {animnum, flip, endframe, speed, push, thud1, thud2};
}

/*
 * PLACEHOLDER (the project's own, copied from nothing): the known death
 * animations in mirrored pairs at speed 0.5, played to their last frame,
 * with the thud frames the game gives those animations elsewhere.
 */
constexpr s16 PLACEHOLDER_DEATHS[] = {26, 28, 32, 33, 34, 35, 36, 37};

constexpr animtablerow s_placeholderRow(size_t i)
{
	const s16 animnum = PLACEHOLDER_DEATHS[(i / 2) % 8];
	const s32 flip = (s32)(i % 2);
	if (animnum == ANIM_DEATH_001A) {
		return s_row(animnum, flip, -1, 0.5f, 0, 55, 39);
	}
	if (animnum == ANIM_DEATH_001C) {
		return s_row(animnum, flip, -1, 0.5f, 0, 29);
	}
	if (animnum == ANIM_DEATH_0021) {
		return s_row(animnum, flip, -1, 0.5f, 0, 97, 64);
	}
	return s_row(animnum, flip);
}

/* The named rows first, the rest of the N rows placeholders, then the end row. */
template <size_t N, size_t M> constexpr std::array<animtablerow, N + 1> s_list(const animtablerow (&named)[M])
{
	static_assert(M <= N);
	std::array<animtablerow, N + 1> rows{};
	for (size_t i = 0; i < N; i++) {
		rows[i] = i < M ? named[i] : s_placeholderRow(i);
	}
	rows[N] = END;
	return rows;
}

template <size_t N> constexpr std::array<animtablerow, N + 1> s_placeholders()
{
	std::array<animtablerow, N + 1> rows{};
	for (size_t i = 0; i < N; i++) {
		rows[i] = s_placeholderRow(i);
	}
	rows[N] = END;
	return rows;
}

/* Lists of the same size share their placeholder rows. */
template <size_t N> constinit std::array<animtablerow, N + 1> s_ph = s_placeholders<N>();

constexpr animtablerow HEAD_DEATH_NAMED[] = {
	s_row(ANIM_DEATH_001A, 0, -1, 0.5f, 0, 55, 39),
	s_row(ANIM_DEATH_001A, 1, -1, 0.5f, 0, 55, 39),
	s_row(ANIM_DEATH_001C, 0, -1, 0.5f, 1, 29),
	s_row(ANIM_DEATH_001C, 1, -1, 0.5f, 1, 29),
	s_row(ANIM_DEATH_0020, 0),
	s_row(ANIM_DEATH_0020, 1),
	s_row(ANIM_DEATH_0021, 0, -1, 0.5f, 0, 97, 64),
	s_row(ANIM_DEATH_0021, 1, -1, 0.5f, 0, 97, 64),
};
constexpr animtablerow TORSO_INJURY_NAMED[] = {
	s_row(ANIM_DEATH_0022, 0, 20),
	s_row(ANIM_DEATH_0022, 1, 20),
	s_row(ANIM_DEATH_001A, 0, 15),
	s_row(ANIM_DEATH_001A, 1, 15),
};

constinit std::array<animtablerow, 25> s_humanHeadDeath = s_list<24>(HEAD_DEATH_NAMED);
constinit std::array<animtablerow, 7> s_humanTorsoInjury = s_list<6>(TORSO_INJURY_NAMED);

template <size_t N> constexpr animtablerow *PH()
{
	return s_ph<N>.data();
}

animtable s_animTablesNone[] = {
	{0, nullptr, nullptr, 0, 0},
	{-1, nullptr, nullptr, 0, 0},
};

} // namespace

extern "C" {

// [SECTION] hit-part tables

constinit animtable g_AnimTablesHuman[] = {
	{0, nullptr, nullptr, 0, 0},
	{1, PH<1>(), PH<2>(), 0, 0},   // left foot
	{2, PH<1>(), PH<4>(), 0, 0},   // left shin
	{3, PH<4>(), PH<4>(), 0, 0},   // left thigh
	{4, PH<1>(), PH<3>(), 0, 0},   // right foot
	{5, PH<1>(), PH<3>(), 0, 0},   // right shin
	{6, PH<4>(), PH<4>(), 0, 0},   // right thigh
	{7, PH<18>(), PH<8>(), 0, 0},  // pelvis
	{8, s_humanHeadDeath.data(), PH<8>(), 0, 0},
	{9, PH<1>(), PH<3>(), 0, 0},   // left hand
	{10, PH<1>(), PH<4>(), 0, 0},  // left forearm
	{11, PH<2>(), PH<7>(), 0, 0},  // left bicep
	{12, PH<1>(), PH<3>(), 0, 0},  // right hand
	{13, PH<1>(), PH<2>(), 0, 0},  // right forearm
	{14, PH<2>(), PH<8>(), 0, 0},  // right bicep
	{15, PH<24>(), s_humanTorsoInjury.data(), 0, 0},
	{100, PH<14>(), PH<4>(), 0, 0}, // gun
	{110, nullptr, nullptr, 0, 0},  // hat
	{-1, nullptr, nullptr, 0, 0},
};

/* PLACEHOLDER (the project's own, copied from nothing): every Zozevo list, sized as the game's. */
constinit animtable g_AnimTablesZozevo[] = {
	{0, nullptr, nullptr, 0, 0},
	{1, PH<3>(), PH<1>(), 0, 0},
	{2, PH<3>(), PH<1>(), 0, 0},
	{3, PH<3>(), PH<1>(), 0, 0},
	{4, PH<3>(), PH<1>(), 0, 0},
	{5, PH<3>(), PH<1>(), 0, 0},
	{6, PH<3>(), PH<1>(), 0, 0},
	{7, PH<1>(), PH<3>(), 0, 0},
	{8, PH<3>(), PH<1>(), 0, 0},
	{9, PH<2>(), PH<1>(), 0, 0},
	{10, PH<2>(), PH<1>(), 0, 0},
	{11, PH<2>(), PH<1>(), 0, 0},
	{12, PH<2>(), PH<1>(), 0, 0},
	{13, PH<2>(), PH<1>(), 0, 0},
	{14, PH<2>(), PH<1>(), 0, 0},
	{15, PH<2>(), PH<3>(), 0, 0},
	{100, PH<2>(), PH<1>(), 0, 0},
	{110, PH<3>(), PH<1>(), 0, 0}, // the head's lists
	{16, PH<2>(), PH<1>(), 0, 0},  // tail
	{-1, nullptr, nullptr, 0, 0},
};

animtable *g_AnimTablesByRace[NUM_RACES] = {g_AnimTablesHuman, g_AnimTablesZozevo, s_animTablesNone,
		s_animTablesNone, s_animTablesNone};

// [SECTION] special, slumped and thrown deaths

/* The animations are the game's; PLACEHOLDER (the project's own, copied from nothing): speed, end and the
 * thud frames at which the special sounds play. */
animtablerow g_SpecialDieAnims[] = {
	s_row(ANIM_SPECIALDIE_FALLBACK, 0, -1, 0.5f, 0, 20, 40),
	s_row(ANIM_SPECIALDIE_ROLL1, 0, -1, 0.5f, 0, 20, 40),
	s_row(ANIM_SPECIALDIE_ROLL2, 0, -1, 0.5f, 0, 20, 40),
	s_row(ANIM_SPECIALDIE_ROLL3, 0, -1, 0.5f, 0, 20, 40),
	s_row(ANIM_SPECIALDIE_OVERRAILING, 0, -1, 0.5f, 0, 20, 40),
	s_row(ANIM_022B, 0, -1, 0.5f, 0, 20, 40),
	s_row(ANIM_022C, 0, -1, 0.5f, 0, 20, 40),
	s_row(ANIM_022D, 0, -1, 0.5f, 0, 20, 40),
	s_row(ANIM_022E, 0, -1, 0.5f, 0, 20, 40),
};

/* The animations and mirrors are the game's; PLACEHOLDER: speed and end. */
animtablerow g_AnimTableHumanSlumped[] = {
	s_row(ANIM_0019, 0),
	s_row(ANIM_0019, 1),
	s_row(ANIM_0257, 0),
	s_row(ANIM_0257, 1),
	END,
};

/* Rows 0-5 are the game's animations and mirrors; PLACEHOLDER (the project's own, copied from nothing): their
 * speed, start, thud and end, and rows 6-23 whole, in the left and right pairs the directions ask for. */
yeetanim g_YeetAnimsHuman[24] = {
	{ANIM_0082, 0, 0.5f, 0, -1, -1},
	{ANIM_0082, 1, 0.5f, 0, -1, -1},
	{ANIM_008A, 0, 0.5f, 0, -1, -1},
	{ANIM_008A, 1, 0.5f, 0, -1, -1},
	{ANIM_0089, 0, 0.5f, 0, -1, -1},
	{ANIM_0089, 1, 0.5f, 0, -1, -1},
	{26, 0, 0.5f, 0, 55, -1},
	{26, 1, 0.5f, 0, 55, -1},
	{28, 0, 0.5f, 0, 29, -1},
	{28, 1, 0.5f, 0, 29, -1},
	{32, 0, 0.5f, 0, -1, -1},
	{32, 1, 0.5f, 0, -1, -1},
	{33, 0, 0.5f, 0, 97, -1},
	{33, 1, 0.5f, 0, 97, -1},
	{34, 0, 0.5f, 0, -1, -1},
	{34, 1, 0.5f, 0, -1, -1},
	{35, 0, 0.5f, 0, -1, -1},
	{35, 1, 0.5f, 0, -1, -1},
	{36, 0, 0.5f, 0, -1, -1},
	{36, 1, 0.5f, 0, -1, -1},
	{37, 0, 0.5f, 0, -1, -1},
	{37, 1, 0.5f, 0, -1, -1},
	{26, 0, 0.5f, 0, 55, -1},
	{26, 1, 0.5f, 0, 55, -1},
};

/* The animation is the game's; PLACEHOLDER: mirrors, speed, start, thud and end. */
yeetanim g_YeetAnimsZozevo[8] = {
	{ANIM_033F, 0, 0.5f, 0, -1, -1},
	{ANIM_033F, 1, 0.5f, 0, -1, -1},
	{ANIM_033F, 0, 0.5f, 0, -1, -1},
	{ANIM_033F, 1, 0.5f, 0, -1, -1},
	{ANIM_033F, 0, 0.5f, 0, -1, -1},
	{ANIM_033F, 1, 0.5f, 0, -1, -1},
	{ANIM_033F, 0, 0.5f, 0, -1, -1},
	{ANIM_033F, 1, 0.5f, 0, -1, -1},
};

} // extern "C"

namespace {

s32 s_yeetHuman0[] = {0, 1, 2, 3, 4, 5};
s32 s_yeetHuman1[] = {7, 9, 11};
s32 s_yeetHuman2[] = {12, 15, 0};
s32 s_yeetHuman3[] = {16, 22};
s32 s_yeetHuman4[] = {18, 19, 20, 21};
s32 s_yeetHuman5[] = {17, 23};
s32 s_yeetHuman6[] = {13, 14, 0};
s32 s_yeetHuman7[] = {6, 8, 10};
/* PLACEHOLDER (the project's own, copied from nothing): one Zozevo row per direction. */
s32 s_yeetZozevo[] = {0, 1, 2, 3, 4, 5, 6, 7};

} // namespace

extern "C" {

yeetanimindexlist g_YeetAnimIndexesByRaceAngle[2][8] = {
	{
		{s_yeetHuman0, 6},
		{s_yeetHuman1, 3},
		{s_yeetHuman2, 3},
		{s_yeetHuman3, 2},
		{s_yeetHuman4, 4},
		{s_yeetHuman5, 2},
		{s_yeetHuman6, 3},
		{s_yeetHuman7, 3},
	},
	{
		{&s_yeetZozevo[0], 1},
		{&s_yeetZozevo[1], 1},
		{&s_yeetZozevo[2], 1},
		{&s_yeetZozevo[3], 1},
		{&s_yeetZozevo[4], 1},
		{&s_yeetZozevo[5], 1},
		{&s_yeetZozevo[6], 1},
		{&s_yeetZozevo[7], 1},
	},
};

} // extern "C"
