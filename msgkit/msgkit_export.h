/* The one switch that decides which functions leave the msgkit library.
 *
 * The library is built with hidden visibility; only declarations marked with
 * the export macro are visible. MSGKIT_BUILDING is a private define that the
 * library's own build sets; MSGKIT_STATIC is for test builds that link the
 * objects directly. Users of the DLL or shared object define neither. */
#pragma once

#if defined(MSGKIT_STATIC)
#define MSGKIT_API
#elif defined(_WIN32)
#if defined(MSGKIT_BUILDING)
#define MSGKIT_API __declspec(dllexport)
#else
#define MSGKIT_API __declspec(dllimport)
#endif
#else
#define MSGKIT_API __attribute__((visibility("default")))
#endif
