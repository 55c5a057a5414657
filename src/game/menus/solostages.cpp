/*
 * The solo stage rows: rows 0-16 are the campaign in order, rows 17-20 the
 * special stages. Each row names its stage number, its two list lines and
 * its title name (language text ids) and its catalog id.
 */
#include "assetcatalog_svc.h"
#include "game/solomission.h"

static_assert(NUM_SOLOSTAGES == SOLOSTAGE_LAST + 1, "one row per solo stage");

// Special stages share list line 2 (text 22019); six campaign rows have a title name of their own.
solostage g_SoloStages[NUM_SOLOSTAGES] = {
	{0x30, 22149, 22150, 21619, "base:defection"},
	{0x33, 22151, 22152, 21667, "base:investigation"},
	{0x22, 22153, 22154, 21620, "base:extraction"},
	{0x2c, 22155, 22156, 22155, "base:villa"},
	{0x1d, 22157, 22158, 22157, "base:chicago"},
	{0x1e, 22159, 22160, 22159, "base:g5building"},
	{0x2f, 22161, 22162, 21621, "base:infiltration"},
	{0x35, 22163, 22164, 21622, "base:rescue"},
	{0x19, 22165, 22166, 21623, "base:escape"},
	{0x27, 22167, 22168, 22167, "base:airbase"},
	{0x31, 22169, 22170, 22169, "base:airforceone"},
	{0x1c, 22171, 22172, 22171, "base:crashsite"},
	{0x21, 22173, 22174, 22173, "base:pelagic"},
	{0x38, 22175, 22176, 22175, "base:deepsea"},
	{0x2d, 22177, 22178, 22177, "base:defense"},
	{0x34, 22179, 22180, 22179, "base:attackship"},
	{0x2a, 22181, 22182, 22181, "base:zozevoruins"},
	{0x37, 22183, 22019, 22183, "base:mbr"},
	{0x09, 22184, 22019, 22184, "base:orransos"},
	{0x16, 22186, 22019, 22186, "base:war"},
	{0x4f, 22187, 22019, 22187, "base:duel"},
};
