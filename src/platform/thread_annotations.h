// Clang's thread-safety attributes, empty for other compilers. The clang
// build checks them with -Wthread-safety.
#ifndef BIDI_PLATFORM_THREAD_ANNOTATIONS_H
#define BIDI_PLATFORM_THREAD_ANNOTATIONS_H

#if defined(__clang__)
// Wraps Clang's thread-safety attributes in short macros that declare which lock protects which
// data and what a function needs, takes or releases. They all expand through one switch macro, so
// code that uses them also builds with other compilers.
#define BIDI_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
// The argument is dropped here, so mistakes in an annotation show up only under Clang.
#define BIDI_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) BIDI_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY BIDI_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) BIDI_THREAD_ATTRIBUTE(guarded_by(x))
// Protects the data pointed to, while GUARDED_BY protects the pointer itself.
#define PT_GUARDED_BY(x) BIDI_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define REQUIRES(...) BIDI_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) BIDI_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define REQUIRES_SHARED(...) BIDI_THREAD_ATTRIBUTE(requires_shared_capability(__VA_ARGS__))
#define ACQUIRE(...) BIDI_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define ACQUIRE_SHARED(...) BIDI_THREAD_ATTRIBUTE(acquire_shared_capability(__VA_ARGS__))
#define RELEASE(...) BIDI_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define RELEASE_SHARED(...) BIDI_THREAD_ATTRIBUTE(release_shared_capability(__VA_ARGS__))
#define RETURN_CAPABILITY(x) BIDI_THREAD_ATTRIBUTE(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS BIDI_THREAD_ATTRIBUTE(no_thread_safety_analysis)

#endif  // BIDI_PLATFORM_THREAD_ANNOTATIONS_H
