/*
 * The quip banks, their subtitles, the training-staff lines and the ring
 * of the quips said last.
 *
 * The game's data gives only some rows of the guard and special banks;
 * the rest are placeholder lines of this project's own choosing (each
 * voice's first line, the special bank's first), so a list naming them
 * speaks, until a package installs the real rows with quipBankInstall.
 */
#include "game/chraiquips.h"

#include <cstring>
#include <initializer_list>

extern "C" {

s16 g_GuardQuipBank[164][4];
s16 g_SpecialQuipBank[46][4];

s16 g_ZozevoQuipBank[7][4] = {
	{0, 1321, 1322, 1323},
	{1, 1325, 1326, 1327},
	{2, 1328, 1328, 1329},
	{3, 1330, 1331, 1332},
	{4, 1334, 1335, 1336},
	{5, 1337, 1337, 1338},
	{0, 0, 0, 0},
};

s16 g_DorozQuipBank[4][4] = {
	{0, 1506, 1507, 1508},
	{1, 1509, 1510, 1511},
	{2, 1503, 1504, 1505},
	{0, 0, 0, 0},
};

s16 g_QuipTexts[10][4] = {
	{1, 595, 596, 597},
	{2, 598, 599, 598},
	{3, 7744, 7745, 7746},
	{4, 7747, 7748, 7749},
	{5, 7750, 7751, 7752},
	{6, 7753, 7754, 7755},
	{7, 7756, 7757, 7758},
	{8, 7759, 7760, 7761},
	{9, 7762, 7763, 7764},
	{10, 18954, 18956, 18956},
};

s16 g_CiGreetingQuips[10][3] = {
	{(s16)0x8028, (s16)0x8028, (s16)0x8028},
	{(s16)0x802b, (s16)0x802b, (s16)0x802b},
	{(s16)0x802c, (s16)0x802d, (s16)0x802e},
	{(s16)0x802f, (s16)0x802f, (s16)0x802f},
	{(s16)0x8030, (s16)0x8030, (s16)0x8030},
	{(s16)0x8031, (s16)0x8031, (s16)0x8031},
	{(s16)0x8032, (s16)0x8032, (s16)0x8033},
	{(s16)0x8033, (s16)0x8034, (s16)0x8034},
	{(s16)0x8035, (s16)0x8035, (s16)0x8036},
	{(s16)0x8036, (s16)0x8037, (s16)0x8037},
};

s16 g_CiMainQuips[6][3] = {
	{6049, 6050, 6051},
	{6052, 6053, 6054},
	{6055, 6056, 6057},
	{6058, 6059, 6060},
	{6061, 6062, 6063},
	{6046, 6047, 6048},
};

s16 g_CiAnnoyedQuips[10][3] = {
	{6011, 6011, 6011},
	{6013, 6013, 6013},
	{6025, 6026, 6027},
	{6029, 6029, 6029},
	{6037, 6037, 6037},
	{6021, 6021, 6021},
	{6033, 6033, 6033},
	{6033, 6033, 6033},
	{6018, 6018, 6018},
	{6019, 6019, 6019},
};

s16 g_CiThanksQuips[10] = {0, 6940, 6943, 6944, 0, 6942, 6945, 6945, 6941, 6941};

s32 g_RecentQuipsPlayed[5];
u8 g_RecentQuipsIndex;

} // extern "C"

namespace {

void s_row(s16 *row, s32 num, s16 a, s16 b, s16 c)
{
	row[0] = (s16)num;
	row[1] = a;
	row[2] = b;
	row[3] = c;
}

bool s_fill()
{
	/* Each voice's first line (given), then what the data says of its other rows. */
	static const s16 first[4][3] = {{635, 635, 636}, {802, 803, 804}, {999, 1000, 1001}, {918, 918, 918}};
	for (s32 voice = 0; voice < 4; voice++) {
		for (s32 r = 0; r < QUIPBANK_GUARD_ROWS_PER_VOICE; r++) {
			/* placeholder: the voice's first line */
			s_row(g_GuardQuipBank[voice * QUIPBANK_GUARD_ROWS_PER_VOICE + r], r, first[voice][0], first[voice][1],
					first[voice][2]);
		}
	}
	s_row(g_GuardQuipBank[1], 1, 637, 638, 639);
	s_row(g_GuardQuipBank[2], 2, 650, 651, 652);
	s_row(g_GuardQuipBank[3], 3, 859, 860, 861);
	for (s32 r : {10, 17, 20, 26}) {
		s_row(g_GuardQuipBank[r], r, 55, 55, 55);
	}
	for (s32 r : {10, 15, 28, 35, 40}) {
		s_row(g_GuardQuipBank[3 * QUIPBANK_GUARD_ROWS_PER_VOICE + r], r, 0, 0, 0);
	}
	for (s32 r = 0; r < 46; r++) {
		/* placeholder: the bank's first line */
		s_row(g_SpecialQuipBank[r], r, 2802, 2803, 2808);
	}
	s_row(g_SpecialQuipBank[17], 17, 13, 13, 13);
	s_row(g_SpecialQuipBank[45], 45, 6892, 6892, 6892);
	return true;
}

const bool s_Filled = s_fill();

} // namespace

extern "C" {

s16 (*quipBankRows(s32 bank, s32 *count))[4]
{
	(void)s_Filled;
	switch (bank) {
	case QUIPBANK_GUARD: *count = 164; return g_GuardQuipBank;
	case QUIPBANK_SPECIAL: *count = 46; return g_SpecialQuipBank;
	case QUIPBANK_ZOZEVO: *count = 7; return g_ZozevoQuipBank;
	case QUIPBANK_DOROZ: *count = 4; return g_DorozQuipBank;
	default: *count = 0; return nullptr;
	}
}

s32 quipBankInstall(s32 bank, s32 first, const s16 (*rows)[4], s32 count)
{
	s32 size = 0;
	s16(*dst)[4] = quipBankRows(bank, &size);
	if (!dst || !rows || first < 0 || count < 0 || first > size - count) {
		return 0;
	}
	memcpy(dst + first, rows, sizeof(*rows) * (size_t)count);
	return 1;
}

void audioMarkAsRecentlyPlayed(s16 audioid)
{
	g_RecentQuipsPlayed[g_RecentQuipsIndex] = audioid;
	g_RecentQuipsIndex++;
	if (g_RecentQuipsIndex > 4) {
		g_RecentQuipsIndex = 0;
	}
}

s32 audioWasNotPlayedRecently(s16 audioid)
{
	for (s32 slot : g_RecentQuipsPlayed) {
		if (slot == audioid) {
			return 0;
		}
	}
	return 1;
}

} // extern "C"
