// Compiled against the collection library alone: the near-duplicate search
// sits above it, so its header must not be found.
#include "near/area.h"
