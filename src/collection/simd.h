// Whether the 16-byte SSE2 loops are built. The scalar loops beside them
// serve machines without SSE2, and the `scalar` test build compiles them on
// any machine so that they are tested too.
#pragma once

#if defined(__SSE2__) && !defined(KROVANE_SCALAR)
#define KROVANE_SSE2 1
#include <emmintrin.h>
#else
#define KROVANE_SSE2 0
#endif
