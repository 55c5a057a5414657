// The block font through the ROM import: its console form fits every font
// segment of the fixture ROM and converts to exactly the payload the text
// tests use, which the loader accepts.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

#include "game/text.h"
#include "preprocess.h"
#include "rom_fixture.h"
#include "text_font_fixture.h"

TEST(TextRomFont, ConsoleBlockFontFitsTheSegmentsAndConverts)
{
	std::vector<uint8_t> console = textfix::blockFontConsole();
	for (const char *seg : {"fonttahoma", "fontnumeric", "fonthandelgothicxs", "fonthandelgothicsm",
			 "fonthandelgothicmd", "fonthandelgothiclg"}) {
		const qvtest::RomSegmentInfo *info = qvtest::romSegment(seg);
		ASSERT_NE(info, nullptr) << seg;
		EXPECT_LE(console.size(), info->length) << seg;
	}
	u32 size = 0;
	u8 *native = preprocessFont(console.data(), (u32)console.size(), &size);
	ASSERT_NE(native, nullptr);
	std::vector<uint8_t> want = textfix::blockFont();
	ASSERT_GE(size, (u32)want.size());
	EXPECT_EQ(std::vector<uint8_t>(native, native + want.size()), want);
	EXPECT_EQ(textPayloadValid(native, size, nullptr), 1);
	free(native);
}
