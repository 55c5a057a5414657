/* The per-kind exporters of typed asset archives (not built yet: they write nothing). */
#include "romextract.h"
#include "standin.h"

/* Weak: the arena and scenario exporter replaces it where it is linked. */
__attribute__((weak)) s32 romExtractAllQvarena(s32 forceRewrite)
{
	LINK_FALLBACK();
	(void)forceRewrite;
	return 0;
}
