#pragma once

// Whether this build can start threads: a page built without the browser's
// shared memory cannot, so the code that would hand work to a thread does it
// on the calling thread there.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHaveThreads = false;
#else
inline constexpr bool kHaveThreads = true;
#endif
