/* Marks what the library exports. It is built with hidden visibility, so a
 * name a host may use carries QUORVEL_API and every other name stays inside
 * the library. */
#ifndef QUORVEL_EXPORT_H
#define QUORVEL_EXPORT_H

/* A package that compiles the library into its own module may define it
 * empty, to export nothing but the module's entry. */
#ifndef QUORVEL_API
#if defined(__GNUC__) || defined(__clang__)
#define QUORVEL_API __attribute__((visibility("default")))
#else
#define QUORVEL_API
#endif
#endif

#endif
