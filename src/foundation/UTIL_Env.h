// Environment lookups and the expansion of environment-variable references in texts and paths.
#pragma once

#include <cstddef>

// The value of an environment variable, whole, in a program-wide buffer that stays valid until
// the next lookup (callers never free it); null when the name is null or the variable is unset.
const char* UTIL_GetEnv(const char* name);
// A new (malloc) copy of text in which "$$" becomes "$", "$NAME" (a letter or "_", then letters,
// digits and "_") the variable's value, else defaultValue when given, else stays as written; any
// other "$" is copied with its next character. 0 with *out set, 1 when memory runs out (*out null).
int UTIL_ExpandEnvVars(const char* text, const char* defaultValue, char** out);
// Copies path into out (outSize bytes), replacing each "$NAME" (up to the next "/" or "\" or the
// end) by the variable's value, or "." when it is unset. 1 when the path held a "$" and was
// expanded; 0 when it held none (out is then a copy), an argument is null or the result does not
// fit (out then empty). The flag, when given, is set to 0; the second argument is not used.
int UTIL_ExpandPathVars(const char* path, int ignored, char* out, size_t outSize, int* flag);
