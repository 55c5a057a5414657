// Linked into every fuzz target: the game's log writes no file and nothing
// to the standard streams. Thousands of inputs a second, each warning about
// what it got wrong, would otherwise fill the disk (and the run's output);
// libFuzzer's and the sanitizers' reports still reach standard error.
#include "system.h"

// Weak: a target that links no log has nothing to silence.
extern "C" __attribute__((weak)) void sysLogSilence(void);

__attribute__((constructor)) static void s_fuzzQuiet(void)
{
	if (sysLogSilence) {
		sysLogSilence();
	}
}
