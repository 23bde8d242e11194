// Compiled against the collection library alone: its own headers and those
// of the libraries below it are found, so the probe beside this one fails
// for the direction of its include and nothing else.
#include "collection/level.h"
#include "platform/regular_file.h"
#include "support/text.h"
