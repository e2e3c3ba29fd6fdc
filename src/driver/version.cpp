#include "quorvel/version.h"

extern "C" const char* QuorvelVersion(void) { return QUORVEL_VERSION_STRING; }
