#ifndef QV_TESTS_SCENARIO_AI_PROGRAM_SETTINGS_H
#define QV_TESTS_SCENARIO_AI_PROGRAM_SETTINGS_H
/*
 * What the AI command program runs on the fixture stage share: the frame by which the stage has settled, a small
 * window, the scenario-source strictness setting, and the character body and head of the package's characters.
 */
namespace aiprogram {

inline constexpr const char *kSettled = "DIAG poll: frame=601";
inline constexpr const char *kVideo =
	"[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\nDefaultHeight=480\n";
inline constexpr const char *kStrict = "[Debug]\nAssetSourceOnlyType=30\n";
inline constexpr const char *kBody = "base:vantis_combat";
inline constexpr const char *kHead = "base:head_vantis_combat";

} // namespace aiprogram

#endif
