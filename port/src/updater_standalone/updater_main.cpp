// The standalone updater's entry: no command-line arguments are read.
#include "updater.h"

int main(void)
{
	return updaterMain();
}
